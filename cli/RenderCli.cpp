#include "cli/RenderCli.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <charconv>
#include <filesystem>
#include <system_error>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "cli/ArgumentBytes.h"
#include "cli/CliOptions.h"
#include "poster/PictureSink.h"
#include "cli/PosterRun.h"
#include "cli/ReadOnlyProfile.h"
#include "cli/RenderProgress.h"
#include "cli/VideoRun.h"
#include "cli/ViewFile.h"
#include "colour/BuiltinPalettes.h"
#include "colour/PaletteFile.h"
#include "colour/PaletteText.h"
#include "expr/ComplexParser.h"
#include "expr/ExpressionEngine.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"
#include "picture/AutoSavePath.h"
#include "picture/BitmapFormat.h"
#include "picture/PictureStream.h"
#include "picture/PngPieces.h"
#include "picture/SavePicture.h"
#include "profile/QSettingsProfile.h"
#include "deep/DeepRender.h"
#include "render/ColourSettings.h"
#include "render/Cpus.h"
#include "render/PictureRequest.h"
#include "render/Recolour.h"
#include "render/ViewText.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include "ZentavoVersion.h"

namespace {

constexpr const char* PROGRAM = "zentavo-render: ";

// Control characters, C0, DEL and C1 (as UTF-8), written as escapes: an
// echoed value or path must neither break the error's one line nor drive
// the terminal. Everything else, bytes that are not UTF-8 included, is
// left as it is.
std::string OneLine(const std::string& text)
{
    static const char DIGITS[] = "0123456789abcdef";
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            line += "\\n";
        } else if (byte == '\r') {
            line += "\\r";
        } else if (byte == '\t') {
            line += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            line += "\\x";
            line += DIGITS[byte >> 4];
            line += DIGITS[byte & 0xf];
        } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80
                   && static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            const auto c1 = static_cast<unsigned char>(text[++i]);
            line += "\\u00";
            line += DIGITS[c1 >> 4];
            line += DIGITS[c1 & 0xf];
        } else {
            line += static_cast<char>(byte);
        }
    }
    return line;
}

int Fail(std::ostream& err, int code, const std::string& message)
{
    err << PROGRAM << OneLine(message) << '\n' << std::flush;
    return code;
}

// The single settings of the options in the form a view text gives them,
// so that the one ApplyViewFields lays both over the profile.
ViewFields OptionFields(const CliRequest& request)
{
    ViewFields fields;
    fields.type = request.type;
    fields.x = request.x;
    fields.y = request.y;
    fields.size = request.size;
    fields.exactX = request.exactX;
    fields.exactY = request.exactY;
    fields.exactSize = request.exactSize;
    fields.iterations = request.iterations;
    fields.deepZoom = request.deepZoom;
    fields.bound = request.bound;
    if (request.constant) {
        // As the Settings dialog's Constant field: whatever the text, Parse
        // gives a value.
        CComplexParser parser;
        fields.constant = parser.Parse(request.constant->c_str());
    }
    fields.function = request.function;
    if (request.color)
        fields.color = static_cast<int>(*request.color);
    return fields;
}

std::string ShortestText(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

std::string Quoted(const std::string& bytes)
{
    return '"' + bytes + '"';
}

// Where the formula came from, then the formula, then the engine's own
// text: --function "z = z * (z + c": Closing paranthesis expected
std::string FormulaProblem(const CliRequest& request, const std::string& formula, int code)
{
    const char* source = request.function ? "--function"
                         : request.bNoProfile ? "the default formula"
                                              : "the profile's formula";
    return std::string(source) + " " + Quoted(formula) + ": " + ErrorMessage(code);
}

// A failed save said plainly: the window shows the platform step's name
// (CreateFile, WriteFile, ...), which tells a user of the command line
// nothing.
std::string SaveProblem(const BitmapFailure& failure)
{
    std::string text = "cannot write " + (failure.path.empty() ? std::string("the picture") : failure.path);
    if (!failure.reason.empty())
        text += ": " + failure.reason;
    return text;
}

// Paths are the command line's own bytes, and go to the system as they are.
#ifdef _WIN32
std::filesystem::path NativePath(const std::string& bytes)
{
    return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
}

std::string PathBytes(const std::filesystem::path& path)
{
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

bool CanWriteInto(const std::string& folder)
{
    return QFileInfo(QString::fromUtf8(folder)).isWritable();
}
#else
std::filesystem::path NativePath(const std::string& bytes)
{
    return std::filesystem::path(bytes);
}

std::string PathBytes(const std::filesystem::path& path)
{
    return path.string();
}

bool CanWriteInto(const std::string& folder)
{
    return ::access(folder.c_str(), W_OK) == 0;
}
#endif

// The colour options given without a palette, which they would colour:
// "--density, --log", or empty.
std::string UnusedColourOptions(const CliRequest& request)
{
    const std::pair<bool, const char*> given[] = {{request.density.has_value(), "--density"},
        {request.offset.has_value(), "--offset"}, {request.logScale.has_value(), "--log"},
        {request.interior.has_value(), "--interior"}, {request.smooth.has_value(), "--smooth"}};
    std::string names;
    for (const auto& [bGiven, name] : given) {
        if (bGiven)
            names += (names.empty() ? "" : ", ") + std::string(name);
    }
    return names;
}

// The palette of --palette: a built-in one by its name, else the file of
// that path. Empty with *error set when neither can be had.
std::optional<Palette> CommandLinePalette(const std::string& given, std::string* error)
{
    if (const Palette* builtin = FindBuiltinPalette(given))
        return *builtin;
    PaletteReading reading = ReadPaletteFile(NativePath(given), given);
    if (!reading.palette) {
        std::error_code ignored;
        *error = "--palette: " + reading.error;
        if (!std::filesystem::exists(NativePath(given), ignored))
            *error += " (nor is it a built-in palette's name; --list-palettes lists them)";
    }
    return std::move(reading.palette);
}

std::string FolderProblem(const std::string& folder)
{
    std::error_code error;
    const auto status = std::filesystem::status(NativePath(folder), error);
    if (!std::filesystem::exists(status))
        return "The folder " + Quoted(folder) + " does not exist.";
    if (!std::filesystem::is_directory(status))
        return Quoted(folder) + " is not a folder.";
    if (!CanWriteInto(folder))
        return "The folder " + Quoted(folder) + " cannot be written to.";
    return {};
}

// The folder a file of the command line goes into, absolute and without
// "." or ".." steps, as the messages name it.
std::string FolderOfOutput(const std::string& output)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(NativePath(output), error);
    if (error)
        path = NativePath(output);
    std::string folder = PathBytes(path.lexically_normal().parent_path());
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string CurrentFolder()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string(".") : PathBytes(current);
}

// What makes a poster's bytes, digested: the program and its version, the
// command line without what only says where the file goes or how many
// threads make it, the PNG's head (the view text: the settings from the
// profile and the options, the grid), the level and the palette's stops.
PictureDigest PosterDigest(const QStringList& args, const std::vector<uint8_t>& head, int level,
                           const PaletteRule* palette)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const std::string& text) {
        hash.addData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
        hash.addData(QByteArrayView("\0", 1));
    };
    add("Zentavo poster 1");
    add(SoftwareText());
    static const char* const SPLIT_OFF[] = {"--output", "-o", "--threads", "--band", "--folder"};
    for (qsizetype i = 1; i < args.size(); ++i) {
        const std::string arg = ArgumentBytes(args[i]);
        bool bSplitOff = false;
        for (const char* name : SPLIT_OFF) {
            if (arg == name) {
                bSplitOff = true;
                ++i;  // and its value
            } else if (arg.rfind(std::string(name) + "=", 0) == 0) {
                bSplitOff = true;
            }
        }
        if (!bSplitOff)
            add(arg);
    }
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(head.data()), static_cast<qsizetype>(head.size())));
    add(std::to_string(level));
    if (palette != nullptr) {
        add(palette->palette.Name());
        for (const Rgb8& stop : palette->palette.Stops())
            add(std::to_string(stop.r) + "," + std::to_string(stop.g) + "," + std::to_string(stop.b));
        add(ShortestText(palette->density) + " " + ShortestText(palette->offset) + " "
            + std::to_string(palette->logScale) + " " + std::to_string(palette->interior));
    }
    const QByteArray result = hash.result();
    PictureDigest digest{};
    std::copy(result.begin(), result.begin() + static_cast<qsizetype>(digest.size()), digest.begin());
    return digest;
}

} // namespace

static int RunCliSteps(const QStringList& args, std::ostream& out, std::ostream& err, const CliEnvironment& env)
{
    CliRequest request;
    std::string error;
    std::string help;
    if (!ParseCliArguments(args, &request, &error, &help))
        return Fail(err, CLI_BAD_USAGE, error + " See --help.");
    if (request.bHelp) {
        out << help << std::flush;
        return CLI_OK;
    }
    if (request.bVersion) {
        out << "Zentavo Version " ZENTAVO_VERSION "\n" << std::flush;
        return CLI_OK;
    }

    if (request.bJoin) {
        std::vector<std::string> bands;
        for (const QString& file : request.joinFiles)
            bands.push_back(ArgumentBytes(file));
        const std::string outputPath = ArgumentBytes(request.output);
        const std::string problem = JoinBands(bands, outputPath);
        if (!problem.empty())
            return Fail(err, CLI_FAILED, problem);
        out << OneLine(outputPath) << '\n' << std::flush;
        return out ? CLI_OK : Fail(err, CLI_FAILED, "The picture was written to " + outputPath + ", but its path could not be printed.");
    }

    const VideoCliContext videoContext{&err, env.bErrIsTerminal, env.clock};
    if (!request.encode.isEmpty()) {
        bool bUsage = false;
        const std::string problem = RunEncodeCli(request, videoContext, &bUsage);
        if (!problem.empty())
            return Fail(err, bUsage ? CLI_BAD_USAGE : CLI_FAILED, problem);
        out << OneLine(ArgumentBytes(request.video)) << '\n' << std::flush;
        return out ? CLI_OK : CLI_FAILED;
    }

    if (request.bListPalettes) {
        for (const Palette& palette : BuiltinPalettes())
            out << palette.Name() << '\n';
        out << std::flush;
        return CLI_OK;
    }

    // The view file is told about before anything else is read.
    ViewFields view;
    if (!request.viewFrom.isEmpty()) {
        std::string reason;
        const std::string viewPath = ArgumentBytes(request.viewFrom);
        if (!ReadViewFile(NativePath(viewPath), &view, &reason))
            return Fail(err, CLI_BAD_USAGE, "--view-from " + Quoted(viewPath) + ": " + reason + ".");
    }

    // The settings load writes every key back; through the read-only
    // wrapper those writes go nowhere.
    FractalSettings settings;
    if (request.bNoProfile) {
        CReadOnlyProfile defaults(nullptr);
        LoadSettings(settings, defaults);
    } else if (env.pProfile != nullptr) {
        CReadOnlyProfile profile(env.pProfile);
        LoadSettings(settings, profile);
    } else {
        CQSettingsProfile user;
        if (const auto& problem = user.ReadProblem())
            err << PROGRAM
                << OneLine("warning: the profile \"" + problem->path.toStdString() + "\" cannot be read ("
                           + problem->reason.toStdString() + "); the defaults are used.")
                << '\n' << std::flush;
        CReadOnlyProfile profile(&user);
        LoadSettings(settings, profile);
    }
    ScreenMetrics screen = CLI_DEFAULT_SCREEN;
    ApplyViewFields(view, settings, screen);
    // No screen among them: the grid is chosen whole below.
    ApplyViewFields(OptionFields(request), settings, screen);
    // The grid is taken whole, never a part from each: the options' grid
    // (--screen, or --width and --height with their --pixels) over the
    // view's poster, and that over the view's screen.
    std::optional<PosterSize> poster;
    if (request.width && request.height)
        poster = PosterSize{*request.width, *request.height,
                            request.pixels.value_or(settings.SquarePixels ? PixelShape::Square : PixelShape::Stretched)};
    else if (!request.screen)
        poster = view.poster;
    if (request.screen)
        screen = *request.screen;

    // Built as the view builds its fractal: z is variable 0 and c is 1.
    auto fractal = std::make_unique<CFractal>();
    DefineIteratorVariables(fractal->m_Engine);

    if (request.bCheck) {
        const int result = fractal->m_Engine.Compile(settings.Function.c_str());
        if (result != ERR_NONE)
            return Fail(err, CLI_FAILED, FormulaProblem(request, settings.Function, result));
        out << ErrorMessage(result) << '\n' << std::flush;
        return CLI_OK;
    }

    const int compiled = ConfigureFractal(*fractal, settings);
    if (compiled != ERR_NONE)
        return Fail(err, CLI_FAILED, FormulaProblem(request, settings.Function, compiled));
    if (request.function && !IsGenericKind(settings.Type)) {
        // The other kinds draw without the formula, so the picture is what
        // was asked; the formula given is still wrong.
        CExpressionEngine engine;
        DefineIteratorVariables(engine);
        const int result = engine.Compile(request.function->c_str());
        if (result != ERR_NONE)
            err << PROGRAM << OneLine("warning: " + FormulaProblem(request, *request.function, result)
                                      + " (only the generic kinds use it)")
                << '\n' << std::flush;
    }

    // The palette is read before the render too, and a bad file stops
    // the run before anything is written. The colour options go over the
    // view's colour, and that over the profile's: --palette gives the
    // palette and its rule, --color-rule the rule alone.
    if (request.palette) {
        std::string problem;
        const std::optional<Palette> palette = CommandLinePalette(*request.palette, &problem);
        if (!palette)
            return Fail(err, CLI_BAD_USAGE, problem);
        settings.Palette = PaletteSettingText(*palette);
        settings.ColorRule = COLOR_RULE_PALETTE;
    }
    if (request.paletteRule)
        settings.ColorRule = *request.paletteRule ? COLOR_RULE_PALETTE : COLOR_RULE_PARTS;
    settings.Density = request.density.value_or(settings.Density);
    settings.Offset = request.offset.value_or(settings.Offset);
    settings.LogScale = request.logScale.value_or(settings.LogScale);
    settings.Smooth = request.smooth.value_or(settings.Smooth);
    settings.Interior = static_cast<int>(request.interior.value_or(static_cast<unsigned>(settings.Interior)));
    settings.Supersample = request.supersample.value_or(settings.Supersample);
    const int supersample = settings.Supersample;
    const ColorRule colorRule = ColorRuleOfSettings(settings);
    const std::shared_ptr<const PaletteRule>& paletteRule = colorRule.palette;
    if (const std::string unused = paletteRule ? std::string() : UnusedColourOptions(request); !unused.empty()) {
        err << PROGRAM << OneLine("warning: " + unused + " colour only with a palette (--palette or --color-rule "
                                  "palette); the colour multiplier is used")
            << '\n' << std::flush;
    }

    if (!request.video.isEmpty() || !request.frames.isEmpty()) {
        bool bUsage = false;
        const std::string problem =
            RunVideoCli(request, settings, *fractal, colorRule, videoContext, &bUsage);
        if (!problem.empty())
            return Fail(err, bUsage ? CLI_BAD_USAGE : CLI_FAILED, problem);
        out << OneLine(ArgumentBytes(request.frames.isEmpty() ? request.video : request.frames)) << '\n' << std::flush;
        return out ? CLI_OK : CLI_FAILED;
    }

    // Where the picture goes is settled before the render, so that a wrong
    // folder is told at once instead of after a long wait.
    const bool bAutomatic = request.output.isEmpty();
    const std::string outputPath = ArgumentBytes(request.output);
    std::string folderPath;
    if (bAutomatic) {
        folderPath = request.folder.isEmpty() ? CurrentFolder() : ArgumentBytes(request.folder);
    } else {
        std::error_code error;
        if (std::filesystem::is_directory(NativePath(outputPath), error))
            return Fail(err, CLI_FAILED, Quoted(outputPath) + " is a folder; --output takes a file.");
        folderPath = FolderOfOutput(outputPath);
    }
    const std::string folderProblem = FolderProblem(folderPath);
    if (!folderProblem.empty())
        return Fail(err, CLI_FAILED, folderProblem);

    const Viewport viewport = SettingsViewport(settings);
    const std::string where = "The centre " + ShortestText(settings.XPos) + ", " + ShortestText(settings.YPos)
                            + " and size " + ShortestText(settings.Size);
    const auto makeRequest = [&](const PictureGrid& grid) {
        PictureRequest made{*fractal, viewport, grid, colorRule};
        made.options.threads = request.threads;
        made.iterationLimit = settings.Iterations;
        made.deepZoom = settings.DeepZoom;
        made.exact = ExactView{settings.ExactX, settings.ExactY, settings.ExactSize};
        made.options.smooth = paletteRule && paletteRule->smooth;
        return made;
    };
    // Below the line the deep renderer draws a screen's picture on its
    // 2 halfW x 2 halfH grid, each point from its number, as a poster's:
    // the Parts' additions would stall where a double no longer moves.
    const PictureGrid deepGrid = poster ? PosterPictureGrid(viewport, poster->columns, poster->rows, poster->pixels)
                                        : PosterPictureGrid(viewport, 2 * (screen.width / 2),
                                                            2 * (screen.height / 2), PixelShape::Stretched);
    const RendererChoice choice = ChooseRenderer(makeRequest(deepGrid));
    // Anti-aliased, the picture is drawn on a grid `supersample` times as
    // fine: the poster's and the deep grid's exactly that many times their
    // columns and rows, a screen's that of a screen as many times larger
    // (whose columns and rows, rounded as the screen's are, need not be a
    // multiple: a last pixel of fewer samples is their mean).
    if (supersample > 1 && (static_cast<long long>(deepGrid.columns) * supersample > MAX_POSTER_SIDE
                               || static_cast<long long>(deepGrid.rows) * supersample > MAX_POSTER_SIDE))
        return Fail(err, CLI_BAD_USAGE, "--supersample " + std::to_string(supersample) + " would draw more than "
                                            + std::to_string(MAX_POSTER_SIDE) + " samples a side; nothing was written.");
    PictureGrid samples;
    if (choice == RendererChoice::Deep || poster)
        samples = supersample == 1 ? deepGrid
                                   : poster ? PosterPictureGrid(viewport, poster->columns * supersample,
                                                  poster->rows * supersample, poster->pixels)
                                            : PosterPictureGrid(viewport, deepGrid.columns * supersample,
                                                  deepGrid.rows * supersample, PixelShape::Stretched);
    else
        samples = ScreenPictureGrid(viewport, ScreenMetrics{screen.width * supersample, screen.height * supersample});
    PictureGrid extent;
    if (choice == RendererChoice::Deep) {
        extent = deepGrid;
    } else if (poster) {
        // Streamed row by row, a poster needs no more memory than its rows
        // in flight, so the window's cap on the pixels does not hold here.
        extent = deepGrid;
        if (!GridIsDrawable(extent))
            return Fail(err, CLI_FAILED, where + " give no picture of " + std::to_string(extent.columns) + "x"
                                             + std::to_string(extent.rows)
                                             + " pixels (the size must be above 0, every point a finite number);"
                                               " nothing was written.");
    } else {
        extent = supersample == 1 ? ScreenPictureGrid(viewport, screen) : samples;
        extent.columns = SupersampledSide(samples.columns, supersample);
        extent.rows = SupersampledSide(samples.rows, supersample);
    }
    if (!poster) {
        if (extent.columns == 0 || extent.rows == 0)
            return Fail(err, CLI_FAILED, where + " give a picture without pixels; nothing was written.");
        if (static_cast<long long>(extent.columns) * extent.rows > MAX_PICTURE_PIXELS)
            return Fail(err, CLI_FAILED, "The picture would have " + std::to_string(extent.columns) + "x"
                                             + std::to_string(extent.rows) + " pixels, more than "
                                             + std::to_string(MAX_PICTURE_PIXELS) + "; nothing was written.");
    }
    if (const char* reason = paletteRule && paletteRule->smooth ? NoSmoothFractionReason(makeRequest(samples)) : nullptr)
        err << PROGRAM << OneLine(std::string("note: ") + reason) << '\n' << std::flush;
    if (choice == RendererChoice::DoublesNotCovered)
        err << PROGRAM
            << OneLine("note: deep zoom does not cover the formula " + Quoted(settings.Function)
                       + "; the picture is drawn with doubles, which do not resolve its pixels")
            << '\n' << std::flush;
    else if (choice == RendererChoice::DoublesNotBuilt)
        err << PROGRAM << "note: " << DEEP_ZOOM_NOT_BUILT
            << "; the picture is drawn with doubles, which do not resolve its pixels\n" << std::flush;
    // A band file holds a PNG image's pieces, whatever its name.
    const PictureFormat format = request.band && !request.format ? PictureFormat::Png : CliPictureFormat(request);
    if (format == PictureFormat::Bitmap) {
        const uint64_t bytes = BitmapFileBytes(extent.columns, extent.rows, static_cast<unsigned>(request.bits));
        if (bytes > MAX_BITMAP_FILE_BYTES)
            return Fail(err, CLI_FAILED, "A bitmap of " + std::to_string(extent.columns) + "x"
                                             + std::to_string(extent.rows) + " pixels at " + std::to_string(request.bits)
                                             + " bits would take " + std::to_string(bytes) + " bytes, more than the "
                                             + std::to_string(MAX_BITMAP_FILE_BYTES)
                                             + " a bitmap file can hold; nothing was written (a PNG image, --format "
                                               "png, can be that large).");
    }

    if (format == PictureFormat::Bitmap && request.compression)
        return Fail(err, CLI_BAD_USAGE, "--compression sets the level of a PNG image; a bitmap is not compressed.");
    if (format == PictureFormat::Bitmap && request.band)
        return Fail(err, CLI_BAD_USAGE, "--band draws a band of a PNG image; give --format png.");

    // A poster's PNG image under a chosen name is kept piece by piece until
    // it is complete, so that a run started again goes on where one killed
    // stopped; a band goes into a band file. Both draw bands of rows cut
    // from the grid, which either renderer draws as it draws them in the
    // whole (the deep one over the whole's exact view and table).
    if (poster && format == PictureFormat::Png && !bAutomatic) {
        const std::vector<PngText> posterTexts = PictureTexts(FormatViewText(settings, viewport, screen, poster));
        std::string problem;
        PosterJob job;
        job.head = PngHeadBytes(extent.columns, extent.rows, posterTexts, &problem);
        if (job.head.empty())
            return Fail(err, CLI_FAILED, "cannot write " + outputPath + ": " + problem);
        PictureRequest picture = makeRequest(extent);
        CRenderProgress progress(err, env.bErrIsTerminal, env.clock);
        progress.ShowBar(extent.columns);
        job.picture = &picture;
        job.level = request.compression.value_or(PNG_DEFAULT_LEVEL);
        job.threads = request.threads > 0 ? request.threads : UsableCpuCount();
        job.digest = PosterDigest(args, job.head, job.level, paletteRule.get());
        job.observer = &progress;
        job.supersample = supersample;
        job.samples = samples;
        const SavePlan plan = PlanChosenSave(outputPath, format);
        if (!plan.ok)
            return Fail(err, CLI_FAILED, plan.error);
        problem = request.band ? RunBand(job, *request.band, request.bands, outputPath) : RunKeptPoster(job, outputPath);
        if (!problem.empty())
            return Fail(err, CLI_FAILED, problem);
        out << OneLine(plan.path) << '\n' << std::flush;
        if (!out)
            return Fail(err, CLI_FAILED, "The picture was written to " + plan.path + ", but its path could not be printed.");
        return CLI_OK;
    }

    std::string failure;
    const BitmapReport report = [&failure](const BitmapFailure& what) {
        if (failure.empty())
            failure = SaveProblem(what);
    };
    // The file is begun before the render and takes the rows as they come:
    // a target that cannot be written is told at once, and the picture is
    // never held whole.
    CWholeFile file;
    if (!BeginSave(bAutomatic, bAutomatic ? folderPath : outputPath, file, report))
        return Fail(err, CLI_FAILED, failure);
    CPictureStream stream(file, report);
    const std::vector<PngText> texts =
        format == PictureFormat::Png ? PictureTexts(FormatViewText(settings, viewport, screen, poster))
                                     : std::vector<PngText>();
    // A poster's rows are compressed in pieces on every thread; a screen's
    // picture goes through libpng's one stream, its bytes as they always
    // were.
    PngChoices png;
    png.level = request.compression.value_or(-1);
    png.bPieces = poster.has_value();
    png.threads = request.threads > 0 ? request.threads : UsableCpuCount();
    if (!stream.Begin(format, extent.columns, extent.rows, request.bits, texts, png))
        return Fail(err, CLI_FAILED, failure);

    const PictureRequest picture = makeRequest(supersample == 1 ? extent : samples);
    CRenderProgress progress(err, env.bErrIsTerminal, env.clock);
    if (poster)
        progress.ShowBar(picture.grid.columns);
    CStreamingPictureSink sink(picture.color, extent.columns, stream);
    // Only the rows of one pixel row's samples are held at a time.
    CSupersamplingSink supersampling(picture.color, picture.grid.columns, picture.grid.rows, supersample, sink);
    if (RenderAnyDepth(picture, supersample == 1 ? static_cast<IRowSink&>(sink) : supersampling, progress)
        == RenderOutcome::Refused) {
        if (choice == RendererChoice::Deep)
            return Fail(err, CLI_FAILED, where + " are a view deep zoom cannot draw (its exact texts ask for more "
                                                 "precision than it takes); nothing was written.");
        return Fail(err, CLI_FAILED, "The renderer cannot draw an iteration limit of "
                                         + std::to_string(settings.Iterations) + " (--iterations); nothing was written.");
    }
    if (!stream.Finish())
        return Fail(err, CLI_FAILED, failure.empty() ? "The picture could not be written." : failure);

    const SavePlan plan = bAutomatic ? PlanAutomaticSave(folderPath, settings.Type, settings.Constant,
                                                         settings.Function, LocalTimeNow(), format)
                                     : PlanChosenSave(outputPath, format);
    if (!plan.ok)
        return Fail(err, CLI_FAILED, plan.error);
    const std::string path = CommitSave(plan, file, report);
    if (path.empty())
        return Fail(err, CLI_FAILED, failure.empty() ? "The picture could not be written to " + plan.path + "." : failure);

    // The picture is complete and in place by now and stays; but a caller
    // that reads the path (a script) gets none, so the run has failed.
    // Escaped as the messages are: a line feed in the name must not make
    // two lines of one path.
    out << OneLine(path) << '\n' << std::flush;
    if (!out)
        return Fail(err, CLI_FAILED, "The picture was written to " + path + ", but its path could not be printed.");
    return CLI_OK;
}

int RunCli(const QStringList& args, std::ostream& out, std::ostream& err, const CliEnvironment& env)
{
    // Memory can run out in any step, the profile's read as the picture's
    // set-up: told in a line like any failure, and the file not begun or
    // given up as the steps unwind.
    try {
        return RunCliSteps(args, out, err, env);
    } catch (const std::bad_alloc&) {
        return Fail(err, CLI_FAILED, "not enough memory");
    }
}
