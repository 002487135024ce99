#pragma once
// The objects a VST 3 host hands a plug-in: application, component handler,
// a read-only state stream as hosts give for loading, parameter change
// queues, an event list and a process context. Fixed capacities, as a host's
// audio thread would keep them.
#include "FObject.h"
#include "IAudioProcessor.h"
#include "IBStream.h"
#include "IEditController.h"
#include "IEvents.h"
#include "IMessage.h"
#include "IParameterChanges.h"
#include "ProcessContext.h"
#include "VST3Strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vst3_host {

using namespace Steinberg;
using namespace Steinberg::Vst;

class HostApplication : public FObject, public IHostApplication {
public:
    explicit HostApplication(std::string name) : mName(std::move(name)) {}
    tresult getName(String128 name) override
    {
        str8ToStr16(name, mName.c_str(), 128);
        return kResultOk;
    }
    tresult createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return queryAs<IHostApplication>(this, iid, obj) ? kResultOk : FObject::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(FObject)

private:
    std::string mName;
};

/** The host's side of a connection: Ardour hands one proxy to the component face and to the controller face. */
class HostConnection : public FObject, public IConnectionPoint {
public:
    tresult connect(IConnectionPoint*) override { return kResultOk; }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage*) override { return kResultOk; }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return queryAs<IConnectionPoint>(this, iid, obj) ? kResultOk : FObject::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(FObject)
};

/** Records every call the plug-in makes, as "begin 5", "perform 5 0.25", "end 5", "restart 8". */
class ComponentHandler : public FObject, public IComponentHandler {
public:
    tresult beginEdit(ParamID id) override { return log("begin " + std::to_string(id)); }
    tresult performEdit(ParamID id, ParamValue v) override
    {
        return log("perform " + std::to_string(id) + " " + std::to_string(v));
    }
    tresult endEdit(ParamID id) override { return log("end " + std::to_string(id)); }
    tresult restartComponent(int32 flags) override { return log("restart " + std::to_string(flags)); }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return queryAs<IComponentHandler>(this, iid, obj) ? kResultOk : FObject::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(FObject)
    std::vector<std::string> calls;

private:
    tresult log(std::string call)
    {
        calls.push_back(std::move(call));
        return kResultOk;
    }
};

/** The stream a host hands setState: exactly the saved bytes, positions relative to their start, seeking
    clamped to [0, length], no writing, no attributes. */
class ReadOnlySubStream : public FObject, public IBStream {
public:
    ReadOnlySubStream(const char* data, int64 size) : mData(data, data + size) {}
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const int64 count = std::clamp<int64>(static_cast<int64>(mData.size()) - mPos, 0, std::max(numBytes, 0));
        if (count > 0)
            std::memcpy(buffer, mData.data() + mPos, static_cast<size_t>(count));
        mPos += count;
        if (numBytesRead)
            *numBytesRead = static_cast<int32>(count);
        return kResultOk;
    }
    tresult write(void*, int32, int32*) override { return kNotImplemented; }
    tresult seek(int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? mPos : static_cast<int64>(mData.size());
        mPos = std::clamp<int64>(base + pos, 0, static_cast<int64>(mData.size()));
        if (result)
            *result = mPos;
        return kResultOk;
    }
    tresult tell(int64* pos) override
    {
        *pos = mPos;
        return kResultOk;
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return queryAs<IBStream>(this, iid, obj) ? kResultOk : FObject::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(FObject)

private:
    std::vector<char> mData;
    int64 mPos = 0;
};

class ParamValueQueue : public FObject, public IParamValueQueue {
public:
    static constexpr int32 kMaxPoints = 64;
    explicit ParamValueQueue(ParamID id = 0) : mId(id) {}
    ParamID getParameterId() override { return mId; }
    int32 getPointCount() override { return mCount; }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override
    {
        if (index < 0 || index >= mCount)
            return kInvalidArgument;
        sampleOffset = mOffsets[index];
        value = mValues[index];
        return kResultOk;
    }
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override
    {
        if (mCount == kMaxPoints)
            return kResultFalse;
        mOffsets[mCount] = sampleOffset;
        mValues[mCount] = value;
        index = mCount++;
        return kResultOk;
    }
    void reset(ParamID id)
    {
        mId = id;
        mCount = 0;
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return queryAs<IParamValueQueue>(this, iid, obj) ? kResultOk : FObject::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(FObject)

private:
    ParamID mId;
    int32 mCount = 0;
    int32 mOffsets[kMaxPoints] = {};
    ParamValue mValues[kMaxPoints] = {};
};

class ParameterChanges : public FObject, public IParameterChanges {
public:
    static constexpr int32 kMaxQueues = 32;
    ParameterChanges()
    {
        for (auto& q : mQueues)
            q = new ParamValueQueue;
    }
    ~ParameterChanges() override
    {
        for (auto* q : mQueues)
            q->release();
    }
    int32 getParameterCount() override { return mCount; }
    IParamValueQueue* getParameterData(int32 index) override
    {
        return index >= 0 && index < mCount ? mQueues[index] : nullptr;
    }
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override
    {
        for (int32 i = 0; i < mCount; ++i)
            if (mQueues[i]->getParameterId() == id) {
                index = i;
                return mQueues[i];
            }
        if (mCount == kMaxQueues)
            return nullptr;
        mQueues[mCount]->reset(id);
        index = mCount;
        return mQueues[mCount++];
    }
    void clear() { mCount = 0; }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return queryAs<IParameterChanges>(this, iid, obj) ? kResultOk : FObject::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(FObject)

private:
    ParamValueQueue* mQueues[kMaxQueues];
    int32 mCount = 0;
};

class EventList : public FObject, public IEventList {
public:
    static constexpr int32 kMaxEvents = 128;
    int32 getEventCount() override { return mCount; }
    tresult getEvent(int32 index, Event& e) override
    {
        if (index < 0 || index >= mCount)
            return kInvalidArgument;
        e = mEvents[index];
        return kResultOk;
    }
    tresult addEvent(Event& e) override
    {
        if (mCount == kMaxEvents)
            return kResultFalse;
        mEvents[mCount++] = e;
        return kResultOk;
    }
    void clear() { mCount = 0; }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return queryAs<IEventList>(this, iid, obj) ? kResultOk : FObject::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(FObject)

private:
    Event mEvents[kMaxEvents] = {};
    int32 mCount = 0;
};

/** A note-on event for bus 0 at a sample offset. */
inline Event noteOn(int32 sampleOffset, int16 channel, int16 pitch, float velocity, float tuning = 0.f)
{
    Event e{};
    e.sampleOffset = sampleOffset;
    e.type = Event::kNoteOnEvent;
    e.noteOn = NoteOnEvent{channel, pitch, tuning, velocity, 0, -1};
    return e;
}

/** A note-off event for bus 0 at a sample offset. */
inline Event noteOff(int32 sampleOffset, int16 channel, int16 pitch)
{
    Event e{};
    e.sampleOffset = sampleOffset;
    e.type = Event::kNoteOffEvent;
    e.noteOff = NoteOffEvent{channel, pitch, 0.f, -1, 0.f};
    return e;
}

/** A playing transport in 4/4 at a tempo, with every field a tempo-synchronised effect reads. */
inline ProcessContext playingContext(double sampleRate, double tempo, double quarters)
{
    ProcessContext c{};
    c.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid
        | ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid;
    c.sampleRate = sampleRate;
    c.tempo = tempo;
    c.timeSigNumerator = 4;
    c.timeSigDenominator = 4;
    c.projectTimeMusic = quarters;
    c.barPositionMusic = quarters - std::fmod(quarters, 4.0);
    return c;
}

} // namespace vst3_host
