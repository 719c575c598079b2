// The save policy of a picture, one for the window and the command-line
// renderer: a path the user chose replaces what is there (the user was
// asked); an automatic name never replaces a file, and a name another save
// takes first moves the picture on to the next free automatic name. The
// path is settled before the picture is drawn or captured, so that a bad
// folder is told at once; the one failure of the write goes to the report.
// Every picture goes the same way: its file begun (BeginSave), its rows
// pushed through a picture stream, the file committed (CommitSave).
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "expr/Complex.h"
#include "picture/BitmapFormat.h"
#include "picture/HeldPicture.h"
#include "picture/PictureFormat.h"
#include "picture/PngFile.h"
#include "picture/WholeFile.h"

// Where a save goes, settled before the picture is drawn or captured.
struct SavePlan {
    bool ok = false;
    std::string error;  // when not ok: one line for the user
    std::string path;   // when ok
    bool automatic = false;
    PictureFormat format = PictureFormat::Bitmap;
    // The text chunks of a PNG image (a bitmap has no room for them).
    std::vector<PngText> texts;
    // What the automatic name is made of, for the next free name.
    std::string folder;
    int type = 0;
    CComplex constant;
    std::string function;
    std::tm time{};
};

// A file the user chose: written over whatever is there.
SavePlan PlanChosenSave(const std::string& path, PictureFormat format = PictureFormat::Bitmap);

// An automatic name in `folder` (MakeAutoSavePath); not ok, with the
// message, when the folder leaves no room for a name.
SavePlan PlanAutomaticSave(const std::string& folder, int type, const CComplex& constant,
                           const std::string& function, const std::tm& localTime,
                           PictureFormat format = PictureFormat::Bitmap);

// A picture written into its file while it is drawn: the file is begun
// before the picture is (for a chosen path, which is checked at once, or
// in the automatic folder, the name to come), and put in place by
// CommitSave once complete, as the plan made then says.
bool BeginSave(bool automatic, const std::string& pathOrFolder, CWholeFile& file, const BitmapReport& report);
// The path written, or an empty text once the one failure has gone to
// `report`; nothing of the file stays then.
std::string CommitSave(const SavePlan& plan, CWholeFile& file, const BitmapReport& report);

// The whole save of a picture held in memory (the window's), through the
// same steps: the file begun as the plan says, the rows through the
// plan's format (a bitmap at `bitsPerPixel`, 24 or 32), the file put in
// place by CommitSave. Every failure but the picture's own shape
// ("GetObject") names the picture's file, the plan's path. Returns the
// path written, or an empty text once the one failure has gone to `report`.
std::string SaveHeldPicture(const SavePlan& plan, const HeldPicture& picture, int bitsPerPixel,
                            const BitmapReport& report);
