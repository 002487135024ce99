#pragma once
// The band-shape families of the generic EQ view, shared by its model and drawing files.

#include "KT_UnorderedSpline.h"
#include "KT_View_GenericEQ_View.h"

#include <vector>

struct KT_View_GenericEQ_View::ShapeSet {
    std::vector<UnoSpline::Array> curves;
    std::vector<float> reference, peak, top, bottom;
};
