/*
 * Shows a row of buttons, one for each module group, and keeps the group list in a data parameter
 * of fixed size. A value arriving on port 0 is decoded and checked, replaces the list as a whole
 * and refreshes the buttons; an edit from a button's menu changes the list, encodes it and sends
 * it to the parameter. The buttons are created when the view is initialised, and each carries a
 * number that leads a click or menu back to its group. Selection belongs to the delegate, which is
 * asked for the selected modules and told when groups change.
 */
#include "KT_View_Groups.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_ControlHelpers.h"
#include "KT_Dialog.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_Layout.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_StateButton.h"
#include "KT_ViewMan.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace KT_View_Groups {

namespace {

constexpr int32_t kDataKinds[] = { KT_parameter::kKindData };
// The control's single port. The code below uses index 0 throughout, and the port takes data
// parameters only.
constexpr KT_PortDescriptor kPorts[] = { { 0, "Groups Description", 1, kDataKinds } };
// The order is fixed: three general colours, then background, frame and text for each group.
// styleButton computes its slots from this, so position 2 starts at 3 + 3 * 2 = 9, "Group 3
// Background". More groups would need more triples here.
constexpr char kColourNames[][32] = { "Background", "Frame", "Text", "Group 1 Background", "Group 1 Frame",
    "Group 1 Text", "Group 2 Background", "Group 2 Frame", "Group 2 Text", "Group 3 Background", "Group 3 Frame",
    "Group 3 Text", "Group 4 Background", "Group 4 Frame", "Group 4 Text" };
// kGroupColours is no colour itself but the index of the first group's triple, 3.
enum { kBackground, kFrame, kText, kGroupColours };
constexpr char kGraphicNames[][32] = { "Background" };
constexpr char kAlignHNames[][32] = { "left", "center", "right", "" };
constexpr char kAlignVNames[][32] = { "top", "center", "bottom", "" };
// The length of the CBOR data sits in the last four bytes of the block, not in front of the data.
constexpr size_t kLengthBytes = 4;
constexpr float kButtonHeight = 16;
// A group list nests three deep: the array, a group's map, its element array.
constexpr int kMaxDepth = 3;

const KT_View_Property::ItemName* items(const char (*names)[32])
{
    // As with any such cast, the rows must match ItemName in size and layout.
    return reinterpret_cast<const KT_View_Property::ItemName*>(names);
}

using json = nlohmann::json;

/** A first pass over the CBOR that only counts nesting, so the library's recursive reader never sees a
    value nested deeper than a group list can be. */
class DepthCheck : public nlohmann::json_sax<json> {
public:
    // Plain values and keys do not change the nesting, so their callbacks just let the parser go
    // on.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // Returning false stops the parser at once. The array, a group's map and its elements reach
    // depth 3; a list inside the elements would make it 4 and end the pass.
    bool start_object(std::size_t) override { return ++depth <= kMaxDepth; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --depth >= 0; }
    bool start_array(std::size_t) override { return ++depth <= kMaxDepth; }
    bool end_array() override { return --depth >= 0; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override
    {
        // Set for malformed data only. A failed pass with an empty error therefore means that the
        // depth limit was hit, and decodeGroups words its message by that.
        error = e.what();
        return false;
    }
    int depth = 0;
    std::string error;
};

// Accepts booleans and numbers and returns an int32_t. Whatever does not fit throws, and
// decodeGroups turns the exception into its error text.
int32_t readId(const json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    // Must come before the signed test: the library also counts unsigned numbers as integers, and
    // a huge one read as int64_t would turn negative and could slip past the range check.
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > uint64_t(INT32_MAX))
            throw std::out_of_range("group id out of range");
        return int32_t(value.get<uint64_t>());
    }
    if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX)
            throw std::out_of_range("group id out of range");
        return int32_t(v);
    }
    if (value.is_number_float()) {
        // Converting NaN or a value past the int range is undefined: such an id is refused.
        const double v = value.get<double>();
        // The limits lie one past the int range because the fraction is dropped afterwards:
        // 2147483647.5 is accepted and becomes 2147483647, while 2147483648.0 is refused.
        if (!std::isfinite(v) || v <= double(INT32_MIN) - 1 || v >= double(INT32_MAX) + 1)
            throw std::out_of_range("group id out of range");
        return int32_t(v);
    }
    throw std::invalid_argument("group id is not a number");
}

// Lowest byte first, so the bytes 2C 01 00 00 give 300. Reading byte by byte keeps the result
// independent of the machine's byte order and of the pointer's alignment.
uint32_t readLength(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

// Returns a block of exactly size bytes, or an empty vector when the groups do not fit. Even an
// empty list takes one byte of CBOR, so a written length is never 0 and decodeGroups can read 0 as
// nothing stored.
std::vector<uint8_t> encodeGroups(const std::vector<Group>& groups, size_t size)
{
    json array = json::array();
    for (const Group& g : groups) {
        json object = { { "id", g.id }, { "name", g.name } };
        // The key is left out for an empty group to save room; decodeGroups takes a missing key as
        // no elements.
        if (!g.elements.empty())
            object["elements"] = g.elements;
        array.push_back(std::move(object));
    }
    const std::vector<uint8_t> cbor = json::to_cbor(array);
    // The first test protects the second: with a size below 4 the unsigned subtraction would wrap
    // to a huge number and let anything through.
    if (size < kLengthBytes + 1 || cbor.size() > size - kLengthBytes)
        return {};
    // With a size of 1024 and 300 bytes of CBOR, the data fills 0 to 299, zeros run up to 1019 and
    // the length stands at 1020 to 1023.
    std::vector<uint8_t> block(size, 0);
    std::memcpy(block.data(), cbor.data(), cbor.size());
    const uint32_t length = uint32_t(cbor.size());
    for (size_t i = 0; i < kLengthBytes; ++i)
        block[size - kLengthBytes + i] = uint8_t(length >> (8 * i));
    return block;
}

// Has three outcomes: empty when nothing was stored, an error text, or the groups. The caller must
// pass at least four readable bytes, because the length is read from the end before anything is
// checked.
Decoded decodeGroups(const uint8_t* data, size_t size)
{
    Decoded result;
    const uint32_t length = readLength(data + size - kLengthBytes);
    if (length == 0) {
        result.empty = true;
        return result;
    }
    // Never look outside the stored bytes: a length past its room is no value at all.
    if (length > size - kLengthBytes) {
        result.error = fmt::format("stored length {} exceeds {} bytes", length, size - kLengthBytes);
        return result;
    }
    const uint8_t* first = data;
    const uint8_t* last = data + length;
    DepthCheck check;
    // This pass must come before from_cbor, which builds the values recursively. Both are strict,
    // so the CBOR value has to end exactly at the stored length.
    if (!json::sax_parse(first, last, &check, json::input_format_t::cbor, true)) {
        result.error = check.error.empty() ? std::string("groups nested too deeply") : check.error;
        return result;
    }
    try {
        const json array = json::from_cbor(first, last, true, true, json::cbor_tag_handler_t::error);
        if (!array.is_array())
            throw std::invalid_argument("groups are not an array");
        for (const json& object : array) {
            Group g;
            // A missing "id" or "name", or a value of the wrong type, throws and so rejects the
            // whole list.
            g.id = readId(object.at("id"));
            g.name = object.at("name").get<std::string>();
            if (object.contains("elements"))
                g.elements = object.at("elements").get<std::vector<std::string>>();
            result.groups.push_back(std::move(g));
        }
    } catch (const std::exception& e) {
        // Drops the groups already read, so an error in the third one does not leave a list of two
        // behind.
        result.groups.clear();
        result.error = e.what();
    }
    return result;
}

// The control ---------------------------------------------------------------------------------------------

Control::Control(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    setDefaultName(kTypeName);
    mCreator = &KT_EditorControlSetup::create<Control>;
    initSlots(KT_EditorControlSetup::descriptor(kPorts, kColourNames, kGraphicNames));
    // Gives each group an id equal to its position, which the button menus rely on. The number
    // created here is also the number setParameterValue insists on.
    for (int i = 0; i < kNumGroups; ++i)
        groups.push_back({ i, fmt::format("Group {}", i), {} });
}

void Control::registerType()
{
    KT_BuiltinControls::bind(
        kTypeName, &KT_EditorControlSetup::create<Control>, int(sizeof(Control)), 200, 100, 0x1700, 1);
}

int Control::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const P own[] = {
        propertyRecord("Button Text Margin H", P::kFloat, &buttonTextMarginH, 0, 99, 4, 1),
        propertyRecord("Button Text Margin V", P::kFloat, &buttonTextMarginV, 0, 99, 4, 1),
        propertyRecord("Line Height", P::kFloat, &lineHeight, 0, 500, 16, 1),
        propertyRecord("Buttons Spacing", P::kFloat, &buttonsSpacing, 0, 99, 8, 1),
        propertyRecord("Buttons Margin H", P::kFloat, &buttonsMarginH, 0, 99, 4, 1),
        propertyRecord("Buttons Margin V", P::kFloat, &buttonsMarginV, 0, 99, 4, 1),
        propertyRecord("Buttons Align H", P::kInt, &buttonsAlignH, 0, 2, 0, 1, items(kAlignHNames)),
        propertyRecord("Buttons Align V", P::kInt, &buttonsAlignV, 0, 2, 1, 1, items(kAlignVNames)),
    };
    // The font properties come first and fill part of the records; the control's own follow behind
    // them with the capacity that is left. The result counts both.
    const int first = KT_FontControl::getProperties(records, capacity);
    return first + copyProperties(records + first, capacity - first, own, int(std::size(own)));
}

void Control::setProperty(const char* name, int id, const char* value)
{
    // The base class stores the value first, so that the layout below already sees a new margin.
    // Outside editing the row is placed by createButtons.
    KT_FontControl::setProperty(name, id, value);
    if (getEditState() != 0)
        layoutButtons();
}

void Control::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // The buttons are made before the base class handles the message, so the row already exists by
    // then.
    if (message == kMessageViewInitialized)
        createButtons();
    KT_FontControl::receiveMessage(sender, message, value, data);
}

// Engine values -----------------------------------------------------------------------------------------

void Control::logParameterError(const std::string& what) const
{
    // The text goes in as an argument to "%s", since it can quote stored data and a percent sign
    // in it must not be read as a format.
    debugPrint(KT_LogLevel::warning, "%s", fmt::format("KT_View_Groups::Control::setParameterValue({}) error: '{}'", 0, what).c_str());
}

// Replaces the groups only when the whole value is sound and has the expected number of them. In
// the other cases the present groups stay, and a bad value is logged.
void Control::setParameterValue(int port, const void* value)
{
    const KT_parameter* p = port == 0 ? mPorts[0].parameter : nullptr;
    if (!p || !value)
        return;
    const double max = std::isfinite(p->max) ? double(p->max) : 0.0;
    // The parameter's maximum is the size of its block in bytes. It is compared as a double before
    // the conversion, because converting a negative or infinite value to size_t is undefined. The
    // least useful size is 5: one byte of CBOR and four of length.
    const size_t size = max >= double(kLengthBytes + 1) ? size_t(max) : 0;
    if (size == 0)
        return;
    Decoded decoded = decodeGroups(static_cast<const uint8_t*>(value), size);
    if (decoded.empty)
        return;
    if (!decoded.error.empty()) {
        logParameterError(decoded.error);
        return;
    }
    // The buttons and their menus index the list by position, so a shorter one would leave them
    // pointing past its end.
    if (decoded.groups.size() != groups.size()) {
        debugPrint(KT_LogLevel::warning, "%s",
            fmt::format(
                "KT_View_Groups::Control::setParameterValue({}) error: groups count differs from installed groups", 0)
                .c_str());
        return;
    }
    groups = std::move(decoded.groups);
    updateButtons();
}

// Returns true once the value has been handed on, and false without a parameter or when the groups
// cannot be encoded.
bool Control::groupsToAudioMan()
{
    const KT_parameter* p = mPorts[0].parameter;
    if (!p)
        return false;
    const double max = std::isfinite(p->max) ? double(p->max) : 0.0;
    // The size must come from the same maximum as in setParameterValue, or the length would be
    // looked for in the wrong place. Sizes too small to use are left for encodeGroups to refuse.
    const size_t size = max > 0 ? size_t(max) : 0;
    std::vector<uint8_t> block;
    try {
        block = encodeGroups(groups, size);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::warning, "%s", fmt::format("KT_View_Groups::Control::groupsToAudioMan() error: '{}'", e.what()).c_str());
        return false;
    }
    if (block.empty()) {
        debugPrint(KT_LogLevel::error, "KT_View_Groups::Control::groupsToAudioMan(): data too large, will not store");
        return false;
    }
    // The block is freed on return, so the bytes must have been taken over by the end of this
    // call.
    ParameterValueSet(0, block.data());
    return true;
}

// Takes the module out of every group that lists it, then writes the parameter once, and only if
// something was removed.
void Control::removeModuleFromGroups(const std::string& name)
{
    bool changed = false;
    for (Group& g : groups) {
        const auto before = g.elements.size();
        std::erase(g.elements, name);
        changed |= g.elements.size() != before;
    }
    if (changed)
        groupsToAudioMan();
}

// An unknown id throws instead of answering false, so a caller must be ready for that or pass an
// existing id.
bool Control::isModuleInGroup(int id, const std::string& name) const
{
    for (const Group& g : groups)
        if (g.id == id)
            return std::find(g.elements.begin(), g.elements.end(), name) != g.elements.end();
    throw std::runtime_error("Group not found");
}

// Buttons -----------------------------------------------------------------------------------------------

KT_Layout::LineFlow* Control::getLineFlow() const
{
    // Relies on the row being the first child. Another control placed in front of it would make
    // this return null, and layout and updates would then do nothing.
    return dynamic_cast<KT_Layout::LineFlow*>(firstChildControl());
}

void Control::createButtons()
{
    // A second initialisation replaces the old row instead of adding another. The row is taken out
    // of the tree before it is deleted, so the tree keeps no pointer to it.
    if (KT_ViewControl* old = firstChildControl()) {
        old->remove();
        delete old;
    }
    auto* flow = new KT_Layout::LineFlow(mView, &mBounds);
    flow->setEditState(0);
    flow->setName(std::string(getName()) + "-LineFlow");
    flow->itemSpacing = buttonsSpacing;
    flow->lineHeight = lineHeight;
    flow->alignLine = buttonsAlignH;
    flow->alignItemV = buttonsAlignV;
    // The row has to be added first, because layoutButtons finds it through getLineFlow.
    addControl(flow, -1, false);
    layoutButtons();
    for (int i = 0; i < kNumGroups; ++i) {
        const KT_Rect zero {};
        auto* button = new KT_StateButton::Control(mView, &zero);
        button->setEditState(0);
        // This number is how clicks, menus and updates find the button's group.
        button->setUserData(kIdKey, i);
        button->text = groups[size_t(i)].name;
        styleButton(button, i);
        // State 1 is the look of an empty group; updateButtons switches to 0 once a group has
        // elements.
        button->setState(1);
        flow->addControl(button, -1, false);
        // Has to follow styleButton, which sets the font and margins that the width depends on.
        // The button starts from an empty rectangle and has no useful width until now.
        button->sizeToText(mView ? mView->getContext() : nullptr);
    }
    flow->setEditFlags(false, true, false);
}

void Control::styleButton(KT_StateButton::Control* button, int position)
{
    const int slot = kGroupColours + 3 * position;
    // A group without a text colour of its own uses the general one.
    KT_Colour* text = getColour(slot + 2) ? getColour(slot + 2) : getColour(kText);
    button->setNumStates(2);
    button->setStateColour(0, KT_StateButton::State::kBackground, getColour(slot));
    button->setStateColour(0, KT_StateButton::State::kFrame, getColour(slot + 1));
    button->setStateColour(0, KT_StateButton::State::kText, text);
    button->setStateColour(1, KT_StateButton::State::kBackground, getColour(slot));
    // State 1 has no frame, so the frame is what sets a filled group apart from an empty one.
    button->setStateColour(1, KT_StateButton::State::kFrame, nullptr);
    button->setStateColour(1, KT_StateButton::State::kText, text);
    button->marginX = buttonTextMarginH;
    button->marginY = buttonTextMarginV;
    copyFontSettings(button);
    // Fixes the height and keeps the width, which sizeToText sets from the text.
    button->resizeInPlace(button->getPosition()->w, kButtonHeight);
    button->menuDelegate = this;
    button->mouseDelegate = this;
}

void Control::layoutButtons()
{
    // Insets the row by its margins on both sides: bounds of 200 by 24 with margins of 4 leave 192
    // by 16.
    if (KT_Layout::LineFlow* flow = getLineFlow())
        KT_Layout::Base::place(flow, mBounds.x + buttonsMarginH, mBounds.y + buttonsMarginV,
            mBounds.w - 2 * buttonsMarginH, mBounds.h - 2 * buttonsMarginV);
}

// Returns null when no button has the id or there is no row. Buttons without the number are passed
// over; a number of another type can throw, which updateButtons catches.
KT_StateButton::Control* Control::findButton(KT_Layout::LineFlow* flow, int id)
{
    for (KT_ViewControl* c = flow ? flow->firstChildControl() : nullptr; c; c = c->nextControl()) {
        auto* button = dynamic_cast<KT_StateButton::Control*>(c);
        if (!button || !button->hasUserData(kIdKey))
            continue;
        if (button->getUserData<int>(kIdKey) == id)
            return button;
    }
    return nullptr;
}

void Control::updateButtons()
{
    // A value can arrive before the buttons exist. The groups are kept, and createButtons takes
    // their names from there.
    KT_Layout::LineFlow* flow = getLineFlow();
    if (!flow)
        return;
    for (const Group& g : groups) {
        KT_StateButton::Control* button = nullptr;
        try {
            button = findButton(flow, g.id);
        } catch (const std::exception& e) {
            // A button whose "ID" is not a number is skipped, never unwinding out of an update.
            debugPrint(KT_LogLevel::warning, "%s", fmt::format("KT_View_Groups::Control::updateButtons error: '{}'", e.what()).c_str());
        }
        if (!button)
            continue;
        if (button->text != g.name) {
            button->text = g.name;
            button->sizeToText(mView ? mView->getContext() : nullptr);
        }
        button->setState(g.elements.empty() ? 1 : 0);
    }
    // Changed names can change widths, so the row is marked here and laid out in the next
    // paintTree, where a drawing context is at hand.
    flow->setNeedsLayout();
    invalidate();
}

// Mouse and menu ----------------------------------------------------------------------------------------

bool Control::mouseDelegate_mouseDown(KT_ViewControl* control, vec2, int)
{
    auto* button = dynamic_cast<KT_StateButton::Control*>(control);
    const int* id = button ? button->userValue<int>(kIdKey) : nullptr;
    if (!id || !delegate)
        return false;
    // A click toggles: on the selected group it clears the selection, on another it selects that
    // one. Without a number or a delegate the click is left unhandled.
    if (delegate->getSelectedGroup() == *id)
        delegate->clearGroupSelection();
    else
        delegate->selectGroup(*id);
    return true;
}

int Control::menuDelegate_performMenu(KT_ViewControl* control, vec2 point, int modifiers)
{
    auto* button = dynamic_cast<KT_StateButton::Control*>(control);
    const int* idValue = button ? button->userValue<int>(kIdKey) : nullptr;
    // The number is used as an index into the groups here, whereas updateButtons matches it with a
    // group's id. The two agree as long as ids equal positions, as the constructor sets them.
    if (!idValue || !delegate || !mView || *idValue < 0 || *idValue >= int(groups.size()))
        return 0;
    const int i = *idValue;
    KT_Menu::Menu menu(mView);
    // The actions capture the index by value, as the local variables may be gone when they run,
    // and they test the delegate again for the same reason.
    KT_Menu::Action* set = menu.addAction("Set To Selected Modules", [this, i] {
        if (!delegate)
            return;
        groups[size_t(i)].elements = delegate->getSelectedModules();
        groupsToAudioMan();
        delegate->groupsChanged();
        // Selecting comes last, so that the delegate already knows the new elements when it shows
        // the group.
        delegate->selectGroup(i);
    });
    // Disabled without a selection, so this entry is not a second way to clear a group.
    set->setEnabled(!delegate->getSelectedModules().empty());
    KT_Menu::Action* clear = menu.addAction("Clear Group", [this, i] {
        groups[size_t(i)].elements.clear();
        groupsToAudioMan();
        if (delegate)
            delegate->groupsChanged();
    });
    clear->setEnabled(!groups[size_t(i)].elements.empty());
    menu.addSeparator();
    menu.addAction("Rename Group...", [this, i] {
        // The dialog may answer after the view is gone: the callback holds a reference, not the view.
        KT_ControlRef<Control> self(this);
        mView->showDialog(kRenameDialog,
            [self, i](const std::string& pressed, const KT_Dialog::Values& results) {
                Control* view = self.get();
                // Answers only to "Rename"; another button, or a view that has gone, changes
                // nothing.
                if (!view || pressed != "Rename")
                    return;
                const auto name = results.find("NameText");
                if (name == results.end()) {
                    debugPrint("KT_View_Groups: the rename dialog answered no name; the group keeps its own");
                    return;
                }
                view->groups[size_t(i)].name = name->second;
                view->groupsToAudioMan();
                if (view->delegate)
                    view->delegate->groupsChanged();
            },
            { { "NameText", groups[size_t(i)].name }, { "NameSize", "20" } });
    });
    // The low byte of the menu's result moves up to bits 8 to 15 and kTaken is added below: a
    // result of 3 gives 0x300 | kTaken.
    const int result = mView->showMenuAt(point, modifiers, std::move(menu));
    return (result & 0xff) << 8 | kTaken;
}

// Drawing -----------------------------------------------------------------------------------------------

void Control::draw(KT_Context* context)
{
    // A background picture takes the place of the background colour. The frame is drawn after
    // either, so it stays on top.
    if (KT_Graphic* background = getGraphic(0))
        background->drawFrame(context, mBounds, 0, 0, 1, 0, 1);
    else if (KT_Colour* fill = getColour(kBackground)) {
        context->setColour(fill);
        context->fillRect(mBounds);
    }
    if (KT_Colour* frame = getColour(kFrame)) {
        context->setColour(frame);
        context->strokeRect(mBounds, 1);
    }
}

void Control::paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
    bool withSiblings)
{
    if (isVisible(false)) {
        context->setFont(nullptr);
        KT_Layout::LineFlow* flow = getLineFlow();
        // The row must be laid out before the base class paints it, or the buttons would appear at
        // their old places. While editing, this happens at every paint, so changes show without a
        // mark.
        if (flow && (flow->needsLayout() || getEditState() != 0))
            flow->layout(context, clip);
    }
    KT_FontControl::paintTree(context, clip, drawSelf, drawOverlays, withSiblings);
}

} // namespace KT_View_Groups
