// The file formats a picture can be saved in. A bitmap is the program's
// own format, and the default everywhere; a PNG image holds the same
// pixels, compressed, with the view's settings as text.
#pragma once

enum class PictureFormat {
    Bitmap,  // ".bmp"
    Png,     // ".png"
};

// The file-name ending of the format, the dot included.
inline const char* PictureExtension(PictureFormat format)
{
    return format == PictureFormat::Png ? ".png" : ".bmp";
}
