/*
 * Edits the colour part of a copy of the caller's FractalSettings, kept in m_Colours. The
 * constructor builds and connects the controls, OnInitDialog fills them from that copy, and from
 * then on an edit reaches Changed, which has ReadFields rebuild the copy and hands it to
 * m_OnChange. Filling a control fires the same signals as a user's edit, so m_bFilling has to be
 * set around it. A palette is one of the built-in ones or the single one last read from a file,
 * and it travels in the settings as text.
 */
#include "dialogs/ColoursDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "colour/BuiltinPalettes.h"
#include "colour/PaletteFile.h"
#include "colour/PaletteText.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/MessageBox.h"
#include "fractal/ExactView.h"

CPaletteStrip::CPaletteStrip(QWidget* parent) : QWidget(parent) {}

void CPaletteStrip::SetPalette(const Palette& palette)
{
    m_Palette = palette;
    update();
}

// Nothing is drawn until SetPalette has supplied a palette.
void CPaletteStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_Palette || width() <= 0)
        return;
    const double stops = m_Palette->Size();
    for (int x = 0; x < width(); ++x) {
        // The x position is spread over the whole cycle: with 10 stops and 200 pixels, column 50
        // asks for position 2.5 and the last column for 9.95, just short of the first stop coming
        // round again.
        const Rgb8 colour = m_Palette->ColourAt(stops * x / width());
        painter.setPen(QColor(colour.r, colour.g, colour.b));
        painter.drawLine(x, 0, x, height() - 1);
    }
}

// Takes four bits at a time from bit 23 down, so the text has six digits whatever the value: 255
// gives "0x0000ff". Bits above the 24th are dropped.
std::string FormatInteriorText(int colour)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text = "0x";
    for (int shift = 20; shift >= 0; shift -= 4)
        text += DIGITS[(static_cast<unsigned>(colour) >> shift) & 15u];
    return text;
}

bool ReadInteriorText(std::string_view text, int* colour)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // The prefix does not count towards the six digits. A bare "0x" leaves nothing and is refused
    // just below.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // Six digits give at most 0xffffff, so the sum below cannot overflow an int.
    if (text.empty() || text.size() > 6)
        return false;
    int value = 0;
    for (const char ch : text) {
        int digit = -1;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        if (digit < 0)
            return false;
        // For "1f" the value goes from 1 to 1 * 16 + 15 = 31.
        value = value * 16 + digit;
    }
    *colour = value;
    return true;
}

CColoursDlg::CColoursDlg(QWidget* parent, const FractalSettings& settings)
    : CDialog(parent, QStringLiteral("Zentavo - Colours"), 276, 145), m_Colours(settings)
{
    QGroupBox* ruleGroup = AddGroupBox(STATIC_CONTROL, QStringLiteral("Colour rule"), 7, 3, 262, 26);
    m_pRule = new QButtonGroup(this);
    QRadioButton* parts = AddRadio(m_pRule, COLOR_RULE_PARTS, CONTROL(IDC_COLOURRULE_PARTS),
                                   QStringLiteral("Colour m&ultiplier"), 14, 14, 110, 10);
    QRadioButton* palette = AddRadio(m_pRule, COLOR_RULE_PALETTE, CONTROL(IDC_COLOURRULE_PALETTE),
                                     QStringLiteral("&Palette"), 140, 14, 110, 10);
    // The frame and the radio buttons are siblings, so the frame must lie behind them or it would
    // cover them and take their clicks.
    ruleGroup->lower();
    // Has to follow both AddRadio calls, since it only equips the buttons already in the group.
    MakeOneTabStop(m_pRule);

    AddLabel(QStringLiteral("Palette"), 14, 37, 50, 8);
    m_pPalette = AddDropDown(CONTROL(IDC_PALETTE), 70, 34, 120, 100);
    QPushButton* load = AddButton(CONTROL(IDC_LOADPALETTE), QStringLiteral("Load palette &file..."), 196, 34, 73, 14);
    AddLabel(QStringLiteral("Preview"), 14, 55, 50, 8);
    m_pStrip = new CPaletteStrip(this);
    Place(m_pStrip, CONTROL(IDC_PALETTEPREVIEW), 70, 53, 199, 12);

    AddLabel(QStringLiteral("&Density"), 14, 75, 50, 8);
    m_pDensity = AddEdit(CONTROL(IDC_DENSITY), 70, 72, 60, 14);
    AddLabel(QStringLiteral("&Offset"), 140, 75, 50, 8);
    m_pOffset = AddEdit(CONTROL(IDC_OFFSET), 196, 72, 73, 14);
    m_pLogScale = new QCheckBox(QStringLiteral("&Log scale"), this);
    Place(m_pLogScale, CONTROL(IDC_LOGSCALE), 14, 92, 110, 10);
    m_pSmooth = new QCheckBox(QStringLiteral("&Smooth"), this);
    Place(m_pSmooth, CONTROL(IDC_SMOOTH), 140, 92, 110, 10);
    AddLabel(QStringLiteral("&Interior colour"), 14, 109, 55, 8);
    m_pInterior = AddEdit(CONTROL(IDC_INTERIOR), 70, 106, 60, 14);
    AddLabel(QStringLiteral("&Anti-aliasing"), 140, 109, 55, 8);
    m_pSupersample = AddDropDown(CONTROL(IDC_SUPERSAMPLE), 196, 106, 73, 70);
    // The entry at index k stands for the factor k + 1; OnInitDialog and ReadFields both convert
    // by that rule.
    for (int factor = 1; factor <= MAX_SUPERSAMPLE; ++factor)
        m_pSupersample->addItem(QStringLiteral("%1 x %1").arg(factor));

    QPushButton* ok = AddButton(CONTROL(IDOK), QStringLiteral("OK"), 7, 126, 50, 14);
    QPushButton* cancel = AddButton(CONTROL(IDCANCEL), QStringLiteral("Cancel"), 219, 126, 50, 14);
    ok->setDefault(true);

    QWidget* order[] = {parts, palette, m_pPalette, load, m_pDensity, m_pOffset, m_pLogScale,
                        m_pSmooth, m_pInterior, m_pSupersample, ok, cancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Switching the rule toggles two buttons, one off and one on. Only the one going on is passed
    // along, so one switch makes one change.
    connect(m_pRule, &QButtonGroup::idToggled, this, [this](int, bool bChecked) {
        if (bChecked)
            Changed();
    });
    connect(m_pPalette, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(load, &QPushButton::clicked, this, [this] { OnLoadPaletteFile(); });
    // textChanged also fires when the program sets the text, which is why OnInitDialog fills the
    // fields with m_bFilling set.
    for (QLineEdit* edit : {m_pDensity, m_pOffset, m_pInterior})
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
    // No signal of m_pSupersample is connected: choosing a factor does not call Changed, and the
    // value is picked up when ReadFields next runs.
    for (QCheckBox* box : {m_pLogScale, m_pSmooth})
        connect(box, &QCheckBox::toggled, this, [this] { Changed(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Lists the built-in palettes in their own order, then the file's palette if there is one.
// ReadFields relies on this order to tell from the index alone which kind was chosen.
void CColoursDlg::FillPalettes()
{
    m_bFilling = true;
    m_pPalette->clear();
    for (const Palette& palette : BuiltinPalettes())
        m_pPalette->addItem(QString::fromStdString(palette.Name()));
    // Entry 0 also serves for an empty palette text and for a name that is not found.
    int current = 0;
    // A file's palette is selected whenever there is one, so a freshly loaded file becomes the
    // current choice at once.
    if (!m_strFilePalette.empty()) {
        m_pPalette->addItem(m_strFileName);
        current = m_pPalette->count() - 1;
    } else if (!m_Colours.Palette.empty()) {
        const Palette* builtin = FindBuiltinPalette(m_Colours.Palette);
        for (int k = 0; builtin && k < m_pPalette->count(); ++k) {
            if (m_pPalette->itemText(k).toStdString() == builtin->Name())
                current = k;
        }
    }
    m_pPalette->setCurrentIndex(current);
    m_bFilling = false;
}

bool CColoursDlg::OnInitDialog()
{
    m_bFilling = true;
    // A palette of stops comes from a file whose name is not kept.
    if (!m_Colours.Palette.empty() && m_Colours.Palette[0] == '#' && PaletteOfSettingText(m_Colours.Palette)) {
        // Keeping the stops here is what makes FillPalettes add the extra entry. A text that
        // starts with '#' but cannot be read gets none.
        m_strFilePalette = m_Colours.Palette;
        m_strFileName = QStringLiteral("(palette file)");
    }
    FillPalettes();
    // FillPalettes has just cleared the flag, and without it each field set below would call
    // Changed and read the others half filled.
    m_bFilling = true;
    // A rule that matches no button leaves both unchecked, and ReadFields then takes
    // COLOR_RULE_PARTS.
    if (QAbstractButton* rule = m_pRule->button(m_Colours.ColorRule))
        rule->setChecked(true);
    m_pDensity->setText(QString::fromStdString(ShortestDoubleText(m_Colours.Density)));
    m_pOffset->setText(QString::fromStdString(ShortestDoubleText(m_Colours.Offset)));
    m_pLogScale->setChecked(m_Colours.LogScale);
    m_pSmooth->setChecked(m_Colours.Smooth);
    m_pInterior->setText(QString::fromStdString(FormatInteriorText(m_Colours.Interior)));
    // The clamp keeps the index inside the list: a stored factor of 0 shows as "1 x 1".
    m_pSupersample->setCurrentIndex(std::clamp(m_Colours.Supersample, 1, MAX_SUPERSAMPLE) - 1);
    m_bFilling = false;
    // Draws the strip and brings m_Colours in line with the controls, without calling m_OnChange.
    ReadFields(false);
    return true;
}

// Works on a copy and stores it only when the density, the offset and the interior colour have all
// been read, so a half-typed number leaves m_Colours as it was.
bool CColoursDlg::ReadFields(bool bTell)
{
    FractalSettings colours = m_Colours;
    colours.ColorRule = m_pRule->checkedId() == COLOR_RULE_PALETTE ? COLOR_RULE_PALETTE : COLOR_RULE_PARTS;
    const int index = m_pPalette->currentIndex();
    const std::vector<Palette>& builtins = BuiltinPalettes();
    // Indexes below the number of built-in palettes are theirs, and the one after them is the
    // file's. The first is stored as an empty text, the others by name.
    if (index >= 0 && index < static_cast<int>(builtins.size()))
        colours.Palette = index == 0 ? std::string() : builtins[static_cast<std::size_t>(index)].Name();
    else if (!m_strFilePalette.empty())
        colours.Palette = m_strFilePalette;
    colours.LogScale = m_pLogScale->isChecked();
    colours.Smooth = m_pSmooth->isChecked();
    colours.Supersample = m_pSupersample->currentIndex() + 1;
    std::optional<Palette> shown = PaletteOfSettingText(colours.Palette);
    // Done before the number fields are checked, so the strip follows the chosen palette even
    // while one of them holds no number.
    m_pStrip->SetPalette(shown ? *shown : DefaultPalette());

    const auto fail = [&](QLineEdit* edit, const char* message) {
        if (bTell)
            FailDialogField(edit, QString::fromUtf8(message));
        return false;
    };
    double density = 0.0;
    // An infinite density or one that is not a number is refused like a misspelt one.
    if (!ParseDialogDouble(m_pDensity->text(), &density) || !std::isfinite(density))
        return fail(m_pDensity, "Please enter the density, a number (1 moves one stop a step).");
    double offset = 0.0;
    if (!ParseDialogDouble(m_pOffset->text(), &offset) || !std::isfinite(offset))
        return fail(m_pOffset, "Please enter the offset, a number of stops.");
    int interior = 0;
    if (!ReadInteriorText(m_pInterior->text().toStdString(), &interior))
        return fail(m_pInterior, "Please enter the interior colour in hexadecimal, 0xBBGGRR from 0 to 0xffffff.");
    colours.Density = density;
    colours.Offset = offset;
    colours.Interior = interior;
    m_Colours = colours;
    return true;
}

// The callback gets the last complete set of values when a field cannot be read at the moment.
void CColoursDlg::Changed()
{
    if (m_bFilling)
        return;
    ReadFields(false);
    if (m_OnChange)
        m_OnChange(m_Colours);
}

void CColoursDlg::OnLoadPaletteFile()
{
    const QString path = m_AskPaletteFile
                             ? m_AskPaletteFile(this)
                             : QFileDialog::getOpenFileName(this, QStringLiteral("Load palette file"), QString(),
                                                            QStringLiteral("Palette files (*.map *.gpl);;All files (*)"));
    if (path.isEmpty())
        return;
    const PaletteReading reading = ReadPaletteFile(QFile::encodeName(path).toStdString(), path.toStdString());
    // On failure the earlier file palette, the list and the selection all stay as they were.
    if (!reading.palette) {
        AfxMessageBox(QString::fromStdString(reading.error));
        return;
    }
    // The palette is kept as its stops rather than as a path, so the settings do not depend on the
    // file afterwards. A second file replaces the first.
    m_strFilePalette = PaletteStopsText(*reading.palette);
    m_strFileName = QString::fromStdString(reading.palette->Name());
    FillPalettes();
    // FillPalettes selects the new entry with the signals ignored, so the change has to be
    // announced here.
    Changed();
}

void CColoursDlg::OnOK()
{
    if (ReadFields(true))
        accept();
}
