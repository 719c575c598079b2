#include "dialogs/SettingsCommand.h"

#include <QString>

#include "dialogs/MessageBox.h"
#include "expr/ComplexParser.h"
#include "expr/NumberText.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"
#include "fractal/Profile.h"

void FillSettingsValues(CSettingsValues& values, const FractalSettings& settings)
{
    CComplexParser parser;
    values.m_nZoomRate = settings.Percentage;
    values.m_nType = settings.Type;
    values.m_dBound = settings.Bound;
    values.m_dSize = settings.Size;
    values.m_dX = settings.XPos;
    values.m_dY = settings.YPos;
    values.m_strConstant = parser.Format(settings.Constant);
    values.m_strColor = FormatHex(static_cast<unsigned>(settings.Color));
    values.m_strFunction = settings.Function;
}

namespace {

void TakeOverFields(const CSettingsValues& values, const FractalSettings& previous, FractalSettings& settings,
    CFractal& fractal, IProfile& profile)
{
    CComplexParser parser;
    settings.Percentage = values.m_nZoomRate;
    settings.Type = values.m_nType;
    settings.XPos = values.m_dX;
    settings.YPos = values.m_dY;
    settings.Size = values.m_dSize;
    settings.Bound = values.m_dBound;

    unsigned color = 0;
    if (ScanHex(values.m_strColor.c_str(), &color))
        settings.Color = static_cast<int>(color);

    // The exact view follows the fields: a field that still gives the
    // double of its exact text keeps every digit of it.
    KeepExactView(previous, settings);
    SaveDrawingSettings(settings, profile);

    // The Mandelbrot kinds have no constant: their (disabled) field is ignored.
    if (CommandStoresConstant(settings.Type)) {
        settings.Constant = parser.Parse(values.m_strConstant.c_str());
        SaveConstant(settings, profile);
    }

    // The fractal takes kind and bound, the constant only where the record
    // took it (for the other kinds it keeps its own), and the dialog's
    // formula on trial.
    FractalSettings trial = settings;
    if (!CommandStoresConstant(settings.Type))
        trial.Constant = fractal.m_Constant;
    if (!IsGenericKind(settings.Type)) {
        ConfigureFractal(fractal, trial);
        return;
    }
    trial.Function = values.m_strFunction;
    const int error = ConfigureFractal(fractal, trial);
    if (error == ERR_NONE) {
        settings.Function = values.m_strFunction;
        SaveFunction(settings, profile);
    } else {
        AfxMessageBox(QString::fromLatin1(ErrorMessage(error)));
        // The previous formula stays in force; whether it compiles is
        // what it was before.
        trial.Function = settings.Function;
        ConfigureFractal(fractal, trial);
    }
}

} // namespace

void TakeOverSettings(const CSettingsValues& values, FractalSettings& settings, CFractal& fractal,
    IProfile& profile)
{
    const FractalSettings previous = settings;
    TakeOverFields(values, previous, settings, fractal, profile);
    // The keys beside the Parts' come after all of theirs, and only where
    // they changed, so that a profile that never used them keeps its bytes.
    SaveChangedSettings(previous, settings, profile);
}
