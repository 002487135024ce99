/*
 * Checks how controls declare preferences, how defaults are stored and who hears about a change. A
 * control lists its declarations in getPreferences; registering stores each default under the
 * control's name or its type's name, depending on the scope, and adds the control as a listener
 * where isListeningTo agrees. Later changes arrive one by one through notifyPreferenceChanged, or
 * all together through a message that ends with preferencesRefreshed. Controls must be named
 * before they register, since the name is part of the key.
 */
#include "ViewFixture.h"

#include <string>
#include <vector>

namespace {

/** A control with a per-control and a per-type preference, listening to the second. */
class PrefControl : public TestControl {
public:
    // The declaration refers to this table by pointer, so it is static and outlives every
    // declaration; the row count is passed separately and must match.
    static constexpr char kModes[][32] = { "Off", "Only Buttons", "All" };
    using TestControl::TestControl;
    // Both controls return the same type name, so they share one stored value for the type
    // preference.
    const char* getTypeName() const override { return "Slider"; }
    void getPreferences(std::vector<KT_PreferenceDeclaration>& out) override
    {
        KT_PreferenceDeclaration own;
        std::snprintf(own.name, sizeof own.name, "Colour Scheme");
        std::snprintf(own.defaultValue, sizeof own.defaultValue, "Dark");
        own.scope = KT_PreferenceDeclaration::kScopeControl;
        out.push_back(own);
        KT_PreferenceDeclaration mode;
        std::snprintf(mode.name, sizeof mode.name, "Iterative Mode");
        std::snprintf(mode.defaultValue, sizeof mode.defaultValue, "Off");
        mode.scope = KT_PreferenceDeclaration::kScopeType;
        mode.options = kModes;
        mode.numOptions = 3;
        out.push_back(mode);
    }
    // Limits single notifications to the mode; a change of the colour scheme is not announced to
    // this control.
    bool isListeningTo(const char* name) override { return std::string(name) == "Iterative Mode"; }
    void notifyPreferenceChanged(const char* name, const char* value) override
    {
        heardPreferences.push_back(std::string(name) + "=" + value);
    }
    void preferencesRefreshed() override { ++refreshed; }

    std::vector<std::string> heardPreferences;
    int refreshed = 0;
};

} // namespace

using Preferences = ViewFixture;

TEST_F(Preferences, RegistrationStoresDefaultsOnceAndListensWhereAsked)
{
    auto* a = new PrefControl(viewMan.get(), { 0, 0, 10, 10 });
    auto* b = new PrefControl(viewMan.get(), { 20, 0, 10, 10 });
    viewMan->addControl(a, nullptr);
    viewMan->addControl(b, nullptr);
    a->setName("A");
    b->setName("B");
    // Set before registration, to prove that a default fills a gap but does not replace a stored
    // value.
    viewMan->setPreference("B", "Colour Scheme", "Light", 0, 0, false);

    std::vector<KT_PreferenceDeclaration> registered;
    // Called on the first control alone, yet its sibling is registered too. The list ends up with
    // the scheme of A, the scheme of B and the one shared mode.
    a->registerPreferences(true, registered);
    EXPECT_STREQ(viewMan->getPreference("A", "Colour Scheme", 0), "Dark");
    EXPECT_STREQ(viewMan->getPreference("B", "Colour Scheme", 0), "Light");
    EXPECT_STREQ(viewMan->getPreference("Slider", "Iterative Mode", 0), "Off");
    EXPECT_EQ(viewMan->getPreferenceKind("A", "Colour Scheme", 0), 0);
    EXPECT_EQ(viewMan->getPreferenceKind("Slider", "Iterative Mode", 0), 1);
    EXPECT_EQ(viewMan->getPreferenceOptions("Slider", "Iterative Mode", 0),
        (std::vector<std::string> { "Off", "Only Buttons", "All" }));
    // The shared type preference is listed once.
    EXPECT_EQ(registered.size(), 3u);

    viewMan->setPreference("Slider", "Iterative Mode", "All", 0, 1, false);
    EXPECT_EQ(a->heardPreferences, std::vector<std::string> { "Iterative Mode=All" });
    EXPECT_EQ(b->heardPreferences, std::vector<std::string> { "Iterative Mode=All" });

    // Message 75 hands every declared preference that has a value to the control, then refreshes it.
    a->heardPreferences.clear();
    a->receiveMessage(viewMan.get(), KT_ViewControl::kMessagePreferencesChanged, 0, nullptr);
    // The colour scheme arrives here although the control does not listen to it: this message goes
    // through all declarations and skips the listening test.
    EXPECT_EQ(a->heardPreferences, (std::vector<std::string> { "Colour Scheme=Dark", "Iterative Mode=All" }));
    EXPECT_EQ(a->refreshed, 1);

    {
        LogCapture log;
        // Removes this control alone. The sibling keeps listening and hears "Off" as its second
        // change, after "All".
        a->unregisterPreferences(false);
        EXPECT_NE(log.take().find("unregister A:Slider:'Iterative Mode' from prefs"), std::string::npos);
    }
    a->heardPreferences.clear();
    viewMan->setPreference("Slider", "Iterative Mode", "Off", 0, 1, false);
    EXPECT_TRUE(a->heardPreferences.empty());
    EXPECT_EQ(b->heardPreferences.size(), 2u);
    b->unregisterPreferences(false);
}
