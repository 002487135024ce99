#include "KT_ViewGraphicFilters.h"

#include "KT_BuiltinControls.h"
#include "KT_ConstantTables.h"
#include "KT_Context.h"
#include "KT_ControlHelpers.h"
#include "KT_FilterPixels.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_Vec.h"

#include <iterator>

namespace {

constexpr char kStandardColourNames[][32] = { "Overlay" };
// Registry rows of the filters: 128 x 32, no label, menu group 6.
constexpr float kDefaultWidth = 128;
constexpr float kDefaultHeight = 32;
constexpr int32_t kMenuGroup = 6;

const KT_View_Property::ItemName* blendModeNames()
{
    return reinterpret_cast<const KT_View_Property::ItemName*>(kBlendModeNames);
}

} // namespace

// Common ------------------------------------------------------------------------------------------------------

KT_View_GraphicFilter::KT_View_GraphicFilter(KT_ViewMan* viewMan, const KT_Rect* bounds, const char* typeName,
    int numColours, const char (*colourNames)[32])
    : KT_ViewControl(viewMan, bounds)
{
    setDefaultName(typeName);
    KT_ControlClassDescriptor d;
    d.extraFlags = kFlagImageFilter;
    d.numColours = numColours;
    d.colourNames = colourNames;
    initSlots(d);
}

bool KT_View_GraphicFilter::passesGate(const KT_Rect& rect, const KT_Rect& region) const
{
    // A control in edit mode paints the children it holds wherever it lies; a filter there rewrites nothing.
    return isVisible(true) && !isEditModeOn() && rect.x + rect.w >= region.x && region.y + region.h >= rect.y
        && rect.y + rect.h >= region.y && region.x + region.w >= rect.x;
}

KT_Context* KT_View_GraphicFilter::parentOffScreenContext()
{
    KT_ViewControl* parent = parentControl();
    return parent ? parent->getOffScreenContext() : nullptr;
}

const KT_Rect* KT_View_GraphicFilter::parentBoundsOrOwn()
{
    KT_ViewControl* parent = parentControl();
    return parent ? parent->getPosition() : getPosition();
}

void KT_View_GraphicFilter::bindFilterType(const char* typeName, KT_ControlCreator creator, int instanceSize)
{
    KT_BuiltinControls::bind(typeName, creator, instanceSize, kDefaultWidth, kDefaultHeight, 0, kMenuGroup);
}

KT_View_Property KT_View_GraphicFilter::record(const char* name, KT_View_Property::Kind kind, void* value,
    float minimum, float maximum, float defaultValue, float step, const KT_View_Property::ItemName* items)
{
    return propertyRecord(name, kind, value, minimum, maximum, defaultValue, step, items);
}

int KT_View_GraphicFilter::copyRecords(KT_View_Property* records, int capacity, const KT_View_Property* own,
    int count)
{
    return copyProperties(records, capacity, own, count);
}

KT_Context* KT_View_GraphicFilter::chooseTarget(KT_Context* painted)
{
    KT_ViewControl* parent = parentControl();
    if (!parent)
        return nullptr;
    const KT_Rect* p = parent->getPosition();
    if (painted && painted->getBitmap() && float(painted->getWidth()) == p->w && float(painted->getHeight()) == p->h)
        return painted;
    return parent->getOffScreenContext();
}

// Standard filter -----------------------------------------------------------------------------------------------

KT_View_StandardFilter::KT_View_StandardFilter(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_View_GraphicFilter(viewMan, bounds, kTypeName, 1, kStandardColourNames)
{
    mCreator = &create;
}

KT_GuiObject* KT_View_StandardFilter::create(void* viewMan, const float* bounds)
{
    return KT_BuiltinControls::create<KT_View_StandardFilter>(viewMan, bounds);
}

void KT_View_StandardFilter::registerType()
{
    bindFilterType(kTypeName, &create, int(sizeof(KT_View_StandardFilter)));
}

int KT_View_StandardFilter::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const P own[] = {
        record("alpha", P::kFloat, &alpha, 0, 1, 1, 0.01f),
        record("brightness", P::kFloat, &brightness, -1, 1, 0, 0.01f),
        record("contrast", P::kFloat, &contrast, -1, 1, 0, 0.01f),
        record("gamma", P::kFloat, &gamma, 0, 2, 1, 0.01f),
        record("noise", P::kFloat, &noise, 0, 1, 0, 0.01f),
        record("gauss", P::kFloat, &gauss, 1, 10, 1, 0.05f),
        record("hue", P::kFloat, &hue, -1, 1, 0, 0.01f),
        record("saturation", P::kFloat, &saturation, -1, 1, 0, 0.01f),
        record("value", P::kFloat, &value, -1, 1, 0, 0.01f),
        record("Colour BlendMode", P::kInt, &blendMode, 0, 12, 0, 1, blendModeNames()),
    };
    return copyRecords(records, capacity, own, int(std::size(own)));
}

void KT_View_StandardFilter::paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
    bool withSiblings)
{
    if (passesGate(*getPaintBounds(), clip))
        if (KT_Context* target = chooseTarget(context))
            filter(target);
    KT_ViewControl::paintTree(context, clip, drawSelf, drawOverlays, withSiblings);
}

void KT_View_StandardFilter::filter(KT_Context* target)
{
    if (!target->getBitmap()) {
        debugPrint("Standard on NULL");
        return;
    }
    debugPrint("start standard");
    if (brightness != 0 || contrast != 0)
        target->adjustBrightnessContrast(brightness, contrast);
    if (gamma != 1)
        target->applyGamma(gamma);
    if (gauss > 1)
        target->gaussianBlur(gauss);
    if (noise > 0) {
        // Seeded by the place, so a filter's grain stays put from paint to paint.
        const KT_Rect* own = getPosition();
        target->addNoise(noise, own->x + own->y * 1000);
    }
    // The context takes saturation and value as changes to add, so they pass as they are: a hue shift alone
    // leaves saturation and value alone.
    if (hue != 0 || saturation != 0 || value != 0)
        target->adjustHSV(hue * 360, saturation, value);
    if (KT_Colour* overlay = getColour(0)) {
        const int previous = target->getBlendMode();
        target->setBlendMode(blendMode);
        target->setColour(overlay);
        const KT_Rect& r = *parentBoundsOrOwn();
        const vec2 corners[4] = { { r.x, r.y }, { r.x + r.w, r.y }, { r.x + r.w, r.y + r.h }, { r.x, r.y + r.h } };
        debugPrint("useContext->originX %f", double(target->getOrigin().x));
        target->fillPath(corners, 4, nullptr);
        target->setBlendMode(previous);
    }
    if (alpha < 1)
        target->fadeBitmap(alpha);
    debugPrint("finish standard");
}

// Bump filter ---------------------------------------------------------------------------------------------------

KT_View_BumpFilter::KT_View_BumpFilter(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_View_GraphicFilter(viewMan, bounds, kTypeName, 0, nullptr)
{
    mCreator = &create;
}

KT_GuiObject* KT_View_BumpFilter::create(void* viewMan, const float* bounds)
{
    return KT_BuiltinControls::create<KT_View_BumpFilter>(viewMan, bounds);
}

void KT_View_BumpFilter::registerType()
{
    bindFilterType(kTypeName, &create, int(sizeof(KT_View_BumpFilter)));
}

int KT_View_BumpFilter::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const P own[] = {
        record("highLight", P::kFloat, &highLight, 0, 10, 0.5f, 0.01f),
        record("shade", P::kFloat, &shade, 0, 10, 0.5f, 0.01f),
    };
    return copyRecords(records, capacity, own, int(std::size(own)));
}

void KT_View_BumpFilter::paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
    bool withSiblings)
{
    if (passesGate(*getPaintBounds(), clip))
        if (KT_Context* target = parentOffScreenContext()) {
            if (target->getBitmap()) {
                debugPrint("start bump");
                bump(target);
                debugPrint("finish bump");
            } else {
                debugPrint("Bump on NULL");
            }
        }
    KT_ViewControl::paintTree(context, clip, drawSelf, drawOverlays, withSiblings);
}

void KT_View_BumpFilter::bump(KT_Context* context)
{
    KT_FilterPixels::reliefLight(KT_FilterPixels::bitmapOf(context), highLight, shade);
}
