// The progress of a picture being drawn as one line of text, the same in
// the window's message pane and on zentavo-render's terminal:
//   "Please wait while drawing the fractal: 42%"
// and, before a deep picture's rows, its stages:
//   "Please wait while drawing the fractal: reference orbit 42%"
//   "Please wait while drawing the fractal: approximation table 42%"
// Nothing depends on the locale.
#pragma once

#include <string>

#include "render/RowSink.h"

// The share of `rowsDone` of `rows` rows in whole percent, 0 to 99: a
// picture is not done until its end says so.
int RowsPercent(long long rowsDone, long long rows);

// `text`, then the share of the rows done.
std::string RowsProgressText(const char* text, long long rowsDone, long long rows);

// `text`, then the stage (Reference or Table) and its share done, 0 to 100;
// no share when its total is not known (0).
std::string StageProgressText(const char* text, RenderStage stage, long long done, long long total);
