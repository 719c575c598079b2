// A drawn view with an empty folder for the pictures the save tests write.
#pragma once

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include "ViewFixture.h"

class ViewSaveFixture : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        MakeView();
        // Wider than the grid: the background beside the picture is saved too.
        ShowView(SCREEN, QSize(131, 87));
        m_pView->OnFractalDraw();
        Settle();
        m_StatusTexts.clear();
        m_Pictures = QDir(m_Dir.filePath(QStringLiteral("pictures")));
        ASSERT_TRUE(m_Pictures.mkpath(QStringLiteral(".")));
    }

    static constexpr ScreenMetrics SCREEN{120, 90};
    QDir m_Pictures;
};
