#include "picture/SavePicture.h"

#include <cerrno>

#include "picture/AutoSavePath.h"
#include "picture/PictureStream.h"

SavePlan PlanChosenSave(const std::string& path, PictureFormat format)
{
    SavePlan plan;
    plan.ok = true;
    plan.path = path;
    plan.format = format;
    return plan;
}

namespace {

// What the automatic names are made of, for the next free name when one is
// taken.
SavePlan AutomaticPlan(const std::string& folder, int type, const CComplex& constant, const std::string& function,
                       const std::tm& localTime, PictureFormat format)
{
    SavePlan plan;
    plan.format = format;
    plan.automatic = true;
    plan.folder = folder;
    plan.type = type;
    plan.constant = constant;
    plan.function = function;
    plan.time = localTime;
    return plan;
}

} // namespace

SavePlan PlanAutomaticSave(const std::string& folder, int type, const CComplex& constant,
                           const std::string& function, const std::tm& localTime, PictureFormat format)
{
    SavePlan plan = AutomaticPlan(folder, type, constant, function, localTime, format);
    const AutoSavePathResult name = MakeAutoSavePath(folder, type, constant, function, localTime, format);
    plan.ok = name.ok;
    plan.error = name.error;
    plan.path = name.path;
    return plan;
}

namespace {

// Whether the failure is another save having taken `path` just now.
bool NameWasTaken(const BitmapFailure& failure, const std::string& path)
{
    return failure.step == STEP_CREATEFILE && failure.error == EEXIST && failure.path == path;
}

// Moves `path` on to the next free automatic name; false, with the failure
// set, when there is none.
bool NextAutomaticName(const SavePlan& plan, std::string& path, BitmapFailure& failure)
{
    const AutoSavePathResult next =
        MakeAutoSavePath(plan.folder, plan.type, plan.constant, plan.function, plan.time, plan.format);
    if (!next.ok) {
        failure = BitmapFailure{STEP_CREATEFILE, path, next.error, 0};
        return false;
    }
    path = next.path;
    return true;
}

// Puts the written file under `path` or, when another save has taken that
// name, under the next free automatic name: the file is written once and
// only its name tried again.
std::string CommitUnderAutomaticName(CWholeFile& file, std::string path, const SavePlan& plan,
                                     const BitmapReport& report)
{
    constexpr int MAX_ATTEMPTS = 100;
    BitmapFailure failure;
    file.SetReport([&](const BitmapFailure& what) { failure = what; });
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        failure = BitmapFailure{};
        if (file.CommitAs(path))
            return path;
        if (!NameWasTaken(failure, path))
            break;
        if (!NextAutomaticName(plan, path, failure))
            break;
    }
    file.Abandon();
    if (report)
        report(failure);
    return std::string();
}

} // namespace

bool BeginSave(bool automatic, const std::string& pathOrFolder, CWholeFile& file, const BitmapReport& report)
{
    return automatic ? file.BeginInFolder(pathOrFolder, report)
                     : file.Begin(pathOrFolder, ExistingFile::Replace, report);
}

std::string CommitSave(const SavePlan& plan, CWholeFile& file, const BitmapReport& report)
{
    if (plan.automatic)
        return CommitUnderAutomaticName(file, plan.path, plan, report);
    file.SetReport(report);
    return file.Commit() ? plan.path : std::string();
}

std::string SaveHeldPicture(const SavePlan& plan, const HeldPicture& picture, int bitsPerPixel,
                            const BitmapReport& report)
{
    const BitmapReport named = [&plan, &report](const BitmapFailure& what) {
        if (!report)
            return;
        BitmapFailure failure = what;
        if (failure.step != STEP_GETOBJECT && (failure.path.empty() || (plan.automatic && failure.path == plan.folder)))
            failure.path = plan.path;
        report(failure);
    };
    const bool png = plan.format == PictureFormat::Png;
    // What the picture cannot be is told before any file is begun.
    BitmapInfoBlock shape;
    const BitmapProperties properties{picture.areaWidth, picture.areaHeight, 1,
                                      static_cast<uint16_t>(png ? 24 : bitsPerPixel)};
    if (!BuildBitmapInfo(properties, &shape, named))
        return std::string();
    if (png) {
        const std::string problem = PngProblem(picture.areaWidth, picture.areaHeight, plan.texts);
        if (!problem.empty()) {
            named(BitmapFailure{STEP_ENCODEPNG, "", problem, 0});
            return std::string();
        }
    }
    CWholeFile file;
    if (!BeginSave(plan.automatic, plan.automatic ? plan.folder : plan.path, file, named))
        return std::string();
    CPictureStream stream(file, named);
    if (!stream.Begin(plan.format, picture.areaWidth, picture.areaHeight, bitsPerPixel, plan.texts)
        || !StreamHeldPicture(picture, stream) || !stream.Finish())
        return std::string();
    return CommitSave(plan, file, named);
}
