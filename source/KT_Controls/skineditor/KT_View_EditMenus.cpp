// The value cell: binders, commit and refresh, drawing and mouse input.

#include "KT_View_EditMenus.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Colour_ChangeUndo.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_NumberText.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The order is the slot order: draw uses 0 for the fill, 1 for the frame and 2 for text. A colour
// component cell has slot 2 replaced by its tint.
constexpr char kColourNames[][32] = { "Background", "Border", "Text", "HiLite" };

// The component's field, whether it is one of hue, saturation and brightness, the colour the strip is tinted
// with (by name) and the cell's maximum.
struct ComponentRow {
    bool hsv;
    const char* reference;
    int maximum;
};
// The row number is the component number and must stay in step with componentField. Row 5, hue,
// runs to 360 because the field holds degrees; the other fields hold fractions from 0 to 1 that
// the cell shows as 0 to 255.
constexpr ComponentRow kComponents[8] = {
    { false, "trans red", 255 },
    { false, "trans green", 255 },
    { false, "trans blue", 255 },
    { false, "trans black", 255 },
    { false, "trans white", 255 },
    { true, "green", 360 },
    { true, "orange", 255 },
    { true, "trans white", 255 },
};

// A component outside 1 to 7 yields red, the same fallback that bindColourComponent and
// drawColourStrip use for their row.
float* componentField(KT_Colour* c, int component)
{
    switch (component) {
    case 1: return &c->green;
    case 2: return &c->blue;
    case 3: return &c->alpha;
    case 4: return &c->location;
    case 5: return &c->hue;
    case 6: return &c->saturation;
    case 7: return &c->value;
    default: return &c->red;
    }
}

void copyCut(char* into, size_t size, const char* from)
{
    // Cuts to the buffer and always terminates; null is copied as an empty text.
    std::snprintf(into, size, "%s", from ? from : "");
}

} // namespace

void KT_View_EditMenus::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_EditMenus>,
        int(sizeof(KT_View_EditMenus)), 64, 12, 0x1100, 1);
}

KT_View_EditMenus::KT_View_EditMenus(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_EditMenus>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numColours = 4;
    d.colourNames = kColourNames;
    // Goes with timer below, where the cell notices values that were changed elsewhere.
    d.timerClient = true;
    initSlots(d);
}

KT_View_EditMenus::~KT_View_EditMenus() = default;

// Binding ------------------------------------------------------------------------------------------------

KT_ViewControl* KT_View_EditMenus::liveOwner()
{
    // The owner reference turns null when the control is deleted, while the raw pointers into its
    // storage do not. mBound tells an owner that has gone from a cell that was never bound, so
    // unbind runs once for each lost owner.
    KT_ViewControl* o = owner.get();
    if (!o && mBound)
        unbind();
    return o;
}

void KT_View_EditMenus::unbind()
{
    // The owner went away with the storage the cell pointed into.
    debugPrint("EditMenus %s: owner gone, unbound", getName());
    // The mode and the range stay as they were. From here on it is the null pointers that keep the
    // mode's code from reading the owner's former storage.
    mBound = false;
    owner.reset();
    boundInt = nullptr;
    boundFloat = nullptr;
    text = nullptr;
    referencePointer = nullptr;
    property.value = nullptr;
    copyCut(displayText, sizeof displayText, " . ");
    invalidate();
}

// Turns a property record into a binding. Whole numbers and texts are passed on to bindInt and
// bindText and take on those modes; what remains, such as flags and floats, is edited through the
// copied record in Property mode.
void KT_View_EditMenus::bindProperty(KT_ViewControl* o, const KT_View_Property& record)
{
    // The record is copied, so the caller's may go away, but its value pointer still leads into
    // the owner's storage.
    property = record;
    if (record.kind == KT_View_Property::kInt) {
        bindInt(o, record.name, static_cast<int32_t*>(record.value), record.itemNames, int(record.minimum),
            int(record.maximum));
        return;
    }
    // A text record without a capacity of its own gives it in maximum.
    if (record.kind == KT_View_Property::kText) {
        bindText(o, static_cast<char*>(record.value), record.capacity > 0 ? record.capacity : int(record.maximum),
            record.name);
        return;
    }
    menuMode = k_EditmenuMode_Property;
    owner.reset(o);
    mBound = o != nullptr;
    setLabelText(record.name);
    minimum = int(record.minimum);
    maximum = int(record.maximum);
    valueNames.clear();
    // The names end at an empty cell or at the end of the range, whichever comes first: a range of
    // 0 to 3 takes at most four.
    if (record.itemNames)
        for (int k = 0; k <= maximum - minimum && record.itemNames[k][0]; ++k) {
            std::array<char, 32> cell {};
            // Copying 31 of 32 bytes into a zeroed cell keeps the last byte 0, so a name that
            // fills its cell is still terminated.
            std::memcpy(cell.data(), record.itemNames[k], 31);
            valueNames.push_back(cell);
        }
    invalidate();
}

void KT_View_EditMenus::bindInt(KT_ViewControl* o, const char* label, int32_t* field, const char (*names)[32],
    int low, int high)
{
    owner.reset(o);
    mBound = o != nullptr;
    boundInt = field;
    // value is the cell's own copy. Editing changes it first and commitValue writes it back, while
    // refresh compares the two to find outside changes. With a null field the former value stays.
    if (field)
        value = *field;
    valueNames.clear();
    // Unlike bindProperty, this does not stop at an empty name, so the table must hold high - low
    // + 1 cells: a range of 1 to 4 reads names[0] to names[3].
    if (names && high >= low)
        for (int k = 0; k <= high - low; ++k) {
            std::array<char, 32> cell {};
            std::memcpy(cell.data(), names[k], 31);
            valueNames.push_back(cell);
        }
    minimum = low;
    maximum = high;
    if (label)
        setLabelText(label);
    menuMode = k_EditmenuMode_Int;
    invalidate();
}

void KT_View_EditMenus::bindColourSlot(KT_ViewControl* o, int index)
{
    boundInt = nullptr;
    owner.reset(o);
    mBound = o != nullptr;
    slotIndex = index;
    const char* name = o ? o->getColourSlotName(index) : nullptr;
    // There are three outcomes: no owner, a named slot, or "n/a" for an index past the slots or a
    // slot without a name.
    setLabelText(!o ? "no colour object" : index < o->getNumColourSlots() && name ? name : "n/a");
    menuMode = k_EditmenuMode_ColourSlot;
    // Remembers which colour the slot held, so that refresh can tell by comparing pointers when
    // another one is put there.
    referencePointer = o && index < o->getNumColourSlots() ? o->getColour(index) : nullptr;
    updateText();
    invalidate();
}

void KT_View_EditMenus::bindGraphicSlot(KT_ViewControl* o, int index)
{
    boundInt = nullptr;
    owner.reset(o);
    mBound = o != nullptr;
    slotIndex = index;
    const char* name = o ? o->getGraphicSlotName(index) : nullptr;
    setLabelText(!o ? "no graphic object" : index < o->getNumGraphicSlots() && name ? name : "n/a");
    menuMode = k_EditmenuMode_GraphicSlot;
    referencePointer = o && index < o->getNumGraphicSlots() ? o->getGraphic(index) : nullptr;
    updateText();
    invalidate();
}

void KT_View_EditMenus::bindParameterPort(KT_ViewControl* o, int index)
{
    boundInt = nullptr;
    owner.reset(o);
    mBound = o != nullptr;
    slotIndex = index;
    // A negative index counts as no port here, so neither the descriptor nor the parameter is
    // asked for.
    const bool has = o && index >= 0 && index < o->getNumPorts();
    setLabelText(!o ? "no parameters" : has ? o->getPortDescriptor(index)->name : "n/a");
    menuMode = k_EditmenuMode_Parameter;
    referencePointer = has ? o->getParamInfo(index) : nullptr;
    updateText();
    invalidate();
}

// Stores just the index. shownText asks the owner for the layer's name on each draw, so there is
// no text to keep up to date.
void KT_View_EditMenus::bindLayer(KT_ViewControl* o, int index)
{
    owner.reset(o);
    mBound = o != nullptr;
    menuMode = k_EditmenuMode_Layer;
    slotIndex = index;
    invalidate();
}

void KT_View_EditMenus::bindText(KT_ViewControl* o, char* buffer, int capacity, const char* label)
{
    owner.reset(o);
    mBound = o != nullptr;
    // The cell keeps the pointer and not the text, so the buffer has to live as long as the owner
    // does. The capacity limits how far updateText reads.
    text = buffer;
    textCapacity = capacity;
    if (label)
        setLabelText(label);
    menuMode = k_EditmenuMode_Text;
    updateText();
    invalidate();
}

void KT_View_EditMenus::bindColourComponent(KT_ViewControl* o, KT_Colour* colour, int which)
{
    owner.reset(o);
    mBound = o != nullptr;
    referencePointer = colour;
    boundFloat = nullptr;
    valueNames.clear();
    minimum = 0;
    maximum = 255;
    component = which;
    if (colour) {
        // The row falls back to 0, red, for numbers outside 1 to 7, so both the table and the
        // field lookup stay in range.
        const int row = which >= 1 && which <= 7 ? which : 0;
        hsv = kComponents[row].hsv;
        maximum = kComponents[row].maximum;
        boundFloat = componentField(colour, row);
        // The tint goes into slot 2, which drawColourStrip uses to fill the alpha and location
        // bars.
        if (mView)
            setColour(mView->findColour(kComponents[row].reference), 2);
        // Hue is taken as whole degrees. Other fields are scaled and rounded: 0.5 gives 127.5 +
        // 0.5 = 128. refresh must convert in the same way, or it would see a change where there is
        // none.
        value = row == 5 ? int(*boundFloat) : int(float(maximum) * *boundFloat + 0.5f);
    }
    menuMode = k_EditmenuMode_ColourComponent;
    invalidate();
}

void KT_View_EditMenus::bindColourSlot(KT_ViewControl* control, int slot, int)
{
    bindColourSlot(control, slot);
}

void KT_View_EditMenus::bindGraphicSlot(KT_ViewControl* control, int slot, int)
{
    bindGraphicSlot(control, slot);
}

void KT_View_EditMenus::bindPort(KT_ViewControl* control, int port, int)
{
    bindParameterPort(control, port);
}

void KT_View_EditMenus::bindName(KT_ViewControl* control, char* name, const char* label)
{
    // Names are bound as buffers of 32 characters, so the storage passed in must be at least that
    // large.
    bindText(control, name, 32, label);
}

void KT_View_EditMenus::setColourChannel(KT_ViewControl* o, KT_Colour* colour, int channel)
{
    bindColourComponent(o, colour, channel);
}

KT_Colour* KT_View_EditMenus::boundColour() const
{
    // referencePointer is untyped and holds a colour, a graphic or a parameter depending on the
    // mode. The mode test is what makes this cast valid; colour slot cells get null here too.
    return menuMode == k_EditmenuMode_ColourComponent ? static_cast<KT_Colour*>(referencePointer) : nullptr;
}

// Text, commit, refresh ----------------------------------------------------------------------------------

void KT_View_EditMenus::updateText()
{
    // Going through liveOwner first clears the pointers of a lost owner, so the cases below do not
    // follow them.
    KT_ViewControl* o = liveOwner();
    switch (menuMode) {
    case k_EditmenuMode_ColourSlot: {
        KT_Colour* c = o && slotIndex < o->getNumColourSlots() ? o->getColour(slotIndex) : nullptr;
        copyCut(displayText, sizeof displayText, c ? c->getName() : " . ");
        break;
    }
    case k_EditmenuMode_GraphicSlot: {
        KT_Graphic* g = o && slotIndex < o->getNumGraphicSlots() ? o->getGraphic(slotIndex) : nullptr;
        copyCut(displayText, sizeof displayText, g ? g->getName() : " . ");
        break;
    }
    case k_EditmenuMode_Parameter: {
        KT_parameter* p = o && slotIndex < o->getNumPorts() ? o->getParamInfo(slotIndex) : nullptr;
        if (!p) {
            copyCut(displayText, sizeof displayText, " . ");
            break;
        }
        KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
        // If the view, its interface or the module cannot be found, the former text stays.
        if (const KT_ModuleInfo* module = vi ? vi->getModuleInfo(p->moduleIndex) : nullptr)
            copyCut(displayText, sizeof displayText, (std::string(module->shortNames) + ": " + p->shortName).c_str());
        break;
    }
    case k_EditmenuMode_Text:
        if (text && o) {
            // The length is bounded by the capacity because the buffer need not be terminated
            // within it; a negative capacity counts as 0. At most 62 characters are shown, and
            // refresh compares the same number.
            const size_t n = strnlen(text, size_t(std::max(textCapacity, 0)));
            std::snprintf(displayText, sizeof displayText, "%.*s", int(std::min<size_t>(n, 62)), text);
        }
        break;
    default:
        break;
    }
}

// Carries the cell's value to the bound field. Callers may change value freely beforehand, since
// the range is enforced here and not in the drag or wheel code.
void KT_View_EditMenus::commitValue()
{
    KT_ViewControl* o = liveOwner();
    if (menuMode == k_EditmenuMode_Int) {
        if (value > maximum)
            value = maximum;
        if (value < minimum)
            value = minimum;
        // The field is written only while the owner is alive and only when the number differs. The
        // owner is repainted in either case.
        if (boundInt && o && *boundInt != value) {
            *boundInt = value;
            invalidate();
        }
        if (o)
            o->invalidate();
    } else if (menuMode == k_EditmenuMode_ColourComponent) {
        value = std::clamp(value, 0, maximum);
        // The reverse of the conversion at binding: 128 is stored as 128 / 255, about 0.502, while
        // hue goes in as degrees unchanged.
        const float f = float(value) * (component == 5 ? 1.0f : 1.0f / 255.0f);
        KT_Colour* colour = boundColour();
        if (boundFloat && *boundFloat != f) {
            *boundFloat = f;
            invalidate();
        }
        // After a change to hue, saturation or brightness, the red, green and blue fields have to
        // be worked out again. This must come before the messages, so that receivers see a
        // consistent colour.
        if (hsv && colour)
            colour->applyHSV();
        if (colour) {
            // An element of a larger colour is announced twice, first itself and then its parent,
            // so that whoever shows the parent hears of it too.
            sendMessage(0, kMessageColourChanged, 0, colour);
            if (colour->isElement && colour->parent)
                sendMessage(0, kMessageColourChanged, 0, colour->parent);
        }
    } else if (menuMode == k_EditmenuMode_Property) {
        if (o)
            o->invalidate();
    }
    // Sent after the field has been written, so the owner finds the new value in place. It is sent
    // even when the value did not change.
    if (o)
        o->receiveMessage(this, kMessageValueCommitted, 0, boundInt);
    invalidate();
}

void KT_View_EditMenus::timer()
{
    // Hidden cells do no polling; they catch up on the first timer call after they are shown.
    if (isVisible(false))
        refresh();
}

// Compares what the cell last showed with what the owner holds now, and repaints only on a
// difference, so that an idle cell costs little on each timer call.
void KT_View_EditMenus::refresh()
{
    KT_ViewControl* o = liveOwner();
    switch (menuMode) {
    case k_EditmenuMode_Int:
        if (o && boundInt && *boundInt != value) {
            value = *boundInt;
            invalidate();
        }
        break;
    case k_EditmenuMode_ColourSlot:
    case k_EditmenuMode_GraphicSlot: {
        void* now = nullptr;
        if (o && menuMode == k_EditmenuMode_ColourSlot && slotIndex < o->getNumColourSlots())
            now = o->getColour(slotIndex);
        if (o && menuMode == k_EditmenuMode_GraphicSlot && slotIndex < o->getNumGraphicSlots())
            now = o->getGraphic(slotIndex);
        // Compares the objects and not their names. A colour renamed in place therefore passes
        // unnoticed here; the rename message in receiveMessage updates the text for that.
        if (now != referencePointer) {
            referencePointer = now;
            updateText();
            invalidate();
        }
        break;
    }
    case k_EditmenuMode_Parameter:
        if (o && slotIndex < o->getNumPorts() && o->getParamInfo(slotIndex) != referencePointer) {
            referencePointer = o->getParamInfo(slotIndex);
            updateText();
            invalidate();
        }
        break;
    case k_EditmenuMode_Text:
        // 62 matches the cut in updateText. With a longer comparison, a text of 80 characters
        // would meet the terminator of the cut copy and count as changed on each call.
        if (o && text && std::strncmp(text, displayText, 62) != 0) {
            updateText();
            invalidate();
        }
        break;
    case k_EditmenuMode_ColourComponent:
        if (boundFloat) {
            float x = *boundFloat;
            // The half added before the cut makes the round trip exact: 128 stored as 128 / 255
            // comes back as about 128.5 and is cut to 128, where a small float error could
            // otherwise give 127.
            if (component != 5)
                x = x * float(maximum) + 0.5f;
            if (int(x) != value) {
                value = int(x);
                invalidate();
            }
        }
        break;
    default:
        break;
    }
}

void KT_View_EditMenus::receiveMessage(KT_Object* sender, int message, int v, void* data)
{
    if (message == kMessageColourChanged) {
        // Several cells can be bound to one colour, and a change of red also changes the gradient
        // that the green cell shows. Messages about other colours cause no repaint here.
        if (menuMode == k_EditmenuMode_ColourComponent && data && data == referencePointer)
            invalidate();
    } else if (message == kMessageRenameEnded) {
        // In edit mode the displayed text is left as it is. The message ends here and is not
        // passed to the base.
        if (!(getEditState() & kEditMode))
            updateText();
        invalidate();
        return;
    }
    KT_ViewControl::receiveMessage(sender, message, v, data);
}

// Drawing ------------------------------------------------------------------------------------------------

std::string KT_View_EditMenus::shownText()
{
    // Names take precedence over the mode. They are indexed from the minimum: with a minimum of 1,
    // value 3 shows the name at index 2. A value without a name shows nothing.
    if (!valueNames.empty()) {
        const int k = value - minimum;
        return k >= 0 && k < int(valueNames.size()) ? std::string(valueNames[size_t(k)].data()) : std::string();
    }
    char buffer[64] = {};
    KT_ViewControl* o = owner.get();
    switch (menuMode) {
    case k_EditmenuMode_Int:
        std::snprintf(buffer, sizeof buffer, "%d", value);
        return buffer;
    case k_EditmenuMode_ColourSlot:
    case k_EditmenuMode_GraphicSlot:
    case k_EditmenuMode_Parameter:
    case k_EditmenuMode_Text:
        return displayText;
    case k_EditmenuMode_Layer: {
        const char* name = o ? o->getLayerName(slotIndex) : nullptr;
        if (!name)
            return {};
        // An asterisk marks the owner's current layer; names too long for the buffer are cut.
        std::snprintf(buffer, sizeof buffer, o->getCurrentLayer() == slotIndex ? "* %s" : "%s", name);
        return buffer;
    }
    case k_EditmenuMode_Property:
        if (!property.value || !o)
            return {};
        if (property.kind == KT_View_Property::kBool)
            return *static_cast<bool*>(property.value) ? "YES" : "NO";
        // Fine steps below 0.01 get precision 4 instead of 2, so that one wheel step is visible.
        // The string copies the view's characters before the temporary behind it is gone.
        return std::string(
            KT_STD::DecimalText(*static_cast<float*>(property.value), property.step < 0.01f ? 4 : 2).view());
    default:
        return {};
    }
}

void KT_View_EditMenus::draw(KT_Context* context)
{
    context->setFontSize(fontSize);
    if (KT_Colour* back = getColour(0)) {
        context->setColour(back);
        context->fillRect(mBounds);
    }
    if (KT_Colour* border = getColour(1)) {
        context->setColour(border);
        // The half-pixel inset puts the line of width 1 wholly inside the bounds.
        context->strokeRect({ mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1, mBounds.h - 1 }, 1.0f);
    }
    auto textColour = [&] {
        if (KT_Colour* c = getColour(2))
            context->setColour(c);
        else
            context->setColourRGBA8(0x000000FF);
    };
    const KT_Rect rect { mBounds.x, mBounds.y + textYOffset, mBounds.w, mBounds.h };
    // Strip cells stop here, and the text code below does not run for them.
    if (menuMode == k_EditmenuMode_ColourComponent && valueNames.empty()) {
        drawColourStrip(context);
        return;
    }
    if (menuMode == k_EditmenuMode_Layer && valueNames.empty()) {
        KT_ViewControl* o = owner.get();
        if (!o || !o->getLayerName(slotIndex)) {
            debugPrint("eeek, layername is NULL");
            return;
        }
    }
    const std::string shown = shownText();
    // Layer names and float properties use alignment 0 whatever textAlign says. Cells with value
    // names follow textAlign like the rest.
    const bool leftAligned = valueNames.empty()
        && (menuMode == k_EditmenuMode_Layer
            || (menuMode == k_EditmenuMode_Property && property.kind == KT_View_Property::kFloat));
    textColour();
    context->drawText(shown.c_str(), &rect, leftAligned ? 0 : textAlign, textVAlign);
}

void KT_View_EditMenus::drawColourStrip(KT_Context* context)
{
    // One unit is left free on each side so that the strip does not cover the border.
    const KT_Rect r { mBounds.x + 1, mBounds.y + 1, mBounds.w - 2, mBounds.h - 2 };
    KT_Colour* colour = boundColour();
    const float range = component == 5 ? 360.0f : 1.0f;
    const float current = boundFloat ? *boundFloat : (maximum ? float(value) / float(maximum) : 0.0f) * range;
    // Alpha and location have no gradient of their own, so they are drawn as a bar whose length is
    // the value: 0.25 fills a quarter of the strip.
    if (!hsv && (component == 3 || component == 4)) {
        if (KT_Colour* c = getColour(2))
            context->setColour(c);
        else
            context->setColourRGBA8(0x000000FF);
        context->fillRect({ r.x, r.y, r.w * std::clamp(current, 0.0f, 1.0f), r.h });
        return;
    }
    if (colour) {
        // The sweep below writes to this copy, so painting does not alter the bound colour.
        KT_Colour copy;
        copy.red = colour->red;
        copy.green = colour->green;
        copy.blue = colour->blue;
        copy.alpha = 1;
        // Only red, green, blue and alpha were copied. Hue, saturation and brightness have to be
        // derived before one of them is varied, or the other two would not match the bound colour.
        if (hsv)
            copy.updateHSV();
        const int n = int(r.w);
        // Dividing by n - 1 lets the last column reach the full range: 62 columns of hue step by
        // 360 / 61, so column 61 stands at 360. A strip of one column would otherwise divide by
        // zero.
        const float step = n > 1 ? range / float(n - 1) : range;
        for (int j = 0; j < n; ++j) {
            *componentField(&copy, component >= 1 && component <= 7 ? component : 0) = float(j) * step;
            if (hsv)
                copy.applyHSV();
            context->setColourRGBA(copy.red, copy.green, copy.blue, 1);
            context->fillRect({ r.x + float(j), r.y, 1, r.h });
        }
    }
    const float f = current / range;
    // The marker is three wide, black with a white middle, so it shows on light and dark colours.
    // On a strip of 62, a value at half the range puts its left edge at 31 - 2 = 29.
    const float mx = r.x + r.w * f - 2;
    context->setColourRGBA8(0x000000FF);
    context->fillRect({ mx, r.y, 3, r.h });
    context->setColourRGBA8(0xFFFFFFFF);
    context->fillRect({ mx + 1, r.y, 1, r.h });
}

// Mouse --------------------------------------------------------------------------------------------------

bool KT_View_EditMenus::mouseDown(vec2 point, int modifiers)
{
    KT_ViewControl* o = liveOwner();
    switch (menuMode) {
    case k_EditmenuMode_Int:
        // A range of 0 to 1 acts as a switch. It is tested before the names, so a cell with two
        // names flips on a click instead of opening a menu.
        if (minimum == 0 && maximum == 1) {
            value = 1 - value;
            commitValue();
            return false;
        }
        if (!valueNames.empty()) {
            if (!mView)
                return false;
            mView->beginMenu(this, point, 0);
            addValueMenuItems();
            return mView->popUpMenu(0, 0) != 0;
        }
        // Plain numbers are changed by dragging, and true is returned where a drag may follow.
        dragStart = point;
        return true;
    case k_EditmenuMode_ColourSlot:
        return openColourMenu(point);
    case k_EditmenuMode_GraphicSlot:
        return openGraphicMenu(point);
    case k_EditmenuMode_Parameter:
        return openParameterMenu(point);
    case k_EditmenuMode_ColourComponent:
        // The undo entry is added before anything changes the colour and once for each press, so a
        // whole drag is undone in one step. The copy and paste menu opens after it and is covered
        // as well.
        if (KT_Colour* colour = boundColour(); colour && mView)
            mView->addUndo(new KT_Colour_ChangeUndo(colour, "Change Colour Component"));
        if (modifiers & kModControl)
            return openCopyPasteMenu(point);
        dragStart = point;
        return true;
    case k_EditmenuMode_Layer:
        if (o)
            o->selectLayer(slotIndex);
        invalidate();
        return false;
    case k_EditmenuMode_Property:
        // Flags are flipped in the owner's storage at once, so the owner must still be alive.
        // Float properties do not react to a press; the wheel and the double click change them.
        if (o && property.kind == KT_View_Property::kBool && property.value) {
            bool* flag = static_cast<bool*>(property.value);
            *flag = !*flag;
            commitValue();
        }
        return false;
    default:
        return false;
    }
}

void KT_View_EditMenus::mouseDrag(vec2 point, int)
{
    if (menuMode == k_EditmenuMode_Int) {
        // Five units of height make one step, and up counts as more. dragStart moves only when a
        // step is made, so slow movement adds up: 3 and then 3 more gives 6, which is one step.
        const int steps = int((dragStart.y - point.y) / 5.0f);
        if (steps != 0) {
            dragStart = point;
            value += steps;
            commitValue();
        }
    } else if (menuMode == k_EditmenuMode_ColourComponent) {
        // Strips follow horizontal movement, one unit of value for one unit of distance. Running
        // past the ends is harmless because commitValue clamps the result.
        value = int(float(value) + (point.x - dragStart.x));
        dragStart = point;
        commitValue();
    }
}

void KT_View_EditMenus::mouseWheel(float amount, int)
{
    // The fraction is dropped, so the cell works in whole wheel steps.
    const int d = int(amount);
    if (menuMode == k_EditmenuMode_Int || menuMode == k_EditmenuMode_ColourComponent) {
        value += d;
        commitValue();
        return;
    }
    KT_ViewControl* o = liveOwner();
    if (menuMode == k_EditmenuMode_Property && property.kind == KT_View_Property::kFloat && property.value && o) {
        float* field = static_cast<float*>(property.value);
        *field = std::clamp(*field + float(d) * property.step, property.minimum, property.maximum);
        // The field is already written when the owner is told by name which property changed, and
        // commitValue then repaints and sends the general message.
        o->propertyChanged(property.name);
        commitValue();
    }
}

void KT_View_EditMenus::doubleClick(vec2, int)
{
    KT_ViewControl* o = liveOwner();
    if (menuMode == k_EditmenuMode_Text && text && o && mView) {
        // The input is given the owner's own buffer and its capacity, not the shortened display
        // copy, so a text longer than 62 characters can be edited in full.
        mView->startTextInputInplace(this, textCapacity, text, nullptr);
    } else if (menuMode == k_EditmenuMode_Property && property.kind == KT_View_Property::kFloat && property.value
        && o) {
        *static_cast<float*>(property.value) = property.defaultValue;
        commitValue();
    }
}

// Palette drops ------------------------------------------------------------------------------------------

bool KT_View_EditMenus::acceptsPaletteDrop(const char* kind, vec2)
{
    return menuMode == k_EditmenuMode_ColourSlot && kind && std::strcmp(kind, "Colour") == 0;
}

void KT_View_EditMenus::dropPaletteItem(void* object, const char* kind, vec2 point)
{
    if (!acceptsPaletteDrop(kind, point))
        return;
    KT_ViewControl* o = liveOwner();
    // Remembering the object now keeps the next refresh from reporting the drop as an outside
    // change.
    referencePointer = object;
    if (o) {
        // The slot must be set before updateText below, which reads the name back from the owner's
        // slot and not from the dropped object.
        o->setColour(static_cast<KT_Colour*>(object), slotIndex);
        o->updateInspector();
    }
    updateText();
    invalidate();
}

// Settings and script ------------------------------------------------------------------------------------

void KT_View_EditMenus::copySettingsTo(KT_ViewControl* target)
{
    KT_ViewControl::copySettingsTo(target);
    // Only look and behaviour settings are copied here; the target keeps its own binding. A target
    // of another type gets just the base's settings.
    if (auto* cell = dynamic_cast<KT_View_EditMenus*>(target)) {
        cell->iterate = iterate;
        cell->textAlign = textAlign;
        cell->textVAlign = textVAlign;
        cell->fontSize = fontSize;
        cell->textYOffset = textYOffset;
    }
}

void KT_View_EditMenus::outputProperties(std::FILE* file)
{
    KT_ViewControl::outputProperties(file);
    // Written only when the setting is on, so a missing line stands for off.
    if (iterate && file)
        std::fprintf(file, "\nPROPERTY control='%s' name='iterate' id='1' value='yes'", getName());
}

void KT_View_EditMenus::setProperty(const char* name, int id, const char* v)
{
    KT_ViewControl::setProperty(name, id, v);
    // The presence of the line is enough and its value is not read, which fits a writer that
    // leaves the line out when the setting is off.
    if (name && std::strcmp(name, "iterate") == 0)
        iterate = true;
}
