// The effect's class-info state, its parameters as the host numbers them, the properties it answers
// beyond the SDK's, the private records of the editor protocol, the announcements of the host callback, and
// memory running out under each of the host's class-info calls.
#include "../../hosts/DamagedStates.h"
#include "../../hosts/OutOfMemorySweep.h"
#include "AUHost.h"
#include "AUListener.h"
#include "CFData.h"
#include "CFNumber.h"
#include "KT_AudioMan.h"
#include "KT_MemoryRecord.h"
#include "KT_ModuleInfo.h"
#include "KT_PrivateViewProtocol.h"
#include "KT_ProcessDescription.h"
#include "KT_parameter.h"
#include "KinetoneAU.h"
#include "PlatformRunLoop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

using namespace authost;
namespace AUIds = KT_ViewProtocol::AU;

namespace {

// The tests reach the same effect from two sides, through the host's AudioUnit calls on unit and
// through the engine behind it, and compare the two. Indexes come in two kinds: with true the
// engine counts the published list, which is also the host's parameter id, and with false its full
// list, which is what ParamID holds.
class EffectState : public ::testing::Test {
protected:
    // Both pointers are borrowed from the unit and end with it. A failed ASSERT here makes
    // googletest skip the test body, so the tests use engine without checking it again.
    void SetUp() override
    {
        au = static_cast<KinetoneAU*>(unit.get()->mAU);
        engine = au->core().audioMan();
        ASSERT_NE(engine, nullptr);
    }
    // The tests take a result below zero as none found and check for it before adding it to a
    // property or parameter id.
    int findKind(int kind, bool automatable) { return authost::findKind(*engine, kind, automatable); }
    int publishedContinuous() { return authost::publishedContinuous(*engine); }
    // The caller owns the returned dictionary and must release it. A failed read is only recorded
    // by EXPECT, and the null pointer is still returned.
    CFDictionaryRef save()
    {
        CFPropertyListRef state = nullptr;
        UInt32 size = sizeof state;
        EXPECT_EQ(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state,
                                       &size),
                  noErr);
        return static_cast<CFDictionaryRef>(state);
    }
    OSStatus restore(CFDictionaryRef dict) { return unit.write(kAudioUnitProperty_ClassInfo, dict); }
    // The text is copied because the engine reuses the buffer it returns, so a later save would
    // change a string that was merely pointed at. The length comes from the call, not from a
    // terminator.
    std::string engineState()
    {
        int length = 0;
        const char* text = engine->getStateInfo(length, true, nullptr);
        return std::string(text, static_cast<size_t>(length));
    }

    // Members are built in this order and destroyed in reverse: the temporary home and the manual
    // clock are in place before the unit is created and stay until it is gone.
    TempHome home;
    ManualClock clock;
    Unit unit { &KinetoneAUFactory, kEffect };
    KinetoneAU* au = nullptr;
    KT_AudioMan* engine = nullptr;
};

} // namespace

TEST_F(EffectState, SaveStateCarriesTheEngineStateAndRestoreBringsItBack)
{
    const int id = publishedContinuous();
    ASSERT_GE(id, 0);
    const KT_parameter* p = engine->getParamInfo(id, true);
    // A quarter of the way up the range, so 2.5 for a parameter from 0 to 10. It differs from the
    // maximum set further down, which lets the final check tell a restored value from an untouched
    // one.
    const float chosen = p->min + 0.25f * (p->max - p->min);
    ASSERT_EQ(AudioUnitSetParameter(unit.get(), id, kAudioUnitScope_Global, 0, chosen, 0), noErr);
    CFDictionaryRef state = save();
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(state, CFSTR("KT_STATE")));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), CFDataGetLength(data)), engineState());

    // The SDK's own "data" entry is not read back: only KT_STATE moves the engine.
    CFMutableDictionaryRef edited = CFDictionaryCreateMutableCopy(nullptr, 0, state);
    const UInt8 junk[] = { 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x3f, 0x80, 0, 0 };
    CFDataRef other = CFDataCreate(nullptr, junk, sizeof junk);
    CFDictionarySetValue(edited, CFSTR("data"), other);
    // The engine is moved away from the saved value first. Without this the last check would pass
    // even if the restore did nothing.
    engine->setParameterValue(id, true, p->max);
    // Ten seconds is past the window in which a restore counts as the initial one, so this is an
    // ordinary later restore.
    clock.advance(10);
    ASSERT_EQ(restore(edited), noErr);
    EXPECT_FLOAT_EQ(engine->getParameterValue(id, true), chosen);
    CFRelease(other);
    CFRelease(edited);
    CFRelease(state);
}

// Memory running out at any allocation of a save: the host gets a class-info with the engine's whole state or
// an error, never one without the state (restoring it would reset every value).
TEST_F(EffectState, ASaveThatRunsOutOfMemoryFailsInsteadOfLeavingTheStateOut)
{
    // A long description makes the next save larger than any before it: its buffers grow.
    const std::string described = "/*@Meta\n\nDescription:\n'" + std::string(200000, 'd') + "'\n\n*/\n\n" + engineState();
    // The size passed is one more than the text's length, so the terminating zero that c_str()
    // guarantees is handed over as well.
    engine->setStateInfo(described.c_str(), int(described.size()) + 1, false);
    int failed = 0;
    // Each round makes the nth allocation fail. If a save made five allocations, rounds 1 to 5
    // would each hit one of them, and round 6 would run through with its failure still pending,
    // which ends the loop.
    for (long n = 1;; ++n) {
        ASSERT_LT(n, 1000) << "the save never completed";
        CFPropertyListRef state = nullptr;
        UInt32 size = sizeof state;
        KT_MemoryRecord::failAllocation(n);
        const OSStatus status
            = AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size);
        // This must be read before the next line, which disarms the failure and with it the
        // answer. Disarming comes before the checks because they allocate strings themselves and
        // could otherwise use up the failure.
        const bool reached = !KT_MemoryRecord::failurePending();
        KT_MemoryRecord::failAllocation(0);
        // A failed save must leave the host's pointer null, so there is nothing to release before
        // the next round.
        if (status != noErr) {
            EXPECT_EQ(state, nullptr) << n;
            ++failed;
            continue;
        }
        ASSERT_NE(state, nullptr) << n;
        const auto data
            = static_cast<CFDataRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(state), CFSTR("KT_STATE")));
        EXPECT_NE(data, nullptr) << "a save answered without the engine's state at allocation " << n;
        if (data) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data))),
                      engineState());
        }
        CFRelease(state);
        // A save may also succeed although an allocation failed, provided its state is whole, and
        // then the loop goes on. Only a save that never met the armed failure shows that every
        // allocation has had its turn.
        if (!reached)
            break;
    }
    // Guards against an empty pass: if the failure never took effect, the first round would
    // complete and end the loop without having tried anything.
    EXPECT_GT(failed, 0) << "no allocation of the save was made to fail";
}

TEST_F(EffectState, OnlyARestoreWithinOneAndAHalfSecondsOfCreationIsTheInitialOne)
{
    // The clock moves only by hand, so the three questions fall at 0, 1.0 and 2.0 seconds after
    // creation, two inside the limit of 1.5 and one beyond it.
    EXPECT_TRUE(au->core().isInitialRestore());
    clock.advance(1.0);
    EXPECT_TRUE(au->core().isInitialRestore());
    clock.advance(1.0);
    EXPECT_FALSE(au->core().isInitialRestore());
}

TEST_F(EffectState, RestoreRefusesForeignOrMalformedDictionariesBeforeChangingAnything)
{
    CFDictionaryRef state = save();
    const int id = publishedContinuous();
    const float before = engine->getParameterValue(id, true);
    // A value of 1 overwrites the entry with a foreign number, and 0 stands for removal, so the
    // table can describe both a wrong and a missing identity entry.
    struct Edit {
        const char* key;
        int32_t value; // 0: remove the key
    } edits[] = { { "part", 1 }, { "subtype", 1 }, { "manufacturer", 1 }, { "type", 0 }, { "subtype", 0 } };
    for (auto& e : edits) {
        CFMutableDictionaryRef bad = CFDictionaryCreateMutableCopy(nullptr, 0, state);
        CFStringRef key = CFStringCreateWithCString(nullptr, e.key, kCFStringEncodingUTF8);
        if (e.value) {
            CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &e.value);
            CFDictionarySetValue(bad, key, n);
            CFRelease(n);
        } else {
            CFDictionaryRemoveValue(bad, key);
        }
        // Every refused dictionary also carries a new name. A restore that took the name before
        // finding the fault would show at the end, where the preset must still be called
        // "initialize".
        CFDictionarySetValue(bad, CFSTR("name"), CFSTR("Should Not Appear"));
        EXPECT_EQ(restore(bad), kAudioUnitErr_InvalidPropertyValue) << e.key;
        CFRelease(key);
        CFRelease(bad);
    }
    CFMutableDictionaryRef wrongState = CFDictionaryCreateMutableCopy(nullptr, 0, state);
    // Here the entry exists but has the wrong type, a string where data is expected. That differs
    // from a missing KT_STATE, which a restore accepts.
    CFDictionarySetValue(wrongState, CFSTR("KT_STATE"), CFSTR("not data"));
    EXPECT_EQ(restore(wrongState), kAudioUnitErr_InvalidPropertyValue);
    CFRelease(wrongState);
    // A damaged state is refused whole: no parameter moves, the preset keeps its name.
    engine->setParameterValue(id, true, engine->getParamInfo(id, true)->max);
    const float current = engine->getParameterValue(id, true);
    // CFDictionaryGetValue returns a borrowed reference, so saved is not released. Its bytes are
    // copied into a string from which the damaged variants are made.
    auto saved = static_cast<CFDataRef>(CFDictionaryGetValue(state, CFSTR("KT_STATE")));
    const std::string whole(reinterpret_cast<const char*>(CFDataGetBytePtr(saved)), CFDataGetLength(saved));
    const std::string stateBefore = engineState();
    const auto damaged = kt_test::damagedStates(whole);
    // Pins the number of variants, so the loop below cannot pass by running over an empty list.
    ASSERT_EQ(damaged.size(), 4u);
    for (const auto& [what, bytes] : damaged) {
        CFMutableDictionaryRef bad = CFDictionaryCreateMutableCopy(nullptr, 0, state);
        CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()));
        CFDictionarySetValue(bad, CFSTR("KT_STATE"), data);
        CFDictionarySetValue(bad, CFSTR("name"), CFSTR("Should Not Appear"));
        EXPECT_EQ(restore(bad), kAudioUnitErr_InvalidPropertyValue) << what;
        // The whole state text is compared after every refusal, which catches a change to a
        // parameter other than the one moved above.
        EXPECT_EQ(engineState(), stateBefore) << what;
        CFRelease(data);
        CFRelease(bad);
    }
    EXPECT_EQ(engine->getParameterValue(id, true), current);
    engine->setParameterValue(id, true, before);
    // A string is passed where the property expects a dictionary. The unit has to check the type
    // of the object itself before it looks up any key. The constant string is not released.
    CFStringRef notADict = CFSTR("x");
    EXPECT_EQ(restore(reinterpret_cast<CFDictionaryRef>(notADict)), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(engine->getParameterValue(id, true), before);
    AUPreset preset {};
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_PresentPreset, preset), noErr);
    EXPECT_EQ(platform::toUTF8(preset.presetName), "initialize");
    // The name came to the caller through a property read, so the caller releases it.
    CFRelease(preset.presetName);
    CFRelease(state);
}

TEST_F(EffectState, RestoreTakesTheNameAndKeepsItWhenAbsent)
{
    CFDictionaryRef state = save();
    int heard = 0;
    // A lambda without captures converts to the plain function pointer the API takes, so the
    // counter has to travel as the user data pointer. One listener serves both properties, each
    // with its own counter.
    auto listener = [](void* count, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
        ++*static_cast<int*>(count);
    };
    int heardPresent = 0;
    AudioUnitAddPropertyListener(unit.get(), kAudioUnitProperty_CurrentPreset, listener, &heard);
    AudioUnitAddPropertyListener(unit.get(), kAudioUnitProperty_PresentPreset, listener, &heardPresent);
    CFMutableDictionaryRef named = CFDictionaryCreateMutableCopy(nullptr, 0, state);
    CFDictionarySetValue(named, CFSTR("name"), CFSTR("Tape Echo"));
    ASSERT_EQ(restore(named), noErr);
    // Exactly one notice per restore is expected on each property, so announcing twice fails here
    // just as announcing nothing does.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(heardPresent, 1) << "an open editor follows the present preset";
    // This copy lacks both the name and the engine state. The restore must still succeed, and the
    // preset must keep the name given by the restore before it.
    CFMutableDictionaryRef unnamed = CFDictionaryCreateMutableCopy(nullptr, 0, state);
    CFDictionaryRemoveValue(unnamed, CFSTR("name"));
    CFDictionaryRemoveValue(unnamed, CFSTR("KT_STATE"));
    ASSERT_EQ(restore(unnamed), noErr) << "a dictionary without KT_STATE restores the SDK entries";
    AUPreset preset {};
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_PresentPreset, preset), noErr);
    EXPECT_EQ(platform::toUTF8(preset.presetName), "Tape Echo");
    CFRelease(preset.presetName);
    // The counts are taken afresh because the second restore may have announced something too, and
    // how often it does so is left open. Only the step of one after the engine's own notice is
    // checked.
    const int heardBefore = heard, heardPresentBefore = heardPresent;
    engine->notifyHost(2, 0);
    EXPECT_EQ(heard, heardBefore + 1);
    EXPECT_EQ(heardPresent, heardPresentBefore + 1) << "a preset the engine loads is announced the same way";
    CFRelease(named);
    CFRelease(unnamed);
    CFRelease(state);
}

TEST_F(EffectState, ParameterListAndInfoFollowThePublishedList)
{
    const UInt32 published = static_cast<UInt32>(engine->getNumParameters(true));
    std::vector<unsigned char> bytes;
    ASSERT_EQ(unit.read(kAudioUnitProperty_ParameterList, bytes), noErr);
    ASSERT_EQ(bytes.size(), published * sizeof(AudioUnitParameterID));
    // The ids run without gaps from 0, so the last entry equals the count less one. With 40
    // published parameters the list has 160 bytes and ends in 39.
    EXPECT_EQ(reinterpret_cast<const AudioUnitParameterID*>(bytes.data())[published - 1], published - 1);

    AudioUnitParameterInfo info {};
    UInt32 size = sizeof info;
    ASSERT_EQ(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 0, &info, &size),
              noErr);
    const KT_parameter* first = engine->getParamInfo(0, true);
    // The name field of the SDK's structure holds 52 characters including the terminating zero, so
    // a longer name is cut to 51.
    EXPECT_EQ(std::string(info.name), std::string(first->longName).substr(0, 51));
    // Clump ids are module indexes plus one, since the SDK reserves clump 0 for itself. Module 0
    // is clump 1, and the clump name property has to be asked with the same shift.
    EXPECT_EQ(info.clumpID, static_cast<UInt32>(first->moduleIndex + 1));
    EXPECT_TRUE(info.flags & kAudioUnitParameterFlag_HasCFNameString);
    EXPECT_EQ(platform::toUTF8(info.cfNameString), std::string(info.name));
    CFRelease(info.cfNameString);

    const int meter = findKind(KT_parameter::kKindMeter, false);
    ASSERT_GE(meter, 0);
    // Ids from 10000 address the engine's full list, published or not: a meter at full index 12 is
    // asked for as 10012. The host may read a meter but not write it.
    ASSERT_EQ(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 10000 + meter,
                                   &info, &size),
              noErr);
    EXPECT_TRUE(info.flags & kAudioUnitParameterFlag_IsReadable);
    EXPECT_FALSE(info.flags & kAudioUnitParameterFlag_IsWritable);
    EXPECT_FALSE(info.flags & kAudioUnitParameterFlag_HasCFNameString) << "ids from 10000 carry no name string";

    const int stepped = findKind(KT_parameter::kKindInteger, false);
    ASSERT_GE(stepped, 0);
    ASSERT_EQ(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                                   10000 + stepped, &info, &size),
              noErr);
    EXPECT_EQ(info.unit, kAudioUnitParameterUnit_Indexed);
    EXPECT_FALSE(info.flags & kAudioUnitParameterFlag_ValuesHaveStrings);
    // The first id past the full list. With 300 parameters the ids 10000 to 10299 are valid, and
    // 10300 must be refused.
    EXPECT_EQ(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                                   10000 + engine->getNumParameters(false), &info, &size),
              kAudioUnitErr_InvalidParameter);
}

TEST_F(EffectState, SetAndGetParameterUseTheIdSchemeAndClamp)
{
    const int id = publishedContinuous();
    const KT_parameter* p = engine->getParamInfo(id, true);
    ASSERT_EQ(AudioUnitSetParameter(unit.get(), id, kAudioUnitScope_Global, 0, p->max + 100, 0), noErr);
    // The clamped value has to arrive in two places, the engine and the SDK's own store. If only
    // one of them clamped, the two would disagree after this call.
    EXPECT_EQ(engine->getParameterValue(id, true), p->max);
    EXPECT_EQ(au->Globals()->GetParameter(id), p->max);

    // ParamID turns the published id into the full-list index, so the set below reaches the same
    // parameter by its other id.
    const int full = p->ParamID;
    const float mid = (p->min + p->max) / 2;
    ASSERT_EQ(AudioUnitSetParameter(unit.get(), 10000 + full, kAudioUnitScope_Global, 0, mid, 0), noErr);
    EXPECT_FLOAT_EQ(engine->getParameterValue(full, false), mid);
    EXPECT_FALSE(au->Globals()->HasParameterID(10000 + full)) << "the SDK's store is not touched";
    float read = 0;
    // The value set under the id from 10000 is read back under the published one. A read answered
    // with the maximum stored earlier would fail here.
    ASSERT_EQ(AudioUnitGetParameter(unit.get(), id, kAudioUnitScope_Global, 0, &read), noErr);
    EXPECT_FLOAT_EQ(read, mid);
}

TEST_F(EffectState, ValueStringsComeFromTheValueList)
{
    // The search stops at the first published parameter with value names, since the loop condition
    // also tests listed.
    int listed = -1;
    for (int i = 0; i < engine->getNumParameters(true) && listed < 0; ++i) {
        const KT_NameCell* cells = nullptr;
        if (engine->getValueStrings(i, &cells, true) > 0)
            listed = i;
    }
    ASSERT_GE(listed, 0) << "the product publishes a parameter with value names";
    CFArrayRef strings = nullptr;
    UInt32 size = sizeof strings;
    ASSERT_EQ(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, listed,
                                   &strings, &size),
              noErr);
    const KT_NameCell* cells = nullptr;
    const int count = engine->getValueStrings(listed, &cells, true);
    ASSERT_EQ(CFArrayGetCount(strings), count);
    EXPECT_EQ(platform::toUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, 0))), std::string(cells[0].text));
    CFRelease(strings);
    // A parameter without value names is answered with an error, not with an empty array, so a
    // host can tell that there is nothing to list.
    const int continuous = publishedContinuous();
    EXPECT_EQ(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global,
                                   continuous, &strings, &size),
              kAudioUnitErr_InvalidProperty);
}

TEST_F(EffectState, ParameterTextAndClumpNames)
{
    const int id = publishedContinuous();
    const KT_parameter* p = engine->getParamInfo(id, true);
    // The null value pointer asks for the text of the parameter's current value. The engine's
    // display text for the same parameter, looked up by its full-list index, is the reference.
    AudioUnitParameterStringFromValue request { static_cast<AudioUnitParameterID>(id), nullptr, nullptr };
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_ParameterStringFromValue, request), noErr);
    EXPECT_EQ(platform::toUTF8(request.outString), engine->getDisplayString(p->ParamID, 0).toString());
    CFRelease(request.outString);

    int module = -1;
    for (int m = 0; m < engine->getNumModules() && module < 0; ++m) {
        const KT_ModuleInfo* info = engine->getModuleInfo(m);
        // Only a display name of more than four characters makes the request for a length of 4
        // meaningful, because the answer then has to switch to the short name.
        if (std::strlen(info->displayName) > 4)
            module = m;
    }
    ASSERT_GE(module, 0);
    const KT_ModuleInfo* info = engine->getModuleInfo(module);
    // The fields are the clump id, the desired length and the string to be filled in. For module 2
    // the request names clump 3.
    AudioUnitParameterNameInfo clump { static_cast<UInt32>(module + 1), 4, nullptr };
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_ParameterClumpName, clump), noErr);
    EXPECT_EQ(platform::toUTF8(clump.outName), std::string(info->shortNames));
    CFRelease(clump.outName);
    clump = { static_cast<UInt32>(module + 1), kAudioUnitParameterName_Full, nullptr };
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_ParameterClumpName, clump), noErr);
    EXPECT_EQ(platform::toUTF8(clump.outName), std::string(info->displayName));
    CFRelease(clump.outName);
}

TEST_F(EffectState, PrivateRecordsHaveTheProtocolsSizesAndContents)
{
    const UInt32 n = static_cast<UInt32>(engine->getNumParameters(false));
    const UInt32 m = static_cast<UInt32>(engine->getNumModules());
    std::vector<unsigned char> bytes;
    ASSERT_EQ(unit.read(AUIds::k_ParamInfoList, bytes), noErr);
    ASSERT_EQ(bytes.size(), n * 264u);
    // Record 5 starts at byte 1320 and must match the engine's own record byte for byte, so the
    // layout itself is part of the protocol.
    EXPECT_EQ(std::memcmp(bytes.data() + 264 * 5, engine->getParamInfo(5, false), 264), 0);
    int32_t index;
    // The first four bytes of a record hold its index in the list. They are copied out because a
    // byte buffer may not be read through an int pointer.
    std::memcpy(&index, bytes.data() + 264 * 5, 4);
    EXPECT_EQ(index, 5);
    ASSERT_EQ(unit.read(AUIds::k_ModuleList, bytes), noErr);
    ASSERT_EQ(bytes.size(), m * 72u);
    // All modules are compared in one go from the address of the first, which relies on the engine
    // keeping them next to each other in memory.
    EXPECT_EQ(std::memcmp(bytes.data(), engine->getModuleInfo(0), m * 72), 0);
    ASSERT_EQ(unit.read(AUIds::k_ProcessDescription, bytes), noErr);
    ASSERT_EQ(bytes.size(), 1240u);
    EXPECT_EQ(std::memcmp(bytes.data(), engine->getPluginConfig(), 1240), 0);
    uint32_t maxChannels;
    // Read by its raw offset, so moving the field within the record fails here even if the total
    // size stays the same.
    std::memcpy(&maxChannels, bytes.data() + 992, 4);
    EXPECT_EQ(maxChannels, 2u);

    EXPECT_EQ(unit.sizeOf(AUIds::k_AudioMan), 8u);
    // The property's value is the engine's address itself, hence 8 bytes. An address means
    // something only within its own process, and the process id read next identifies that process.
    KT_AudioMan* address = nullptr;
    ASSERT_EQ(unit.readValue(AUIds::k_AudioMan, address), noErr);
    EXPECT_EQ(address, engine);
    int64_t pid = 0;
    ASSERT_EQ(unit.readValue(AUIds::k_ProcessID, pid), noErr);
    EXPECT_EQ(pid, getpid());

    ASSERT_EQ(unit.read(AUIds::k_ParamInfo + 7, bytes), noErr);
    EXPECT_EQ(std::memcmp(bytes.data(), engine->getParamInfo(7, false), 264), 0);
    OSStatus status = noErr;
    // The first index past the end of the list. Such an id still belongs to the protocol's range
    // and is refused as an invalid parameter, unlike 100005 below, which is refused as an invalid
    // property.
    unit.sizeOf(AUIds::k_ParamInfo + n, kAudioUnitScope_Global, 0, nullptr, &status);
    EXPECT_EQ(status, kAudioUnitErr_InvalidParameter);
    unit.sizeOf(100005, kAudioUnitScope_Global, 0, nullptr, &status);
    EXPECT_EQ(status, kAudioUnitErr_InvalidProperty) << "100005 is the SDK's, which does not know it";
    KT_AudioMan* other = nullptr;
    EXPECT_EQ(unit.readValue(AUIds::k_AudioMan, other, kAudioUnitScope_Output), kAudioUnitErr_InvalidProperty)
        << "reads outside the global scope go to the SDK";
}

TEST_F(EffectState, ValueTextRecordsAreConvertedInPlace)
{
    const int id = publishedContinuous();
    const KT_parameter* p = engine->getParamInfo(id, true);
    // The record is both question and answer: index, value and flags go in, and the text comes
    // back in the result part of the same buffer.
    KT_ViewProtocol::AUValueTextRecord record {};
    record.index = p->ParamID;
    record.value = KT_ParameterValue::fromFloat(p->defaultValue);
    record.formatFlags = 0;
    EXPECT_EQ(unit.sizeOf(AUIds::k_ValueString), 308u);
    ASSERT_EQ(unit.readValue(AUIds::k_ValueString, record), noErr);
    const KT_ValueToString::Result expected = engine->getValueString(p->ParamID, &record.value, 0);
    EXPECT_STREQ(record.result.value, expected.value);
    EXPECT_STREQ(record.result.format, expected.format);
    EXPECT_EQ(record.index, p->ParamID) << "the request fields stay as they came";

    // A caller buffer shorter than the record gets only its part, and nothing beyond it is written.
    unsigned char shortBuffer[16];
    // The fill pattern makes a write visible. The caller states 12 bytes, so byte 12 is the first
    // that must not change.
    std::memset(shortBuffer, 0xAB, sizeof shortBuffer);
    std::memcpy(shortBuffer, &record, 12);
    UInt32 size = 12;
    ASSERT_EQ(AudioUnitGetProperty(unit.get(), AUIds::k_ValueString, kAudioUnitScope_Global, 0, shortBuffer, &size), noErr);
    EXPECT_EQ(shortBuffer[12], 0xAB);
}

TEST_F(EffectState, StateRecordIsPreparedByTheSizeQueryAndWritable)
{
    Boolean writable = false;
    // The size query does more than measure: it prepares the state that later reads copy out, so
    // the size and the bytes belong to the same snapshot.
    const UInt32 size = unit.sizeOf(AUIds::k_State, kAudioUnitScope_Global, 0, &writable);
    EXPECT_TRUE(writable);
    const std::string expected = [&] {
        int length = 0;
        const char* text = engine->getStateInfo(length, true, nullptr);
        return std::string(text, static_cast<size_t>(length));
    }();
    ASSERT_EQ(size, expected.size());
    // A save in between reuses the engine's buffer; what was prepared stays intact.
    CFDictionaryRef state = save();
    std::vector<char> bytes(size);
    UInt32 io = size;
    // Called on the object directly rather than through AudioUnitGetProperty, so that no further
    // size query comes in between and prepares the state anew.
    ASSERT_EQ(au->GetProperty(AUIds::k_State, kAudioUnitScope_Global, 0, bytes.data()), noErr);
    EXPECT_EQ(std::string(bytes.data(), io), expected);
    // A second read without a size query copies the kept state again.
    std::vector<char> again(size);
    ASSERT_EQ(au->GetProperty(AUIds::k_State, kAudioUnitScope_Global, 0, again.data()), noErr);
    EXPECT_EQ(again, bytes);

    const int id = publishedContinuous();
    const KT_parameter* p = engine->getParamInfo(id, true);
    const float before = engine->getParameterValue(id, true);
    // Goes to whichever end of the range the parameter is not at. One that already stands at its
    // maximum is sent to its minimum, so the write below always has something to bring back.
    engine->setParameterValue(id, true, before == p->max ? p->min : p->max);
    ASSERT_EQ(AudioUnitSetProperty(unit.get(), AUIds::k_State, kAudioUnitScope_Global, 0, bytes.data(), size), noErr);
    EXPECT_FLOAT_EQ(engine->getParameterValue(id, true), before);
    CFRelease(state);
}

TEST_F(EffectState, ParameterValueRecordsClampAndCheckTheCallersSize)
{
    // These property ids are built from the full-list index, so the published id has to be
    // translated through ParamID first.
    const int full = engine->getParamInfo(publishedContinuous(), true)->ParamID;
    const KT_parameter* p = engine->getParamInfo(full, false);
    Boolean writable = false;
    EXPECT_EQ(unit.sizeOf(AUIds::k_ComplexValue + full, kAudioUnitScope_Global, 0, &writable), 4u);
    EXPECT_TRUE(writable);
    const float above = p->max + 1000;
    ASSERT_EQ(unit.write(AUIds::k_ComplexValue + full, above), noErr);
    float value = 0;
    ASSERT_EQ(unit.readValue(AUIds::k_ComplexValue + full, value), noErr);
    EXPECT_EQ(value, p->max);
    // Two bytes for a value of four. The unit must compare the stated size before reading, or it
    // would read past the caller's variable.
    const uint16_t tooShort = 1;
    EXPECT_EQ(unit.write(AUIds::k_ComplexValue + full, tooShort), kAudio_ParamError);

    const int data = findKind(KT_parameter::kKindData, false);
    ASSERT_GE(data, 0);
    // For a data parameter, max holds the size of its block in bytes. With a max of 1024 the size
    // query answers 1024, and a write of 1023 bytes is refused.
    const KT_parameter* block = engine->getParamInfo(data, false);
    EXPECT_EQ(unit.sizeOf(AUIds::k_ComplexValue + data), static_cast<UInt32>(block->max));
    std::vector<char> shorter(static_cast<size_t>(block->max) - 1, 'x');
    EXPECT_EQ(AudioUnitSetProperty(unit.get(), AUIds::k_ComplexValue + data, kAudioUnitScope_Global, 0, shorter.data(),
                                   static_cast<UInt32>(shorter.size())),
              kAudio_ParamError)
        << "a block shorter than the parameter's size is refused before any copy";
}

namespace {
// The callbacks are static so that they fit the C function types, and they find their log through
// the user data pointer. Both lists keep the order of arrival, which the test compares.
struct ListenerLog {
    std::vector<std::pair<AudioUnitParameterID, float>> values;
    std::vector<AudioUnitPropertyID> properties;
    static void onParameter(void* self, void*, const AudioUnitParameter* p, AudioUnitParameterValue v)
    {
        static_cast<ListenerLog*>(self)->values.emplace_back(p->mParameterID, v);
    }
    static void onProperty(void* self, AudioUnit, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement)
    {
        static_cast<ListenerLog*>(self)->properties.push_back(id);
    }
};
} // namespace

TEST_F(EffectState, HostCallbackAnnouncesEngineChangesToListeners)
{
    ListenerLog log;
    AUParameterListenerRef listener = nullptr;
    auto& loop = platform::RunLoop::current();
    // The listener is tied to this thread's run loop, so parameter changes arrive only while the
    // test runs that loop.
    ASSERT_EQ(AUListenerCreate(&ListenerLog::onParameter, &log, &loop, platform::RunLoopMode::Default, 0.01f, &listener),
              noErr);
    const int published = publishedContinuous();
    const KT_parameter* p = engine->getParamInfo(published, true);
    const AudioUnitParameter parameter { unit.get(), static_cast<AudioUnitParameterID>(published),
                                         kAudioUnitScope_Global, 0 };
    AUListenerAddParameter(listener, nullptr, &parameter);
    // This index is from the full list. Its change is expected as a notice on its value property
    // and not as a parameter event.
    const int internal = findKind(KT_parameter::kKindInteger, false);
    for (AudioUnitPropertyID id : { AUIds::k_ComplexValue + static_cast<uint32_t>(internal),
                                    static_cast<uint32_t>(kAudioUnitProperty_Latency),
                                    static_cast<uint32_t>(kAudioUnitProperty_CurrentPreset) })
        AudioUnitAddPropertyListener(unit.get(), id, &ListenerLog::onProperty, &log);

    engine->setParameterValue(p->ParamID, false, p->max);
    // The first argument picks the kind of notice: 1 is a parameter by full-list index, 3 the
    // latency and 2 the preset. Code 9 must announce nothing. A published parameter reaches
    // listeners under its published id.
    engine->notifyHost(1, p->ParamID);
    engine->notifyHost(1, internal);
    engine->notifyHost(3, 0);
    engine->notifyHost(2, 0);
    engine->notifyHost(9, 0);
    // Delivery rides on a run-loop timer; on a loaded machine one short pump may not reach it.
    for (int i = 0; i < 6000 && (log.values.empty() || log.properties.size() < 3); ++i)
        loop.runFor(0.01);
    // Runs on a little after everything expected is there, so that a surplus notice has time to
    // arrive and fail the exact counts below.
    loop.runFor(0.05);
    ASSERT_EQ(log.values.size(), 1u);
    EXPECT_EQ(log.values[0].first, static_cast<AudioUnitParameterID>(published));
    EXPECT_EQ(log.values[0].second, p->max);
    const std::vector<AudioUnitPropertyID> expected = { AUIds::k_ComplexValue + static_cast<uint32_t>(internal),
                                                        kAudioUnitProperty_Latency, kAudioUnitProperty_CurrentPreset };
    EXPECT_EQ(log.properties, expected);
    AUPreset preset {};
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_PresentPreset, preset), noErr);
    // A negative number marks a preset that is not one of the factory presets, so the host goes by
    // the name.
    EXPECT_EQ(preset.presetNumber, -1);
    char name[256] = {};
    engine->getPresetName(name, sizeof name);
    EXPECT_EQ(platform::toUTF8(preset.presetName), std::string(name));
    CFRelease(preset.presetName);
    AUListenerDispose(listener);
}

TEST_F(EffectState, OnlyTheLastInstanceSavesTheMidiSettingsWhenDestroyed)
{
    {
        // The fixture's unit is still alive, so this one is the second of two. The block ends the
        // first log capture before the next one begins.
        Unit second { &KinetoneAUFactory, kEffect };
        LogCapture capture;
        second.dispose();
        const std::string text = capture.take();
        EXPECT_NE(text.find("deleting AU MIDIEffect"), std::string::npos) << text;
        EXPECT_EQ(text.find("WRITING midiBankCache"), std::string::npos) << "one of two instances saves nothing";
    }
    LogCapture capture;
    // Now the last instance goes. The fixture's au and engine pointers are dead from here on and
    // must not be used.
    unit.dispose();
    const std::string text = capture.take();
    const auto deleting = text.find("deleting AU MIDIEffect");
    ASSERT_NE(deleting, std::string::npos) << text;
    // Each search starts where the previous match was found, so the three messages must appear in
    // order: the settings are written after the deletion begins and before it is reported as done.
    const auto saved = text.find("WRITING midiBankCache", deleting);
    ASSERT_NE(saved, std::string::npos) << text;
    EXPECT_NE(text.find("deleted AU MIDIEffect", saved), std::string::npos);
}

// ---- running out of memory

namespace {

/** An effect as a host has it between renders: stereo, fed and initialised; it goes as the host uninitialises
    and disposes of it. */
class HostedUnit : public kt_test::HostedInstance {
public:
    HostedUnit()
    {
        // Channels and input are set before initialisation because an initialised unit does not
        // accept a new stream format. EXPECT is used because a fatal ASSERT cannot return from a
        // constructor.
        EXPECT_EQ(unit.setChannels(kAudioUnitScope_Input, 2), noErr);
        EXPECT_EQ(unit.setChannels(kAudioUnitScope_Output, 2), noErr);
        EXPECT_EQ(unit.connect(source), noErr);
        EXPECT_EQ(AudioUnitInitialize(unit.get()), noErr);
        const auto count = [](void* presents, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
            ++*static_cast<size_t*>(presents);
        };
        // The listener keeps the address of a member, so the object must stay where it was built.
        // The factory at the end therefore hands it out by unique_ptr.
        EXPECT_EQ(AudioUnitAddPropertyListener(unit.get(), kAudioUnitProperty_PresentPreset, count, &presents), noErr);
        // The host's restores hand over the unit's own class info with the state replaced, and without a name:
        // the state's own preset name holds.
        const CFDictionaryRef own = classInfo();
        EXPECT_NE(own, nullptr);
        info = CFDictionaryCreateMutableCopy(nullptr, 0, own);
        CFDictionaryRemoveValue(info, CFSTR("name"));
        CFRelease(own);
    }
    // The unit is uninitialised here, while its input source and the counters still exist. The
    // members go only after this body has run.
    ~HostedUnit() override
    {
        CFRelease(info);
        AudioUnitUninitialize(unit.get());
    }
    KT_AudioMan& engine() override { return *static_cast<KinetoneAU*>(unit.get()->mAU)->core().audioMan(); }
    bool restore(const std::string& state, bool first) override
    {
        // Two seconds exceed the limit of 1.5 for an initial restore, so every restore but the
        // first is treated as one during a session. The clock is a static value shared with the
        // fixture.
        if (!first)
            ManualClock::sNow += 2.0;
        // Works on a copy, so the prepared class info stays as it was and serves the next restore.
        CFMutableDictionaryRef restored = CFDictionaryCreateMutableCopy(nullptr, 0, info);
        CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(state.data()), CFIndex(state.size()));
        CFDictionarySetValue(restored, CFSTR("KT_STATE"), data);
        const OSStatus status = unit.write(kAudioUnitProperty_ClassInfo, static_cast<CFDictionaryRef>(restored));
        CFRelease(data);
        CFRelease(restored);
        // A state the unit refuses is an invalid value; any other error is the answer to a throw.
        caught += status != noErr && status != kAudioUnitErr_InvalidPropertyValue;
        return status == noErr;
    }
    // The engine's state in the class info (empty when the class info has none).
    std::optional<std::string> save() override
    {
        const CFDictionaryRef saved = classInfo();
        // A save that failed gives no value, which stays distinct from an empty string, a save
        // that succeeded but left the state out.
        if (!saved)
            return std::nullopt;
        const auto data = static_cast<CFDataRef>(CFDictionaryGetValue(saved, CFSTR("KT_STATE")));
        std::string state;
        if (data)
            state.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
        // The data belongs to the dictionary, so its bytes are copied into the string before this
        // release.
        CFRelease(saved);
        return state;
    }
    void process(const KT_parameter* moved, float to) override
    {
        // A null parameter means render only. Otherwise the change goes in by the published index,
        // as a host would send it.
        if (moved) {
            EXPECT_EQ(AudioUnitSetParameter(unit.get(), AudioUnitParameterID(moved->publishedIndex),
                                            kAudioUnitScope_Global, 0, to, 0),
                      noErr);
        }
        HostBuffers out(2, 64);
        EXPECT_EQ(unit.render(out, 64), noErr);
    }
    // A rename is announced at once as the present preset.
    size_t presetNotices() override { return presents; }
    size_t caughtThrows() override { return caught; }

private:
    /** The class info as the host saves it (null when the unit answered an error). */
    CFDictionaryRef classInfo()
    {
        CFPropertyListRef saved = nullptr;
        UInt32 size = sizeof saved;
        const OSStatus status
            = AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &saved, &size);
        // A save without memory answers that; a parameter error is the answer to a throw.
        caught += status == kAudio_ParamError;
        return status == noErr ? static_cast<CFDictionaryRef>(saved) : nullptr;
    }
    // The counters and the source are declared before the unit, so they are destroyed after it and
    // the listener's pointer and the connection stay valid for the unit's whole life.
    size_t presents = 0;
    size_t caught = 0;
    InputSource source;
    Unit unit { &KinetoneAUFactory, kEffect };
    CFMutableDictionaryRef info = nullptr;
};

} // namespace

// Each grown state through the host's restore and save of the class info (see kt_test::sweep).
TEST_F(EffectState, EachAllocationOfAHostsClassInfoCallMayFailAndTheUnitStaysWhole)
{
    kt_test::SweptStates states;
    {
        // The states are taken from an instance of their own, which is gone before the sweep
        // creates its first unit.
        HostedUnit source;
        states = kt_test::sweptStates(source);
    }
    // The factory builds a new hosted unit on each call, so whatever a failed allocation leaves
    // behind in one does not carry over into the next.
    kt_test::sweepEach([] { return std::make_unique<HostedUnit>(); },
                       kt_test::restoresAndSaves("AU ClassInfo restore", "AU ClassInfo save", states));
}
