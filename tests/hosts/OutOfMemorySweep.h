#pragma once
// Memory running out at each allocation in turn that a host's call makes, over the states users load: meta
// texts longer than an instance's first buffers, a binary section of 64 KB, a preset script with arrays, and
// two binary sections of which the second declares more and does not decode. A format's test hands over how
// its host makes, restores, saves, plays and destroys an instance (HostedInstance); the states, the sweep and
// what it checks after each failure are the same for every format.
#include "DamagedStates.h"

#include "KT_AudioMan.h"
#include "KT_MemoryRecord.h"
#include "KT_ParaMan.h"
#include "KT_ParamBlock.h"
#include "KT_parameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kt_test {

/** An instance of the product as a host of one format holds it: made, initialised and active. Its destructor
    is the host's end of it (deactivated and destroyed). */
class HostedInstance {
public:
    virtual ~HostedInstance() = default;
    virtual KT_AudioMan& engine() = 0;
    /** The host's restore of a state long after it made the instance, or (first) the restore that follows the
        making at once; whether the instance took it. */
    virtual bool restore(const std::string& state, bool first = false) = 0;
    /** The host's save: the state, none when the call answered that it failed. */
    virtual std::optional<std::string> save() = 0;
    /** One block of audio; with a parameter, the host's move of it to the plain value given at the block's start. */
    virtual void process(const KT_parameter* moved = nullptr, float to = 0.0f) = 0;
    /** How often the host has been told that the preset changed (and with it its name), its idle work done. */
    virtual size_t presetNotices() = 0;
    /** How often the format's own frame has caught a throw from the plug-in and told the host that the plug-in
        misbehaved (none where the format has no such frame). */
    virtual size_t caughtThrows() { return 0; }
};

using MakeInstance = std::function<std::unique_ptr<HostedInstance>()>;

/** Every value the engine holds but its data blocks (the saved state holds those). */
inline std::vector<float> valuesOf(KT_AudioMan& engine)
{
    std::vector<float> values;
    for (int i = 0; i < engine.getNumParameters(false); ++i) {
        const KT_parameter* p = engine.getParamInfo(i, false);
        if (p && p->kind() != KT_parameter::kKindMeter && p->kind() != KT_parameter::kKindData)
            values.push_back(engine.getParameterValue(i, false));
    }
    return values;
}

struct SweptState {
    std::string what;
    std::string state;
};

/** What the sweep loads: a preset with short meta texts that an instance holds before the host's call, and the
    grown states, each with meta texts longer than an instance's first buffers. */
struct SweptStates {
    std::string earlier;
    std::vector<SweptState> grown;
};

/** The states, made from what source saves after it loaded texts with meta blocks (its preset renamed and its
    delay's mix moved for each, so that no two hold the same values). */
inline SweptStates sweptStates(HostedInstance& source)
{
    KT_AudioMan& engine = source.engine();
    const auto withMeta = [&](float mix, const char* name, const MetaTexts& texts) {
        engine.setParameterValue(engine.getParameterID("Delay", "Mix"), false, mix);
        engine.setPresetFileName(name);
        EXPECT_TRUE(source.restore(withMetaBlock(source.save().value_or(std::string()), metaLines(texts))));
        return source.save().value_or(std::string());
    };
    SweptStates states;
    states.earlier = withMeta(30.0f, "Earlier", { { "Categories", "Delay" }, { "Character", "Warm" } });
    const std::string grown = withMeta(80.0f, "Grown",
                                       { { "Author", std::string(200, 'a') }, { "Description", std::string(1500, 'd') },
                                         { "Categories", std::string(1500, 'c') },
                                         { "Character", std::string(1500, 'h') } });
    EXPECT_EQ(metaText(grown, "Character"), std::string(1500, 'h')) << grown.substr(0, 200);
    std::string script = grown;
    const size_t delay = script.find("#cm=Delay");
    if (delay != std::string::npos)
        script.insert(delay, "<? int steps[16]; steps[3] = 2; ?>\n");
    else
        ADD_FAILURE() << "no delay module in " << grown.substr(0, 40);
    const std::string large
        = withSectionChanged(grown, [](const std::string& section) { return declaring(section, 65536); });
    // Behind the section of 64 KB, one that declares more and does not decode.
    const std::vector<TwoSections> two = twoSectionStates(large);
    const auto sections = std::find_if(two.begin(), two.end(), [](const TwoSections& t) {
        return t.what == "a second section declaring more that does not decode";
    });
    EXPECT_NE(sections, two.end()) << "no second section behind " << large.substr(0, 40);
    states.grown = {
        { "long meta texts", grown },
        { "a binary section of 64 KB", large },
        { "a script with arrays", script },
        { "two binary sections", sections == two.end() ? large : sections->bytes },
    };
    return states;
}

/** Whether the host's move of the delay's mix reaches the sound as a ramp: one block after the move the value
    is on its way, neither where it was nor at its target. */
inline bool aKnobMoveRamps(HostedInstance& instance)
{
    KT_AudioMan& engine = instance.engine();
    const KT_parameter* mix = engine.findParameter("Delay", "Mix");
    if (!mix || !engine.getParaMan() || !engine.getParaMan()->getBlock())
        return false;
    const float* values = engine.getParaMan()->getBlock()->values;
    instance.process(); // the first block after a load jumps to its values
    instance.process();
    const float from = values[mix->ParamID];
    const float to = from < 0.5f * (mix->min + mix->max) ? mix->max : mix->min;
    instance.process(mix, to);
    const float now = values[mix->ParamID];
    return (now - from) * (to - now) > 0.0f;
}

/** Whether the host hears of a rename of the preset. */
inline bool aRenameIsReported(HostedInstance& instance)
{
    const size_t before = instance.presetNotices();
    instance.engine().setPresetFileName("Renamed");
    return instance.presetNotices() > before;
}

/** One call of a host's, the instance it finds, and a state that loads whole into the instance afterwards. */
struct HostCall {
    std::string what;
    std::function<void(HostedInstance&)> setUp; // before memory runs out; none: the instance as the host made it
    /** The call and its answer (none: it has none); a save also gives what it wrote. */
    std::function<std::optional<bool>(HostedInstance&, std::string& written)> call;
    std::string good;
    /** Whether the call loads good: when it answers true, the instance holds it whole. */
    bool loadsGood = false;
};

/** The setUp of a call to an instance that holds state, loaded long after its start. */
inline std::function<void(HostedInstance&)> holding(const std::string& state)
{
    return [state](HostedInstance& instance) { EXPECT_TRUE(instance.restore(state)); };
}

/** The host's restore of state (first: the one that follows the making of the instance at once). */
inline HostCall restoring(const std::string& what, std::function<void(HostedInstance&)> setUp,
                          const std::string& state, bool first = false)
{
    return { what, std::move(setUp),
             [state, first](HostedInstance& i, std::string&) -> std::optional<bool> { return i.restore(state, first); },
             state, true };
}

/** Each grown state through the host's restore (of an instance that holds the earlier state) and its save (of an
    instance that holds the state), each call named as the format names it, with the state after it in brackets. */
inline std::vector<HostCall> restoresAndSaves(const std::string& restore, const std::string& save,
                                              const SweptStates& states)
{
    std::vector<HostCall> calls;
    for (const SweptState& s : states.grown) {
        const std::string what = " (" + s.what + ")";
        calls.push_back(restoring(restore + what, holding(states.earlier), s.state));
        calls.push_back({ save + what, holding(s.state),
                          [](HostedInstance& i, std::string& written) -> std::optional<bool> {
                              const std::optional<std::string> saved = i.save();
                              written = saved.value_or(std::string());
                              return saved.has_value();
                          },
                          s.state });
    }
    return calls;
}

/** Memory runs out at each allocation in turn that the call makes, until the call makes no more, and the host
    tries the call once more. The call answers without a throw (none reaches the host or the format's frame):
    one that answers false changes no value and no byte of the next save, a load that answers true holds its
    state whole, a save that answers true wrote a whole state. The instance goes on whole: its next save is a
    whole state (reader, an instance of its own, loads it and saves it as it was), the call's good state loads
    into it with every value and byte that it gives an instance of its own, a rename reaches the host, a knob
    move ramps, and it goes without a block freed twice or used after its free (AddressSanitizer would stop the
    run). Returns how many allocations were made to fail, and prints it. */
inline long sweep(const MakeInstance& make, HostedInstance& reader, const HostCall& call)
{
    SCOPED_TRACE(call.what);
    const auto isWhole = [&](const std::optional<std::string>& state) {
        return state && reader.restore(*state) && reader.save() == state;
    };
    // What a call that fails leaves, and what a good load after the call gives: in reader, or in an instance of
    // its own where the call finds one as the host made it.
    std::optional<std::string> held, good;
    std::vector<float> goodValues;
    {
        const std::unique_ptr<HostedInstance> made = call.setUp ? nullptr : make();
        HostedInstance& twin = made ? *made : reader;
        if (call.setUp)
            call.setUp(twin);
        held = twin.save();
        EXPECT_TRUE(twin.restore(call.good));
        good = twin.save();
        goodValues = valuesOf(twin.engine());
    }
    long failed = 0;
    for (long n = 1;; ++n) {
        if (n > 10000) {
            ADD_FAILURE() << "the call never completed";
            break;
        }
        std::unique_ptr<HostedInstance> instance = make();
        if (call.setUp)
            call.setUp(*instance);
        const std::vector<float> before = valuesOf(instance->engine());
        const size_t caught = instance->caughtThrows();
        std::optional<bool> answer;
        std::string written;
        bool threw = false;
        // The call with memory running out at its n-th allocation; whether it got there.
        const auto failing = [&] {
            written.clear();
            KT_MemoryRecord::failAllocation(n);
            try {
                answer = call.call(*instance, written);
            } catch (...) {
                threw = true;
            }
            const bool reached = !KT_MemoryRecord::failurePending();
            KT_MemoryRecord::failAllocation(0);
            return reached;
        };
        if (!failing()) {
            EXPECT_FALSE(threw) << "the call threw into the host";
            EXPECT_EQ(instance->caughtThrows(), caught) << "the call threw into the format's frame";
            EXPECT_NE(answer, false) << "the call fails with memory to spare";
            break;
        }
        // The host tries once more: some of what a failed call leaves behind shows only after a second.
        failing();
        ++failed;
        SCOPED_TRACE(testing::Message() << "allocation " << n << " failed");
        EXPECT_FALSE(threw) << "the call threw into the host";
        EXPECT_EQ(instance->caughtThrows(), caught) << "the call threw into the format's frame";
        if (answer == false) {
            EXPECT_EQ(valuesOf(instance->engine()), before) << "a call that failed changed values";
            EXPECT_TRUE(instance->save() == held) << "a call that failed changed the state";
        }
        if (answer == true && call.loadsGood) {
            EXPECT_TRUE(instance->save() == good) << "a load that answered true holds less than its state";
        }
        if (answer == true && !written.empty()) {
            EXPECT_TRUE(isWhole(written)) << "saved less than the whole state";
        }
        EXPECT_TRUE(isWhole(instance->save())) << "the next save is not whole";
        EXPECT_TRUE(aRenameIsReported(*instance));
        EXPECT_TRUE(aKnobMoveRamps(*instance));
        EXPECT_TRUE(instance->restore(call.good));
        EXPECT_TRUE(instance->save() == good) << "a good state loads other than into an instance of its own";
        EXPECT_EQ(valuesOf(instance->engine()), goodValues);
        instance.reset(); // AddressSanitizer stops the run at a block freed twice or used after its free
    }
    testing::Test::RecordProperty(call.what, int(failed));
    std::printf("out of memory at each of %ld allocations of %s\n", failed, call.what.c_str());
    std::fflush(stdout);
    return failed;
}

/** sweep for each call, with one reader. */
inline void sweepEach(const MakeInstance& make, const std::vector<HostCall>& calls)
{
    const std::unique_ptr<HostedInstance> reader = make();
    for (const HostCall& call : calls)
        sweep(make, *reader, call);
}

} // namespace kt_test
