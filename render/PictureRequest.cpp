/*
 * Passes a picture request to the fast renderer or the plain loop and returns that renderer's
 * outcome.
 */
#include "render/PictureRequest.h"

#include "render/FastRenderer.h"
#include "render/Renderer.h"

RenderOutcome RenderPicture(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer)
{
    return request.options.fast ? RenderPictureFast(request, sink, observer)
                                : RenderPicturePlain(request, sink, observer);
}
