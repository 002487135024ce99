#include "KT_View_Pane.h"

#include "KT_ViewMan.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr char kColourNames[][32] = { "Background", "Border", "BackHighlight", "Tint" };

std::string defaultLayerName(int layer)
{
    return "Layer " + std::to_string(layer + 1);
}
} // namespace

KT_View_Pane::KT_View_Pane(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_View_Pane::create;
    setDefaultName("Pane");
    KT_ControlClassDescriptor d;
    d.numColours = 4;
    d.colourNames = kColourNames;
    initSlots(d);
    mIsContainer = true;
    mNumLayers = 1;
    for (int i = 0; i < kMaxLayers; ++i)
        mLayerNames[i] = defaultLayerName(i);
}

KT_GuiObject* KT_View_Pane::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_Pane(static_cast<KT_ViewMan*>(viewMan), &rect);
}

void KT_View_Pane::setProperty(const char* name, int id, const char* value)
{
    if (name && std::strcmp(name, "layer") == 0) {
        if (id >= 0 && id < kMaxLayers)
            mLayerNames[id] = std::string(value ? value : "").substr(0, 31);
        return;
    }
    if (name && std::strcmp(name, "hideOnInit") == 0) {
        mHideOnInit = value && std::strcmp(value, "YES") == 0;
        return;
    }
    KT_ViewControl::setProperty(name, id, value);
}

void KT_View_Pane::outputSetup(std::FILE* file)
{
    KT_ViewControl::outputSetup(file);
    if (!file)
        return;
    for (int i = 0; i < kMaxLayers; ++i)
        if (i < mNumLayers || mLayerNames[i] != defaultLayerName(i))
            std::fprintf(file, "\nPROPERTY control='%s' name='layer' id='%d' value='%s'", getName(), i,
                mLayerNames[i].c_str());
    if (mHideOnInit)
        std::fprintf(file, "\nPROPERTY control='%s' name='hideOnInit' id='0' value='YES'", getName());
}

const char* KT_View_Pane::getLayerName(int layer)
{
    return layer >= 0 && layer < kMaxLayers ? mLayerNames[layer].c_str() : nullptr;
}

KT_RootView::KT_RootView(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setName("root");
    mIsContainer = true;
}
