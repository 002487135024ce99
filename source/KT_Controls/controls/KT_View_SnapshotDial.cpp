/*
 * Turns pointer, wheel, menu and port input into a dial value and an edited snapshot, and does
 * bulk work on the snapshots' parameters. Ring clicks go through ringPosition(), drags and the
 * wheel through moveTo(); both end in selectEditSnapshot(), which sends out the parameter offsets
 * of the chosen snapshot. A number arriving on port 2 waits in mRequested until timer() applies
 * it. Copy, paste and interpolate walk one entry table and find their parameters through
 * snapshotParameter(). That table is filled by the edit menu or by setProperty(), which reads the
 * lines outputSetup() writes.
 */
#include "KT_View_SnapshotDial.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ModuleInfo.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>

namespace {

constexpr int32_t kValueKinds[] = { 1 };
constexpr int32_t kMeterKinds[] = { 3 };
constexpr int32_t kEditKinds[] = { 0 };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "SnapshotDial Value", 1, kValueKinds },
    { 1, "Snapshot Meter", 1, kMeterKinds },
    { 2, "Edit Snapshot", 1, kEditKinds },
};
constexpr char kColourNames[][32] = { "Background", "Border", "Value" };
// The order must follow the Graphic enum in the header, since draw() indexes mGraphics with those
// constants; the colour names follow the Colour enum in the same way.
constexpr char kGraphicNames[][32] = { "SnapshotDialBackground", "SnapshotDialValue", "SelectCirc", "DialCirc",
    "DialHighlite", "DialDownlite", "DialMeter" };
constexpr int kCommandSetting = 5;
constexpr int kMenuAdd = 1;
constexpr int kMenuRemove = 2;
// Must stay the highest value: the entry index is added to it, so entry 0 uses 3, entry 1 uses 4
// and so on, and handleMenuItem() treats anything from 3 up as an alias choice.
constexpr int kMenuAlias = 3;

// The result keeps the sign of a, so mod(-1, 8) is -1 and not 7; ringPosition() checks for that. A
// count of zero or less gives 0 instead of a division by zero.
int mod(int a, int n) { return n > 0 ? a % n : 0; }

} // namespace

KT_View_SnapshotDial::KT_View_SnapshotDial(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_SnapshotDial>;
    setDefaultName(kTypeName);
    // The three counts must equal the lengths of the tables above.
    KT_ControlClassDescriptor d;
    d.numPorts = 3;
    d.portDescriptors = kPorts;
    d.numColours = 3;
    d.colourNames = kColourNames;
    d.numGraphics = 7;
    d.graphicNames = kGraphicNames;
    // The meter and the requests from port 2 are handled in timer(), so the dial depends on being
    // a timer client.
    d.timerClient = true;
    initSlots(d);
}

void KT_View_SnapshotDial::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_SnapshotDial>,
        int(sizeof(KT_View_SnapshotDial)), 129, 129, 0x1700, 1);
}

int KT_View_SnapshotDial::wholeCount() const { return std::max(1, int(mCount)); }

void KT_View_SnapshotDial::connectParameterPort(int port, KT_parameter* parameter)
{
    // The maximum may be fractional and is kept as it is; code that needs whole positions uses
    // wholeCount(). Passing null leaves the last count in place.
    if (port == kValue && parameter)
        mCount = parameter->max;
    KT_ViewControl::connectParameterPort(port, parameter);
}

const void* KT_View_SnapshotDial::getPortValue(int port) { return port == kValue ? &mValue : &mMeter; }

// Stores the incoming float for its port and then hands it to the base, also when value is null. A
// snapshot number is truncated and only parked here; if several arrive before the next tick, the
// last one wins, and timer() ignores negative ones.
void KT_View_SnapshotDial::setParameterValue(int port, const void* value)
{
    if (value) {
        const float v = *static_cast<const float*>(value);
        if (port == kValue)
            mValue = v;
        else if (port == kMeter)
            mMeter = v;
        else if (port == kEditSnapshot)
            mRequested = int(v);
    }
    KT_ViewControl::setParameterValue(port, value);
}

void KT_View_SnapshotDial::timer()
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (const KT_parameter* p = mPorts[kMeter].parameter; p && vi) {
        const float v = vi->getParameterValue(p->ParamID, false);
        // Changes of 0.01 or less are passed over, so a nearly steady meter causes no update on
        // each tick.
        if (std::fabs(v - mMeter) > 0.01f)
            setParameterValue(kMeter, &v);
    }
    if (mRequested >= 0) {
        const int s = mRequested;
        // Cleared before the call, so a request that arrives while the messages go out is kept for
        // the next tick.
        mRequested = -1;
        selectEditSnapshot(s);
    }
}

void KT_View_SnapshotDial::selectEditSnapshot(int s)
{
    // Keeps repeated requests for the same snapshot, such as those from a drag within one
    // position, from sending the messages again.
    if (s == mEditSnapshot)
        return;
    mEditSnapshot = s;
    for (int j = 0; j < mEntryCount; ++j) {
        const Entry& e = mEntries[size_t(j)];
        if (e.base < 0)
            continue;
        // The offset is relative to the entry's base: with base 10, alias 30 and s = 3 it is 20 *
        // 3 = 60, which leads to parameter 70. An entry without an alias has a negative stride, so
        // it gets a message for snapshot 0 (offset 0) and none for higher ones.
        int32_t k = e.stride() * s;
        if (k >= 0)
            sendMessage(kFlagControl, kMessagePortOffset, e.base, &k);
    }
    invalidate();
}

// Measures the angle from the centre and rounds it to the nearest of the count's positions. There
// is no outer limit, so a point beyond the circle still gives a position.
int KT_View_SnapshotDial::ringPosition(vec2 point) const
{
    const vec2 v = vec2 { mBounds.x + mBounds.w / 2, mBounds.y + mBounds.h / 2 } - point;
    // The width test comes first because the radius is divided by half the width. Up to 54 % of
    // that half counts as the inner area.
    if (!(mBounds.w > 0) || v.length() / (mBounds.w / 2) <= 0.54f)
        return -1;
    constexpr float pi = std::numbers::pi_v<float>;
    // Position 0 lies straight towards smaller y. With 8 snapshots a point there gives an angle of
    // 2 pi, so int(8.5) = 8, which wraps to 0; a point straight towards larger x gives pi / 2 and
    // so position 2.
    const int s = mod(int(0.5f + mCount * (std::atan2(v.x, -v.y) + pi) / (2 * pi)), wholeCount());
    return s < 0 ? -1 : s;
}

// Takes and returns a value in snapshots; only the wrapping is done in turn units. With 8
// snapshots a value of 9 is 378 units, which wraps to 42 and comes back as 1, while 8 is exactly
// one turn and stays 8.
float KT_View_SnapshotDial::wrapValue(float value) const
{
    const float n = mCount > 0 ? mCount : 1;
    float u = value * kTurn / n;
    // Whole turns at once, as adding or subtracting one turn at a time would end.
    if (u > kTurn)
        u -= kTurn * std::ceil(u / kTurn - 1);
    else if (u < 0)
        u += kTurn * std::ceil(-u / kTurn);
    // The clamp catches rounding errors from the multiplication, which could leave u slightly
    // outside the turn.
    return std::clamp(u, 0.0f, kTurn) * n / kTurn;
}

// Common end of dragging and wheeling: takes a position in turn units, wraps it and sets the value
// port. With auto select on, the nearest snapshot is selected first.
void KT_View_SnapshotDial::moveTo(float units)
{
    const float n = mCount > 0 ? mCount : 1;
    const float value = wrapValue(units * n / kTurn);
    if (mAutoSelect) {
        // Rounds to the nearest snapshot, and the wrap joins the ends: with 8 snapshots a value of
        // 7.6 gives int(8.1) = 8 and so snapshot 0.
        const int s = mod(int(value + 0.5f), wholeCount());
        selectEditSnapshot(s);
        const float sf = float(s);
        ParameterValueSet(kEditSnapshot, &sf);
    }
    ParameterValueSet(kValue, &value);
}

// The ring is tested before the inner area. A ring press is finished at once, as a selection or a
// menu, and returns false; a plain press inside returns true and records the start height that
// mouseDrag() measures from.
bool KT_View_SnapshotDial::mouseDown(vec2 point, int modifiers)
{
    const int s = ringPosition(point);
    const bool context = (modifiers & kModControl) != 0;
    if (s >= 0) {
        if (context) {
            // Must be set before the menu opens, because the Copy and Paste actions read it when
            // they are chosen.
            mMenuSnapshot = s;
            showRingMenu(point, s);
            return false;
        }
        selectEditSnapshot(s);
        const float sf = float(s);
        ParameterValueSet(kEditSnapshot, &sf);
        return false;
    }
    if (context) {
        showInnerMenu(point);
        return false;
    }
    mLastMouseY = point.y;
    sendParameterValue(kValue, &mValue);
    return true;
}

void KT_View_SnapshotDial::mouseDrag(vec2 point, int)
{
    // One unit of y is one turn unit, so 336 of them make a full turn whatever the count; moving
    // towards smaller y raises the value. The difference is taken from the previous event, not
    // from the press.
    const float dy = mLastMouseY - point.y;
    mLastMouseY = point.y;
    // A value parameter with a maximum of 0 leaves the count at 0; the dial then falls back to 8,
    // the count it starts with.
    if (mCount == 0) {
        debugPrint("numSnapSots == 0");
        mCount = 8;
    }
    const float n = mCount > 0 ? mCount : 1;
    moveTo(mValue * kTurn / n + dy);
}

void KT_View_SnapshotDial::mouseUp(vec2 point, int modifiers) { mouseDrag(point, modifiers); }

void KT_View_SnapshotDial::mouseWheel(float amount, int modifiers)
{
    // Wheel events come in series, so the pending flag on the view lets the first one record the
    // undo step and the following ones join it.
    if (mPorts[kValue].parameter && mView && !mView->parameterGesturePending) {
        addParameterUndo(kValue);
        mView->parameterGesturePending = true; // committed when the wheel gesture ends
    }
    const float n = mCount > 0 ? mCount : 1;
    // Without shift, an amount of 1 moves one whole snapshot (336 / 8 = 42 units for 8 snapshots);
    // with shift it moves a single unit.
    const float step = (modifiers & kModShift) ? amount : amount * kTurn / n;
    moveTo(mValue * kTurn / n + step);
}

void KT_View_SnapshotDial::doubleClick(vec2 point, int)
{
    // The undo steps are recorded before either port is set.
    for (int port : { kValue, kEditSnapshot })
        if (mPorts[port].parameter)
            addParameterUndo(port);
    // On the ring, both the value and the edited snapshot jump to the position hit. Inside, the
    // value returns to 0, and the edited snapshot follows only with auto select on.
    const int s = ringPosition(point);
    if (s >= 0) {
        selectEditSnapshot(s);
        const float sf = float(s);
        ParameterValueSet(kValue, &sf);
        ParameterValueSet(kEditSnapshot, &sf);
        return;
    }
    const float zero = 0;
    ParameterValueSet(kValue, &zero);
    if (mAutoSelect) {
        selectEditSnapshot(0);
        ParameterValueSet(kEditSnapshot, &zero);
    }
}

void KT_View_SnapshotDial::draw(KT_Context* context)
{
    if (!context)
        return;
    const KT_Rect& r = mBounds;
    auto graphic = [&](int slot, float value) {
        if (mGraphics[slot])
            mGraphics[slot]->draw(context, r, value);
    };
    graphic(kGraphicBackground, 1);
    if (mColours[kBackground]) {
        context->setColour(mColours[kBackground]);
        context->fillRect(r);
    }
    if (mColours[kBorder]) {
        context->setColour(mColours[kBorder]);
        context->strokeRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1 }, 1);
    }
    const float n = mCount > 0 ? mCount : 1;
    // Uses the plain truncated count rather than wholeCount(), so a count below 1 draws no ring
    // positions.
    const int whole = int(mCount);
    for (int i = 0; i < whole; ++i)
        graphic(kSelectCirc, float(i) / n);
    for (int i = 0; i < whole; ++i)
        if (i != mEditSnapshot)
            graphic(kDialHighlite, float(i) / n);
    graphic(kDialMeter, mMeter / n);
    // Divides by n - 1, unlike its neighbours, so the last snapshot reaches 1: snapshot 7 of 8
    // gives 7 / 7 here, while the ring graphics get 7 / 8. The test on n avoids a division by zero
    // for a single snapshot.
    graphic(kDialDownlite, n > 1 ? float(mEditSnapshot) / (n - 1) : 0);
    graphic(kDialCirc, mValue / n);
}

// Snapshot parameters --------------------------------------------------------------------------------------

int KT_View_SnapshotDial::snapshotParameter(const Entry& entry, int snapshot) const
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi || entry.base < 0)
        return -1;
    const int64_t q = int64_t(entry.base) + int64_t(entry.stride()) * snapshot;
    if (q <= 0 || q >= vi->getNumParameters())
        return -1;
    const KT_parameter* p = vi->getParamInfo(int(q), false);
    return p && p->kind() <= KT_parameter::kKindMeter ? int(q) : -1;
}

float KT_View_SnapshotDial::currentValue(int id) const
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    return vi ? vi->getParameterValue(id, false) : 0;
}

void KT_View_SnapshotDial::setValue(int id, float value)
{
    if (KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr)
        vi->view_setParameter(id, &value);
}

void KT_View_SnapshotDial::addUndoFor(int id)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (auto* p = vi ? const_cast<KT_parameter*>(vi->getParamInfo(id, false)) : nullptr)
        mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Parameter", p, this));
}

// Reads the snapshot's values into mScrapbook, where slot j belongs to entry j. The walk ends at
// the first entry whose base is negative, and a slot whose parameter can't be resolved keeps what
// it held before.
void KT_View_SnapshotDial::copySnapshot(int snapshot)
{
    debugPrint("copy Snapshotdial");
    for (int j = 0; j < mEntryCount && mEntries[size_t(j)].base >= 0; ++j) {
        const Entry& e = mEntries[size_t(j)];
        const int q = e.base == 0 ? -1 : snapshotParameter(e, snapshot);
        if (q < 0)
            continue;
        mScrapbook[size_t(j)] = currentValue(q);
        debugPrint("scrapBook[ %d ] = %f", j, double(mScrapbook[size_t(j)]));
    }
    mScrapbookFilled = true;
}

// Writes slot j back through entry j, which may belong to another snapshot than the one copied.
// Each parameter gets its own undo step, added before its value changes.
void KT_View_SnapshotDial::pasteSnapshot(int snapshot)
{
    if (!mScrapbookFilled)
        return;
    debugPrint("paste Snapshotdial");
    for (int j = 0; j < mEntryCount && mEntries[size_t(j)].base >= 0; ++j) {
        const Entry& e = mEntries[size_t(j)];
        const int q = e.base == 0 ? -1 : snapshotParameter(e, snapshot);
        if (q < 0)
            continue;
        addUndoFor(q);
        debugPrint("setting %d to %f", q, double(mScrapbook[size_t(j)]));
        setValue(q, mScrapbook[size_t(j)]);
    }
}

void KT_View_SnapshotDial::interpolate(int from, int to, bool clockwise)
{
    debugPrint(clockwise ? "interpolate Snapshotdial clockwise %d - %d" : "interpolate Snapshotdial counter clockwise %d - %d",
        mEditSnapshot, mPartner);
    const int n = std::max(1, int(std::lround(mCount)));
    // Counts upward through the wrap. From 6 to 1 with 8 snapshots, end is 9 and span 3, so
    // snapshots 7 and 0 are written with factors 1/3 and 2/3. If from equals to, the span is 0 and
    // nothing happens.
    const int end = to < from ? to + n : to;
    const int span = end - from;
    if (span <= 1) {
        debugPrint("two adjacent steps, nothing to interpolate");
        return;
    }
    const int first = mod(from, n), last = mod(end, n);
    for (int k = from + 1; k < end; ++k) {
        const int s = mod(k, n);
        const float f = float(k - from) / float(span);
        debugPrint("interpolating for step %d with factor %f", s, double(f));
        for (int j = 0; j < mEntryCount && mEntries[size_t(j)].base >= 0; ++j) {
            const Entry& e = mEntries[size_t(j)];
            const int q = e.base == 0 ? -1 : snapshotParameter(e, s);
            if (q < 0)
                continue;
            const int qa = snapshotParameter(e, first), qb = snapshotParameter(e, last);
            // An end whose parameter doesn't resolve counts as 0. The loop writes the steps
            // between and not the two end snapshots.
            const float a = qa >= 0 ? currentValue(qa) : 0, b = qb >= 0 ? currentValue(qb) : 0;
            addUndoFor(q);
            setValue(q, a + (b - a) * f);
        }
    }
}

bool KT_View_SnapshotDial::addEntry(int parameterId)
{
    if (mEntryCount >= kMaxEntries) {
        debugPrint(KT_LogLevel::warning, "ALERT! Trying to assign more than %d snapshot parameters", kMaxEntries);
        return false;
    }
    mEntries[size_t(mEntryCount++)] = { parameterId, -1 };
    return true;
}

void KT_View_SnapshotDial::removeEntry(int index)
{
    if (index < 0 || index >= mEntryCount)
        return;
    // Closes the gap without shifting the rest, so the moved entry changes its index and with it
    // the id it gets in outputSetup(). For the last entry this is a copy onto itself before it is
    // cleared.
    mEntries[size_t(index)] = mEntries[size_t(mEntryCount - 1)];
    mEntries[size_t(mEntryCount - 1)] = {};
    --mEntryCount;
}

// Stores the alias in any case; the comparison with the other entries' strides only produces log
// lines. If the others all have a stride of 20, an alias giving 21 is kept but logs a warning.
void KT_View_SnapshotDial::setAlias(int index, int parameterId)
{
    if (index < 0 || index >= mEntryCount)
        return;
    mEntries[size_t(index)].alias = parameterId;
    int largest = -1, below = -1;
    for (int j = 0; j < mEntryCount; ++j) {
        const Entry& e = mEntries[size_t(j)];
        if (j == index || e.alias < 0)
            continue;
        if (e.stride() >= largest)
            largest = e.stride();
        else if (e.stride() > below)
            below = e.stride();
    }
    const int stride = mEntries[size_t(index)].stride();
    debugPrint("Largest common offsets: %d %d", largest, below);
    debugPrint("Offset assigned now: %d", stride);
    if (largest > 0 && stride != largest && stride != below)
        debugPrint(KT_LogLevel::warning, "WARNING! Snapshot offset seems off... is %d, should be %d or %d (if latter is -1 then that may be "
                   "okay...)",
            stride, largest, below);
}

// Menus ---------------------------------------------------------------------------------------------------

void KT_View_SnapshotDial::showRingMenu(vec2 point, int s)
{
    if (!mView)
        return;
    // The partner is the other end of an interpolation, so it changes only when the menu opens on
    // a snapshot other than the edited one.
    if (s != mEditSnapshot)
        mPartner = s;
    KT_Menu::Menu menu(mView);
    menu.addAction("Copy", [this] { copySnapshot(mMenuSnapshot); });
    menu.addAction("Paste", [this] { pasteSnapshot(mMenuSnapshot); })->setEnabled(mScrapbookFilled);
    // The two directions swap the ends, and since interpolate() counts upward from its first
    // argument, they fill opposite arcs between the edited snapshot and its partner.
    menu.addAction("Interpolate <-", [this] { interpolate(mEditSnapshot, mPartner, false); })
        ->setEnabled(s != mEditSnapshot);
    menu.addAction("Interpolate ->", [this] { interpolate(mPartner, mEditSnapshot, true); })
        ->setEnabled(s != mEditSnapshot);
    mView->showMenuAt(point, 0, std::move(menu));
}

void KT_View_SnapshotDial::showInnerMenu(vec2 point)
{
    if (!mView)
        return;
    KT_Menu::Menu menu(mView);
    KT_Menu::Action* autoSelect = menu.addAction("AutoSelect", [this] { mAutoSelect = mAutoSelect ? 0 : 1; });
    autoSelect->setCheckable();
    autoSelect->setChecked(mAutoSelect != 0);
    addMIDIandLockMenuToMenu(&menu);
    addMetaAssignMenu(&menu);
    mView->showMenuAt(point, 0, std::move(menu));
}

bool KT_View_SnapshotDial::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    KT_View_Interface* vi = mView->getViewInterface();
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int add = mView->addSubMenu(0, "Add SnapShotParam", nullptr, false);
    const int parameters = vi ? vi->getNumParameters() : 0;
    for (int m = 0; vi && m < vi->getNumModules(); ++m) {
        const KT_ModuleInfo* module = vi->getModuleInfo(m);
        if (!module)
            continue;
        const int sub = mView->addSubMenu(add, module->displayName, nullptr, true);
        for (int i = 0; i < parameters; ++i) {
            auto* p = const_cast<KT_parameter*>(vi->getParamInfo(i, false));
            // The upper 16 bits of an id carry the action and the lower 16 the command, as
            // handleMenuItem() splits them. Here the item's data is the parameter itself.
            if (p && p->moduleIndex == module->moduleIndex && !(p->flags & KT_parameter::kHidden))
                mView->addMenuItem(sub, (kMenuAdd << 16) | kCommandSetting, p->longName, nullptr, 0, p);
        }
    }
    if (mEntryCount > 0 && vi) {
        const int remove = mView->addSubMenu(0, "Remove SnapShotParam", nullptr, false);
        for (int j = 0; j < mEntryCount; ++j)
            if (const KT_parameter* p = vi->getParamInfo(mEntries[size_t(j)].base, false))
                mView->addMenuItem(remove, (kMenuRemove << 16) | kCommandSetting, p->longName, nullptr, 0,
                    reinterpret_cast<void*>(intptr_t(j)));
        const int alias = mView->addSubMenu(0, "Set AliasParam", nullptr, false);
        for (int j = 0; j < mEntryCount; ++j) {
            const Entry& e = mEntries[size_t(j)];
            const KT_parameter* base = vi->getParamInfo(e.base, false);
            if (!base)
                continue;
            const int sub = mView->addSubMenu(alias, base->longName, nullptr, true);
            // Offers at most 64 parameters, starting with the base itself. As the data holds the
            // parameter, the entry index travels in the id: entry 2 gives (3 + 2) << 16 | 5.
            for (int i = e.base; i < std::min(parameters, e.base + 64); ++i)
                if (auto* p = const_cast<KT_parameter*>(vi->getParamInfo(i, false)))
                    mView->addMenuItem(sub, ((kMenuAlias + j) << 16) | kCommandSetting, p->longName, nullptr,
                        i == e.alias ? 0x60000 : 0, p);
        }
    }
    return endEditMenu(ownMenu);
}

bool KT_View_SnapshotDial::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (!item)
        return true;
    const int command = item->id & 0xFFFF, value = item->id >> 16;
    if (menuTag == kEditMenuTag && command == kCommandSetting && value >= kMenuAdd) {
        const auto* p = static_cast<const KT_parameter*>(item->data);
        if (value == kMenuAdd && p)
            addEntry(p->ParamID);
        else if (value == kMenuRemove)
            removeEntry(int(reinterpret_cast<intptr_t>(item->data)));
        else if (value >= kMenuAlias && p)
            setAlias(value - kMenuAlias, p->ParamID);
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

// Setup script -------------------------------------------------------------------------------------------

void KT_View_SnapshotDial::outputSetup(std::FILE* file)
{
    KT_ViewControl::outputSetup(file);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!file || !vi)
        return;
    auto names = [&](int id, const char*& module, const char*& parameter) {
        const KT_parameter* p = vi->getParamInfo(id, false);
        const KT_ModuleInfo* m = p ? vi->getModuleInfo(p->moduleIndex) : nullptr;
        module = m ? m->shortNames : "";
        parameter = p ? p->shortName : "";
        return p != nullptr;
    };
    // The index is written as the id, so setProperty() puts each entry back in its old row. Names
    // are written instead of parameter ids, and an entry whose parameter isn't found gets no line.
    for (int j = 0; j < mEntryCount; ++j) {
        const Entry& e = mEntries[size_t(j)];
        const char *module = nullptr, *parameter = nullptr;
        if (names(e.base, module, parameter))
            std::fprintf(file, "\nPROPERTY control='%s' name='s_parameter' id='%d' value='%s:%s'", getName(), j, module,
                parameter);
        if (e.alias > 0 && names(e.alias, module, parameter))
            std::fprintf(file, "\nPROPERTY control='%s' name='s_offset' id='%d' value='%s:%s'", getName(), j, module,
                parameter);
    }
}

void KT_View_SnapshotDial::setProperty(const char* name, int id, const char* value)
{
    const bool isBase = name && std::strcmp(name, "s_parameter") == 0;
    const bool isAlias = name && std::strcmp(name, "s_offset") == 0;
    if (isBase || isAlias) {
        // Splits at the first colon, so a parameter name may contain further ones.
        const char* colon = value ? std::strchr(value, ':') : nullptr;
        if (id < 0 || id >= kMaxEntries || !colon) {
            debugPrint(KT_LogLevel::warning, "%s: %s id %d value '%s' ignored (ids 0 ... %d, values module:parameter)", getName(), name, id,
                value ? value : "", kMaxEntries - 1);
        } else {
            const std::string module(value, size_t(colon - value));
            KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
            const KT_parameter* p = vi ? vi->findParameter(module.c_str(), colon + 1) : nullptr;
            Entry& e = mEntries[size_t(id)];
            (isBase ? e.base : e.alias) = p ? p->ParamID : -1;
            if (isBase)
                mEntryCount = std::max(mEntryCount, id + 1);
        }
    }
    KT_ViewControl::setProperty(name, id, value);
}
