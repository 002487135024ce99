#pragma once
// The registry of the live objects of one family (the engine has one, the view
// manager another), and the broadcast of numbered messages among them.

#include <cstdint>

class KT_Object;

class KT_ObjectHost {
public:
    struct Entry {
        KT_Object* object;
        int32_t flags; // the object's flags when it registered
    };

    /** An empty registry with room for capacity entries, named "ObjectHost". [main] */
    explicit KT_ObjectHost(int capacity);
    /** Tells every object still registered that the registry goes away (message 0) and logs it; the
        objects themselves are not deleted. [main] */
    virtual ~KT_ObjectHost();

    KT_ObjectHost(const KT_ObjectHost&) = delete;
    KT_ObjectHost& operator=(const KT_ObjectHost&) = delete;

    /** Appends an entry with the object and its current flags, growing the registry (with a message on
        standard output) when one free entry is left; always succeeds. [main] */
    virtual void addObject(KT_Object* object);
    /** Removes the object's first entry (the last entry takes its place) and clears the object's host,
        also when the object was not registered. [main] */
    virtual void removeObject(KT_Object* object);
    /** Delivers the message to every registered object whose stored flags share a bit with mask (every
        object for mask 0), the sender excepted; objects registered meanwhile are reached too. [main]
        [audio] */
    virtual void broadcast(KT_Object* sender, int mask, int message, int value, void* data);

    int getCount() const { return count; }
    int getCapacity() const { return capacity; }
    const Entry* getEntries() const { return entries; }
    const char* getHostName() const { return name; }
    /** Renames the registry (at most 31 characters). [main] */
    void setHostName(const char* newName);

protected:
    Entry* entries = nullptr;
    int count = 0;
    int capacity = 0;
    char name[32] {};

private:
    void grow();
};
