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
#include "IPlugView.h"
#include "ProcessContext.h"
#include "VST3Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace vst3_host {

using namespace Steinberg;
using namespace Steinberg::Vst;

/** A host's Linux run loop as it lends it to a plug-in: it records the plug-in's timers and descriptor handlers
    and calls them from run (the test's thread stands for the host's UI thread). */
class HostRunLoop : public FObject, public Linux::IRunLoop {
public:
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (!handler || fd < 0)
            return kInvalidArgument;
        std::lock_guard<std::mutex> lock(mMutex);
        handler->addRef();
        mHandlers.push_back({handler, fd});
        return kResultOk;
    }
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto it = mHandlers.begin(); it != mHandlers.end(); ++it)
            if (it->handler == handler) {
                it->handler->release();
                mHandlers.erase(it);
                return kResultOk;
            }
        return kInvalidArgument;
    }
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (!handler || milliseconds == 0)
            return kInvalidArgument;
        std::lock_guard<std::mutex> lock(mMutex);
        handler->addRef();
        mTimers.push_back({handler, milliseconds, now() + double(milliseconds) / 1000.0});
        return kResultOk;
    }
    tresult unregisterTimer(Linux::ITimerHandler* handler) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto it = mTimers.begin(); it != mTimers.end(); ++it)
            if (it->handler == handler) {
                it->handler->release();
                mTimers.erase(it);
                return kResultOk;
            }
        return kInvalidArgument;
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return queryAs<Linux::IRunLoop>(this, iid, obj) ? kResultOk : FObject::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(FObject)

    /** Runs the loop on the calling thread until done() or the time is up: sleeps on the descriptors until the
        next timer, then calls the ready handlers and the due timers. True when done() came. */
    template <class Done> bool runUntil(Done done, double seconds)
    {
        const double deadline = now() + seconds;
        while (!done()) {
            if (now() > deadline)
                return false;
            std::vector<pollfd> fds;
            double wake = std::min(deadline, now() + 0.1);
            {
                std::lock_guard<std::mutex> lock(mMutex);
                for (const auto& h : mHandlers)
                    fds.push_back({h.fd, POLLIN, 0});
                for (const auto& t : mTimers)
                    wake = std::min(wake, t.due);
            }
            poll(fds.data(), fds.size(), std::max(0, int((wake - now()) * 1000.0)));
            // Handlers are collected under the lock and called without it: they may unregister.
            std::vector<std::pair<IPtr<Linux::IEventHandler>, Linux::FileDescriptor>> ready;
            std::vector<IPtr<Linux::ITimerHandler>> due;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                for (const pollfd& p : fds)
                    if (p.revents)
                        for (const auto& h : mHandlers)
                            if (h.fd == p.fd)
                                ready.emplace_back(h.handler, h.fd);
                const double t = now();
                for (auto& timer : mTimers)
                    if (timer.due <= t) {
                        timer.due = t + double(timer.ms) / 1000.0;
                        due.emplace_back(timer.handler);
                    }
            }
            sInside = true;
            for (auto& [handler, fd] : ready)
                handler->onFDIsSet(fd);
            for (auto& handler : due)
                handler->onTimer();
            sInside = false;
        }
        return true;
    }

    /** Whether the calling thread is inside one of this loop's handler calls. */
    static bool insideCallback() { return sInside; }
    size_t eventHandlerCount() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHandlers.size();
    }
    size_t timerCount() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mTimers.size();
    }
    Linux::TimerInterval timerInterval(size_t i) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return i < mTimers.size() ? mTimers[i].ms : 0;
    }

private:
    static double now()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    struct Handler {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };
    struct Timer {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval ms;
        double due;
    };
    mutable std::mutex mMutex;
    std::vector<Handler> mHandlers;
    std::vector<Timer> mTimers;
    static inline thread_local bool sInside = false;
};

/** The name of the calling thread as the kernel keeps it. */
inline std::string currentThreadName()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

class HostApplication : public FObject, public IHostApplication {
public:
    explicit HostApplication(std::string name, IPtr<HostRunLoop> runLoop = {})
        : mName(std::move(name)), mRunLoop(std::move(runLoop))
    {
    }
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
        if (mRunLoop && mRunLoop->queryInterface(iid, obj) == kResultOk)
            return kResultOk;
        return queryAs<IHostApplication>(this, iid, obj) ? kResultOk : FObject::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(FObject)

private:
    std::string mName;
    IPtr<HostRunLoop> mRunLoop;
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

/** Records every call the plug-in makes, as "begin 5", "perform 5 0.25", "end 5", "restart 8", with the name of
    the calling thread and whether it came from inside a host run loop callback; may offer a run loop. As a
    second-version handler it counts the project's dirty marks apart from the calls. */
class ComponentHandler : public FObject, public IComponentHandler, public IComponentHandler2 {
public:
    explicit ComponentHandler(IPtr<HostRunLoop> runLoop = {}) : mRunLoop(std::move(runLoop)) {}
    tresult beginEdit(ParamID id) override { return log("begin " + std::to_string(id)); }
    tresult performEdit(ParamID id, ParamValue v) override
    {
        return log("perform " + std::to_string(id) + " " + std::to_string(v));
    }
    tresult endEdit(ParamID id) override { return log("end " + std::to_string(id)); }
    tresult restartComponent(int32 flags) override { return log("restart " + std::to_string(flags)); }
    tresult setDirty(TBool state) override
    {
        if (state) {
            std::lock_guard<std::mutex> lock(mMutex);
            mDirtyMarks.push_back({"dirty", currentThreadName(), HostRunLoop::insideCallback()});
            ++dirtyMarks;
        }
        return kResultOk;
    }
    tresult requestOpenEditor(FIDString) override { return kNotImplemented; }
    tresult startGroupEdit() override { return kNotImplemented; }
    tresult finishGroupEdit() override { return kNotImplemented; }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (mRunLoop && mRunLoop->queryInterface(iid, obj) == kResultOk)
            return kResultOk;
        if (queryAs<IComponentHandler2>(this, iid, obj))
            return kResultOk;
        return queryAs<IComponentHandler>(this, iid, obj) ? kResultOk : FObject::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(FObject)

    struct Call {
        std::string text;
        std::string thread;
        bool insideHostLoop;
    };
    /** The calls so far (calls may arrive on another thread). */
    std::vector<Call> recorded() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRecorded;
    }
    /** The project's dirty marks so far, each with its thread. */
    std::vector<Call> dirtyMarkCalls() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mDirtyMarks;
    }
    /** The first recorded restart whose flags include these, if any. */
    bool findRestart(int32 flags, Call* found = nullptr) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const Call& c : mRecorded)
            if (c.text.rfind("restart ", 0) == 0 && (std::stoi(c.text.substr(8)) & flags) == flags) {
                if (found)
                    *found = c;
                return true;
            }
        return false;
    }
    std::vector<std::string> calls; // as recorded, for single-threaded tests
    std::atomic<int> dirtyMarks { 0 }; // setDirty(true) calls

private:
    tresult log(std::string call)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRecorded.push_back({call, currentThreadName(), HostRunLoop::insideCallback()});
        calls.push_back(std::move(call));
        return kResultOk;
    }
    IPtr<HostRunLoop> mRunLoop;
    mutable std::mutex mMutex;
    std::vector<Call> mRecorded;
    std::vector<Call> mDirtyMarks;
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

/** Processes one 64-sample stereo block whose only input is a parameter change to value at its start (as
    host automation delivers it). */
inline void processOneChange(IAudioProcessor* processor, ParamID id, ParamValue value)
{
    ASSERT_NE(processor, nullptr);
    ASSERT_EQ(processor->setProcessing(true), kResultOk);
    IPtr<ParameterChanges> changes = owned(new ParameterChanges);
    int32 index = 0;
    IParamValueQueue* queue = changes->addParameterData(id, index);
    ASSERT_NE(queue, nullptr);
    queue->addPoint(0, value, index);
    std::vector<float> left(64), right(64);
    float* channels[] = {left.data(), right.data()};
    AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers32 = channels;
    AudioBusBuffers input = output;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 64;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.inputParameterChanges = changes.get();
    ASSERT_EQ(processor->process(data), kResultOk);
}

} // namespace vst3_host
