/*
 * Moves the settings between the record and the dialog's values. On the way back the order
 * matters: the plain fields are stored first, because the later decisions about constant and
 * formula read the new settings.Type. Only bound, kind, constant and formula are handed to the
 * fractal here, and each save follows the change to its part of the record.
 */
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

void TakeOverSettings(const CSettingsValues& values, FractalSettings& settings, CFractal& fractal,
    IProfile& profile)
{
    CComplexParser parser;
    settings.Percentage = values.m_nZoomRate;
    settings.Type = values.m_nType;
    settings.XPos = values.m_dX;
    settings.YPos = values.m_dY;
    settings.Size = values.m_dSize;
    settings.Bound = values.m_dBound;

    unsigned color = 0;
    // When ScanHex returns false the record keeps its previous colour.
    if (ScanHex(values.m_strColor.c_str(), &color))
        settings.Color = static_cast<int>(color);

    fractal.SetBound(settings.Bound);
    fractal.SetType(settings.Type);

    SaveDrawingSettings(settings, profile);

    // The Mandelbrot kinds have no constant: their (disabled) field is ignored.
    if (CommandStoresConstant(settings.Type)) {
        settings.Constant = parser.Parse(values.m_strConstant.c_str());
        fractal.SetConstant(settings.Constant);
        SaveConstant(settings, profile);
    }

    if (IsGenericKind(settings.Type)) {
        // Compiled before it is stored, so settings.Function changes only on ERR_NONE. The attempt
        // runs on the fractal's own engine, which is why a failure has to be followed by compiling
        // the old formula.
        const int error = fractal.m_Engine.Compile(values.m_strFunction.c_str());
        if (error == ERR_NONE) {
            settings.Function = values.m_strFunction;
            SaveFunction(settings, profile);
        } else {
            AfxMessageBox(QString::fromLatin1(ErrorMessage(error)));
            // The previous formula stays in force; whether it compiles is
            // what it was before.
            fractal.m_Engine.Compile(settings.Function.c_str());
        }
    }
}
