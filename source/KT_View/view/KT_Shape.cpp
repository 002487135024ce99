/*
 * Gives number-driven graphics their colour slots, named parameters and setup lines, while the
 * drawing stays with the subclasses. Parameter calls go through one file-wide cache, filled by
 * getProperties of the shape that asked last; its records point at that shape's values, so a step
 * writes straight into the shape. The new value is shown through a display record when the
 * services object is a KT_ViewMan. KT_ShapeColours lives for the length of one draw and owns the
 * faded colour copies it hands out.
 */
#include "KT_Shape.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_ViewMan.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// One copy of the property table of the shape that last asked: the shape editor asks for names and steps
// many times per gesture.
struct ParameterCache {
    KT_View_Property records[KT_View_Property::kTableSize];
    int count = 0;
    const KT_Shape* owner = nullptr;
};
ParameterCache sCache;
bool sDiagnostics = false;

// Refills when the asking shape differs from the owner, so names, ranges and count stay as first
// read, while values stay current through the record pointers. The clamp keeps a subclass's count
// inside the array.
ParameterCache& cacheFor(KT_Shape* shape)
{
    if (sCache.owner != shape) {
        sCache.count = std::clamp(shape->getProperties(sCache.records, KT_View_Property::kTableSize), 0,
            KT_View_Property::kTableSize);
        sCache.owner = shape;
    }
    return sCache;
}

} // namespace

KT_Shape::KT_Shape(KT_IViewServices* viewMan, int pathIndex)
    : KT_Graphic(viewMan, pathIndex)
{
    mGraphicClass = kClassShape;
    flags |= kFlagShape;
    mPathIndex = pathIndex;
}

KT_Shape::~KT_Shape()
{
    // Without this, a new shape placed at the same address would match the owner and get records
    // that point into the deleted one.
    if (sCache.owner == this)
        sCache.owner = nullptr;
}

void KT_Shape::setDiagnostics(bool on)
{
    sDiagnostics = on;
}

bool KT_Shape::diagnostics()
{
    return sDiagnostics;
}

void KT_Shape::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageColourChanged && data) {
        // The upper limit keeps a subclass's larger count from reading past the slots. The payload
        // is compared as an address, and the break sends one notice even when several slots hold
        // the colour.
        const int count = std::min(getNumColours(), kMaxColours);
        for (int i = 0; i < count; ++i)
            if (mColours[i] && static_cast<void*>(mColours[i]) == data) {
                sendGraphicChanged();
                break;
            }
    }
    KT_Graphic::receiveMessage(sender, message, value, data);
}

void KT_Shape::drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float value, float angle, float alpha)
{
    draw(context, rect, nullptr, nullptr, value, angle, alpha);
}

void KT_Shape::writeSetup(std::FILE* file)
{
    if (!file)
        return;
    KT_Graphic::writeSetup(file);
    const int count = std::min(getNumColours(), kMaxColours);
    for (int i = 0; i < count; ++i)
        if (mColours[i])
            std::fprintf(file, "\nGR_PROPERTY graphic='%s' name='colour' id='%d' value='%s'", getName(), i,
                mColours[i]->getName());
}

void KT_Shape::setProperty(const char* name, int id, const char* value)
{
    KT_Graphic::setProperty(name, id, value);
    if (!name || !value || std::strcmp(name, "colour") != 0)
        return;
    if (id >= 0 && id < std::min(getNumColours(), kMaxColours))
        mColours[id] = mViewMan ? mViewMan->findColour(value) : nullptr;
}

void KT_Shape::setColour(int i, KT_Colour* colour)
{
    if (i >= 0 && i < kMaxColours)
        mColours[i] = colour;
}

void KT_Shape::getColourName(int i, char* buffer, int size)
{
    if (buffer && size > 0)
        std::snprintf(buffer, size_t(size), "Colour %d", i);
}

KT_View_Property KT_Shape::floatProperty(const char* name, float* value, float minimum, float maximum,
    float defaultValue, float step)
{
    KT_View_Property r = KT_View_Property::make(name, KT_View_Property::kFloat, value, minimum, maximum, defaultValue);
    r.step = step;
    return r;
}

int KT_Shape::copyProperties(KT_View_Property* records, int capacity, const KT_View_Property* table, int count)
{
    // A null target or a negative capacity copies nothing; a table of 10 with room for 4 copies
    // the first 4.
    const int n = records ? std::clamp(std::min(count, capacity), 0, count) : 0;
    std::copy(table, table + n, records);
    return n;
}

int KT_Shape::getNumParameters()
{
    return cacheFor(this).count;
}

const char* KT_Shape::getParameterName(int i)
{
    const ParameterCache& cache = cacheFor(this);
    return i >= 0 && i < cache.count ? cache.records[i].name : "none";
}

int KT_Shape::findParameter(const char* name)
{
    if (!name)
        return -1;
    const int count = getNumParameters();
    for (int i = 0; i < count; ++i)
        if (std::strcmp(getParameterName(i), name) == 0)
            return i;
    return -1;
}

void KT_Shape::adjustParameter(int i, float delta)
{
    ParameterCache& cache = cacheFor(this);
    if (i < 0 || i >= cache.count)
        return;
    KT_View_Property& r = cache.records[i];
    KT_ViewMan* viewMan = editorViewMan();
    KT_DisplayRecord* hint = viewMan ? viewMan->getDisplayRecord(0) : nullptr;
    char text[64];
    if (r.kind == KT_View_Property::kFloat) {
        float& v = *static_cast<float*>(r.value);
        // With the limit as the first argument of min, a sum that is not a number ends at the
        // maximum. A value of 0.4 with step 0.01 and delta 5 gives 0.45; delta 100 gives 1.4, held
        // at a maximum of 1.
        v = std::max(r.minimum, std::min(r.maximum, v + delta * r.step));
        std::snprintf(text, sizeof text, "%s", KT_STD::DecimalText(v, 6).c_str());
    } else if (r.kind == KT_View_Property::kInt) {
        int32_t& v = *static_cast<int32_t*>(r.value);
        // Summed in double so that a large delta cannot overflow the integer before the limits
        // apply. The step loses its fraction, the delta keeps it: 2 with step 1 and delta 1.7 is
        // 3.7, stored as 3.
        const double sum = double(v) + std::trunc(double(r.step)) * double(delta);
        const double limited = std::clamp(std::trunc(sum), std::trunc(double(r.minimum)), std::trunc(double(r.maximum)));
        v = int32_t(limited);
        std::snprintf(text, sizeof text, "%d", v);
    } else {
        return;
    }
    if (hint) {
        hint->source = nullptr;
        hint->setName(r.name);
        hint->setValue(text);
    }
    if (viewMan)
        viewMan->commitDisplayRecord(0, 1);
}

int KT_Shape::buildPath(vec2*, const KT_Rect&, int, float, float)
{
    return 0;
}

void KT_Shape::writeValueLines(std::FILE* file, std::initializer_list<NamedValue> values)
{
    for (const NamedValue& v : values)
        std::fprintf(file, "\nGR_PROPERTY graphic='%s' name='%s' id='0' value='%s'", getName(), v.name,
            KT_STD::DecimalText(*v.value, 2).c_str());
}

void KT_Shape::readValueLine(const char* name, const char* text, std::initializer_list<NamedValue> values)
{
    if (!name || !text)
        return;
    for (const NamedValue& v : values)
        if (std::strcmp(name, v.name) == 0) {
            // Written without the parameter's range, so code that uses the value has to limit it.
            KT_STD::scanDecimal(text, *v.value);
        }
}

KT_ViewMan* KT_Shape::editorViewMan() const
{
    return dynamic_cast<KT_ViewMan*>(mViewMan);
}

void KT_Shape::showParameterHint(const char* parameter, const float* value)
{
    // A null value leaves the record's value text as it was, yet the commit and the change message
    // still follow.
    KT_ViewMan* viewMan = editorViewMan();
    KT_DisplayRecord* hint = viewMan ? viewMan->getDisplayRecord(1) : nullptr;
    if (hint) {
        hint->source = this;
        hint->setName("RRParam");
        if (value)
            hint->setValue(fmt::sprintf("%s: %.2f", parameter, double(*value)).c_str());
    }
    if (viewMan)
        viewMan->commitDisplayRecord(1, 0);
    sendGraphicChanged();
}

KT_ShapeColours::~KT_ShapeColours()
{
    for (int i = 0; i < mCopyCount; ++i)
        delete mCopies[i];
    // The context may still have a copy selected, so its colour is cleared whenever copies could
    // exist, which is strictly between opacity 0 and 1.
    if (mOpacity > 0 && mOpacity < 1 && mContext)
        mContext->setColour(nullptr);
}

KT_Colour* KT_ShapeColours::take(KT_Colour* colour)
{
    // There is room for four copies per draw: a fifth colour comes back itself, with its alpha
    // unscaled.
    if (!colour || mOpacity >= 1 || mCopyCount == 4)
        return colour;
    auto* copy = new KT_Colour(*colour, nullptr);
    // Kept by pointer for the draw, so that a gradient keeps its elements in the context.
    copy->temporary = false;
    copy->multiplyAlpha(mOpacity);
    mCopies[mCopyCount++] = copy;
    return copy;
}
