/*
 * Takes one class from a plug-in factory through a full host session and reports each broken
 * answer as a test failure. The object made first is asked for its controller, processor and
 * connection interfaces, so the later calls work on that one instance. The bus scan collects
 * speaker arrangements, which then decide both the arrangement request and the layout of the audio
 * buffers. Setup comes before activation, activation before processing, and teardown undoes these
 * in reverse. A failed ASSERT returns from the function at once, so the steps after it are not
 * run.
 */
#pragma once
// The life of one plug-in instance as VST 3 hosts run it, with the checks a
// host makes of each answer.
#include "IComponent.h"
#include "IPluginFactory.h"
#include "MemoryStream.h"
#include "SpeakerArrangement.h"
#include "VST3HostObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vst3_host {

// One instance's life as hosts run it: create, initialise, connect the
// controller face, scan and set up buses, process blocks with parameter
// changes, notes and transport, save and restore state, tear down.
inline void runHostSession(IPluginFactory* factory, const PClassInfo& classInfo)
{
    // Adds the class name to the failures below, which tells classes apart when a caller runs
    // several from one factory.
    SCOPED_TRACE(classInfo.name);
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(classInfo.cid, IComponent::iid, &obj), kResultOk);
    // The cast is valid because IComponent's iid was requested, and owned adopts the reference
    // createInstance handed out instead of adding another.
    IPtr<IComponent> component = owned(static_cast<IComponent*>(obj));
    IPtr<HostApplication> host = owned(new HostApplication("Fake Host"));
    ASSERT_EQ(component->initialize(static_cast<IHostApplication*>(host.get())), kResultOk);

    // FUnknownPtr queries the interface and stays null when the object does not offer it, hence
    // the check that follows.
    FUnknownPtr<IEditController> controller(component.get());
    ASSERT_TRUE(controller) << "single component answers IEditController";
    IPtr<ComponentHandler> handler = owned(new ComponentHandler);
    ASSERT_EQ(controller->setComponentHandler(handler.get()), kResultOk);
    FUnknownPtr<IAudioProcessor> processor(component.get());
    ASSERT_TRUE(processor);
    TUID controllerClass = {};
    EXPECT_NE(component->getControllerClassId(controllerClass), kResultOk) << "no separate controller class";
    // Both faces are connected to the host's proxy; Ardour accepts kResultOk or kNotImplemented.
    IPtr<HostConnection> proxy = owned(new HostConnection);
    FUnknownPtr<IConnectionPoint> componentPoint(component.get());
    FUnknownPtr<IConnectionPoint> controllerPoint(controller.get());
    // IConnectionPoint is optional, so a face that lacks it is skipped here and again at the
    // disconnect.
    for (IConnectionPoint* point : {componentPoint.get(), controllerPoint.get()})
        if (point) {
            const tresult connected = point->connect(proxy.get());
            EXPECT_TRUE(connected == kResultOk || connected == kNotImplemented) << connected;
        }

    // Filled in bus index order, because setBusArrangements and the process buffers match buses by
    // position.
    std::vector<SpeakerArrangement> ins, outs;
    for (MediaType type : {kAudio, kEvent})
        for (BusDirection dir : {kInput, kOutput})
            for (int32 i = 0; i < component->getBusCount(type, dir); ++i) {
                BusInfo info{};
                ASSERT_EQ(component->getBusInfo(type, dir, i, info), kResultOk);
                EXPECT_EQ(info.mediaType, type);
                EXPECT_EQ(info.direction, dir);
                EXPECT_EQ(component->activateBus(type, dir, i, true), kResultOk);
                if (type == kAudio) {
                    SpeakerArrangement arr = 0;
                    EXPECT_EQ(processor->getBusArrangement(dir, i, arr), kResultOk);
                    // An arrangement is a bit set with one bit per speaker, so a stereo bus must
                    // report a channelCount of 2.
                    EXPECT_EQ(SpeakerArr::getChannelCount(arr), info.channelCount);
                    (dir == kInput ? ins : outs).push_back(arr);
                }
            }
    // The input list may be empty, but the code below needs at least one output bus.
    ASSERT_FALSE(outs.empty());
    ASSERT_EQ(processor->canProcessSampleSize(kSample32), kResultTrue);
    // Offers the plug-in its own arrangements back, which it has to accept.
    EXPECT_EQ(processor->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                  static_cast<int32>(outs.size())),
        kResultOk);
    ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    processor->setProcessing(true);

    // Buffers: one per channel of each bus, outputs distinct from inputs.
    constexpr int32 kBlock = 512;
    // All channel pointers are stored before any bus takes an address among them, since a growing
    // vector would move them. For a stereo and a mono bus, three channels are made and the buses
    // start at pointers 0 and 2.
    auto makeBuses = [](const std::vector<SpeakerArrangement>& arrs, std::vector<std::vector<float>>& store,
                         std::vector<float*>& pointers, std::vector<AudioBusBuffers>& buses, float fill) {
        size_t channels = 0;
        for (auto a : arrs)
            channels += static_cast<size_t>(SpeakerArr::getChannelCount(a));
        store.assign(channels, std::vector<float>(kBlock, fill));
        pointers.clear();
        for (auto& c : store)
            pointers.push_back(c.data());
        buses.clear();
        size_t next = 0;
        for (auto a : arrs) {
            AudioBusBuffers b{};
            b.numChannels = SpeakerArr::getChannelCount(a);
            b.channelBuffers32 = pointers.data() + next;
            next += static_cast<size_t>(b.numChannels);
            buses.push_back(b);
        }
    };
    std::vector<std::vector<float>> inStore, outStore;
    std::vector<float*> inPtrs, outPtrs;
    std::vector<AudioBusBuffers> inBuses, outBuses;
    makeBuses(ins, inStore, inPtrs, inBuses, 0.25f);
    makeBuses(outs, outStore, outPtrs, outBuses, 0.f);

    IPtr<ParameterChanges> inChanges = owned(new ParameterChanges);
    IPtr<ParameterChanges> outChanges = owned(new ParameterChanges);
    IPtr<EventList> inEvents = owned(new EventList);
    IPtr<EventList> outEvents = owned(new EventList);
    ParameterInfo firstParam{};
    const bool hasParam = controller->getParameterCount() > 0 && controller->getParameterInfo(0, firstParam) == kResultOk;
    for (int block = 0; block < 4; ++block) {
        inChanges->clear();
        outChanges->clear();
        inEvents->clear();
        if (hasParam) {
            int32 index = 0;
            // Writes the queue's position into index, which addPoint then reuses for the position
            // of the new point.
            IParamValueQueue* queue = inChanges->addParameterData(firstParam.id, index);
            ASSERT_NE(queue, nullptr);
            queue->addPoint(0, 0.1, index);
            queue->addPoint(200, 0.2, index);
            // Offsets rise within the queue and end at 511, the last sample of the block.
            queue->addPoint(kBlock - 1, 0.3, index);
        }
        // The note starts and ends within the same block, so none is held when processing stops.
        Event on = noteOn(10, 0, 60, 0.8f);
        Event off = noteOff(400, 0, 60);
        inEvents->addEvent(on);
        inEvents->addEvent(off);
        ProcessContext context = playingContext(48000.0, 120.0, block * 0.5);
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = kBlock;
        data.numInputs = static_cast<int32>(inBuses.size());
        data.numOutputs = static_cast<int32>(outBuses.size());
        // data() of an empty vector need not be null, so a plug-in without inputs is given null
        // explicitly.
        data.inputs = inBuses.empty() ? nullptr : inBuses.data();
        data.outputs = outBuses.data();
        data.inputParameterChanges = inChanges.get();
        data.outputParameterChanges = outChanges.get();
        data.inputEvents = inEvents.get();
        data.outputEvents = outEvents.get();
        data.processContext = &context;
        ASSERT_EQ(processor->process(data), kResultOk) << "block " << block;
        for (auto& channel : outStore)
            for (float v : channel)
                ASSERT_TRUE(std::isfinite(v)) << "block " << block;
    }
    if (hasParam) {
        EXPECT_NEAR(controller->getParamNormalized(firstParam.id), 0.3, 0.02) << "the queue's last point applies";
    }

    // Save after a host header, as hosts do, then restore the same bytes twice (component, then controller).
    IPtr<MemoryStream> saved = owned(new MemoryStream);
    char header[48] = {};
    // Moves the stream to position 48, so getState has to write from the current position and not
    // from the start.
    saved->write(header, sizeof(header), nullptr);
    ASSERT_EQ(component->getState(saved.get()), kResultOk);
    ASSERT_GT(saved->getSize(), 48) << "state appended after the header";
    IPtr<ReadOnlySubStream> chunk = owned(new ReadOnlySubStream(saved->getData() + 48, saved->getSize() - 48));
    EXPECT_EQ(component->setState(chunk.get()), kResultOk);
    // setState left the position wherever its reading stopped, so the controller needs a rewind to
    // see the same bytes.
    chunk->seek(0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(controller->setComponentState(chunk.get()), kResultOk);
    // A controller with no state of its own to read must still accept an empty stream.
    IPtr<ReadOnlySubStream> empty = owned(new ReadOnlySubStream(nullptr, 0));
    EXPECT_EQ(controller->setState(empty.get()), kResultOk);

    processor->setProcessing(false);
    EXPECT_EQ(component->setActive(false), kResultOk);
    for (IConnectionPoint* point : {componentPoint.get(), controllerPoint.get()})
        if (point)
            point->disconnect(proxy.get());
    EXPECT_EQ(component->terminate(), kResultOk);
    // The pointers above still hold their references after terminate, so the object can take this
    // call.
    EXPECT_EQ(controller->setComponentHandler(nullptr), kResultOk);
}

} // namespace vst3_host
