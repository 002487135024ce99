#include "FakeExternalEventQueue.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stands where the engine's chain entry is: records what the host queue hands it.
class EngineEntry : public KT_MidiEventChain {
public:
    bool receiveMidiEvent(KT_MidiEvent* event, int* offset) override
    {
        received += std::to_string(int(event->field1)) + "+" + std::to_string(*offset) + " ";
        return true;
    }
    std::string received;
};

KT_MidiEvent hostNote(uint32_t time, float key)
{
    return KT_MidiEvent::fromValues(KT_MidiEvent::kNote, 0, time, key, 100.0f);
}

} // namespace

TEST(ExternalEventQueue, HandsOverWindowByWindowAndTheRestAtTheEndOfTheBlock)
{
    TempHome home;
    EngineEntry engine;
    FakeExternalEventQueue host(engine);
    for (auto [time, key] : { std::pair { 0u, 1.0f }, { 63u, 2.0f }, { 64u, 3.0f }, { 20u, 4.0f }, { 150u, 5.0f } })
        host.add(hostNote(time, key));

    host.dispatchEvents(0, 64);
    EXPECT_EQ(engine.received, "1+0 2+63 ");
    LogCapture capture;
    host.dispatchEvents(64, 128);
    EXPECT_NE(capture.take().find("KT_CLAP_Plugin::KT_CLAP_EventQueue: out of order event 20 - 64\n"),
              std::string::npos);
    EXPECT_EQ(engine.received, "1+0 2+63 3+0 4+0 ");
    EXPECT_EQ(host.pending(), 1u);
    // End of block: what is left goes over relative to the rendered stretch, for the next block.
    host.dispatchEvents(128, 0);
    EXPECT_EQ(engine.received, "1+0 2+63 3+0 4+0 5+22 ");
    EXPECT_EQ(host.pending(), 0u);
}
