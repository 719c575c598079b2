// A view of its own for every test: a fresh profile INI in a temporary
// folder, the settings loaded from it, the status texts and message boxes
// recorded, and helpers that wait for the view's repaint, render the same
// picture through the core, and answer modal dialogs.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "profile/QSettingsProfile.h"
#include "tests/support/QtTestSupport.h"
#include "render/Renderer.h"
#include "view/ZentavoView.h"

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the view as the frame does: before the settings are loaded
    // when bBeforeLoad, otherwise after.
    void MakeView(bool bBeforeLoad = false);
    // Shows the view at `logicalSize` with the grid fixed to `metrics`.
    void ShowView(ScreenMetrics metrics, QSize logicalSize);
    // Lets the event loop run until the view has served its requests.
    void Settle();
    // What the view shows, in device pixels.
    QImage Shown() const;
    // How many pictures were drawn since the texts were last cleared.
    int DrawCount() const;
    // A wheel turn at `at` (the view's logical pixels) as the platform hands
    // it over: to the window, which gives it to the widget under the pointer.
    void SendWheel(QPoint at, int angleDelta);
    // zentavo-render's picture of g_Settings' kind, bound, constant, formula
    // and colour at `viewport` on `metrics`; null (with a failure) when the
    // program fails or is not part of the build.
    QImage RenderProgramPicture(const Viewport& viewport, ScreenMetrics metrics);
    // zentavo-render's picture of the view in `viewFile` (--view-from), over
    // the defaults.
    QImage RenderProgramPictureFrom(const QString& viewFile);
    // zentavo-render's picture for these options and an output of its own.
    QImage RenderProgram(const QStringList& options);

    QTemporaryDir m_Dir;
    std::unique_ptr<CQSettingsProfile> m_pProfile;
    std::unique_ptr<CZentavoView> m_pView;
    QStringList m_StatusTexts;
    QStringList m_MessageBoxes;
};

