/*
 * Paints pictures at positions read from a data block bound to port 0, and polls that block for
 * changes. Both draw() and timer() fetch it through sceneBytes() and must cope with null, which
 * leaves at most the background to paint. The block is handled as raw bytes with offsets from
 * KT_GraphicsScene. Drawing only reads it; timer() is the one place here that writes to it.
 */
#include "KT_View_GraphicsPlotter.h"

#include "KT_BuiltinControls.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_GraphicsScene.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kSceneKinds[] = { KT_parameter::kKindData };
constexpr KT_PortDescriptor kPorts[] = { { 0, "Scene", 1, kSceneKinds } };
constexpr char kColourNames[][32] = { "Background" };

/** "Graphic 1" to "Graphic 20", shared by every plotter. */
const char (*graphicNames())[32]
{
    // Built once on first use and kept for the life of the process, because the class descriptor
    // receives a pointer into it. The struct wrapper is needed since a lambda cannot return a bare
    // array.
    static const auto names = [] {
        struct Table {
            char names[KT_View_GraphicsPlotter::kNumGraphics][32];
        } table {};
        // Names count from 1 but slots from 0: a marker whose graphic is 0 uses "Graphic 1".
        for (int i = 0; i < KT_View_GraphicsPlotter::kNumGraphics; ++i)
            std::snprintf(table.names[i], sizeof table.names[i], "Graphic %d", i + 1);
        return table;
    }();
    return names.names;
}

} // namespace

KT_View_GraphicsPlotter::KT_View_GraphicsPlotter(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 1;
    d.portDescriptors = kPorts;
    d.numColours = 1;
    d.colourNames = kColourNames;
    d.numGraphics = kNumGraphics;
    d.graphicNames = graphicNames();
    // Asks for the timer calls that timer() depends on to notice a changed scene.
    d.timerClient = true;
    initSlots(d);
}

void KT_View_GraphicsPlotter::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_GraphicsPlotter>,
        int(sizeof(KT_View_GraphicsPlotter)), 100, 103, 0x1700, 1);
}

unsigned char* KT_View_GraphicsPlotter::sceneBytes()
{
    if (!getParamInfo(0))
        return nullptr;
    // The engine's block, read in place and without a lock: only the changed byte is written back.
    return static_cast<unsigned char*>(const_cast<void*>(getPortValue(0)));
}

void KT_View_GraphicsPlotter::draw(KT_Context* context)
{
    if (!context)
        return;
    // Painted before the scene is fetched, so an unbound control still shows its background.
    if (mColours[0]) {
        context->setColour(mColours[0]);
        context->fillRect(mBounds);
    }
    const unsigned char* scene = sceneBytes();
    if (!scene)
        return;
    // Engine blocks carry no alignment: the fields are copied out.
    uint64_t count = 0;
    std::memcpy(&count, scene + offsetof(KT_GraphicsScene, count), sizeof count);
    // The count comes from the block itself, so it is capped before the loop; a larger one would
    // read past the marker array.
    count = std::min<uint64_t>(count, KT_GraphicsScene::kMaxMarkers);
    for (uint64_t i = 0; i < count; ++i) {
        KT_GraphicsScene::Marker item;
        std::memcpy(&item, scene + offsetof(KT_GraphicsScene, markers) + i * sizeof item, sizeof item);
        // Guards the array access below: a marker outside slots 0 to 19 is skipped and the rest
        // are still drawn.
        if (item.graphic < 0 || item.graphic >= kNumGraphics)
            continue;
        KT_Graphic* graphic = mGraphics[item.graphic];
        if (!graphic)
            continue;
        const float w = graphic->getWidth() * item.scale, h = graphic->getHeight() * item.scale;
        // The position is a fraction of the control and marks the picture's centre. With bounds x
        // = 10 and w = 200, item.x = 0.5 and a scaled width of 20, the left edge is 10 + 100 - 10
        // = 100.
        const KT_Rect rect { mBounds.x + item.x * mBounds.w - w / 2, mBounds.y + item.y * mBounds.h - h / 2, w, h };
        graphic->drawFrame(context, rect, 0, 0, 1, 0, item.opacity);
    }
}

void KT_View_GraphicsPlotter::timer()
{
    unsigned char* scene = sceneBytes();
    if (!scene || !scene[offsetof(KT_GraphicsScene, changed)])
        return;
    invalidate();
    scene[offsetof(KT_GraphicsScene, changed)] = 0;
}
