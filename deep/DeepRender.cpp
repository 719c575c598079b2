/*
 * Routes a picture request to the deep or the double renderer. Drawing and the message about
 * missing fractions both ask ChooseRenderer, so they agree on which one draws.
 */
#include "deep/DeepRender.h"

#include "deep/DeepRenderer.h"
#include "deep/DepthLine.h"
#include "render/SmoothFraction.h"

#include <algorithm>
#include <vector>

namespace {

// The deep renderer's rows of whole counts, handed on with fractions of 0
// to a sink that asked for fractions.
class CWholeCountsSink : public IRowSink {
public:
    explicit CWholeCountsSink(IRowSink& target) : m_Target(target) {}

    void TakeRow(int row, const int* counts, int columns) override
    {
        // Grows on the first row and is then reused, since a picture's rows are equally wide.
        if (static_cast<int>(m_Zeros.size()) < columns)
            m_Zeros.resize(static_cast<std::size_t>(columns), 0.0f);
        m_Target.TakeSmoothRow(row, counts, m_Zeros.data(), columns);
    }

private:
    IRowSink& m_Target;
    std::vector<float> m_Zeros;
};

} // namespace

bool DeepRendererBuilt()
{
#ifdef ZENTAVO_HAVE_MPFR
    return true;
#else
    return false;
#endif
}

RendererChoice ChooseRenderer(const PictureRequest& request)
{
    if (!request.deepZoom || DoubleResolves(request))
        return RendererChoice::Doubles;
    // Tested before the formula, so a build without MPFR answers DoublesNotBuilt even for a
    // fractal that deep zoom does not cover.
    if (!DeepRendererBuilt())
        return RendererChoice::DoublesNotBuilt;
    return DeepCoversFractal(request.fractal) ? RendererChoice::Deep : RendererChoice::DoublesNotCovered;
}

RenderOutcome RenderAnyDepth(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer)
{
    if (ChooseRenderer(request) == RendererChoice::Deep) {
        if (!request.options.smooth)
            return RenderDeep(request, sink, observer);
        // May live on the stack: RenderDeep hands over rows on this thread and returns only when
        // done.
        CWholeCountsSink whole(sink);
        return RenderDeep(request, whole, observer);
    }
    // Also draws the two fallback choices, DoublesNotCovered and DoublesNotBuilt.
    return RenderPicture(request, sink, observer);
}

const char* NoSmoothFractionReason(const PictureRequest& request)
{
    // The overload taking a fractal, not a recursion; its reason wins over the renderer's.
    if (const char* reason = NoSmoothFractionReason(request.fractal))
        return reason;
    if (ChooseRenderer(request) == RendererChoice::Deep)
        return "smooth colouring is not there in deep zoom yet; this picture's counts are whole";
    return nullptr;
}
