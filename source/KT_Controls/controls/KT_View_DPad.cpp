/*
 * Arrow presses, wheel steps, menu choices and delegated buttons all become parameter values sent
 * through ParameterValueSet, while setParameterValue takes incoming values into the fields that
 * drawing and navigation read. An arrow press runs from mouseDown through findMove, which only
 * reads the table, to moveTo, which sends the coordinate and then the mode derived from the cell
 * reached. Hit testing and drawing share the rectangles that layout() stores in zones, so layout()
 * has to run before either finds an arrow. The mode's range and value names are taken when its
 * parameter is connected, and the names are indexed by mode minus minimum.
 */
#include "KT_View_DPad.h"

#include "KT_BuiltinControls.h"
#include "KT_Context.h"
#include "KT_ControlHelpers.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_MenuPortNames.h"
#include "KT_NumberText.h"
#include "KT_StateButton.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace KT_View_DPad {

namespace {

constexpr int32_t kModeKinds[] = { 0, 5 };
constexpr int32_t kCoordKinds[] = { 4 };
constexpr int32_t kMatrixKinds[] = { 4, 5 };
// Entries stand in the order of the Port enum, since mPorts is indexed by it. The third field of a
// row is the length of its kinds array and has to change with it.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Mode", 2, kModeKinds },
    { 1, "Coord", 1, kCoordKinds },
    { 2, "Matrix", 2, kMatrixKinds },
};
constexpr char kColourNames[][32] = { "Text" };
// Same order as the Graphic enum, which indexes mGraphics. The four arrows must also stay in the
// order of the Zone enum, because draw() converts a zone number to a graphic index by a fixed
// offset.
constexpr char kGraphicNames[][32] = { "Background", "Value", "Up", "Down", "Left", "Right" };
// A menu id packs two numbers: the command in the low 16 bits and a value in the high 16.
// "invisible Default" is (2 << 16) | 5 = 0x20005, which handleMenuItem splits back into command 5
// and value 2.
constexpr int kCommandSetting = 5;
constexpr int kCommandAttach = 16;
constexpr int kCommandApplyValue = 27;
constexpr int kMenuIterate = 1;
constexpr int kMenuInvisibleDefault = 2;
constexpr int kLearn = 200;
constexpr int kUnlearn = 201;

// Halves go upwards for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would
// give -3.
int roundHalfUp(float v) { return int(std::floor(v + 0.5f)); }

} // namespace

Control::Control(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<Control>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    // The counts are written by hand and must equal the lengths of the arrays beside them.
    d.numPorts = 3;
    d.portDescriptors = kPorts;
    d.numColours = 1;
    d.colourNames = kColourNames;
    d.numGraphics = 6;
    d.graphicNames = kGraphicNames;
    initSlots(d);
}

void Control::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<Control>, int(sizeof(Control)), 64, 64, 0x1100, 1);
}

// "7_A_min" gives upper "A min" and lower "7". A text without "_" fills both lines with the same
// words.
Control::ValueText Control::splitValueText(const std::string& text)
{
    const size_t cut = text.find('_');
    if (cut == std::string::npos)
        return { text, text };
    std::string upper = text.substr(cut + 1);
    std::replace(upper.begin(), upper.end(), '_', ' ');
    return { upper, text.substr(0, cut) };
}

int Control::getProperties(KT_View_Property* records, int capacity)
{
    const KT_View_Property own[] = {
        propertyRecord("Wrap Table", KT_View_Property::kBool, &wrapTable, 0, 1, 0, 1),
        propertyRecord("TextVMargin", KT_View_Property::kFloat, &textVMargin, 0, 99, 0, 1),
    };
    // The base fills its records first and returns their count, so the pad's own start at that
    // index and get only the capacity left over.
    const int first = KT_FontControl::getProperties(records, capacity);
    return first + copyProperties(records + first, capacity - first, own, int(std::size(own)));
}

void Control::connectParameterPort(int port, KT_parameter* parameter)
{
    if (port == kMode && parameter && parameter->kind() == KT_parameter::kKindInteger) {
        minValue = parameter->min;
        maxValue = parameter->max;
        defaultValue = parameter->defaultValue;
        // Cleared first because a reconnect would otherwise append to the old names and shift
        // every index. Entry 0 belongs to the parameter's minimum, not to mode 0.
        valueTable.clear();
        for (const std::string& name : knobValueNames(mView, parameter))
            valueTable.push_back(splitValueText(name));
    }
    KT_FontControl::connectParameterPort(port, parameter);
}

void Control::setParameterValue(int port, const void* value)
{
    KT_FontControl::setParameterValue(port, value);
    if (!value)
        return;
    if (port == kMode) {
        // Cuts towards zero, so 2.9 becomes 2. No other method writes modeValue; those that change
        // the mode only send it.
        modeValue = std::trunc(*static_cast<const float*>(value));
        invalidate();
    } else if (port == kCoord) {
        // Copies the coordinate out of the block, which must hold at least sizeof coord bytes.
        std::memcpy(&coord, value, sizeof coord);
        invalidate();
    } else if (port == kMatrix) {
        // Keeps the pointer, not a copy: the block must stay alive and in place as long as table()
        // may be called. Nothing is repainted, as draw() doesn't read the table.
        matrix = value;
    }
}

// Built anew at each call, so it follows the latest matrix pointer. For a data parameter max is
// the block's size in bytes; a negative one counts as 0. Callers must test isValid() before
// reading cells.
KT_ValueTable Control::table() const
{
    const KT_parameter* p = mPorts[kMatrix].parameter;
    if (!matrix || !p || p->kind() != KT_parameter::kKindData)
        return {};
    return KT_ValueTable(matrix, size_t(std::max(0.0f, p->max)));
}

void Control::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageInitialized) {
        // A null port value leaves the pointer already received through setParameterValue in
        // place.
        if (const void* block = getPortValue(kMatrix))
            matrix = block;
        layout();
    }
    KT_FontControl::receiveMessage(sender, message, value, data);
}

KT_Rect Control::zone(int number) const
{
    // Looked up with find because operator[] would insert an empty entry and can't be used in a
    // const method.
    const auto found = zones.find(number);
    return found == zones.end() ? KT_Rect {} : found->second;
}

void Control::layout()
{
    zones.clear();
    KT_Graphic* const* g = mGraphics;
    // The background dictates the control's size. This precedes the reading of w and h so that the
    // arrows are centred on the final size, and the comparison spares a setSize when nothing
    // changed, which matters as draw() calls layout() at each paint in edit mode.
    if (g[kGraphicBackground] && (mBounds.w != g[kGraphicBackground]->getWidth() || mBounds.h != g[kGraphicBackground]->getHeight()))
        setSize(g[kGraphicBackground]->getWidth(), g[kGraphicBackground]->getHeight());
    const float w = mBounds.w, h = mBounds.h;
    if (KT_Graphic* up = g[kGraphicUp])
        zones[kUp] = { w / 2 - up->getWidth() / 2, 0, up->getWidth(), up->getHeight() };
    if (KT_Graphic* down = g[kGraphicDown])
        zones[kDown] = { w / 2 - down->getWidth() / 2, h - down->getHeight(), down->getWidth(), down->getHeight() };
    if (KT_Graphic* left = g[kGraphicLeft])
        zones[kLeft] = { 0, h / 2 - left->getHeight() / 2, left->getWidth(), left->getHeight() };
    if (KT_Graphic* right = g[kGraphicRight])
        zones[kRight] = { w - right->getWidth(), h / 2 - right->getHeight() / 2, right->getWidth(), right->getHeight() };
    const bool framed = g[kGraphicLeft] && g[kGraphicUp];
    if (framed) {
        const KT_Rect l = zones[kLeft], u = zones[kUp];
        // The area inside the arrows, reckoned from the left and up graphics alone, taking right
        // and down to be equally large. In a 100 by 100 pad with arrows 20 deep it is x 20, y 20,
        // 60 wide, 60 high.
        zones[kText] = { l.x + l.w, u.y + u.h, w - 2 * l.w, h - 2 * u.h };
    }
    if (KT_Graphic* value = g[kGraphicValue]) {
        const float vw = value->getWidth(), vh = value->getHeight();
        zones[kValue] = { w / 2 - vw / 2, h / 2 - vh / 2, vw, vh };
    } else if (framed) {
        zones[kValue] = zones[kText];
    }
}

// Left and right treat neighbouring cells of equal absolute value as one run and end on its
// positive cell. In the row 2 -2 5 -5, right from column 0 skips -2 and reaches column 2; left
// from there meets -2 in column 1 and settles on column 0. Up and down keep the column and may
// land inside a run. The output is written only when the result is true.
bool Control::findMove(int arrow, KT_ValueTable::Coord& to) const
{
    const KT_ValueTable t = table();
    if (!t.isValid() || !t.contains(coord))
        return false;
    const int r = coord.row, c = coord.column, rows = t.rows(), columns = t.columns();
    if (arrow == kUp || arrow == kDown) {
        const bool up = arrow == kUp;
        const int next = up ? r - 1 : r + 1;
        if (next >= 0 && next < rows)
            to = { next, c };
        else if (wrapTable)
            to = { up ? rows - 1 : 0, c };
        else
            return false;
        return true;
    }
    if (arrow != kLeft && arrow != kRight)
        return false;
    const int step = arrow == kLeft ? -1 : 1;
    const int v = std::abs(t.cell(r, c));
    int found = -1;
    // The visited count bounds the search to one pass over the row, even when it wraps.
    for (int col = c + step, visited = 0; visited < columns; col += step, ++visited) {
        if (col < 0 || col >= columns) {
            if (!wrapTable)
                break;
            // Re-enters at the opposite end and tests that cell in the same pass: in a row of 4,
            // right from column 3 goes on with column 0.
            col = col < 0 ? columns - 1 : 0;
        }
        // Back at the start after wrapping: the whole row is one run, so there is nowhere to go.
        if (col == c)
            break;
        if (std::abs(t.cell(r, col)) != v) {
            found = col;
            break;
        }
    }
    if (found < 0)
        return false;
    // The run's anchor: its cell with a positive value, looked for leftwards first, then rightwards.
    const int run = std::abs(t.cell(r, found));
    // Stays at the cell found when the run has no positive cell.
    int anchor = found;
    for (int step2 : { -1, 1 })
        for (int col = found; col >= 0 && col < columns; col += step2) {
            const int cell = t.cell(r, col);
            // Tested before the run comparison, so a zero directly beside the run also cancels the
            // move.
            if (cell == 0) {
                debugPrint("table not valid!");
                return false;
            }
            if (std::abs(cell) != run)
                break;
            if (cell > 0)
                anchor = col;
        }
    to = { r, anchor };
    return true;
}

void Control::sendMode(float value)
{
    ParameterValueSet(kMode, &value);
}

// The coordinate goes out before the mode. Cells count modes from 1 and their sign only marks the
// anchor, so a cell of -5 or 5 sends mode 4. If the table is invalid or doesn't contain the
// coordinate, the coordinate is still sent but the mode is left alone.
void Control::moveTo(const KT_ValueTable::Coord& to)
{
    coord = to;
    // The engine copies its parameter's whole size: the coordinate goes in a block of that size.
    const KT_parameter* p = mPorts[kCoord].parameter;
    // Never smaller than the coordinate, even without a parameter; bytes behind it are zero.
    std::vector<uint8_t> block(std::max(sizeof coord, p ? size_t(std::max(0.0f, p->max)) : 0));
    std::memcpy(block.data(), &coord, sizeof coord);
    ParameterValueSet(kCoord, block.data());
    const KT_ValueTable t = table();
    if (t.isValid() && t.contains(coord))
        sendMode(float(std::abs(t.cell(coord.row, coord.column)) - 1));
}

bool Control::mouseDown(vec2 point, int)
{
    // Zones are relative to the control, the point is not.
    const float dx = point.x - mBounds.x, dy = point.y - mBounds.y;
    pressedZone = kNone;
    // The first zone hit wins, so where text and value zones overlap the text zone is reported.
    for (int number = kText; number <= kRight; ++number) {
        const KT_Rect z = zone(number);
        if (dx >= z.x && dx <= z.x + z.w && dy >= z.y && dy <= z.y + z.h) {
            pressedZone = number;
            break;
        }
    }
    KT_ValueTable::Coord to;
    // Relies on the arrows being the highest Zone numbers; text and value zones register as
    // pressed but move nothing.
    if (pressedZone >= kUp && findMove(pressedZone, to))
        moveTo(to);
    invalidate();
    return true;
}

void Control::mouseUp(vec2, int)
{
    pressedZone = kNone;
    invalidate();
}

// A control that isn't a state button, or one without a "Coord" entry, gets true and the pad does
// nothing. Otherwise the pad jumps straight to the stored coordinate, without findMove's run
// logic.
bool Control::mouseDelegate_mouseDown(KT_ViewControl* control, vec2, int)
{
    auto* button = dynamic_cast<KT_StateButton::Control*>(control);
    const KT_ValueTable::Coord* to = button ? button->userValue<KT_ValueTable::Coord>(kCoordKey) : nullptr;
    if (!to)
        return true;
    moveTo(*to);
    invalidate();
    return false;
}

void Control::mouseWheel(float amount, int)
{
    KT_parameter* p = mPorts[kMode].parameter;
    if (!p || !mView)
        return;
    // The flag lives in the view and is not cleared here, so further wheel events of the same
    // gesture add no undo step. The step is recorded before any new value is sent.
    if (!mView->parameterGesturePending) {
        mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Parameter", p, this));
        mView->parameterGesturePending = true;
    }
    if (amount == 0)
        return;
    const int step = amount > 0 ? 1 : -1;
    int next = roundHalfUp(modeValue) + step;
    if (p->sourcesRestricted) {
        // allowedSources is a bit set of 128 values in 32-bit words: value 37 is bit 5 of word 1.
        // Values outside 0 to 127 count as not offered.
        auto offered = [p](int v) { return v >= 0 && v < 128 && (p->allowedSources[v / 32] >> (v % 32)) & 1u; };
        // Skips on in the wheel's direction to the next offered value, and gives up without
        // sending once the end of the range is reached.
        while (!offered(next)) {
            if ((step > 0 && next >= p->max) || (step < 0 && next <= minValue))
                return;
            next += step;
        }
    } else {
        next = std::clamp(next, int(p->min), int(p->max));
    }
    // At the end of the range the clamp returns the current value, and nothing is sent.
    if (float(next) != modeValue)
        sendMode(float(next));
}

std::string Control::valueText() const
{
    // Index into the names: with a minimum of 1, mode 3 reads entry 2. A position outside the
    // table falls through to the parameter's name or the plain number.
    const double position = std::floor(double(modeValue) - double(minValue) + 0.5);
    if (!valueTable.empty() && position >= 0 && position < double(valueTable.size())) {
        const ValueText& t = valueTable[size_t(position)];
        return t.upper + " " + t.lower;
    }
    const KT_parameter* p = mPorts[kMode].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (p && vi && p->kind() == KT_parameter::kKindReference) {
        // For a reference parameter the mode is itself a parameter index, and a negative one means
        // none.
        const KT_parameter* referenced = modeValue >= 0 ? vi->getParamInfo(int(modeValue), false) : nullptr;
        return referenced ? referenced->longName : "none";
    }
    return std::to_string(roundHalfUp(modeValue));
}

bool Control::mouseEnter(vec2)
{
    KT_parameter* p = mPorts[kMode].parameter;
    if (!p)
        return true;
    // A hidden parameter refuses the hover and publishes nothing.
    if (p->flags & KT_parameter::kHidden)
        return false;
    publishValueDisplay(mView, p, valueText().c_str());
    return true;
}

// Tells the pad's edit menu from the parameter's menu (tag 0) by menuTag, as both use the same
// command numbers. Whatever isn't handled here goes to the font control.
bool Control::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex != 0 && item) {
        const int command = item->id & 0xFFFF;
        const int value = item->id >> 16;
        KT_parameter* p = mPorts[kMode].parameter;
        if (menuTag == kEditMenuTag) {
            if (command == kCommandSetting && value == kMenuIterate) {
                iterate = !iterate;
                return true;
            }
            if (command == kCommandSetting && value == kMenuInvisibleDefault) {
                invisibleDefault = !invisibleDefault;
                return true;
            }
            if (command == kCommandAttach) {
                invalidate();
                return true;
            }
        } else if (menuTag == 0 && p) {
            if (command == kCommandApplyValue) {
                // Integer parameters' menu values count from the minimum: with a minimum of 1,
                // value 3 sets mode 4. Other kinds use the value as it is.
                const float v = float(value) + (p->kind() == KT_parameter::kKindInteger ? p->min : 0);
                const float rounded = float(roundHalfUp(v));
                if (rounded != modeValue || (p->flags & 0x80000000u))
                    sendMode(rounded);
                return true;
            }
            if (command == kCommandSetting && value == kLearn && mView) {
                mView->setMidiLearnParameter(p->ParamID);
                return true;
            }
            if (command == kCommandSetting && value == kUnlearn && mView) {
                mView->removeMidiAssign(p->ParamID);
                return true;
            }
        }
    }
    return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

void Control::draw(KT_Context* context)
{
    if (!context)
        return;
    // In edit mode graphics can change between paints, so the zones are recomputed each time.
    if (isEditModeOn())
        layout();
    // Hides the whole pad, background and arrows included, while the mode is at its default.
    if (invisibleDefault && std::floor(modeValue + 0.5f) == defaultValue)
        return;
    context->setFont(getFont());
    context->setFontSize(getFontSize());
    const float x = mBounds.x, y = mBounds.y;
    auto placed = [&](int number) {
        KT_Rect z = zone(number);
        z.x += x;
        z.y += y;
        return z;
    };
    if (KT_Graphic* back = mGraphics[kGraphicBackground])
        back->draw(context, mBounds, 1);
    // Passes the mode's place in its range as 0 to 1: mode 2 in 1 to 5 gives 0.25. An empty range
    // gives 0 instead of dividing by zero.
    if (KT_Graphic* value = mGraphics[kGraphicValue])
        value->draw(context, placed(kValue), maxValue == minValue ? 0 : (modeValue - minValue) / (maxValue - minValue));
    const double position = std::floor(double(modeValue) - double(minValue) + 0.5);
    if (mColours[0] && position >= 0 && position < double(valueTable.size())) {
        const ValueText& t = valueTable[size_t(position)];
        const float s = getFontSize(), m = textVMargin, o = getFontVOffset();
        const KT_Rect z = placed(kText);
        context->setColour(mColours[0]);
        // A larger textVMargin moves this line down and the lower one up, towards each other; the
        // font's vertical offset shifts both the same way.
        const KT_Rect upper { z.x, z.y - 0.5f * s + m + o, z.w, 2 * s };
        const KT_Rect lower { z.x, z.y + z.h - s - m + o, z.w, 2 * s };
        context->drawText(t.upper.c_str(), &upper, 1, 1);
        context->drawText(t.lower.c_str(), &lower, 1, 1);
    }
    for (int number = kUp; number <= kRight; ++number)
        if (KT_Graphic* arrow = mGraphics[kGraphicUp + number - kUp])
            arrow->draw(context, placed(number), pressedZone == number ? 1.0f : 0.0f);
}

void Control::copySettingsTo(KT_ViewControl* target)
{
    KT_FontControl::copySettingsTo(target);
    // A target of another type gets only what the font control copies.
    if (auto* pad = dynamic_cast<Control*>(target)) {
        pad->iterate = iterate;
        pad->invisibleDefault = invisibleDefault;
    }
}

void Control::outputProperties(std::FILE* file)
{
    KT_FontControl::outputProperties(file);
    if (!file)
        return;
    // Written only when set, since a missing line reads back as the default, false.
    if (iterate)
        std::fprintf(file, "\nPROPERTY control='%s' name='iterate' id='1' value='yes'", getName());
    if (invisibleDefault)
        std::fprintf(file, "\nPROPERTY control='%s' name='invisibleDefault' id='1' value='yes'", getName());
}

void Control::setProperty(const char* name, int id, const char* value)
{
    KT_FontControl::setProperty(name, id, value);
    if (!name)
        return;
    const char* text = value ? value : "";
    // The property's presence switches the flag on; its value isn't read. This pairs with
    // outputProperties, which writes no line for a cleared flag.
    if (std::strcmp(name, "iterate") == 0) {
        iterate = true;
    } else if (std::strcmp(name, "invisibleDefault") == 0) {
        invisibleDefault = true;
    } else if (std::strcmp(name, "displayTextAlignment") == 0) {
        int a = 0;
        // Text without a leading number, including the empty text used for a null value, leaves
        // the setting unchanged.
        if (std::sscanf(text, "%d", &a) == 1)
            setFontAlignment(a);
    } else if (std::strcmp(name, "displayTextVAlignment") == 0) {
        int a = 0;
        if (std::sscanf(text, "%d", &a) == 1)
            setFontVAlignment(a);
    } else if (std::strcmp(name, "displayTextSize") == 0) {
        float f = 0;
        if (KT_STD::scanDecimal(text, f))
            setFontSize(f);
    } else if (std::strcmp(name, "displayTextVOffset") == 0) {
        float f = 0;
        if (KT_STD::scanDecimal(text, f))
            setFontVOffset(f);
    }
}

bool Control::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // Passed false because the menu is begun and ended here: the base only adds its lines, and the
    // pad's follow after a separator.
    KT_FontControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    mView->addMenuItem(0, (kMenuIterate << 16) | kCommandSetting, "iterate", nullptr,
        KT_ViewMan::kFlagCheckable | (iterate ? KT_ViewMan::kFlagChecked : 0), nullptr);
    mView->addMenuItem(0, (kMenuInvisibleDefault << 16) | kCommandSetting, "invisible Default", nullptr,
        KT_ViewMan::kFlagCheckable | (invisibleDefault ? KT_ViewMan::kFlagChecked : 0), nullptr);
    return endEditMenu(ownMenu);
}

} // namespace KT_View_DPad
