// The command line of zentavo-render: which settings it overrides, the
// screen it draws for, and where the picture goes.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

#include "picture/PictureFormat.h"
#include "render/FastRenderer.h"

inline constexpr ScreenMetrics CLI_DEFAULT_SCREEN{1920, 1080};

struct CliRequest {
    // Single settings that replace the profile's (or the defaults').
    std::optional<int> type;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> size;
    std::optional<double> bound;
    std::optional<std::string> constant;  // the Constant field's text
    std::optional<std::string> function;
    std::optional<unsigned> color;
    // The exact texts of -x, -y and --size (fractal/ExactView.h), for each
    // given as a decimal text; none for a hexadecimal number or an infinity.
    std::optional<std::string> exactX;
    std::optional<std::string> exactY;
    std::optional<std::string> exactSize;
    std::optional<int> iterations;
    std::optional<bool> deepZoom;

    // The colour rule: a palette (a built-in one's name or a file, as
    // given) or, by default, the colour multiplier.
    std::optional<std::string> palette;
    std::optional<bool> paletteRule;  // --color-rule palette (true) or parts
    std::optional<double> density;
    std::optional<double> offset;
    std::optional<bool> logScale;
    std::optional<unsigned> interior;  // 0xBBGGRR
    std::optional<bool> smooth;        // --smooth on|off
    // --supersample: samples a pixel side, 1 to MAX_SUPERSAMPLE.
    std::optional<int> supersample;

    // --view-from: the view over the profile's, under the options above.
    QString viewFrom;
    // --screen; without it the view file's, else CLI_DEFAULT_SCREEN.
    std::optional<ScreenMetrics> screen;
    // --width and --height, always both or neither: a grid of exactly
    // these columns and rows in place of the screen's, its pixels shaped
    // as --pixels says, else as the profile's pixel shape.
    std::optional<int> width;
    std::optional<int> height;
    std::optional<PixelShape> pixels;
    int bits = 32;
    // --format; without it the --output name decides (CliPictureFormat).
    std::optional<PictureFormat> format;
    int threads = 0;  // 0: one per CPU the process may use
    // --compression: zlib's level of a PNG image, 0 to 9; without it
    // libpng's own for a screen's picture, PNG_DEFAULT_LEVEL for a poster.
    std::optional<int> compression;
    // --band K/N: only band K (0 to N - 1) of the poster's pieces, into a
    // band file (--output).
    std::optional<int> band;
    int bands = 0;
    // --join: the band files given after the options, joined into the
    // PNG image of --output.
    bool bJoin = false;
    QStringList joinFiles;
    // A zoom video: --video, the file, drawn from the view of the other
    // options to the view of --to (a file --view-from reads, or a view
    // text itself), --seconds long at --fps frames a second; or its frames
    // (--frames, the folder; --frame-range, some of them); or the frames
    // of --encode's folder into --video.
    QString video;
    QString videoTo;
    std::optional<double> seconds;
    std::optional<int> fps;
    QString codec;  // as given; the video layer knows the names
    std::optional<int> quality;
    QString frames;
    std::optional<long long> firstFrame;
    std::optional<long long> lastFrame;
    QString encode;
    bool bKeyframes = false;
    QString output;  // the file to write, as given
    QString folder;  // or the folder of an automatic name
    bool bNoProfile = false;
    bool bCheck = false;
    bool bHelp = false;
    bool bVersion = false;
    bool bListPalettes = false;
};

// Reads `args` (the program name first). On a bad command line returns
// false with one line in *error (no line break). *helpText always receives
// the text --help prints.
bool ParseCliArguments(const QStringList& args, CliRequest* request, std::string* error, std::string* helpText);

// The format of the file to write: --format when given, else a PNG image
// for an --output name ending in ".png" (in any case), else a bitmap.
PictureFormat CliPictureFormat(const CliRequest& request);

// The number forms the options take, those of the Settings dialog's
// number fields (ReadStrictNumber). Independent of the locale.
bool ParseCliNumber(const QString& text, double* out);
// -x, -y and --size: ParseCliNumber's forms and value, and for a decimal
// text of any length (blanks around it aside) its exact text in *exact,
// else an empty one.
bool ParseCliCoordinate(const QString& text, double* out, std::string* exact);
// The Color field's hexadecimal form ("%x": optional sign and 0x), with
// nothing after the digits.
bool ParseCliColor(const QString& text, unsigned* out);
// A whole number of threads from 1 to MAX_RENDER_THREADS, digits only.
bool ParseCliThreads(const QString& text, int* out);
// A whole number of columns or rows from 1 to MAX_POSTER_SIDE, digits only.
bool ParseCliSide(const QString& text, int* out);
// 0 to 3, or the kind's word of the automatic file names.
bool ParseCliType(const QString& text, int* out);
