// Where the view is, typed or as text: Deep Zoom, the Location dialog,
// Copy View and Paste View. Copy View puts the text a saved picture carries on the
// clipboard, Paste View goes to the centre and size of such a text.
#include "view/ZentavoView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>

#include <string>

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
    if (!ShowsPicture(pasted.viewport))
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

void CZentavoView::OnFractalCopyview()
{
    // The view as shown: the settings at the viewport, for the screen the
    // picture was drawn for, as a saved image carries it.
    const std::string text = FormatViewText(g_Settings, m_Viewport, m_DrawnScreen.value_or(GetScreenMetrics()));
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void CZentavoView::OnFractalPasteview()
{
    const PastedView pasted = ReadPastedView(QGuiApplication::clipboard()->text());
    if (!pasted.refusal.isEmpty()) {
        AfxMessageBox(pasted.refusal);
        return;
    }
    const PreciseViewport before = ExactViewport();
    m_Viewport = pasted.viewport;
    m_bZoomPending = 1;
    MovedFrom(before, ViewportMove::Jump);
    RequestRepaint();
}
