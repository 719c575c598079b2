/*
 * Turns the command line into a CliRequest, or into one error sentence that names the option and
 * quotes the text it got. ParseCliArguments declares the options, lets Qt split the words, then
 * checks the values one option after another and stops at the first that fails. The small ParseCli
 * functions each judge one kind of value and write their result only when they accept it. Values
 * are gathered in a local request that is copied out at the very end, so a failed parse leaves the
 * caller's request untouched. Files, palettes and formulas are only noted here, not opened or
 * compiled.
 */
#include "cli/CliOptions.h"

#include "cli/ArgumentBytes.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "expr/ComplexParser.h"
#include "render/Recolour.h"
#include "expr/NumberText.h"
#include "fractal/ExactView.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"
#include "render/ScreenSize.h"

namespace {

// For error messages. The text goes through ArgumentBytes and not toStdString, because an argument
// that is not valid UTF-8 is carried with lone surrogates, which only ArgumentBytes turns back
// into the original bytes.
std::string Quoted(const QString& text)
{
    std::string quoted(1, '"');
    // As the bytes the user gave, whatever their encoding.
    quoted += ArgumentBytes(text);
    quoted += '"';
    return quoted;
}

} // namespace

// Tells only whether the text reads as a number. Callers that need a finite or a positive one test
// that themselves, as --bound and --seconds do.
bool ParseCliNumber(const QString& text, double* out)
{
    return ReadStrictNumber(text.toStdString(), out);
}

// Reads the text twice: once as a double, which decides whether it is accepted at all, and once as
// a plain decimal whose digits are kept for deep zoom. A size of 1e-1000 lies far below the
// smallest double, so only the kept text can carry it. An accepted number that is no plain decimal
// leaves exact empty, and neither output is touched on failure.
bool ParseCliCoordinate(const QString& text, double* out, std::string* exact)
{
    double value = 0.0;
    if (!ParseCliNumber(text, &value))
        return false;
    std::string plain;
    // ReadDecimalText wants a place for its own rounded value, which is not used; the double
    // handed out is the one ParseCliNumber read.
    double rounded = 0.0;
    // A failed reading may leave something in plain, so it is cleared: an empty text is how the
    // caller learns that there are no exact digits.
    if (!ReadDecimalText(text.trimmed().toStdString(), &plain, &rounded))
        plain.clear();
    *out = value;
    *exact = std::move(plain);
    return true;
}

// Accepts a hexadecimal number with an optional sign and 0x, spaces around it ignored. There is no
// upper limit here; --interior, which needs a real 24-bit colour, adds its own.
bool ParseCliColor(const QString& text, unsigned* out)
{
    // Anchored at both ends, so the whole text has to be hexadecimal: 1f0000 and 0x1F0000 pass,
    // 1f00zz does not reach ScanHex. Being static, the pattern is compiled once.
    static const QRegularExpression hex(QStringLiteral("^[+-]?(?:0[xX])?[0-9a-fA-F]+$"));
    const QString trimmed = text.trimmed();
    if (!hex.match(trimmed).hasMatch())
        return false;
    // Only ASCII gets past the pattern, so toLatin1 loses nothing. The temporary byte array lives
    // until the call returns, which is as long as its pointer is needed.
    return ScanHex(trimmed.toLatin1().constData(), out);
}

bool ParseCliThreads(const QString& text, int* out)
{
    // Nine digits at most, so toInt cannot overflow: 999999999 still fits an int. Signs are
    // refused by the pattern, while 0 passes it and falls to the range test.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return false;
    const int threads = trimmed.toInt();
    if (threads < 1 || threads > MAX_RENDER_THREADS)
        return false;
    *out = threads;
    return true;
}

bool ParseCliSide(const QString& text, int* out)
{
    // Ten digits can exceed an int (9999999999 does), so the number is read as a long long and
    // narrowed only after the range test.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return false;
    const long long side = trimmed.toLongLong();
    if (side < 1 || side > MAX_POSTER_SIDE)
        return false;
    *out = static_cast<int>(side);
    return true;
}

// Takes a kind by its number or by its word in any case. The number is compared as text, so 2
// matches where 02 or +2 does not. The accepted kinds are exactly the rows of g_FractalKinds, and
// a row added there is accepted here without a change.
bool ParseCliType(const QString& text, int* out)
{
    const QString trimmed = text.trimmed();
    for (const FractalKindInfo& kind : g_FractalKinds) {
        if (trimmed == QString::number(kind.kind) || trimmed.compare(QLatin1String(kind.cliWord), Qt::CaseInsensitive) == 0) {
            *out = kind.kind;
            return true;
        }
    }
    return false;
}

// An explicit --format wins over the file name: --format bmp with an output of a.png gives a
// bitmap. Without it the name decides, in any case of letters, so a.PNG is a PNG image. An empty
// output, as when the file gets an automatic name, comes out as a bitmap.
PictureFormat CliPictureFormat(const CliRequest& request)
{
    if (request.format)
        return *request.format;
    return request.output.endsWith(QLatin1String(PictureExtension(PictureFormat::Png)), Qt::CaseInsensitive)
               ? PictureFormat::Png
               : PictureFormat::Bitmap;
}

// Returns false with *error set at the first rule that is broken. Flags such as --help and
// --version are only recorded, so the remaining options are still checked when one of them is
// given. Several checks lean on earlier ones, so their order matters. helpText may be null;
// otherwise it is filled even when parsing then fails.
bool ParseCliArguments(const QStringList& args, CliRequest* request, std::string* error, std::string* helpText)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Renders one fractal picture with Zentavo's own code and writes it as a BMP file or a PNG image.\n"
        "Settings come from the user's Zentavo profile (read only, never changed), or from\n"
        "the defaults with --no-profile; the options below replace single settings.\n"
        "Prints the path of the file it wrote."));

    // An ordinary option and not Qt's built-in help option: it ends up as bHelp, and acting on it
    // is left to the caller.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption type(QStringLiteral("type"),
        QString::fromStdString("Fractal kind: " + CliKindList() + "."),
        QStringLiteral("kind"));
    const QCommandLineOption x(QStringLiteral("x"),
        QStringLiteral("Real part of the centre: a decimal number of any length (its digits kept for deep zoom), "
                       "or any number form of the Settings dialog."),
        QStringLiteral("number"));
    const QCommandLineOption y(QStringLiteral("y"), QStringLiteral("Imaginary part of the centre, as -x."),
                               QStringLiteral("number"));
    const QCommandLineOption size(QStringLiteral("size"),
        QStringLiteral("Half the width and height of the pictured square, as -x (e.g. 1e-1000)."),
        QStringLiteral("number"));
    // The limits come from the constants that the error message for this option also uses, so help
    // and message cannot drift apart.
    const QCommandLineOption iterations(QStringLiteral("iterations"),
        QStringLiteral("Steps before a point counts as not escaping, %1 to %2 (default %3).")
            .arg(MIN_ITERATION_LIMIT).arg(MAX_ITERATION_LIMIT).arg(DEFAULT_ITERATIONS),
        QStringLiteral("N"));
    const QCommandLineOption deep(QStringLiteral("deep"),
        QStringLiteral("Deep zoom: a view deeper than a double resolves is drawn from the exact centre and size "
                       "(default off)."),
        QStringLiteral("on|off"));
    const QCommandLineOption bound(QStringLiteral("bound"), QStringLiteral("Escape bound on the modulus."),
                                   QStringLiteral("number"));
    const QCommandLineOption constant(QStringLiteral("constant"),
        QStringLiteral("Julia constant, as typed in the Settings dialog (e.g. \"-0.7 + 0.27015i\")."),
        QStringLiteral("text"));
    const QCommandLineOption function(QStringLiteral("function"),
        QStringLiteral("Formula of the generic kinds (e.g. \"z = z * z + c\")."), QStringLiteral("text"));
    const QCommandLineOption color(QStringLiteral("color"),
        QStringLiteral("Colour multiplier 0xBBGGRR in hexadecimal, as in the Settings dialog (e.g. 1f0000)."),
        QStringLiteral("hex"));
    const QCommandLineOption palette(QStringLiteral("palette"),
        QStringLiteral("Colours from a palette instead of the multiplier: a built-in palette's name "
                       "(see --list-palettes) or a palette file (.map or .gpl)."),
        QStringLiteral("name|file"));
    const QCommandLineOption colorRule(QStringLiteral("color-rule"),
        QStringLiteral("How counts become colours: parts (the colour multiplier, the default) or palette "
                       "(--palette, or the classic palette without it)."),
        QStringLiteral("parts|palette"));
    const QCommandLineOption density(QStringLiteral("density"),
        QStringLiteral("Palette stops one step of the count moves along (default 1)."), QStringLiteral("number"));
    const QCommandLineOption offset(QStringLiteral("offset"),
        QStringLiteral("Palette stop the count 0 takes (default 0)."), QStringLiteral("number"));
    const QCommandLineOption logScale(QStringLiteral("log"),
        QStringLiteral("Palette index from ln(1 + count) instead of the count, for deep zooms (default off)."),
        QStringLiteral("on|off"));
    const QCommandLineOption interior(QStringLiteral("interior"),
        QStringLiteral("Colour 0xBBGGRR of the points that never escape, with a palette (default 0, black)."),
        QStringLiteral("hex"));
    const QCommandLineOption smooth(QStringLiteral("smooth"),
        QStringLiteral("Palette index from the count and its smooth fraction, without bands (default off)."),
        QStringLiteral("on|off"));
    // The 4 is written out here while the check below compares with MAX_SUPERSAMPLE, so a new
    // limit has to be entered in both places.
    const QCommandLineOption supersample(QStringLiteral("supersample"),
        QStringLiteral("Samples a pixel has across and down, 1 to 4, their colours averaged in linear light "
                       "(default 1)."),
        QStringLiteral("N"));
    const QCommandLineOption listPalettes(QStringLiteral("list-palettes"),
        QStringLiteral("Lists the built-in palettes' names."));
    const QCommandLineOption screen(QStringLiteral("screen"),
        QStringLiteral("Screen size the picture's grid is made for (default 1920x1080)."),
        QStringLiteral("WIDTHxHEIGHT"));
    const QCommandLineOption width(QStringLiteral("width"),
        QStringLiteral("Columns of a picture of its own size, 1 to %1, in place of the screen's grid; with --height.")
            .arg(MAX_POSTER_SIDE),
        QStringLiteral("W"));
    const QCommandLineOption height(QStringLiteral("height"),
        QStringLiteral("Rows of a picture of its own size, 1 to %1; with --width.").arg(MAX_POSTER_SIDE),
        QStringLiteral("H"));
    const QCommandLineOption pixels(QStringLiteral("pixels"),
        QStringLiteral("Pixel shape of a --width x --height picture: stretched (the square of the size over the "
                       "whole picture, as on a screen) or square (the size is half the height, the width follows); "
                       "without it the profile's SquarePixels, stretched by default."),
        QStringLiteral("stretched|square"));
    const QCommandLineOption viewFrom(QStringLiteral("view-from"),
        QStringLiteral("Take the view a PNG image of Zentavo carries (a poster's size too), or a text file of "
                       "Key=value lines, over the profile's; the other options replace single settings of it, and "
                       "--screen or --width and --height its grid as a whole."),
        QStringLiteral("file"));
    const QCommandLineOption bits(QStringLiteral("bits"),
        QStringLiteral("Bits per pixel of a BMP file, 24 or 32 (default 32)."), QStringLiteral("bits"));
    const QCommandLineOption format(QStringLiteral("format"),
        QStringLiteral("File format, bmp or png (default: png for an --output name ending in .png, otherwise bmp)."),
        QStringLiteral("bmp|png"));
    const QCommandLineOption threads(QStringLiteral("threads"),
        QStringLiteral("Threads that compute the picture, 1 to %1 (default: one per CPU this process may use).")
            .arg(MAX_RENDER_THREADS),
        QStringLiteral("N"));
    const QCommandLineOption compression(QStringLiteral("compression"),
        QStringLiteral("Compression level of a PNG image, 0 (none, fastest) to 9 (smallest) (default 6)."),
        QStringLiteral("0-9"));
    const QCommandLineOption band(QStringLiteral("band"),
        QStringLiteral("Draw only band K of N (K from 0 to N - 1) of a --width x --height poster, into the band file "
                       "--output, for --join."),
        QStringLiteral("K/N"));
    const QCommandLineOption join(QStringLiteral("join"),
        QStringLiteral("Join the band files given after the options (every band of one poster, once) into the PNG "
                       "image --output, without compressing anything again."));
    const QCommandLineOption video(QStringLiteral("video"),
        QStringLiteral("Write a zoom video (.mp4 or .webm) from the view of the other options to --to's; with "
                       "--encode, of that folder's frames instead."),
        QStringLiteral("file"));
    const QCommandLineOption videoTo(QStringLiteral("to"),
        QStringLiteral("The view a video (or --frames) zooms to: a file as --view-from takes it, or a view text "
                       "(Key=value lines); its centre and size are taken."),
        QStringLiteral("view"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
        QStringLiteral("Length of a zoom video in seconds (default 10)."), QStringLiteral("T"));
    // The range is repeated as numbers in the counts table further down; change the two together.
    const QCommandLineOption fps(QStringLiteral("fps"),
        QStringLiteral("Frames a second of a zoom video, 1 to 240 (default 30)."), QStringLiteral("F"));
    const QCommandLineOption codec(QStringLiteral("codec"),
        QStringLiteral("Codec of the video: h264 (MP4; the default), vp9 or av1 (WebM; vp9 is the default there)."),
        QStringLiteral("h264|vp9|av1"));
    const QCommandLineOption quality(QStringLiteral("quality"),
        QStringLiteral("Constant rate factor of the video, 0 (best) to 51 (h264) or 63 (vp9, av1); default 23, "
                       "31 and 35."),
        QStringLiteral("CRF"));
    const QCommandLineOption frames(QStringLiteral("frames"),
        QStringLiteral("Write the zoom's frames as numbered PNG images into this folder instead of a video "
                       "(with --to), for --encode."),
        QStringLiteral("dir"));
    const QCommandLineOption frameRange(QStringLiteral("frame-range"),
        QStringLiteral("Only frames A to B (from 0, both included) of --frames."), QStringLiteral("A-B"));
    const QCommandLineOption encode(QStringLiteral("encode"),
        QStringLiteral("Encode the frames --frames wrote into this folder into the video --video."),
        QStringLiteral("dir"));
    const QCommandLineOption keyframes(QStringLiteral("keyframes"),
        QStringLiteral("Draw a video's frames faster: one picture per halving of the size, each frame resampled "
                       "from the two nearest (a little softer than frames drawn one by one)."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("The file to write (replaced when it exists)."), QStringLiteral("file"));
    const QCommandLineOption folder(QStringLiteral("folder"),
        QStringLiteral("Folder for a file with an automatic name, as Save makes it (default: the current folder)."),
        QStringLiteral("dir"));
    const QCommandLineOption noProfile(QStringLiteral("no-profile"),
        QStringLiteral("Start from the default settings instead of the profile."));
    const QCommandLineOption check(QStringLiteral("check"),
        QStringLiteral("Only compile the formula and print the result; exit code 0 when it compiles."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Shows the version."));

    // An option has to be in this list to be recognised at all; one that is only declared above
    // would be reported as unknown. The order here is also the order of the help text.
    parser.addOptions({help, type, x, y, size, iterations, deep, bound, constant, function, color, palette, colorRule, density, offset,
                       logScale, interior, smooth, supersample, listPalettes, screen, width, height, pixels, viewFrom, bits, format,
                       threads, compression, band, join, video, videoTo, seconds, fps, codec, quality, frames,
                       frameRange, encode, keyframes, output, folder, noProfile, check, version});
    // Has to come after addOptions, or the options would be absent from the text, and before
    // parse, so that a caller has the help at hand for a faulty command line too.
    if (helpText != nullptr)
        *helpText = parser.helpText().toStdString();

    // parse only reports, whereas process would print the error and end the program itself. It
    // skips the first entry of args, which must therefore be the program's name.
    if (!parser.parse(args)) {
        *error = parser.errorText().toStdString();
        return false;
    }
    // Words that belong to no option are the band files of --join and nothing else. Without --join
    // they are mostly a sign of a forgotten dash or quote, hence the hint in the message.
    if (!parser.isSet(join) && !parser.positionalArguments().isEmpty()) {
        *error = "Unexpected argument " + Quoted(parser.positionalArguments().constFirst())
               + " (options start with --).";
        return false;
    }

    // Filled step by step and copied to *request only after the last check. The tables below hold
    // pointers into it, so it must stay in place until then.
    CliRequest result;
    result.bHelp = parser.isSet(help);
    result.bNoProfile = parser.isSet(noProfile);
    result.bCheck = parser.isSet(check);
    result.bVersion = parser.isSet(version);
    result.bListPalettes = parser.isSet(listPalettes);

    // An option given twice would be ambiguous; take the last, as most
    // programs do.
    if (parser.isSet(type)) {
        int kind = 0;
        if (!ParseCliType(parser.values(type).constLast(), &kind)) {
            *error = "--type takes 0 to " + std::to_string(FRACTAL_KIND_COUNT - 1) + " or " + CliKindWords() + ", not "
                   + Quoted(parser.values(type).constLast()) + ".";
            return false;
        }
        result.type = kind;
    }

    // The centre and size share one check, so each row ties an option to its two fields: the
    // double and the exact decimal text.
    const struct {
        const QCommandLineOption* option;
        std::optional<double>* value;
        std::optional<std::string>* exact;
    } coordinates[] = {{&x, &result.x, &result.exactX}, {&y, &result.y, &result.exactY},
                       {&size, &result.size, &result.exactSize}};
    for (const auto& [option, field, exactField] : coordinates) {
        if (!parser.isSet(*option))
            continue;
        const QString text = parser.values(*option).constLast();
        double value = 0.0;
        std::string exact;
        if (!ParseCliCoordinate(text, &value, &exact)) {
            *error = "--" + option->names().constFirst().toStdString() + " takes a number, not " + Quoted(text) + ".";
            return false;
        }
        *field = value;
        // The exact field stays without a value when the number is no plain decimal, so that a
        // reader can tell missing digits from given ones.
        if (!exact.empty())
            *exactField = std::move(exact);
    }

    if (parser.isSet(iterations)) {
        const QString text = parser.values(iterations).constLast();
        int limit = 0;
        if (!ReadIterationLimit(text.trimmed().toStdString(), &limit)) {
            *error = "--iterations takes a whole number from " + std::to_string(MIN_ITERATION_LIMIT) + " to "
                   + std::to_string(MAX_ITERATION_LIMIT) + ", not " + Quoted(text) + ".";
            return false;
        }
        result.iterations = limit;
    }
    // With neither word given the field is left alone, which lets the profile's own setting stand.
    if (parser.isSet(deep)) {
        const QString text = parser.values(deep).constLast().trimmed();
        if (text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
            result.deepZoom = true;
        else if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
            result.deepZoom = false;
        else {
            *error = "--deep takes on or off, not " + Quoted(text) + ".";
            return false;
        }
    }

    // The test for a finite value inside the loop names its options by address. A row added to
    // this table is not covered by that test until it is named there as well.
    const std::pair<const QCommandLineOption*, std::optional<double>*> numbers[] = {{&bound, &result.bound},
        {&density, &result.density}, {&offset, &result.offset}};
    for (const auto& [option, field] : numbers) {
        if (!parser.isSet(*option))
            continue;
        const QString text = parser.values(*option).constLast();
        double value = 0.0;
        if (!ParseCliNumber(text, &value)) {
            *error = "--" + option->names().constFirst().toStdString() + " takes a number, not " + Quoted(text) + ".";
            return false;
        }
        // An escape bound that is not a number, or is none in size, lets no
        // point escape: the picture would be black, and its settings would
        // record that bound.
        if ((option == &bound || option == &density || option == &offset) && !std::isfinite(value)) {
            *error = "--" + option->names().constFirst().toStdString() + " takes a finite number, not " + Quoted(text)
                   + ".";
            return false;
        }
        *field = value;
    }

    if (parser.isSet(constant)) {
        // The Settings dialog reads any text as some constant; a text in which
        // the reading finds no number at all would draw with 0 + 0i unasked.
        const QString text = parser.values(constant).constLast();
        // The parsed constant itself is dropped; the reading serves only to find out whether there
        // is a number in the text. What is passed on is the text as typed, byte for byte.
        const std::string bytes = ArgumentBytes(text);
        bool bFoundNumber = false;
        CComplexParser().Parse(bytes.c_str(), &bFoundNumber);
        if (!bFoundNumber) {
            *error = "--constant takes a complex number such as \"0.3 - 0.5i\", not " + Quoted(text) + ".";
            return false;
        }
        result.constant = bytes;
    }
    // Any text is taken, even an empty one, since the formula is not compiled during parsing.
    if (parser.isSet(function))
        result.function = ArgumentBytes(parser.values(function).constLast());

    if (parser.isSet(color)) {
        const QString text = parser.values(color).constLast();
        unsigned value = 0;
        if (!ParseCliColor(text, &value)) {
            *error = "--color takes a hexadecimal number such as 1f0000, not " + Quoted(text) + ".";
            return false;
        }
        result.color = value;
    }

    if (parser.isSet(palette)) {
        const QString text = parser.values(palette).constLast();
        // Only an empty value is refused. Whether the text names a built-in palette or a file is
        // not settled here, which is why it is kept as bytes: it may be a path.
        if (text.isEmpty()) {
            *error = "--palette takes a built-in palette's name or a palette file.";
            return false;
        }
        result.palette = ArgumentBytes(text);
    }
    if (parser.isSet(colorRule)) {
        const QString text = parser.values(colorRule).constLast().trimmed();
        if (text.compare(QLatin1String("palette"), Qt::CaseInsensitive) == 0)
            result.paletteRule = true;
        else if (text.compare(QLatin1String("parts"), Qt::CaseInsensitive) == 0)
            result.paletteRule = false;
        else {
            *error = "--color-rule takes parts or palette, not " + Quoted(text) + ".";
            return false;
        }
    }
    // Only parts given outright may clash. Comparing with false, unlike using !, is not met by an
    // optional without a value, so --palette alone passes. This has to follow both blocks above,
    // which set the two fields.
    if (result.palette && result.paletteRule == false) {
        *error = "--palette colours with a palette, which --color-rule parts turns off; give one of them.";
        return false;
    }
    if (parser.isSet(logScale)) {
        const QString text = parser.values(logScale).constLast().trimmed();
        if (text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
            result.logScale = true;
        else if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
            result.logScale = false;
        else {
            *error = "--log takes on or off, not " + Quoted(text) + ".";
            return false;
        }
    }
    if (parser.isSet(smooth)) {
        const QString text = parser.values(smooth).constLast().trimmed();
        if (text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
            result.smooth = true;
        else if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
            result.smooth = false;
        else {
            *error = "--smooth takes on or off, not " + Quoted(text) + ".";
            return false;
        }
    }
    if (parser.isSet(supersample)) {
        const QString text = parser.values(supersample).constLast().trimmed();
        bool ok = false;
        const int factor = text.toInt(&ok);
        // toInt alone would accept a sign, so this test is what refuses +2. all_of holds for an
        // empty text, hence the separate isEmpty.
        const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        if (!ok || !digits || factor < 1 || factor > MAX_SUPERSAMPLE) {
            *error = "--supersample takes a whole number from 1 to " + std::to_string(MAX_SUPERSAMPLE) + ", not "
                   + Quoted(text) + ".";
            return false;
        }
        result.supersample = factor;
    }
    if (parser.isSet(interior)) {
        const QString text = parser.values(interior).constLast();
        unsigned value = 0;
        // A colour, unlike the multiplier, whose product may pass 24 bits.
        if (!ParseCliColor(text, &value) || value > 0xFFFFFFu) {
            *error = "--interior takes a colour 0xBBGGRR in hexadecimal from 0 to ffffff, not " + Quoted(text) + ".";
            return false;
        }
        result.interior = value;
    }

    if (parser.isSet(screen)) {
        const QString text = parser.values(screen).constLast();
        ScreenMetrics metrics;
        // The wording of the rule comes from ScreenSizeRule, next to the parser that applies it,
        // and only the quoted text is added here.
        if (!ParseScreenSize(text.toStdString(), &metrics)) {
            *error = ScreenSizeRule() + ", not " + Quoted(text) + ".";
            return false;
        }
        result.screen = metrics;
    }
    // True when exactly one of the two is given. From here on --width alone can stand for the
    // pair, and the checks on --screen, --pixels and --band make use of that.
    if (parser.isSet(width) != parser.isSet(height)) {
        *error = "--width and --height come together: give both, or neither.";
        return false;
    }
    if (parser.isSet(width) && parser.isSet(screen)) {
        *error = "Give either --screen or --width and --height, not both.";
        return false;
    }
    if (parser.isSet(pixels) && !parser.isSet(width)) {
        *error = "--pixels shapes the pixels of a --width and --height picture; give those too.";
        return false;
    }
    // Whether both are present has been settled above; this loop only judges each number by
    // itself.
    const std::pair<const QCommandLineOption*, std::optional<int>*> sides[] = {{&width, &result.width},
                                                                              {&height, &result.height}};
    for (const auto& [option, field] : sides) {
        if (!parser.isSet(*option))
            continue;
        const QString text = parser.values(*option).constLast();
        int side = 0;
        if (!ParseCliSide(text, &side)) {
            *error = "--" + option->names().constFirst().toStdString() + " takes a whole number from 1 to "
                   + std::to_string(MAX_POSTER_SIDE) + ", not " + Quoted(text) + ".";
            return false;
        }
        *field = side;
    }
    // Without the option the shape is left unset, and the choice falls to the profile's
    // SquarePixels as the help text says.
    if (parser.isSet(pixels)) {
        const QString text = parser.values(pixels).constLast().trimmed();
        if (text.compare(QLatin1String("stretched"), Qt::CaseInsensitive) == 0)
            result.pixels = PixelShape::Stretched;
        else if (text.compare(QLatin1String("square"), Qt::CaseInsensitive) == 0)
            result.pixels = PixelShape::Square;
        else {
            *error = "--pixels takes stretched or square, not " + Quoted(text) + ".";
            return false;
        }
    }

    if (parser.isSet(viewFrom)) {
        // Kept as the carried text and not as bytes, so it needs ArgumentBytes before it can reach
        // the system as a path. The file is not opened here.
        result.viewFrom = parser.values(viewFrom).constLast();
        if (result.viewFrom.isEmpty()) {
            *error = "--view-from takes a file name.";
            return false;
        }
    }

    if (parser.isSet(bits)) {
        const QString text = parser.values(bits).constLast().trimmed();
        // Compared as text, so 024 or +24 is refused, and the toInt below can only yield 24 or 32.
        if (text != QLatin1String("24") && text != QLatin1String("32")) {
            *error = "--bits takes 24 or 32, not " + Quoted(text) + ".";
            return false;
        }
        result.bits = text.toInt();
    }

    // Only an explicit choice is stored. An unset format is what makes CliPictureFormat go by the
    // output's name.
    if (parser.isSet(format)) {
        const QString text = parser.values(format).constLast().trimmed();
        if (text.compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
            result.format = PictureFormat::Bitmap;
        else if (text.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
            result.format = PictureFormat::Png;
        else {
            *error = "--format takes bmp or png, not " + Quoted(text) + ".";
            return false;
        }
    }

    if (parser.isSet(threads)) {
        const QString text = parser.values(threads).constLast();
        // Written straight into the result, which is fine because ParseCliThreads leaves its
        // output alone when it refuses. Without the option the field keeps its initial value.
        if (!ParseCliThreads(text, &result.threads)) {
            *error = "--threads takes a whole number from 1 to " + std::to_string(MAX_RENDER_THREADS) + ", not "
                   + Quoted(text) + ".";
            return false;
        }
    }

    if (parser.isSet(compression)) {
        const QString text = parser.values(compression).constLast().trimmed();
        // Exactly one digit, which leaves nothing for toInt to fail on: 6 passes, while 06, 10 and
        // -1 do not.
        if (text.size() != 1 || text[0] < QLatin1Char('0') || text[0] > QLatin1Char('9')) {
            *error = "--compression takes a level from 0 to 9, not " + Quoted(parser.values(compression).constLast())
                   + ".";
            return false;
        }
        result.compression = text.toInt();
    }

    // Bands count from 0, so 0/4 to 3/4 are the four bands of a poster and 4/4 is refused.
    if (parser.isSet(band)) {
        static const QRegularExpression form(QStringLiteral("^([0-9]{1,10})/([0-9]{1,10})$"));
        const QString text = parser.values(band).constLast().trimmed();
        const QRegularExpressionMatch match = form.match(text);
        // A text of the wrong form becomes k = -1 and n = 0, values that the range test refuses
        // anyway, so one message serves both cases. Ten digits fit a long long, and the casts to
        // int come only after the test.
        const long long k = match.hasMatch() ? match.captured(1).toLongLong() : -1;
        const long long n = match.hasMatch() ? match.captured(2).toLongLong() : 0;
        if (n < 1 || n > MAX_POSTER_SIDE || k < 0 || k >= n) {
            *error = "--band takes K/N, a band K from 0 to N - 1 of N from 1 to " + std::to_string(MAX_POSTER_SIDE)
                   + ", not " + Quoted(parser.values(band).constLast()) + ".";
            return false;
        }
        // --height need not be asked for, since it has been shown to come with --width. The output
        // must be named because the band file is later handed to --join by name.
        if (!parser.isSet(width) || !parser.isSet(output)) {
            *error = "--band draws a band of a --width and --height poster into the file --output; give those too.";
            return false;
        }
        result.band = static_cast<int>(k);
        result.bands = static_cast<int>(n);
    }
    if (parser.isSet(join)) {
        result.bJoin = true;
        // --join takes no value of its own; its files are the words left over once the options are
        // taken out. This is the one case in which the check for unexpected arguments let them
        // through.
        result.joinFiles = parser.positionalArguments();
        if (result.joinFiles.isEmpty() || !parser.isSet(output) || parser.isSet(band)) {
            *error = "--join takes the band files after the options and writes the file --output; give both, and no "
                     "--band.";
            return false;
        }
    }

    // Three ways to work with a video: draw and encode it (--video), draw only its frames
    // (--frames), or encode frames drawn earlier (--encode with --video). The checks in this block
    // allow one of them at a time.
    if (parser.isSet(video) || parser.isSet(frames) || parser.isSet(encode)) {
        const std::pair<const QCommandLineOption*, QString*> files[] = {
            {&video, &result.video}, {&videoTo, &result.videoTo}, {&frames, &result.frames}, {&encode, &result.encode}};
        for (const auto& [option, field] : files) {
            if (!parser.isSet(*option))
                continue;
            *field = parser.values(*option).constLast();
            // An empty name has to be caught here, because in the request it would look the same
            // as an option that was not given.
            if (field->isEmpty()) {
                *error = "--" + option->names().constFirst().toStdString() + " takes a name.";
                return false;
            }
        }
        const bool bDraws = !parser.isSet(encode);
        // The flags are added up as 0 or 1. Drawing needs exactly one of --video and --frames, so
        // both together give 2 and fail. Encoding needs 2, so --encode alone fails with 1 and all
        // three fail with 3. --encode with --frames also makes 2, which is why --video is asked
        // for separately.
        if (parser.isSet(video) + parser.isSet(frames) + parser.isSet(encode) != (bDraws ? 1 : 2)
            || (!bDraws && !parser.isSet(video))) {
            *error = "Give --video (with --to), --frames (with --to), or --encode with --video.";
            return false;
        }
        // One comparison for two mistakes: drawing without a view to zoom to, and encoding with
        // one. The message tells them apart by bDraws.
        if (bDraws != parser.isSet(videoTo)) {
            *error = bDraws ? "--video and --frames zoom to the view --to; give it."
                            : "--encode encodes the frames of a folder as they are; --to is not for it.";
            return false;
        }
        if (parser.isSet(output) || parser.isSet(folder) || parser.isSet(band) || parser.isSet(join)) {
            *error = "A video goes to --video or --frames; --output, --folder, --band and --join are not for it.";
            return false;
        }
    } else {
        // Without a video to make, these options would have no effect, so they are refused instead
        // of ignored. A new option that only concerns videos belongs in this list.
        for (const QCommandLineOption* option : {&videoTo, &seconds, &fps, &codec, &quality, &frameRange, &keyframes}) {
            if (parser.isSet(*option)) {
                *error = "--" + option->names().constFirst().toStdString()
                       + " is an option of a zoom video; give --video or --frames too.";
                return false;
            }
        }
    }
    // The values of the video options can be read outside the block above, because its else branch
    // has already refused them when no video is asked for.
    if (parser.isSet(seconds)) {
        const QString text = parser.values(seconds).constLast();
        double value = 0.0;
        // Written as !(value > 0.0) so that a value that is not a number fails too, since any
        // comparison with it is false. Infinity passes that part and is stopped by isfinite.
        if (!ParseCliNumber(text, &value) || !(value > 0.0) || !std::isfinite(value)) {
            *error = "--seconds takes a number of seconds above 0, not " + Quoted(text) + ".";
            return false;
        }
        result.seconds = value;
    }
    // Each row holds an option, its field and the smallest and largest value. The 63 for quality
    // is the limit of vp9 and av1; the 51 of h264 is not tested here, where the codec is still to
    // be read.
    const std::tuple<const QCommandLineOption*, std::optional<int>*, int, int> counts[] = {
        {&fps, &result.fps, 1, 240}, {&quality, &result.quality, 0, 63}};
    for (const auto& [option, field, least, most] : counts) {
        if (!parser.isSet(*option))
            continue;
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
        const QString text = parser.values(*option).constLast();
        // A text that is not one to three digits becomes -1, which lies below every least value in
        // the table: 240 passes for --fps, while 241 and 1000 both fail. A row whose range went
        // below 0 would break this.
        const int value = digits.match(text.trimmed()).hasMatch() ? text.trimmed().toInt() : -1;
        if (value < least || value > most) {
            *error = "--" + option->names().constFirst().toStdString() + " takes a whole number from "
                   + std::to_string(least) + " to " + std::to_string(most) + ", not " + Quoted(text) + ".";
            return false;
        }
        *field = value;
    }
    if (parser.isSet(codec)) {
        result.codec = parser.values(codec).constLast().trimmed();
        // --encode needs no mention, because it has been shown to come with --video. The codec's
        // name is stored as given and not compared with the known ones here.
        if (!parser.isSet(video)) {
            *error = "--codec is the video's; --frames writes PNG images.";
            return false;
        }
    }
    result.bKeyframes = parser.isSet(keyframes);
    // Both ends are included, so 0-0 is a single frame and 0-9 are ten, while 5-4 is refused. The
    // range is not held against the length of the zoom here.
    if (parser.isSet(frameRange)) {
        static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})-([0-9]{1,9})$"));
        const QString text = parser.values(frameRange).constLast().trimmed();
        const QRegularExpressionMatch match = form.match(text);
        // The captured texts may be compared as numbers only after the match is known to hold, so
        // the order of the two tests matters. Nine digits cannot overflow.
        if (!match.hasMatch() || match.captured(1).toLongLong() > match.captured(2).toLongLong()) {
            *error = "--frame-range takes A-B, frames A to B from 0 with A at most B, not "
                   + Quoted(parser.values(frameRange).constLast()) + ".";
            return false;
        }
        if (!parser.isSet(frames)) {
            *error = "--frame-range chooses frames of --frames; give it too.";
            return false;
        }
        result.firstFrame = match.captured(1).toLongLong();
        result.lastFrame = match.captured(2).toLongLong();
    }

    // Either one may be missing, and so may both: the file then gets an automatic name in the
    // current folder.
    if (parser.isSet(output) && parser.isSet(folder)) {
        *error = "Give either --output or --folder, not both.";
        return false;
    }
    if (parser.isSet(output)) {
        result.output = parser.values(output).constLast();
        // Refused here because an empty output stands for one that was not given, and the picture
        // would end up under an automatic name.
        if (result.output.isEmpty()) {
            *error = "--output takes a file name.";
            return false;
        }
    }
    if (parser.isSet(folder)) {
        result.folder = parser.values(folder).constLast();
        if (result.folder.isEmpty()) {
            *error = "--folder takes a folder name.";
            return false;
        }
    }

    *request = result;
    return true;
}
