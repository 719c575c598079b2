/*
 * Builds a fixed-size dialog entirely in its constructor: two frames, an icon, lines of text and
 * an OK button that accepts. Places are given in dialog units and mapped to pixels, after which
 * labels may grow to fit their text, so the window's size is settled last, once the children have
 * their geometry.
 */
#include "dialogs/AboutDlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "ZentavoVersion.h"

CAboutDlg::CAboutDlg(const std::function<QImage(int side)>& drawIcon, QWidget* parent)
    : CDialog(parent, QStringLiteral("About Zentavo"), 216, 129)
{
    setObjectName(QStringLiteral("IDD_ABOUTBOX"));

    auto* upper = new QGroupBox(this);
    PlaceUnnamed(upper, 7, 3, 139, 57);
    auto* lower = new QGroupBox(this);
    PlaceUnnamed(lower, 7, 61, 140, 61);

    auto* icon = new QLabel(this);
    const QRect iconRect = MapDialogRect(18, 22, 20, 20);
    // The shorter side keeps the icon square, with 32 pixels as the least: 30 by 33 gives 32, 40
    // by 44 gives 40.
    const int side = std::max(std::min(iconRect.width(), iconRect.height()), 32);
    icon->setPixmap(QPixmap::fromImage(drawIcon(side)));
    icon->setGeometry(QRect(iconRect.topLeft(), QSize(side, side)));

    // Fonts here are seldom the narrow one the layout was drawn for; never
    // cut a line short.
    auto addText = [this](const QString& text, int x, int y, int width, int height) {
        QLabel* label = AddLabel(text, x, y, width, height);
        label->setTextFormat(Qt::PlainText);
        // Takes the larger of layout and hint, so a label can grow but not shrink.
        label->resize(std::max(label->width(), label->sizeHint().width()),
                      std::max(label->height(), label->sizeHint().height()));
        return label;
    };
    QLabel* name = addText(QStringLiteral("Zentavo Version " ZENTAVO_VERSION), 47, 16, 92, 8);
    name->setObjectName(QStringLiteral("version"));
    addText(QStringLiteral("Escape-time fractals"), 47, 28, 93, 8);
    addText(QStringLiteral("Built on Qt 6"), 47, 40, 83, 8);

    auto* contact = new QLabel(QStringLiteral("Questions, ideas and bug reports\nare welcome through the\n"
                                              "project's issue tracker."),
        this);
    contact->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    contact->setWordWrap(true);
    PlaceUnnamed(contact, 16, 70, 122, 42);

    QPushButton* ok = AddButton(CONTROL(IDOK), QStringLiteral("OK"), 159, 7, 50, 14);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Everything inside the drawn frame, whatever the font made of it.
    const QSize margin = MapDialogRect(0, 0, 7, 7).size();
    // Starting from the nominal size, the union can only enlarge the window. A child at x 100, 400
    // wide, with a margin of 12 stretches it to 512.
    QRect used = MapDialogRect(0, 0, 216, 129);
    for (QWidget* child : findChildren<QWidget*>())
        used = used.united(child->geometry().adjusted(0, 0, margin.width(), margin.height()));
    setFixedSize(used.size());
}
