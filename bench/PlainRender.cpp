// A picture drawn by the plain per-pixel loop and written as a 32-bit BMP:
// the other side of bench/compare.sh, one process against another. Built at
// -O2 like any plain program, and as simple as a plain program is: one
// point after another, no threads, the whole picture in memory, one write.
//
// zentavo_plain_render [--type K] [--x X] [--y Y] [--size S] [--bound B]
//                      [--screen WxH] [--function F] --output FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PlainLoop.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"
#include "render/ColorRule.h"
#include "render/PictureGrid.h"

namespace {

// The lowest byte goes first, as BMP headers want it, whatever the host's own order: 1920 is 0x780
// and becomes 80 07 00 00. The caller must have sized out to at least at + 4 bytes, since nothing
// here grows it.
void Put32(std::vector<unsigned char>& out, size_t at, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        out[at + k] = static_cast<unsigned char>(value >> (8 * k));
}

// Gives back 2 so that main can end with it: 2 means a bad command line or formula, 1 a file that
// could not be written.
int Usage(const char* why)
{
    std::fprintf(stderr, "zentavo_plain_render: %s\n", why);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int kind = DEFAULT_TYPE;
    Viewport viewport{DEFAULT_XPOS, DEFAULT_YPOS, DEFAULT_SIZE};
    double bound = DEFAULT_BOUND;
    ScreenMetrics screen{1920, 1080};
    std::string function = DEFAULT_FUNCTION;
    const char* output = nullptr;
    for (int k = 1; k < argc; ++k) {
        const std::string option = argv[k];
        // Options and values are eaten in pairs, so a last word on its own ends here before its
        // name is looked at: --help alone reports a missing value.
        if (k + 1 >= argc)
            return Usage(("no value after " + option).c_str());
        const char* value = argv[++k];
        if (option == "--type")
            kind = std::atoi(value);
        else if (option == "--x" || option == "-x")
            viewport.x = std::strtod(value, nullptr);
        else if (option == "--y" || option == "-y")
            viewport.y = std::strtod(value, nullptr);
        else if (option == "--size")
            viewport.size = std::strtod(value, nullptr);
        else if (option == "--bound")
            bound = std::strtod(value, nullptr);
        else if (option == "--function")
            function = value;
        else if (option == "--output" || option == "-o")
            output = value;
        else if (option == "--screen") {
            if (std::sscanf(value, "%dx%d", &screen.width, &screen.height) != 2)
                return Usage("--screen takes WIDTHxHEIGHT");
        } else
            return Usage(("unknown option " + option).c_str());
    }
    if (!output)
        return Usage("--output is missing");

    CFractal fractal;
    // The iterator's variables go into the engine before ConfigureFractal, which is where a
    // formula that does not compile is reported.
    DefineIteratorVariables(fractal.m_Engine);
    FractalSettings settings;
    settings.Type = kind;
    settings.Bound = bound;
    settings.Function = function;
    if (ConfigureFractal(fractal, settings) != ERR_NONE)
        return Usage("the formula does not compile");

    const PictureGrid grid = ScreenPictureGrid(viewport, screen);
    const PictureGrid& extent = grid;
    // The cast comes before the product, so the multiplication is done in size_t and not in int.
    std::vector<uint32_t> pixels(static_cast<size_t>(extent.columns) * extent.rows);
    const double left = viewport.x - viewport.size;
    const double top = viewport.y - viewport.size;
    double y = top;
    // Coordinates come from adding dy and dx step by step, not from a product with the index, so
    // rounding gathers along the way; x starts afresh from left on each row.
    for (int row = 0; row < extent.rows; ++row, y += grid.dy) {
        double x = left;
        uint32_t* out = pixels.data() + static_cast<size_t>(row) * extent.columns;
        for (int column = 0; column < extent.columns; ++column, x += grid.dx) {
            // The Mandelbrot kind starts at z = 0 with the point as c. A count of -1, a point that
            // did not escape, goes on to ColorForCount as it is.
            const int count = kind == FRACTAL_MANDELBROT ? PlainCount(CComplex(0.0, 0.0), CComplex(x, y), bound)
                                                         : fractal.Iterate(CComplex(x, y));
            out[column] = ColorForCount(count, DEFAULT_COLOR);
        }
    }

    // 32 bits a pixel, bottom row first: blue, green, red, 0.
    const size_t header = 54;
    // Four bytes a pixel make any row a multiple of four, so no row needs padding.
    const size_t bytes = pixels.size() * 4;
    std::vector<unsigned char> file(header + bytes);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, static_cast<uint32_t>(file.size()));
    Put32(file, 10, header);
    Put32(file, 14, 40);
    Put32(file, 18, static_cast<uint32_t>(extent.columns));
    // A positive height means bottom row first, which is why the copy below walks the rows from
    // the last to 0.
    Put32(file, 22, static_cast<uint32_t>(extent.rows));
    file[26] = 1;
    file[28] = 32;
    Put32(file, 34, static_cast<uint32_t>(bytes));
    unsigned char* p = file.data() + header;
    for (int row = extent.rows - 1; row >= 0; --row) {
        const uint32_t* in = pixels.data() + static_cast<size_t>(row) * extent.columns;
        for (int column = 0; column < extent.columns; ++column) {
            // The colour holds blue in bits 16 to 23, so 0x1F0000 goes out as 1F 00 00 00.
            const uint32_t c = in[column];
            *p++ = static_cast<unsigned char>(c >> 16);
            *p++ = static_cast<unsigned char>(c >> 8);
            *p++ = static_cast<unsigned char>(c);
            *p++ = 0;
        }
    }
    FILE* f = std::fopen(output, "wb");
    // fclose is part of the test because buffered bytes may reach the disk only then, and a full
    // disk can first show up there.
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
        std::perror(output);
        return 1;
    }
    return 0;
}
