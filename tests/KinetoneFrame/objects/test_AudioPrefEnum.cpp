/*
 * Pins the names, values, preference keys and engine property ids of the audio preferences, and
 * the lookup rules they get from SmartEnum. Each preference type has a fixed list of member
 * objects, and any member can be asked for its siblings. Lists are filled on demand, so membersOf
 * does a lookup before it reads one. Since members are singletons, tests compare addresses as well
 * as names.
 */
#include "AudioPrefEnum.h"

#include "KT_MidiControllerNames.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Members = std::vector<std::pair<std::string, int>>;

// One member is enough to reach everything in a row, as key, list and engine property are answered
// alike by all members of a type.
struct EnumCase {
    AudioPrefEnum& anyMember;
    const char* key;
    Members members;
    int engineProperty;
};

Members membersOf(AudioPrefEnum& member)
{
    Members out;
    member.findByName(""); // fills the list when it is not yet
    // The list is typed for the base class; the downcast holds because the lists passed in here
    // belong to AudioPrefEnum types.
    for (SmartEnum* m : member.getMembers())
        out.emplace_back(m->getName(), static_cast<AudioPrefEnum*>(m)->value);
    return out;
}

const Members kYesNo { { "NO", 0 }, { "YES", 1 } };
const Members kWhen { { "never", 0 }, { "on load", 1 }, { "if empty", 2 } };

} // namespace

TEST(AudioPrefEnum, EveryPreferenceHasItsKeyMembersAndEngineProperty)
{
    // Keys need not match the type's name, as "PrefixParamNamesWithModule" shows, so a renamed
    // type must keep its key here. Position and value can differ as well:
    // Multicore_NumberOfThreads::member(0) is the member "2" with value 2.
    const EnumCase cases[] = {
        { MidiControlSmoothing::member(0), "SmoothMidiCtrls", { { "OFF", 0 }, { "LIGHT", 1 }, { "SMOOTH", 2 } }, 4 },
        { OutputClipperThreshold::member(0), "Output Clipper Threshold", { { "-6 dB", 0 }, { "0 dB", 1 }, { "6 dB", 2 }, { "12 dB", 3 } }, -1 },
        { OutputClipperAlgorithm::member(0), "Output Clipper Algorithm", { { "Bypass", 0 }, { "Hard", 1 }, { "Medium", 2 }, { "Soft", 3 } }, -1 },
        { BaseLatency::member(1), "BaseLatencyBuffer16", kYesNo, 1 },
        { ShowAlternativeParameterValueStrings::member(2), "Convert Units", { { "off", 0 }, { "display both", 1 }, { "converted only", 2 } }, -1 },
        { PrefixParameterWithModuleName::member(0), "PrefixParamNamesWithModule", kYesNo, -1 },
        { ShortModuleName::member(0), "ShortModuleName", kYesNo, -1 },
        { XY_AutoSetup::member(0), "XY Auto Setup", kWhen, -1 },
        { NKS_AutoMap::member(0), "NKS Auto Map", kYesNo, -1 },
        { NKS_ColourFit::member(0), "NKS Colour Fit", kYesNo, -1 },
        { AutoTag_Features::member(0), "Auto Tag Features", kWhen, -1 },
        { RT_LatencyCompensation::member(0), "RT Latency Compensation", kYesNo, -1 },
        { Sequencer_AutoRootNote::member(1), "SequencerAutoRoot", kYesNo, -1 },
        { HQ_On_By_Default::member(0), "HQ Default", kYesNo, -1 },
        { Sleepy_On_By_Default::member(0), "Sleepy Default", kYesNo, -1 },
        { Multicore_NumberOfThreads::member(0), "Number Of Threads", { { "2", 2 }, { "3", 3 }, { "4", 4 }, { "5", 5 }, { "6", 6 }, { "7", 7 }, { "8", 8 } }, -1 },
    };
    for (const EnumCase& c : cases) {
        EXPECT_EQ(c.anyMember.getPreferenceName(), c.key);
        EXPECT_EQ(membersOf(c.anyMember), c.members) << c.key;
        EXPECT_EQ(c.anyMember.getEnginePropertyId(), c.engineProperty) << c.key;
    }
    // These two types are not in the table because their lists follow getMidiControllerList; the
    // lists are checked further down.
    for (AudioPrefEnum* m : { static_cast<AudioPrefEnum*>(&ControlADefaultCC::member(0)), static_cast<AudioPrefEnum*>(&ControlBDefaultCC::member(5)) })
        EXPECT_EQ(m->getEnginePropertyId(), -1);
    EXPECT_EQ(ControlADefaultCC::member(0).getPreferenceName(), "Control A Default");
    EXPECT_EQ(ControlBDefaultCC::member(0).getPreferenceName(), "Control B Default");
}

TEST(AudioPrefEnum, LookupsAreExactAndMembersAreSingletons)
{
    AudioPrefEnum& off = MidiControlSmoothing::member(0);
    AudioPrefEnum* light = off.findByName("LIGHT");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->value, 1);
    EXPECT_EQ(light, &MidiControlSmoothing::member(1));
    EXPECT_EQ(off.findByName("light"), nullptr);
    EXPECT_EQ(off.findByName("LIGHT "), nullptr);
    EXPECT_EQ(off.findByName(nullptr), nullptr);
    // Every member finds the same siblings, so a current value can be compared by identity.
    EXPECT_EQ(BaseLatency::no().findByName("YES"), &BaseLatency::yes());
    EXPECT_EQ(BaseLatency::find("YES"), &BaseLatency::yes());
    // Both types have a "YES" with value 1, yet they are separate objects. The casts give the two
    // pointers a common type to compare.
    EXPECT_NE(static_cast<AudioPrefEnum*>(&NKS_AutoMap::yes()), static_cast<AudioPrefEnum*>(&BaseLatency::yes()));
}

TEST(AudioPrefEnum, ControllerDefaultsListNoneAndEveryController)
{
    // The list is read directly below, not through member() or a lookup, so it is built first.
    ControlADefaultCC::buildMembers();
    const auto& a = ControlADefaultCC::members();
    ASSERT_EQ(a.size(), 120u);
    EXPECT_EQ(a[0]->getName(), "none");
    EXPECT_EQ(a[0]->value, 0);
    const auto& controllers = getMidiControllerList();
    // "none" takes position 0 and shifts the controllers by one: a[2] has value 2 and takes its
    // name from controllers[1], "CC 2 Breath". The 120 members are thus "none" and 119
    // controllers.
    for (size_t n = 1; n < a.size(); ++n) {
        EXPECT_EQ(a[n]->getName(), controllers[n - 1].name);
        EXPECT_EQ(a[n]->value, int(n));
    }
    EXPECT_EQ(a[2]->getName(), "CC 2 Breath");
    EXPECT_EQ(ControlBDefaultCC::member(11).getName(), "CC 11 Expression");

    AudioPrefEnum& any = ControlADefaultCC::member(40);
    // Controller 9 has no descriptive word, and its name ends in a space. A lookup that trimmed
    // the text would no longer match it.
    EXPECT_EQ(any.findByName("CC 9 "), a[9].get());
    EXPECT_EQ(any.findByName("CC 9"), nullptr);
    EXPECT_EQ(any.findByName("cc 2 breath"), nullptr);
    // "None" is the controller menus' text for no controller; no other spelling is.
    EXPECT_EQ(ControlBDefaultCC::member(3).findByName("none"), &ControlBDefaultCC::member(0));
    EXPECT_EQ(ControlBDefaultCC::member(3).findByName("None"), &ControlBDefaultCC::member(0));
    EXPECT_EQ(ControlBDefaultCC::member(3).findByName("NONE"), nullptr);
}

TEST(AudioPrefEnum, SequencerRootRegistersNoFirst)
{
    EXPECT_EQ(Sequencer_AutoRootNote::member(0).getName(), "NO");
    EXPECT_EQ(Sequencer_AutoRootNote::member(1).getName(), "YES");
}

TEST(SmartEnum, RegistersOnFirstLookupAndMatchesExactly)
{
    struct Colour : SmartEnum {
        using SmartEnum::SmartEnum;
        // Filled in after both objects exist, because registerValues hands out their addresses.
        std::vector<Colour*> siblings;
        int registered = 0;
        void registerValues() override
        {
            ++registered;
            for (Colour* c : siblings)
                addValue(c);
        }
    };
    Colour red("red"), green("green");
    red.siblings = { &red, &green };
    // getMembers does not register anything by itself; the first findByName does, and the later
    // lookups must not repeat it, which the counter confirms.
    EXPECT_TRUE(red.getMembers().empty());
    EXPECT_EQ(red.findByName("green"), &green);
    EXPECT_EQ(red.findByName("gree"), nullptr);
    EXPECT_EQ(red.findByName("Green"), nullptr);
    EXPECT_EQ(red.registered, 1);
    red.addValue(&green); // no duplicate check: the first match still wins
    EXPECT_EQ(red.getMembers().size(), 3u);
}
