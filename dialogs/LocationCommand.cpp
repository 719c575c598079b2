/*
 * Turns the settings' centre, size and iteration limit into texts, checks edited texts, and puts
 * good ones into the settings and the profile. Checking and taking over both read a number through
 * ReadField, so a text means the same in each. TakeOverLocation does not ask whether a text could
 * be read, so CheckLocationValues must have passed first, with the same deep zoom state.
 */
#include "dialogs/LocationValues.h"

#include <cmath>
#include <string_view>

#include "fractal/ExactView.h"
#include "fractal/FractalSettings.h"
#include "fractal/Profile.h"

namespace {

constexpr std::string_view BLANKS = " \t\r\n";

// The result is a view into `text` and must not outlive it. " 2\n" has its first and last
// non-blank at 1, so one character, "2", is left.
std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(BLANKS);
    // A text of blanks alone would otherwise pass npos to substr, which throws.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

// A decimal text's exact form and nearest double.
struct Decimal {
    // While this is false the other two members mean nothing.
    bool bRead = false;
    std::string exact;
    double value = 0.0;
};

Decimal ReadField(const std::string& text)
{
    Decimal decimal;
    decimal.bRead = ReadDecimalText(Trimmed(text), &decimal.exact, &decimal.value);
    return decimal;
}

LocationFault Fault(LocationField field, std::string message)
{
    return LocationFault{field, std::move(message)};
}

// Tells a text that is no decimal number from one that is but exceeds the doubles' range, such as
// 1e400. `part` only words the message.
LocationFault CheckCentre(LocationField field, const std::string& text, const char* part)
{
    const Decimal decimal = ReadField(text);
    if (!decimal.bRead)
        return Fault(field, std::string("Please enter the centre's ") + part
                                + " as a decimal number, such as -0.75 or 1.25e-40.");
    if (!std::isfinite(decimal.value))
        return Fault(field, std::string("The centre's ") + part
                                + " lies beyond what Zentavo draws (about 1.8e308 either way).");
    return {};
}

// The field's text for the exact view: the one typed where it says more
// than its double and deep zoom is on to use it; otherwise the Settings
// OK's rule for a changed double.
std::string ExactOf(const Decimal& decimal, const std::string& previousExact, double previous, bool bDeepZoom)
{
    // An empty result says that the double alone stands for the value; FillLocationValues then
    // shows the double's shortest text.
    if (bDeepZoom)
        return ExactSaysMore(decimal.exact, decimal.value) ? decimal.exact : std::string();
    return ExactAfterChange(previousExact, previous, decimal.value, false);
}

} // namespace

LocationFault CheckLocationValues(const CLocationValues& values, bool bDeepZoom)
{
    if (LocationFault fault = CheckCentre(LocationField::X, values.m_strX, "real part (X)");
        fault.field != LocationField::None)
        return fault;
    if (LocationFault fault = CheckCentre(LocationField::Y, values.m_strY, "imaginary part (Y)");
        fault.field != LocationField::None)
        return fault;

    const Decimal size = ReadField(values.m_strSize);
    if (!size.bRead)
        return Fault(LocationField::Size, "Please enter the size as a decimal number above 0, such as 2 or 1.5e-300.");
    // Sign and zero are judged on the exact text, since the double cannot tell: 1e-400 is above 0
    // although its nearest double is 0.0.
    if (size.exact.front() == '-' || SameDecimalValue(size.exact, "0"))
        return Fault(LocationField::Size, "The size must be above 0.");
    if (!std::isfinite(size.value))
        return Fault(LocationField::Size, "The size lies beyond what Zentavo draws (about 1.8e308).");
    // 1e-400 passes the test above and is refused here only while deep zoom is off.
    if (!bDeepZoom && size.value == 0.0)
        return Fault(LocationField::Size,
                     "A size this small is below every double; Fractal > Deep Zoom goes that deep.");

    // Read only to see whether it can be; TakeOverLocation reads the limit again.
    int limit = 0;
    if (!ReadIterationLimit(Trimmed(values.m_strIterations), &limit))
        return Fault(LocationField::Iterations, "Please enter an iteration limit, a whole number from "
                                                    + std::to_string(MIN_ITERATION_LIMIT) + " to "
                                                    + std::to_string(MAX_ITERATION_LIMIT) + ".");
    return {};
}

void FillLocationValues(CLocationValues& values, const FractalSettings& settings)
{
    const auto text = [](const std::string& exact, double value) {
        return exact.empty() ? ShortestDoubleText(value) : exact;
    };
    values.m_strX = text(settings.ExactX, settings.XPos);
    values.m_strY = text(settings.ExactY, settings.YPos);
    values.m_strSize = text(settings.ExactSize, settings.Size);
    values.m_strIterations = std::to_string(settings.Iterations);
}

void TakeOverLocation(const CLocationValues& values, FractalSettings& settings, IProfile& profile)
{
    // Copied before the first assignment: ExactOf needs the old doubles and exact texts, and
    // SaveChangedSettings compares against the old record.
    const FractalSettings previous = settings;
    const Decimal x = ReadField(values.m_strX);
    const Decimal y = ReadField(values.m_strY);
    const Decimal size = ReadField(values.m_strSize);
    settings.XPos = x.value;
    settings.YPos = y.value;
    settings.Size = size.value;
    settings.ExactX = ExactOf(x, previous.ExactX, previous.XPos, settings.DeepZoom);
    settings.ExactY = ExactOf(y, previous.ExactY, previous.YPos, settings.DeepZoom);
    settings.ExactSize = ExactOf(size, previous.ExactSize, previous.Size, settings.DeepZoom);
    ReadIterationLimit(Trimmed(values.m_strIterations), &settings.Iterations);

    // Same order as in TakeOverSettings: the drawing settings go out first, the keys written only
    // on change after them.
    SaveDrawingSettings(settings, profile);
    SaveChangedSettings(previous, settings, profile);
}
