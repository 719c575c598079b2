// Where the view is, typed or as text: Deep Zoom, the Location dialog,
// Copy View and Paste View. Copy View puts the text a saved picture
// carries on the clipboard, Paste View goes to the centre and size of such
// a text, to its last digit with deep zoom on.
#include "view/ZentavoView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>

#include <string>

#include "deep/DecimalText.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/MessageBox.h"
#include "fractal/FractalSettings.h"
#include "render/ViewText.h"

namespace {

// What surrounds a text copied out of a mail or an editor: blank lines and
// blanks before and after it are no part of a view.
std::string WithoutSurroundingBlanks(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The view a clipboard text names, or the message that says why there is
// none.
struct PastedView {
    Viewport viewport;
    ExactView exact;  // the texts it gave, empty where none
    QString refusal;
};

PastedView ReadPastedView(const QString& clipboard)
{
    PastedView pasted;
    const std::string text = WithoutSurroundingBlanks(clipboard.toStdString());
    if (text.empty()) {
        pasted.refusal = QStringLiteral("The clipboard holds no text; the view stays as it is.");
        return pasted;
    }
    if (text.size() > MAX_VIEW_TEXT) {
        pasted.refusal = QStringLiteral("The text on the clipboard is longer than a view text can be (%1 bytes); "
                                        "the view stays as it is.")
                             .arg(MAX_VIEW_TEXT);
        return pasted;
    }
    ViewFields fields;
    ViewTextError error;
    if (!ReadViewText(text, &fields, &error)) {
        pasted.refusal = QStringLiteral("The text on the clipboard is not a view: %1; the view stays as it is.")
                             .arg(QString::fromStdString(error.Message()));
        return pasted;
    }
    if (!fields.x || !fields.y || !fields.size) {
        pasted.refusal = QStringLiteral("The view on the clipboard lacks %1; the view stays as it is.")
                             .arg(QLatin1String(!fields.x   ? PROFILE_KEY_XPOS
                                                : !fields.y ? PROFILE_KEY_YPOS
                                                            : PROFILE_KEY_SIZE));
        return pasted;
    }
    pasted.viewport = Viewport{*fields.x, *fields.y, *fields.size};
    pasted.exact = ExactView{fields.exactX.value_or(""), fields.exactY.value_or(""), fields.exactSize.value_or("")};
    // A size below every double pictures something in its exact text.
    const bool bExactSize = g_Settings.DeepZoom && !pasted.exact.size.empty();
    if (!bExactSize && !ShowsPicture(pasted.viewport))
        pasted.refusal = QStringLiteral("The view on the clipboard has a size that pictures nothing (%1); the view "
                                        "stays as it is.")
                             .arg(QString::number(pasted.viewport.size, 'g', QLocale::FloatingPointShortest));
    return pasted;
}

} // namespace

void CZentavoView::OnFractalDeepzoom()
{
    const FractalSettings previous = g_Settings;
    g_Settings.DeepZoom = !g_Settings.DeepZoom;
    SaveChangedSettings(previous, g_Settings, m_Profile);
}

void CZentavoView::OnFractalLocation()
{
    if (OnFractalLocationCommand(this, m_Profile))
        OnFractalDraw();
}

std::string CZentavoView::ShownViewText() const
{
    // The view as shown: the settings it was drawn with at its viewport,
    // for the screen its grid was made for, with the exact view's texts
    // where deep zoom has them. A drawing under way has not replaced it.
    if (!m_DrawnViewport || !m_DrawnSettings) {
        FractalSettings current = g_Settings;
        const ExactView exact = ExactViewTexts();
        current.ExactX = exact.x;
        current.ExactY = exact.y;
        current.ExactSize = exact.size;
        return FormatViewText(current, m_Viewport, GetScreenMetrics());
    }
    FractalSettings shown = *m_DrawnSettings;
    shown.ExactX.clear();
    shown.ExactY.clear();
    shown.ExactSize.clear();
    if (shown.DeepZoom && m_DrawnExactViewport) {
        shown.ExactX = PreciseShortestText(m_DrawnExactViewport->x);
        shown.ExactY = PreciseShortestText(m_DrawnExactViewport->y);
        shown.ExactSize = PreciseShortestText(m_DrawnExactViewport->size);
    }
    return FormatViewText(shown, *m_DrawnViewport, m_DrawnScreen.value_or(GetScreenMetrics()));
}

void CZentavoView::OnFractalCopyview()
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(ShownViewText()));
}

void CZentavoView::OnFractalPasteview()
{
    const PastedView pasted = ReadPastedView(QGuiApplication::clipboard()->text());
    if (!pasted.refusal.isEmpty()) {
        AfxMessageBox(pasted.refusal);
        return;
    }
    const PreciseViewport before = ExactViewport();
    const ExactView& texts = pasted.exact;
    if (g_Settings.DeepZoom && (!texts.x.empty() || !texts.y.empty() || !texts.size.empty())) {
        PreciseViewport exact;
        std::string error;
        if (!ReadPreciseView(texts, pasted.viewport, Grid(), &exact, &error)) {
            AfxMessageBox(QStringLiteral("The view on the clipboard cannot be drawn: %1; the view stays as it is.")
                              .arg(QString::fromStdString(error)));
            return;
        }
        SetExactViewport(exact);
    } else {
        m_ExactViewport.reset();
        m_Viewport = pasted.viewport;
    }
    m_bZoomPending = 1;
    MovedFrom(before, ViewportMove::Jump);
    RequestRepaint();
}
