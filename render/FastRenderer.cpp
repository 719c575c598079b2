// Rows are computed by worker threads and handed to the sink in order, from
// the calling thread only: sinks are not thread-safe, and the picture still
// appears from the top down. Each worker takes the next row not yet taken,
// so slow rows spread over the threads. A row goes into one of a few ring
// slots per thread; a worker waits only when the caller has not yet drawn
// the row that last used its slot.
//
// The grid's coordinates are the repeated additions of the plain loop,
// computed once for all rows (x) and all columns (y). In a loop the plain
// rule would never end, the additions stop moving: the remaining columns
// (rows) repeat the last point, so they are copied, not computed again.
#include "render/FastRenderer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "render/EscapeThreshold.h"
#include "render/FastKernels.h"
#include "render/WorkerPool.h"

namespace {

// Rows in the ring per thread. A slot holds a row of counts, one byte per
// pixel, a quarter of a row of colours: the ring can run this far ahead of
// a thread that the system has paused, or of the caller while it writes
// the file, and only then must the others wait (16 rows a thread let the
// workers wait some 2-4% of the time on two CPUs). Fewer where many threads
// draw a wide picture, so that the ring stays within RING_BYTES.
constexpr int SLOTS_PER_THREAD = 64;
constexpr int MIN_SLOTS_PER_THREAD = 16;
constexpr long long RING_BYTES = 32ll << 20;

int RingRows(int threads, int columns)
{
    const long long wanted = static_cast<long long>(threads) * SLOTS_PER_THREAD;
    const long long fits = RING_BYTES / (columns > 0 ? columns : 1);
    const long long least = static_cast<long long>(threads) * MIN_SLOTS_PER_THREAD;
    return static_cast<int>(wanted < fits ? wanted : (fits > least ? fits : least));
}

std::vector<double> GridAxis(double start, double end, double step, int cap)
{
    std::vector<double> values(static_cast<size_t>(CountGridSteps(start, end, step, cap)));
    double v = start;
    for (double& value : values) {
        value = v;
        v += step;
    }
    return values;
}

// Leading values that differ from their predecessor: after the first
// repeat, the additions are stuck and every later value is the same. The
// bits are compared, so that 0 and -0 would count as different points.
int DistinctPrefix(const std::vector<double>& values)
{
    for (size_t k = 1; k < values.size(); ++k)
        if (std::memcmp(&values[k], &values[k - 1], sizeof(double)) == 0)
            return static_cast<int>(k);
    return static_cast<int>(values.size());
}

struct Picture {
    std::vector<double> xs;
    std::vector<double> ys;
    int columns = 0;        // xs.size()
    int rows = 0;           // ys.size()
    int distinctColumns = 0;
    int distinctRows = 0;
    RowTask base;           // everything but the row's y
    int color = 0;
    RowKernelFn kernel = nullptr;
};

// Per-thread memory, allocated once for the picture.
struct Worker {
    std::unique_ptr<KernelScratch> scratch;
    std::vector<int> counts;
    std::condition_variable wakeUp;
    explicit Worker(int columns) : scratch(new KernelScratch), counts(static_cast<size_t>(columns)) {}
};

// Counts are -1 to 199: a byte each, -1 as 255.
using PackedCount = uint8_t;

void ComputeRow(const Picture& picture, int row, Worker& worker, PackedCount* packed)
{
    RowTask task = picture.base;
    task.y = picture.ys[static_cast<size_t>(row)];
    const int* counts = worker.counts.data();
    picture.kernel(task, *worker.scratch, worker.counts.data());
    // Locals, not members: a byte store may alias anything, and reloading
    // the count and the buffer at every pixel keeps the loop from running
    // many pixels at a time.
    const int n = picture.distinctColumns;
    for (int k = 0; k < n; ++k)
        packed[k] = static_cast<PackedCount>(counts[k]);
}

// The colour of every packed count, and the row of colours the sink gets.
class Colorizer {
public:
    explicit Colorizer(const Picture& picture)
        : m_Picture(picture), m_Colors(static_cast<size_t>(picture.columns))
    {
        for (int packed = 0; packed < 256; ++packed)
            m_Table[packed] = ColorForCount(static_cast<int8_t>(packed) == -1 ? -1 : packed, picture.color);
    }

    // Colours a row; the columns past the distinct ones repeat the last.
    // Runs of one count, wide areas outside or inside the set, take a
    // colour per run of RUN pixels instead of one look-up each.
    const uint32_t* Row(const PackedCount* packed)
    {
        constexpr int RUN = 16;
        const int n = m_Picture.distinctColumns;
        uint32_t* colors = m_Colors.data();
        int k = 0;
        for (; k + RUN <= n; k += RUN) {
            uint64_t half[2];
            std::memcpy(half, packed + k, sizeof half);
            const uint64_t same = 0x0101010101010101ull * packed[k];
            if (half[0] == same && half[1] == same) {
                const uint32_t color = m_Table[packed[k]];
                for (int j = 0; j < RUN; ++j)
                    colors[k + j] = color;
            } else {
                for (int j = 0; j < RUN; ++j)
                    colors[k + j] = m_Table[packed[k + j]];
            }
        }
        for (; k < n; ++k)
            colors[k] = m_Table[packed[k]];
        std::fill(m_Colors.begin() + n, m_Colors.end(), m_Colors[static_cast<size_t>(n - 1)]);
        return m_Colors.data();
    }

    const std::vector<uint32_t>& Last() const { return m_Colors; }

private:
    const Picture& m_Picture;
    uint32_t m_Table[256];
    std::vector<uint32_t> m_Colors;
};

class RowPipeline {
public:
    // threads counts the caller, which computes rows as well.
    RowPipeline(const Picture& picture, int threads)
        : m_Picture(picture),
          m_SlotCount(RingRows(threads, picture.columns)),
          m_Buffers(static_cast<size_t>(m_SlotCount) * picture.columns),
          m_Colorizer(picture),
          m_SlotRow(static_cast<size_t>(m_SlotCount), -1),
          m_SlotWaiter(static_cast<size_t>(m_SlotCount), nullptr)
    {
        for (int t = 0; t < threads; ++t)
            m_Workers.emplace_back(picture.columns);
        m_CallerWorker = &m_Workers.back();
    }

    // Draws every distinct row; false when another picture has the threads.
    bool Run(IPixelSink& sink)
    {
        CWorkerPool* pool = CWorkerPool::TryLock();
        if (!pool)
            return false;  // another picture has the threads
        // Every worker but the last runs on a pool thread; the last is the caller's.
        const int started = pool->Start(&RowPipeline::WorkEntry, this, static_cast<int>(m_Workers.size()) - 1);
        try {
            Deliver(sink);
        } catch (...) {
            // A sink that throws: let the workers run out before the
            // exception leaves, so that no thread works on a dead picture.
            Stop();
            if (started > 0)
                pool->Wait();
            pool->Unlock();
            throw;
        }
        if (started > 0)
            pool->Wait();
        pool->Unlock();
        return true;
    }

    // The colours of the last row drawn.
    const std::vector<uint32_t>& LastRow() const { return m_Colorizer.Last(); }

private:
    // The caller draws the rows in order. While the next one is not ready
    // it computes a row itself, one whose slot is already free, and sleeps
    // only when there is none.
    void Deliver(IPixelSink& sink)
    {
        for (int row = 0; row < m_Picture.distinctRows; ++row) {
            const size_t slot = static_cast<size_t>(row % m_SlotCount);
            for (;;) {
                {
                    std::unique_lock<std::mutex> lock(m_Mutex);
                    if (m_SlotRow[slot] == row)
                        break;
                }
                // Rows below row + m_SlotCount have their slots free.
                int own = m_NextRow.load();
                while (own < m_Picture.distinctRows && own < row + m_SlotCount
                    && !m_NextRow.compare_exchange_weak(own, own + 1)) {
                }
                if (own < m_Picture.distinctRows && own < row + m_SlotCount) {
                    Compute(own, *m_CallerWorker);
                    continue;
                }
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_CallerWaitsFor = row;
                m_CallerWakes.wait(lock, [&] { return m_SlotRow[slot] == row; });
                m_CallerWaitsFor = -1;
                break;
            }
            sink.SetRow(row, m_Colorizer.Row(Slot(slot)), m_Picture.columns);
            std::condition_variable* waiter = nullptr;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_SlotRow[slot] = -1;
                m_Drawn = row + 1;
                waiter = m_SlotWaiter[slot];
                m_SlotWaiter[slot] = nullptr;
            }
            if (waiter)
                waiter->notify_one();
        }
    }

    // Computes a row into its slot, whose previous row has been drawn.
    void Compute(int row, Worker& worker)
    {
        const size_t slot = static_cast<size_t>(row % m_SlotCount);
        ComputeRow(m_Picture, row, worker, Slot(slot));
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_SlotRow[slot] = row;
            wake = m_CallerWaitsFor == row;
        }
        if (wake)
            m_CallerWakes.notify_one();
    }

    void Stop()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_NextRow = m_Picture.distinctRows;
        m_Drawn = m_Picture.distinctRows;
        for (std::condition_variable*& waiter : m_SlotWaiter) {
            if (waiter)
                waiter->notify_one();
            waiter = nullptr;
        }
    }

    PackedCount* Slot(size_t slot) { return m_Buffers.data() + slot * static_cast<size_t>(m_Picture.columns); }

    static void WorkEntry(void* context, int index)
    {
        RowPipeline& pipeline = *static_cast<RowPipeline*>(context);
        pipeline.Work(pipeline.m_Workers[static_cast<size_t>(index)]);
    }

    void Work(Worker& worker)
    {
        for (;;) {
            const int row = m_NextRow.fetch_add(1);
            if (row >= m_Picture.distinctRows)
                return;
            const size_t slot = static_cast<size_t>(row % m_SlotCount);
            {
                // The slot's previous row, row - m_SlotCount, must be drawn.
                // Only this worker can be waiting for it: the ring is longer
                // than there are workers.
                std::unique_lock<std::mutex> lock(m_Mutex);
                if (m_Drawn <= row - m_SlotCount) {
                    m_SlotWaiter[slot] = &worker.wakeUp;
                    worker.wakeUp.wait(lock, [&] { return m_Drawn > row - m_SlotCount; });
                }
            }
            Compute(row, worker);
        }
    }

    const Picture& m_Picture;
    const int m_SlotCount;
    std::vector<PackedCount> m_Buffers;
    Colorizer m_Colorizer;
    std::vector<int> m_SlotRow;     // the row each slot holds ready, -1 none
    std::vector<std::condition_variable*> m_SlotWaiter;  // the worker waiting for a slot
    std::deque<Worker> m_Workers;  // never moved: threads hold references
    Worker* m_CallerWorker = nullptr;
    std::atomic<int> m_NextRow{0};
    std::mutex m_Mutex;
    int m_Drawn = 0;                // rows handed to the sink
    int m_CallerWaitsFor = -1;      // the row the caller sleeps for, -1 none
    std::condition_variable m_CallerWakes;
};

// Draws the rows; false when the memory for it was not there.
bool DrawRows(const Picture& picture, IPixelSink& sink, int threads)
{
    try {
        std::vector<uint32_t> lastRow;
        bool drawn = false;
        if (threads > 1 && picture.distinctRows > 1) {
            RowPipeline pipeline(picture, std::min(threads, picture.distinctRows));
            drawn = pipeline.Run(sink);
            if (drawn)
                lastRow = pipeline.LastRow();
        }
        if (!drawn) {
            Worker worker(picture.columns);
            Colorizer colorizer(picture);
            std::vector<PackedCount> packed(static_cast<size_t>(picture.columns));
            for (int row = 0; row < picture.distinctRows; ++row) {
                ComputeRow(picture, row, worker, packed.data());
                sink.SetRow(row, colorizer.Row(packed.data()), picture.columns);
            }
            lastRow = colorizer.Last();
        }
        for (int row = picture.distinctRows; row < picture.rows; ++row)
            sink.SetRow(row, lastRow.data(), picture.columns);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

void RenderPictureFast(CFractal& fractal, const Viewport& viewport, int color, IPixelSink& sink, int threads)
{
    const ScreenMetrics metrics = sink.GetScreenMetrics();
    const ViewGrid grid = ComputeGrid(viewport.size, metrics);
    Picture picture;
    try {
        picture.xs = GridAxis(viewport.x - viewport.size, viewport.x + viewport.size, grid.dx,
            MaxGridSteps(grid.halfW));
        picture.ys = GridAxis(viewport.y - viewport.size, viewport.y + viewport.size, grid.dy,
            MaxGridSteps(grid.halfH));
    } catch (const std::bad_alloc&) {
        RenderPicturePlain(fractal, viewport, color, sink);
        return;
    }

    sink.SetStatusText(STATUS_DRAWING);
    sink.ShowCursor(false);
    picture.columns = static_cast<int>(picture.xs.size());
    picture.rows = static_cast<int>(picture.ys.size());
    bool drawn = true;
    if (picture.columns > 0 && picture.rows > 0) {
        picture.distinctColumns = DistinctPrefix(picture.xs);
        picture.distinctRows = DistinctPrefix(picture.ys);
        picture.color = color;
        picture.kernel = SelectRowKernel();
        std::unique_ptr<BatchProgram> program;
        RowTask& task = picture.base;
        task.type = fractal.GetType();
        task.xs = picture.xs.data();
        task.n = picture.distinctColumns;
        task.constant = fractal.m_Constant;
        task.threshold = EscapeThreshold(fractal.m_Bound);
        const bool generic = IsGenericKind(task.type);
        if (generic) {
            program.reset(new (std::nothrow) BatchProgram);
            if (program)
                BuildBatchProgram(fractal.m_Engine, *program);
            task.program = program.get();
        }
        if (threads <= 0)
            threads = UsableCpuCount();
        threads = std::min(threads, MAX_RENDER_THREADS);
        drawn = (task.program || !generic) && DrawRows(picture, sink, threads);
        if (drawn) {
            // Leave the engine as the plain loop leaves it: its variables
            // and run state are those of the last pixel's iteration.
            fractal.Iterate(CComplex(picture.xs.back(), picture.ys.back()));
        }
    }
    if (!drawn) {
        // Without memory for rows, the plain loop, which needs none, draws
        // the picture over whatever part was drawn.
        sink.ShowCursor(true);
        RenderPicturePlain(fractal, viewport, color, sink);
        return;
    }
    sink.ShowCursor(true);
    sink.SetStatusText(STATUS_READY);
}

void RenderPicture(CFractal& fractal, const Viewport& viewport, int color, IPixelSink& sink,
    const RenderOptions& options)
{
    if (options.fast)
        RenderPictureFast(fractal, viewport, color, sink, options.threads);
    else
        RenderPicturePlain(fractal, viewport, color, sink);
}

void RenderPicture(CFractal& fractal, const Viewport& viewport, int color, IPixelSink& sink)
{
    RenderPicture(fractal, viewport, color, sink, RenderOptions{});
}
