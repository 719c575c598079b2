// The reference orbits are computed on the calling thread (its observer
// sees their progress and may stop them) and kept for the next picture of
// the same view: a change of colour or grid draws again without them. The
// pixels go to the worker pool in pieces of a row, so that a stop waits
// for no more than a piece per thread, and through a ring of rows a few
// per thread long, so that the memory is that of the rows in flight.
#include "deep/DeepRenderer.h"

#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

#include "deep/Bla.h"
#include "deep/DecimalText.h"
#include "deep/Perturbation.h"
#include "deep/Precise.h"
#include "deep/ReferenceOrbit.h"
#include "fractal/FractalKinds.h"
#include "render/Cpus.h"
#include "render/WorkerPool.h"

namespace {

// The table's epsilon: the dropped z^2 stays below half a unit in the
// last place of a skip's linear part in the differences' type (2^-53 for
// doubles and FloatExp, 2^-64 for x86's long double), that type's own
// rounding, so that a skip moves a difference no more than stepping it one
// by one does. (The table's own default, 2^-32, moved counts by hundreds of
// steps on pixels of the tests' deep views.)
template <class Real>
constexpr double DEEP_BLA_EPSILON = std::numeric_limits<
    std::conditional_t<std::is_floating_point_v<Real>, Real, double>>::epsilon() / 2;

// Pixels one piece of work computes, and the rows of the ring a thread.
constexpr int PIECE_COLUMNS = 32;
constexpr int RING_ROWS_PER_THREAD = 4;
constexpr long long RING_BYTES = 64ll << 20;

std::atomic<long long> g_Glitches{0};

// An mpfr_t that clears itself.
class Mp {
public:
    explicit Mp(mpfr_prec_t precision) { mpfr_init2(m_Value, precision); }
    ~Mp() { mpfr_clear(m_Value); }
    Mp(const Mp&) = delete;
    Mp& operator=(const Mp&) = delete;
    mpfr_ptr get() { return m_Value; }
    mpfr_srcptr get() const { return m_Value; }

private:
    mpfr_t m_Value;
};

// Where a picture's pixels lie, in units of the view's size: column k at
// X - S * leftSpan + k * S * stepX, row r at Y - S + r * S * stepY.
struct PixelLayout {
    long long columns = 0;
    long long rows = 0;
    long long splitX = 1;   // 2S split into this many column steps
    long long splitY = 1;
    long long spanX = 1;    // X - S * spanX / splitX is column 0
    long long firstRow = 0; // of the whole picture's rows 0 to splitY - 1
};

PixelLayout LayoutOfGrid(const PictureGrid& grid)
{
    PixelLayout layout;
    // A band of a poster's rows (GridRows) lies where it lies in the whole.
    const long long whole = grid.wholeRows > 0 ? grid.wholeRows : grid.rows;
    layout.columns = grid.columns;
    layout.rows = grid.rows;
    layout.splitX = grid.columns;
    layout.splitY = whole;
    layout.spanX = grid.columns;
    layout.firstRow = grid.wholeRows > 0 ? grid.firstRow : 0;
    // A poster of square pixels has its rows' step across as well.
    if (grid.steps == GridSteps::Multiplied && grid.columns != whole && grid.dx == grid.dy && grid.dx > 0.0) {
        layout.splitX = whole;
        layout.spanX = grid.columns;
    }
    return layout;
}

// One view's reference orbits and what they were made for.
struct ReferenceKey {
    std::string x, y, size;
    double viewX = 0.0, viewY = 0.0, viewSize = 0.0;
    mpfr_prec_t precision = 0;
    int limit = 0;
    bool julia = false;
    double constantRe = 0.0, constantIm = 0.0;
    double bound = 0.0;
    bool wide = false;  // the orbits in long double as well

    bool operator==(const ReferenceKey& other) const
    {
        const auto same = [](double a, double b) { return a == b || (a != a && b != b); };
        return x == other.x && y == other.y && size == other.size && same(viewX, other.viewX)
            && same(viewY, other.viewY) && same(viewSize, other.viewSize) && precision == other.precision
            && limit == other.limit && julia == other.julia && same(constantRe, other.constantRe)
            && same(constantIm, other.constantIm) && same(bound, other.bound) && wide == other.wide;
    }
};

struct References {
    // Each with its values in long double as well, where differences are
    // taken in it.
    ReferenceOrbit start;
    // The Julia kinds' orbit from 0; empty for the Mandelbrot kinds, whose
    // start orbit begins there.
    ReferenceOrbit fromZero;
};

// The last few views' orbits.
class ReferenceCache {
public:
    std::shared_ptr<const References> Find(const ReferenceKey& key)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const auto& entry : m_Entries)
            if (entry.key == key)
                return entry.references;
        return nullptr;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Entries.clear();
    }
    void Keep(const ReferenceKey& key, std::shared_ptr<const References> references)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Entries.size() >= KEPT)
            m_Entries.erase(m_Entries.begin());
        m_Entries.push_back(Entry{key, std::move(references)});
    }

private:
    static constexpr std::size_t KEPT = 2;
    struct Entry {
        ReferenceKey key;
        std::shared_ptr<const References> references;
    };
    std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
};

ReferenceCache g_Cache;

template <class Real>
Real ToReal(mpfr_srcptr value);

template <>
double ToReal<double>(mpfr_srcptr value)
{
    return mpfr_get_d(value, MPFR_RNDN);
}

template <>
long double ToReal<long double>(mpfr_srcptr value)
{
    return mpfr_get_ld(value, MPFR_RNDN);
}

// Offsets from the centre of `count` pixels: centre - S * span / split +
// k * (2S / split), each rounded once from the reference's precision.
template <>
FloatExp ToReal<FloatExp>(mpfr_srcptr value)
{
    if (mpfr_zero_p(value))
        return FloatExp(0.0);
    long exponent = 0;
    const double mantissa = mpfr_get_d_2exp(&exponent, value, MPFR_RNDN);
    return FromMantissaExponent(mantissa, exponent);
}

template <class Real>
std::vector<Real> AxisOffsets(mpfr_srcptr size, long long split, long long span, long long count,
    mpfr_prec_t precision, long long start = 0)
{
    std::vector<Real> offsets(static_cast<std::size_t>(count));
    Mp step(precision), first(precision), point(precision);
    mpfr_mul_2ui(step.get(), size, 1, MPFR_RNDN);
    mpfr_div_si(step.get(), step.get(), static_cast<long>(split), MPFR_RNDN);
    mpfr_mul_si(first.get(), size, static_cast<long>(span), MPFR_RNDN);
    mpfr_div_si(first.get(), first.get(), static_cast<long>(split), MPFR_RNDN);
    mpfr_neg(first.get(), first.get(), MPFR_RNDN);
    for (long long k = 0; k < count; ++k) {
        mpfr_mul_si(point.get(), step.get(), static_cast<long>(start + k), MPFR_RNDN);
        mpfr_add(point.get(), point.get(), first.get(), MPFR_RNDN);
        offsets[static_cast<std::size_t>(k)] = ToReal<Real>(point.get());
    }
    return offsets;
}

template <class Real>
using TableOf = BlaTable<Real>;

// The orbit a table over Real is made from.
template <class Real>
const auto& Orbit(const ReferenceOrbit& orbit)
{
    if constexpr (std::is_same_v<Real, long double>)
        return orbit.wide;
    else
        return orbit.z;
}

template <class Real>
struct DeepPicture {
    PerturbedOrbits orbits;
    bool julia = false;
    // The tables of skipped steps over the start and the rebase orbit,
    // where the type has them and they are asked for; null otherwise.
    const TableOf<Real>* startTable = nullptr;
    const TableOf<Real>* rebaseTable = nullptr;
    std::vector<Real> xs;  // per column
    std::vector<Real> ys;  // per row
    int columns = 0;
    int rows = 0;
    // Pixels of this picture drawn again in FloatExp.
    mutable std::atomic<long long> glitches{0};
};

inline FloatExp WidenedReal(double x)
{
    return FloatExp(x);
}

inline FloatExp WidenedReal(long double x)
{
    int exponent = 0;
    const long double mantissa = std::frexp(x, &exponent);
    return FromMantissaExponent(static_cast<double>(mantissa), exponent);
}

inline FloatExp WidenedReal(FloatExp x)
{
    return x;
}

template <class Real>
int PixelCount(const DeepPicture<Real>& picture, int column, int row)
{
    const Real dx = picture.xs[static_cast<std::size_t>(column)];
    const Real dy = picture.ys[static_cast<std::size_t>(row)];
    PerturbedCount result = picture.julia
        ? PerturbPixel<Real, TableOf<Real>>(picture.orbits, dx, dy, Real(0.0), Real(0.0), picture.startTable,
              picture.rebaseTable)
        : PerturbPixel<Real, TableOf<Real>>(picture.orbits, Real(0.0), Real(0.0), dx, dy, picture.startTable,
              picture.rebaseTable);
    if (result.glitched) {
        g_Glitches.fetch_add(1, std::memory_order_relaxed);
        picture.glitches.fetch_add(1, std::memory_order_relaxed);
        const FloatExp wx = WidenedReal(dx);
        const FloatExp wy = WidenedReal(dy);
        result = picture.julia ? PerturbPixel<FloatExp>(picture.orbits, wx, wy, FloatExp(0.0), FloatExp(0.0))
                               : PerturbPixel<FloatExp>(picture.orbits, FloatExp(0.0), FloatExp(0.0), wx, wy);
    }
    return result.count;
}

// The rows of a picture on the pool's threads, handed to the sink in order
// by the calling thread.
template <class Real>
class DeepRows {
public:
    DeepRows(const DeepPicture<Real>& picture, int threads, IRenderObserver& observer)
        : m_Picture(picture),
          m_Observer(observer),
          m_Pieces((picture.columns + PIECE_COLUMNS - 1) / PIECE_COLUMNS),
          m_SlotCount(RingSlots(threads, picture.columns, picture.rows)),
          m_Counts(static_cast<std::size_t>(m_SlotCount) * static_cast<std::size_t>(picture.columns)),
          m_Finished(static_cast<std::size_t>(m_SlotCount))
    {
        for (auto& finished : m_Finished)
            finished.store(0);
        m_Total = static_cast<long long>(picture.rows) * m_Pieces;
    }

    // Every row to the sink; false when the observer stopped the picture.
    bool Run(IRowSink& sink, IRenderObserver& observer, int threads)
    {
        CWorkerPool* pool = threads > 1 ? CWorkerPool::TryLock() : nullptr;
        int started = 0;
        if (pool)
            started = pool->Start(&DeepRows::WorkEntry, this, threads);
        bool complete = true;
        try {
            complete = started > 0 ? Deliver(sink, observer) : DeliverAlone(sink, observer);
        } catch (...) {
            Stop();
            if (pool) {
                if (started > 0)
                    pool->Wait();
                pool->Unlock();
            }
            throw;
        }
        Stop();
        if (pool) {
            if (started > 0)
                pool->Wait();
            pool->Unlock();
        }
        return complete;
    }

private:
    static int RingSlots(int threads, int columns, int rows)
    {
        const long long rowBytes = static_cast<long long>(sizeof(int)) * std::max(columns, 1);
        long long slots = static_cast<long long>(std::max(threads, 1)) * RING_ROWS_PER_THREAD;
        slots = std::min(slots, std::max(2ll, RING_BYTES / rowBytes));
        return static_cast<int>(std::max(1ll, std::min<long long>(slots, rows)));
    }

    int* Slot(int row)
    {
        return m_Counts.data() + static_cast<std::size_t>(row % m_SlotCount) * static_cast<std::size_t>(m_Picture.columns);
    }

    void ComputePiece(long long piece)
    {
        const int row = static_cast<int>(piece / m_Pieces);
        const int first = static_cast<int>(piece % m_Pieces) * PIECE_COLUMNS;
        const int end = std::min(first + PIECE_COLUMNS, m_Picture.columns);
        int* counts = Slot(row);
        // The stop is looked at between pixels too: a piece of a deep view
        // at a high limit takes far longer than a stop may wait. A piece
        // left unfinished is never handed over.
        for (int column = first; column < end && !Closed(); ++column)
            counts[column] = PixelCount(m_Picture, column, row);
    }

    // The observer's stop as every thread sees it: the first true answer
    // closes it for all of them.
    bool Closed()
    {
        if (m_bStop.load(std::memory_order_acquire))
            return true;
        if (!m_Observer.ShouldStop())
            return false;
        Stop();
        return true;
    }

    // The pieces in order; each waits until its row's slot is free, and
    // begins only after the observer has said not to stop.
    void Work()
    {
        for (;;) {
            long long piece = m_Next.load();
            do {
                if (piece >= m_Total || m_bStop.load())
                    return;
            } while (!m_Next.compare_exchange_weak(piece, piece + 1));
            const int row = static_cast<int>(piece / m_Pieces);
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_SlotFree.wait(lock, [&] { return m_bStop.load() || row < m_Delivered + m_SlotCount; });
            }
            if (Closed())
                return;
            m_Observer.BlockBegun(row);
            ComputePiece(piece);
            if (m_Finished[static_cast<std::size_t>(row % m_SlotCount)].fetch_add(1) + 1 == m_Pieces) {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_RowReady.notify_one();
            }
        }
    }

    static void WorkEntry(void* context, int)
    {
        static_cast<DeepRows*>(context)->Work();
    }

    // The caller hands the rows over and looks at the observer while it
    // waits, so that a stop is seen within a few milliseconds.
    bool Deliver(IRowSink& sink, IRenderObserver& observer)
    {
        for (int row = 0; row < m_Picture.rows; ++row) {
            std::atomic<int>& finished = m_Finished[static_cast<std::size_t>(row % m_SlotCount)];
            for (;;) {
                if (Closed())
                    return false;
                std::unique_lock<std::mutex> lock(m_Mutex);
                if (m_RowReady.wait_for(lock, std::chrono::milliseconds(5),
                        [&] { return finished.load() == m_Pieces || m_bStop.load(); }))
                    if (finished.load() == m_Pieces)
                        break;
            }
            if (m_bStop.load())
                return false;
            sink.TakeRow(row, Slot(row), m_Picture.columns);
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                finished.store(0);
                ++m_Delivered;
            }
            m_SlotFree.notify_all();
            observer.RowDone(row);
        }
        return true;
    }

    // Without the pool's threads: the caller computes each piece itself.
    bool DeliverAlone(IRowSink& sink, IRenderObserver& observer)
    {
        for (int row = 0; row < m_Picture.rows; ++row) {
            for (long long piece = static_cast<long long>(row) * m_Pieces; piece < (row + 1ll) * m_Pieces; ++piece) {
                if (Closed())
                    return false;
                observer.BlockBegun(row);
                ComputePiece(piece);
            }
            if (Closed())
                return false;
            sink.TakeRow(row, Slot(row), m_Picture.columns);
            ++m_Delivered;
            observer.RowDone(row);
        }
        return true;
    }

    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bStop.store(true, std::memory_order_release);
        }
        m_SlotFree.notify_all();
        m_RowReady.notify_all();
    }

    const DeepPicture<Real>& m_Picture;
    IRenderObserver& m_Observer;
    const int m_Pieces;
    const int m_SlotCount;
    std::vector<int> m_Counts;
    std::vector<std::atomic<int>> m_Finished;  // pieces done of each slot's row
    long long m_Total = 0;
    std::atomic<long long> m_Next{0};
    std::atomic<bool> m_bStop{false};
    std::mutex m_Mutex;
    std::condition_variable m_SlotFree;
    std::condition_variable m_RowReady;
    int m_Delivered = 0;  // rows the sink has taken
};

template <class Real>
bool DrawRows(const std::shared_ptr<const References>& references, bool julia, const PictureRequest& request,
    const PixelLayout& layout, mpfr_srcptr size, mpfr_prec_t precision, bool approximation, IRowSink& sink,
    IRenderObserver& observer)
{
    DeepPicture<Real> picture;
    picture.julia = julia;
    const auto viewOf = [](const ReferenceOrbit& orbit) {
        return OrbitView{orbit.z.data(), orbit.wide.empty() ? nullptr : orbit.wide.data(), static_cast<int>(orbit.z.size())};
    };
    picture.orbits.start = viewOf(references->start);
    picture.orbits.rebase = viewOf(julia ? references->fromZero : references->start);
    picture.orbits.limit = request.iterationLimit;
    picture.orbits.bound = request.fractal.m_Bound;
    picture.columns = static_cast<int>(layout.columns);
    picture.rows = static_cast<int>(layout.rows);
    picture.xs = AxisOffsets<Real>(size, layout.splitX, layout.spanX, layout.columns, precision);
    picture.ys = AxisOffsets<Real>(size, layout.splitY, layout.splitY, layout.rows, precision, layout.firstRow);
    // The tables depend on the picture's largest |dc| (its corners), so
    // they are made for each picture; a few milliseconds beside the orbit.
    std::unique_ptr<TableOf<Real>> startTable;
    std::unique_ptr<TableOf<Real>> rebaseTable;
    {
        if (approximation) {
            observer.Stage(RenderStage::Table, 0, 1);
            const FloatExp cornerX = std::max(Abs(FloatExp(picture.xs.front())), Abs(FloatExp(picture.xs.back())));
            // The whole picture's corners, so that a band of it has the
            // whole's table and its pixels.
            const Real top = AxisOffsets<Real>(size, layout.splitY, layout.splitY, 1, precision, 0).front();
            const Real bottom =
                AxisOffsets<Real>(size, layout.splitY, layout.splitY, 1, precision, layout.splitY - 1).front();
            const FloatExp cornerY = std::max(Abs(FloatExp(top)), Abs(FloatExp(bottom)));
            const FloatExp maxDeltaC = julia ? FloatExp(0.0) : Sqrt(cornerX * cornerX + cornerY * cornerY);
            // A long double table from the orbit in long double, as the
            // pixels step against it.
            const auto& start = Orbit<Real>(references->start);
            const auto& fromZero = Orbit<Real>(references->fromZero);
            using Point = typename std::decay_t<decltype(start)>::value_type;
            startTable = std::make_unique<TableOf<Real>>(std::span<const Point>(start), maxDeltaC, DEEP_BLA_EPSILON<Real>);
            if (julia)
                rebaseTable =
                    std::make_unique<TableOf<Real>>(std::span<const Point>(fromZero), FloatExp(0.0), DEEP_BLA_EPSILON<Real>);
            picture.startTable = startTable.get();
            picture.rebaseTable = julia ? rebaseTable.get() : startTable.get();
            observer.Stage(RenderStage::Table, 1, 1);
        }
    }
    int threads = request.options.threads;
    if (threads <= 0)
        threads = UsableCpuCount();
    DeepRows<Real> rows(picture, threads, observer);
    const bool complete = rows.Run(sink, observer, threads);
    observer.Stage(RenderStage::Glitches, picture.glitches.load(), layout.columns * layout.rows);
    return complete;
}

} // namespace

DeltaType DeltaTypeForStep(long stepExponent)
{
    // Long double wherever it is wider than a double (x86's 80 bits, a
    // quad), with the reference rounded to it too: the reference's
    // rounding to doubles moved counts of pixels whose orbits pass near
    // 0 (four of the benchmark location's 2304 at 263,010 steps, by 1 to
    // 22; none in long double). A type keeps its bits down to its least
    // normal exponent; the margin leaves room for differences far smaller
    // than a pixel (a pixel near the reference) before they fall into the
    // subnormals. Below that, FloatExp.
    constexpr long MARGIN = 80;
    using Long = std::numeric_limits<long double>;
    if (Long::digits > std::numeric_limits<double>::digits)
        return stepExponent > Long::min_exponent + MARGIN ? DeltaType::LongDouble : DeltaType::FloatExp;
    return stepExponent > std::numeric_limits<double>::min_exponent + MARGIN ? DeltaType::Double : DeltaType::FloatExp;
}

bool DeepCoversFractal(const CFractal& fractal)
{
    return StepsSquarePlusC(fractal);
}

void ForgetDeepReferences()
{
    g_Cache.Clear();
}

long long DeepGlitchCount()
{
    return g_Glitches.load();
}

RenderOutcome RenderDeep(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer,
    const DeepOptions& options)
{
    const CFractal& fractal = request.fractal;
    const PictureGrid& grid = request.grid;
    if (!DeepCoversFractal(fractal) || grid.columns < 1 || grid.rows < 1 || request.iterationLimit < 1)
        return RenderOutcome::Refused;
    const PixelLayout layout = LayoutOfGrid(grid);

    // The grid as the view's precision sees it: the halves whose pixel
    // step is 2S / split.
    const GridHalves halves{static_cast<int>(std::max<long long>(1, layout.splitX / 2)),
        static_cast<int>(std::max<long long>(1, layout.splitY / 2))};
    PreciseViewport view;
    std::string problem;
    if (!ReadPreciseView(request.exact, request.viewport, halves, &view, &problem))
        return RenderOutcome::Refused;
    const mpfr_prec_t precision = std::max({view.x.Bits(), view.y.Bits(), view.size.Bits()});
    mpfr_srcptr size = view.size.Get();
    const long long split = std::max(layout.splitX, layout.splitY);
    // The pixel step's power of two, which the differences' type must hold.
    const long stepExponent = mpfr_get_exp(size) + 1 - static_cast<long>(std::bit_width(static_cast<unsigned long long>(split)));

    const bool julia = IsJuliaKind(fractal.m_Type);
    const DeltaType type = options.chooseType ? DeltaTypeForStep(stepExponent) : options.type;
    const bool wide = type == DeltaType::LongDouble;
    observer.BeginPicture(grid.rows);

    ReferenceKey key{request.exact.x, request.exact.y, request.exact.size, request.viewport.x, request.viewport.y,
        request.viewport.size, precision, request.iterationLimit, julia, julia ? fractal.m_Constant.re : 0.0,
        julia ? fractal.m_Constant.im : 0.0, fractal.m_Bound, wide};
    std::shared_ptr<const References> references = g_Cache.Find(key);
    if (!references) {
        auto made = std::make_shared<References>();
        const long long total = static_cast<long long>(request.iterationLimit) * (julia ? 2 : 1);
        long long before = 0;  // the steps of the orbits already done
        const OrbitCallback report = [&](long long done) {
            observer.Stage(RenderStage::Reference, before + done, total);
            return !observer.ShouldStop();
        };
        const CPrecise zero(0, precision);
        OrbitOutcome result;
        if (julia) {
            const CPrecise cr(fractal.m_Constant.re, precision);
            const CPrecise ci(fractal.m_Constant.im, precision);
            result = ComputeReferenceOrbit(view.x, view.y, cr, ci, request.iterationLimit, fractal.m_Bound, precision,
                report, &made->start, wide);
            before = request.iterationLimit;
            if (result == OrbitOutcome::Complete)
                result = ComputeReferenceOrbit(zero, zero, cr, ci, request.iterationLimit, fractal.m_Bound, precision,
                    report, &made->fromZero, wide);
        } else {
            result = ComputeReferenceOrbit(zero, zero, view.x, view.y, request.iterationLimit, fractal.m_Bound,
                precision, report, &made->start, wide);
        }
        if (result == OrbitOutcome::Stopped) {
            observer.EndPicture();
            return RenderOutcome::Stopped;
        }
        references = made;
        g_Cache.Keep(key, references);
    }
    // Also for a kept one: the stage is done.
    const long long orbitSteps = static_cast<long long>(request.iterationLimit) * (julia ? 2 : 1);
    observer.Stage(RenderStage::Reference, orbitSteps, orbitSteps);

    bool complete = false;
    switch (type) {
    case DeltaType::Double:
        complete = DrawRows<double>(references, julia, request, layout, size, precision, options.approximation, sink, observer);
        break;
    case DeltaType::LongDouble:
        complete = DrawRows<long double>(references, julia, request, layout, size, precision, options.approximation, sink, observer);
        break;
    case DeltaType::FloatExp:
        complete = DrawRows<FloatExp>(references, julia, request, layout, size, precision, options.approximation, sink, observer);
        break;
    }
    observer.EndPicture();
    return complete ? RenderOutcome::Complete : RenderOutcome::Stopped;
}
