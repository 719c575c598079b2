/*
 * Copies a picture from memory into a stream, one row of the area at a time, cropping it or
 * padding it with the fill colour as needed. Each 32-bit word is split into blue, green and red
 * bytes.
 */
#include "picture/HeldPicture.h"

bool StreamHeldPicture(const HeldPicture& picture, IRowStream& stream)
{
    const std::size_t stride = picture.stride != 0 ? picture.stride
                                                   : static_cast<std::size_t>(picture.width > 0 ? picture.width : 0);
    const std::size_t bytesPerPixel = stream.BytesPerPixel();
    // A null picture gives 0, so the whole area is filled. A picture 100 wide in an area 80 wide
    // gives 80.
    const int shown = picture.pixels == nullptr ? 0 : (picture.width < picture.areaWidth ? picture.width : picture.areaWidth);
    for (int row = 0; row < picture.areaHeight; ++row) {
        // Every pixel byte is written below, the fourth at 32 bits too.
        uint8_t* out = stream.WholeRow(row);
        if (out == nullptr)
            return false;
        // Below the picture there is no source row, and no pointer past its pixels is formed.
        const uint32_t* in = row < picture.height ? picture.pixels + static_cast<std::size_t>(row) * stride : nullptr;
        const int fromPicture = in != nullptr ? shown : 0;
        for (int x = 0; x < picture.areaWidth; ++x) {
            const uint32_t rgb = x < fromPicture ? in[x] : picture.fill;
            out[0] = static_cast<uint8_t>(rgb);        // blue
            out[1] = static_cast<uint8_t>(rgb >> 8);   // green
            out[2] = static_cast<uint8_t>(rgb >> 16);  // red
            if (bytesPerPixel == 4)
                out[3] = 0;
            out += bytesPerPixel;
        }
    }
    return true;
}
