#pragma once
// A source of host input events that the engine pulls window by window while
// it renders (installed by a wrapper whose host delivers events with the
// process call rather than ahead of it).

#include <cstdint>

class iKT_ExternalEventQueue {
public:
    virtual ~iKT_ExternalEventQueue() = default;

    /** With end above 0, hands the engine, in time order, the host events that lie before end (offsets within
        the block being rendered, window from start); with end 0 (the end-of-block call, start = the rendered
        sample count) hands over every event left in the host block, for the next block. [audio] An event
        earlier than start is logged and handed over at once. */
    virtual void dispatchEvents(uint32_t start, uint32_t end) = 0;
};
