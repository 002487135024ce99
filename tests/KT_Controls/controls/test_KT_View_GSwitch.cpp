// The GUI size switch: the sizes of the root, the stored size step and the GUI scale, antialiasing, and
// the UI editor menu's swallowed entries.

#include "KT_View_GSwitch.h"

#include "KT_MenuTable.h"
#include "KT_ViewMan.h"

#include "ViewFixture.h"

#include <string>

namespace {

class GSwitches : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // At 800 x 500 the half size is exactly 400 x 250, which the menu texts below rely on.
        root = make<TestControl>({ 0, 0, 800, 500 });
        sw = place<KT_View_GSwitch>({ 10, 10, 16, 16 }, root);
    }
    // Reads the engine's current value of a PCore parameter; the name must exist, because the
    // lookup result is dereferenced directly.
    float core(const char* name)
    {
        return engine->getParameterValue(viewInterface->findParameter("PCore", name)->ParamID, false);
    }
    TestControl* root = nullptr;
    KT_View_GSwitch* sw = nullptr;
};

TEST_F(GSwitches, SizesNameTheRootsSizeAndStoreTheStepButNotTheSetMark)
{
    ASSERT_NE(sw->getParamInfo(1), nullptr);
    // Read before the first choice, so that the last line can show that neither size change
    // touched it.
    const float set = core("GScSet");
    auto entries = menuOf([&] { sw->mouseDown({ 12, 12 }, 0); }, "50% - 400 x 250");
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].first, "50% - 400 x 250");
    int sizes = 0;
    for (const auto& [text, flags] : entries) {
        // Only size entries contain " x "; the menu also holds others, such as "Text
        // Antialiasing".
        if (text.find(" x ") == std::string::npos)
            continue;
        ++sizes;
        // The entries show the state before the choice takes effect, so the tick is still on 100%.
        EXPECT_EQ((flags & KT_ViewMan::kFlagChecked) != 0, text == "100% - 800 x 500") << text;
    }
    EXPECT_EQ(sizes, KT_View_GSwitch::kNumSizes);
    // Choosing 50% stores -5 and scales by 0.5, while 100% stores 0 and scales by 1.
    EXPECT_FLOAT_EQ(core("GScale"), -5);
    EXPECT_FLOAT_EQ(viewMan->getGuiScale(), 0.5f);
    menuOf([&] { sw->mouseDown({ 12, 12 }, 0); }, "100% - 800 x 500");
    EXPECT_FLOAT_EQ(core("GScale"), 0);
    EXPECT_FLOAT_EQ(viewMan->getGuiScale(), 1.0f);
    EXPECT_FLOAT_EQ(core("GScSet"), set);
}

TEST_F(GSwitches, AntialiasingTwiceRestoresThePreference)
{
    auto value = [&] { return std::string(viewMan->getPreferenceOrDefault("AllViews", "Text Antialiasing", 0, "YES", 1)); };
    const std::string before = value();
    menuOf([&] { sw->mouseDown({ 12, 12 }, 0); }, "Text Antialiasing");
    // Compares with the starting value rather than a fixed word, so the test works from either
    // setting.
    EXPECT_NE(value(), before);
    menuOf([&] { sw->mouseDown({ 12, 12 }, 0); }, "Text Antialiasing");
    EXPECT_EQ(value(), before);
}

TEST_F(GSwitches, TheUiEditorMenuSwallowsAttachAndTheFirstSetting)
{
    for (int id : { 16, 0x10005 }) {
        KT_MenuItem item {};
        item.id = id;
        // A true result means the entry was consumed; the unchanged scale afterwards shows that it
        // had no effect on the size.
        EXPECT_TRUE(sw->handleMenuItem({ 0, 0 }, KT_ViewControl::kEditMenuTag, 1, &item));
    }
    EXPECT_FLOAT_EQ(viewMan->getGuiScale(), 1.0f);
}

} // namespace
