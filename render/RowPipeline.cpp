// Each worker takes the next row not yet taken, so slow rows spread over
// the threads. A row goes into one of a few ring slots per thread; a
// worker waits only when the caller has not yet handed over the row that
// last used its slot.
#include "render/RowPipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "fractal/Fractal.h"
#include "render/SmoothFraction.h"
#include "render/WorkerPool.h"

namespace {

// Rows in the ring per thread. A slot holds a row of counts, which the
// kernels write and the sink takes as they are: the ring can run this far
// ahead of a thread that the system has paused, or of the caller while it
// writes the file, and only then must the others wait (16 rows a thread
// let the workers wait some 2-4% of the time on two CPUs). Fewer where
// many threads draw a wide picture, so that the ring stays within
// RING_BYTES; and for rows so wide (a poster's) that even 16 a thread
// would pass WIDE_RING_BYTES, a couple a thread, each of them long enough
// to draw that no thread runs far ahead. Never more than the picture has
// rows, and always more than there are threads.
constexpr int SLOTS_PER_THREAD = 64;
constexpr int MIN_SLOTS_PER_THREAD = 16;
constexpr int WIDE_SLOTS_PER_THREAD = 2;
constexpr long long RING_BYTES = 32ll << 20;
constexpr long long WIDE_RING_BYTES = 128ll << 20;

int RingRows(int threads, int columns, int rows, bool fractions)
{
    const long long pixelBytes = static_cast<long long>(sizeof(int) + (fractions ? sizeof(float) : 0));
    const long long rowBytes = pixelBytes * (columns > 0 ? columns : 1);
    const long long wanted = static_cast<long long>(threads) * SLOTS_PER_THREAD;
    const long long fits = RING_BYTES / rowBytes;
    const long long least = static_cast<long long>(threads) * MIN_SLOTS_PER_THREAD;
    long long ring = wanted < fits ? wanted : (fits > least ? fits : least);
    if (ring * rowBytes > WIDE_RING_BYTES)
        ring = std::max(WIDE_RING_BYTES / rowBytes, static_cast<long long>(threads) * WIDE_SLOTS_PER_THREAD);
    ring = std::min(ring, std::max<long long>(rows, threads + 1ll));
    return static_cast<int>(ring);
}

// The most columns one call of a kernel computes.
constexpr int KERNEL_COLUMNS = 1 << 16;

// Steps of all the points of one block together, at most: some 4 ms on a
// vector lane, 40 ms for a formula run by the program kernel.
constexpr long long BLOCK_STEPS = 1ll << 22;
// A block keeps a few vector groups of columns however high the limit.
constexpr int BLOCK_ALIGN = 16;

// Per-thread memory, allocated once for the picture.
struct Worker {
    std::unique_ptr<KernelScratch> scratch;
    std::condition_variable wakeUp;
    // A block's last z, for the smooth fractions.
    std::vector<double> lastRe;
    std::vector<double> lastIm;
    explicit Worker(const KernelPicture& picture) : scratch(new KernelScratch)
    {
        if (picture.fractions) {
            const std::size_t block = static_cast<std::size_t>(std::clamp(picture.blockColumns, 1, 1 << 16));
            lastRe.resize(std::min<std::size_t>(block, static_cast<std::size_t>(picture.distinctColumns)));
            lastIm.resize(lastRe.size());
        }
    }
};

// The observer's stop as every thread of the picture sees it: asked of the
// observer until it first says true, then closed for good.
class StopGate {
public:
    explicit StopGate(IRenderObserver& observer) : m_Observer(observer) {}

    bool Closed()
    {
        if (m_bClosed.load(std::memory_order_acquire))
            return true;
        if (!m_Observer.ShouldStop())
            return false;
        Close();
        return true;
    }
    void Close() { m_bClosed.store(true, std::memory_order_release); }
    IRenderObserver& Observer() { return m_Observer; }

private:
    IRenderObserver& m_Observer;
    std::atomic<bool> m_bClosed{false};
};

// The fractions of a block the kernel has just counted, from the last z
// it recorded for each point.
void BlockFractions(const KernelPicture& picture, const RowTask& task, const int* counts, float* fractions)
{
    if (!picture.fractions) {
        std::fill(fractions, fractions + task.n, 0.0f);
        return;
    }
    for (int k = 0; k < task.n; ++k) {
        fractions[k] = counts[k] < 0 ? 0.0f
                                     : SmoothFraction(task.lastRe[k], task.lastIm[k],
                                           OrbitConstant(picture.pointIsC, task.xs[k], task.y, task.constant),
                                           picture.bound);
    }
}

// The whole row of counts: the kernel's for the distinct columns, the
// last of them repeated after. A block at a time, each after a look at the
// gate; false, the row unfinished, when the gate closed before one.
bool ComputeRow(const KernelPicture& picture, int row, Worker& worker, int* counts, float* fractions, StopGate& gate)
{
    RowTask task = picture.base;
    task.y = RowY(picture, row);
    if (picture.fractions) {
        task.lastRe = worker.lastRe.data();
        task.lastIm = worker.lastIm.data();
    }
    // No index of the kernel's comes near the end of an int, however
    // wide the row.
    const long long block = std::clamp(picture.blockColumns, 1, KERNEL_COLUMNS);
    for (long long first = 0; first < picture.distinctColumns; first += block) {
        if (gate.Closed())
            return false;
        gate.Observer().BlockBegun(row);
        task.xs = picture.xs.data() + first;
        task.n = static_cast<int>(std::min<long long>(block, picture.distinctColumns - first));
        picture.kernel(task, *worker.scratch, counts + first);
        if (fractions)
            BlockFractions(picture, task, counts + first, fractions + first);
    }
    std::fill(counts + picture.distinctColumns, counts + picture.columns, counts[picture.distinctColumns - 1]);
    if (fractions)
        std::fill(fractions + picture.distinctColumns, fractions + picture.columns, fractions[picture.distinctColumns - 1]);
    return true;
}

class RowPipeline {
public:
    // threads counts the caller, which computes rows as well.
    RowPipeline(const KernelPicture& picture, int threads, StopGate& gate)
        : m_Picture(picture),
          m_Gate(gate),
          m_SlotCount(RingRows(threads, picture.columns, picture.distinctRows, picture.smooth)),
          m_Buffers(static_cast<size_t>(m_SlotCount) * picture.columns),
          m_Fractions(picture.smooth ? static_cast<size_t>(m_SlotCount) * picture.columns : 0),
          m_SlotRow(static_cast<size_t>(m_SlotCount), -1),
          m_SlotWaiter(static_cast<size_t>(m_SlotCount), nullptr)
    {
        for (int t = 0; t < threads; ++t)
            m_Workers.emplace_back(picture);
        m_CallerWorker = &m_Workers.back();
    }

    // Hands over every distinct row; false when another picture has the
    // threads.
    bool Run(IRowSink& sink, int* delivered)
    {
        CWorkerPool* pool = CWorkerPool::TryLock();
        if (!pool)
            return false;  // another picture has the threads
        // Every worker but the last runs on a pool thread; the last is the caller's.
        const int started = pool->Start(&RowPipeline::WorkEntry, this, static_cast<int>(m_Workers.size()) - 1);
        try {
            Deliver(sink, delivered);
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

    bool Stopped() const { return m_bStopped; }
    // The counts of the last row handed over, while the ring is there.
    const int* LastRow() const { return m_pLastRow; }
    const float* LastFractions() const { return m_pLastFractions; }

private:
    // The caller hands the rows over in order. While the next one is not
    // ready it computes a row itself, one whose slot is already free, and
    // sleeps only when there is none.
    void Deliver(IRowSink& sink, int* delivered)
    {
        IRenderObserver& observer = m_Gate.Observer();
        for (int row = 0; row < m_Picture.distinctRows; ++row) {
            if (m_Gate.Closed())
                return Halt();
            const size_t slot = static_cast<size_t>(row % m_SlotCount);
            for (;;) {
                {
                    std::unique_lock<std::mutex> lock(m_Mutex);
                    if (m_SlotRow[slot] == row)
                        break;
                }
                // Rows below row + m_SlotCount have their slots free.
                int own = m_NextRow.load();
                const auto slotFree = [&](int next) {
                    return next < m_Picture.distinctRows && static_cast<long long>(next) < static_cast<long long>(row) + m_SlotCount;
                };
                while (slotFree(own) && !m_NextRow.compare_exchange_weak(own, own + 1)) {
                }
                if (slotFree(own)) {
                    if (!Compute(own, *m_CallerWorker))
                        return Halt();
                    continue;
                }
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_CallerWaitsFor = row;
                // A worker that stopped leaves its row undone.
                m_CallerWakes.wait(lock, [&] { return m_SlotRow[slot] == row || m_bHalted; });
                m_CallerWaitsFor = -1;
                if (m_SlotRow[slot] != row) {
                    lock.unlock();
                    return Halt();
                }
                break;
            }
            if (m_Gate.Closed())
                return Halt();
            if (m_Picture.smooth)
                sink.TakeSmoothRow(row, Slot(slot), Fractions(slot), m_Picture.columns);
            else
                sink.TakeRow(row, Slot(slot), m_Picture.columns);
            *delivered = row + 1;
            m_pLastRow = Slot(slot);
            m_pLastFractions = Fractions(slot);
            // The last row stays in its slot for the rows that repeat it.
            if (row + 1 < m_Picture.distinctRows) {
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
            observer.RowDone(row);
        }
    }

    // The picture stopped: no row is handed over after this.
    void Halt()
    {
        m_bStopped = true;
        Stop();
    }

    // Computes a row into its slot, whose previous row has been handed
    // over; false, and every thread stopping, when the gate closed first.
    bool Compute(int row, Worker& worker)
    {
        const size_t slot = static_cast<size_t>(row % m_SlotCount);
        if (!ComputeRow(m_Picture, row, worker, Slot(slot), Fractions(slot), m_Gate)) {
            Stop();
            return false;
        }
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_SlotRow[slot] = row;
            wake = m_CallerWaitsFor == row;
        }
        if (wake)
            m_CallerWakes.notify_one();
        return true;
    }

    // No block begins after this, no row is taken, and every thread that
    // waits wakes.
    void Stop()
    {
        m_Gate.Close();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bHalted = true;
            m_NextRow = m_Picture.distinctRows;
            m_Drawn = m_Picture.distinctRows;
            for (std::condition_variable*& waiter : m_SlotWaiter) {
                if (waiter)
                    waiter->notify_one();
                waiter = nullptr;
            }
        }
        m_CallerWakes.notify_one();
    }

    int* Slot(size_t slot) { return m_Buffers.data() + slot * static_cast<size_t>(m_Picture.columns); }
    // Null without fractions.
    float* Fractions(size_t slot)
    {
        return m_Fractions.empty() ? nullptr : m_Fractions.data() + slot * static_cast<size_t>(m_Picture.columns);
    }

    static void WorkEntry(void* context, int index)
    {
        RowPipeline& pipeline = *static_cast<RowPipeline*>(context);
        pipeline.Work(pipeline.m_Workers[static_cast<size_t>(index)]);
    }

    void Work(Worker& worker)
    {
        for (;;) {
            // Taken only while there are rows, so that the count never
            // passes the last row (which may be the last int).
            int row = m_NextRow.load();
            do {
                if (row >= m_Picture.distinctRows)
                    return;
            } while (!m_NextRow.compare_exchange_weak(row, row + 1));
            const size_t slot = static_cast<size_t>(row % m_SlotCount);
            {
                // The slot's previous row, row - m_SlotCount, must be handed
                // over. Only this worker can be waiting for it: the ring is
                // longer than there are workers.
                std::unique_lock<std::mutex> lock(m_Mutex);
                if (m_Drawn <= row - m_SlotCount) {
                    m_SlotWaiter[slot] = &worker.wakeUp;
                    worker.wakeUp.wait(lock, [&] { return m_Drawn > row - m_SlotCount; });
                }
            }
            if (!Compute(row, worker))
                return;
        }
    }

    const KernelPicture& m_Picture;
    StopGate& m_Gate;
    const int m_SlotCount;
    std::vector<int> m_Buffers;
    std::vector<float> m_Fractions;  // beside m_Buffers, with smooth
    const int* m_pLastRow = nullptr;
    const float* m_pLastFractions = nullptr;
    std::vector<int> m_SlotRow;     // the row each slot holds ready, -1 none
    std::vector<std::condition_variable*> m_SlotWaiter;  // the worker waiting for a slot
    std::deque<Worker> m_Workers;  // never moved: threads hold references
    Worker* m_CallerWorker = nullptr;
    std::atomic<int> m_NextRow{0};
    std::mutex m_Mutex;
    int m_Drawn = 0;                // rows the sink has taken
    int m_CallerWaitsFor = -1;      // the row the caller sleeps for, -1 none
    std::condition_variable m_CallerWakes;
    bool m_bHalted = false;         // Stop has run
    bool m_bStopped = false;
};

} // namespace

int BlockColumns(int iterationLimit)
{
    const long long columns = BLOCK_STEPS / std::max(iterationLimit, 1);
    return static_cast<int>(std::clamp<long long>(columns / BLOCK_ALIGN * BLOCK_ALIGN, BLOCK_ALIGN, KERNEL_COLUMNS));
}

RowsDrawn DrawKernelRows(const KernelPicture& picture, IRowSink& sink, IRenderObserver& observer, int threads,
    int* delivered)
{
    *delivered = 0;
    StopGate gate(observer);
    try {
        // Every row goes over the one call the picture asked for.
        const auto hand = [&](int row, const int* counts, const float* fractions) {
            if (picture.smooth)
                sink.TakeSmoothRow(row, counts, fractions, picture.columns);
            else
                sink.TakeRow(row, counts, picture.columns);
            *delivered = row + 1;
            observer.RowDone(row);
        };
        // The rows that repeat the last distinct one get its counts again.
        const auto repeatLast = [&](const int* lastRow, const float* lastFractions) {
            for (int row = picture.distinctRows; row < picture.rows; ++row) {
                if (gate.Closed())
                    return RowsDrawn::Stopped;
                hand(row, lastRow, lastFractions);
            }
            return RowsDrawn::All;
        };
        if (threads > 1 && picture.distinctRows > 1) {
            RowPipeline pipeline(picture, std::min(threads, picture.distinctRows), gate);
            if (pipeline.Run(sink, delivered))
                return pipeline.Stopped() ? RowsDrawn::Stopped : repeatLast(pipeline.LastRow(), pipeline.LastFractions());
        }
        Worker worker(picture);
        std::vector<int> counts(static_cast<size_t>(picture.columns));
        std::vector<float> fractions(picture.smooth ? static_cast<size_t>(picture.columns) : 0);
        float* rowFractions = picture.smooth ? fractions.data() : nullptr;
        for (int row = 0; row < picture.distinctRows; ++row) {
            if (!ComputeRow(picture, row, worker, counts.data(), rowFractions, gate))
                return RowsDrawn::Stopped;
            hand(row, counts.data(), rowFractions);
        }
        return repeatLast(counts.data(), rowFractions);
    } catch (const std::bad_alloc&) {
        return RowsDrawn::NoMemory;
    }
}
