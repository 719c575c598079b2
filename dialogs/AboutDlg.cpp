#include "dialogs/AboutDlg.h"

#include <QFontMetrics>

#include <algorithm>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "ZentavoVersion.h"

namespace {

// Dialog units: a quarter of the font's average character width across, an
// eighth of its height down.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font)
    {
        const QFontMetrics metrics(font);
        const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        m_baseX = (metrics.horizontalAdvance(sample) / 26.0 + 1.0) / 2.0;
        m_baseY = metrics.height();
    }
    QRect Map(int x, int y, int w, int h) const
    {
        return QRect(qRound(x * m_baseX / 4), qRound(y * m_baseY / 8), qRound(w * m_baseX / 4),
            qRound(h * m_baseY / 8));
    }

private:
    double m_baseX = 6.0;
    double m_baseY = 13.0;
};

QLabel* AddText(QWidget* parent, const CDialogUnits& du, const QString& text, QRect dlu)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QRect rect = du.Map(dlu.x(), dlu.y(), dlu.width(), dlu.height());
    // Fonts here are seldom the narrow one the layout was drawn for; never
    // cut a line short.
    rect.setWidth(std::max(rect.width(), label->sizeHint().width()));
    rect.setHeight(std::max(rect.height(), label->sizeHint().height()));
    label->setGeometry(rect);
    return label;
}

} // namespace

CAboutDlg::CAboutDlg(const std::function<QImage(int side)>& drawIcon, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("IDD_ABOUTBOX"));
    setWindowTitle(QStringLiteral("About Zentavo"));
    setModal(true);
    const CDialogUnits du(font());

    auto* upper = new QGroupBox(this);
    upper->setGeometry(du.Map(7, 3, 139, 57));
    auto* lower = new QGroupBox(this);
    lower->setGeometry(du.Map(7, 61, 140, 61));

    auto* icon = new QLabel(this);
    const QRect iconRect = du.Map(18, 22, 20, 20);
    const int side = std::min(iconRect.width(), iconRect.height());
    icon->setPixmap(QPixmap::fromImage(drawIcon(std::max(side, 32))));
    icon->setGeometry(QRect(iconRect.topLeft(), QSize(std::max(side, 32), std::max(side, 32))));

    QLabel* name = AddText(this, du, QStringLiteral("Zentavo Version " ZENTAVO_VERSION), QRect(47, 16, 92, 8));
    name->setObjectName(QStringLiteral("version"));
    AddText(this, du, QStringLiteral("Escape-time fractals"), QRect(47, 28, 93, 8));
    AddText(this, du, QStringLiteral("Built on Qt 6"), QRect(47, 40, 83, 8));

    auto* contact = new QLabel(QStringLiteral("Questions, ideas and bug reports\nare welcome through the\n"
                                              "project's issue tracker."),
        this);
    contact->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    contact->setWordWrap(true);
    contact->setGeometry(du.Map(16, 70, 122, 42));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setGeometry(du.Map(159, 7, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Everything inside the drawn frame, whatever the font made of it.
    QRect used = du.Map(0, 0, 216, 129);
    for (QWidget* child : findChildren<QWidget*>())
        used = used.united(child->geometry().adjusted(0, 0, du.Map(0, 0, 7, 7).width(), du.Map(0, 0, 7, 7).height()));
    setFixedSize(used.size());
}
