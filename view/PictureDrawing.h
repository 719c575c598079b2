// The view's picture: the image that backs the widget, made for a grid or
// refused, and drawn by the core renderer with the window's status texts
// and hidden cursor.
#pragma once

#include <QImage>
#include <QString>

#include <functional>

#include "render/PictureRequest.h"

// What an erased view shows: the window colour of a plain view.
inline constexpr QRgb VIEW_BACKGROUND = 0xFFFFFFFF;

// How a new picture's image is made; a null image means there was no
// memory for it.
using PictureAllocator = std::function<QImage(int columns, int rows)>;

// Makes `picture` the size of the grid (a new image from `allocator`, or a
// QImage of that size when it is empty, unless it has the size already),
// and gives an empty text; or leaves it as it is and gives the message
// that says why not: more than `maxPixels` pixels, or no memory.
QString PrepareViewImage(QImage& picture, const PictureGrid& grid, long long maxPixels,
                         const PictureAllocator& allocator);

// Draws the request into `picture`, the grid's size, over the background:
// the wait text with the cursor hidden, the rows, then the cursor back
// and "Ready", the texts going to `status`.
void DrawViewPicture(const PictureRequest& request, QImage& picture, const std::function<void(const char*)>& status);
