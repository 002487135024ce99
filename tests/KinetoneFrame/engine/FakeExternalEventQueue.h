#pragma once
// Test double of a wrapper's external event queue: the host block's input
// events, in the host's order, handed to the engine's chain entry window by
// window the way a CLAP host's input queue is.

#include "KT_EventChains.h"
#include "KT_Log.h"
#include "KT_MidiEvent.h"
#include "iKT_ExternalEventQueue.h"

#include <cstddef>
#include <vector>

class FakeExternalEventQueue : public iKT_ExternalEventQueue {
public:
    explicit FakeExternalEventQueue(KT_MidiEventChain& engine)
        : mEngine(engine)
    {
    }

    /** Appends a host event; its timestamp is its offset in the host block. */
    void add(const KT_MidiEvent& event) { mEvents.push_back(event); }
    /** Events not handed over yet. */
    size_t pending() const { return mEvents.size() - mNext; }

    void dispatchEvents(uint32_t start, uint32_t end) override
    {
        for (; mNext < mEvents.size(); ++mNext) {
            KT_MidiEvent event = mEvents[mNext];
            const uint32_t time = event.timestamp;
            if (end > 0 && time >= end)
                break;
            if (end > 0 && time < start)
                debugPrint("KT_CLAP_Plugin::KT_CLAP_EventQueue: out of order event %d - %d", time, start);
            event.timestamp = time > start ? time - start : 0;
            int offset = int(event.timestamp);
            mEngine.receiveMidiEvent(&event, &offset);
        }
        if (end == 0) {
            mEvents.clear();
            mNext = 0;
        }
    }

private:
    KT_MidiEventChain& mEngine;
    std::vector<KT_MidiEvent> mEvents;
    size_t mNext = 0;
};
