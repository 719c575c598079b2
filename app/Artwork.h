// The program's own pictures, drawn in code: the three toolbar images and
// the icons of the window and of the document type.
#pragma once

#include <QIcon>
#include <QImage>

// 16 x 15 toolbar images: a floppy disk, a printer, a yellow question mark.
QImage DrawSaveImage();
QImage DrawPrintImage();
QImage DrawAboutImage();

// The program's icon (a Mandelbrot silhouette on a dark blue tile) and the
// document type's icon (the same picture on a sheet of paper), square, of
// `side` pixels.
QImage DrawAppIcon(int side);
QImage DrawDocumentIcon(int side);

// The window icon at the sizes a desktop asks for.
QIcon AppIcon();
