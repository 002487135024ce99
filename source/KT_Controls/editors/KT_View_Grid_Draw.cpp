// Drawing the module grid: its geometry, the module bodies with their looks and labels, the pins, the wires
// from the routing rule, the highlighted group's frames and the module being dragged.

#include "KT_View_Grid.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The order carries meaning: each value is the index given to getColour. kLineCh1 stands last at
// 17 because lane and group numbers 0 to 3 are added to it, reaching 17 to 20.
enum Colour {
    kBackground, kBorder, kDot, kLine, kText, kModuleback, kModuleborder, kModuleshade, kModuleSelect, kTextSelect,
    kTextOff, kModulebackOff, kSideChainLine, kLineOff, kNumber, kNumberSelected, kNumberOff, kLineCh1,
};
// These are indices for getGraphic. kGraphicGroup1 ends the list at 9, so that a highlighted group
// 0 to 3 picks the graphics 9 to 12.
enum Graphic {
    kGraphicBackground, kGraphicModule, kGraphicModuleSelected, kGraphicModuleOff, kGraphicModuleOffSelected,
    kGraphicModuleEmpty, kGraphicModuleEmptySelected, kGraphicPinInput, kGraphicPinOutput, kGraphicGroup1,
};
constexpr int kNoSlot = -1;

/** One row of the look table: graphics tried in order, fill, frame, label text colours tried in order, the
    number colour. */
struct LookRow {
    // An entry of -1 means no choice and is skipped. The second graphic is reached when the first
    // is absent or has no artwork for the module.
    int graphics[2];
    int fill[2];
    int frame;
    int text[3];
    int number;
};

} // namespace

// Geometry ----------------------------------------------------------------------------------------------

vec2 KT_View_Grid::moduleOrigin(GridStructure::ModuleCoord c) const
{
    const float x = mBounds.x + marginH + float(c.lane) * lanePitch();
    // Slots -1 and numSlots are the rows just outside the grid. Their bodies touch the control's
    // edge from outside, so pinPosition puts their pin ends pinWidth inside it, exactly where draw
    // paints the lane pins at the top and the bottom.
    if (c.slot == -1)
        return { x, mBounds.y - moduleHeight };
    if (c.slot == grid.numSlots)
        return { x, mBounds.y + mBounds.h };
    // The extra pinWidth leaves room for the input pins that stand above the first row.
    return { x, mBounds.y + marginV + pinWidth + float(c.slot) * slotPitch() };
}

KT_Rect KT_View_Grid::moduleBody(GridStructure::ModuleCoord c) const
{
    const vec2 o = moduleOrigin(c);
    return { o.x, o.y, moduleWidth, moduleHeight };
}

// Gives the outer end of a pin, where a wire attaches: the top of an input pin, the bottom of an
// output pin. drawPins therefore moves up by pinWidth before it draws an output.
vec2 KT_View_Grid::pinPosition(vec2 origin, int i, int n, bool input) const
{
    const float centre = origin.x + moduleWidth / 2;
    // Two to four pins are spread evenly around the centre: for n = 4 the offsets are -1.5, -0.5,
    // 0.5 and 1.5 times pinDistance. With another count, pin 0 sits on the centre and further ones
    // go to the right.
    const float x = n >= 2 && n <= 4 ? centre + pinDistance * (float(i) - float(n - 1) / 2) : centre + pinDistance * float(i);
    return { x, input ? origin.y - pinWidth : origin.y + moduleHeight + pinWidth };
}

// The control -------------------------------------------------------------------------------------------

void KT_View_Grid::draw(KT_Context* context)
{
    if (KT_Colour* fill = getColour(kBackground)) {
        context->setColour(fill);
        context->fillRect(mBounds);
    }
    if (KT_Colour* border = getColour(kBorder)) {
        context->setColour(border);
        // The half-unit inset keeps the stroke, which is centred on its path, inside the bounds.
        context->strokeRect({ mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1, mBounds.h - 1 }, 0.8f);
    }
    if (KT_Graphic* background = getGraphic(kGraphicBackground))
        background->draw(context, mBounds, 0);
    // The clamp keeps the loops within the fixed size of the grid, whatever lane count the
    // structure carries.
    const int lanes = std::clamp(grid.numLanes, 0, GridStructure::kMaxLanes);
    auto laneCentre = [this](int l) { return mBounds.x + marginH + float(l) * lanePitch() + moduleWidth / 2; };
    if (KT_Graphic* pin = getGraphic(kGraphicPinOutput); pin && isEffect)
        for (int l = 0; l < lanes; ++l)
            pin->draw(context, { laneCentre(l) - pinHeight / 2, mBounds.y, pinHeight, pinWidth }, 0);
    if (KT_Graphic* pin = getGraphic(kGraphicPinInput))
        for (int l = 0; l < lanes; ++l)
            pin->draw(context, { laneCentre(l) - pinHeight / 2, mBounds.y + mBounds.h - pinWidth, pinHeight, pinWidth },
                0);
    // Without a parameter on the first port, the background, border and lane pins are all that is
    // painted.
    if (!mPorts[0].parameter)
        return;
    // The order sets what covers what: wires lie over the modules, and the pressed module floats
    // above both.
    drawModules(context);
    drawConnections(context);
    // The floating copy appears from the press on, before any movement, and stays until
    // pressedCoord is cleared.
    if (pressedCoord.slot >= 0 && pressedCoord.lane >= 0) {
        const float w = moduleWidth + 4;
        const float h = moduleHeight + 4;
        // The floating body is 4 larger than a module, so 2 is taken off each side to keep it
        // centred on the grabbed spot. With a grab offset of 10 and the mouse at x = 200, left is
        // 188, unless the bounds hold it back.
        float left = std::max(lastMousePoint.x - grabOffset.x - 2, mBounds.x);
        if (left + w > mBounds.x + mBounds.w)
            left = mBounds.x + mBounds.w - w;
        float top = std::max(lastMousePoint.y - grabOffset.y - 2, mBounds.y);
        if (top + h > mBounds.y + mBounds.h)
            top = mBounds.y + mBounds.h - h;
        drawModule(context, { left, top, w, h }, pressedCoord, kLookFloating);
    }
}

void KT_View_Grid::drawModules(KT_Context* context)
{
    const int slots = std::clamp(grid.numSlots, 0, GridStructure::kMaxSlots);
    const int lanes = std::clamp(grid.numLanes, 0, GridStructure::kMaxLanes);
    for (int s = 0; s < slots; ++s)
        for (int l = 0; l < lanes; ++l) {
            KT_Rect body = moduleBody({ s, l });
            // A body that starts beyond the right or bottom edge would not be seen, so it is
            // skipped.
            if (body.x > mBounds.x + mBounds.w || body.y > mBounds.y + mBounds.h)
                continue;
            if (lanes == 1) {
                // While a module is dragged within one lane, the ones between show where it will land.
                const int p = pressedCoord.slot;
                const int h = hoverCoord.slot;
                // Dragging from slot 3 to 1 moves slots 1 and 2 down one pitch; from 1 to 3, slots
                // 2 and 3 move up. The test for kNoSlot matters only here: before the first drag
                // event h is -1, and s >= h would shift every module above the pressed one.
                if (s < p && s >= h && h != kNoSlot)
                    body.y += slotPitch();
                if (p != kNoSlot && s > p && s <= h)
                    body.y -= slotPitch();
            }
            const GridStructure::ModuleCoord here { s, l };
            // The pressed cell shows only an empty place, since draw paints its module again under
            // the mouse.
            drawModule(context, body, here, here == pressedCoord ? kLookEmptyPlace : kLookNormal);
            if (here == hoverCoord)
                if (KT_Colour* target = getColour(kModuleshade)) {
                    context->setColour(target);
                    // The frame uses the unshifted body of the hovered cell, so it marks the
                    // landing place even when the module there has been moved aside.
                    context->strokeRect(moduleBody(hoverCoord), targetFrameSize);
                }
        }
}

// Picks one LookRow from the record's state, paints it with a graphic or else with plain colours,
// then adds label, group frame and pins. It serves both the grid cells and the floating copy, so
// the body may differ from the cell's own place.
void KT_View_Grid::drawModule(KT_Context* context, const KT_Rect& body, GridStructure::ModuleCoord coord, int look)
{
    using namespace KT_GridFlags;
    const GridStructure::Object* record = grid.getObject(coord);
    if (!record)
        return;
    // Both low bits are compared as a whole: a named record is active only if they equal kActive
    // exactly, and it takes the inactive look if they match neither state.
    const uint32_t low = record->flags & 3u;
    const std::string name = record->getName();
    const bool hidden = (record->flags & kHidden) != 0;
    const bool empty = name.empty() || low == kHidden;
    const bool active = !empty && low == kActive;
    // A hidden record is never shown as selected, even if its name is still in the selection.
    const bool selected = !hidden && isSelected(name);
    constexpr int n = -1; // no slot
    static constexpr LookRow kEmptyPlace { { kGraphicModuleEmpty, n }, { kBackground, n }, kModuleborder, { n, n, n }, n };
    static constexpr LookRow kSelectedActive { { kGraphicModuleSelected, kGraphicModule }, { kModuleSelect, kModuleback },
        n, { kTextSelect, kText, n }, kNumberSelected };
    static constexpr LookRow kSelectedEmpty { { kGraphicModuleEmptySelected, n }, { kBackground, n }, n,
        { kTextOff, kTextSelect, kText }, n };
    static constexpr LookRow kSelectedInactive { { kGraphicModuleOffSelected, kGraphicModuleOff }, { kModulebackOff, n },
        kModuleshade, { kTextOff, kText, n }, n };
    static constexpr LookRow kEmpty { { kGraphicModuleEmpty, n }, { kBackground, n }, kModuleborder, { kTextOff, kText, n },
        kNumberOff };
    static constexpr LookRow kActiveLook { { kGraphicModule, n }, { kModuleback, n }, kModuleborder, { kText, n, n },
        kNumber };
    static constexpr LookRow kInactive { { kGraphicModuleOff, n }, { kModulebackOff, n }, kModuleback,
        { kTextOff, kText, n }, n };
    // The first match wins. The two special looks come before the record's state, so a floating
    // module is drawn as selected and active even when it is switched off.
    const LookRow& style = look == kLookEmptyPlace ? kEmptyPlace
        : look == kLookFloating                 ? kSelectedActive
        : selected && empty                     ? kSelectedEmpty
        : selected && active                    ? kSelectedActive
        : selected                              ? kSelectedInactive
        : empty                                 ? kEmpty
        : active                                ? kActiveLook
                                                : kInactive;
    // Returns the first colour in the list that the control really has, or null if it has none of
    // them.
    auto colour = [this](const int* choices, int count) -> KT_Colour* {
        for (int i = 0; i < count; ++i)
            if (choices[i] >= 0)
                if (KT_Colour* c = getColour(choices[i]))
                    return c;
        return nullptr;
    };
    bool drawn = false;
    for (int g : style.graphics) {
        KT_Graphic* graphic = g >= 0 ? getGraphic(g) : nullptr;
        if (!graphic)
            continue;
        // A graphic with children holds one artwork per module, found by the module's name.
        KT_Graphic* art = graphic;
        // The cast gives null both when no child bears the name and when that child is not a
        // graphic. Either way the loop goes on to the next graphic, and finally to the plain
        // colours.
        if (graphic->firstChild)
            art = dynamic_cast<KT_Graphic*>(KT_GuiObject::findByName(graphic->firstChild, name.c_str()));
        if (!art)
            continue;
        art->draw(context, body, 0);
        drawn = true;
        break;
    }
    // Fill and frame replace the artwork and are never added to it. Each is left out if its colour
    // is missing.
    if (!drawn) {
        if (KT_Colour* fill = colour(style.fill, 2)) {
            context->setColour(fill);
            context->fillRect(body);
        }
        if (KT_Colour* frame = style.frame >= 0 ? getColour(style.frame) : nullptr) {
            context->setColour(frame);
            context->strokeRect(body, 1);
        }
    }
    if (look != kLookEmptyPlace && !hidden) {
        const KT_Rect label { body.x, body.y - 1, body.w, body.h };
        drawLabel(context, label, *record, colour(style.text, 3), style.number >= 0 ? getColour(style.number) : nullptr);
    }
    // Only groups 0 to 3 have a graphic and a line colour of their own. The range test keeps the
    // additions below within those indices.
    if (groupHighlight && *groupHighlight >= 0 && *groupHighlight < 4 && inHighlightedGroup(name)) {
        if (KT_Graphic* frame = getGraphic(kGraphicGroup1 + *groupHighlight)) {
            frame->draw(context, body, 0);
        } else if (KT_Colour* c = getColour(kLineCh1 + *groupHighlight)) {
            context->setColour(c);
            context->strokeRect(body, targetFrameSize);
        }
    }
    // The floating copy and the empty place get no pins, and neither do inactive modules.
    if (look == kLookNormal && (record->flags & kActive))
        drawPins(context, body, coord, *record);
}

// The highlight is matched against group ids, not positions in the list, and modules belong to a
// group by name.
bool KT_View_Grid::inHighlightedGroup(const std::string& name) const
{
    KT_View_Groups::Control* groups = clientGroups.get();
    if (!groups || !groupHighlight)
        return false;
    // Looked up here rather than through isModuleInGroup, whose "Group not found" would be thrown for every
    // module of every paint: a group the view does not have simply frames nothing.
    for (const KT_View_Groups::Group& g : groups->getGroups())
        if (g.id == *groupHighlight)
            return std::find(g.elements.begin(), g.elements.end(), name) != g.elements.end();
    return false;
}

void KT_View_Grid::drawLabel(KT_Context* context, const KT_Rect& r, const GridStructure::Object& record,
    KT_Colour* text, KT_Colour* number)
{
    std::string name = record.getName();
    // When numbers are shown, a name without a final digit from 1 to 4 gets a "1" beside it.
    std::string numberText = "1";
    if ((record.flags & KT_GridFlags::kNumberedName) || numberFontSize > 1)
        if (!name.empty() && name.back() >= '1' && name.back() <= '4') {
            // "Delay3" is split into the text "Delay" and the number "3". With kNumberedName set
            // but numberFontSize at 1 or less, the digit is cut off and not drawn.
            numberText = name.substr(name.size() - 1);
            name.pop_back();
        }
    const KT_Rect column { r.x + r.w - numberWidth, r.y, numberWidth, r.h };
    const KT_Rect textRect { r.x + labelInsetX, r.y + labelInsetY, r.w - numberWidth - 2 * labelInsetX,
        r.h - 2 * labelInsetY };
    // The context is shared by everything drawn after this label, so its font size is put back at
    // the end.
    const float kept = context->getFontSize();
    if (text)
        context->setColour(text);
    context->setFontSize(textFontSize > 1 ? textFontSize : getFontSize());
    context->drawText(name.c_str(), &textRect, textAlign, 1);
    if (numberFontSize > 1) {
        // Without a number colour the number is drawn in the colour last set, normally that of the
        // text.
        if (number)
            context->setColour(number);
        context->setFontSize(numberFontSize);
        context->drawText(numberText.c_str(), &column, 1, 1);
    }
    context->setFontSize(kept);
}

std::optional<KT_View_Grid::PinRef> KT_View_Grid::sideChainSource(GridStructure::ModuleCoord coord,
    const GridStructure::Object& record) const
{
    // drawPins and drawConnections both ask here, so a side-chain pin appears exactly when its
    // wire has a source.
    return findSource({ coord, 0 }, KT_GridFlags::sideChainSourceLane(record.flags), isEffect);
}

void KT_View_Grid::drawPins(KT_Context* context, const KT_Rect& body, GridStructure::ModuleCoord coord,
    const GridStructure::Object& record)
{
    using namespace KT_GridFlags;
    // The origin comes from the given body, not from the coordinate, so pins stay attached to
    // modules that drawModules has shifted during a drag.
    const vec2 origin { body.x, body.y };
    if (KT_Graphic* pin = getGraphic(kGraphicPinInput)) {
        const int inputs = numInputs(record.flags);
        for (int i = 0; i < inputs; ++i) {
            const vec2 p = pinPosition(origin, i, inputs, true);
            pin->draw(context, { p.x - pinHeight / 2, p.y, pinHeight, pinWidth }, 0);
        }
        if (record.flags & kSideChain)
            if (const auto source = sideChainSource(coord, record)) {
                // The side-chain pin stands one pinDistance from the centre, to the right if the
                // source lies in a higher lane, otherwise to the left. drawConnections computes
                // the same offset, and the two must stay equal for the wire to meet its pin.
                const float side = source->coord.lane > coord.lane ? pinDistance : -pinDistance;
                const float x = origin.x + moduleWidth / 2 + side;
                pin->draw(context, { x - pinHeight / 2, origin.y - pinWidth, pinHeight, pinWidth }, 0);
            }
    }
    if (KT_Graphic* pin = getGraphic(kGraphicPinOutput)) {
        const int outputs = numOutputs(record.flags);
        for (int i = 0; i < outputs; ++i) {
            const vec2 p = pinPosition(origin, i, outputs, false);
            pin->draw(context, { p.x - pinHeight / 2, p.y - pinWidth, pinHeight, pinWidth }, 0);
        }
    }
}

// Wires -------------------------------------------------------------------------------------------------

void KT_View_Grid::drawConnections(KT_Context* context)
{
    using namespace KT_GridFlags;
    const int slots = std::clamp(grid.numSlots, 0, GridStructure::kMaxSlots);
    const int lanes = std::clamp(grid.numLanes, 0, GridStructure::kMaxLanes);
    // The bound 21 is one past kLineCh1 + 3, the last channel colour, so a larger lane or pin
    // number falls through to the next choice.
    auto firstColour = [this](std::initializer_list<int> choices) -> KT_Colour* {
        for (int c : choices)
            if (KT_Colour* colour = c >= 0 && c < 21 ? getColour(c) : nullptr)
                return colour;
        return nullptr;
    };
    // The loop runs one row past the last slot, so that the row below the grid gets wires to the
    // lane pins at the bottom edge.
    for (int s = 0; s <= slots; ++s)
        for (int l = 0; l < lanes; ++l) {
            const GridStructure::ModuleCoord here { s, l };
            const GridStructure::Object* record = grid.getObject(here);
            if (!record || !(record->flags & kActive))
                continue;
            const int inputs = numInputs(record->flags);
            const vec2 origin = moduleOrigin(here);
            for (int i = 0; i < inputs; ++i) {
                const auto source = findSource({ here, i }, inputSourceLane(record->flags, i), isEffect);
                if (!source)
                    continue;
                const GridStructure::Object* from = grid.getObject(source->coord);
                // If the source cell has no record, flags of 0 make it count as a plain single
                // output.
                const uint32_t fromFlags = from ? from->flags : 0;
                const int outputs = numOutputs(fromFlags);
                const bool oneIn = !(record->flags & (kFourInputs | kTwoInputs | kNoInput));
                const bool oneOut = !(fromFlags & (3u << kNumOutputsBit)) && !(fromFlags & kNoOutput);
                // A plain single input fed by a plain single output in its own lane gets a
                // straight line in the lane's colour: lane 2 uses colour 19. Everything else is
                // curved.
                if (oneIn && oneOut && source->coord.lane == l) {
                    KT_Colour* colour = firstColour({ kLineCh1 + l, kLine });
                    if (!colour)
                        continue;
                    const float x = origin.x + moduleWidth / 2;
                    context->setColour(colour);
                    context->drawLine({ x, origin.y - pinWidth },
                        { x, moduleOrigin(source->coord).y + moduleHeight + pinWidth }, 1);
                    continue;
                }
                const int o = source->pin;
                // With several outputs the pin number chooses the channel colour, otherwise the
                // source's lane does. It shows only if there is no kSideChainLine colour, which is
                // tried first.
                const int k = outputs > 1 ? o : source->coord.lane;
                const int laneGap = std::abs(source->coord.lane - l);
                // The bulge sets how far a curve swings out. Neighbouring slots in one lane give 2
                // module heights; a longer run in the same lane gives 5, and a gap of one lane
                // gives 7.
                const float bulge = laneGap == 0 && s - source->coord.slot == 1 ? 2 * moduleHeight
                                                                                : float(2 * laneGap + 5) * moduleHeight;
                drawCurve(context, pinPosition(origin, i, inputs, true),
                    pinPosition(moduleOrigin(source->coord), o, outputs, false), bulge,
                    firstColour({ kSideChainLine, kLineCh1 + k, kLine }));
            }
            if (record->flags & kSideChain)
                if (const auto source = sideChainSource(here, *record)) {
                    const GridStructure::Object* from = grid.getObject(source->coord);
                    const uint32_t fromFlags = from ? from->flags : 0;
                    const int outputs = numOutputs(fromFlags);
                    const int k = (fromFlags & kNoOutput) || outputs == 1 ? source->coord.lane : source->pin;
                    const float side = source->coord.lane > l ? pinDistance : -pinDistance;
                    drawCurve(context, { origin.x + moduleWidth / 2 + side, origin.y - pinWidth },
                        pinPosition(moduleOrigin(source->coord), source->pin, outputs, false), 5 * moduleHeight,
                        firstColour({ kSideChainLine, kLineCh1 + k, kLine }));
                }
        }
}

// Runs from the input pin p0 to the output pin p1. A larger b makes the curve leave and arrive
// more steeply.
void KT_View_Grid::drawCurve(KT_Context* context, vec2 p0, vec2 p1, float b, KT_Colour* colour)
{
    if (!colour)
        return;
    const float distance = std::hypot(p1.x - p0.x, p1.y - p0.y);
    // Converting an infinite value or a NaN to int would be undefined, so such a curve is dropped
    // first.
    if (!std::isfinite(distance))
        return;
    // There is one step for every two units of straight distance: 100 units give 50 steps and 51
    // points. Ends less than 2 apart draw nothing.
    const int n = int(distance / 2);
    if (n < 1)
        return;
    // Smoothstep across, Catmull-Rom down: the wire leaves and enters its pins vertically.
    const float a1 = (p1.y - p0.y - b) / 2;
    const float a2 = 3 * (p1.y - p0.y + b) / 2;
    const float a3 = p0.y - p1.y - b;
    std::vector<vec2> points;
    points.reserve(size_t(n) + 1);
    points.push_back(p0);
    const float step = 1.0f / float(n);
    float t = 0;
    for (int k = 0; k < n; ++k) {
        t += step;
        const float x = p0.x + (p1.x - p0.x) * (3 * t * t - 2 * t * t * t);
        const float y = p0.y + a1 * t + a2 * t * t + a3 * t * t * t;
        points.push_back({ x, y });
    }
    context->setColour(colour);
    context->strokePath(points, false, 1);
}
