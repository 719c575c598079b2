#include "picture/SavePicture.h"

#include <cerrno>

#include "picture/AutoSavePath.h"

SavePlan PlanChosenSave(const std::string& path)
{
    SavePlan plan;
    plan.ok = true;
    plan.path = path;
    return plan;
}

SavePlan PlanAutomaticSave(const std::string& folder, int type, const CComplex& constant,
                           const std::string& function, const std::tm& localTime)
{
    SavePlan plan;
    const AutoSavePathResult name = MakeAutoSavePath(folder, type, constant, function, localTime);
    plan.ok = name.ok;
    plan.error = name.error;
    plan.path = name.path;
    plan.automatic = true;
    plan.folder = folder;
    plan.type = type;
    plan.constant = constant;
    plan.function = function;
    plan.time = localTime;
    return plan;
}

std::string SavePicture(const SavePlan& plan, IBitmapSource& source, const BitmapReport& report)
{
    if (plan.automatic)
        return SaveUnderAutoSavePath(plan.path, plan.folder, plan.type, plan.constant, plan.function,
                                     plan.time, source, report);
    return SaveBitmapFile(plan.path, source, report, ExistingFile::Replace) ? plan.path : std::string();
}

std::string SaveUnderAutoSavePath(std::string path, const std::string& folder, int type,
                                  const CComplex& constant, const std::string& function,
                                  const std::tm& localTime, IBitmapSource& source,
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
        if (SaveBitmapFile(path, source, keep, ExistingFile::Keep))
            return path;
        if (!failed || failure.step != STEP_CREATEFILE || failure.error != EEXIST || failure.path != path)
            break;
        const AutoSavePathResult next = MakeAutoSavePath(folder, type, constant, function, localTime);
        if (!next.ok) {
            failure = BitmapFailure{STEP_CREATEFILE, path, next.error, 0};
            break;
        }
        path = next.path;
    }
    if (report)
        report(failure);
    return std::string();
}
