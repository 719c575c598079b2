// CColoursDlg "Zentavo - Colours": how the counts become colours. The rule
// (the Settings' colour multiplier, or a palette), the palette (a built-in
// one, or one read from a palette file) with a strip of its cycle, density,
// offset, log scale, smooth colouring, the interior colour and the
// anti-aliasing factor. Every change but the factor's is handed to the
// caller at once, for the picture to show it; the factor counts only at OK.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "colour/Palette.h"
#include "dialogs/Dialog.h"
#include "fractal/FractalSettings.h"

class CComboBox;
class QButtonGroup;
class QCheckBox;
class QLineEdit;

// The palette's cycle from its first stop round to it again, left to right.
class CPaletteStrip : public QWidget {
public:
    explicit CPaletteStrip(QWidget* parent);
    void SetPalette(const Palette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Palette> m_Palette;
};

// The interior colour's text: "0x" and six hexadecimal digits, 0xBBGGRR.
std::string FormatInteriorText(int colour);
// The text of an interior colour: blanks around an optional "0x" and one
// to six hexadecimal digits; false, leaving *colour alone, for any other.
bool ReadInteriorText(std::string_view text, int* colour);

class CColoursDlg : public CDialog {
public:
    CColoursDlg(QWidget* parent, const FractalSettings& settings);

    // The settings with the colours as the dialog has them: those of the
    // fields that hold a value.
    const FractalSettings& Colours() const { return m_Colours; }
    // Told of every change of a colour but the factor (the fields' values
    // as Colours() gives them).
    std::function<void(const FractalSettings&)> m_OnChange;
    // The palette file the user picks; an empty text for none. Empty: the
    // file dialog.
    std::function<QString(QWidget* parent)> m_AskPaletteFile;

    bool OnInitDialog() override;
    // Reads the fields; the first that fails is told and takes the focus,
    // and the dialog stays open.
    void OnOK() override;

private:
    void FillPalettes();
    void OnLoadPaletteFile();
    // The fields into Colours(); false when one holds no value (and then
    // the field is told when `bTell`).
    bool ReadFields(bool bTell);
    void Changed();

    FractalSettings m_Colours;
    std::string m_strFilePalette;  // the stops of a palette read from a file, if any
    QString m_strFileName;
    bool m_bFilling = false;

    QButtonGroup* m_pRule;
    CComboBox* m_pPalette;
    CPaletteStrip* m_pStrip;
    QLineEdit* m_pDensity;
    QLineEdit* m_pOffset;
    QCheckBox* m_pLogScale;
    QCheckBox* m_pSmooth;
    QLineEdit* m_pInterior;
    CComboBox* m_pSupersample;
};
