// Shared set-up for the dialog tests: a profile of its own in a temporary
// folder, message boxes caught instead of shown, g_Settings at its defaults,
// and a fractal whose engine knows z and c as the view defines them.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

#include "dialogs/MessageBox.h"
#include "profile/QSettingsProfile.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        m_strIni = m_Dir.filePath(QStringLiteral("profile.ini"));
        m_pProfile = std::make_unique<CQSettingsProfile>(m_strIni);
        m_PreviousHook = SetMessageBoxHook([this](const QString& text) { m_Messages.append(text); });

        g_Settings = FractalSettings();
        g_Settings.Type = DEFAULT_TYPE;
        g_Settings.Percentage = DEFAULT_PERCENTAGE;
        g_Settings.Size = DEFAULT_SIZE;
        g_Settings.Bound = DEFAULT_BOUND;
        g_Settings.Function = DEFAULT_FUNCTION;
        g_Settings.Constant = DEFAULT_CONSTANT;
        g_Settings.Color = DEFAULT_COLOR;

        DefineIteratorVariables(m_Fractal.m_Engine);
    }

    void TearDown() override { SetMessageBoxHook(std::move(m_PreviousHook)); }

    // What another reader of the INI file sees: nothing cached.
    QVariant Stored(const char* key) const
    {
        QSettings reader(m_strIni, QSettings::IniFormat);
        return reader.value(QStringLiteral("Zentavo/") + QLatin1String(key));
    }
    QStringList StoredKeys() const
    {
        QSettings reader(m_strIni, QSettings::IniFormat);
        return reader.allKeys();
    }

    QTemporaryDir m_Dir;
    QString m_strIni;
    std::unique_ptr<CQSettingsProfile> m_pProfile;
    QStringList m_Messages;
    MessageBoxHook m_PreviousHook;
    CFractal m_Fractal;
};

// Calls `drive` with the modal dialog of type T once it is open. The
// driver is expected to close it; one left open is closed with Cancel and
// counted as a failure, so that a broken test cannot hang the run.
template <class T>
void WhenModal(std::function<void(T&)> drive)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, drive] {
        auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (dlg != nullptr && dlg->isVisible()) {
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> guard(dlg);
            drive(*dlg);
            if (guard && guard->isVisible() && QApplication::activeModalWidget() == guard) {
                ADD_FAILURE() << "the driver left the dialog open";
                dlg->reject();
            }
            return;
        }
        if (++*tries > 2000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog of the expected kind opened";
        }
    });
    timer->start(5);
}

template <class W>
W* Child(QWidget& dlg, const char* name)
{
    W* widget = dlg.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Replaces an edit's text as a user would: select all, type.
inline void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

inline void Click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}
