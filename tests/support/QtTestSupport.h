// Helpers shared by the test programs that run real widgets: the reference
// picture of the core's plain loop, picture comparison, and driving modal
// widgets that block in their own event loop.
#pragma once

#include <QImage>

#include <functional>
#include <string>

#include "render/Renderer.h"

class QWidget;

// The picture the core's plain loop draws for g_Settings' kind, bound,
// constant, formula and colour, at `viewport` on `metrics`: a CFractal of
// its own, set up as the view sets up its own. Null when the grid is empty.
QImage ReferencePicture(const Viewport& viewport, const ScreenMetrics& metrics);

// Empty when `actual` shows all of `expected` at its top left (RGB only);
// otherwise why not, or where and how the first pixel differs.
std::string CompareTopLeft(const QImage& expected, const QImage& actual);

// As CompareTopLeft, but only where the two overlap: for a picture larger
// than the window that shows its top left part.
std::string CompareOverlap(const QImage& expected, const QImage& actual);

// Calls `answer` with the first visible modal widget that inherits
// `className`; gives up after a few seconds, closing whatever modal widget
// is open so that the test cannot hang.
void WhenModal(const char* className, std::function<void(QWidget*)> answer);
