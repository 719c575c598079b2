// The whole program for every test: a profile INI of its own in a temporary
// folder, the application started on it with fixed screen metrics, message
// boxes and opened pages recorded instead of shown.
#pragma once

#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/ZentavoApp.h"
#include "tests/support/QtTestSupport.h"
#include "render/Renderer.h"

class CMainFrame;
class CZentavoView;
class QSettings;

inline constexpr ScreenMetrics TEST_SCREEN{1024, 740};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `value` under the key of the "Zentavo" group before start-up.
    void Seed(const char* key, const QVariant& value);
    // Starts the program as `zentavo` with `args` after the program name;
    // waits until its window is shown and active.
    void Start(const QStringList& args = {});

    CMainFrame* Frame() const;
    CZentavoView* View() const;
    // The profile as a file on disk, read afresh.
    std::unique_ptr<QSettings> ReadProfile() const;
    QString ProfilePath() const;
    // Where Start() puts the profile instead of ProfilePath(), when set.
    QString m_strProfileAt;

    // A key press and release sent to the frame, as the keyboard does.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers);
    // Waits until the view has served its requests.
    void Settle();

    QTemporaryDir m_Dir;
    std::unique_ptr<CZentavoApp> m_pApp;
    QStringList m_MessageBoxes;
    QList<QUrl> m_OpenedUrls;
};

