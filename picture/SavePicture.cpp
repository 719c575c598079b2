#include "picture/SavePicture.h"

#include <cerrno>

#include "picture/AutoSavePath.h"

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

// One file of the plan's format at `path`.
bool WriteInFormat(const SavePlan& plan, const std::string& path, IBitmapSource& source, const BitmapReport& report,
                   ExistingFile existing)
{
    if (plan.format == PictureFormat::Png)
        return SavePngFile(path, source, plan.texts, report, existing);
    return SaveBitmapFile(path, source, report, existing);
}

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

std::string SaveUnderAutomaticName(std::string path, const SavePlan& plan, IBitmapSource& source,
                                   const BitmapReport& report)
{
    // Enough for a burst of saves racing for one name; a folder where names
    // keep vanishing under us ends with the last failure instead of a hang.
    constexpr int MAX_ATTEMPTS = 100;
    BitmapFailure failure;
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        bool failed = false;
        const BitmapReport keep = [&](const BitmapFailure& what) {
            failure = what;
            failed = true;
        };
        if (WriteInFormat(plan, path, source, keep, ExistingFile::Keep))
            return path;
        if (!failed || !NameWasTaken(failure, path))
            break;
        if (!NextAutomaticName(plan, path, failure))
            break;
    }
    if (report)
        report(failure);
    return std::string();
}

} // namespace

std::string SavePicture(const SavePlan& plan, IBitmapSource& source, const BitmapReport& report)
{
    if (plan.automatic)
        return SaveUnderAutomaticName(plan.path, plan, source, report);
    return WriteInFormat(plan, plan.path, source, report, ExistingFile::Replace) ? plan.path : std::string();
}

std::string SaveUnderAutoSavePath(std::string path, const std::string& folder, int type,
                                  const CComplex& constant, const std::string& function,
                                  const std::tm& localTime, IBitmapSource& source,
                                  const BitmapReport& report)
{
    SavePlan plan = AutomaticPlan(folder, type, constant, function, localTime, PictureFormat::Bitmap);
    plan.ok = true;
    return SaveUnderAutomaticName(std::move(path), plan, source, report);
}

namespace {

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
