#include "deep/DeepRender.h"

#include "deep/DeepRenderer.h"
#include "deep/DepthLine.h"

RendererChoice ChooseRenderer(const PictureRequest& request)
{
    if (!request.deepZoom || DoubleResolves(request))
        return RendererChoice::Doubles;
    return DeepCoversFractal(request.fractal) ? RendererChoice::Deep : RendererChoice::DoublesNotCovered;
}

RenderOutcome RenderAnyDepth(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer)
{
    if (ChooseRenderer(request) == RendererChoice::Deep)
        return RenderDeep(request, sink, observer);
    return RenderPicture(request, sink, observer);
}
