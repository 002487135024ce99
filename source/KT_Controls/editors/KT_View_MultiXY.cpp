/*
 * Shows a pad of handles, each tied to an X, a Y and an optional state parameter, and lets the
 * mouse drag, reset, focus and disable them. Handle positions are not stored: drawing and hit
 * testing compute them from the port values each time. A press records the starting values,
 * applyDrag turns later mouse positions into values, and setHandlePosition limits, rounds and
 * writes them. The focus lives in port 0 when that is bound, with mCurrentHandle as its cached
 * copy or its substitute. The context menu joins the enable switches with entries read from a
 * block of command records, and a chosen command is written to the last port.
 */
#include "KT_View_MultiXY.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DisplayRecord.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_NumberText.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_View_XY.h"
#include "KT_parameter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The port descriptors keep pointers to these one-element lists, so they need static storage that
// outlives every view.
constexpr int32_t kInteger[] = { KT_parameter::kKindInteger };
constexpr int32_t kContinuous[] = { KT_parameter::kKindContinuous };
constexpr int32_t kData[] = { KT_parameter::kKindData };

std::string signedMagnitude(float v)
{
    // A sign, then the magnitude with one decimal, padded to four characters with zeros ("+02.5").
    std::string magnitude(KT_STD::DecimalText(std::fabs(v), 1).view());
    // Longer magnitudes pass unchanged, so 12.5 reads "+12.5" and 100 reads "+100.0".
    if (magnitude.size() < 4)
        magnitude.insert(0, 4 - magnitude.size(), '0');
    // The sign is taken from the unrounded value, so -0.04 reads "-00.0".
    return (v < 0 ? "-" : "+") + magnitude;
}

} // namespace

void KT_View_MultiXY::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_MultiXY>,
        int(sizeof(KT_View_MultiXY)), 128, 128, 0x1100, 1);
}

// Lays out the ports as focus, then one state per handle, then the X and Y ports, then menu data
// and command: 3n + 3 in all, or 15 for four handles. createAndExecContextMenu counts back from
// the end to find the last two, so they must stay last.
KT_View_MultiXY::KT_View_MultiXY(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_MultiXY>;
    setDefaultName(kTypeName);
    const int n = mNumHandles;
    auto port = [&](int index, const char* name, const int32_t* kinds) {
        KT_PortDescriptor& d = mPortDescriptors[index];
        d.index = index;
        std::snprintf(d.name, sizeof d.name, "%s", name);
        d.numKinds = 1;
        d.kinds = kinds;
    };
    char name[32];
    port(0, "FocusedXY", kInteger);
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "XY %d State", i + 1);
        port(1 + i, name, kInteger);
        std::snprintf(name, sizeof name, "XY %d X", i + 1);
        port(xPort(i), name, kContinuous);
        std::snprintf(name, sizeof name, "XY %d Y", i + 1);
        port(yPort(i), name, kContinuous);
        std::snprintf(mColourSlotNames[i], 32, "XY %d Colour", i + 1);
        std::snprintf(mGraphicSlotNames[i + 2], 32, "XY %d Handle", i + 1);
    }
    port(3 * n + 1, "Context Menu", kData);
    port(3 * n + 2, "Command", kData);
    std::snprintf(mGraphicSlotNames[0], 32, "Background");
    std::snprintf(mGraphicSlotNames[1], 32, "Background Focused");
    // The descriptor is local, but the arrays it points to are members and stay valid with the
    // view. All names must be written before initSlots receives it.
    KT_ControlClassDescriptor d;
    d.numPorts = 3 * n + 3;
    d.portDescriptors = mPortDescriptors;
    d.numColours = n;
    d.colourNames = mColourSlotNames;
    d.numGraphics = n + 2;
    d.graphicNames = mGraphicSlotNames;
    initSlots(d);
}

int KT_View_MultiXY::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const P own[3] = {
        P::make("Handle Radius", P::kFloat, &mHandleRadius, 2, 100, 10),
        P::make("Border Offset", P::kFloat, &mBorderOffset, 0, 100, 0),
        P::make("Allow Disable", P::kBool, &mAllowDisable, 0, 1, 0),
    };
    int count = 0;
    for (const P& p : own)
        if (records && count < capacity)
            records[count++] = p;
    // Without a buffer the result is the number of properties available; with one it is the number
    // written, which a small capacity can reduce.
    return records ? count : 3;
}

// Checks in order of precedence. The range test comes first, so callers may pass a focus index
// that lies outside the handles and get kAbsent.
int KT_View_MultiXY::handleState(int i)
{
    if (i < 0 || i >= mNumHandles || !bound(xPort(i)) || !bound(yPort(i)))
        return kAbsent;
    // An unbound state port counts as on. The value is rounded, so 0.4 is still off.
    const bool off = bound(statePort(i)) && std::round(getValue(statePort(i))) == 0;
    if (mAllowDisable && off)
        return kDisabled;
    // When disabling is not allowed, an off handle is reported as highlighted, just as the focused
    // one is.
    if (off || (bound(0) && getValue(0) == float(i)))
        return kHighlighted;
    return kNormal;
}

// The result is relative to the view's corner, so callers add mBounds.x and mBounds.y. The inset e
// keeps the whole handle within the border: with a width of 200, radius 10 and no border offset, a
// normalised x of 0.5 lies at 180 * 0.5 + 10 = 100. Y is turned over because screen coordinates
// grow downwards.
vec2 KT_View_MultiXY::handlePosition(int i)
{
    const float e = mBorderOffset + mHandleRadius;
    const float w = mBounds.w, h = mBounds.h;
    const float x = getValue(xPort(i)), y = getValue(yPort(i));
    return { (w - 2 * e) * KT_View_XY::normalised(x, getMinValue(xPort(i)), getMaxValue(xPort(i))) + e,
        (h - 2 * e) * (1 - KT_View_XY::normalised(y, getMinValue(yPort(i)), getMaxValue(yPort(i)))) + e };
}

// Returns the present handles from back to front. Within one state the higher index comes first,
// so the lower index is drawn on top.
std::vector<int> KT_View_MultiXY::getDrawOrder()
{
    std::vector<std::pair<int, int>> entries;
    for (int i = 0; i < mNumHandles; ++i) {
        const int state = handleState(i);
        if (state == kAbsent)
            continue;
        // The focused handle is ranked as highlighted even when handleState calls it disabled.
        const bool isFocused = bound(0) && getValue(0) == float(i);
        entries.push_back({ i, isFocused ? int(kHighlighted) : state });
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first > b.first;
    });
    std::vector<int> order;
    for (const auto& e : entries)
        order.push_back(e.first);
    return order;
}

// Walks the draw order backwards so that the handle on top is tried first. A handle can be
// returned even when disabled, so callers check its state.
int KT_View_MultiXY::findHandleAt(vec2 point)
{
    const std::vector<int> order = getDrawOrder();
    float best = 1000;
    int found = -1;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const vec2 c = handlePosition(*it);
        const float d = std::hypot(point.x - (mBounds.x + c.x), point.y - (mBounds.y + c.y));
        // Being inside a handle ends the search at once. Otherwise the nearest one within 1.4
        // radii is taken, so with a radius of 10 a press 12 pixels away still catches it and one
        // 15 pixels away does not. A near miss never beats a handle that is hit directly further
        // down.
        if (d <= mHandleRadius)
            return *it;
        if (d < best && d < 1.4f * mHandleRadius) {
            best = d;
            found = *it;
        }
    }
    return found;
}

// For example, 2.5 and -1 give "+02.5/-01.0".
std::string KT_View_MultiXY::hintText(float x, float y) { return signedMagnitude(x) + "/" + signedMagnitude(y); }

// Every change of a handle's position goes through here, from drags and double clicks alike, so
// callers may pass values beyond the parameter range.
void KT_View_MultiXY::setHandlePosition(int i, float x, float y)
{
    x = std::clamp(x, getMinValue(xPort(i)), getMaxValue(xPort(i)));
    y = std::clamp(y, getMinValue(yPort(i)), getMaxValue(yPort(i)));
    // Values are rounded to whole numbers, or to hundredths in a fine drag: 3.456 becomes 3 or
    // 3.46. mFineDrag keeps its value after the drag ends, which is why mDragging is tested too.
    const float t = mDragging && mFineDrag ? 100.0f : 1.0f;
    x = std::round(x * t) / t;
    y = std::round(y * t) / t;
    ParameterValueSet(xPort(i), &x);
    ParameterValueSet(yPort(i), &y);
    KT_DisplayRecord* record = mView ? mView->getDisplayRecord(0) : nullptr;
    // The parameters are already written at this point, so a missing record costs only the value
    // display.
    if (!record)
        return;
    KT_View_Interface* vi = mView->getViewInterface();
    const KT_parameter* p = getParamInfo(xPort(i));
    record->source = vi && p ? vi->getModuleInfo(p->moduleIndex) : nullptr;
    record->setName(fmt::format("X/Y{}", i + 1).c_str());
    record->setValue(hintText(x, y));
    mView->commitDisplayRecord(0, 1);
}

// The index left in only is that of the last present handle, so it identifies the handle only when
// the count is 1. With no handles it is not touched.
int KT_View_MultiXY::presentCount(int& only)
{
    int count = 0;
    for (int i = 0; i < mNumHandles; ++i)
        if (handleState(i) != kAbsent) {
            ++count;
            only = i;
        }
    return count;
}

void KT_View_MultiXY::makeCurrent(int handle)
{
    mCurrentHandle = handle;
    if (bound(0)) {
        float focus = float(handle);
        ParameterValueSet(0, &focus);
    }
}

// A bound port 0 overrides the cached index, so a focus set elsewhere is picked up here. The value
// is not limited to existing handles; callers have to allow for that.
int KT_View_MultiXY::focusedHandle()
{
    if (bound(0))
        mCurrentHandle = int(std::round(getValue(0)));
    return mCurrentHandle;
}

bool KT_View_MultiXY::mouseDown(vec2 point, int modifiers)
{
    int only = -1;
    if (modifiers & kModControl) {
        // With a single handle there is no doubt which one is meant, so it takes the focus before
        // the menu opens.
        if (presentCount(only) == 1)
            makeCurrent(only);
        return createAndExecContextMenu(point, modifiers) != 0;
    }
    const int hit = findHandleAt(point);
    if (hit >= 0 && handleState(hit) != kDisabled) {
        makeCurrent(hit);
        // The fine mode is fixed at the press; changing the modifier during the drag has no
        // effect.
        mFineDrag = (modifiers & kModShift) != 0;
        mDragHandle = hit;
        mDragStartHandlePos = handlePosition(hit);
        mDragStartMouse = point;
        mDragStartValue[0] = getValue(xPort(hit));
        mDragStartValue[1] = getValue(yPort(hit));
        mDragging = true;
    } else if (hit < 0 && presentCount(only) == 1) {
        makeCurrent(only);
    }
    invalidate();
    return true;
}

// Works from the values stored at the press rather than from the previous event, so rounding in
// setHandlePosition does not add up over a long drag.
void KT_View_MultiXY::applyDrag(vec2 point)
{
    if (!mDragging)
        return;
    const int i = mDragHandle;
    float x, y;
    if (mFineDrag) {
        // One pixel is 0.01 in parameter units whatever the range, so 50 pixels to the right add
        // 0.5.
        x = mDragStartValue[0] + 0.01f * (point.x - mDragStartMouse.x);
        y = mDragStartValue[1] - 0.01f * (point.y - mDragStartMouse.y);
    } else {
        // The handle keeps the offset at which it was grabbed.
        const float e = mBorderOffset + mHandleRadius;
        const float lx = point.x - (mDragStartMouse.x - mDragStartHandlePos.x);
        const float ly = point.y - (mDragStartMouse.y - mDragStartHandlePos.y);
        // Reverses handlePosition. With a width of 220 and e = 10, a handle grabbed at 110 and
        // moved 50 pixels right gives (160 - 10) / 200 = 0.75, which is 25 in a range of -50 to
        // 50. Results outside 0 to 1 are left for setHandlePosition to limit.
        const float nx = (lx - e) / (mBounds.w - 2 * e), ny = (ly - e) / (mBounds.h - 2 * e);
        const float xmin = getMinValue(xPort(i)), xmax = getMaxValue(xPort(i));
        const float ymin = getMinValue(yPort(i)), ymax = getMaxValue(yPort(i));
        x = xmin + (xmax - xmin) * nx;
        y = ymin + (ymax - ymin) * (1 - ny);
    }
    setHandlePosition(i, x, y);
    invalidate();
}

void KT_View_MultiXY::mouseDrag(vec2 point, int) { applyDrag(point); }

void KT_View_MultiXY::mouseUp(vec2 point, int)
{
    // The final position is applied first, because applyDrag does nothing once mDragging is false.
    applyDrag(point);
    mDragging = false;
}

void KT_View_MultiXY::doubleClick(vec2 point, int)
{
    const int hit = findHandleAt(point);
    if (hit < 0 || handleState(hit) == kDisabled)
        return;
    // Both undo entries are taken before any value changes, so they hold the old position.
    addParameterUndo(xPort(hit));
    addParameterUndo(yPort(hit));
    makeCurrent(hit);
    const KT_parameter* px = getParamInfo(xPort(hit));
    const KT_parameter* py = getParamInfo(yPort(hit));
    setHandlePosition(hit, px->defaultValue, py->defaultValue);
}

// Moves the focus to the next handle in the normal state, wrapping at the ends and passing over
// absent and disabled ones. If there is none, the focus stays.
void KT_View_MultiXY::mouseWheel(float amount, int)
{
    const int current = focusedHandle();
    const int direction = amount > 0 ? 1 : -1;
    // A focus outside the handles starts the walk just before the first handle in that direction.
    const bool inside = current >= 0 && current < mNumHandles;
    const int start = inside ? current : (direction > 0 ? -1 : mNumHandles);
    for (int k = 1; k <= mNumHandles; ++k) {
        // The remainder of a negative number is negative in C++, hence the added count: with four
        // handles, going back from 0 gives (-1 + 4) % 4 = 3.
        const int j = ((start + direction * k) % mNumHandles + mNumHandles) % mNumHandles;
        if (inside && j == current)
            return;
        if (handleState(j) != kNormal)
            continue;
        // One wheel gesture is one undo step.
        if (mView && bound(0) && !mView->parameterGesturePending) {
            // The undo entry has to come before makeCurrent, which overwrites the focus value.
            addParameterUndo(0);
            mView->parameterGesturePending = true;
        }
        makeCurrent(j);
        invalidate();
        return;
    }
}

void KT_View_MultiXY::drawHandle(KT_Context* context, int i)
{
    const vec2 c = handlePosition(i);
    const float cx = mBounds.x + c.x, cy = mBounds.y + c.y, r = mHandleRadius;
    const int state = handleState(i);
    // Slots 0 and 1 hold the two backgrounds, so handle graphics start at 2.
    if (KT_Graphic* g = mGraphics[i + 2]) {
        float frame = -1;
        // A "circ" graphic is drawn at frame 1 in every state; other types show the state through
        // frame 0, 0.5 or 1.
        if (std::strcmp(g->getTypeName(), "circ") == 0 || state == kHighlighted)
            frame = 1;
        else if (state == kNormal)
            frame = 0.5f;
        else if (state == kDisabled)
            frame = 0;
        if (frame >= 0)
            g->draw(context, { cx - r, cy - r, 2 * r, 2 * r }, frame);
        return;
    }
    if (KT_Colour* colour = mColours[i])
        context->setColourRGBA(colour->red, colour->green, colour->blue, colour->alpha);
    else
        context->setColourRGBA(254 / 255.0f, 127 / 255.0f, 156 / 255.0f, 1);
    context->fillCircle({ cx, cy }, r);
}

void KT_View_MultiXY::draw(KT_Context* context)
{
    const int current = focusedHandle();
    KT_Graphic* background = mGraphics[0];
    // The current index may lie outside the handles; handleState then answers kAbsent and the
    // plain background is used.
    if (handleState(current) == kHighlighted && mGraphics[1])
        background = mGraphics[1];
    if (background)
        background->draw(context, mBounds, 1);
    for (int i : getDrawOrder())
        drawHandle(context, i);
}

int KT_View_MultiXY::createAndExecContextMenu(vec2 point, int modifiers)
{
    if (!mView)
        return 0;
    KT_Menu::Menu menu(mView);
    if (mAllowDisable) {
        for (int i = 0; i < mNumHandles; ++i) {
            if (handleState(i) == kAbsent || !bound(statePort(i)))
                continue;
            const bool on = handleState(i) != kDisabled;
            // The state is captured when the menu is built, and choosing the entry writes its
            // opposite. The action also holds this, so the view must outlive the menu.
            KT_Menu::Action* action = menu.addAction(fmt::format("Enable XY{}", i + 1), [this, i, on] {
                float v = on ? 0.0f : 1.0f;
                ParameterValueSet(statePort(i), &v);
            });
            action->setChecked(on);
        }
    }
    addMenuItemsFromPort(menu, getNumPorts() - 2, getNumPorts() - 1);
    return mView->showMenuAt(point, modifiers, std::move(menu));
}

void KT_View_MultiXY::addMenuItemsFromPort(KT_Menu::Menu& menu, int menuPort, int commandPort)
{
    const KT_parameter* p = getParamInfo(menuPort);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    // For a data parameter max is its size in bytes. The negated comparison also rejects NaN.
    if (!p || !vi || p->kind() != KT_parameter::kKindData || !(p->max >= 0))
        return;
    const auto* data = static_cast<const uint8_t*>(vi->getParameterValue(p->ParamID));
    if (!data)
        return;
    // The size is capped while still a float, since converting one too large for int is undefined.
    // The division drops an incomplete record at the end.
    const int count = int(std::min(p->max, 1.0e6f)) / kRecordSize;
    addMenusFromNamedCommands(menu, data, count,
        [this, commandPort](KT_Commands::Command word, const std::string& text) { callCommand(commandPort, word, text); });
}

// Builds nested menus from a flat list. The parents stack holds the menus enclosing the current
// one and is empty at the root.
void KT_View_MultiXY::addMenusFromNamedCommands(KT_Menu::Menu& menu, const uint8_t* records, int count,
    const CommandCallback& callback)
{
    std::vector<KT_Menu::Menu*> parents;
    KT_Menu::Menu* current = &menu;
    for (int r = 0; r < count; ++r) {
        const uint8_t* record = records + size_t(r) * kRecordSize;
        KT_Commands::Command word;
        // Copied byte by byte because the record data need not be aligned for a Command.
        std::memcpy(&word, record, sizeof word);
        if (KT_Commands::endsList(word))
            break;
        if (KT_Commands::isSeparator(word)) {
            current->addSeparator();
        } else {
            // The text is read within its slot: a record without a terminator gives 28 characters at most.
            const char* start = reinterpret_cast<const char*>(record + 4);
            const std::string text(start, strnlen(start, kTextSize));
            const bool raw = KT_Commands::isRaw(word);
            if (KT_Commands::opensSubMenu(word)) {
                parents.push_back(current);
                current = current->addSubMenu(text, raw);
            } else {
                // The callback, word and text are captured by value, since the action runs after
                // this loop and its local variables are gone.
                current->addAction(text, raw, [callback, word, text] { callback(word, text); });
            }
        }
        // Closing more levels than are open stops at the root menu.
        for (unsigned k = KT_Commands::closeCount(word); k > 0 && !parents.empty(); --k) {
            current = parents.back();
            parents.pop_back();
        }
    }
}

// Writes the whole command word to the port. The low byte and the upper half are split off for the
// messages only: 0x00030012 is reported as 18 and 3.
void KT_View_MultiXY::callCommand(int port, KT_Commands::Command command, const std::string& text)
{
    const unsigned number = command & 0xFFu, second = command >> 16;
    const KT_parameter* p = port >= 0 && port < getNumPorts() ? getParamInfo(port) : nullptr;
    const char* name = getName();
    if (!p) {
        // The finished message is passed as an argument to "%s", so a percent sign in a name or
        // command text is not taken as a format.
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR:[callCommand] Control '{}' called for Command {}:{}:'{}', but port not set.",
                             name, number, second, text).c_str());
        return;
    }
    if (p->kind() != KT_parameter::kKindData) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR:[callCommand] Control '{}' called for Command {}:{}:'{}', but connected "
                                     "parameter is not complex.", name, number, second, text).c_str());
        return;
    }
    const int size = int(p->max);
    // The word is handed over by address, so the parameter's size must match the 4 bytes expected.
    if (size != 4) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR:[callCommand] Control '{}' called for Command {}:{}:'{}', size of complex "
                                     "parameter is {}, expected {}.", name, number, second, text, size, 4).c_str());
        return;
    }
    ParameterValueSet(port, &command);
}
