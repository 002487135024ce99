/*
 * Ties an object's registration to its lifetime: construction with a host adds it, destruction and
 * a change of host remove it. Messages go out through the host's broadcast and come back in
 * receiveMessage.
 */
#include "KT_Object.h"

#include "KT_ObjectHost.h"

KT_Object::KT_Object() = default;

KT_Object::KT_Object(KT_ObjectHost* host_)
    : host(host_)
{
    if (host)
        host->addObject(this);
}

KT_Object::KT_Object(const KT_Object& other)
    : flags(other.flags)
    , host(other.host)
{
    if (host)
        host->addObject(this);
}

KT_Object& KT_Object::operator=(const KT_Object& other)
{
    if (this != &other)
        setHost(other.host);
    return *this;
}

KT_Object::~KT_Object()
{
    if (host)
        host->removeObject(this);
}

// The registry keeps a copy of flags taken at registration, so bits changed later count for
// broadcasts only after registering again.
void KT_Object::setHost(KT_ObjectHost* newHost)
{
    if (host)
        host->removeObject(this);
    host = newHost;
    if (host)
        host->addObject(this);
}

void KT_Object::sendMessage(int mask, int message, int value, void* data)
{
    if (host)
        host->broadcast(this, mask, message, value, data);
}

void KT_Object::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageHostGone) {
        // Without this the object's destructor would call into a registry that no longer exists.
        host = nullptr;
    } else if (message == kMessageAnswer) {
        if (sender)
            sender->receiveMessage(this, value, kMessageAnswer, data);
    }
}

const char* KT_Object::getName() const
{
    return "Object";
}
