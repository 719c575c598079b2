#include "view/PictureDrawing.h"

#include "deep/DeepRender.h"
#include "view/HiddenCursor.h"
#include "view/ImageSink.h"

namespace {

// What the window shows while a picture is drawn: the wait text with the
// cursor hidden, then the cursor back and "Ready".
class CDrawingObserver : public IRenderObserver {
public:
    explicit CDrawingObserver(const std::function<void(const char*)>& status) : m_Status(status) {}

    void BeginPicture(int) override
    {
        m_Status(STATUS_DRAWING);
        m_Cursor.Hide();
    }
    void EndPicture() override
    {
        m_Cursor.Show();
        m_Status(STATUS_READY);
    }

private:
    const std::function<void(const char*)>& m_Status;
    CHiddenCursor m_Cursor;
};

} // namespace

QString PrepareViewImage(QImage& picture, const PictureGrid& grid, long long maxPixels,
                         const PictureAllocator& allocator)
{
    const long long pixels = static_cast<long long>(grid.columns) * grid.rows;
    if (pixels > maxPixels)
        return QStringLiteral("The picture would have %1x%2 pixels, more than %3; the previous picture stays.")
            .arg(grid.columns)
            .arg(grid.rows)
            .arg(maxPixels);
    if (picture.width() == grid.columns && picture.height() == grid.rows)
        return QString();
    QImage fresh;
    if (pixels > 0)
        fresh = allocator ? allocator(grid.columns, grid.rows) : QImage(grid.columns, grid.rows, QImage::Format_RGB32);
    if (pixels > 0 && fresh.isNull())
        return QStringLiteral("There is not enough memory for a picture of %1x%2 pixels; the previous "
                              "picture stays.")
            .arg(grid.columns)
            .arg(grid.rows);
    picture = std::move(fresh);
    return QString();
}

void DrawViewPicture(const PictureRequest& request, QImage& picture, const std::function<void(const char*)>& status)
{
    if (!picture.isNull())
        picture.fill(VIEW_BACKGROUND);
    CImageSink sink(picture, request.color);
    CDrawingObserver observer(status);
    RenderAnyDepth(request, sink, observer);
}
