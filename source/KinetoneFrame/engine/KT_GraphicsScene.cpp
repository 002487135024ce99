#include "KT_GraphicsScene.h"

#include <new>

namespace {

// The error a full fixed-capacity container reports; callers that catch std::bad_alloc see it too.
class SceneFull : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "boost::container::bad_alloc thrown"; }
};

} // namespace

void KT_GraphicsScene::clear()
{
    count = 0;
    changed = 1;
}

void KT_GraphicsScene::add(const Marker& marker)
{
    if (count >= kMaxMarkers)
        throw SceneFull();
    markers[count++] = marker;
    changed = 1;
}
