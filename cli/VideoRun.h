// zentavo-render's zoom videos: the video of --video, the frames of
// --frames and the encoding of --encode, each through video/ZoomVideo.h
// with the progress on the terminal.
#pragma once

#include <ostream>
#include <string>

#include "cli/CliOptions.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"
#include "render/ColorRule.h"

struct VideoCliContext {
    std::ostream* err = nullptr;
    bool bErrIsTerminal = false;
    std::function<double()> clock;
};

// Whether this build makes videos (it has libavcodec).
bool CliHasVideo();

// --encode: the failure in a line (and *bUsage for a fault of the command
// line), or empty.
std::string RunEncodeCli(const CliRequest& request, const VideoCliContext& context, bool* bUsage);

// --video or --frames, from `settings` (the start view and the rest) to
// the view of --to, drawn with `fractal` (configured) and `color`.
std::string RunVideoCli(const CliRequest& request, const FractalSettings& settings, CFractal& fractal,
                        const ColorRule& color, const VideoCliContext& context, bool* bUsage);
