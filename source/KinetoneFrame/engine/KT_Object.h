#pragma once
// Root of every long-lived engine and editor object: a word of message-class
// bits and the registry (KT_ObjectHost) the object belongs to, through which
// objects that hold no pointers to each other exchange numbered messages.

#include <cstdint>

class KT_ObjectHost;

class KT_Object {
public:
    // Message-class bits of `flags`.
    static constexpr int32_t kFlagAudioManager = 0x1;
    static constexpr int32_t kFlagAudioModule = 0x2;
    static constexpr int32_t kFlagViewManager = 0x200;

    // Object-level messages.
    static constexpr int kMessageHostGone = 0; // the registry goes away; data is the registry
    static constexpr int kMessageAnswer = 34; // answer the sender with the message number given as value

    /** An unregistered object. [main] */
    KT_Object();
    /** An object registered with the host (when not null). [main] */
    explicit KT_Object(KT_ObjectHost* host);
    /** Takes the other object's flags and host and registers with that host. [main] */
    KT_Object(const KT_Object& other);
    /** Moves this object to the other object's host; the flags stay. [main] */
    KT_Object& operator=(const KT_Object& other);
    /** Unregisters the object from its host. [main] */
    virtual ~KT_Object();

    /** Leaves the current host (if any) and registers with the new one (when not null), even when it is
        the same host. [main] */
    virtual void setHost(KT_ObjectHost* newHost);
    /** Broadcasts a message through the host to the objects whose flags share a bit with mask (all for
        mask 0), this object excepted; nothing without a host. [main] [audio] */
    virtual void sendMessage(int mask, int message, int value, void* data);
    /** Handles a message; the base forgets its host on message 0 and answers message 34. Overrides handle
        their own numbers and then call this. [main] [audio] */
    virtual void receiveMessage(KT_Object* sender, int message, int value, void* data);
    /** The object's name. [any] */
    virtual const char* getName() const;

    int32_t flags = 0;
    KT_ObjectHost* host = nullptr;
};
