// The factory: maker and class records in all three versions, creation by
// class id handing out the requested face, failures that never reach the
// host as exceptions, and the factory's own reference count.
#include "AudioEffect.h"
#include "CPluginFactory.h"
#include "VST3Strings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Number of Counted objects alive: the constructor raises it and the destructor lowers it, so a
// leaked instance leaves it above zero.
int sLive = 0;

class Counted : public AudioEffect {
public:
    Counted() { ++sLive; }
    ~Counted() override { --sLive; }
};

// The returned pointer carries the one reference from new, which the factory must pass on or drop.
// It is the IAudioProcessor face, so a factory that handed it out unqueried would give a wrong
// pointer to a caller asking for IComponent.
FUnknown* createCounted(void*) { return static_cast<IAudioProcessor*>(new Counted); }
// The three creators from here on fail in different ways. The factory must turn each into a result
// code: a runtime_error or a null pointer into kInternalError, a bad_alloc into kOutOfMemory.
FUnknown* createThrowing(void*) { throw std::runtime_error("engine failed"); }
FUnknown* createNothing(void*) { return nullptr; }
FUnknown* createOutOfMemory(void*) { throw std::bad_alloc(); }

// The bytes of the last word, 79 56 72 6E, read as the characters yVrn at offsets 12 to 15 of the
// id.
const FUID kEffectId(0x01020304, 0x05060708, 0x090A0B0C, 0x7956726E);
const FUID kThrowingId(1, 1, 1, 1);
const FUID kNothingId(2, 2, 2, 2);
const FUID kOomId(3, 3, 3, 3);

// The registration order in SetUp fixes the indices the tests use: 0 is the full class, 1 throws,
// 2 gives nothing, 3 runs out of memory. Both the count of four and the first bad index, 4, depend
// on it.
class FactoryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter outlives each fixture, so it is reset here; a leak in one test would
        // otherwise fail the ones after it.
        sLive = 0;
        // A raw pointer that holds the one reference from new. TearDown gives it back, so a test
        // that takes a further reference must release it itself.
        factory = new CPluginFactory(PFactoryInfo("y-zo", "https://example.invalid", "info@example.invalid",
            PFactoryInfo::kUnicode));
        // The one class registered with the second record version. Its vendor is empty although
        // the factory has one, and getClassInfo2 is expected to report it empty, not to fill in
        // the factory's.
        PClassInfo2 info(kEffectId.data, PClassInfo::kManyInstances, kVstAudioEffectClass, "Brindlesky",
            kSimpleModeSupported, "Fx|y-zo", "", "1.0.2", "VST 3.7.8");
        ASSERT_TRUE(factory->registerClass(&info, createCounted));
        PClassInfo throwing(kThrowingId.data, 1, kVstAudioEffectClass, "Throws");
        ASSERT_TRUE(factory->registerClass(&throwing, createThrowing));
        PClassInfo nothing(kNothingId.data, 1, kVstAudioEffectClass, "Nothing");
        ASSERT_TRUE(factory->registerClass(&nothing, createNothing));
        PClassInfo oom(kOomId.data, 1, kVstAudioEffectClass, "Oom");
        ASSERT_TRUE(factory->registerClass(&oom, createOutOfMemory));
    }
    void TearDown() override
    {
        // The pointer is null if SetUp stopped before creating the factory. Otherwise a result of
        // zero proves that no test or factory call left a reference open.
        if (factory) {
            EXPECT_EQ(factory->release(), 0u);
        }
        EXPECT_EQ(sLive, 0);
    }
    CPluginFactory* factory = nullptr;
};

} // namespace

TEST_F(FactoryFixture, FactoryInfoCarriesTheMakerAndUnicodeFlag)
{
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "y-zo");
    EXPECT_STREQ(info.url, "https://example.invalid");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
}

TEST_F(FactoryFixture, ClassInfoIsTheSameInEveryRecordVersion)
{
    EXPECT_EQ(factory->countClasses(), 4);
    PClassInfo info;
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    EXPECT_EQ(FUID(info.cid), kEffectId);
    EXPECT_EQ(std::string(info.cid + 12, 4), "yVrn");
    // kManyInstances is the largest int32, which is how the record says that there is no set
    // limit.
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "Brindlesky");

    PClassInfo2 info2;
    ASSERT_EQ(factory->getClassInfo2(0, &info2), kResultOk);
    EXPECT_EQ(info2.classFlags, 2u);
    EXPECT_STREQ(info2.subCategories, "Fx|y-zo");
    EXPECT_STREQ(info2.vendor, "");
    EXPECT_STREQ(info2.version, "1.0.2");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.7.8");

    // The Unicode record widens name and version to UTF-16, while subCategories stays narrow text
    // and is compared as such.
    PClassInfoW infoW;
    ASSERT_EQ(factory->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(FUID(infoW.cid), kEffectId);
    EXPECT_EQ(std::u16string(infoW.name), u"Brindlesky");
    EXPECT_EQ(std::u16string(infoW.version), u"1.0.2");
    EXPECT_STREQ(infoW.subCategories, "Fx|y-zo");

    // A class registered with the first record version reports empty version 2 fields.
    ASSERT_EQ(factory->getClassInfo2(1, &info2), kResultOk);
    // info2 still holds the record of class 0 from above, so an empty subCategories here also
    // proves that the call overwrites old content.
    EXPECT_STREQ(info2.name, "Throws");
    EXPECT_STREQ(info2.subCategories, "");

    // -1 and 4 lie just outside the valid indices 0 to 3.
    for (int32 index : {-1, 4})
        EXPECT_EQ(factory->getClassInfo(index, &info), kInvalidArgument) << index;
    EXPECT_EQ(factory->getClassInfo2(4, &info2), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfoUnicode(4, &infoW), kInvalidArgument);
}

TEST_F(FactoryFixture, RegisteringAClassIdTwiceIsRefused)
{
    // Name and creator are acceptable, so the refusal rests on the class id alone.
    PClassInfo again(kEffectId.data, 1, kVstAudioEffectClass, "Again");
    EXPECT_FALSE(factory->registerClass(&again, createCounted));
    // The cast gives the null pointer a record type, since registerClass is called with more than
    // one kind of record.
    EXPECT_FALSE(factory->registerClass(static_cast<const PClassInfo*>(nullptr), createCounted));
    PClassInfo fresh(FUID(9, 9, 9, 9).data, 1, kVstAudioEffectClass, "Fresh");
    EXPECT_FALSE(factory->registerClass(&fresh, nullptr));
    // None of the three refused calls may have added an entry.
    EXPECT_EQ(factory->countClasses(), 4);
    EXPECT_TRUE(factory->isClassRegistered(kEffectId));
}

TEST_F(FactoryFixture, CreateInstanceHandsOutTheRequestedFaceWithOneReference)
{
    struct Case {
        const char* iid;
        const char* name;
    };
    for (const Case& c : {Case{IComponent::iid, "IComponent"}, Case{IAudioProcessor::iid, "IAudioProcessor"},
             Case{FUnknown::iid, "FUnknown"}}) {
        void* obj = nullptr;
        ASSERT_EQ(factory->createInstance(kEffectId.data, c.iid, &obj), kResultOk) << c.name;
        ASSERT_NE(obj, nullptr);
        auto* face = static_cast<FUnknown*>(obj);
        void* again = nullptr;
        // Asking a face for its own id must give the same address again. This catches a factory
        // that returns some other base of the object under the requested id.
        ASSERT_EQ(face->queryInterface(c.iid, &again), kResultOk);
        EXPECT_EQ(again, obj) << c.name; // the pointer really is that face
        // Drops the reference of the second query. The one from createInstance must still keep the
        // object alive, so the next release returns zero and deletes it.
        face->release();
        EXPECT_EQ(sLive, 1);
        EXPECT_EQ(face->release(), 0u) << c.name;
        EXPECT_EQ(sLive, 0);
    }
}

TEST_F(FactoryFixture, CreateInstanceFailuresAnswerCodesAndLeaveNothingAlive)
{
    // A non-null marker that is never dereferenced; it shows that a failing createInstance sets
    // the out pointer to null.
    void* obj = reinterpret_cast<void*>(0x1);
    // Here the creator succeeds and the object then turns out to lack the requested interface. The
    // factory has to release that new object, or sLive would stay at 1.
    EXPECT_EQ(factory->createInstance(kEffectId.data, IPluginFactory::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(sLive, 0);

    obj = reinterpret_cast<void*>(0x1);
    // An id that was never registered gives the same code as a missing interface, but no creator
    // runs.
    EXPECT_EQ(factory->createInstance(FUID(7, 7, 7, 7).data, IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);

    obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->createInstance(kThrowingId.data, IComponent::iid, &obj), kInternalError);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(factory->createInstance(kNothingId.data, IComponent::iid, &obj), kInternalError);
    EXPECT_EQ(factory->createInstance(kOomId.data, IComponent::iid, &obj), kOutOfMemory);
    // Without a class id or a place for the result the call is refused as a bad argument.
    EXPECT_EQ(factory->createInstance(nullptr, IComponent::iid, &obj), kInvalidArgument);
    EXPECT_EQ(factory->createInstance(kEffectId.data, IComponent::iid, nullptr), kInvalidArgument);
}

TEST_F(FactoryFixture, FactoryAnswersAllItsInterfacesWithOnePointerAndCountsReferences)
{
    for (const char* iid : {FUnknown::iid, IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid}) {
        void* obj = nullptr;
        ASSERT_EQ(factory->queryInterface(iid, &obj), kResultOk);
        // The factory interfaces extend one another in a single line, so all four ids can be
        // answered with one address.
        EXPECT_EQ(obj, static_cast<void*>(static_cast<IPluginFactory3*>(factory)));
        // Every successful query adds a reference. Going back to 1 each round shows that it added
        // exactly one.
        EXPECT_EQ(factory->release(), 1u);
    }
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->queryInterface(IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

TEST(VST3Factory, DestroyingTheGlobalFactoryClearsThePointer)
{
    gPluginFactory = new CPluginFactory(PFactoryInfo());
    CPluginFactory* other = new CPluginFactory(PFactoryInfo());
    // Destroying some other factory must leave the global pointer alone; it is cleared only when
    // the factory it points to goes.
    EXPECT_EQ(other->release(), 0u);
    EXPECT_NE(gPluginFactory, nullptr);
    gPluginFactory->addRef();
    EXPECT_EQ(gPluginFactory->release(), 1u);
    // The object is deleted during this call, so the pointer has to be cleared on the way out or
    // it would dangle.
    EXPECT_EQ(gPluginFactory->release(), 0u);
    EXPECT_EQ(gPluginFactory, nullptr);
}
