/*
 * Makes the image behind the view and draws pictures into it, either at once on the calling thread
 * or on a thread of its own. Both ways fill the background, put a CSampleSink over the samples and
 * the image, and hand the request to RenderAnyDepth; they differ in the observer.
 * DrawViewPicture's observer changes the status text and the cursor, while CBackgroundPicture's
 * touches no widget and leaves its progress in atomics and under a mutex. A background picture
 * owns its iterator, image and samples, which are to be taken only after its thread has ended.
 */
#include "view/PictureDrawing.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>

#include "deep/DeepRender.h"
#include "render/ProgressText.h"
#include "view/HiddenCursor.h"

namespace {

// Atomic because DrawViewPicture and the background threads both count here. A picture is counted
// before it is drawn, so a stopped one counts too.
std::atomic<long long> g_nPicturesRendered{0};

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
    // Only a reference: the function must outlive the observer, as it does in DrawViewPicture.
    const std::function<void(const char*)>& m_Status;
    // Its destructor brings the cursor back even if the drawing is left by an exception and
    // EndPicture never comes.
    CHiddenCursor m_Cursor;
};

} // namespace

QString PrepareViewImage(QImage& picture, const PictureGrid& grid, long long maxPixels,
                         const PictureAllocator& allocator)
{
    // Multiplied as long long, since 50000 x 50000 is 2500000000 pixels, more than a 32-bit int
    // holds.
    const long long pixels = static_cast<long long>(grid.columns) * grid.rows;
    if (pixels > maxPixels)
        return QStringLiteral("The picture would have %1x%2 pixels, more than %3; the previous picture stays.")
            .arg(grid.columns)
            .arg(grid.rows)
            .arg(maxPixels);
    // An image of the right size is kept with its old pixels; the drawing fills it with the
    // background first.
    if (picture.width() == grid.columns && picture.height() == grid.rows)
        return QString();
    // An empty grid leaves this image null without that being a failure, so both tests below ask
    // for pixels > 0 as well.
    QImage fresh;
    if (pixels > 0)
        fresh = allocator ? allocator(grid.columns, grid.rows) : QImage(grid.columns, grid.rows, QImage::Format_RGB32);
    if (pixels > 0 && fresh.isNull())
        return QStringLiteral("There is not enough memory for a picture of %1x%2 pixels; the previous "
                              "picture stays.")
            .arg(grid.columns)
            .arg(grid.rows);
    // Replaced only here, after every refusal, so a message always goes with an untouched previous
    // picture.
    picture = std::move(fresh);
    return QString();
}

void DrawViewPicture(const PictureRequest& request, QImage& picture, CPictureSamples& samples,
                     const std::function<void(const char*)>& status)
{
    if (!picture.isNull())
        picture.fill(VIEW_BACKGROUND);
    CSampleSink sink(samples, picture, request.color);
    CDrawingObserver observer(status);
    ++g_nPicturesRendered;
    RenderAnyDepth(request, sink, observer);
}

long long ViewPicturesRendered()
{
    return g_nPicturesRendered.load();
}

// Either reason is enough: a high limit sends a picture to the background even when the deep
// renderer is not chosen for it.
bool DrawsInBackground(const PictureRequest& request)
{
    return request.iterationLimit > CFractal::MAX_ITERATIONS || ChooseRenderer(request) == RendererChoice::Deep;
}

namespace {

// A fresh iterator that iterates as `like` does: the same kind, bound,
// constant and limit, and the same formula compiled anew, which gives the engine the
// same code and literals (a compile follows from the text alone).
std::unique_ptr<CFractal> IteratorLike(const CFractal& like)
{
    // The engine gets its variables before the formula is compiled in it. Without a compiled
    // formula in `like` that step is left out.
    auto fractal = std::make_unique<CFractal>();
    DefineIteratorVariables(fractal->m_Engine);
    fractal->SetType(like.GetType());
    fractal->SetBound(like.m_Bound);
    fractal->SetConstant(like.m_Constant);
    fractal->SetIterationLimit(like.GetIterationLimit());
    if (like.m_CompiledFunction) {
        fractal->m_CompileResult = fractal->m_Engine.Compile(like.m_CompiledFunction->c_str());
        fractal->m_CompiledFunction = like.m_CompiledFunction;
    }
    return fractal;
}

} // namespace

// The drawing's own observer: the stop and the rows done as atomics, for
// the drawing's threads and the view's to share; nothing of the window is
// touched from here.
class CBackgroundPicture::CObserver : public IRenderObserver {
public:
    explicit CObserver(CBackgroundPicture& picture) : m_Picture(picture) {}

    void BeginPicture(int rows) override
    {
        if (m_Picture.m_pWatch)
            m_Picture.m_pWatch->BeginPicture(rows);
    }
    void RowDone(int row) override
    {
        // Stored before the watch is told, so a watch that asks for RowsDone() already finds this
        // row counted.
        m_Picture.m_nRowsDone.store(row + 1);
        if (m_Picture.m_pWatch)
            m_Picture.m_pWatch->RowDone(row);
    }
    bool ShouldStop() override
    {
        // The watch is asked only while the view has not stopped the drawing.
        if (m_Picture.m_bStop.load())
            return true;
        return m_Picture.m_pWatch && m_Picture.m_pWatch->ShouldStop();
    }
    void BlockBegun(int row) override
    {
        if (m_Picture.m_pWatch)
            m_Picture.m_pWatch->BlockBegun(row);
    }
    void Stage(RenderStage stage, long long done, long long total) override
    {
        // The Glitches stage goes to the watch alone, so the progress text keeps the stage told
        // before it. The lock keeps the four fields together for ProgressText, and is released
        // before the watch is called.
        if (stage != RenderStage::Glitches) {
            const std::lock_guard<std::mutex> lock(m_Picture.m_StageMutex);
            m_Picture.m_Stage = StageDone{true, stage, done, total};
        }
        if (m_Picture.m_pWatch)
            m_Picture.m_pWatch->Stage(stage, done, total);
    }
    void EndPicture() override
    {
        if (m_Picture.m_pWatch)
            m_Picture.m_pWatch->EndPicture();
    }

private:
    using StageDone = CBackgroundPicture::StageDone;
    CBackgroundPicture& m_Picture;
};

// The members' order matters: the request is made for this object's own iterator, so m_pFractal is
// declared, and so built, before m_Request. Both are made on the caller's thread, and neither
// `like` nor `request` is used once the constructor is done.
CBackgroundPicture::CBackgroundPicture(const CFractal& like, const PictureRequestFor& request, QImage image,
                                       CPictureSamples samples, IRenderObserver* watch)
    : m_pFractal(IteratorLike(like)),
      m_Request(request(*m_pFractal)),
      m_Image(std::move(image)),
      m_Samples(std::move(samples)),
      m_pWatch(watch)
{
}

CBackgroundPicture::~CBackgroundPicture()
{
    // Asked to stop first, or the wait would last for the rest of the picture.
    Cancel();
    Wait();
}

void CBackgroundPicture::Start(QObject* context, std::function<void()> ended)
{
    m_Thread = std::thread([this, context, ended = std::move(ended)] {
        // The image, the samples and the outcome are final once this returns, before `ended` is
        // queued.
        Draw();
        // Queued for the context's thread; Qt drops it with the context.
        QMetaObject::invokeMethod(context, ended, Qt::QueuedConnection);
    });
}

void CBackgroundPicture::Wait()
{
    // After one join the thread is no longer joinable, so the owner may wait and the destructor
    // may wait again.
    if (m_Thread.joinable())
        m_Thread.join();
}

void CBackgroundPicture::Draw()
{
    // Rows that a stopped drawing does not reach stay in the background colour.
    if (!m_Image.isNull())
        m_Image.fill(VIEW_BACKGROUND);
    CSampleSink sink(m_Samples, m_Image, m_Request.color);
    CObserver observer(*this);
    ++g_nPicturesRendered;
    m_Outcome = RenderAnyDepth(m_Request, sink, observer);
}

QString CBackgroundPicture::ProgressText() const
{
    // Read once, so that the choice of text and the number in it agree while the drawing goes on.
    const int rowsDone = RowsDone();
    StageDone stage;
    {
        // Only the copy is made under the lock; the drawing's thread need not wait while the text
        // is put together.
        const std::lock_guard<std::mutex> lock(m_StageMutex);
        stage = m_Stage;
    }
    // With no row done and a stage told, the text names the stage; from the first row on, or when
    // no stage was told, it gives the rows, such as 120 done of 480.
    if (rowsDone == 0 && stage.bTold)
        return QString::fromStdString(StageProgressText(STATUS_DRAWING, stage.stage, stage.done, stage.total));
    return QString::fromStdString(RowsProgressText(STATUS_DRAWING, rowsDone, m_Request.grid.rows));
}
