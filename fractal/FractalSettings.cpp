/*
 * Moves the settings record between memory and the profile, and sets an iterator up from it.
 * Loading reads the first eleven keys and writes them straight back, then only reads the later
 * ones; the exact texts come after the doubles and the deep zoom flag they are checked against.
 * After a change, KeepExactView brings the exact texts in line with the new doubles, and only then
 * can SaveChangedSettings find what to write by comparing with the earlier record.
 * ConfigureFractal hands kind, bound, constant and formula to a CFractal.
 */
#include "fractal/FractalSettings.h"

#include "expr/ComplexParser.h"
#include "expr/NumberText.h"
#include "fractal/ExactView.h"

#include <charconv>
#include <cmath>

// Until LoadSettings has run, this holds the record's own initial values, not the DEFAULT_ ones:
// Size is 0 rather than 2, Percentage 0 rather than 200.
FractalSettings g_Settings;

Viewport SettingsViewport(const FractalSettings& settings)
{
    return Viewport{settings.XPos, settings.YPos, settings.Size};
}

// The exact texts are left alone, so a caller that goes on using them has to bring them in line
// with the new doubles itself.
void SetSettingsViewport(FractalSettings& settings, const Viewport& viewport)
{
    settings.XPos = viewport.x;
    settings.YPos = viewport.y;
    settings.Size = viewport.size;
}

namespace {

// Every key is read with its default and written straight back, so that
// after the first start the profile holds every key. The result of a write
// is not looked at: a profile that refuses it still leaves the loaded value.

int LoadInt(IProfile& profile, const char* key, int defaultValue)
{
    const int value = profile.GetProfileInt(PROFILE_SECTION, key, defaultValue);
    profile.WriteProfileInt(PROFILE_SECTION, key, value);
    return value;
}

std::string LoadText(IProfile& profile, const char* key, const std::string& defaultText)
{
    std::string text = profile.GetProfileString(PROFILE_SECTION, key, defaultText.c_str());
    profile.WriteProfileString(PROFILE_SECTION, key, text.c_str());
    return text;
}

// The stored text goes back as it was, not reformatted: a hand-edited
// "1.5abc" stays in the profile until the Settings dialog writes the field.
// A text that holds no number leaves `field` as it was.
std::string LoadFixed(IProfile& profile, const char* key, double defaultValue, double& field)
{
    // The raw text is returned as well as the number, because LoadExact compares texts, not
    // doubles.
    std::string text = LoadText(profile, key, FormatFixed(defaultValue));
    ScanDouble(text.c_str(), &field);
    return text;
}

// The exact key beside the Parts' key whose text was `partsText`.
void LoadExact(IProfile& profile, const char* key, bool bDeepZoom, const std::string& partsText, double& field,
               std::string& exact)
{
    const std::string text = profile.GetProfileString(PROFILE_SECTION, key, "");
    std::string plain;
    double value = 0.0;
    // With XPos "-0.743644", an ExactX of "-0.74364388703" counts, since its double prints as the
    // same six decimals, and the field gets the finer double. Once XPos is edited to "-0.75" the
    // texts differ, and the field keeps the -0.75 that LoadFixed gave it.
    if (bDeepZoom && ExactKeyCounts(text, partsText) && ReadDecimalText(text, &plain, &value)) {
        exact = std::move(plain);
        field = value;
    } else {
        // The record may hold a text from earlier use; left there, it would no longer belong to
        // the double just loaded.
        exact.clear();
    }
}

// Ties a profile key to the double and the exact text it belongs to, through member pointers, so
// that one loop can treat the centre's two coordinates and the size alike on any record.
struct ExactField {
    const char* key;
    double FractalSettings::*value;
    std::string FractalSettings::*exact;
};

// The order of the rows is the order in which SaveChangedSettings writes the keys.
constexpr ExactField EXACT_FIELDS[] = {
    {PROFILE_KEY_EXACTX, &FractalSettings::XPos, &FractalSettings::ExactX},
    {PROFILE_KEY_EXACTY, &FractalSettings::YPos, &FractalSettings::ExactY},
    {PROFILE_KEY_EXACTSIZE, &FractalSettings::Size, &FractalSettings::ExactSize},
};

// A number key of the colours: a decimal text, as the exact view writes
// one, whatever the locale.
double LoadNumber(IProfile& profile, const char* key, double defaultValue)
{
    // A missing key reads as the empty text, which is no decimal text, and so ends in the default.
    // The whole text has to be a number: "1.5abc" gives the default here. "1e999" is a decimal
    // text but reads as infinity, which the finite test turns away.
    const std::string text = profile.GetProfileString(PROFILE_SECTION, key, "");
    std::string exact;
    double value = 0.0;
    return ReadDecimalText(text, &exact, &value) && std::isfinite(value) ? value : defaultValue;
}

int LoadRanged(IProfile& profile, const char* key, int defaultValue, int lowest, int highest)
{
    const int value = profile.GetProfileInt(PROFILE_SECTION, key, defaultValue);
    // A value outside the range is replaced, not clamped: a Supersample of 9 becomes 1, not 4. The
    // profile keeps the 9, as nothing is written here.
    return value >= lowest && value <= highest ? value : defaultValue;
}

CComplex LoadConstant(IProfile& profile, const char* key, const CComplex& defaultValue)
{
    CComplexParser parser;
    // The default goes through the same Format and Parse as a stored constant, so a missing key
    // and a key holding the default's text give the same value.
    const std::string text = LoadText(profile, key, parser.Format(defaultValue));
    return parser.Parse(text.c_str());
}

} // namespace

void LoadSettings(FractalSettings& settings, IProfile& profile)
{
    // Eleven rewrites of a big hand-edited profile took a minute; one will do.
    CProfileBatch batch(profile);
    settings.Type = LoadInt(profile, PROFILE_KEY_TYPE, DEFAULT_TYPE);
    settings.Percentage = LoadInt(profile, PROFILE_KEY_PERCENTAGE, DEFAULT_PERCENTAGE);
    // The three texts are kept for the LoadExact calls below. Bound has no exact key, so its text
    // is dropped.
    const std::string xText = LoadFixed(profile, PROFILE_KEY_XPOS, DEFAULT_XPOS, settings.XPos);
    const std::string yText = LoadFixed(profile, PROFILE_KEY_YPOS, DEFAULT_YPOS, settings.YPos);
    const std::string sizeText = LoadFixed(profile, PROFILE_KEY_SIZE, DEFAULT_SIZE, settings.Size);
    LoadFixed(profile, PROFILE_KEY_BOUND, DEFAULT_BOUND, settings.Bound);
    settings.Function = LoadText(profile, PROFILE_KEY_FUNCTION, DEFAULT_FUNCTION);
    settings.Constant = LoadConstant(profile, PROFILE_KEY_CONSTANT, DEFAULT_CONSTANT);
    settings.Color = LoadInt(profile, PROFILE_KEY_COLOR, DEFAULT_COLOR);
    settings.SavingMode = LoadInt(profile, PROFILE_KEY_SAVINGMODE, DEFAULT_SAVINGMODE);
    settings.SavingFolder = LoadText(profile, PROFILE_KEY_SAVINGFOLDER, DEFAULT_SAVINGFOLDER);

    // Read only: a profile keeps its bytes until one of these is changed.
    const int limit = profile.GetProfileInt(PROFILE_SECTION, PROFILE_KEY_ITERATIONS, DEFAULT_ITERATIONS);
    settings.Iterations = limit >= MIN_ITERATION_LIMIT && limit <= MAX_ITERATION_LIMIT ? limit : DEFAULT_ITERATIONS;
    settings.DeepZoom = profile.GetProfileInt(PROFILE_SECTION, PROFILE_KEY_DEEPZOOM, DEFAULT_DEEPZOOM ? 1 : 0) != 0;
    // These calls need DeepZoom and the three doubles loaded already: the flag decides whether the
    // exact keys are considered, and a key that counts overwrites its double.
    LoadExact(profile, PROFILE_KEY_EXACTX, settings.DeepZoom, xText, settings.XPos, settings.ExactX);
    LoadExact(profile, PROFILE_KEY_EXACTY, settings.DeepZoom, yText, settings.YPos, settings.ExactY);
    LoadExact(profile, PROFILE_KEY_EXACTSIZE, settings.DeepZoom, sizeText, settings.Size, settings.ExactSize);
    settings.SquarePixels =
        profile.GetProfileInt(PROFILE_SECTION, PROFILE_KEY_SQUAREPIXELS, DEFAULT_SQUAREPIXELS ? 1 : 0) != 0;

    settings.ColorRule = profile.GetProfileInt(PROFILE_SECTION, PROFILE_KEY_COLORRULE, DEFAULT_COLORRULE)
                                 == COLOR_RULE_PALETTE
                             ? COLOR_RULE_PALETTE
                             : COLOR_RULE_PARTS;
    settings.Palette = profile.GetProfileString(PROFILE_SECTION, PROFILE_KEY_PALETTE, DEFAULT_PALETTE);
    settings.Density = LoadNumber(profile, PROFILE_KEY_DENSITY, DEFAULT_DENSITY);
    settings.Offset = LoadNumber(profile, PROFILE_KEY_OFFSET, DEFAULT_OFFSET);
    settings.LogScale = profile.GetProfileInt(PROFILE_SECTION, PROFILE_KEY_LOGSCALE, DEFAULT_LOGSCALE ? 1 : 0) != 0;
    settings.Smooth = profile.GetProfileInt(PROFILE_SECTION, PROFILE_KEY_SMOOTH, DEFAULT_SMOOTH ? 1 : 0) != 0;
    settings.Interior = LoadRanged(profile, PROFILE_KEY_INTERIOR, DEFAULT_INTERIOR, 0, MAX_INTERIOR);
    settings.Supersample = LoadRanged(profile, PROFILE_KEY_SUPERSAMPLE, DEFAULT_SUPERSAMPLE, 1, MAX_SUPERSAMPLE);
}

bool ReadIterationLimit(std::string_view text, int* out)
{
    // Nine digits are enough for the highest limit, 100000000, and at most 999999999 fits a 32-bit
    // int, so the conversion below cannot overflow. Leading zeros use up the length: "000000200"
    // reads as 200, but with one more zero it is refused.
    if (text.empty() || text.size() > 9)
        return false;
    // std::from_chars alone would take a leading minus, and would stop at the first other
    // character, reading "12a" as 12.
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone do not make a limit: "0" and "100000001" get this far and are refused.
    if (value < MIN_ITERATION_LIMIT || value > MAX_ITERATION_LIMIT)
        return false;
    *out = value;
    return true;
}

void KeepExactView(const FractalSettings& previous, FractalSettings& settings)
{
    // Each new text starts from the previous record's, so whatever `settings` held in its exact
    // fields is overwritten. Its doubles and DeepZoom must be final by now. With deep zoom on, a
    // centre changed from 0.1 to 0.25 gets "0.25"; with it off, an empty text. An unchanged double
    // keeps its text either way.
    for (const ExactField& field : EXACT_FIELDS)
        settings.*field.exact = ExactAfterChange(previous.*field.exact, previous.*field.value, settings.*field.value,
                                                 settings.DeepZoom);
}

void SaveChangedSettings(const FractalSettings& previous, const FractalSettings& settings, IProfile& profile)
{
    if (settings.Iterations != previous.Iterations)
        profile.WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_ITERATIONS, settings.Iterations);
    if (settings.DeepZoom != previous.DeepZoom)
        profile.WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_DEEPZOOM, settings.DeepZoom ? 1 : 0);
    if (settings.SquarePixels != previous.SquarePixels)
        profile.WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_SQUAREPIXELS, settings.SquarePixels ? 1 : 0);
    for (const ExactField& field : EXACT_FIELDS) {
        const std::string& exact = settings.*field.exact;
        // This covers a text that became empty too: the empty text is written over the old key,
        // which then no longer counts at the next load.
        if (exact != previous.*field.exact) {
            profile.WriteProfileString(PROFILE_SECTION, field.key, exact.c_str());
        } else if (exact.empty() && !SameDouble(settings.*field.value, previous.*field.value)) {
            // A key loaded with deep zoom off is not in the record, and
            // would count again for a new double of the same "%lf" text.
            const std::string stored = profile.GetProfileString(PROFILE_SECTION, field.key, "");
            // FormatFixed gives the text SaveDrawingSettings writes for the same double, so this
            // asks what the next load with deep zoom on would ask. A stored key that would not
            // count is left in place.
            if (ExactKeyCounts(stored, FormatFixed(settings.*field.value)))
                profile.WriteProfileString(PROFILE_SECTION, field.key, "");
        }
    }
    if (settings.ColorRule != previous.ColorRule)
        profile.WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_COLORRULE, settings.ColorRule);
    if (settings.Palette != previous.Palette)
        profile.WriteProfileString(PROFILE_SECTION, PROFILE_KEY_PALETTE, settings.Palette.c_str());
    // Comparing bits makes a change from 0 to -0 count, and keeps an unchanged NaN from being
    // written each time, as != would. The shortest text is used because six decimals would turn a
    // density of 0.0000001 into 0.
    if (!SameDouble(settings.Density, previous.Density))
        profile.WriteProfileString(PROFILE_SECTION, PROFILE_KEY_DENSITY, ShortestDoubleText(settings.Density).c_str());
    if (!SameDouble(settings.Offset, previous.Offset))
        profile.WriteProfileString(PROFILE_SECTION, PROFILE_KEY_OFFSET, ShortestDoubleText(settings.Offset).c_str());
    if (settings.LogScale != previous.LogScale)
        profile.WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_LOGSCALE, settings.LogScale ? 1 : 0);
    if (settings.Smooth != previous.Smooth)
        profile.WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_SMOOTH, settings.Smooth ? 1 : 0);
    if (settings.Interior != previous.Interior)
        profile.WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_INTERIOR, settings.Interior);
    if (settings.Supersample != previous.Supersample)
        profile.WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_SUPERSAMPLE, settings.Supersample);
}

void SaveDrawingSettings(const FractalSettings& settings, IProfile& profile)
{
    profile.WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_TYPE, settings.Type);
    profile.WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_PERCENTAGE, settings.Percentage);
    // The fixed form keeps six decimals, so a Size of 0.0000001 goes out as "0.000000". For such a
    // view only the exact keys carry the real value to the next load.
    profile.WriteProfileString(PROFILE_SECTION, PROFILE_KEY_XPOS, FormatFixed(settings.XPos).c_str());
    profile.WriteProfileString(PROFILE_SECTION, PROFILE_KEY_YPOS, FormatFixed(settings.YPos).c_str());
    profile.WriteProfileString(PROFILE_SECTION, PROFILE_KEY_SIZE, FormatFixed(settings.Size).c_str());
    profile.WriteProfileString(PROFILE_SECTION, PROFILE_KEY_BOUND, FormatFixed(settings.Bound).c_str());
    profile.WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_COLOR, settings.Color);
}

void SaveConstant(const FractalSettings& settings, IProfile& profile)
{
    // Both the parser and the formatted string are temporaries; they live until the end of the
    // full expression, so the pointer holds for the length of the write.
    profile.WriteProfileString(PROFILE_SECTION, PROFILE_KEY_CONSTANT, CComplexParser().Format(settings.Constant).c_str());
}

void SaveFunction(const FractalSettings& settings, IProfile& profile)
{
    profile.WriteProfileString(PROFILE_SECTION, PROFILE_KEY_FUNCTION, settings.Function.c_str());
}

void SaveSavingSettings(const FractalSettings& settings, IProfile& profile)
{
    profile.WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_SAVINGMODE, settings.SavingMode);
    profile.WriteProfileString(PROFILE_SECTION, PROFILE_KEY_SAVINGFOLDER, settings.SavingFolder.c_str());
}

// Color, the multiplier, is not among the fields copied. The list has to match the one in
// SameLiveColours: a field added to only one of them would be copied without being compared, or
// the reverse.
void CopyLiveColours(const FractalSettings& from, FractalSettings& to)
{
    to.ColorRule = from.ColorRule;
    to.Palette = from.Palette;
    to.Density = from.Density;
    to.Offset = from.Offset;
    to.LogScale = from.LogScale;
    to.Smooth = from.Smooth;
    to.Interior = from.Interior;
}

void CopyColours(const FractalSettings& from, FractalSettings& to)
{
    CopyLiveColours(from, to);
    to.Supersample = from.Supersample;
}

bool SameLiveColours(const FractalSettings& a, const FractalSettings& b)
{
    // Density and Offset are compared by bits, so two records with the same NaN are the same,
    // while 0 and -0 are not.
    return a.ColorRule == b.ColorRule && a.Palette == b.Palette && SameDouble(a.Density, b.Density)
           && SameDouble(a.Offset, b.Offset) && a.LogScale == b.LogScale && a.Smooth == b.Smooth
           && a.Interior == b.Interior;
}

int ConfigureFractal(CFractal& fractal, const FractalSettings& settings)
{
    fractal.SetType(settings.Type);
    fractal.SetBound(settings.Bound);
    fractal.SetConstant(settings.Constant);
    // The engine and the remembered text stay as they are for the other kinds, so going to Julia
    // and back to a generic kind with the same formula needs no new compile. The iterator's step
    // limit is not set here for any kind.
    if (!IsGenericKind(settings.Type))
        return ERR_NONE;
    // A compile replaces only the code and the literals, and both follow
    // from the text alone (the variables are defined once, and neither they
    // nor the stack are touched): compiling the same text again would give
    // the engine back exactly what it holds.
    if (fractal.m_CompiledFunction != settings.Function) {
        // Before the first compile the remembered text is an empty optional, which equals no
        // string, so even an empty formula is compiled once. The text is remembered after a failed
        // compile as well.
        fractal.m_CompileResult = fractal.m_Engine.Compile(settings.Function.c_str());
        fractal.m_CompiledFunction = settings.Function;
    }
    // For a text already compiled this is the stored result, so a faulty formula reports its error
    // again on each call.
    return fractal.m_CompileResult;
}
