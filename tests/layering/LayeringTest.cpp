/*
 * Tests the layer checker in two ways: on the real tree at ZENTAVO_SOURCE_DIR, and on small trees
 * written to a temporary folder. The tests on the real tree demand that it has no violation and
 * that its source folders are known to the rules, since unknown ones are passed over in silence.
 * The LayeringTree fixture writes files and runs CheckLayering on them, and LayeringCases runs it
 * once for each row of a table that pairs an including file with an include line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/layering/Layering.h"
#include "tests/support/TempDir.h"

namespace {

// Joins the violations into one text, a line for each, so that a failed expectation names every
// offending include at once.
std::string Messages(const std::vector<LayeringViolation>& found)
{
    std::string text;
    for (const LayeringViolation& v : found)
        text += v.Message() + "\n";
    return text;
}

// A small tree of one source file, to see what the rules make of it.
class LayeringTree : public ::testing::Test {
protected:
    void Write(const std::string& relative, const std::string& text)
    {
        const std::filesystem::path path = std::filesystem::path(m_Dir.Path()) / relative;
        // An ofstream does not create missing folders, so they have to exist before the file is
        // opened.
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before Check reads it.
        std::ofstream(path) << text;
    }
    std::vector<LayeringViolation> Check() { return CheckLayering(m_Dir.Path()); }

    // GoogleTest builds a new fixture object for each test and each parameter, so one case does
    // not see another's m_Dir object.
    CTempDir m_Dir;
};

}  // namespace

TEST(Layering, TheTreeKeepsEveryIncludeInItsLayer)
{
    const std::vector<LayeringViolation> found = CheckLayering(ZENTAVO_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << Messages(found);
}

// A folder the rules do not know is not checked at all, so a new folder
// with sources must be given its place first.
TEST(Layering, EveryFolderWithSourcesHasItsRule)
{
    namespace fs = std::filesystem;
    const fs::path root(ZENTAVO_SOURCE_DIR);
    // Looks at any depth and stops at the first source file, so folders holding only data or
    // pictures need no rule.
    auto hasSources = [](const fs::path& folder) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (ext == ".h" || ext == ".cpp")
                return true;
        }
        return false;
    };
    // Only folders directly under the root are layers; a deeper folder such as render/x belongs to
    // render. Files lying in the root itself are skipped, as CheckLayering skips them.
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || name == "build" || name == ".git")
            continue;
        // Under tests each subfolder is a layer of its own, so it is looked up with its prefix.
        // AllowedFolders then finds either its own rule or that of the folder it tests:
        // "tests/cli" is known because "cli" is.
        if (name == "tests") {
            for (const auto& test : fs::directory_iterator(entry.path())) {
                if (test.is_directory() && hasSources(test.path())) {
                    EXPECT_FALSE(AllowedFolders("tests/" + test.path().filename().string()).empty())
                        << test.path().filename().string();
                }
            }
        } else if (hasSources(entry.path())) {
            EXPECT_FALSE(AllowedFolders(name).empty()) << name;
        }
    }
}

TEST(Layering, TheRulesKnowEveryFolderOfTheTree)
{
    // A new folder must be given its place before its files are checked.
    for (const char* folder : {"viewport", "expr", "colour", "fractal", "render", "deep", "picture", "profile", "dialogs", "view",
                               "video", "app", "cli", "bench", "tests/viewport", "tests/colour", "tests/expr", "tests/view", "tests/cli", "tests/help",
                               "tests/support"}) {
        EXPECT_FALSE(AllowedFolders(folder).empty()) << folder;
        // Looks from the other side: a name in this list whose folder was renamed or removed from
        // the tree fails here, which the walk over existing folders could not notice.
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(ZENTAVO_SOURCE_DIR) / folder)) << folder;
    }
    for (const char* folder : {"viewport", "expr", "colour", "fractal", "render", "deep", "picture", "video"})
        EXPECT_TRUE(IsCoreFolder(folder)) << folder;
    for (const char* folder : {"profile", "dialogs", "view", "app", "cli"})
        EXPECT_FALSE(IsCoreFolder(folder)) << folder;
}

// One row of the table: file is the path to write, relative to the temporary root, and line is the
// include put into it. GoogleTest makes name part of the test's name, so it must be unique and
// consist of letters, digits and underscores.
struct IncludeCase {
    const char* name;
    const char* file;
    const char* line;
    bool allowed;
};

// LayeringTree already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base and make the class ambiguous.
class LayeringCases : public LayeringTree, public ::testing::WithParamInterface<IncludeCase> {};

TEST_P(LayeringCases, AnIncludeIsJudgedByTheLayersOfBothFolders)
{
    const IncludeCase& c = GetParam();
    // Without a usable folder the writes below would go nowhere, and the allowed cases would pass
    // on an empty tree.
    ASSERT_TRUE(m_Dir.Ok());
    // The included header is not written: the checker judges by names and paths and does not open
    // what an include points to.
    Write(c.file, std::string("// a file\n#include <string>\n") + c.line + "\n");
    const std::vector<LayeringViolation> found = Check();
    if (c.allowed) {
        EXPECT_TRUE(found.empty()) << Messages(found);
    } else {
        // Fatal on a mismatch, since found[0] is read next. Exactly one is expected because the
        // <string> line above the tested one must not be reported.
        ASSERT_EQ(found.size(), 1u) << c.file << ": " << c.line;
        EXPECT_EQ(found[0].file, c.file);
        // Lines count from 1, and the comment and the <string> include come first, so the tested
        // line is the third.
        EXPECT_EQ(found[0].line, 3);
    }
}

// The last argument gives each case its readable name in place of a running number. Rows marked
// false expect one violation. For "../view/ZentavoView.h" in render/Renderer.cpp the target
// resolves to view, which is not on render's list, so the reason reads "render may not include
// view". The bare "ViewFixture.h" in tests/view resolves to tests/view, the file's own folder, and
// passes. <QImage> passes in tests/picture, while <QFile> fails in picture, because only the
// latter is a core folder.
INSTANTIATE_TEST_SUITE_P(Includes, LayeringCases,
    ::testing::Values(
        // Down the layers, and within a folder.
        IncludeCase{"FractalIncludesExpr", "fractal/Fractal.cpp", "#include \"expr/Complex.h\"", true},
        IncludeCase{"RenderIncludesFractal", "render/Renderer.cpp", "#include \"fractal/Fractal.h\"", true},
        IncludeCase{"ViewIncludesDialogs", "view/ZentavoView.cpp", "#include \"dialogs/Dialog.h\"", true},
        IncludeCase{"AppIncludesView", "app/MainFrame.cpp", "#include \"view/ZentavoView.h\"", true},
        IncludeCase{"CliIncludesProfile", "cli/RenderCli.cpp", "#include \"profile/QSettingsProfile.h\"", true},
        IncludeCase{"RenderIncludesItsOwnFolder", "render/FastKernels.cpp", "#include \"FastKernelsBody.h\"", true},
        IncludeCase{"TestIncludesItsOwnFolder", "tests/view/ViewFixture.cpp", "#include \"ViewFixture.h\"", true},
        IncludeCase{"TestIncludesTheSupport", "tests/render/RendererTest.cpp", "#include \"tests/support/TempDir.h\"", true},
        IncludeCase{"ProfileIncludesQt", "profile/QSettingsProfile.cpp", "#include <QSettings>", true},
        IncludeCase{"PictureTestIncludesQt", "tests/picture/BitmapFileQtTest.cpp", "#include <QImage>", true},
        IncludeCase{"RenderIncludesTheStandardLibrary", "render/WorkerPool.cpp", "#include <queue>", true},
        IncludeCase{"RenderIncludesViewport", "render/Renderer.h", "#include \"viewport/Viewport.h\"", true},
        IncludeCase{"ViewIncludesViewport", "view/ZentavoView.h", "#include \"viewport/ViewportHistory.h\"", true},
        // Up the layers.
        IncludeCase{"ExprIncludesFractal", "expr/Complex.cpp", "#include \"fractal/Fractal.h\"", false},
        IncludeCase{"ViewportIncludesExpr", "viewport/Viewport.h", "#include \"expr/Complex.h\"", false},
        IncludeCase{"ViewportIncludesRender", "viewport/ViewportHistory.cpp", "#include \"render/Renderer.h\"", false},
        IncludeCase{"DialogsIncludesApp", "dialogs/Dialog.cpp", "#include \"app/MessageBox.h\"", false},
        IncludeCase{"ViewIncludesAppWithBlanksAfterTheHash", "view/ZentavoView.cpp", "#  include \"app/Resource.h\"", false},
        IncludeCase{"DialogsIncludesView", "dialogs/SettingsDlg.cpp", "#include \"view/ZentavoView.h\"", false},
        IncludeCase{"ProfileIncludesDialogs", "profile/QSettingsProfile.cpp", "#include \"dialogs/MessageBox.h\"", false},
        IncludeCase{"FractalIncludesRender", "fractal/Fractal.cpp", "#include \"render/FastKernels.h\"", false},
        IncludeCase{"RenderIncludesViewInBrackets", "render/Renderer.cpp", "#include <view/ZentavoView.h>", false},
        IncludeCase{"RenderIncludesViewThroughDotDot", "render/Renderer.cpp", "#include \"../view/ZentavoView.h\"", false},
        IncludeCase{"RenderTestIncludesView", "tests/render/RendererTest.cpp", "#include \"view/ZentavoView.h\"", false},
        // Siblings, and the command-line renderer beside the widgets.
        IncludeCase{"RenderIncludesColour", "render/ColorRule.h", "#include \"colour/Palette.h\"", true},
        IncludeCase{"ColourIncludesRender", "colour/Palette.cpp", "#include \"render/ColorRule.h\"", false},
        IncludeCase{"ColourIncludesFractal", "colour/PaletteFile.cpp", "#include \"fractal/Fractal.h\"", false},
        IncludeCase{"ColourIncludesQString", "colour/PaletteFile.cpp", "#include <QString>", false},
        IncludeCase{"CliIncludesColour", "cli/RenderCli.cpp", "#include \"colour/PaletteFile.h\"", true},
        IncludeCase{"DeepIncludesRender", "deep/DeepRender.h", "#include \"render/PictureRequest.h\"", true},
        IncludeCase{"RenderIncludesDeep", "render/PictureRequest.cpp", "#include \"deep/DeepRender.h\"", false},
        IncludeCase{"DeepIncludesPicture", "deep/DeepRender.cpp", "#include \"picture/BitmapStream.h\"", false},
        IncludeCase{"CliIncludesDeep", "cli/RenderCli.cpp", "#include \"deep/DeepRender.h\"", true},
        IncludeCase{"RenderIncludesPicture", "render/Renderer.cpp", "#include \"picture/BitmapStream.h\"", false},
        IncludeCase{"PictureIncludesRender", "picture/SavePicture.cpp", "#include \"render/Renderer.h\"", false},
        IncludeCase{"CliIncludesDialogs", "cli/RenderCli.cpp", "#include \"dialogs/Dialog.h\"", false},
        IncludeCase{"CliIncludesView", "cli/RenderCli.cpp", "#include \"view/ZentavoView.h\"", false},
        // Qt in the core.
        IncludeCase{"ExprIncludesQString", "expr/Complex.cpp", "#include <QString>", false},
        IncludeCase{"FractalHeaderIncludesQtCoreQString", "fractal/Fractal.h", "#include <QtCore/QString>", false},
        IncludeCase{"RenderIncludesQGlobal", "render/Renderer.cpp", "#include <qglobal.h>", false},
        IncludeCase{"PictureIncludesQFile", "picture/BitmapFile.cpp", "#include <QFile>", false},
        IncludeCase{"ViewportIncludesQPointF", "viewport/Viewport.h", "#include <QPointF>", false}),
    [](const ::testing::TestParamInfo<IncludeCase>& info) { return std::string(info.param.name); });

TEST_F(LayeringTree, BuildFoldersAreNotSources)
{
    ASSERT_TRUE(m_Dir.Ok());
    Write("build/release/expr/moc_Wrong.cpp", "#include \"app/MainFrame.h\"\n");
    // A file naming its own folder is allowed, so the tree as a whole must give an empty list.
    Write("expr/Complex.cpp", "#include \"expr/Complex.h\"\n");
    EXPECT_TRUE(Check().empty()) << Messages(Check());
}
