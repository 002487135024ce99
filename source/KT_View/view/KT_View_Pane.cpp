#include "KT_View_Pane.h"

#include "KT_Context.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr char kColourNames[][32] = { "Background", "Border", "BackHighlight", "Tint" };
// Control flags of children that work on the pixels painted before them: image filters and lights.
constexpr int32_t kEffectFlags = 0x8000 | 0x10000;

bool meets(const KT_Rect& a, const KT_Rect& b)
{
    return a.x <= b.x + b.w && a.x + a.w >= b.x && a.y <= b.y + b.h && a.y + a.h >= b.y;
}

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

KT_View_Pane::~KT_View_Pane() = default;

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
    if (name && std::strcmp(name, "useOffscreen") == 0) {
        setUseOffscreen(value && std::strcmp(value, "YES") == 0);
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
    if (mUseOffscreen)
        std::fprintf(file, "\nPROPERTY control='%s' name='useOffscreen' id='0' value='YES'", getName());
}

void KT_View_Pane::setUseOffscreen(bool on)
{
    mUseOffscreen = on;
    if (on)
        fitOffscreen();
}

KT_Context* KT_View_Pane::getOffScreenContext()
{
    return mUseOffscreen ? mOffscreen.get() : nullptr;
}

void KT_View_Pane::boundsChanged()
{
    if (mUseOffscreen)
        fitOffscreen();
}

void KT_View_Pane::fitOffscreen()
{
    if (!mView)
        return;
    const float scale = mView->getGuiScale();
    const int width = int(mBounds.w * scale), height = int(mBounds.h * scale);
    if (!mOffscreen) {
        debugPrint("%s adding OffscreenContext", getName());
        mOffscreen.reset(mView->createContext(mBounds));
    } else if (mOffscreen->getWidth() != width || mOffscreen->getHeight() != height
        || mOffscreen->getScale() != scale) {
        mOffscreen->setScale(scale, float(width), float(height));
        mOffscreen->setSize(width, height);
    }
    if (mOffscreen)
        mOffscreen->setOrigin(-mBounds.x, -mBounds.y);
}

void KT_View_Pane::paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
    bool withSiblings)
{
    if (!mUseOffscreen || isEditModeOn() || !context) {
        KT_ViewControl::paintTree(context, clip, drawSelf, drawOverlays, withSiblings);
        return;
    }
    if (isVisible(true) && meets(mBounds, clip))
        paintOffscreen(context, drawSelf, drawOverlays);
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->paintTree(context, clip, drawSelf, drawOverlays, true);
}

void KT_View_Pane::paintOffscreen(KT_Context* context, bool drawSelf, bool drawOverlays)
{
    fitOffscreen();
    KT_Context* own = mOffscreen.get();
    const float s = context->getScale();
    const KT_Rect at { mBounds.x * s, mBounds.y * s, mBounds.w * s, mBounds.h * s };
    int effects = 0;
    for (KT_ViewControl* child = firstChildControl(); child; child = child->nextControl())
        effects += (child->getFlags() & kEffectFlags) != 0;
    KT_Context* target = context;
    if (own) {
        own->clearBitmap();
        if (drawSelf)
            draw(own);
        target = own;
    } else if (drawSelf) {
        draw(context);
    }
    // Effect children rewrite what the pane drew before them; once the last has run the picture goes onto the
    // context and the remaining children paint straight onto it.
    for (KT_ViewControl* child = firstChildControl(); child; child = child->nextControl()) {
        child->paintTree(target, mBounds, drawSelf, drawOverlays, false);
        if ((child->getFlags() & kEffectFlags) && --effects == 0 && target == own) {
            own->drawContext(context, &at, 0);
            target = context;
        }
    }
    if (target == own)
        own->drawContext(context, &at, 0);
    if (drawOverlays)
        drawPostOverlay(context);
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

int KT_RootView::getEditSelectionCount() const
{
    auto count = [](auto& self, const KT_ViewControl* c) -> int {
        int n = 0;
        for (; c; c = c->nextControl()) {
            const int state = c->getEditState();
            if ((state & kEditSelected) && !(state & kEditInsideSelected))
                ++n;
            n += self(self, c->firstChildControl());
        }
        return n;
    };
    return count(count, firstChildControl());
}
