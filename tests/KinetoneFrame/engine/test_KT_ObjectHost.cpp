/*
 * Tests the registry that connects objects and carries messages between them. An object registers
 * through its constructor or setHost, and the host stores the object together with the flags it
 * had at that moment; broadcasts select receivers by these stored flags. Listener objects record
 * what reaches them and can run a callback during delivery, which lets a test change the registry
 * in the middle of a broadcast. Growth is reported on standard output, while objects that outlive
 * their host are written to the log.
 */
#include "KT_Object.h"
#include "KT_ObjectHost.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Delivery {
    KT_Object* sender;
    int message;
    int value;
};

// An object that records the messages it receives.
class Listener : public KT_Object {
public:
    explicit Listener(int32_t flags_ = 0, const char* name_ = "Listener")
        : name(name_)
    {
        // Flags are set while the object has no host, so a later setHost registers it with these
        // values.
        flags = flags_;
    }
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        // Recorded before the callback runs, so the entry is there even if the callback causes
        // further messages.
        received.push_back({ sender, message, value });
        if (onReceive)
            onReceive();
        // The base class sends the reply to kMessageAnswer; without this call the answer test
        // would collect nothing.
        KT_Object::receiveMessage(sender, message, value, data);
    }
    const char* getName() const override { return name; }

    const char* name;
    std::vector<Delivery> received;
    std::function<void()> onReceive;
};

std::string growthMessage(int capacity)
{
    // The number in the text is the capacity before growing, not the new one.
    return "Number of Objects exceeded " + std::to_string(capacity) + ". Please increase initial size in KT_Host!\n";
}

} // namespace

TEST(ObjectHost, StartsEmptyAndNamed)
{
    KT_ObjectHost host(256);
    EXPECT_EQ(host.getCount(), 0);
    EXPECT_EQ(host.getCapacity(), 256);
    EXPECT_STREQ(host.getHostName(), "ObjectHost");
    host.setHostName("AudioHost");
    EXPECT_STREQ(host.getHostName(), "AudioHost");
}

TEST(ObjectHost, GrowsWhenOneFreeEntryIsLeft)
{
    struct Case {
        int capacity;
        int grown;
    };
    // In these cases the registry grows by the power of ten at or below its capacity, but by at
    // least 10: 256 gains 100, 99 gains 10, 1000 gains 1000 and 2 gains 10.
    const Case cases[] = { { 256, 356 }, { 95, 105 }, { 99, 109 }, { 100, 200 }, { 1000, 2000 }, { 2, 12 } };
    for (const Case& c : cases) {
        KT_ObjectHost host(c.capacity);
        // Declared after the host and so destroyed before it, which lets the objects unregister
        // while the host still exists.
        std::vector<std::unique_ptr<KT_Object>> objects;
        testing::internal::CaptureStdout();
        // One entry stays free: with a capacity of 256, the first 255 objects register without a
        // message and the 256th makes the registry grow.
        for (int i = 0; i < c.capacity - 1; ++i)
            objects.push_back(std::make_unique<KT_Object>(&host));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.capacity;
        EXPECT_EQ(host.getCapacity(), c.capacity);

        testing::internal::CaptureStdout();
        objects.push_back(std::make_unique<KT_Object>(&host));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), growthMessage(c.capacity));
        EXPECT_EQ(host.getCapacity(), c.grown);
        EXPECT_EQ(host.getCount(), c.capacity);
        // Growing must carry over the existing entries in their order of registration.
        for (int i = 0; i < host.getCount(); ++i)
            EXPECT_EQ(host.getEntries()[i].object, objects[i].get());
    }
}

TEST(ObjectHost, RegistryWithoutRoomGrowsOnItsFirstObject)
{
    KT_ObjectHost host(0);
    testing::internal::CaptureStdout();
    KT_Object object(&host);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), growthMessage(0));
    // A capacity of 0 takes the smallest step, 10, before the object is stored.
    EXPECT_EQ(host.getCapacity(), 10);
    EXPECT_EQ(host.getCount(), 1);
}

TEST(ObjectHost, EntryKeepsTheFlagsOfRegistration)
{
    KT_ObjectHost host(16);
    Listener object(KT_Object::kFlagAudioModule);
    object.setHost(&host);
    object.flags = KT_Object::kFlagViewManager;
    EXPECT_EQ(host.getEntries()[0].flags, KT_Object::kFlagAudioModule);

    object.setHost(&host); // the same host: registered anew, with the current flags
    // Still one entry: registering again replaces the old entry and does not add a second.
    EXPECT_EQ(host.getCount(), 1);
    EXPECT_EQ(host.getEntries()[0].flags, KT_Object::kFlagViewManager);
}

TEST(ObjectHost, RemoveSwapsInTheLastEntryAndAlwaysClearsTheHost)
{
    KT_ObjectHost host(16);
    KT_Object a(&host), b(&host), c(&host);
    host.removeObject(&a);
    EXPECT_EQ(host.getCount(), 2);
    // The order a, b, c becomes c, b, because the last entry fills the gap. Code that keeps an
    // index into the entries must not rely on it after a removal.
    EXPECT_EQ(host.getEntries()[0].object, &c);
    EXPECT_EQ(host.getEntries()[1].object, &b);
    EXPECT_EQ(a.host, nullptr);

    KT_ObjectHost other(16);
    KT_Object stranger(&other);
    // This host does not hold the stranger, so no entry changes in either registry, but the
    // object's host pointer is cleared all the same.
    host.removeObject(&stranger);
    EXPECT_EQ(host.getCount(), 2);
    EXPECT_EQ(other.getCount(), 1);
    EXPECT_EQ(stranger.host, nullptr);
    // With its host pointer cleared, the stranger can no longer unregister itself when destroyed.
    // Removing it by hand keeps the other registry from holding a pointer to a dead object.
    other.removeObject(&stranger);
}

TEST(ObjectHost, BroadcastSelectsByMaskAndSkipsTheSender)
{
    KT_ObjectHost host(16);
    Listener sender(KT_Object::kFlagAudioModule);
    Listener module(KT_Object::kFlagAudioModule);
    Listener manager(KT_Object::kFlagAudioManager);
    Listener both(KT_Object::kFlagAudioManager | KT_Object::kFlagAudioModule);
    for (Listener* l : { &sender, &module, &manager, &both })
        l->setHost(&host);

    // A mask of 0 selects by no flag, so everyone but the sender is reached. The masks below do
    // select, and an object with further flags, such as both, still matches.
    sender.sendMessage(0, 7, 1, nullptr);
    EXPECT_TRUE(sender.received.empty());
    for (Listener* l : { &module, &manager, &both }) {
        ASSERT_EQ(l->received.size(), 1u);
        EXPECT_EQ(l->received[0].sender, &sender);
        EXPECT_EQ(l->received[0].message, 7);
        EXPECT_EQ(l->received[0].value, 1);
    }

    sender.sendMessage(KT_Object::kFlagAudioModule, 8, 0, nullptr);
    EXPECT_EQ(module.received.size(), 2u);
    EXPECT_EQ(manager.received.size(), 1u);
    EXPECT_EQ(both.received.size(), 2u);

    // Flags changed after registration do not count until the object registers again.
    manager.flags |= KT_Object::kFlagAudioModule;
    sender.sendMessage(KT_Object::kFlagAudioModule, 9, 0, nullptr);
    EXPECT_EQ(manager.received.size(), 1u);
}

TEST(ObjectHost, ObjectsRegisteredDuringABroadcastAreReached)
{
    KT_ObjectHost host(4); // the registration below also makes the registry grow
    Listener first;
    first.setHost(&host);
    Listener late;
    Listener more;
    first.onReceive = [&] {
        // The host pointer serves as a guard, so the registrations happen on the first delivery
        // only.
        if (!late.host) {
            late.setHost(&host);
            more.setHost(&host);
            // Registering a second time during the broadcast must not bring a second delivery.
            more.setHost(&host);
        }
    };
    testing::internal::CaptureStdout();
    // The count rises from 1 to 3 while the first object is being served, so the loop has to go by
    // the current count and not by one read at the start.
    host.broadcast(nullptr, 0, 5, 0, nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(late.received.size(), 1u);
    EXPECT_EQ(more.received.size(), 1u);
}

TEST(ObjectHost, AnswerProtocolCollectsTheObjectsOfAClass)
{
    KT_ObjectHost host(16);
    Listener collector(KT_Object::kFlagAudioManager);
    Listener m1(KT_Object::kFlagAudioModule), m2(KT_Object::kFlagAudioModule);
    Listener view(KT_Object::kFlagViewManager);
    for (Listener* l : { &collector, &m1, &m2, &view })
        l->setHost(&host);

    int data = 0;
    // The value 25 names the message to reply with. Each audio module sends 25 back to the
    // collector, with kMessageAnswer as its value, so sender and message identify the answer.
    // Replies arrive in the order of registration.
    collector.sendMessage(KT_Object::kFlagAudioModule, KT_Object::kMessageAnswer, 25, &data);
    ASSERT_EQ(collector.received.size(), 2u);
    EXPECT_EQ(collector.received[0].sender, &m1);
    EXPECT_EQ(collector.received[0].message, 25);
    EXPECT_EQ(collector.received[0].value, KT_Object::kMessageAnswer);
    EXPECT_EQ(collector.received[1].sender, &m2);
    EXPECT_TRUE(view.received.empty());
}

TEST(ObjectHost, DestructionTellsAndLogsTheObjectsStillAlive)
{
    TempHome home;
    // Declared outside the inner block so that it outlives the host.
    Listener survivor(0, "Survivor");
    Listener gone;
    LogCapture capture;
    {
        KT_ObjectHost host(16);
        survivor.setHost(&host);
        gone.setHost(&host);
        gone.setHost(nullptr);
    }
    const std::string log = capture.take();
    EXPECT_NE(log.find("Object still alive while shutting down: Survivor"), std::string::npos);
    // Listener is the default name, the one that gone carries, so its absence shows that an object
    // which left in time is not reported.
    EXPECT_EQ(log.find("Listener"), std::string::npos);
    EXPECT_EQ(survivor.host, nullptr);
    ASSERT_EQ(survivor.received.size(), 1u);
    EXPECT_EQ(survivor.received[0].message, KT_Object::kMessageHostGone);
    EXPECT_EQ(survivor.received[0].sender, nullptr);
}

TEST(Object, CopyRegistersAndAssignmentMovesTheHostButNotTheFlags)
{
    KT_ObjectHost host(16);
    KT_Object original(&host);
    original.flags = 0x42;
    KT_Object copy(original);
    EXPECT_EQ(copy.flags, 0x42);
    EXPECT_EQ(copy.host, &host);
    EXPECT_EQ(host.getCount(), 2);

    KT_ObjectHost other(16);
    KT_Object target(&other);
    target.flags = 1;
    target = original;
    // Assignment takes over the host, leaving the old registry and joining the new one, while the
    // target keeps its flags at 1. The copy constructor above takes both. The new host then holds
    // original, copy and target.
    EXPECT_EQ(target.host, &host);
    EXPECT_EQ(target.flags, 1);
    EXPECT_EQ(other.getCount(), 0);
    EXPECT_EQ(host.getCount(), 3);
    EXPECT_STREQ(target.getName(), "Object");
}

TEST(Object, DestructionUnregistersAndNoHostMeansNoMessage)
{
    KT_ObjectHost host(16);
    {
        KT_Object temporary(&host);
        EXPECT_EQ(host.getCount(), 1);
    }
    // The destructor took the entry out, so a later broadcast cannot reach the destroyed object.
    EXPECT_EQ(host.getCount(), 0);

    KT_Object loner;
    loner.sendMessage(0, 3, 0, nullptr); // nothing to do, nothing to crash
    EXPECT_EQ(loner.host, nullptr);
}
