/*
 * Keeps the attached panes, the value of port 0 and the highlighted segment on the same entry.
 * While pane 0 exists, its layer count and current layer drive the strip; without it the range and
 * value names of the bound parameter take over. An entry number is the parameter value less mMin,
 * and getEntries translates drawn positions into entry numbers for both drawing and clicks. Pane
 * clicks and the wheel go through applyLayer, which moves the panes and writes port 0, while
 * setParameterValue works the other way, from a value to the panes.
 */
#include "KT_View_LayerSelector.h"
#include "KT_Console.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_MenuPortNames.h"
#include "KT_ViewMan.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kIntegerKind[] = { 0 };
constexpr KT_PortDescriptor kPorts[] = { { 0, "integer", 1, kIntegerKind } };
constexpr char kColourNames[][32] = { "Background", "Border", "Text", "BackgroundHilite", "TextHilite" };
constexpr char kGraphicNames[][32] = { "SelectorBackground", "SelectorForeGround" };
// These numbers index the colour slots, so their order has to follow kColourNames.
enum Colour { kBackground = 0, kBorder, kText, kBackgroundHilite, kTextHilite };
constexpr int kMessageLayerApplied = 46;
// Commands sit in the low 16 bits of a menu item's id, with a value above them: 0x10005 is command
// 5 with value 1.
constexpr int kCommandSetting = 5;
constexpr int kCommandAttach = 16;

} // namespace

KT_View_LayerSelector::KT_View_LayerSelector(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_LayerSelector>;
    setDefaultName(kTypeName);
    // The counts must match the lengths of the tables above; a new colour or graphic name needs
    // its count raised here too.
    KT_ControlClassDescriptor d;
    d.numPorts = 1;
    d.portDescriptors = kPorts;
    d.numColours = 5;
    d.colourNames = kColourNames;
    d.numGraphics = 2;
    d.graphicNames = kGraphicNames;
    initSlots(d);
}

void KT_View_LayerSelector::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_LayerSelector>,
        int(sizeof(KT_View_LayerSelector)), 200, 16, 0, 0);
}

int KT_View_LayerSelector::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const P own[] = {
        P::make("throughMidiLearn", P::kBool, &mThroughMidiLearn, 0, 1, 0),
        P::make("alwaysSyncToPrefs", P::kBool, &mAlwaysSyncToPrefs, 0, 1, 0),
    };
    // Copies no more than the caller has room for and returns how many were written: a capacity of
    // 1 yields 1, a null array 0.
    int filled = 0;
    for (; records && filled < int(std::size(own)) && filled < capacity; ++filled)
        records[filled] = own[filled];
    return filled;
}

// Value and entries -------------------------------------------------------------------------------

void KT_View_LayerSelector::connectParameterPort(int port, KT_parameter* parameter)
{
    if (port == 0 && parameter) {
        // The old names go even when the new parameter is of another kind, whereas range and
        // remapping then stay as they were. A null parameter changes none of them.
        mValueNames.clear();
        if (parameter->kind() == 0) {
            mMin = parameter->min;
            mMax = parameter->max;
            mDefault = parameter->defaultValue;
            // A range of -1 to 3 with default -1 is the remapped case: mMin becomes 0, so the
            // entries are 0 to 3. Dropping the name that belonged to -1 keeps mValueNames[i] in
            // step with entry i.
            mMinusOneRemapped = mMin == -1 && mDefault == -1;
            mValueNames = knobValueNames(mView, parameter);
            if (mMinusOneRemapped) {
                // -1 stands for the default view, not for an entry.
                mMin = 0;
                if (!mValueNames.empty())
                    mValueNames.erase(mValueNames.begin());
            }
            for (std::string& name : mValueNames)
                if (name.size() > 31)
                    name.resize(31);
        }
    }
    // The base runs last, so the new range and names are already in place for whatever it does on
    // connecting.
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_View_LayerSelector::setParameterValue(int port, const void* value)
{
    // Stored before the base call, so that currentEntry and draw already see the new value from
    // there on.
    if (port == 0 && value)
        mValue = *static_cast<const float*>(value);
    KT_ViewControl::setParameterValue(port, value);
    if (port != 0 || !value)
        return;
    KT_ViewControl* pane = getPane(0);
    // The value -1 of a remapped parameter asks for the stored default view. selectEntryByName
    // then writes a value of 0 or more, because mMin is 0 here, so this branch cannot trigger
    // itself again. If no layer has the stored name, the code below computes layer -1 and leaves
    // the panes alone.
    if (mPorts[0].parameter && mMinusOneRemapped && mValue == -1 && mView) {
        if (const char* stored = mView->getPreference(getName(), "default", 0)) {
            debugPrint("KT_View_LayerSelector %s set to %s", getName(), stored);
            if (selectEntryByName(stored) && getPane(0))
                return;
        }
    }
    if (!pane)
        return;
    // Rounds to the nearest entry: with mMin 1, a value of 2.6 gives floor(2.1), layer 2. It has
    // to be floor and not truncation, as -1 with mMin 0 gives -0.5, which truncation would turn
    // into layer 0.
    const int layer = int(std::floor(mValue - mMin + 0.5f));
    // A value that matches pane 0's layer stops here. That ends the round trip after applyLayer,
    // which moves the panes before it writes the parameter.
    if (layer != pane->getCurrentLayer() && layer >= 0 && layer < pane->getNumLayers()) {
        debugPrint("%s sets pane to layer %d", getName(), layer);
        for (const auto& ref : mPanes)
            if (KT_ViewControl* p = ref.get())
                p->selectLayer(layer);
    }
}

int KT_View_LayerSelector::entryCount()
{
    if (KT_ViewControl* pane = getPane(0))
        return pane->getNumLayers();
    // Both ends of the range count, so the initial 0 to 16 makes 17 entries.
    return int(std::trunc(mMax - mMin + 1));
}

int KT_View_LayerSelector::currentEntry()
{
    // The pane's own layer wins over mValue, so the highlight stays right when something else
    // switches the pane.
    if (KT_ViewControl* pane = getPane(0))
        return pane->getCurrentLayer();
    return int(std::trunc(mValue - mMin));
}

std::vector<int> KT_View_LayerSelector::getEntries()
{
    const int n = entryCount();
    const int current = currentEntry();
    std::vector<int> entries;
    // With four entries, entry 1 current and skip selected on, the result is 0, 2, 3, so the
    // second segment stands for entry 2. A lone entry is kept even when current, since the strip
    // would otherwise be empty.
    for (int i = 0; i < n; ++i)
        if (!(mSkipSelected && n > 1 && i == current))
            entries.push_back(i);
    return entries;
}

// Takes the drawn position, not the entry number; the two differ once skip selected leaves an
// entry out. A vertical strip 43 high has 40 left inside the frame, so four entries get 10 each
// and position 2 starts 21.5 below the top.
KT_Rect KT_View_LayerSelector::getSegmentRect(int k)
{
    const KT_Rect inner { mBounds.x + 1.5f, mBounds.y + 1.5f, mBounds.w - 3, mBounds.h - 3 };
    // Counting at least one segment avoids a division by zero when there are no entries.
    const float count = float(std::max<size_t>(getEntries().size(), 1));
    if (mVertical) {
        const float step = inner.h / count;
        return { inner.x, inner.y + float(k) * step, inner.w, step };
    }
    const float step = inner.w / count;
    return { inner.x + float(k) * step, inner.y, step, inner.h };
}

bool KT_View_LayerSelector::selectEntryByName(const char* text)
{
    KT_ViewControl* pane = getPane(0);
    if (!pane || !text)
        return false;
    // The comparison is exact and case-sensitive, and the first of several layers with the same
    // name wins.
    for (int i = 0; i < pane->getNumLayers(); ++i) {
        const char* name = pane->getLayerName(i);
        if (name && std::strcmp(name, text) == 0) {
            // Converts the layer index to a parameter value: layer 2 with mMin 1 becomes 3.
            const float value = float(i) + mMin;
            debugPrint("%s set by name to %s", getName(), text);
            ParameterValueSet(0, &value);
            // Without a bound parameter nothing comes back through the port: the panes follow here.
            if (!mPorts[0].parameter)
                setParameterValue(0, &value);
            return true;
        }
    }
    return false;
}

// A usable parameter decides the layer itself, so the stored default view and its menu stay out of
// the way. A remapped one does not count, because its -1 refers to that default view.
bool KT_View_LayerSelector::usableParameter() { return mPorts[0].parameter && !mMinusOneRemapped; }

void KT_View_LayerSelector::applyLayer(int layer)
{
    // Panes come first and the parameter second, so a value returning through setParameterValue
    // finds pane 0 already on the layer. With no pane attached, nothing is written to the port.
    for (const auto& ref : mPanes)
        if (KT_ViewControl* p = ref.get()) {
            p->selectLayer(layer);
            if (mPorts[0].parameter) {
                const float value = float(layer) + mMin;
                ParameterValueSet(0, &value);
            }
        }
    invalidate();
}

void KT_View_LayerSelector::storeDefaultView()
{
    KT_ViewControl* pane = getPane(0);
    // The layer is remembered by name, so selectEntryByName finds it again even if its index has
    // changed. Without pane 0, or for a layer without a name, the stored preference stays as it
    // is.
    const char* name = pane ? pane->getLayerName(pane->getCurrentLayer()) : nullptr;
    if (name && mView)
        mView->setPreference(getName(), "default", name, 0, 0, true);
}

// Input -------------------------------------------------------------------------------------------

bool KT_View_LayerSelector::mouseDown(vec2 point, int modifiers)
{
    const float p = mVertical ? point.y : point.x;
    const float start = (mVertical ? mBounds.y : mBounds.x) + 1;
    const float length = (mVertical ? mBounds.h : mBounds.w) - 2;
    const std::vector<int> entries = getEntries();
    // Ends early on a strip too small to have an inside, which also keeps the division below from
    // dividing by zero.
    if (length <= 0 || entries.empty())
        return false;
    // Scales the distance along the strip to a position: 60 into a length of 100 with four entries
    // gives 2.4, position 2.
    const int k = int(std::trunc(float(entries.size()) * (p - start) / length));
    // The test against start is needed because truncation pulls small negative results up to 0: a
    // point 5 before the start gives -0.2 and would otherwise hit the first segment.
    const bool hit = p >= start && k >= 0 && k < int(entries.size());
    if (KT_ViewControl* pane = getPane(0)) {
        // With alwaysSyncToPrefs on there is no menu, as each click that gets past here stores the
        // view anyway.
        if ((modifiers & kModControl) && !usableParameter() && !mAlwaysSyncToPrefs) {
            if (!mView)
                return false;
            KT_Menu::Menu menu;
            menu.addAction(translate("Set as Default View"), true, [this] { storeDefaultView(); });
            return mView->showMenuAt(point, modifiers, std::move(menu)) != 0;
        }
        const bool taken = hit && entries[size_t(k)] < pane->getNumLayers();
        if (taken)
            applyLayer(entries[size_t(k)]);
        // Has to follow applyLayer, because storeDefaultView reads the layer pane 0 shows at that
        // moment.
        if (mAlwaysSyncToPrefs)
            storeDefaultView();
        // A click that switched the panes is the selector's own: it must not fall through to what lies below.
        return taken;
    }
    // Without a pane the click only writes the value, clamped to the range; mValue changes when
    // the value arrives in setParameterValue.
    if (mPorts[0].parameter && hit) {
        const float value = std::max(mMin, std::min(mMax, mMin + float(entries[size_t(k)])));
        ParameterValueSet(0, &value);
        return true;
    }
    return false;
}

void KT_View_LayerSelector::mouseWheel(float amount, int)
{
    KT_ViewControl* pane = getPane(0);
    if (!mScrolling || !pane || pane->getNumLayers() < 1)
        return;
    const int n = pane->getNumLayers();
    // Wraps at both ends: with three layers, up from 2 gives 3 and becomes 0, down from 0 gives -1
    // and becomes 2.
    int layer = pane->getCurrentLayer() + (amount > 0 ? 1 : -1);
    if (layer >= n)
        layer = 0;
    else if (layer < 0)
        layer = n - 1;
    applyLayer(layer);
}

// Panes and messages ------------------------------------------------------------------------------

void KT_View_LayerSelector::attachPane(KT_ViewControl* control, int index)
{
    // An index from 1 to 7 addresses its slot directly, and a null control empties that slot
    // alone. Without pane 0 the index is ignored and the control goes to the first free slot,
    // which is slot 0.
    if (index >= 1 && index < kMaxPanes && getPane(0)) {
        mPanes[size_t(index)].reset(control);
        return;
    }
    if (!control) {
        for (auto& ref : mPanes)
            ref.reset();
        invalidate();
        return;
    }
    // Attaching a control a second time detaches it, which makes the menu entry a toggle. The
    // other panes keep their slots, so taking out pane 0 puts the strip in parameter mode until
    // slot 0 is filled again.
    for (auto& ref : mPanes)
        if (ref.get() == control) {
            ref.reset();
            invalidate();
            return;
        }
    for (auto& ref : mPanes)
        if (!ref.get()) {
            ref.reset(control);
            if (mPorts[0].parameter) {
                // A pane added while a parameter is bound is brought to the parameter's layer. The
                // limit comes from pane 0, which is the new control itself if it took slot 0.
                const int layer = int(std::trunc(mValue - mMin + 0.5f));
                KT_ViewControl* first = getPane(0);
                if (layer != control->getCurrentLayer() && layer >= 0 && first && layer < first->getNumLayers())
                    control->selectLayer(layer);
            }
            return;
        }
    invalidate();
}

void KT_View_LayerSelector::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessagePreferencesChanged && getPane(0) && !usableParameter() && mView) {
        // Null data counts as 0. Any other number applies the stored view only with
        // alwaysSyncToPrefs on, so a layer chosen in the meantime is otherwise kept.
        const int openings = data ? *static_cast<const int*>(data) : 0;
        if (openings == 0 || mAlwaysSyncToPrefs)
            if (const char* stored = mView->getPreference(getName(), "default", 0))
                selectEntryByName(stored);
    } else if (message == kMessageLayerApplied && sender && sender == getPane(0)) {
        // A redraw is enough, since currentEntry asks the pane for its layer each time.
        invalidate();
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

// Menus and setup ---------------------------------------------------------------------------------

bool KT_View_LayerSelector::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // The false tells the base to add its items to the menu already begun rather than open its
    // own.
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int panes = mView->addSubMenu(0, "Attach Pane", nullptr, false);
    // The submenu's number travels with the message so that receivers can add their items to it.
    // handleMenuItem expects such an item to carry command 16 and the control in its data.
    sendMessage(kFlagControl, kMessageLayerMenu, panes, getPane(0));
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    constexpr int kCheck = KT_ViewMan::kFlagCheckable;
    const auto checked = [](bool on) { return kCheck | (on ? KT_ViewMan::kFlagChecked : 0); };
    mView->addMenuItem(0, kMenuScrolling, "scrolling", nullptr, checked(mScrolling), nullptr);
    mView->addMenuItem(0, kMenuVertical, "vertical", nullptr, checked(mVertical), nullptr);
    mView->addMenuItem(0, kMenuSkipSelected, "skip selected", nullptr, checked(mSkipSelected), nullptr);
    return endEditMenu(ownMenu);
}

bool KT_View_LayerSelector::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    const int command = item->id & 0xffff;
    // Shifting as unsigned keeps a set top bit from being spread as a sign. The id 0x20005 splits
    // into command 5 and value 2, which toggles vertical.
    const int value = int(unsigned(item->id) >> 16);
    if (menuTag == kEditMenuTag && command == kCommandSetting && value >= 1 && value <= 3) {
        bool& flag = value == 1 ? mSkipSelected : value == 2 ? mVertical : mScrolling;
        flag = !flag;
        return true;
    }
    if (menuTag == kEditMenuTag && command == kCommandAttach) {
        // The index -1 rules out direct slot access, so the choice attaches or detaches the
        // control. An item with null data detaches every pane.
        attachPane(static_cast<KT_ViewControl*>(item->data), -1);
        invalidate();
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

void KT_View_LayerSelector::outputProperties(std::FILE* file)
{
    KT_ViewControl::outputProperties(file);
    if (!file)
        return;
    // The slot number is written as the id, which setProperty passes back to attachPane as the
    // index.
    for (int k = 0; k < kMaxPanes; ++k)
        if (KT_ViewControl* pane = getPane(k))
            std::fprintf(file, "\nPROPERTY control='%s' name='clientpane' id='%d' value='%s'", getName(), k,
                pane->getName());
    // Each text closes the name's quote itself and opens the one for the id, so the format below
    // completes it to name='vertical' id='1' value='yes'. Changing either side alone breaks the
    // line.
    const std::pair<bool, const char*> flags[] = { { mSkipSelected, "skipselected' id='1" },
        { mVertical, "vertical' id='1" }, { mScrolling, "scrolling' id='1" },
        { mThroughMidiLearn, "throughMidiLearn' id='0" } };
    for (const auto& [on, text] : flags)
        if (on)
            std::fprintf(file, "\nPROPERTY control='%s' name='%s' value='yes'", getName(), text);
}

void KT_View_LayerSelector::setProperty(const char* name, int id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (!name)
        return;
    // Only the exact text "yes" switches a flag on; another text or null switches it off.
    const bool yes = value && std::strcmp(value, "yes") == 0;
    if (std::strcmp(name, "clientpane") == 0) {
        if (id < 0 || id >= kMaxPanes || !value)
            return;
        KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
        // The pane is looked up by name in the control tree, so it must exist before this property
        // is read. If it is not found, a console line is printed and the slots stay unchanged.
        auto* control = dynamic_cast<KT_ViewControl*>(root ? KT_GuiObject::findByName(root, value) : nullptr);
        if (!control) {
            KT_STD::consolePrintf("WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", getName(), value);
            return;
        }
        attachPane(control, id);
    } else if (std::strcmp(name, "skipselected") == 0) {
        mSkipSelected = yes;
    } else if (std::strcmp(name, "vertical") == 0) {
        mVertical = yes;
    } else if (std::strcmp(name, "scrolling") == 0) {
        mScrolling = yes;
    } else if (std::strcmp(name, "throughMidiLearn") == 0) {
        // The base's "YES" line comes first; the selector's own "yes" line then leaves the flag set.
        mThroughMidiLearn = yes || (value && std::strcmp(value, "YES") == 0);
    }
}

// Drawing -----------------------------------------------------------------------------------------

void KT_View_LayerSelector::draw(KT_Context* context)
{
    KT_ViewControl* pane = getPane(0);
    if (KT_Graphic* back = getGraphic(0))
        back->draw(context, mBounds, 1);
    if (KT_Colour* fill = getColour(kBackground)) {
        context->setColour(fill);
        context->fillRect(mBounds);
    }
    context->setFontSize(9);
    const bool valueMode = !pane && mPorts[0].parameter && !mValueNames.empty();
    // With neither a pane nor named values the list is empty and the strip shows just its
    // background, border and graphics.
    const std::vector<int> entries = pane || valueMode ? getEntries() : std::vector<int> {};
    const int current = currentEntry();
    // Segments and labels are drawn inside this branch, so without a border colour none of them
    // appear.
    if (KT_Colour* border = getColour(kBorder)) {
        context->setColour(border);
        context->strokeRect({ mBounds.x + 1.5f, mBounds.y + 1.5f, mBounds.w - 3, mBounds.h - 3 }, 1);
        KT_Colour* text = getColour(kText);
        KT_Colour* textHilite = getColour(kTextHilite);
        KT_Colour* hilite = getColour(kBackgroundHilite);
        for (size_t k = 0; k < entries.size(); ++k) {
            const int i = entries[k];
            const KT_Rect r = getSegmentRect(int(k));
            if (i == current) {
                if (hilite)
                    context->setColour(hilite);
                context->fillRect(r);
            }
            if (text) {
                context->setColour(i == current && textHilite ? textHilite : text);
                const char* label = pane ? pane->getLayerName(i)
                    : size_t(i) < mValueNames.size() ? mValueNames[size_t(i)].c_str()
                                                     : "";
                const KT_Rect raised { r.x, r.y - 2, r.w, r.h };
                context->drawText(label ? label : "", &raised, 1, 1);
            }
            context->setColour(border);
            if (mVertical)
                context->drawLine({ r.x, r.y }, { r.x + r.w, r.y }, 1);
            else
                context->drawLine({ r.x, r.y }, { r.x, r.y + r.h }, 1);
        }
    }
    if (KT_Graphic* fore = getGraphic(1)) {
        // The foreground graphic gets a position from 0 to 1: entry 1 of 5 gives 1/4. Taking at
        // least two entries keeps the divisor at 1 or more. Without a pane the unrounded value is
        // used, and with no parameter either the graphic rests at 0.5.
        const float steps = float(std::max(entryCount(), 2) - 1);
        const float at = pane ? float(current) / steps : mPorts[0].parameter ? (mValue - mMin) / steps : 0.5f;
        fore->draw(context, mBounds, at);
    }
}
