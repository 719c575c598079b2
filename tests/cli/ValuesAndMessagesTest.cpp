// What zentavo-render refuses of the values it is given, and how it tells
// a formula or a file that fails: the option and the formula named, the
// engine's own text, the file's path and the system's reason, and the
// printed path in the escaped form of its messages.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sstream>

#include "CliTestSupport.h"
#include "cli/RenderCli.h"
#include "expr/ComplexParser.h"

namespace {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

CliRun RunInProcess(const QStringList& options)
{
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    run.exitCode = RunCli(QStringList{QStringLiteral("zentavo-render"), QStringLiteral("--no-profile")} + options, out,
                          err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

class CliValuesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Dir.isValid()); }
    QString File(const char* name) const { return m_Dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir m_Dir;
};

struct RefusedCase {
    const char* name;
    const char* option;
    const char* value;
    const char* error;  // the whole line on stderr
};

// A failing case shows its name, not its bytes.
void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedValueTest : public CliValuesTest, public ::testing::WithParamInterface<RefusedCase> {};

const RefusedCase REFUSED_CASES[] = {
    // The constant's reading finds no number in them: it would draw 0 + 0i.
    {"ConstantOfLetters", "--constant", "abc",
     "--constant takes a complex number such as \"0.3 - 0.5i\", not \"abc\". See --help."},
    {"ConstantEmpty", "--constant", "",
     "--constant takes a complex number such as \"0.3 - 0.5i\", not \"\". See --help."},
    {"ConstantImaginaryUnitAlone", "--constant", "i",
     "--constant takes a complex number such as \"0.3 - 0.5i\", not \"i\". See --help."},
    {"ConstantWithoutALeadingDigit", "--constant", ".5",
     "--constant takes a complex number such as \"0.3 - 0.5i\", not \".5\". See --help."},
    {"ConstantSignAlone", "--constant", "-",
     "--constant takes a complex number such as \"0.3 - 0.5i\", not \"-\". See --help."},
    // A bound no point can exceed, or none at all.
    {"BoundNotANumber", "--bound", "nan", "--bound takes a finite number, not \"nan\". See --help."},
    {"BoundInfinite", "--bound", "inf", "--bound takes a finite number, not \"inf\". See --help."},
    {"BoundMinusInfinite", "--bound", "-inf", "--bound takes a finite number, not \"-inf\". See --help."},
    {"BoundBeyondDoubles", "--bound", "1e400", "--bound takes a finite number, not \"1e400\". See --help."},
};

}  // namespace

TEST_P(RefusedValueTest, IsAWrongCommandLineAndWritesNothing)
{
    const RefusedCase& c = GetParam();
    const CliRun run = RunInProcess({"--screen", "64x48", "--output", File("x.bmp"), QString::fromUtf8(c.option),
                                  QString::fromUtf8(c.value)});
    EXPECT_EQ(run.exitCode, CLI_BAD_USAGE);
    EXPECT_EQ(run.err, std::string("zentavo-render: ") + c.error + "\n");
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(QFileInfo::exists(File("x.bmp")));
}

INSTANTIATE_TEST_SUITE_P(Values, RefusedValueTest, ::testing::ValuesIn(REFUSED_CASES),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Zeros that are written are constants like any other, and a large finite
// bound is a bound: each draws what the core draws for it.
TEST_F(CliValuesTest, WrittenZerosAndFiniteBoundsAreTaken)
{
    const ScreenMetrics screen{64, 48};
    for (const char* constant : {"0", "-0", "0i", "0 + 0i", "-0.7 + 0.27015i", "1.5x"}) {
        SCOPED_TRACE(constant);
        const QString path = File("julia.bmp");
        const CliRun run = RunInProcess({"--type", "julia", "--constant", QString::fromUtf8(constant), "--screen",
                                      "64x48", "--output", path});
        ASSERT_EQ(run.exitCode, CLI_OK) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        FractalSettings expected = DefaultSettings();
        expected.Type = 1;
        expected.Constant = CComplexParser().Parse(constant);
        EXPECT_EQ(CompareImages(QImage(path), CorePicture(expected, screen)), "");
    }
    for (const char* bound : {"1e300", "-2", "0"}) {
        SCOPED_TRACE(bound);
        const QString path = File("bound.bmp");
        const CliRun run = RunInProcess({"--bound", QString::fromUtf8(bound), "--screen", "64x48", "--output", path});
        ASSERT_EQ(run.exitCode, CLI_OK) << run.err;
        FractalSettings expected = DefaultSettings();
        expected.Bound = std::stod(bound);
        EXPECT_EQ(CompareImages(QImage(path), CorePicture(expected, screen)), "");
    }
}

TEST_F(CliValuesTest, AFormulaThatDoesNotCompileIsNamedWithItsOption)
{
    // A generic kind cannot draw without it: the run fails.
    for (const char* type : {"mandelbrot_generic", "julia_generic"}) {
        SCOPED_TRACE(type);
        const CliRun run = RunInProcess({"--type", QString::fromUtf8(type), "--function", "z = z * (z + c", "--screen",
                                      "64x48", "--output", File("generic.bmp")});
        EXPECT_EQ(run.exitCode, CLI_FAILED);
        EXPECT_EQ(run.err, "zentavo-render: --function \"z = z * (z + c\": Closing paranthesis expected\n");
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(QFileInfo::exists(File("generic.bmp")));
    }
    // The other kinds draw without it: the picture is written, and the
    // formula is told as a warning.
    for (const char* type : {"mandelbrot", "julia"}) {
        SCOPED_TRACE(type);
        const QString path = File("plain.bmp");
        const CliRun run = RunInProcess({"--type", QString::fromUtf8(type), "--function", "z = z * (z + c", "--screen",
                                      "64x48", "--output", path});
        EXPECT_EQ(run.exitCode, CLI_OK);
        EXPECT_EQ(run.err, "zentavo-render: warning: --function \"z = z * (z + c\": Closing paranthesis expected"
                           " (only the generic kinds use it)\n");
        EXPECT_EQ(run.out, path.toStdString() + "\n");
        EXPECT_TRUE(QFileInfo(path).isFile());
        QFile::remove(path);
    }
    // A formula that compiles is no warning.
    const CliRun good = RunInProcess({"--type", "julia", "--function", "z = z * z * z + c", "--screen", "64x48",
                                   "--output", File("good.bmp")});
    EXPECT_EQ(good.exitCode, CLI_OK);
    EXPECT_TRUE(good.err.empty()) << good.err;
}

TEST_F(CliValuesTest, AFileThatCannotBeWrittenIsToldPlainly)
{
    const CliRun run = RunInProcess({"--screen", "64x48", "--output", "/proc/x.bmp"});
    EXPECT_EQ(run.exitCode, CLI_FAILED);
    EXPECT_EQ(run.err, "zentavo-render: cannot write /proc/x.bmp: No such file or directory\n");
    EXPECT_TRUE(run.out.empty());
}

// The printed path is one line whatever the name holds, escaped as the
// messages escape it; the file itself has the name as given.
TEST_F(CliValuesTest, ThePrintedPathIsEscapedAsTheMessagesAre)
{
    const struct {
        const char* name;
        const char* printed;
    } rows[] = {
        {"two\nlines.bmp", "two\\nlines.bmp"},
        {"tab\tand\rreturn.bmp", "tab\\tand\\rreturn.bmp"},
        {"escape\x1b[2J.bmp", "escape\\x1b[2J.bmp"},
        {"plain name.bmp", "plain name.bmp"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.printed);
        const QString path = File(row.name);
        const CliRun run = RunInProcess({"--screen", "64x48", "--output", path});
        ASSERT_EQ(run.exitCode, CLI_OK) << run.err;
        EXPECT_EQ(run.out, m_Dir.path().toStdString() + "/" + row.printed + "\n");
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
}
