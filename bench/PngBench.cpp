// A poster's PNG image written at every thread count against libpng's one
// stream, the screen picture's: bytes of rows (3 a pixel) a second, the
// file written and given up at the end. One CPU's figure times the threads
// is what compressing on all of them can at best give.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fractal/FractalSettings.h"
#include "picture/PngStream.h"
#include "picture/PosterPngStream.h"
#include "render/PictureRequest.h"

namespace {

constexpr int WIDTH = 4096;
constexpr int HEIGHT = 2048;

// The default view drawn once, as a poster's rows: blue, green, red.
const std::vector<uint8_t>& PosterRows()
{
    static const std::vector<uint8_t> rows = [] {
        class CKeep : public CColoringRowSink {
        public:
            CKeep(const ColorRule& rule, std::vector<uint8_t>& bytes) : CColoringRowSink(rule, WIDTH), m_Bytes(bytes) {}
            void TakeColors(int row, const uint32_t* colorrefs, int count) override
            {
                uint8_t* at = &m_Bytes[3 * static_cast<std::size_t>(row) * WIDTH];
                for (int k = 0; k < count; ++k, at += 3) {
                    at[0] = static_cast<uint8_t>(colorrefs[k] >> 16);
                    at[1] = static_cast<uint8_t>(colorrefs[k] >> 8);
                    at[2] = static_cast<uint8_t>(colorrefs[k]);
                }
            }

        private:
            std::vector<uint8_t>& m_Bytes;
        };
        std::vector<uint8_t> bytes(3 * static_cast<std::size_t>(WIDTH) * HEIGHT);
        FractalSettings settings;
        CFractal fractal;
        DefineIteratorVariables(fractal.m_Engine);
        ConfigureFractal(fractal, settings);
        const Viewport viewport = SettingsViewport(settings);
        PictureRequest request(fractal, viewport, PosterPictureGrid(viewport, WIDTH, HEIGHT, PixelShape::Stretched),
                               ColorRule{settings.Color});
        CKeep sink(request.color, bytes);
        IRenderObserver quiet;
        RenderPicture(request, sink, quiet);
        return bytes;
    }();
    return rows;
}

template <class Stream>
void WriteRows(Stream& stream)
{
    const std::vector<uint8_t>& rows = PosterRows();
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(WIDTH);
    for (int r = 0; r < HEIGHT; ++r)
        std::memcpy(stream.WholeRow(r), &rows[rowBytes * static_cast<std::size_t>(r)], rowBytes);
    if (!stream.Finish())
        std::abort();
}

std::string Folder()
{
    // Memory when the system has a folder of it, so that the disk does not
    // set the pace.
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error))
        return "/dev/shm";
    return std::filesystem::temp_directory_path().string();
}

void Report(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 3 * WIDTH * HEIGHT);
}

void BM_PngOneStream(benchmark::State& state)
{
    PosterRows();
    for (auto _ : state) {
        CWholeFile file;
        if (!file.BeginInFolder(Folder(), {}))
            std::abort();
        CPngStream stream(file, {});
        if (!stream.Begin(WIDTH, HEIGHT, {}, PNG_DEFAULT_LEVEL))
            std::abort();
        WriteRows(stream);
        file.Abandon();
    }
    Report(state);
}
BENCHMARK(BM_PngOneStream)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngPieces(benchmark::State& state)
{
    PosterRows();
    for (auto _ : state) {
        CWholeFile file;
        if (!file.BeginInFolder(Folder(), {}))
            std::abort();
        const std::unique_ptr<IRowStream> stream =
            BeginPosterPng(file, {}, {PNG_DEFAULT_LEVEL, static_cast<int>(state.range(0))}, WIDTH, HEIGHT, {});
        if (!stream)
            std::abort();
        WriteRows(*stream);
        file.Abandon();
    }
    Report(state);
}
BENCHMARK(BM_PngPieces)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
