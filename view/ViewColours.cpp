// The view's colour commands: the Colours dialog and palette cycling, both
// colouring the picture shown again from its counts.
#include <QElapsedTimer>

#include "dialogs/DialogCommands.h"
#include "fractal/FractalSettings.h"
#include "render/ColourSettings.h"
#include "view/ZentavoView.h"

void CZentavoView::RecolourPicture()
{
    if (m_Samples.Empty() || m_Picture.width() != m_Samples.PixelColumns()
        || m_Picture.height() != m_Samples.PixelRows())
        return;
    m_Samples.Colour(ColorRuleOfSettings(g_Settings), m_Picture);
    // What Copy View and a saved PNG tell: the colours now shown.
    if (m_DrawnSettings)
        CopyLiveColours(g_Settings, *m_DrawnSettings);
    update();
}

void CZentavoView::OnSettingsColours()
{
    StopCycling();
    if (OnSettingsColoursCommand(this, m_Profile, [this] { RecolourPicture(); }, m_PaletteFileChooser)
        && m_DrawnViewport)
        OnFractalRedraw();
}

void CZentavoView::OnSettingsCyclecolours()
{
    if (IsCycling()) {
        StopCycling();
        return;
    }
    m_dCycleStart = CycleNow();
    m_dCycleOffset = g_Settings.Offset;
    m_CycleTimer.start();
    emit CyclingChanged(true);
}

void CZentavoView::StopCycling()
{
    if (!IsCycling())
        return;
    m_CycleTimer.stop();
    emit CyclingChanged(false);
}

double CZentavoView::CycleNow() const
{
    if (m_CycleClock)
        return m_CycleClock();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return static_cast<double>(clock.nsecsElapsed()) * 1e-9;
}

void CZentavoView::CycleStep()
{
    // One stop a second from where it started, whatever the timer's pace.
    g_Settings.Offset = m_dCycleOffset + (CycleNow() - m_dCycleStart);
    RecolourPicture();
}
