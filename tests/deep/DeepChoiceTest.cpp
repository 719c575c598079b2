// Which renderer draws a view below the line with deep zoom on: the deep
// one where the build has it (MPFR), and where it does not (the MinGW-w64
// build) the doubles, with a choice of its own so that the programs say
// why rather than blame the formula.
#include <gtest/gtest.h>

#include "deep/DeepRender.h"
#include "deep/DeepRenderer.h"
#include "fractal/Fractal.h"
#include "render/PictureGrid.h"

namespace {

#ifdef ZENTAVO_HAVE_MPFR
constexpr bool BUILT = true;
#else
constexpr bool BUILT = false;
#endif

struct ChoiceCase {
    const char* name;
    const char* formula;  // of the generic kind, or null for kind 0
    RendererChoice built;  // where the deep renderer is built
};

const ChoiceCase CHOICE_CASES[] = {
    {"kind0", nullptr, RendererChoice::Deep},
    {"coveredFormula", "z = z * z + c", RendererChoice::Deep},
    {"uncoveredFormula", "z = z * z * z + c", RendererChoice::DoublesNotCovered},
};

TEST(DeepChoice, BelowTheLineTheBuildWithoutTheDeepRendererSaysSo)
{
    EXPECT_EQ(DeepRendererBuilt(), BUILT);
    for (const ChoiceCase& c : CHOICE_CASES) {
        SCOPED_TRACE(c.name);
        CFractal fractal;
        DefineIteratorVariables(fractal.m_Engine);
        fractal.SetType(c.formula ? 2 : 0);
        if (c.formula) {
            fractal.m_CompiledFunction = c.formula;
            fractal.m_CompileResult = fractal.m_Engine.Compile(c.formula);
        }
        const Viewport deep{0.0, 1.0, 1e-20};
        PictureRequest request(fractal, deep, PosterPictureGrid(deep, 16, 9, PixelShape::Stretched), ColorRule{});
        request.deepZoom = true;
        EXPECT_EQ(ChooseRenderer(request), BUILT ? c.built : RendererChoice::DoublesNotBuilt);
        // Off, or above the line, the doubles draw it in every build.
        request.deepZoom = false;
        EXPECT_EQ(ChooseRenderer(request), RendererChoice::Doubles);
        const Viewport shallow{0.0, 1.0, 1e-3};
        PictureRequest above(fractal, shallow, PosterPictureGrid(shallow, 16, 9, PixelShape::Stretched), ColorRule{});
        above.deepZoom = true;
        EXPECT_EQ(ChooseRenderer(above), RendererChoice::Doubles);
    }
}

} // namespace
