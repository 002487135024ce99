// Object model: queryInterface hands out the pointer of the requested base,
// reference counts hold across threads, run-time class names, counted
// references.
#include "AudioEffect.h"
#include "EditController.h"
#include "NKS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Atomic because in the concurrency test the destructor runs on whichever thread drops the last
// reference.
std::atomic<int> sDestroyed{0};

// The shape of a single-component plug-in: the component helper plus further
// interfaces of its own, one addRef/release and one queryInterface for all.
class SingleComponent : public AudioEffect, public IMidiMapping, public nks::INKS1Plugin {
public:
    ~SingleComponent() override { ++sDestroyed; }

    tresult getMidiControllerAssignment(int32, int16 channel, CtrlNumber number, ParamID& id) override
    {
        // Each controller number gets a block of 16 ids, one per channel. Number 7 on channel 2
        // gives 200000 + 112 + 2 = 200114. Channels must stay below 16, or they run into the next
        // block.
        id = static_cast<ParamID>(200000 + number * 16 + channel);
        return kResultTrue;
    }
    int64 query(uint32, uint64, void*) override { return 1; }

    tresult queryInterface(const TUID iid, void** obj) override
    {
        // The interfaces added by this class are tried first, and everything else goes to the
        // base, FUnknown included. That keeps FUnknown at one address whichever face is asked.
        if (queryAs<IMidiMapping>(this, iid, obj) || queryAs<nks::INKS1Plugin>(this, iid, obj))
            return kResultOk;
        return AudioEffect::queryInterface(iid, obj);
    }
    // Each added interface brings its own FUnknown methods. One override for all of them sends
    // every face to the same count.
    VST3_REFCOUNT_METHODS(AudioEffect)
    VST3_OBJECT(SingleComponent, AudioEffect)
};

// On success the result carries a reference that the caller must release.
template <class I>
I* ask(FUnknown* unknown)
{
    // If queryInterface reported success without writing, this marker would come back and fail the
    // pointer comparisons.
    void* obj = reinterpret_cast<void*>(0x1);
    if (unknown->queryInterface(I::iid, &obj) != kResultOk)
        return nullptr;
    // A cast from void* does not adjust the address. It is right only if queryInterface stored the
    // pointer of exactly the base I, which is what the tests compare.
    return static_cast<I*>(obj);
}

} // namespace

TEST(VST3FObject, QueryInterfaceHandsOutTheRequestedBasePointer)
{
    sDestroyed = 0;
    auto* object = new SingleComponent;
    FUnknown* unknown = static_cast<FObject*>(object);

    EXPECT_EQ(ask<IComponent>(unknown), static_cast<IComponent*>(object));
    EXPECT_EQ(ask<IAudioProcessor>(unknown), static_cast<IAudioProcessor*>(object));
    EXPECT_EQ(ask<IProcessContextRequirements>(unknown), static_cast<IProcessContextRequirements*>(object));
    EXPECT_EQ(ask<IConnectionPoint>(unknown), static_cast<IConnectionPoint*>(object));
    EXPECT_EQ(ask<IMidiMapping>(unknown), static_cast<IMidiMapping*>(object));
    EXPECT_EQ(ask<nks::INKS1Plugin>(unknown), static_cast<nks::INKS1Plugin*>(object));
    // IPluginBase is reached through both IComponent and ComponentBase. Either address is a valid
    // answer, so the check accepts both.
    IPluginBase* base = ask<IPluginBase>(unknown);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base == static_cast<IPluginBase*>(static_cast<IComponent*>(object))
        || base == static_cast<IPluginBase*>(static_cast<ComponentBase*>(object)));
    // One reference from new and one from each of the seven successful asks above.
    EXPECT_EQ(object->getRefCount(), 8u);

    // The distinct faces really are distinct addresses: a host calling slot 3 of each gets that interface.
    EXPECT_NE(static_cast<void*>(static_cast<IMidiMapping*>(object)), static_cast<void*>(static_cast<IComponent*>(object)));
    ParamID id = 0;
    // This ask takes a ninth reference, which is why the loop below releases nine times.
    EXPECT_EQ(ask<IMidiMapping>(unknown)->getMidiControllerAssignment(0, 2, 7, id), kResultTrue);
    EXPECT_EQ(id, 200114u);

    // Every face releases the same count; the object goes with the last one.
    for (int i = 0; i < 9; ++i)
        static_cast<IComponent*>(object)->release();
    EXPECT_EQ(sDestroyed, 1);
}

TEST(VST3FObject, FUnknownIsOneAddressWhicheverFaceIsAsked)
{
    auto* object = new SingleComponent;
    IPtr<SingleComponent> hold = owned(object);
    FUnknown* viaComponent = ask<FUnknown>(static_cast<IComponent*>(object));
    FUnknown* viaMapping = ask<FUnknown>(static_cast<IMidiMapping*>(object));
    FUnknown* viaNks = ask<FUnknown>(static_cast<nks::INKS1Plugin*>(object));
    // Hosts may compare FUnknown pointers to learn whether two faces belong to one object, so all
    // three routes must end at the same address.
    EXPECT_EQ(viaComponent, viaMapping);
    EXPECT_EQ(viaComponent, viaNks);
    viaComponent->release();
    viaMapping->release();
    viaNks->release();
    EXPECT_EQ(object->getRefCount(), 1u);
}

TEST(VST3FObject, UnknownInterfaceAnswersNoInterfaceWithNull)
{
    IPtr<AudioEffect> effect = owned(new AudioEffect);
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(effect->queryInterface(IEditController::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // A failed query must not have counted a reference.
    EXPECT_EQ(effect->getRefCount(), 1u);
    IPtr<EditController> controller = owned(new EditController);
    obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(controller->queryInterface(IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(ask<IEditController>(static_cast<FObject*>(controller.get())), static_cast<IEditController*>(controller.get()));
    // Gives back the reference taken by the ask one line above; the IPtr releases only its own.
    controller->release();
}

TEST(VST3FObject, ReferenceCountHoldsUnderConcurrentAddRefAndRelease)
{
    sDestroyed = 0;
    auto* object = new SingleComponent;
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([object, t] {
            // Threads use different faces, as a host's UI and audio threads would.
            FUnknown* face = t % 2 ? static_cast<FUnknown*>(static_cast<IAudioProcessor*>(object))
                                   : static_cast<FUnknown*>(static_cast<IMidiMapping*>(object));
            // Eight threads make 40000 addRefs and as many releases each. If the count were not
            // atomic, lost updates would very likely leave it off 1. The reference held by the
            // test keeps it from reaching zero meanwhile.
            for (int i = 0; i < kRounds; ++i) {
                face->addRef();
                face->addRef();
                face->release();
                face->release();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(object->getRefCount(), 1u);
    EXPECT_EQ(sDestroyed, 0);

    // The last release, raced from several threads, deletes exactly once.
    for (int i = 0; i < kThreads - 1; ++i)
        object->addRef();
    // Clearing is allowed because all threads were joined; destroying a joinable std::thread ends
    // the program.
    threads.clear();
    // One reference from new and seven added make eight, one for each thread. Whichever release
    // comes last must delete the object, and no other may.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([object] { static_cast<IComponent*>(object)->release(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(sDestroyed, 1);
}

TEST(VST3FObject, RunTimeClassNamesFollowTheBaseChain)
{
    IPtr<SingleComponent> object = owned(new SingleComponent);
    EXPECT_STREQ(object->isA(), "SingleComponent");
    for (const char* name : {"SingleComponent", "AudioEffect", "Component", "ComponentBase", "FObject"})
        EXPECT_TRUE(object->isTypeOf(name)) << name;
    // With false as second argument only the object's own class counts, not its bases.
    EXPECT_FALSE(object->isTypeOf("AudioEffect", false));
    EXPECT_FALSE(object->isTypeOf("EditController"));
    EXPECT_TRUE(object->isTypeOf("SingleComponent", false));
    EXPECT_FALSE(FObject::classIDsEqual("FObject", nullptr));
}

TEST(VST3FObject, CountedReferencesAddAndReleaseOnce)
{
    auto* stream = new AudioEffect;
    {
        // Unlike owned, this constructor adds a reference of its own, so the one from new stays
        // with the raw pointer.
        IPtr<AudioEffect> a(stream);
        EXPECT_EQ(stream->getRefCount(), 2u);
        IPtr<AudioEffect> b = a;
        EXPECT_EQ(stream->getRefCount(), 3u);
        // A move hands the reference over, so the count stays at 3 and b is left empty. A copy, as
        // in the line for b, raises it.
        IPtr<AudioEffect> c = std::move(b);
        EXPECT_EQ(stream->getRefCount(), 3u);
        a = nullptr;
        EXPECT_EQ(stream->getRefCount(), 2u);
        // FUnknownPtr gets its pointer through queryInterface and holds the reference that the
        // query added.
        FUnknownPtr<IAudioProcessor> processor(static_cast<FObject*>(stream));
        ASSERT_TRUE(processor);
        EXPECT_EQ(processor.get(), static_cast<IAudioProcessor*>(stream));
        EXPECT_EQ(stream->getRefCount(), 3u);
        // An unsupported interface gives an empty pointer and no reference; a null source does the
        // same.
        FUnknownPtr<IEditController> none(static_cast<FObject*>(stream));
        EXPECT_FALSE(none);
        FUnknownPtr<IComponent> fromNull(nullptr);
        EXPECT_FALSE(fromNull);
    }
    // The end of the scope released c and processor, which takes the count from 3 back to the one
    // from new.
    EXPECT_EQ(stream->getRefCount(), 1u);
    stream->release();
}
