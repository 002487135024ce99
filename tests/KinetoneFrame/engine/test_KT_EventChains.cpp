/*
 * Links recording elements into chains through their next pointers, dispatches one event or set of
 * fields at the head, and compares the log with the expected sequence. The elements of a test
 * write to the same vector, so the log gives the order of calls across the chain and not just
 * within one element. The return value of a receive call plays a different part in each chain: on
 * the MIDI side it feeds the dispatch result, on the gate side it decides whether that element
 * also gets the fields.
 */
#include "KT_EventChains.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A chain element that records what reaches it and handles what it is told to.
class RecordingMidi : public KT_MidiEventChain {
public:
    RecordingMidi(std::string name_, std::vector<std::string>& log_, bool handles_)
        : name(std::move(name_))
        , log(log_)
        , handles(handles_)
    {
    }
    bool receiveMidiEvent(KT_MidiEvent*, int* offset) override
    {
        log.push_back(name + " event " + std::to_string(*offset));
        return handles;
    }
    void receiveMidiFields(int type, int id, int offset, float value1, float value2) override
    {
        log.push_back(name + " fields " + std::to_string(type) + " " + std::to_string(id) + " "
                      + std::to_string(offset) + " " + std::to_string(value1) + " " + std::to_string(value2));
    }

    std::string name;
    // Refers to the vector of the test, which must therefore outlive the element.
    std::vector<std::string>& log;
    bool handles;
};

class RecordingGate : public KT_GateEventChain {
public:
    RecordingGate(std::string name_, std::vector<std::string>& log_, bool handles_)
        : name(std::move(name_))
        , log(log_)
        , handles(handles_)
    {
    }
    bool receiveGateEvent(KT_GateEvent*, void*) override
    {
        log.push_back(name + " event");
        return handles;
    }
    void receiveGateFields(int32_t* first, int32_t* second, float* third, float* seventh, void*) override
    {
        log.push_back(name + " fields " + std::to_string(*first) + " " + std::to_string(*second) + " "
                      + std::to_string(*third) + " " + std::to_string(*seventh));
        *first = -1; // the element gets copies: the event itself must stay as it was
    }

    std::string name;
    std::vector<std::string>& log;
    bool handles;
};

} // namespace

TEST(MidiEventChain, DispatchReceivesAndAlwaysForwards)
{
    struct Case {
        bool firstHandles;
        bool secondHandles;
        bool result;
    };
    // The result is true as soon as one element handles the event: with false and true the second
    // element alone makes it true.
    const Case cases[] = {
        { false, false, false },
        { true, false, true },
        { false, true, true },
        { true, true, true },
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        RecordingMidi first("a", log, c.firstHandles);
        RecordingMidi second("b", log, c.secondHandles);
        first.next = &second;
        int offset = 12;
        EXPECT_EQ(first.dispatchMidiEvent(nullptr, &offset), c.result);
        // The second entry is expected in the first-handles cases too, so handling an event does
        // not stop it on its way.
        EXPECT_EQ(log, (std::vector<std::string> { "a event 12", "b event 12" }));
    }
}

TEST(MidiEventChain, ElementWithoutNextForwardsNothing)
{
    KT_MidiEventChain alone;
    int offset = 0;
    EXPECT_FALSE(alone.forwardMidiEvent(nullptr, &offset));
    EXPECT_FALSE(alone.dispatchMidiEvent(nullptr, &offset));
    alone.dispatchMidiFields(1, 2, 3, 4.0f, 5.0f);
}

TEST(MidiEventChain, FieldsRunDownTheWholeChain)
{
    std::vector<std::string> log;
    KT_MidiEventChain head; // base element: passes on without handling
    RecordingMidi a("a", log, true);
    RecordingMidi b("b", log, true);
    head.next = &a;
    a.next = &b;
    head.dispatchMidiFields(9, 60, 5, 0.5f, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string> { "a fields 9 60 5 0.500000 1.000000",
                                               "b fields 9 60 5 0.500000 1.000000" }));
}

TEST(GateEventChain, FieldsOnlyWhenTheEventIsNotHandledAndAlwaysForwarded)
{
    std::vector<std::string> log;
    RecordingGate handling("a", log, true);
    RecordingGate passing("b", log, false);
    RecordingGate last("c", log, false);
    handling.next = &passing;
    passing.next = &last;
    // Of these positions the recorder sees 3, 4, 0.5 and 0.25 as first, second, third and seventh.
    KT_GateEvent event { 3, 4, 0.5f, 0, 0, 0, 0.25f, 0 };
    handling.dispatchGateEvent(&event, nullptr);
    // "a" handles the event, so it has no fields entry, but "b" and "c" still get both calls. "b"
    // overwrites its first value with -1 and "c" still logs 3, because the values are copied anew
    // for each element.
    EXPECT_EQ(log, (std::vector<std::string> { "a event", "b event", "b fields 3 4 0.500000 0.250000", "c event",
                                               "c fields 3 4 0.500000 0.250000" }));
    EXPECT_EQ(event.first, 3);
}

TEST(GateEventChain, DispatchFieldsRunsDownTheChain)
{
    std::vector<std::string> log;
    RecordingGate a("a", log, false);
    RecordingGate b("b", log, false);
    a.next = &b;
    int32_t first = 1, second = 2;
    float third = 3.0f, seventh = 7.0f;
    // Here the caller's own variables travel down the chain, unlike the copies made when a whole
    // event is dispatched.
    a.dispatchGateFields(&first, &second, &third, &seventh, nullptr);
    // b sees what a left in the shared values.
    EXPECT_EQ(log, (std::vector<std::string> { "a fields 1 2 3.000000 7.000000", "b fields -1 2 3.000000 7.000000" }));
}
