// The Settings command's logic on a plain record of values: what an
// accepted dialog does to the settings, the fractal, the engine and the
// profile, without any dialog running.
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "dialogs/MessageBox.h"
#include "dialogs/SettingsCommand.h"
#include "expr/ComplexParser.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"
#include "tests/support/Disassembler.h"
#include "tests/support/MemoryProfile.h"

namespace {

// Holds the parties an accepted dialog touches: the settings record, the dialog's values, a
// fractal with its engine, and a profile in memory that logs writes. SetUp brings them into one
// consistent state; a test then changes some values, calls Accept and checks what moved.
class SettingsCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages are collected in a list instead of being shown. The lambda holds this fixture's
        // address, so TearDown must put the previous hook back before the fixture is destroyed.
        m_Previous = SetMessageBoxHook([this](const QString& text) { m_Messages.append(text); });
        m_Settings.Type = 2;
        m_Settings.Percentage = 200;
        m_Settings.XPos = -0.5;
        m_Settings.YPos = 0.25;
        m_Settings.Size = 2.0;
        m_Settings.Bound = 2.0;
        m_Settings.Function = "z = z * z + c";
        m_Settings.Constant = CComplex(0.5, -0.3);
        m_Settings.Color = 0x1F0000;
        // The iterator's variables must be defined before the formula is compiled, since a name
        // the engine does not know is an error, as the tests with "w" show.
        DefineIteratorVariables(m_Fractal.m_Engine);
        ASSERT_EQ(m_Fractal.m_Engine.Compile(m_Settings.Function.c_str()), ERR_NONE);
        // Kept so that a test can tell whether the engine still holds the first formula's program.
        m_PreviousProgram = ProgramCells(m_Fractal.m_Engine);
        // Comes last because it copies from the finished record. A test that changes m_Settings in
        // a way the dialog should show has to call it again.
        FillSettingsValues(m_Values, m_Settings);
    }
    void TearDown() override { SetMessageBoxHook(std::move(m_Previous)); }

    void Accept() { TakeOverSettings(m_Values, m_Settings, m_Fractal, m_Profile); }

    // Returns the keys in the order they were written, repeats included. The log grows with every
    // Accept, so a test that accepts more than once clears m_Writes first if it wants one round
    // only.
    std::vector<std::string> WrittenKeys() const
    {
        std::vector<std::string> keys;
        for (const CMemoryProfile::Write& write : m_Profile.m_Writes) {
            EXPECT_EQ(write.strSection, "Zentavo");
            keys.push_back(write.strKey);
        }
        return keys;
    }

    FractalSettings m_Settings;
    CSettingsValues m_Values;
    CFractal m_Fractal;
    CMemoryProfile m_Profile;
    std::vector<int> m_PreviousProgram;
    QStringList m_Messages;
    MessageBoxHook m_Previous;
};

TEST_F(SettingsCommandTest, FillsTheValuesFromTheRecord)
{
    EXPECT_EQ(m_Values.m_nZoomRate, 200);
    EXPECT_EQ(m_Values.m_nType, 2);
    EXPECT_EQ(m_Values.m_dBound, 2.0);
    EXPECT_EQ(m_Values.m_dSize, 2.0);
    EXPECT_EQ(m_Values.m_dX, -0.5);
    EXPECT_EQ(m_Values.m_dY, 0.25);
    EXPECT_EQ(m_Values.m_strConstant, CComplexParser().Format(CComplex(0.5, -0.3)));
    // The colour is shown as lower-case hexadecimal digits without a prefix.
    EXPECT_EQ(m_Values.m_strColor, "1f0000");
    EXPECT_EQ(m_Values.m_strFunction, "z = z * z + c");
}

TEST_F(SettingsCommandTest, ColourTextIsReadAsHexadecimal)
{
    struct Row {
        const char* text;
        int color;
    };
    // Leading blanks and a 0x or 0X prefix are accepted, and reading stops at the first character
    // that is no hexadecimal digit: "ffg1" gives ff, which is 255.
    const Row rows[] = {
        {"ff", 255},
        {"0x00ff00", 65280},
        {"xyz", 0x1F0000},  // no digit: the previous colour stays
        {"  0XFF0000", 0xFF0000},
        {"ffg1", 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Reset for each row, so that "xyz" has a known previous colour to fall back on and not
        // the one from the row before.
        m_Settings.Color = 0x1F0000;
        m_Values.m_strColor = row.text;
        Accept();
        EXPECT_EQ(m_Settings.Color, row.color);
        // The profile is not cleared between rows, so Find has to give the latest value: for "xyz"
        // that is 0x1F0000 and not the 65280 stored just before.
        const CMemoryProfile::Value* stored = m_Profile.Find("Zentavo", "Color");
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(stored->bInt);
        EXPECT_EQ(stored->nValue, row.color);
    }
}

TEST_F(SettingsCommandTest, TakesNumbersOverUncheckedAndWritesThemInOrder)
{
    m_Values.m_nType = 0;
    m_Values.m_nZoomRate = 50;
    // Smaller than six decimals can show: memory keeps 0.0000001, while the profile gets
    // "0.000000", so this position does not survive a restart without deep zoom.
    m_Values.m_dX = 0.0000001;
    m_Values.m_dY = -1.25;
    // A negative size and a bound of zero are taken as they are; this command does no range check.
    m_Values.m_dSize = -3.0;
    m_Values.m_dBound = 0.0;
    Accept();

    EXPECT_EQ(m_Settings.Percentage, 50);
    EXPECT_EQ(m_Settings.XPos, 0.0000001);  // in memory as entered
    EXPECT_EQ(m_Settings.Size, -3.0);
    EXPECT_EQ(m_Fractal.GetType(), 0);
    EXPECT_EQ(m_Fractal.m_Bound, 0.0);
    // Type 0 uses neither a constant nor a formula, so neither key follows Color.
    const std::vector<std::string> expected = {"Type", "Percentage", "XPos", "YPos", "Size", "Bound", "Color"};
    EXPECT_EQ(WrittenKeys(), expected);
    EXPECT_EQ(m_Profile.Find("Zentavo", "XPos")->strValue, "0.000000");
    EXPECT_EQ(m_Profile.Find("Zentavo", "YPos")->strValue, "-1.250000");
    EXPECT_EQ(m_Profile.Find("Zentavo", "Size")->strValue, "-3.000000");
    EXPECT_EQ(m_Profile.Find("Zentavo", "Type")->nValue, 0);
    EXPECT_EQ(m_Profile.Find("Zentavo", "Percentage")->nValue, 50);
}

TEST_F(SettingsCommandTest, ConstantIsTakenOnlyForTheJuliaKinds)
{
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        m_Settings.Constant = CComplex(0.5, -0.3);
        // A marker unlike both the old and the new constant. If it is still there afterwards, the
        // command did not touch the fractal's constant.
        m_Fractal.SetConstant(CComplex(9, 9));
        // Without this, the Constant key written for type 1 would still be found when type 2 is
        // checked.
        m_Profile.m_Writes.clear();
        m_Values.m_nType = type;
        m_Values.m_strConstant = "-0.75 + 0.1i";
        Accept();

        // Types 1 and 3 take the constant; types 2 and 3 take the formula. Type 3 does both, which
        // is why its last key is Function while type 1 ends with Constant.
        const bool julia = type == 1 || type == 3;
        const CComplex expected = julia ? CComplex(-0.75, 0.1) : CComplex(0.5, -0.3);
        EXPECT_EQ(m_Settings.Constant.re, expected.re);
        EXPECT_EQ(m_Settings.Constant.im, expected.im);
        EXPECT_EQ(m_Fractal.m_Constant.re, julia ? -0.75 : 9.0);
        const std::vector<std::string> keys = WrittenKeys();
        const bool written = std::find(keys.begin(), keys.end(), "Constant") != keys.end();
        EXPECT_EQ(written, julia);
        if (julia) {
            EXPECT_EQ(m_Profile.Find("Zentavo", "Constant")->strValue, CComplexParser().Format(expected));
            EXPECT_EQ(keys.back(), type == 1 ? "Constant" : "Function");
        }
    }
}

TEST_F(SettingsCommandTest, FormulaThatCompilesIsStoredForTheGenericKinds)
{
    m_Values.m_nType = 3;
    m_Values.m_strFunction = "z = z * z * z + c";
    Accept();
    EXPECT_TRUE(m_Messages.isEmpty());
    EXPECT_EQ(m_Settings.Function, "z = z * z * z + c");
    EXPECT_EQ(m_Profile.Find("Zentavo", "Function")->strValue, "z = z * z * z + c");
    EXPECT_NE(ProgramCells(m_Fractal.m_Engine), m_PreviousProgram);
}

TEST_F(SettingsCommandTest, DrawAfterTheCommandDoesNotCompileTheFormulaAgain)
{
    // The first formula is accepted; the second is refused because of the unknown name w, which
    // brings the first one back. In both cases the engine must already match the settings when the
    // command is done.
    for (const char* formula : {"z = z * z * z + c", "z = z * w"}) {
        SCOPED_TRACE(formula);
        m_Values.m_nType = 2;
        m_Values.m_strFunction = formula;
        Accept();
        const std::vector<int> program = ProgramCells(m_Fractal.m_Engine);
        // Compile always sets m_Error: a marker left there shows no compile.
        m_Fractal.m_Engine.m_Error = -1;
        // Does the set-up before a draw; with the engine up to date it must leave both the marker
        // and the program alone.
        ConfigureFractal(m_Fractal, m_Settings);
        EXPECT_EQ(m_Fractal.m_Engine.m_Error, -1);
        EXPECT_EQ(ProgramCells(m_Fractal.m_Engine), program);
    }
}

TEST_F(SettingsCommandTest, FormulaThatFailsKeepsThePreviousOneEverywhere)
{
    m_Values.m_nType = 2;
    m_Values.m_strFunction = "z = z * w";
    Accept();

    ASSERT_EQ(m_Messages.size(), 1);
    EXPECT_EQ(m_Messages[0], QStringLiteral("Unkown Identifier"));
    EXPECT_EQ(m_Settings.Function, "z = z * z + c");
    // Nothing is written for a refused formula, so a formula stored earlier would stay in the
    // profile.
    EXPECT_EQ(m_Profile.Find("Zentavo", "Function"), nullptr);
    EXPECT_EQ(Disassemble(ProgramCells(m_Fractal.m_Engine)), Disassemble(m_PreviousProgram));
    // The failed compile must not leave its error behind: the engine ends with the old program and
    // a clean state, ready to draw.
    EXPECT_EQ(m_Fractal.m_Engine.m_Error, ERR_NONE);
    // The kind is taken over all the same.
    EXPECT_EQ(m_Settings.Type, 2);
    EXPECT_EQ(m_Profile.Find("Zentavo", "Type")->nValue, 2);
}

TEST_F(SettingsCommandTest, FormulaIsIgnoredForThePlainKinds)
{
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        m_Values.m_nType = type;
        // This formula would fail to compile. No message appears, which shows that types 0 and 1
        // do not even try it.
        m_Values.m_strFunction = "z = z * w";
        Accept();
        EXPECT_TRUE(m_Messages.isEmpty());
        EXPECT_EQ(m_Settings.Function, "z = z * z + c");
        EXPECT_EQ(ProgramCells(m_Fractal.m_Engine), m_PreviousProgram);
    }
}

TEST_F(SettingsCommandTest, TooLongFormulaIsReportedAndNothingIsLost)
{
    m_Values.m_nType = 2;
    // 404 characters in all. The text is refused for its length, although the single name in it is
    // a known one.
    m_Values.m_strFunction = "z = " + std::string(400, 'z');
    Accept();
    ASSERT_EQ(m_Messages.size(), 1);
    EXPECT_EQ(m_Messages[0].toStdString(), ErrorMessage(ERR_TEXT_TOO_LONG));
    EXPECT_EQ(m_Settings.Function, "z = z * z + c");
    EXPECT_EQ(ProgramCells(m_Fractal.m_Engine), m_PreviousProgram);
}

} // namespace

// With deep zoom on, an OK that brings back the double of a field's exact
// text keeps every digit of it and writes no new key; a field changed to
// another double takes that double's shortest text, written after the
// Parts' keys.
TEST_F(SettingsCommandTest, AnOkKeepsAnExactTextWhileItsFieldGivesItsDouble)
{
    // The tail is far too small to move the nearest double, which is exactly the -0.5 that SetUp
    // gave XPos. The field shows that double, so an unchanged field stands for this whole text.
    const std::string longX = "-0.500000000000000000000000000000000000000000000000000000123";
    const std::string tinySize = "1.25e-1000";
    m_Settings.DeepZoom = true;
    m_Settings.ExactX = longX;
    m_Settings.ExactSize = tinySize;
    // The double belonging to 1.25e-1000. Text and double must agree, or the OK would treat the
    // size as changed.
    m_Settings.Size = 0.0;
    // Filled again because SetUp filled the values before the size was changed here.
    FillSettingsValues(m_Values, m_Settings);
    Accept();
    EXPECT_EQ(m_Settings.ExactX, longX);
    EXPECT_EQ(m_Settings.ExactSize, tinySize);
    EXPECT_EQ(WrittenKeys(), (std::vector<std::string>{"Type", "Percentage", "XPos", "YPos", "Size", "Bound", "Color", "Function"}));

    m_Profile.m_Writes.clear();
    m_Values.m_dX = -0.25;
    m_Values.m_dSize = 1e-20;
    Accept();
    EXPECT_EQ(m_Settings.ExactX, "-0.25");
    EXPECT_EQ(m_Settings.ExactSize, "1e-20");
    // Y was not edited and had no exact text, so it gets none and no ExactY key is written.
    EXPECT_TRUE(m_Settings.ExactY.empty());
    EXPECT_EQ(WrittenKeys(),
              (std::vector<std::string>{"Type", "Percentage", "XPos", "YPos", "Size", "Bound", "Color", "Function", "ExactX", "ExactSize"}));
    // The default "?" would show up if the key were missing.
    EXPECT_EQ(m_Profile.GetProfileString("Zentavo", "ExactX", "?"), "-0.25");
}

// With deep zoom off the Parts' keys rule: an OK writes none of the new
// keys, whatever the fields.
TEST_F(SettingsCommandTest, WithoutDeepZoomAnOkWritesOnlyThePartsKeys)
{
    // Both fields differ from the record, a change that would write ExactX and ExactSize if deep
    // zoom were on.
    m_Values.m_dX = 0.125;
    m_Values.m_dSize = 1e-3;
    Accept();
    EXPECT_TRUE(m_Settings.ExactX.empty());
    EXPECT_TRUE(m_Settings.ExactSize.empty());
    EXPECT_EQ(WrittenKeys(), (std::vector<std::string>{"Type", "Percentage", "XPos", "YPos", "Size", "Bound", "Color", "Function"}));
}
