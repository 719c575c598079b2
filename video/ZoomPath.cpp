#include "video/ZoomPath.h"

#include <algorithm>

#include "deep/DecimalText.h"

namespace {

// Without deep zoom the doubles of a frame are rounded once from this
// many bits: far more than the path's few operations lose, so the rounding
// to a double is the only one that shows.
constexpr mpfr_prec_t DOUBLE_PATH_BITS = 128;
// Bits beyond what the ends' pictures need, for the path's own roundings
// (a logarithm, an exponential, a product and a sum a frame).
constexpr mpfr_prec_t PATH_MARGIN_BITS = 32;

bool ReadEnd(const ZoomView& end, bool bDeep, mpfr_prec_t bits, PreciseViewport* view, std::string* error)
{
    const auto read = [&](const std::string& text, double value, const char* name, CPrecise* out) {
        if (!bDeep || text.empty()) {
            *out = CPrecise(value, bits);
            return true;
        }
        std::string problem;
        if (!ReadPreciseText(text, bits, out, &problem)) {
            *error = std::string(name) + ": " + problem;
            return false;
        }
        return true;
    };
    return read(end.exact.x, end.viewport.x, "x", &view->x) && read(end.exact.y, end.viewport.y, "y", &view->y)
           && read(end.exact.size, end.viewport.size, "size", &view->size);
}

} // namespace

bool CZoomPath::Set(const ZoomView& start, const ZoomView& target, long long frames, bool deep, GridHalves grid,
                    std::string* error)
{
    if (frames < 1) {
        *error = "a video has at least one frame";
        return false;
    }
    m_bDeep = deep;
    m_nFrames = frames;
    m_StartView = start;
    m_TargetView = target;
    if (!deep) {
        m_StartView.exact = {};
        m_TargetView.exact = {};
    }
    mpfr_prec_t bits = DOUBLE_PATH_BITS;
    const std::pair<const ZoomView*, const char*> ends[] = {{&start, "the start view"}, {&target, "the target view"}};
    if (deep) {
        // Each end's own texts at its own precision first, to learn the
        // precision the deepest of them needs.
        for (const auto& [end, name] : ends) {
            PreciseViewport view;
            std::string problem;
            if (!ReadPreciseView(end->exact, end->viewport, grid, &view, &problem)) {
                *error = std::string(name) + ": " + problem;
                return false;
            }
            bits = std::max(bits, PreciseBitsForView(view, grid) + PATH_MARGIN_BITS);
        }
    }
    for (const auto& [end, name] : ends) {
        PreciseViewport view;
        std::string problem;
        if (!ReadEnd(*end, deep, bits, &view, &problem)) {
            *error = std::string(name) + ": " + problem;
            return false;
        }
        if (!ShowsPicture(view) || !isfinite(view.x) || !isfinite(view.y)) {
            *error = std::string(name) + " pictures nothing (its size must be above 0, its centre finite)";
            return false;
        }
        (end == &start ? m_Start : m_Target) = std::move(view);
    }
    m_Bits = bits;
    m_LogRatio = CPrecise(0, bits);
    mpfr_div(m_LogRatio.Get(), m_Target.size.Get(), m_Start.size.Get(), MPFR_RNDN);
    mpfr_log(m_LogRatio.Get(), m_LogRatio.Get(), MPFR_RNDN);
    m_Expm1Ratio = CPrecise(0, bits);
    mpfr_expm1(m_Expm1Ratio.Get(), m_LogRatio.Get(), MPFR_RNDN);
    return true;
}

PreciseViewport CZoomPath::PreciseAt(const CPrecise& logRatio) const
{
    const mpfr_prec_t bits = m_Bits;
    PreciseViewport view{CPrecise(0, bits), CPrecise(0, bits), CPrecise(0, bits)};
    // s = s0 * exp(logRatio)
    mpfr_exp(view.size.Get(), logRatio.Get(), MPFR_RNDN);
    mpfr_mul(view.size.Get(), view.size.Get(), m_Start.size.Get(), MPFR_RNDN);
    // w = expm1(logRatio) / expm1(L), or the share of the way itself when
    // the ends have one size (no zoom: the centre pans at a steady speed).
    CPrecise w(0, bits);
    if (mpfr_zero_p(m_Expm1Ratio.Get()) != 0) {
        // Only reached by a caller of Frame: the frames' share k / (N - 1)
        // is taken there; any other ratio of a path without zoom is its start.
        mpfr_set_zero(w.Get(), 1);
    } else {
        mpfr_expm1(w.Get(), logRatio.Get(), MPFR_RNDN);
        mpfr_div(w.Get(), w.Get(), m_Expm1Ratio.Get(), MPFR_RNDN);
    }
    view.x = m_Start.x + (m_Target.x - m_Start.x) * w;
    view.y = m_Start.y + (m_Target.y - m_Start.y) * w;
    return view;
}

ZoomView CZoomPath::AtLogRatio(const CPrecise& logRatio) const
{
    return Rounded(PreciseAt(logRatio));
}

CPrecise CZoomPath::FrameLogRatio(long long k) const
{
    CPrecise logRatio(0, m_Bits);
    if (k >= m_nFrames - 1)
        return m_LogRatio;
    if (k > 0) {
        mpfr_mul_si(logRatio.Get(), m_LogRatio.Get(), static_cast<long>(k), MPFR_RNDN);
        mpfr_div_si(logRatio.Get(), logRatio.Get(), static_cast<long>(m_nFrames - 1), MPFR_RNDN);
    }
    return logRatio;
}

PreciseViewport CZoomPath::PreciseFrame(long long k) const
{
    if (k <= 0 && m_nFrames > 1)
        return m_Start;
    if (k >= m_nFrames - 1)
        return m_Target;
    if (mpfr_zero_p(m_Expm1Ratio.Get()) != 0) {
        // One size at both ends: the centre moves k / (N - 1) of the way.
        CPrecise u(0, m_Bits);
        mpfr_set_si(u.Get(), static_cast<long>(k), MPFR_RNDN);
        mpfr_div_si(u.Get(), u.Get(), static_cast<long>(m_nFrames - 1), MPFR_RNDN);
        return PreciseViewport{m_Start.x + (m_Target.x - m_Start.x) * u, m_Start.y + (m_Target.y - m_Start.y) * u,
                               m_Start.size};
    }
    return PreciseAt(FrameLogRatio(k));
}

ZoomView CZoomPath::Frame(long long k) const
{
    if (k <= 0 && m_nFrames > 1)
        return m_StartView;
    if (k >= m_nFrames - 1)
        return m_TargetView;
    return Rounded(PreciseFrame(k));
}

ZoomView CZoomPath::Rounded(const PreciseViewport& view) const
{
    ZoomView frame;
    if (!m_bDeep) {
        frame.viewport = Viewport{view.x.ToDouble(), view.y.ToDouble(), view.size.ToDouble()};
        return frame;
    }
    // The double of each is read from its text, so that the text rounds to
    // it as an exact view's must.
    const auto round = [](const CPrecise& value, std::string* text, double* number) {
        *text = PreciseShortestText(value);
        CPrecise read;
        std::string ignored;
        ReadPreciseText(*text, CPrecise::DEFAULT_BITS, &read, &ignored);
        *number = read.ToDouble();
    };
    round(view.x, &frame.exact.x, &frame.viewport.x);
    round(view.y, &frame.exact.y, &frame.viewport.y);
    round(view.size, &frame.exact.size, &frame.viewport.size);
    return frame;
}
