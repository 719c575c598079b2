// The fast renderer against the plain loop on small random screens (the
// screen's grid, or a grid of exactly its size), viewports, kinds, bounds,
// constants, iteration limits and formulas: the same pixels, the same
// observer calls, and the engine left in the same state.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "render/PictureRequest.h"

namespace {

// Every row's colours, and the observer's calls among them.
class RecordingSink : public CColoringRowSink, public IRenderObserver {
public:
    RecordingSink(const ColorRule& rule, int columns) : CColoringRowSink(rule, columns) {}

    void TakeColors(int row, const uint32_t* colorrefs, int count) override
    {
        pixels.push_back(static_cast<uint32_t>(row));
        pixels.push_back(static_cast<uint32_t>(count));
        pixels.insert(pixels.end(), colorrefs, colorrefs + count);
    }
    void BeginPicture(int rows) override { events += "begin " + std::to_string(rows) + ";"; }
    void RowDone(int row) override { events += "row " + std::to_string(row) + ";"; }
    void EndPicture() override { events += "end;"; }

    std::string events;
    std::vector<uint32_t> pixels;
};

// Compares bit patterns, because == would call a NaN different from itself and 0.0 equal to -0.0.
bool SameBits(const CComplex& a, const CComplex& b)
{
    return std::memcmp(&a.re, &b.re, sizeof a.re) == 0 && std::memcmp(&a.im, &b.im, sizeof a.im) == 0;
}

// Every operand and stack slot is compared, those above m_SP too, so leftover values must also
// match.
void ExpectSameEngine(const CExpressionEngine& plain, const CExpressionEngine& fast)
{
    FUZZ_CHECK(plain.m_PC == fast.m_PC);
    FUZZ_CHECK(plain.m_SP == fast.m_SP);
    for (int k = 0; k < CExpressionEngine::MAX_OPERANDS; ++k) {
        FUZZ_CHECK(plain.m_Operands[k].type == fast.m_Operands[k].type);
        FUZZ_CHECK(SameBits(plain.m_Operands[k].value, fast.m_Operands[k].value));
    }
    for (int k = 0; k < CExpressionEngine::MAX_STACK; ++k) {
        FUZZ_CHECK(plain.m_Stack[k].type == fast.m_Stack[k].type);
        FUZZ_CHECK(SameBits(plain.m_Stack[k].value, fast.m_Stack[k].value));
    }
}

// Zero and negative bounds are included, and 1e300, whose square overflows to infinity. The draw
// below picks an index from 0 to 6, so its range must change with this table.
const double BOUNDS[] = {2.0, 0.0, -1.0, 0.5, 4.0, 100.0, 1e300};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const int kind = in.Range(-1, 4);
    const int threads = in.Range(1, 3);
    const ScreenMetrics screen{in.Range(0, 40), in.Range(0, 30)};
    const int color = static_cast<int>(in.Range(0, 0xFFFF) | in.Range(0, 0xFFFF) << 16);
    // Either a bound from the table or any pattern, NaN and infinity too.
    const double bound = (choice & 1) != 0 ? in.RawDouble() : BOUNDS[in.Range(0, 6)];
    const CComplex constant(in.RawDouble(), in.RawDouble());
    Viewport viewport;
    if ((choice & 2) != 0) {
        viewport = Viewport{in.RawDouble(), in.RawDouble(), in.RawDouble()};
    } else {
        // A window onto the interesting part of the plane, down to the
        // spacing of doubles.
        viewport.x = in.Range(-20000, 20000) / 10000.0;
        viewport.y = in.Range(-20000, 20000) / 10000.0;
        viewport.size = 2.0 / static_cast<double>(uint64_t{1} << in.Range(0, 56));
    }
    // The default limit, or a small one (large ones only cost time): the
    // kernels' own step counts lie below 100.
    const int limit = (choice & 32) != 0 ? in.Range(MIN_ITERATION_LIMIT, 300) : CFractal::MAX_ITERATIONS;
    const std::string formula = in.Rest();
    const bool compile = (choice & 4) == 0;

    CFractal plain;
    CFractal fast;
    for (CFractal* fractal : {&plain, &fast}) {
        DefineIteratorVariables(fractal->m_Engine);
        fractal->SetType(kind);
        fractal->SetBound(bound);
        fractal->SetConstant(constant);
        fractal->SetIterationLimit(limit);
        if (compile)
            fractal->m_Engine.Compile(formula.c_str());
    }

    // The screen's grid, or one of the screen's columns and rows exactly,
    // its points computed from their numbers.
    const PixelShape shape = (choice & 16) != 0 ? PixelShape::Square : PixelShape::Stretched;
    const PictureGrid grid = (choice & 8) != 0 ? PosterPictureGrid(viewport, screen.width > 0 ? screen.width : 1,
                                                                   screen.height > 0 ? screen.height : 1, shape)
                                               : ScreenPictureGrid(viewport, screen);
    RecordingSink plainSink(ColorRule{color}, grid.columns);
    RecordingSink fastSink(ColorRule{color}, grid.columns);
    PictureRequest plainRequest(plain, viewport, grid, ColorRule{color});
    plainRequest.options = RenderOptions{1, false};
    PictureRequest fastRequest(fast, viewport, grid, ColorRule{color});
    fastRequest.options = RenderOptions{threads, true};
    RenderPicture(plainRequest, plainSink, plainSink);
    RenderPicture(fastRequest, fastSink, fastSink);
    FUZZ_CHECK(plainSink.events == fastSink.events);
    FUZZ_CHECK(plainSink.pixels == fastSink.pixels);
    ExpectSameEngine(plain.m_Engine, fast.m_Engine);
    return 0;
}
