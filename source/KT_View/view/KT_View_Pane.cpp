/*
 * Implements a container control that stacks its children in up to 32 layers and shows the
 * children of one layer at a time, together with a helper control that steers how such a container
 * composites its children. Layer changes, whether from a parameter, a polled meter, a message or
 * the editor, end in applyLayer, which swaps the visible children and announces the result.
 * Painting enters at paintTree, which either paints straight through or hands over to
 * paintOffscreen, where children are collected in an image that can be kept between paints. In
 * that mode the order of the children matters, since a helper surface changes the target or blend
 * mode for the siblings behind it. Visibility and layer masks are combined in setVisible, which
 * also keeps the view's drawing lock balanced.
 */
#include "KT_View_Pane.h"

#include "KT_Colour.h"
#include "KT_ConstantTables.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_RectPath.h"
#include "KT_Shape.h"
#include "KT_ShapeRect.h"
#include "KT_View_Property.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// The kColour constants below are positions in this table, so reordering the names means changing
// them too.
constexpr char kColourNames[][32] = { "Background", "Border", "BackHighlight", "Tint" };
constexpr char kGraphicNames[][32] = { "PaneBackground" };
constexpr int kColourBackground = 0;
constexpr int kColourBorder = 1;
constexpr int kColourBackHighlight = 2;
constexpr int32_t kLayerKinds[] = { KT_parameter::kKindInteger, KT_parameter::kKindMeter };
// The count 2 must stay equal to the number of entries in kLayerKinds.
constexpr KT_PortDescriptor kPorts[] = { { 0, "LayerMem", 2, kLayerKinds } };
// One drag of a movable pane runs at a time, so its record is shared.
struct {
    // Written by mouseDown and read by mouseDrag, which works from this starting state instead of
    // the last position, so rounding does not add up during a drag.
    vec2 click;
    KT_Rect bounds;
} sDrag;
// Control flags of children that work on the pixels painted before them: image filters and lights.
constexpr int32_t kFlagLight = 0x10000;
constexpr int32_t kEffectFlags = 0x8000 | kFlagLight;

// Touching edges count as meeting: a rectangle covering x 0 to 100 meets one that starts at x 100.
// At worst this paints a pane that has no visible pixel in the clip.
bool meets(const KT_Rect& a, const KT_Rect& b)
{
    return a.x <= b.x + b.w && a.x + a.w >= b.x && a.y <= b.y + b.h && a.y + a.h >= b.y;
}

std::string defaultLayerName(int layer)
{
    // Layers are counted from 0 inside and from 1 for the user, so layer 0 is named "Layer 1".
    return "Layer " + std::to_string(layer + 1);
}

void copyLayerName(char (&cell)[KT_View_Pane::kNameCell], const char* name)
{
    // snprintf cuts a long name to the cell and still terminates it. A null name becomes an empty
    // one.
    std::snprintf(cell, sizeof cell, "%s", name ? name : "");
}

int layerBit(int layer)
{
    // The shift is unsigned so that layer 31 can use the top bit. Layer 2 gives 4; callers must
    // pass 0 to 31.
    return int(1u << layer);
}
} // namespace

KT_View_Pane::KT_View_Pane(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_View_Pane::create;
    setDefaultName("Pane");
    KT_ControlClassDescriptor d;
    d.numPorts = 1;
    d.portDescriptors = kPorts;
    d.numColours = 4;
    d.colourNames = kColourNames;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    initSlots(d);
    mIsContainer = true;
    // One layer exists at first, but all cells get a default name, so a layer added later by
    // raising mNumLayers already has one.
    mNumLayers = 1;
    for (int i = 0; i < kMaxLayers; ++i)
        copyLayerName(mLayerNames[i], defaultLayerName(i).c_str());
}

KT_View_Pane::~KT_View_Pane()
{
    // A shown above-overlay pane holds the view's drawing lock; overlays would stay off once it is gone.
    if (mHoldsDrawingLock && mView)
        mView->beginEndDrawingLock(false);
}

// The bounds must hold four floats in the order x, y, width, height. viewMan is cast without a
// check, so it has to point to a KT_ViewMan or be null.
KT_GuiObject* KT_View_Pane::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_Pane(static_cast<KT_ViewMan*>(viewMan), &rect);
}

KT_GuiObject* KT_View_Pane::createCollapsible(void* viewMan, const float* bounds)
{
    auto* pane = static_cast<KT_View_Pane*>(create(viewMan, bounds));
    pane->setCollapsible();
    return pane;
}

// The first rounded pane of a view makes the shared shape and the later ones find it by name.
// Without a view there is no place to look it up, and the pane stays plain.
KT_GuiObject* KT_View_Pane::createRounded(void* viewMan, const float* bounds)
{
    auto* pane = static_cast<KT_View_Pane*>(create(viewMan, bounds));
    KT_ViewMan* view = pane->mView;
    if (!view)
        return pane;
    // One shape serves every rounded pane, so a skin recolours them all in one place.
    KT_Graphic* shape = view->findGraphicInTheme("defaultRoundRect");
    if (!shape) {
        auto* made = new KT_RoundRect(view, 0);
        // Named before it is added, because the lookup above goes by this name.
        made->setName("defaultRoundRect");
        if (KT_Colour* fill = view->findColour("defaultBackground"))
            made->setColour(0, fill);
        if (KT_Colour* outline = view->findColour("defaultBorder"))
            made->setColour(1, outline);
        view->addGraphic(made);
        shape = made;
    }
    pane->setGraphic(shape, 0);
    return pane;
}

// Takes the text properties that outputSetup writes. Names not handled here go to the base class,
// as does "graphics" with id 0, since the first layer uses the base control's graphic slot.
void KT_View_Pane::setProperty(const char* name, int id, const char* value)
{
    if (!name)
        return KT_ViewControl::setProperty(name, id, value);
    if (std::strcmp(name, "layer") == 0) {
        // Ids past the 32 cells are ignored: there is no 33rd layer to name.
        if (id < 0 || id >= kMaxLayers)
            return;
        copyLayerName(mLayerNames[id], value);
        // Naming a layer also creates it. Id 4 on a pane with one layer raises the count to 5, and
        // layers 1 to 3 keep their default names until they are set.
        if (mNumLayers < id + 1)
            mNumLayers = uint8_t(id + 1);
        // The name "-" marks a layer that folds a collapsible pane, so renaming the current layer
        // can fold or unfold it at once.
        if (mCollapsible && id == mCurrentLayer)
            setCollapsed(std::strcmp(mLayerNames[id], "-") == 0);
        // A bound value can arrive before its layer exists, and applyLayer then falls back to
        // layer 0. With value 3 and one layer, the pane shows layer 0 until id 3 is named here and
        // the value is applied again. Meters are left to timer().
        KT_parameter* bound = getParamInfo(0);
        if (bound && bound->kind() != KT_parameter::kKindMeter && int(getValue(0)) == id) {
            const float again = getValue(0);
            setParameterValue(0, &again);
        }
        return;
    }
    if (std::strcmp(name, "graphics") == 0 && id >= 1) {
        // Layers past the first keep a graphic of their own; ids past the 32 layers are ignored.
        if (id < kMaxLayers) {
            // A null value, "none" or a pane without a view clears the entry, and the layer then
            // falls back to the graphic in slot 0.
            KT_Graphic* graphic
                = value && std::strcmp(value, "none") != 0 && mView ? mView->findGraphicInTheme(value) : nullptr;
            if (graphic)
                graphic->markUsed(this);
            mLayerGraphics[id] = graphic;
        }
        return;
    }
    const bool yes = value && std::strcmp(value, "YES") == 0;
    static const struct {
        const char* name;
        bool KT_View_Pane::*flag;
    } kSwitches[] = {
        { "hideOnInit", &KT_View_Pane::mHideOnInit },
        { "movable", &KT_View_Pane::mMovable },
        { "RackMember", &KT_View_Pane::mRackMember },
        { "clickThrough", &KT_View_Pane::mClickThrough },
        { "disableStandardMenu", &KT_View_Pane::mDisableStandardMenu },
    };
    for (const auto& s : kSwitches)
        if (std::strcmp(name, s.name) == 0) {
            // Only "YES" switches on; other values leave the flag as it is.
            if (yes)
                this->*s.flag = true;
            return;
        }
    // Unlike the switches above, this one is turned off by other values. It goes through the
    // setter so that the offscreen context is made right away.
    if (name && std::strcmp(name, "useOffscreen") == 0) {
        setUseOffscreen(value && std::strcmp(value, "YES") == 0);
        return;
    }
    KT_ViewControl::setProperty(name, id, value);
}

// Writes the lines that setProperty reads back, after those of the base class.
void KT_View_Pane::outputSetup(std::FILE* file)
{
    KT_ViewControl::outputSetup(file);
    if (!file)
        return;
    for (int i = 0; i < mNumLayers; ++i) {
        std::fprintf(file, "\nPROPERTY control='%s' name='layer' id='%d' value='%s'", getName(), i,
            mLayerNames[i]);
        // Layer 0 is skipped because its graphic sits in the base control's slot, not in
        // mLayerGraphics.
        if (i > 0 && mLayerGraphics[i])
            std::fprintf(file, "\nPROPERTY control='%s' name='graphics' id='%d' value='%s'", getName(), i,
                mLayerGraphics[i]->getName());
    }
    // Flags that are off are left out, which matches setProperty: it can switch these on but not
    // off.
    const std::pair<bool, const char*> switches[] = { { mMovable, "movable" }, { mHideOnInit, "hideOnInit" },
        { mRackMember, "RackMember" }, { mClickThrough, "clickThrough" },
        { mDisableStandardMenu, "disableStandardMenu" } };
    for (const auto& [on, switchName] : switches)
        if (on)
            std::fprintf(file, "\nPROPERTY control='%s' name='%s' id='0' value='YES'", getName(), switchName);
}

// Switching off keeps the context allocated for later use; getOffScreenContext hides it in the
// meantime.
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

// Creates the context on first use and afterwards resizes it when the pixel size or the scale
// differs. A pane 100 wide at scale 1.5 needs 150 pixels. Moving the pane without resizing it
// changes just the origin.
void KT_View_Pane::fitOffscreen()
{
    if (!mView)
        return;
    const float scale = mView->getGuiScale();
    const int width = int(mBounds.w * scale), height = int(mBounds.h * scale);
    if (!mOffscreen) {
        debugPrint("%s adding OffscreenContext", getName());
        mOffscreen.reset(mView->createContext(mBounds));
        mCacheValid = false;
    } else if (mOffscreen->getWidth() != width || mOffscreen->getHeight() != height
        || mOffscreen->getScale() != scale) {
        mOffscreen->setScale(scale, float(width), float(height));
        mOffscreen->setSize(width, height);
    }
    // Children paint in the same coordinates as mBounds, so the origin is shifted to put the
    // pane's top left corner at the start of the image.
    if (mOffscreen)
        mOffscreen->setOrigin(-mBounds.x, -mBounds.y);
}

// Picks the way the pane is painted. The base class is asked to leave the siblings out, because
// the pane's blend mode must be undone before they are painted.
void KT_View_Pane::paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
    bool withSiblings)
{
    // Without a context the cached image is dropped and the call is passed on, so the next
    // offscreen paint builds the image anew.
    if (!context) {
        mCacheValid = false;
        KT_ViewControl::paintTree(context, clip, drawSelf, drawOverlays, withSiblings);
        return;
    }
    // Done on each paint because mZOrder is also handed out by address in getProperties and can
    // change without a call to this class. It must come before the test below.
    registerOverlay();
    // An overlay pane is painted by the view's overlay pass, above the tree.
    if (mZOrder != 0 && !mDrawingOnTop) {
        if (withSiblings)
            if (KT_ViewControl* sibling = nextControl())
                sibling->paintTree(context, clip, drawSelf, drawOverlays, true);
        return;
    }
    // 0 ("selected") paints in whatever mode the context is in.
    const int saved = context->getBlendMode();
    if (mBlendMode >= 1 && mBlendMode <= 12)
        context->setBlendMode(mBlendMode);
    // Edit mode paints directly even when an offscreen image is wanted. The cache is dropped so
    // that no image from before this paint is shown later.
    if (!mUseOffscreen || isEditModeOn()) {
        mCacheValid = false;
        KT_ViewControl::paintTree(context, clip, drawSelf, drawOverlays, false);
    }
    else if (isVisible(true) && meets(mBounds, clip))
        paintOffscreen(context, drawSelf, drawOverlays);
    context->setBlendMode(saved);
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->paintTree(context, clip, drawSelf, drawOverlays, true);
}

// Paints the pane through its own image. Children go into target, which surfaces can redirect to a
// buffer or to the editor; the image is composited once, at the latest after the last child. Take
// children A, a filter and B: A and the filter go into the image, the image is composited, then B
// is painted directly. With a valid cache the next paint skips A and the filter but still paints
// B.
void KT_View_Pane::paintOffscreen(KT_Context* context, bool drawSelf, bool drawOverlays)
{
    // An image kept before keepOffscreenCached was switched off is not shown again.
    const bool wasValid = mCacheValid && mKeepOffscreenCached;
    // Fitted here as well as in the setter, since the property record can switch useOffscreen on
    // without calling it.
    fitOffscreen();
    KT_Context* own = mOffscreen.get();
    // If no context could be made, the pane is painted directly rather than not at all.
    if (!own) {
        mCacheValid = false;
        KT_ViewControl::paintTree(context, mBounds, drawSelf, drawOverlays, false);
        return;
    }
    KT_Context* const editor = context;
    const float s = editor->getScale();
    // Where the image lands, in pixels of the editor context: a pane at x 10 lands at 20 when the
    // scale is 2.
    const KT_Rect at { mBounds.x * s, mBounds.y * s, mBounds.w * s, mBounds.h * s };

    // Every primitive of the pane sees the lights of the context it paints into and its own.
    own->clearAttachments();
    // Lights and primitives are collected again for each paint, so children that were removed or
    // renamed leave nothing behind.
    own->clearItems();
    for (int i = 0; i < editor->getAttachmentCount(); ++i)
        own->attach(editor->getAttachment(i));
    // Counts the children that need the pixels under them. The paint loop counts down again, and
    // at zero no later child depends on the pane's image. Lights are attached in this earlier pass
    // so that children placed before them are lit too.
    int effects = 0;
    for (KT_ViewControl* child = firstChildControl(); child; child = child->nextControl()) {
        if (!(child->getFlags() & kEffectFlags))
            continue;
        ++effects;
        auto* client = dynamic_cast<KT_IContextClient*>(child);
        if (!client || !(child->getFlags() & kFlagLight))
            continue;
        if (std::strcmp(child->getTypeName(), "ViewLight") == 0) {
            own->attach(client);
            debugPrint("%s adds Light %s", getName(), child->getName());
        } else if (std::strcmp(child->getTypeName(), "ViewPrimitive") == 0) {
            own->addItem(client);
            debugPrint("%s adds Primitive %s", getName(), child->getName());
        }
    }

    // Painted straight into the editor, the background stays out of reach of the filters. As it is
    // not part of the cached image, it has to be drawn on each paint.
    if (!mFiltersOnBackground && drawSelf)
        draw(editor);
    KT_Context* target = nullptr; // none: the cached image already holds what would be drawn
    if (!wasValid) {
        // A valid image must not be cleared, because its children are not painted again.
        own->clearBitmap();
        if (mFiltersOnBackground && drawSelf)
            draw(own);
        target = own;
    }
    // The context that collects the pane apart from surface buffers: the pane's image while it is
    // rebuilt, null while a cached one is used, and the editor once the image is composited.
    KT_Context* outer = target;
    // The latest surface whose buffer is still being filled or waits to be composited.
    KT_View_Surface* pending = nullptr;
    bool composited = false;
    // Must run once per paint, or translucent pixels would be blended twice. The callers test
    // composited first.
    auto compositeOwn = [&] {
        own->drawContext(editor, &at, 0);
        composited = true;
    };
    // Lays a finished buffer over what was collected before it, using the surface's blend mode,
    // and then restores the mode of the destination. If outer is null, the editor takes the
    // buffer.
    auto compositeSurface = [&](KT_View_Surface* surface) {
        KT_Context* destination = outer ? outer : editor;
        const int saved = destination->getBlendMode();
        destination->setBlendMode(surface->getBlendMode());
        surface->getOffScreenContext()->drawContext(destination, &at, 0);
        destination->setBlendMode(saved);
        // Marked valid here and not when the buffer is cleared, since by now the siblings
        // belonging to it have been painted.
        if (surface->keepsCache())
            surface->mCacheValid = true;
    };
    // A null target means the child is already in a kept image. The clip is the whole pane, not
    // the caller's clip, because the image may be reused for other areas. Siblings are left to the
    // loop below.
    auto paintChild = [&](KT_ViewControl* child) {
        if (target)
            child->paintTree(target, mBounds, drawSelf, drawOverlays, false);
    };
    for (KT_ViewControl* child = firstChildControl(); child; child = child->nextControl()) {
        auto* surface = (child->getFlags() & KT_View_Surface::kFlagSurface) ? dynamic_cast<KT_View_Surface*>(child)
                                                                             : nullptr;
        // A following surface ends the current buffer, which has to land before that surface
        // changes the target or the blend mode.
        if (pending && surface && pending->getOffScreenContext())
            compositeSurface(pending);
        const int mode = surface ? surface->getCompositing() : -1;
        // Live drawing puts down the image so far and sends this and the later children to the
        // editor, so they are painted again on each paint, cached or not. paintTree restores the
        // editor's blend mode afterwards.
        if (mode == KT_View_Surface::kLiveDrawing) {
            if (!composited)
                compositeOwn();
            editor->setBlendMode(surface->getBlendMode());
            outer = target = editor;
            pending = nullptr;
            paintChild(child);
        } else if (mode == KT_View_Surface::kOffscreenBuffer) {
            pending = surface;
            // The buffer is made on first use. If that fails, target stays as it was and the
            // following siblings are painted where they would have gone without this surface.
            if (!surface->getOffScreenContext()) {
                surface->addOffScreenContext();
                surface->mCacheValid = false;
            }
            KT_Context* buffer = surface->getOffScreenContext();
            // A kept buffer is reused only if the pane's image was valid as well. The null target
            // then skips the siblings that are already in it.
            if (surface->keepsCache() && wasValid && surface->mCacheValid) {
                target = nullptr;
            } else if (buffer) {
                // The buffer covers the whole pane, not the surface's own bounds, because the
                // siblings painted into it can lie anywhere in the pane.
                const float scale = buffer->getScale();
                buffer->setSize(int(mBounds.w * scale), int(mBounds.h * scale));
                buffer->setOrigin(-mBounds.x, -mBounds.y);
                buffer->clearBitmap();
                buffer->setBlendMode(1);
                // From here on the siblings collect in the buffer. The surface's blend mode is
                // applied to the finished buffer, not to the single children.
                target = buffer;
                paintChild(child);
            }
        } else if (mode == KT_View_Surface::kSwitchBlendMode) {
            pending = nullptr;
            // Returns from a buffer to the collecting context. The blend mode set here stays in
            // force for the siblings that follow.
            target = outer;
            if (outer) {
                outer->setBlendMode(surface->getBlendMode());
                paintChild(child);
            }
        } else {
            paintChild(child);
        }
        // The last effect child has been painted, so the image can be put down and the rest
        // painted directly. While a buffer is being filled, target differs from outer and this
        // waits. The decrement stands before the other tests so that each effect child is counted.
        if ((child->getFlags() & kEffectFlags) && --effects == 0 && target == outer && !composited) {
            compositeOwn();
            outer = target = editor;
        }
        // No further surface will end the buffer, so the last child does. This comes before the
        // final compositeOwn, so the buffer still gets into an image under construction.
        if (!child->nextControl() && pending && pending->getOffScreenContext())
            compositeSurface(pending);
    }
    if (!composited)
        compositeOwn();
    // The image is reused on the next paint only if it is meant to be kept.
    mCacheValid = mKeepOffscreenCached;
    // Overlays go to the editor after everything else, so they do not end up in the kept image.
    if (drawOverlays)
        drawPostOverlay(editor);
}

// A marker among the children of a pane: its position decides which siblings it affects, and its
// compositing setting tells paintOffscreen what to do with them. Its own drawing is at most one
// graphic.
KT_View_Surface::KT_View_Surface(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    static constexpr char kSurfaceGraphics[][32] = { "SurfaceBackground" };
    mCreator = &KT_View_Surface::create;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    // paintOffscreen tests this flag before it casts a child, so without it the surface would be
    // treated as an ordinary child.
    d.extraFlags = kFlagSurface;
    d.numGraphics = 1;
    d.graphicNames = kSurfaceGraphics;
    initSlots(d);
}

KT_View_Surface::~KT_View_Surface() = default;

KT_GuiObject* KT_View_Surface::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_Surface(static_cast<KT_ViewMan*>(viewMan), &rect);
}

// Copies as many records as fit and returns their number. A capacity of 2 gives the first two;
// null records give 0.
int KT_View_Surface::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    static constexpr P::ItemName kCompositingNames[] = { "switch blendmode", "offscreen buffer", "live drawing", "" };
    const P own[] = {
        P::make("BlendMode", P::kInt, &mBlendMode, 0, 12, 0, reinterpret_cast<const P::ItemName*>(kBlendModeNames)),
        P::make("compositing", P::kInt, &mCompositing, 0, 2, 0, kCompositingNames),
        P::make("keepOffscreenCached", P::kBool, &mKeepOffscreenCached, 0, 1, 1),
    };
    int filled = 0;
    for (; records && filled < int(std::size(own)) && filled < capacity; ++filled)
        records[filled] = own[filled];
    return filled;
}

// A surface works on the area of its parent, so its own bounds count only while it has none.
const KT_Rect* KT_View_Surface::getPaintBounds()
{
    KT_ViewControl* parent = parentControl();
    return parent ? parent->getPosition() : &mBounds;
}

void KT_View_Surface::draw(KT_Context* context)
{
    if (KT_Graphic* graphic = getGraphic(0); graphic && context)
        graphic->draw(context, *getPaintBounds(), 0);
}

// The buffer follows the size and place of the parent, not those of the surface. It is resized
// only when its pixel size differs, but the origin is set each time because the parent may have
// moved.
void KT_View_Surface::boundsChanged()
{
    KT_ViewControl* parent = parentControl();
    if (!mOffscreen || !parent)
        return;
    const KT_Rect& p = *parent->getPosition();
    const float scale = mOffscreen->getScale();
    const int width = int(p.w * scale), height = int(p.h * scale);
    if (mOffscreen->getWidth() != width || mOffscreen->getHeight() != height)
        mOffscreen->setSize(width, height);
    mOffscreen->setOrigin(-p.x, -p.y);
}

// Replaces an existing buffer with one sized to the parent. Without a parent or a view the present
// state is kept, so callers have to test getOffScreenContext afterwards.
void KT_View_Surface::addOffScreenContext()
{
    KT_ViewControl* parent = parentControl();
    if (!parent) {
        debugPrint("KT_View_Surface::addOffScreenContext() with parent NULL");
        return;
    }
    if (!mView)
        return;
    const KT_Rect& p = *parent->getPosition();
    mOffscreen.reset(mView->createContext(p));
    if (mOffscreen)
        mOffscreen->setOrigin(-p.x, -p.y);
}

// Returns the cell itself, not a copy. receiveMessage recognises a finished rename by this
// address.
const char* KT_View_Pane::getLayerName(int layer)
{
    return layer >= 0 && layer < kMaxLayers ? mLayerNames[layer] : nullptr;
}

int KT_View_Pane::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const auto* blendNames = reinterpret_cast<const P::ItemName*>(kBlendModeNames);
    auto make = [](const char* name, P::Kind kind, void* value, float max, float def, float step,
                    const P::ItemName* items = nullptr) {
        // The lower limit is 0 for all records of the pane, which is why the helper takes only the
        // upper one.
        P r = P::make(name, kind, value, 0, max, def, items);
        r.step = step;
        return r;
    };
    // Some defaults differ from the initial values on purpose: a new pane writes its blend mode, radius
    // and isAboveOverlays.
    const P own[] = {
        make("BlendMode", P::kInt, &mBlendMode, 12, 0, 1, blendNames),
        make("Inset", P::kFloat, &mInset, 10, 0, 1),
        make("Radius", P::kFloat, &mRadius, 30, 0, 0.1f),
        make("useOffscreen", P::kBool, &mUseOffscreen, 1, 0, 1),
        make("keepOffscreenCached", P::kBool, &mKeepOffscreenCached, 1, 1, 1),
        make("filtersOnBackground", P::kBool, &mFiltersOnBackground, 1, 1, 1),
        make("isAboveOverlays", P::kBool, &mIsAboveOverlays, 1, 1, 1),
        make("Z Layer", P::kInt, &mZOrder, 127, 0, 1),
        make("clickThrough", P::kBool, &mClickThrough, 1, 0, 1),
        make("disableStandardMenu", P::kBool, &mDisableStandardMenu, 1, 0, 1),
    };
    int filled = 0;
    for (; records && filled < int(std::size(own)) && filled < capacity; ++filled)
        records[filled] = own[filled];
    return filled;
}

// On a layer other than the first, slot 0 stands for that layer's own graphic. Passing null there
// brings back the graphic of the base slot, see getLayerGraphic.
void KT_View_Pane::setGraphic(KT_Graphic* graphic, int index)
{
    if (mCurrentLayer == 0 || index != 0)
        KT_ViewControl::setGraphic(graphic, index);
    else
        mLayerGraphics[mCurrentLayer] = graphic;
    if (graphic)
        graphic->markUsed(this);
    invalidate();
}

KT_Graphic* KT_View_Pane::getLayerGraphic() const
{
    if (mCurrentLayer > 0 && mLayerGraphics[mCurrentLayer])
        return mLayerGraphics[mCurrentLayer];
    return getGraphic(0);
}

void KT_View_Pane::draw(KT_Context* context)
{
    if (mCollapsed || !context)
        return;
    KT_Rect r = mBounds;
    // The inset is taken from both sides: an inset of 4 leaves 92 of a width of 100.
    if (mInset > 0)
        r = { r.x + mInset, r.y + mInset, r.w - 2 * mInset, r.h - 2 * mInset };
    KT_Colour* back = getColour(kColourBackground);
    KT_Colour* border = getColour(kColourBorder);
    KT_Colour* light = getColour(kColourBackHighlight);
    KT_Graphic* graphic = getLayerGraphic();
    // Needs both the highlight colour and a lit state; selectLayerByName stores kHighlightOff to
    // end it.
    const bool lit = light && mHighlight < uint32_t(kHighlightOff);
    // A square pane shows the highlight as a fill in place of its background, and a graphic is
    // still drawn over it. A rounded pane gets an outline at the end instead.
    if (lit && mRadius == 0) {
        context->setColour(light);
        context->fillRect(r);
    } else if (!graphic && back) {
        context->setColour(back);
        context->fillRect(r);
    }
    if (auto* shape = dynamic_cast<KT_Shape*>(graphic))
        shape->draw(context, r, back, border, 0, 0, 1); // the pane's colours, else the shape's own
    else if (graphic)
        graphic->draw(context, r, 0);
    if (!graphic && border) {
        context->setColour(border);
        // The half pixel centres the line on the edge pixels at scale 1, and the reduced size
        // keeps the far edges inside r.
        context->strokeRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1 }, 0.8f);
    }
    if (lit && mRadius > 0) {
        // The outline builder leaves the radius to its callers: past half the side the corners would cross.
        const KT_Rect ring { r.x + 1, r.y + 1, r.w - 2, r.h - 2 };
        // With a ring 60 wide and 20 high, a radius of 30 is cut to 10. A ring with no area left
        // gives 0 instead of a negative radius.
        const float radius = std::max(0.0f, std::min({ mRadius, ring.w / 2, ring.h / 2 }));
        static vec2 outline[256]; // one paint at a time: main thread only
        const int count = makeRoundRectPath(outline, ring, radius);
        context->setColour(light);
        context->strokePath(outline, count, true, 2);
    }
}

void KT_View_Pane::drawOverlay(KT_Context* context)
{
    KT_ViewControl::drawOverlay(context);
    if (!context || !isEditModeOn())
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%s - Layer %d", getName(), mCurrentLayer + 1);
    KT_Colour label(nullptr, nullptr, 0x00006633u);
    context->setColour(&label);
    context->setFontSize(12);
    context->drawText(text, &mBounds, 1, 1);
    // The label colour is a local object, so the context must not be left holding it after the
    // return.
    context->setColour(nullptr);
}

// Does not raise the layer count, unlike the "layer" property. Renaming the current layer selects
// it again so that a change to or from "-" folds or unfolds the pane.
void KT_View_Pane::setLayerName(int layer, const char* name)
{
    if (layer < 0 || layer >= kMaxLayers)
        return;
    copyLayerName(mLayerNames[layer], name);
    if (layer == mCurrentLayer)
        selectLayer(layer);
}

void KT_View_Pane::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    switch (message) {
    case kMessageRenameEnded:
        // Compares addresses, not text: the message is for this pane if the edited buffer is the
        // cell of its current layer. Other renames go on to the base class.
        if (data == mLayerNames[mCurrentLayer]) {
            invalidate();
            return;
        }
        break;
    case kMessagePreferencesChanged: // the editor is built
        // A pane that showPane has already opened stays open here, except in edit mode.
        if (mHideOnInit && (!mShownByControl || isEditModeOn()))
            setVisible(false, -1, false);
        break;
    case kMessageSelectLayerByName:
        selectLayerByName(value, static_cast<const char*>(data));
        break;
    case kMessageEmbedToLayer:
        embed(dynamic_cast<KT_ViewControl*>(sender), value);
        break;
    case kMessageReveal:
        if (sender != this)
            if (auto* child = dynamic_cast<KT_ViewControl*>(sender); child && child->parentControl() == this) {
                // If the child is not on the current layer, the lowest layer holding it is chosen.
                // A mask of 6, for layers 1 and 2, gives layer 1; a mask with no existing layer
                // gives 0.
                const int mask = child->getLayerMask();
                if (!(mask & layerBit(mCurrentLayer))) {
                    int target = 0;
                    for (int i = 0; i < mNumLayers; ++i)
                        if (mask & layerBit(i)) {
                            target = i;
                            break;
                        }
                    // Keep the layer when switching would hide the control being worked with.
                    KT_ViewControl* holder = mView ? mView->getSelectedControl() : nullptr;
                    // Climbs from the selected control to its ancestor directly below this pane,
                    // because that ancestor's layer mask decides whether the selection stays
                    // visible. The result is null if the selection lies elsewhere.
                    while (holder && holder->parentControl() != this)
                        holder = holder->parentControl();
                    if (!holder || (holder->getLayerMask() & layerBit(target)))
                        selectLayer(target);
                    else
                        debugPrint("Can not switch layer because current control would become invisible");
                }
            }
        break;
    default:
        break;
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

// The highlight colour decides the role of the pane. Without one it switches to the layer of that
// name when value is not 0; with one it also acts as a button that the name lights or turns off.
void KT_View_Pane::selectLayerByName(int value, const char* name)
{
    if (!name)
        return;
    bool matched = false;
    if (!getColour(kColourBackHighlight)) {
        // The search does not stop at the first match, so with duplicate names the last one ends
        // up selected.
        if (value != 0 && mNumLayers > 1)
            for (int i = 0; i < mNumLayers; ++i)
                if (std::strcmp(mLayerNames[i], name) == 0) {
                    matched = true;
                    if (i != mCurrentLayer)
                        selectLayer(i);
                }
    } else {
        // A tab or page button: the name lights it, and selects its layer unless that is layer 0.
        for (int i = 0; i < mNumLayers; ++i) {
            if (std::strcmp(mLayerNames[i], name) != 0)
                continue;
            matched = true;
            if (value == 0) {
                mHighlight = kHighlightOff;
            } else {
                mHighlight = uint32_t(i);
                if (i != 0 && i != mCurrentLayer)
                    selectLayer(i);
            }
            if (isVisible(true))
                invalidate();
        }
    }
    // A hidden pane asks its parent to bring it into view; a parent that is a pane answers by
    // switching to a layer that holds it.
    if (matched && !isVisible(true))
        if (KT_ViewControl* p = parentControl())
            p->receiveMessage(this, kMessageReveal, 0, nullptr);
}

void KT_View_Pane::connectParameterPort(int port, KT_parameter* parameter)
{
    KT_ViewControl::connectParameterPort(port, parameter);
    // Meters are polled by timer(), the other kind arrives through setParameterValue. The test of
    // getParamInfo makes sure the base class has accepted the connection.
    if (port == 0 && parameter && getParamInfo(0) == parameter && parameter->kind() == KT_parameter::kKindMeter)
        setTimerClient(true);
}

void KT_View_Pane::setParameterValue(int port, const void* value)
{
    KT_ViewControl::setParameterValue(port, value);
    if (port == 0 && value) {
        float v;
        // Copied because value is an untyped pointer; it must point to a float.
        std::memcpy(&v, value, sizeof v);
        // Truncated: 1.9 is layer 1. NaN and values past int's range read as an unknown layer.
        applyLayer(std::isfinite(v) && std::fabs(v) < 1e9f ? int(v) : -1);
    }
}

void KT_View_Pane::timer()
{
    KT_parameter* bound = getParamInfo(0);
    if (!bound || bound->kind() != KT_parameter::kKindMeter)
        return;
    const float v = getValue(0);
    // A polled meter rounds to the nearest layer; it is compared as a layer, so a value that stays within
    // one layer applies nothing again.
    const int layer = std::isfinite(v) && std::fabs(v) < 1e9f ? int(std::floor(v + 0.5f)) : -1;
    // mPolledValid lets the first poll through even if the layer happens to equal the initial
    // mPolledValue.
    if (mPolledValid && layer == mPolledValue)
        return;
    mPolledValue = layer;
    mPolledValid = true;
    applyLayer(layer);
}

// The common end of layer changes. A value outside the existing layers, including the -1 for
// unreadable values, selects layer 0.
void KT_View_Pane::applyLayer(int value)
{
    const int layer = value >= 0 && value < mNumLayers ? value : 0;
    if (mCollapsible)
        setCollapsed(std::strcmp(mLayerNames[layer], "-") == 0);
    KT_ViewControl* first = firstChildControl();
    // The old layer is hidden before the new one is shown. A child that is on both layers would
    // otherwise end up hidden.
    if (first && layer != mCurrentLayer)
        first->setVisible(false, layerBit(mCurrentLayer), true);
    mCurrentLayer = uint8_t(layer);
    // Passes the pane's own visibility, so a hidden pane can change its layer without showing its
    // children.
    if (first)
        first->setVisible(mVisible, layerBit(layer), true);
    // selectLayer compares this count to find out whether its parameter change has already come
    // back.
    ++mAppliedCount;
    sendMessage(kFlagControl, kMessageLayerApplied, layer, nullptr);
    invalidate();
}

// Goes through the bound parameter if there is one, so that it stays in step with the pane. A
// meter is not written to: the layer is applied here, and once timer() has polled, the choice
// stands until the meter moves to another layer.
void KT_View_Pane::selectLayer(int layer)
{
    const float v = float(layer);
    KT_parameter* bound = getParamInfo(0);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const unsigned appliedBefore = mAppliedCount;
    if (bound && vi && bound->kind() != KT_parameter::kKindMeter)
        vi->view_setParameter(bound->ParamID, &v);
    // The parameter may have echoed the value back to this pane already: apply (and announce) it once.
    if (mAppliedCount == appliedBefore)
        setParameterValue(0, &v);
}

void KT_View_Pane::selectNextLayer()
{
    if (mNumLayers >= kMaxLayers)
        return;
    // Raised before the selection, because applyLayer would send a layer that does not exist yet
    // to layer 0.
    ++mNumLayers;
    selectLayer(mNumLayers - 1);
}

void KT_View_Pane::addControl(KT_ViewControl* child, int layers, bool offsetByParent)
{
    if (!child)
        return;
    // -1 stands for the current layer; other values are bit masks and can put the child on several
    // layers.
    if (layers == -1)
        layers = layerBit(mCurrentLayer);
    KT_ViewControl::addControl(child, layers, offsetByParent);
    // A child added to a hidden pane or to another layer must start hidden, as nothing else hides
    // it before the next layer change.
    if (!mVisible || !(child->getLayerMask() & layerBit(mCurrentLayer)))
        child->setVisible(false, -1, false);
}

void KT_View_Pane::setVisible(bool visible, int layers, bool withSiblings)
{
    // A pane with hideOnInit does not open when visibility is passed along a row of siblings; the
    // request is turned into hiding and the next sibling gets the original value. A call without
    // siblings, as from showPane, can open it.
    if (mHideOnInit && withSiblings) {
        setVisible(false, layers, false);
        if (KT_ViewControl* sibling = nextControl())
            sibling->setVisible(visible, layers, true);
        return;
    }
    // Visibility changes only if the pane is on one of the given layers, but its children are
    // brought up to date in either case.
    if (mLayerMask & layers) {
        // Shown above the overlays, the pane keeps the view's overlay pass off while it is open.
        if (mIsAboveOverlays && mView && visible != mHoldsDrawingLock && visible != mVisible) {
            // Taken on a real change to visible and given back on a real change to hidden, so
            // repeated calls cannot take or release the lock twice.
            mView->beginEndDrawingLock(visible);
            mHoldsDrawingLock = visible;
        }
        if (mVisible && !visible)
            invalidate();
        mVisible = visible;
        mEditState &= ~kEditSelected;
    }
    if (KT_ViewControl* first = firstChildControl()) {
        // Other layers are hidden first, then the current one is set, so a child on several layers
        // ends with the state of the current one.
        first->setVisible(false, ~layerBit(mCurrentLayer), true);
        first->setVisible(mVisible, layerBit(mCurrentLayer), true);
    }
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->setVisible(visible, layers, true);
    invalidate();
}

void KT_View_Pane::showPane(bool visible, int layers)
{
    mShownByControl = visible;
    // Siblings are left out, which also avoids the hideOnInit branch that would hide the pane.
    setVisible(visible, layers, false);
    sendMessage(kFlagControl, kMessageLayerApplied, mCurrentLayer, nullptr);
}

void KT_View_Pane::revealChild(KT_ViewControl* child)
{
    receiveMessage(child, kMessageReveal, 0, nullptr);
}

// Folds by taking the pane's height from the parent. Whether there is something to do is read from
// the geometry: with a parent from 0 to 200 and a pane at 150 with height 50, bottom is 195, so
// the parent shrinks to 150. A second call finds 195 beyond 150 and does nothing, and unfolding
// restores 200.
void KT_View_Pane::setCollapsed(bool collapse)
{
    KT_ViewControl* parent = parentControl();
    if (parent) {
        const KT_Rect& p = *parent->getPosition();
        const float bottom = mBounds.y + mBounds.h - 5;
        if (collapse && bottom < p.y + p.h) {
            // The parent is invalidated while it is larger, here before shrinking and below after
            // growing, so the whole affected area is repainted.
            parent->invalidate();
            parent->resizeInPlace(p.w, p.h - mBounds.h);
        } else if (!collapse && p.y + p.h < bottom) {
            parent->resizeInPlace(p.w, p.h + mBounds.h);
            parent->invalidate();
        }
    }
    mCollapsed = collapse;
}

int KT_View_Pane::currentPageNumber() const
{
    int page = 0;
    char rest = 0;
    // The extra %c catches trailing text: "#page12" gives 12, while "#page12b" fills two fields
    // and counts as no page. 0 means the layer opens no page.
    if (std::sscanf(mLayerNames[mCurrentLayer], "#page%d%c", &page, &rest) != 1)
        return 0;
    return page;
}

// The cases are tried in order: menu, page, drag, rack move, then the parent. Opening a page does
// not use up the click, so the later cases still run.
bool KT_View_Pane::mouseDown(vec2 point, int modifiers)
{
    if (modifiers & kModControl) {
        if (mDisableStandardMenu)
            return false;
        return showGuiMenu(point, modifiers);
    }
    if (const int page = currentPageNumber(); page != 0 && mView && mView->getViewInterface())
        mView->getViewInterface()->selectPage(page);
    if (mMovable) {
        sDrag.click = point;
        sDrag.bounds = mBounds;
        // As the last sibling, the dragged pane is painted after the others and so lies above
        // them.
        makeLast();
        invalidate();
        return true;
    }
    if (mRackMember) {
        const float dy = point.y - mBounds.y;
        // The outer 7 units at the top and bottom are the handles. In a pane 40 high, a click at 5
        // moves it up and one at 35 moves it down.
        const bool top = dy < 7, bottom = dy - mBounds.h > -7;
        if (top || bottom) {
            // Hidden siblings are skipped, so one click moves the pane past a neighbour the user
            // can see. The loop must end after the move because the links it follows have changed.
            for (KT_Tree* t = top ? prev : next; t; t = top ? t->prev : t->next) {
                auto* sibling = dynamic_cast<KT_ViewControl*>(t);
                if (!sibling || !sibling->isVisible(true))
                    continue;
                if (top)
                    insertBefore(sibling);
                else
                    insertAfter(sibling);
                if (KT_ViewControl* p = parentControl())
                    p->invalidate();
                break;
            }
            return false;
        }
    }
    if (KT_ViewControl* parent = parentControl()) {
        // Remembered so that the drag and release go to the parent that accepted the press.
        mMouseForwarded = parent->mouseDown(point, modifiers);
        return mMouseForwarded;
    }
    return mMouseForwarded;
}

void KT_View_Pane::mouseDrag(vec2 point, int modifiers)
{
    KT_ViewControl* parent = parentControl();
    if (mMovable && parent) {
        const KT_Rect& p = *parent->getPosition();
        // The distance is rounded to whole units: a move of 3.6 counts as 4.
        float x = sDrag.bounds.x + std::floor(point.x - sDrag.click.x + 0.5f);
        float y = sDrag.bounds.y + std::floor(point.y - sDrag.click.y + 0.5f);
        x = std::max(x, p.x);
        y = std::max(y, p.y);
        // The right and bottom limits come last and win. A pane 120 wide in a parent from 0 to 100
        // is placed at -20.
        if (x + sDrag.bounds.w > p.x + p.w)
            x = p.x + p.w - sDrag.bounds.w;
        if (y + sDrag.bounds.h > p.y + p.h)
            y = p.y + p.h - sDrag.bounds.h;
        moveBy(false, false, x - mBounds.x, y - mBounds.y);
    }
    if (mMouseForwarded && parent)
        parent->mouseDrag(point, modifiers);
}

void KT_View_Pane::mouseUp(vec2 point, int modifiers)
{
    if (mMouseForwarded)
        if (KT_ViewControl* parent = parentControl())
            parent->mouseUp(point, modifiers);
    mMouseForwarded = false;
}

// Moves a control from its present parent into this pane. Null, the pane itself and calls made
// while this pane is selected are ignored.
void KT_View_Pane::embed(KT_ViewControl* control, int layers)
{
    if (!control || control == this || isSelected())
        return;
    // A parent moved into its own child would take itself out of the tree.
    for (KT_ViewControl* up = parentControl(); up; up = up->parentControl())
        if (up == control) {
            debugPrint(KT_LogLevel::warning, "%s can not embed its parent %s", getName(), control->getName());
            return;
        }
    const float before = control->getPosition()->x;
    // Invalidated before removal, while the control still has its old place, so that area is
    // repainted.
    control->invalidate();
    control->remove();
    addControl(control, layers, false);
    debugPrint("%s - %f %f", control->getName(), double(before), double(control->getPosition()->x));
}

void KT_View_Pane::registerOverlay()
{
    if (!mView)
        return;
    const int z = std::clamp(mZOrder, -128, 127);
    // The byte kept in mRegisteredZ stands for one clamped value, since -128 to 127 fits in 8
    // bits: -1 is kept as 255. The test avoids registering again on each paint.
    if (uint8_t(z) == mRegisteredZ)
        return;
    if (z < 1) {
        mView->removeOnTop(this);
        mView->invalidateRect(mBounds);
    } else {
        mView->setOnTop(this, true, true);
    }
    mRegisteredZ = uint8_t(z);
}

void KT_View_Pane::drawOnTop(KT_Context* context)
{
    if (!context)
        return;
    const KT_Rect area = *context->getClipRect();
    // Lets paintTree past its test for overlay panes; it must be cleared afterwards, or the normal
    // pass would paint the pane as well.
    mDrawingOnTop = true;
    if (!isEditModeOn()) {
        paintTree(context, area, true, true, false);
    } else {
        paintTree(context, mBounds, true, true, true);
        if (KT_ViewControl* first = firstChildControl())
            first->paintTree(context, area, true, true, true);
    }
    mDrawingOnTop = false;
}

// Answers true only if the whole rectangle lies under an opaque pane of the overlay pass. In
// unclear cases, such as a pane with neither graphic nor background, the answer is false.
bool KT_View_Pane::coversRect(const KT_Rect& rect)
{
    if (mZOrder == 0 || !isVisible(true))
        return false;
    if (rect.x < mBounds.x || rect.y < mBounds.y || rect.x + rect.w > mBounds.x + mBounds.w
        || rect.y + rect.h > mBounds.y + mBounds.h)
        return false;
    if (KT_Graphic* graphic = getLayerGraphic())
        return !graphic->hasAlpha();
    const KT_Colour* back = getColour(kColourBackground);
    return back && !back->hasTransparency(true);
}

KT_ViewControl* KT_View_Pane::findControlAt(vec2 point, bool relative, KT_ViewControl* best)
{
    KT_ViewControl* found = KT_ViewControl::findControlAt(point, relative, best);
    // Clicks fall through the pane itself, not through its children.
    if (found == this && mClickThrough && !isEditModeOn())
        return nullptr;
    return found;
}

void KT_View_Pane::doubleClick(vec2, int)
{
    if (!isEditModeOn() || !mView)
        return;
    beginRenaming(this);
    mView->openTextInputPanel(this, int(sizeof mName), mName, mName, 0);
}

// The base class makes the copy; this adds the layers and settings of a pane. If the result is not
// a pane, it is returned unchanged.
KT_ViewControl* KT_View_Pane::clone(bool withSiblings, KT_ViewControl* parent, float dx, float dy)
{
    KT_ViewControl* made = KT_ViewControl::clone(withSiblings, parent, dx, dy);
    auto* copy = dynamic_cast<KT_View_Pane*>(made);
    if (!copy)
        return made;
    copyLayerName(copy->mLayerNames[0], mLayerNames[0]);
    // Each round adds one layer and names it, so the loop ends when the counts agree. The new
    // layer is selected along the way, which also applies a "-" name.
    while (copy->mNumLayers < mNumLayers) {
        copy->selectNextLayer();
        copy->setLayerName(copy->mNumLayers - 1, mLayerNames[copy->mNumLayers - 1]);
    }
    copy->mRackMember = mRackMember;
    if (mCollapsible)
        copy->setCollapsible();
    return made;
}
