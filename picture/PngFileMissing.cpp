// The PNG encoder of a build without libpng (a core built for another
// system): every PNG save fails with this reason, and bitmaps still work.
#include "picture/PngFile.h"

bool EncodePng(const BitmapInfoBlock&, const uint8_t*, const std::vector<PngText>&, std::vector<uint8_t>* out,
               std::string* reason)
{
    out->clear();
    *reason = "this build of Zentavo writes no PNG images (it was built without libpng)";
    return false;
}
