#include "deep/DeepRender.h"

RendererChoice ChooseRenderer(const PictureRequest& request)
{
    (void)request;
    return RendererChoice::Doubles;
}

RenderOutcome RenderAnyDepth(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer)
{
    return RenderPicture(request, sink, observer);
}
