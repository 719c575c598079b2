// Zoom In, Zoom Out and Acquire Point wait for a click: the picture shows a
// cross-hair meanwhile, and Escape takes the mode back.
#include <QTest>

#include "AppFixture.h"
#include "app/MainFrame.h"
#include "fractal/FractalSettings.h"
#include "view/ZentavoView.h"

TEST_F(AppTest, ArmedModeShowsACrossHairAndEscapeDisarmsIt)
{
    Start();
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } rows[] = {
        {"zoom in", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier},
        {"zoom out", Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier},
        {"acquire point", Qt::Key_A, Qt::ControlModifier},
    };
    CZentavoView* view = View();
    const QPoint onPicture(100, 80);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
        Press(row.key, row.modifiers);
        EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
        EXPECT_TRUE(view->m_nZoomMode != 0 || view->m_bAcquirePoint);

        Press(Qt::Key_Escape, Qt::NoModifier);
        EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(view->m_nZoomMode, 0);
        EXPECT_EQ(view->m_bAcquirePoint, 0);
        // Disarmed: a click then picks nothing.
        const double size = view->m_Size;
        const CComplex constant = g_Settings.Constant;
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onPicture);
        Settle();
        EXPECT_EQ(view->m_Size, size);
        EXPECT_EQ(g_Settings.Constant.re, constant.re);
        EXPECT_EQ(g_Settings.Constant.im, constant.im);

        // Armed again, the click is served and the cross-hair goes.
        Press(row.key, row.modifiers);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onPicture);
        Settle();
        EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
        EXPECT_TRUE(view->m_Size != size || g_Settings.Constant.re != constant.re);
    }

    // A Julia picture arms no Acquire Point, and shows no cross-hair.
    view->m_Fractal.SetType(1);
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}
