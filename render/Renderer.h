// The plain drawing loop: one point at a time through CFractal::Iterate,
// from the top row down and left to right. It is the definition the fast
// renderer (FastRenderer.h) is held against.
#pragma once

#include "render/PictureRequest.h"

// The picture of RenderPicture, drawn by the plain loop whatever
// request.options say. Rows before `firstRow` are only stepped over: a
// renderer that has drawn them hands the rest of the picture over so.
RenderOutcome RenderPicturePlain(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer);
RenderOutcome RenderPicturePlainFrom(const PictureRequest& request, int firstRow, IRowSink& sink,
    IRenderObserver& observer);
