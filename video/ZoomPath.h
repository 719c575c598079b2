// The views of a zoom video's frames: from the start view to the target at
// a steady speed, each frame's view computed from the two ends alone (never
// from the frame before), in correctly rounded arithmetic, so that frame k
// is the same view whatever machine computes it.
//
// The path: u = k / (N - 1) for frame k of N (u = 1 for a single frame),
// L = ln(s1 / s0), and
//     s(u) = s0^(1-u) * s1^u = s0 * exp(u L)
//     c(u) = c0 + (c1 - c0) * w(u),  w(u) = expm1(u L) / expm1(L)
// (w(u) = u when s1 = s0). That is the zoom about the one point
// p = (c1 - c0 s1/s0) / (1 - s1/s0), c(u) = p + (c0 - p) s(u)/s0: p stays
// on the same pixel of every frame, where it is in the last one, so the
// picture only grows around it at a constant rate, as a zoom of the mouse
// wheel held at p would; the target's centre slides along a straight line
// into the middle. The first frame is the start view and the last the
// target, exactly (their own numbers, not computed).
#pragma once

#include <string>

#include "deep/Precise.h"
#include "render/PictureRequest.h"
#include "viewport/Viewport.h"

// One end of the zoom, or one frame's view: the double viewport and, with
// deep zoom on, the exact texts of its centre and size (fractal/
// ExactView.h), which an end may leave empty (its double then stands).
struct ZoomView {
    Viewport viewport;
    ExactView exact;
};

class CZoomPath {
public:
    // The path of `frames` frames (1 or more). With `deep` the views are
    // computed at the precision the ends' pictures on `grid` need and carry
    // their exact texts; without it at 128 bits, rounded to doubles, the
    // ends' doubles taken and their exact texts left out. False, with the
    // reason in *error ("the target view: size: ..."), for an end that
    // pictures nothing or that deep zoom cannot take.
    bool Set(const ZoomView& start, const ZoomView& target, long long frames, bool deep, GridHalves grid,
             std::string* error);

    long long Frames() const { return m_nFrames; }
    mpfr_prec_t Bits() const { return m_Bits; }

    // The view of frame k (0 to Frames() - 1).
    ZoomView Frame(long long k) const;
    // The view on the path where the size is s0 * exp(logRatio), logRatio
    // from L (the target) to 0 (the start).
    ZoomView AtLogRatio(const CPrecise& logRatio) const;
    // L = ln(s1 / s0), at the path's precision.
    const CPrecise& LogRatio() const { return m_LogRatio; }
    // The path's view at `logRatio` in its numbers, not rounded to a
    // frame's texts.
    PreciseViewport PreciseAt(const CPrecise& logRatio) const;
    // Frame k's view in the path's numbers (the ends' own at the ends),
    // and its share of L: k / (N - 1) L.
    PreciseViewport PreciseFrame(long long k) const;
    CPrecise FrameLogRatio(long long k) const;
    // A view of the path's numbers as a frame's (doubles, and exact texts
    // with deep zoom).
    ZoomView Rounded(const PreciseViewport& view) const;

private:
    PreciseViewport m_Start;
    PreciseViewport m_Target;
    ZoomView m_StartView;
    ZoomView m_TargetView;
    CPrecise m_LogRatio;
    CPrecise m_Expm1Ratio;  // expm1(L)
    long long m_nFrames = 0;
    mpfr_prec_t m_Bits = 128;
    bool m_bDeep = false;
};
