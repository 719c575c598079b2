// The view's picture: the image that backs the widget, made for a grid or
// refused, and drawn by the core renderer with the window's status texts
// and hidden cursor.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "render/PictureRequest.h"
#include "view/PictureSamples.h"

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

// Draws the request into `picture`, the samples' pixels, over the
// background, keeping the counts in `samples` (made for the request's
// grid): the wait text with the cursor hidden, the rows, then the cursor
// back and "Ready", the texts going to `status`.
void DrawViewPicture(const PictureRequest& request, QImage& picture, CPictureSamples& samples,
                     const std::function<void(const char*)>& status);

// How many pictures the window has had the renderers draw (of its own
// and off its thread), so that a test can tell a picture coloured again
// from one drawn again.
long long ViewPicturesRendered();

// The status text of a picture drawn off the user-interface thread whose
// drawing was stopped before it was ready.
inline constexpr const char* STATUS_STOPPED = "Drawing stopped; the previous picture stays";

// Whether the window draws the request off its user-interface thread: a
// picture with a limit above CFractal::MAX_ITERATIONS, or one the deep
// renderer draws. Every other picture is drawn by DrawViewPicture.
bool DrawsInBackground(const PictureRequest& request);

// The request of a picture for a given iterator, so that a picture drawn
// off the user-interface thread gets the view's request for an iterator of
// its own.
using PictureRequestFor = std::function<PictureRequest(CFractal& fractal)>;

// A picture drawn on a thread of its own into an image of its own, with an
// iterator set up as the view's was when it was asked for: the view goes on
// taking moves and settings while it is drawn, and shows it only once it is
// whole. `watch`, when there is one, sees every block and row as the
// drawing's own observer does (tests), from the drawing's threads.
class CBackgroundPicture {
public:
    // `samples` are made for the request's grid.
    CBackgroundPicture(const CFractal& like, const PictureRequestFor& request, QImage image, CPictureSamples samples,
                       IRenderObserver* watch = nullptr);
    // Stops the drawing and waits for its thread.
    ~CBackgroundPicture();
    CBackgroundPicture(const CBackgroundPicture&) = delete;
    CBackgroundPicture& operator=(const CBackgroundPicture&) = delete;

    // Starts the thread; `ended` runs on `context`'s thread once the drawing
    // has ended, whole or stopped, unless `context` is gone by then. The
    // context must outlive this object, which waits for the thread.
    void Start(QObject* context, std::function<void()> ended);
    // Asks the drawing to stop: no block of work begins after this returns.
    void Cancel() { m_bStop.store(true); }
    bool Cancelled() const { return m_bStop.load(); }
    // Waits for the thread (once `ended` has come, at once).
    void Wait();

    const PictureRequest& Request() const { return m_Request; }
    // The rows the sink has taken so far, of Request().grid.rows.
    int RowsDone() const { return m_nRowsDone.load(); }
    // The message pane's text meanwhile: the wait text with the share of
    // the rows done, or before the first row the stage a deep picture is
    // at, as zentavo-render shows them (render/ProgressText.h).
    QString ProgressText() const;
    // Once ended: how the drawing went, and its image.
    RenderOutcome Outcome() const { return m_Outcome; }
    QImage TakeImage() { return std::move(m_Image); }
    CPictureSamples TakeSamples() { return std::move(m_Samples); }

private:
    class CObserver;
    void Draw();

    std::unique_ptr<CFractal> m_pFractal;
    PictureRequest m_Request;
    QImage m_Image;
    CPictureSamples m_Samples;
    IRenderObserver* m_pWatch;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nRowsDone{0};
    // The last stage told, from the drawing's thread.
    struct StageDone {
        bool bTold = false;
        RenderStage stage = RenderStage::Reference;
        long long done = 0;
        long long total = 0;
    };
    mutable std::mutex m_StageMutex;
    StageDone m_Stage;
    RenderOutcome m_Outcome = RenderOutcome::Stopped;
    std::thread m_Thread;
};
