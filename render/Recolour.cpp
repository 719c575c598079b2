// The pixels of kept samples, a row of pixels at a time on each thread of
// the pool: the rows are independent, and each thread colours its own
// group of sample rows into memory of its own, taken once a call.
#include "render/Recolour.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <deque>
#include <new>

#include "colour/Palette.h"
#include "render/Cpus.h"
#include "render/FastRenderer.h"
#include "render/WorkerPool.h"

namespace {

// sRGB's decoding of every 8-bit value, worked out once.
const std::array<double, 256>& LinearTable()
{
    // A local static is initialised once even when several threads arrive together; the others
    // wait until the table is full.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[static_cast<std::size_t>(v)] = LinearFromSrgb(static_cast<uint8_t>(v));
        return t;
    }();
    return table;
}

} // namespace

CSampleSink::CSampleSink(PictureSamples& samples, int columns, int rows) : m_Samples(samples)
{
    m_Samples.columns = std::max(columns, 0);
    m_Samples.rows = std::max(rows, 0);
    // Samples start at -1, so rows that never arrive, as when a picture is stopped, do not pass
    // for escape counts, which are 0 and above. The columns are widened first because the product
    // of two ints could overflow.
    m_Samples.counts.assign(static_cast<std::size_t>(m_Samples.columns) * m_Samples.rows, -1);
    m_Samples.fractions.clear();
}

void CSampleSink::TakeRow(int row, const int* counts, int columns)
{
    if (row < 0 || row >= m_Samples.rows)
        return;
    const int n = std::min(columns, m_Samples.columns);
    // The offset uses the width of the kept picture, not the incoming one, so a narrower row
    // leaves the end of its line unchanged.
    std::copy(counts, counts + n, m_Samples.counts.begin() + static_cast<std::ptrdiff_t>(row) * m_Samples.columns);
}

void CSampleSink::TakeSmoothRow(int row, const int* counts, const float* fractions, int columns)
{
    if (row < 0 || row >= m_Samples.rows)
        return;
    // Memory for fractions is taken only when the first smooth row comes, zeroed and as long as
    // counts, so that one index serves both.
    if (m_Samples.fractions.empty())
        m_Samples.fractions.assign(m_Samples.counts.size(), 0.0f);
    TakeRow(row, counts, columns);
    const int n = std::min(columns, m_Samples.columns);
    // A smooth row may come without fractions; its counts are kept all the same.
    if (fractions)
        std::copy(fractions, fractions + n, m_Samples.fractions.begin() + static_cast<std::ptrdiff_t>(row) * m_Samples.columns);
}

void AverageSampleRows(const uint32_t* const* sampleRows, int sampleRowCount, int sampleColumns, int factor,
    uint32_t* pixels)
{
    if (factor == 1 && sampleRowCount == 1) {
        std::copy(sampleRows[0], sampleRows[0] + sampleColumns, pixels);
        return;
    }
    const std::array<double, 256>& linear = LinearTable();
    const int columns = SupersampledSide(sampleColumns, factor);
    for (int k = 0; k < columns; ++k) {
        const int first = k * factor;
        // The last pixel may cover fewer samples: 10 columns with a factor of 4 make pixels of
        // samples 0-3, 4-7 and 8-9.
        const int last = std::min(first + factor, sampleColumns);
        double r = 0.0;
        double g = 0.0;
        double b = 0.0;
        for (int j = 0; j < sampleRowCount; ++j) {
            const uint32_t* row = sampleRows[j];
            for (int i = first; i < last; ++i) {
                const uint32_t c = row[i];
                r += linear[c & 0xFFu];
                g += linear[(c >> 8) & 0xFFu];
                b += linear[(c >> 16) & 0xFFu];
            }
        }
        // Divides by the samples really there, so a short pixel at the edge does not turn darker:
        // 4 rows by 2 columns divide by 8. One black and one white sample average to 0.5 in linear
        // light, which encodes to 188, not to the 128 a mean of the bytes would give.
        const double n = static_cast<double>(sampleRowCount) * (last - first);
        pixels[k] = ColorrefOf(Rgb8{SrgbFromLinear(r / n), SrgbFromLinear(g / n), SrgbFromLinear(b / n)});
    }
}

namespace {

// What the threads of one ColourSamples call share. Of its fields only next changes while they
// run, and a row of pixels is written only by the thread that drew its number, so no lock is
// needed. The job lives on the caller's stack, so the caller must not leave while a pool thread
// still uses it.
struct ColouringJob {
    const ColorRule* rule = nullptr;
    const PictureSamples* samples = nullptr;
    int factor = 1;
    int pixelColumns = 0;
    int pixelRows = 0;
    uint32_t* pixels = nullptr;
    std::atomic<int> next{0};
};

// Rows of pixels taken one after another until none is left.
void ColourRows(ColouringJob& job)
{
    const PictureSamples& samples = *job.samples;
    const int factor = job.factor;
    // Room for one group of sample rows, used again for each row of pixels. It is taken before the
    // first row number is drawn, so a failed allocation claims no row.
    std::vector<uint32_t> group(static_cast<std::size_t>(samples.columns) * factor);
    const uint32_t* rows[MAX_SUPERSAMPLE];
    const bool fractions = !samples.fractions.empty();
    for (;;) {
        // The atomic addition gives each number to one thread only. A thread leaves on its first
        // number past the end, so next may finish above pixelRows.
        const int pixelRow = job.next.fetch_add(1);
        if (pixelRow >= job.pixelRows)
            return;
        const int first = pixelRow * factor;
        // The bottom group may be short: 10 sample rows with a factor of 4 leave only rows 8 and 9
        // for pixel row 2.
        const int count = std::min(factor, samples.rows - first);
        for (int j = 0; j < count; ++j) {
            const std::size_t at = static_cast<std::size_t>(first + j) * samples.columns;
            uint32_t* colours = group.data() + static_cast<std::size_t>(j) * samples.columns;
            ColorRow(*job.rule, samples.counts.data() + at, fractions ? samples.fractions.data() + at : nullptr,
                samples.columns, colours);
            rows[j] = colours;
        }
        AverageSampleRows(rows, count, samples.columns, factor,
            job.pixels + static_cast<std::size_t>(pixelRow) * job.pixelColumns);
    }
}

// The entry the pool's threads run. The thread's index is not needed, since the rows are shared
// out through next.
void ColourRowsEntry(void* context, int)
{
    ColourRows(*static_cast<ColouringJob*>(context));
}

} // namespace

void ColourSamples(const ColorRule& rule, const PictureSamples& samples, int factor, uint32_t* pixels, int threads)
{
    // The upper bound matters: ColourRows and AverageSampleRows work through an array of
    // MAX_SUPERSAMPLE row pointers.
    factor = std::clamp(factor, 1, MAX_SUPERSAMPLE);
    ColouringJob job;
    job.rule = &rule;
    job.samples = &samples;
    job.factor = factor;
    job.pixelColumns = SupersampledSide(samples.columns, factor);
    job.pixelRows = SupersampledSide(samples.rows, factor);
    job.pixels = pixels;
    if (job.pixelColumns == 0 || job.pixelRows == 0)
        return;
    // The smooth table is worked out once, before the threads share it.
    if (RuleUsesFractions(rule))
        rule.palette->palette.SmoothColorrefAt(0.0);
    if (threads <= 0)
        threads = UsableCpuCount();
    // More threads than rows of pixels would find nothing to do.
    threads = std::clamp(std::min(threads, job.pixelRows), 1, MAX_RENDER_THREADS);
    CWorkerPool* pool = threads > 1 ? CWorkerPool::TryLock() : nullptr;
    // The caller is one of the threads, so the pool is asked for one fewer. However many start,
    // even none, the caller's own loop goes on until no row is left.
    int started = 0;
    if (pool)
        started = pool->Start(&ColourRowsEntry, &job, threads - 1);
    try {
        ColourRows(job);
    } catch (...) {
        // Out of memory for the caller's rows: the others finish theirs,
        // and the rows nobody took stay as they were.
        job.next.store(job.pixelRows);
        if (pool) {
            if (started > 0)
                pool->Wait();
            pool->Unlock();
        }
        throw;
    }
    // Waiting comes before the unlock and before job goes out of scope, because the pool's threads
    // work through a pointer to it.
    if (pool) {
        if (started > 0)
            pool->Wait();
        pool->Unlock();
    }
}

// The buffers are sized from the clamped members, which therefore must stay declared before them.
// The target is held by reference and has to outlive this sink.
CSupersamplingSink::CSupersamplingSink(const ColorRule& rule, int sampleColumns, int sampleRows, int factor,
    CColoringRowSink& target)
    : CColoringRowSink(rule, sampleColumns),
      m_Target(target),
      m_nFactor(std::clamp(factor, 1, MAX_SUPERSAMPLE)),
      m_nSampleColumns(std::max(sampleColumns, 0)),
      m_nSampleRows(std::max(sampleRows, 0)),
      m_Group(static_cast<std::size_t>(m_nSampleColumns) * m_nFactor),
      m_Pixels(static_cast<std::size_t>(SupersampledSide(m_nSampleColumns, m_nFactor)))
{
}

void CSupersamplingSink::TakeColors(int row, const uint32_t* colorrefs, int columns)
{
    if (m_nFactor == 1) {
        m_Target.TakeColors(row, colorrefs, columns);
        return;
    }
    const int n = std::min(columns, m_nSampleColumns);
    // The row's place in the group comes from m_nHeld, not from its number, so rows must arrive in
    // order from the top.
    std::copy(colorrefs, colorrefs + n, m_Group.begin() + static_cast<std::ptrdiff_t>(m_nHeld) * m_nSampleColumns);
    // The rest of a short row is set to 0, or colours left from an earlier group would be averaged
    // in.
    std::fill(m_Group.begin() + static_cast<std::ptrdiff_t>(m_nHeld) * m_nSampleColumns + n,
        m_Group.begin() + static_cast<std::ptrdiff_t>(m_nHeld + 1) * m_nSampleColumns, 0u);
    ++m_nHeld;
    // The last sample row closes a group that is not full: with 10 rows and a factor of 4, rows 3,
    // 7 and 9 flush, giving pixel rows 0, 1 and 2. Rows held when a picture stops earlier are not
    // handed on.
    if (m_nHeld == m_nFactor || row + 1 >= m_nSampleRows)
        Flush();
}

void CSupersamplingSink::Flush()
{
    const uint32_t* rows[MAX_SUPERSAMPLE];
    for (int j = 0; j < m_nHeld; ++j)
        rows[j] = m_Group.data() + static_cast<std::size_t>(j) * m_nSampleColumns;
    AverageSampleRows(rows, m_nHeld, m_nSampleColumns, m_nFactor, m_Pixels.data());
    m_nHeld = 0;
    m_Target.TakeColors(m_nPixelRow++, m_Pixels.data(), static_cast<int>(m_Pixels.size()));
}
