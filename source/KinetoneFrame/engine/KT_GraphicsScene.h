#pragma once
// The data of a graphics-scene control: up to 16 markers, each a graphic of
// the control drawn at a relative position with its opacity and scale. A
// module fills one as a data parameter; the control draws it and clears the
// changed flag.

#include <cstddef>
#include <cstdint>

struct KT_GraphicsScene {
    static constexpr int kMaxMarkers = 16;

    struct Marker {
        float x; // 0 to 1 across the control
        float y; // 0 to 1 down the control
        int32_t graphic;
        float opacity;
        float scale;
    };

    Marker markers[kMaxMarkers];
    uint64_t count;
    uint8_t changed;

    /** No markers, changed flag set. [any] */
    void clear();
    /** Appends a marker and sets the changed flag. [any] With 16 markers held it throws the container's
        allocation error ("boost::container::bad_alloc thrown") and changes nothing. */
    void add(const Marker& marker);
};
static_assert(sizeof(KT_GraphicsScene::Marker) == 20);
static_assert(offsetof(KT_GraphicsScene, count) == 320);
static_assert(offsetof(KT_GraphicsScene, changed) == 328);
static_assert(sizeof(KT_GraphicsScene) == 336);
