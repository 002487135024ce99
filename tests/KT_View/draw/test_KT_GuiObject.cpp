/*
 * Checks how GUI objects get their ids and names, how edit flags and name searches move through
 * the tree, and how property records turn into text and back. PropertyObject describes its own
 * fields by records that point at them, so setFromString() changes the object by writing through a
 * record, and outputProperties() reads the same fields to produce setup lines. In the tree tests a
 * root on the stack takes over nodes allocated with new, which the tests do not delete themselves.
 */
#include "KT_GuiObject.h"
#include "KT_IViewServices.h"
#include "KT_View_Property.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

class CountingServices : public KT_IViewServices {
public:
    KT_Colour* findColour(const char*) override { return nullptr; }
    // Returns the number before raising it, so the value placed in counter is the first one handed
    // out.
    int nextId() override { return counter++; }
    int counter = 0;
};

// A GUI object with one property of each kind, as controls describe their settings.
class PropertyObject : public KT_GuiObject {
public:
    using KT_GuiObject::KT_GuiObject;
    // Fills the records afresh on each call. They hold the addresses of the fields, not copies, so
    // they are valid only as long as the object lives.
    int getProperties(KT_View_Property* records, int capacity) override
    {
        int n = 0;
        auto add = [&](int kind, const char* name, void* value, float min, float max, float def, float step) {
            if (n >= capacity)
                return;
            KT_View_Property& r = records[n++];
            // Resets the whole record first, so that item names or a capacity from earlier use do
            // not carry over.
            r = KT_View_Property {};
            r.kind = kind;
            std::snprintf(r.name, sizeof r.name, "%s", name);
            r.value = value;
            r.minimum = min;
            r.maximum = max;
            r.defaultValue = def;
            r.step = step;
        };
        // The step is taken from a field instead of a constant, because a test changes it to see
        // how it affects the decimals written.
        add(KT_View_Property::kFloat, "Size", &size, 0, 100, 9, step);
        add(KT_View_Property::kInt, "Count", &count, 0, 10, 2, 1);
        add(KT_View_Property::kInt, "Switch", &onOff, 0, 1, 0, 1);
        // Item names turn a plain integer into an enumerated one. The record patched is the one
        // just appended, so this has to follow its add() directly.
        records[n - 1].itemNames = kOnOff;
        add(KT_View_Property::kText, "Title", title, 0, 0, 0, 0);
        // The capacity counts the terminating zero: eight bytes hold seven characters.
        records[n - 1].capacity = sizeof title;
        add(KT_View_Property::kBool, "Shown", &shown, 0, 1, 1, 1);
        return n;
    }
    // The empty entry marks the end of the list.
    static constexpr KT_View_Property::ItemName kOnOff[] = { "off", "on", "" };
    float size = 9;
    float step = 1;
    int32_t count = 2;
    int32_t onOff = 0;
    char title[8] = {};
    bool shown = true;
};

// Collects the setup lines in memory. The "K" and the 3 passed here are the control name and id
// that appear in the expected texts.
std::string written(PropertyObject& object)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* file = open_memstream(&text, &size);
    KT_View_Property::outputProperties(file, &object, "PROPERTY", "control", "K", 3);
    // The pointer and size of a memory stream are reliable only after a flush or close, so the
    // string is built afterwards. The buffer then belongs to the caller and has to be freed.
    std::fclose(file);
    std::string out(text, size);
    std::free(text);
    return out;
}

} // namespace

TEST(KT_GuiObject, IdsAndDefaultNamesComeFromTheViewManagersCounter)
{
    CountingServices services;
    // Set before the objects are built, so the numbers 17 and 18 in the names can only come from
    // this counter. The object without services has id 0.
    services.counter = 17;
    KT_GuiObject first(&services), second(&services), orphan;
    first.setDefaultName("Knob");
    second.setDefaultName("Knob");
    EXPECT_STREQ(first.getName(), "Knob 17");
    EXPECT_STREQ(second.getName(), "Knob 18");
    EXPECT_EQ(orphan.getId(), 0);
    EXPECT_EQ(first.getFlags(), 0x00100400);
    EXPECT_TRUE(first.isModifiable());

    // Of the 44 characters 31 are kept, so the tail disappears completely.
    first.setName(std::string(40, 'n') + "tail");
    EXPECT_EQ(std::string(first.getName()), std::string(31, 'n'));
}

TEST(KT_GuiObject, EditFlagsAlwaysReachTheSubtreeAndSiblingsOnlyOnRequest)
{
    KT_GuiObject root;
    auto* control = new KT_GuiObject();
    auto* childA = new KT_GuiObject();
    auto* childB = new KT_GuiObject();
    auto* grandChild = new KT_GuiObject();
    auto* sibling = new KT_GuiObject();
    auto* nephew = new KT_GuiObject();
    root.add(control);
    control->add(childA);
    control->add(childB);
    childB->add(grandChild);
    control->addSibling(sibling);
    sibling->add(nephew);

    // The last argument is false, so the change goes down through the children to grandChild but
    // not sideways to sibling.
    control->setEditFlags(false, true, false);
    for (KT_GuiObject* o : { control, childA, childB, grandChild }) {
        EXPECT_FALSE(o->isEditable());
        EXPECT_FALSE(o->isModifiable());
    }
    EXPECT_TRUE(sibling->isMutable());
    EXPECT_TRUE(root.isMutable());

    // Now the following siblings are included together with their own children, hence nephew. The
    // root stays mutable, since the change never moves upwards.
    control->setEditFlags(false, true, true);
    EXPECT_FALSE(sibling->isMutable());
    EXPECT_FALSE(nephew->isMutable());
    EXPECT_TRUE(root.isMutable());
}

// A node is checked first, then its children, then the siblings after it. From the root, a1 is
// found before b because the subtree of a is finished first. A search from a1 cannot reach its
// parent a.
TEST(KT_GuiObject, FindByNameReadsTheNameFieldDepthFirstThenFollowingSiblings)
{
    KT_GuiObject root;
    root.setName("root");
    auto* a = new KT_GuiObject();
    auto* a1 = new KT_GuiObject();
    auto* b = new KT_GuiObject();
    a->setName("a");
    a1->setName("same");
    b->setName("same");
    root.add(a);
    a->add(a1);
    root.add(b);
    EXPECT_EQ(KT_GuiObject::findByName(&root, "same"), a1);
    EXPECT_EQ(KT_GuiObject::findByName(b, "same"), b);
    EXPECT_EQ(KT_GuiObject::findByName(a1, "a"), nullptr);
    EXPECT_EQ(KT_GuiObject::findByName(&root, "missing"), nullptr);
}

// A fresh object holds the default of each number and boolean, which leaves the Title line alone,
// even with an empty text.
TEST(KT_View_Property, NumbersAndBooleansAreWrittenOnlyWhenNotDefaultTextsAlways)
{
    PropertyObject object;
    EXPECT_EQ(written(object), "\nPROPERTY control='K' name='Title' id='3' value=''");

    // The number of decimals follows the step: 0.001 gives 0.25000 and 0.01 gives 0.25. The
    // closing quote in the later search pattern makes sure that no further digits follow.
    object.size = 0.25f;
    object.step = 0.001f;
    object.count = 7;
    object.onOff = 1;
    object.shown = false;
    std::snprintf(object.title, sizeof object.title, "Hi");
    EXPECT_EQ(written(object),
        "\nPROPERTY control='K' name='Size' id='3' value='0.25000'"
        "\nPROPERTY control='K' name='Count' id='3' value='7'"
        "\nPROPERTY control='K' name='Switch' id='3' value='on'"
        "\nPROPERTY control='K' name='Title' id='3' value='Hi'"
        "\nPROPERTY control='K' name='Shown' id='3' value='NO'");
    object.step = 0.01f;
    EXPECT_NE(written(object).find("name='Size' id='3' value='0.25'\n"), std::string::npos);
}

TEST(KT_View_Property, SetFromStringByKind)
{
    PropertyObject object;
    struct Case {
        const char* name;
        const char* text;
        int32_t onOff;
    };
    // Enumerated: a name, a number inside min..max, else the default.
    for (const Case& c : { Case { "Switch", "on", 1 }, Case { "Switch", "7", 0 }, Case { "Switch", "x", 0 },
             Case { "Switch", "1", 1 } }) {
        // 5 is neither a valid item nor the default, so a call that left the field untouched would
        // be noticed. "7" is a number but lies outside 0..1 and falls back to 0.
        object.onOff = 5;
        KT_View_Property::setFromString(&object, c.name, c.text);
        EXPECT_EQ(object.onOff, c.onOff) << c.text;
    }

    // Consecutive calls each take effect; a float that does not parse keeps its value.
    KT_View_Property::setFromString(&object, "Size", "12.5");
    // A plain integer takes -4 although the record's minimum is 0; the range decides only for
    // enumerated ones.
    KT_View_Property::setFromString(&object, "Count", "-4");
    KT_View_Property::setFromString(&object, "Size", "abc");
    EXPECT_FLOAT_EQ(object.size, 12.5f);
    EXPECT_EQ(object.count, -4);

    // The comparison respects case: "yes" counts as false and switches off a value that was true.
    KT_View_Property::setFromString(&object, "Shown", "yes");
    EXPECT_FALSE(object.shown);
    KT_View_Property::setFromString(&object, "Shown", "YES");
    EXPECT_TRUE(object.shown);

    // Texts are cut to the record's capacity.
    KT_View_Property::setFromString(&object, "Title", "a much longer title");
    EXPECT_STREQ(object.title, "a much ");
    // An unknown name has to be tolerated; the call only needs to return.
    KT_View_Property::setFromString(&object, "Nothing", "1");
}

// "42" comes back as 42 although the list has two names, so a range check is up to the caller.
// Empty text gives 0, not index 2 of the closing entry.
TEST(KT_View_Property, FindEnumIndex)
{
    static constexpr KT_View_Property::ItemName names[] = { "off", "on", "" };
    EXPECT_EQ(KT_View_Property::findEnumIndex(names, "on"), 1);
    EXPECT_EQ(KT_View_Property::findEnumIndex(names, "12abc"), -1);
    EXPECT_EQ(KT_View_Property::findEnumIndex(names, ""), 0);
    EXPECT_EQ(KT_View_Property::findEnumIndex(names, "42"), 42);
}

TEST(KT_GuiObject, DumpListsTheSubtreeAndTheFollowingSiblings)
{
    KT_GuiObject root;
    root.setName("root");
    auto* child = new KT_GuiObject();
    auto* sibling = new KT_GuiObject();
    child->setName("child");
    sibling->setName("sibling");
    root.add(child);
    child->addSibling(sibling);
    testing::internal::CaptureStderr();
    // Starting from the child shows that the dump goes down and on to later siblings but not up to
    // the root.
    child->dump();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("child @ "), std::string::npos);
    EXPECT_NE(log.find("sibling @ "), std::string::npos);
    EXPECT_EQ(log.find("root @ "), std::string::npos);
}
