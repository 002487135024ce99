#pragma once
// The platform image of a drawing-layer graphic, for menus, cursors and drag
// labels: a PNG graphic gives its own image, any other graphic is drawn into an
// off-screen platform context.

#include "KT_Vec.h"

#include <memory>

class KT_Graphic;
namespace platform {
class Image;
}

namespace KT_Cocoa {

/** A new image of the graphic at size points (or, without useSize, at the graphic's own size), owned by
    the caller; null, logged, when no image can be made; null for a null graphic. [main] */
std::unique_ptr<platform::Image> create(KT_Graphic* graphic, vec2 size, bool useSize);

} // namespace KT_Cocoa
