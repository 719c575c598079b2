// A drawn view with an empty folder for the pictures the save tests write.
#pragma once

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTest>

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

// Types `name` into the save dialog's name field and presses Return.
inline void TypeFileName(QFileDialog* dialog, const QString& name)
{
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}
