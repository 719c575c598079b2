// A build without MPFR has no reference orbits: nothing is deep enough
// for a renderer it does not have.
#include "deep/DeepRenderer.h"

DeltaType DeltaTypeForStep(long stepExponent)
{
    (void)stepExponent;
    return DeltaType::Double;
}

bool DeepCoversFractal(const CFractal& fractal)
{
    (void)fractal;
    return false;
}

RenderOutcome RenderDeep(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer,
    const DeepOptions& options)
{
    (void)request;
    (void)sink;
    (void)observer;
    (void)options;
    return RenderOutcome::Refused;
}

void ForgetDeepReferences() {}

long long DeepGlitchCount()
{
    return 0;
}
