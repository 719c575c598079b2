// The fast drawing loop behind RenderPicture: every core, several points
// per instruction, the same counts as RenderPicturePlain.
#pragma once

#include "render/PictureRequest.h"

// More threads than this would only cost memory and start-up.
inline constexpr int MAX_RENDER_THREADS = 256;

// The picture of RenderPicture by the fast renderer on options.threads
// threads (0 for one per CPU the process may use, UsableCpuCount), whatever
// options.fast says. Where the memory for it is not there, the plain loop
// draws the rows still missing.
RenderOutcome RenderPictureFast(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer);
