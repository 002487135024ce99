// The module groups view: the stored form (CBOR, zeros, the length at the end) written and read back,
// damaged values refused whole, the buttons built from the groups, presses and the context menu driving a
// test grid, and the rename dialog.

#include "KT_View_Groups.h"

#include "KT_Layout.h"
#include "KT_RecordingContext.h"
#include "KT_StateButton.h"
#include "KT_parameter.h"

#include "ViewFixture.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <optional>

using KT_View_Groups::Group;

namespace {

// SetUp gives this id to the linked parameter and StoreInterface filters on it, so a store is only
// counted while the two agree.
constexpr int kGroupsId = 7101;
// Whole block, length field included: 1020 bytes of room for the encoding and 4 for its length.
constexpr size_t kSize = 1024;

/** Keeps what the view sends for the groups parameter, as the engine would. */
class StoreInterface : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    // Writes for any other id still go to the base interface, so only writes of the groups value
    // raise the count.
    void view_setParameter(int id, const void* value) override
    {
        if (id != kGroupsId)
            return KT_Headless_View_Interface::view_setParameter(id, value);
        const auto* bytes = static_cast<const uint8_t*>(value);
        // Takes a full kSize bytes whatever the encoding's length, since the call passes a bare
        // pointer; the sender must hand over a block at least that large. Only the latest value is
        // kept, while the count goes on rising.
        stored.assign(bytes, bytes + kSize);
        ++stores;
    }
    std::vector<uint8_t> stored;
    int stores = 0;
};

// Records the calls that change something, in order, and remembers the selection. The two getters
// log nothing, so expected logs list only changes and selections.
class TestGrid : public KT_View_Groups::Delegate {
public:
    void groupsChanged() override { log.push_back("changed"); }
    const std::vector<std::string>& getSelectedModules() override { return selection; }
    void selectGroup(int index) override
    {
        log.push_back("select " + std::to_string(index));
        // Remembered so that getSelectedGroup answers truthfully on the next press; a second press
        // on the same button ends the selection only because of this.
        selected = index;
    }
    void clearGroupSelection() override
    {
        log.push_back("clear");
        selected.reset();
    }
    std::optional<int> getSelectedGroup() override { return selected; }

    std::vector<std::string> selection;
    std::optional<int> selected;
    std::vector<std::string> log;
};

// One group with elements and three without, which covers both stored shapes. Each id equals its
// index, so button ids and vector indexes can be used alike.
std::vector<Group> fourGroups()
{
    return { { 0, "Drums", { "Osc1", "Filt" } }, { 1, "Group 1", {} }, { 2, "Group 2", {} }, { 3, "Group 3", {} } };
}

// Builds a block by hand: encoding first, zeros after it, length in the last four bytes. The
// length is written as given and never compared with the encoding, which lets a case lie about it.
// For { 0xFF } with length 1 and 1024 bytes, byte 0 is 0xFF, bytes 1 to 1019 are zero and the
// length starts at byte 1020. The size must be at least 4, because size - 4 is unsigned.
std::vector<uint8_t> withLength(std::vector<uint8_t> cbor, uint32_t length, size_t size = kSize)
{
    std::vector<uint8_t> block(size, 0);
    if (!cbor.empty())
        std::memcpy(block.data(), cbor.data(), std::min(cbor.size(), size - 4));
    std::memcpy(block.data() + size - 4, &length, 4);
    return block;
}

// The well-formed counterpart: the length is the true one, so a refusal of such a block comes from
// its content.
std::vector<uint8_t> stored(const nlohmann::json& value, size_t size = kSize)
{
    const auto cbor = nlohmann::json::to_cbor(value);
    return withLength(cbor, uint32_t(cbor.size()), size);
}

// The first id is passed as JSON so that a case can put a NaN, a text or a boolean there. No group
// has an elements key, which a reader has to accept as an empty group.
nlohmann::json groupsJson(nlohmann::json id0 = 0)
{
    return nlohmann::json::array({ { { "id", id0 }, { "name", "A" } }, { { "id", 1 }, { "name", "B" } },
        { { "id", 2 }, { "name", "C" } }, { { "id", 3 }, { "name", "D" } } });
}

class GroupsViews : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The manager is built on a raw interface pointer, so the old one goes before its
        // interface is replaced below.
        viewMan.reset();
        auto vi = std::make_unique<StoreInterface>(engine.get());
        // Taken before the move, which empties vi. The fixture's viewInterface owns the object;
        // this pointer only reads the counts.
        store = vi.get();
        viewInterface = std::move(vi);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        viewMan->setContext(&context);
        root = make({ 0, 0, 600, 200 });
        view = place<KT_View_Groups::Control>({ 10, 10, 300, 40 }, root);
        parameter.ParamID = kGroupsId;
        view->getPort(0)->parameter = &parameter;
        view->delegate = &grid;
        // The view builds its buttons on this message. Parameter and delegate are linked first, so
        // the view is complete when the tests start.
        view->receiveMessage(nullptr, KT_View_Groups::Control::kMessageViewInitialized, 0, nullptr);
    }
    void TearDown() override
    {
        // The context is a member of this class and is destroyed before the base fixture's
        // members, so the manager must let go of it here.
        viewMan->setContext(nullptr);
        ViewFixture::TearDown();
    }
    // Looked up anew on each call, because a rebuild replaces the buttons and a kept pointer would
    // go stale.
    KT_StateButton::Control* button(int id) { return KT_View_Groups::Control::findButton(view->getLineFlow(), id); }
    // A press with the control modifier opens the menu. The entries returned are those shown at
    // opening, so their flags tell the state before the chosen entry ran. Without a choice the
    // menu is only listed.
    std::vector<std::pair<std::string, int>> contextMenu(int id, const char* choose = nullptr)
    {
        return menuOf([&] { button(id)->mouseDown({ 1, 1 }, KT_ViewControl::kModControl); }, choose);
    }
    // A missing entry records a failure as well as returning false; otherwise a misspelt text
    // would satisfy EXPECT_FALSE.
    static bool enabled(const std::vector<std::pair<std::string, int>>& menu, const std::string& text)
    {
        for (const auto& [t, flags] : menu)
            if (t == text)
                return (flags & KT_ViewMan::kFlagDisabled) == 0;
        ADD_FAILURE() << "no entry " << text;
        return false;
    }

    // The parameter's max tells the view how large the stored block is. It has to match the kSize
    // that StoreInterface copies and the size of the blocks passed to setParameterValue, which
    // gets no size of its own.
    KT_parameter parameter { "Groups", "Groups", KT_parameter::kKindData, 0, 0, float(kSize), 0 };
    KT_RecordingContext context;
    StoreInterface* store = nullptr;
    TestControl* root = nullptr;
    KT_View_Groups::Control* view = nullptr;
    TestGrid grid;
};

} // namespace

TEST(GroupsStoredForm, OneFullAndThreeEmptyGroupsEncodeAsTheKeysInByteOrder)
{
    const auto block = KT_View_Groups::encodeGroups(fourGroups(), kSize);
    ASSERT_EQ(block.size(), kSize);
    uint32_t length = 0;
    std::memcpy(&length, block.data() + kSize - 4, 4);
    // Parses exactly length bytes. The zeros behind them would count as trailing data and make
    // from_cbor throw.
    const auto value = nlohmann::json::from_cbor(block.begin(), block.begin() + length);
    ASSERT_EQ(value.size(), 4u);
    std::vector<std::string> keys;
    for (const auto& [key, v] : value[0].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "elements", "id", "name" }));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(value[i].size(), 2u) << "an empty group has no elements key";
    // The gap between the encoding and its length must be all zeros, not leftovers.
    EXPECT_TRUE(std::all_of(block.begin() + length, block.end() - 4, [](uint8_t b) { return b == 0; }));
}

TEST(GroupsStoredForm, AThreeHundredByteEncodingEndsWithItsLengthAndReadsBackEqual)
{
    // Lengthen one name until the encoding is exactly 300 bytes.
    auto groups = fourGroups();
    std::vector<uint8_t> block;
    // Each round adds one letter. The other bytes come to 83 and the name's head takes 2, so 215
    // letters give 83 + 2 + 215 = 300. If 300 were never hit, the loop would end at its size limit
    // and the check below would fail.
    for (groups[1].name.clear(); groups[1].name.size() < 300; groups[1].name += 'x') {
        block = KT_View_Groups::encodeGroups(groups, kSize);
        // 300 is 0x012C, stored low byte first: 0x2C, then 0x01.
        if (block.end()[-4] == 0x2C && block.end()[-3] == 0x01)
            break;
    }
    EXPECT_EQ(std::vector<uint8_t>(block.end() - 4, block.end()), (std::vector<uint8_t> { 0x2C, 0x01, 0x00, 0x00 }));
    const auto decoded = KT_View_Groups::decodeGroups(block.data(), block.size());
    EXPECT_TRUE(decoded.error.empty()) << decoded.error;
    EXPECT_EQ(decoded.groups, groups);
}

// The four groups need 91 bytes. A block of 20 leaves 16 for them and a block of 4 leaves none;
// both give an empty vector, not a cut encoding.
TEST(GroupsStoredForm, AnEncodingThatDoesNotFitIsNotMade)
{
    EXPECT_TRUE(KT_View_Groups::encodeGroups(fourGroups(), 20).empty());
    EXPECT_TRUE(KT_View_Groups::encodeGroups(fourGroups(), 4).empty());
}

TEST(GroupsStoredForm, DamagedValuesAreRefusedAndReadWithinTheirBytes)
{
    const auto good = nlohmann::json::to_cbor(groupsJson());
    auto trailing = good;
    // A zero byte is a valid CBOR number by itself, so only a check that the value ends at the
    // length can refuse this.
    trailing.push_back(0x00);
    auto tagged = std::vector<uint8_t> { 0xC1 }; // tag 1 around the array
    tagged.insert(tagged.end(), good.begin(), good.end());
    std::vector<uint8_t> deep(200, 0x81); // arrays of one element, 200 deep
    deep.push_back(0x00);
    auto noName = groupsJson();
    noName[2].erase("name");
    auto badElements = groupsJson();
    badElements[1]["elements"] = { 1, 2 };
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    // The room is 1020 bytes, so a length of kSize - 3 = 1021 is the first that is too long, and
    // 0xFFFFFFFF is -1 when read as signed. The ids 1e12 and 2^40 are valid numbers that do not
    // fit an int.
    const Case cases[] = {
        { "trailing byte", withLength(trailing, uint32_t(trailing.size())) },
        { "tag", withLength(tagged, uint32_t(tagged.size())) },
        { "deep nesting", withLength(deep, uint32_t(deep.size())) },
        { "truncated", withLength(good, uint32_t(good.size() - 3)) },
        { "not cbor", withLength({ 0xFF, 0xFF, 0xFF }, 3) },
        { "length beyond the room", withLength(good, uint32_t(kSize - 3)) },
        { "negative length", withLength(good, 0xFFFFFFFFu) },
        { "missing name", stored(noName) },
        { "elements not strings", stored(badElements) },
        { "NaN id", stored(groupsJson(std::nan(""))) },
        { "huge id", stored(groupsJson(1e12)) },
        { "id past int", stored(groupsJson(uint64_t(1) << 40)) },
        { "text id", stored(groupsJson("0")) },
        { "not an array", stored(nlohmann::json { { "id", 0 } }) },
    };
    // A refusal must give both an error text and no groups, so a caller never sees a partly read
    // list.
    for (const Case& c : cases) {
        const auto decoded = KT_View_Groups::decodeGroups(c.block.data(), c.block.size());
        EXPECT_FALSE(decoded.error.empty()) << c.what;
        EXPECT_TRUE(decoded.groups.empty()) << c.what;
    }
    // A boolean id and a float id read as numbers.
    auto decoded = KT_View_Groups::decodeGroups(stored(groupsJson(true)).data(), kSize);
    EXPECT_TRUE(decoded.error.empty()) << decoded.error;
    EXPECT_EQ(decoded.groups.at(0).id, 1);
    // The fraction is cut off, not rounded: 2.75 reads as 2. The temporary block lives until the
    // end of the statement, so its pointer holds for the call.
    decoded = KT_View_Groups::decodeGroups(stored(groupsJson(2.75)).data(), kSize);
    EXPECT_EQ(decoded.groups.at(0).id, 2);
}

// Flips each of the 2048 bits of a 256-byte block in turn, the length field included. The result
// is ignored because some flips, such as one in a letter of a name, can still leave a readable
// value.
TEST(GroupsStoredForm, BitFlippedValuesNeverReadOutsideTheirBytes)
{
    const auto good = KT_View_Groups::encodeGroups(fourGroups(), 256);
    for (size_t byte = 0; byte < good.size(); ++byte)
        for (int bit = 0; bit < 8; ++bit) {
            auto damaged = good;
            damaged[byte] ^= uint8_t(1 << bit);
            // Exact-size copies let the sanitizer see any read past the value.
            std::vector<uint8_t> exact(damaged);
            (void)KT_View_Groups::decodeGroups(exact.data(), exact.size());
        }
}

TEST_F(GroupsViews, BeforeAnyValueTheDefaultGroupsShowAsEmpty)
{
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(button(i), nullptr);
        EXPECT_EQ(button(i)->text, "Group " + std::to_string(i));
        // State 1 marks a group without elements, state 0 one that has some.
        EXPECT_EQ(button(i)->getState(), 1);
        EXPECT_EQ(button(i)->getPosition()->h, 16);
    }
    EXPECT_EQ(std::string(view->getLineFlow()->getName()), std::string(view->getName()) + "-LineFlow");
}

TEST_F(GroupsViews, AStoredValueRenamesTheButtonsAndSetsTheirStates)
{
    const auto block = KT_View_Groups::encodeGroups(fourGroups(), kSize);
    view->setParameterValue(0, block.data());
    EXPECT_EQ(button(0)->text, "Drums");
    EXPECT_EQ(button(0)->getState(), 0);
    EXPECT_EQ(button(1)->getState(), 1);
}

TEST_F(GroupsViews, RefusedValuesAreLoggedAndChangeNothing)
{
    view->setParameterValue(0, KT_View_Groups::encodeGroups(fourGroups(), kSize).data());
    // A copy, not a reference, so later changes to the view's list would show up as a difference.
    const auto before = view->getGroups();
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        const char* logged;
    };
    // An all-zero block has length 0 and counts as no value yet: it is ignored without a log line,
    // which the null text stands for. The texts ending in a quote stop where the decoder's own
    // message begins.
    const Case cases[] = {
        { "never written", std::vector<uint8_t>(kSize, 0), nullptr },
        { "three groups", stored(nlohmann::json::array({ { { "id", 0 }, { "name", "A" } } })),
            "KT_View_Groups::Control::setParameterValue(0) error: groups count differs from installed groups" },
        { "bad cbor", withLength({ 0xFF }, 1), "KT_View_Groups::Control::setParameterValue(0) error: '" },
        { "length beyond the room", withLength({}, uint32_t(kSize)),
            "KT_View_Groups::Control::setParameterValue(0) error: '" },
    };
    for (const Case& c : cases) {
        LogCapture log;
        view->setParameterValue(0, c.block.data());
        const std::string text = log.take();
        if (c.logged)
            EXPECT_NE(text.find(c.logged), std::string::npos) << c.what << ": " << text;
        else
            EXPECT_EQ(text, "") << c.what;
        EXPECT_EQ(view->getGroups(), before) << c.what;
    }
}

TEST_F(GroupsViews, AnEncodingThatDoesNotFitIsLoggedAndNotStored)
{
    // Leaves 20 bytes for the encoding, too few for four groups with names.
    parameter.max = 24;
    view->editGroups()[0].elements = { "Osc1" };
    LogCapture log;
    EXPECT_FALSE(view->groupsToAudioMan());
    EXPECT_NE(log.take().find("KT_View_Groups::Control::groupsToAudioMan(): data too large, will not store"),
        std::string::npos);
    EXPECT_EQ(store->stores, 0);
}

TEST_F(GroupsViews, PressesSelectAGroupOrEndItsSelection)
{
    EXPECT_TRUE(button(2)->mouseDown({ 1, 1 }, 0));
    EXPECT_TRUE(button(2)->mouseDown({ 1, 1 }, 0));
    EXPECT_TRUE(button(1)->mouseDown({ 1, 1 }, 0));
    EXPECT_TRUE(button(3)->mouseDown({ 1, 1 }, 0));
    // The second press on 2 clears because 2 is selected. Going from 1 to 3 logs no clear in
    // between: a new selection simply replaces the old one.
    EXPECT_EQ(grid.log, (std::vector<std::string> { "select 2", "clear", "select 1", "select 3" }));
    view->delegate = nullptr;
    EXPECT_FALSE(button(1)->mouseDown({ 1, 1 }, 0));
    EXPECT_TRUE(contextMenu(1).empty()) << "no grid linked: no menu";
}

TEST_F(GroupsViews, SetToSelectedModulesStoresThenSelectsTheGroup)
{
    auto menu = contextMenu(2);
    EXPECT_FALSE(enabled(menu, "Set To Selected Modules"));
    EXPECT_FALSE(enabled(menu, "Clear Group"));
    EXPECT_TRUE(enabled(menu, "Rename Group..."));

    // The repeated name is deliberate: the group takes the selection as it is, order and
    // duplicates included.
    grid.selection = { "Osc1", "Filt", "Osc1" };
    contextMenu(2, "Set To Selected Modules");
    EXPECT_EQ(store->stores, 1);
    EXPECT_EQ(view->getGroups()[2].elements, grid.selection);
    EXPECT_EQ(button(2)->getState(), 0);
    // The grid hears of the change before the group is selected, so it can already work with the
    // new elements.
    EXPECT_EQ(grid.log, (std::vector<std::string> { "changed", "select 2" }));
    const auto decoded = KT_View_Groups::decodeGroups(store->stored.data(), store->stored.size());
    EXPECT_EQ(decoded.groups, view->getGroups()) << "the list follows the stored value";

    // The menu was filled before the choice ran, so Clear Group shows as enabled here although the
    // group is empty afterwards.
    menu = contextMenu(2, "Clear Group");
    EXPECT_TRUE(enabled(menu, "Clear Group"));
    EXPECT_TRUE(view->getGroups()[2].elements.empty());
    EXPECT_EQ(button(2)->getState(), 1);
}

TEST_F(GroupsViews, RemovingAModuleStoresOnlyWhenAGroupHeldIt)
{
    // Editing the list directly stores nothing, so the count is still 0 when the removals begin.
    view->editGroups()[1].elements = { "Osc1", "Filt", "Osc1" };
    view->removeModuleFromGroups("Drive");
    EXPECT_EQ(store->stores, 0);
    view->removeModuleFromGroups("Osc1");
    // Both entries of Osc1 go in one store, not one store for each.
    EXPECT_EQ(store->stores, 1);
    EXPECT_EQ(view->getGroups()[1].elements, (std::vector<std::string> { "Filt" }));
    EXPECT_TRUE(view->isModuleInGroup(1, "Filt"));
    EXPECT_FALSE(view->isModuleInGroup(0, "Filt"));
    // An index outside the four groups throws instead of answering false.
    EXPECT_THROW(view->isModuleInGroup(9, "Filt"), std::runtime_error);
}

TEST_F(GroupsViews, TheRenameDialogRenamesOnlyThroughItsRenameButton)
{
    struct Case {
        const char* button;
        KT_Dialog::Values results;
        const char* name;
    };
    // Rename without a NameText result keeps the name, while an empty text is taken as the new
    // name. The empty case comes last because the check after the loop reads the button it leaves
    // behind.
    const Case cases[] = {
        { "Cancel", { { "NameText", "Pads" } }, "Group 1" },
        { "Rename", {}, "Group 1" },
        { "Rename", { { "NameText", "Pads" } }, "Pads" },
        { "Rename", { { "NameText", "" } }, "" },
    };
    for (const Case& c : cases) {
        // Puts the name back, since a case that renames would otherwise change the starting text
        // of the next.
        view->editGroups()[1].name = "Group 1";
        viewMan->setDialogChooser([&](const std::string&, const KT_Dialog::Values&) {
            return std::make_pair(std::string(c.button), c.results);
        });
        contextMenu(1, "Rename Group...");
        EXPECT_EQ(viewMan->lastDialogName, "KT_View_Groups.rename");
        EXPECT_EQ(viewMan->lastDialogArguments,
            (KT_Dialog::Values { { "NameText", "Group 1" }, { "NameSize", "20" } }));
        EXPECT_EQ(view->getGroups()[1].name, c.name) << c.button;
    }
    EXPECT_EQ(button(1)->text, "");
}

TEST_F(GroupsViews, ButtonsTakeTheMarginsAndAGroupsOwnColours)
{
    view->buttonsMarginH = 10;
    view->buttonsMarginV = 5;
    view->layoutButtons();
    const KT_Rect* r = view->getLineFlow()->getPosition();
    // The margins come off both sides of the view's { 10, 10, 300, 40 }: x 10 + 10, y 10 + 5,
    // width 300 - 20, height 40 - 10.
    EXPECT_EQ(*r, (KT_Rect { 20, 15, 280, 30 }));
    // A rebuild makes new buttons, all empty-looking until the next update.
    view->setParameterValue(0, KT_View_Groups::encodeGroups(fourGroups(), kSize).data());
    view->receiveMessage(nullptr, KT_View_Groups::Control::kMessageViewInitialized, 0, nullptr);
    EXPECT_EQ(button(0)->text, "Drums");
    // Drums has elements, yet its new button starts in state 1; the rebuild sets the texts but not
    // the states.
    EXPECT_EQ(button(0)->getState(), 1);
    // Four and not eight: the old buttons are gone after the rebuild.
    EXPECT_EQ(view->getLineFlow()->getNumChildren(), 4);
}
