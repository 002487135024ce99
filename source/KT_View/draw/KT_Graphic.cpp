/*
 * Carries what pictures in a graphics tree have in common: lookup by name and theme, setup text in
 * and out, use counting, and adjustments that add up along the parent chain. Tree-wide operations
 * recurse through firstChild and next by way of virtual methods, so a subclass can act at its own
 * node and then hand on to the walk here. Setup output starts from a message and ends in
 * writeSetup, whose width, height and scalable values setProperty understands. The drawing itself
 * is left to drawFrame.
 */
#include "KT_Graphic.h"

#include "KT_IViewServices.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_ObjectHost.h"

#include <cstdlib>
#include <cstring>

namespace {

int sGraphicCounter = 0;

// Editing ranges of the adjustment properties. Defaults are the neutral value 0, so a setup only
// carries the adjustments a skin actually uses.
struct AdjustmentProperty {
    const char* name;
    float minimum, maximum, step;
};
// Row order must follow the Adjustment enum, because getProperties pairs row i with
// mAdjustments[i]. The sixth adjustment, kValue, has no row and therefore no property record.
constexpr AdjustmentProperty kAdjustmentProperties[] = {
    { "Exposure", -12, 12, 0.1f },
    { "Offset", -255, 255, 1 },
    { "Gamma", -1, 4, 0.01f },
    { "Hue", -360, 360, 1 },
    { "Saturation", -100, 100, 1 },
};
constexpr int kPropertyCount = sizeof(kAdjustmentProperties) / sizeof(kAdjustmentProperties[0]);

bool readFloat(const char* text, float& out)
{
    if (!text)
        return false;
    return KT_STD::scanDecimal(text, out);
}

} // namespace

KT_Graphic::KT_Graphic(KT_IViewServices* viewMan, int theme)
    : KT_GuiObject(viewMan)
    , mTheme(theme)
{
    char name[32];
    // The counter is read before it goes up, so the first graphic of the process is "Shape 0".
    std::snprintf(name, sizeof name, "Shape %d", sGraphicCounter);
    ++sGraphicCounter;
    setName(name);
    flags |= kFlagGraphic;
    // During construction these virtual calls reach KT_Graphic's own setters, not a subclass's
    // overrides.
    setWidth(256);
    setHeight(256);
}

int KT_Graphic::graphicCounter()
{
    return sGraphicCounter;
}

void KT_Graphic::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageWriteSetup && isMutable())
        writeSetup(static_cast<std::FILE*>(data));
    else if (message == kMessageWriteSetupSecondPass && isMutable())
        writeSetupSecondPass(static_cast<std::FILE*>(data));
    KT_GuiObject::receiveMessage(sender, message, value, data);
}

bool KT_Graphic::takePreloadPlace(void* data, bool loaded) const
{
    auto* count = static_cast<int*>(data);
    // With nine images counted a tenth graphic still gets a place; from ten on the rest are turned
    // away. A refusal leaves the count as it was.
    if (!count || mUseCount == 0 || loaded || *count > 9)
        return false;
    ++*count;
    return true;
}

void KT_Graphic::add(KT_Tree* child)
{
    // A null child fails the cast too and is refused in the same way.
    if (!dynamic_cast<KT_Graphic*>(child)) {
        debugPrint("TROUBLE in KT_Graphic::add! you can only add KT_Graphics as children of KT_Graphic.. right? "
                   "call will be ignored");
        return;
    }
    KT_GuiObject::add(child);
}

int KT_Graphic::getProperties(KT_View_Property* records, int capacity)
{
    int count = 0;
    // A capacity of 3 yields Exposure, Offset and Gamma and returns 3; zero or less fills nothing.
    for (; count < kPropertyCount && count < capacity; ++count) {
        const AdjustmentProperty& p = kAdjustmentProperties[count];
        KT_View_Property& r = records[count];
        r = KT_View_Property {};
        r.kind = KT_View_Property::kFloat;
        std::snprintf(r.name, sizeof r.name, "%s", p.name);
        // The record points into this graphic: a write through it changes the adjustment directly,
        // and the record must not be used after the graphic is gone.
        r.value = &mAdjustments[count];
        r.minimum = p.minimum;
        r.maximum = p.maximum;
        r.defaultValue = 0;
        r.step = p.step;
    }
    return count;
}

void KT_Graphic::markUsed(KT_GuiObject*)
{
    // Just the step from 0 to 1 goes down the tree. A second control raises this count to 2 and
    // leaves the children's counts alone.
    if (mUseCount++ != 0)
        return;
    for (KT_Tree* child = firstChild; child; child = child->next)
        if (auto* graphic = dynamic_cast<KT_Graphic*>(child))
            graphic->markUsed(nullptr);
}

KT_Graphic* KT_Graphic::findGraphic(const char* name, int theme)
{
    if (!name)
        return nullptr;
    // Siblings in a loop, children by recursion: long graphics lists do not nest calls.
    for (KT_Tree* node = this; node; node = node->next) {
        auto* graphic = dynamic_cast<KT_Graphic*>(node);
        if (!graphic)
            continue;
        if (graphic->mTheme == theme && std::strcmp(graphic->getName(), name) == 0)
            return graphic;
        // The subtree is searched before the next sibling, so a match among the children wins over
        // one further along the list.
        if (auto* child = dynamic_cast<KT_Graphic*>(graphic->firstChild))
            if (KT_Graphic* found = child->findGraphic(name, theme))
                return found;
    }
    return nullptr;
}

bool KT_Graphic::walkTree(bool followSiblings, bool (KT_Graphic::*operation)(bool))
{
    bool failed = false;
    // The results are joined with |= and not with ||, so a failing child does not keep the
    // siblings from being handled. The call through the member pointer still dispatches virtually
    // and reaches a subclass's override.
    if (auto* child = dynamic_cast<KT_Graphic*>(firstChild))
        failed |= (child->*operation)(true);
    if (followSiblings)
        if (auto* sibling = dynamic_cast<KT_Graphic*>(next))
            failed |= (sibling->*operation)(true);
    return failed;
}

bool KT_Graphic::unload(bool followSiblings)
{
    return walkTree(followSiblings, &KT_Graphic::unload);
}

bool KT_Graphic::release(bool followSiblings)
{
    return walkTree(followSiblings, &KT_Graphic::release);
}

void KT_Graphic::setLEDLevel(float level)
{
    if (auto* sibling = dynamic_cast<KT_Graphic*>(next))
        sibling->setLEDLevel(level);
}

void KT_Graphic::draw(KT_Context* context, const KT_Rect& rect, float value)
{
    drawFrame(context, rect, 0, 0, value, 0, 1);
}

void KT_Graphic::writeSetup(std::FILE* file)
{
    if (!file)
        return;
    const char* name = getName();
    std::fprintf(file, "\n\nGRAPHIC name='%s' path='%d' type='%s'", name, getPathIndex(), getTypeName());
    std::fprintf(file, "\nGR_PROPERTY graphic='%s' name='width' id='0' value='%s'", name,
        KT_STD::DecimalText(getWidth(), 2).c_str());
    std::fprintf(file, "\nGR_PROPERTY graphic='%s' name='height' id='0' value='%s'", name,
        KT_STD::DecimalText(getHeight(), 2).c_str());
    std::fprintf(file, "\nGR_PROPERTY graphic='%s' name='scalable' id='0' value='%s'", name,
        isScalable() ? "yes" : "no");

    KT_View_Property::outputProperties(file, this, "GR_PROPERTY", "graphic", name, 0);
}

void KT_Graphic::setProperty(const char* name, int, const char* value)
{
    if (!name || !value)
        return;
    float number = 0;
    if (std::strcmp(name, "width") == 0) {
        // The test for > 0 also rejects NaN, so the old width stays for zero, negative and
        // unreadable values.
        if (readFloat(value, number) && number > 0)
            setWidth(number);
    } else if (std::strcmp(name, "height") == 0) {
        if (readFloat(value, number) && number > 0)
            setHeight(number);
    } else if (std::strcmp(name, "scalable") == 0) {
        // Any text other than exactly "yes" switches scaling off.
        setScalable(std::strcmp(value, "yes") == 0);
    }

    KT_View_Property::setFromString(this, name, value);
}

float KT_Graphic::getOwnAdjustment(int index) const
{
    return index >= 0 && index < kAdjustmentCount ? mAdjustments[index] : 0.0f;
}

void KT_Graphic::setAdjustment(int index, float value)
{
    if (index >= 0 && index < kAdjustmentCount)
        mAdjustments[index] = value;
}

KT_Graphic* KT_Graphic::parentGraphic() const
{
    return dynamic_cast<KT_Graphic*>(parent);
}

float KT_Graphic::getAdjustment(int index) const
{
    if (index < 0 || index >= kAdjustmentCount)
        return 0.0f;
    float sum = mAdjustments[index];
    // Adds the parents' raw values. Calling getAdjustment on them instead would count the
    // grandparents twice. Own exposure 1.5 under a parent with -0.5 gives 1.0.
    for (const KT_Graphic* p = parentGraphic(); p; p = p->parentGraphic())
        sum += p->mAdjustments[index];
    return sum;
}

bool KT_Graphic::hasAdjustments() const
{
    // Sums are tested level by level. An own hue of 5 under a parent with -5 sums to 0 here, yet
    // the answer is true because the parent's own sum is -5.
    for (const KT_Graphic* g = this; g; g = g->parentGraphic()) {
        bool found = false;
        for (int i = 0; i < kAdjustmentCount; ++i) {
            const float v = g->getAdjustment(i);
            if (v != 0.0f) {
                debugPrint("%s Adjustment %d = %f", g->getName(), i, static_cast<double>(v));
                found = true;
            }
        }
        if (found)
            return true;
    }
    return false;
}

void KT_Graphic::sendGraphicChanged()
{
    // A graphic with a host of its own sends through it and stops there, so the message does not
    // go out twice. Otherwise the view manager's host broadcasts it; with neither, nothing is
    // sent.
    if (host) {
        sendMessage(kFlagControl, kMessageGraphicChanged, 0, this);
        return;
    }
    if (KT_ObjectHost* viewHost = mViewMan ? mViewMan->getObjectHost() : nullptr)
        viewHost->broadcast(this, kFlagControl, kMessageGraphicChanged, 0, this);
}
