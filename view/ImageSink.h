// The renderer's row sink over the view's backing image.
#pragma once

#include <QImage>

#include "render/ColorRule.h"

// Colours each row into the image's line of that row. The image is the
// size of the grid; pixels outside it are clipped, as a window clips.
class CImageSink : public CColoringRowSink {
public:
    CImageSink(QImage& image, const ColorRule& rule);

    void TakeColors(int row, const uint32_t* colorrefs, int count) override;

private:
    QImage& m_Image;
};
