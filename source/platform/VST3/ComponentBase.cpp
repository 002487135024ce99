/*
 * Holds the two references that components and controllers have in common, the host context and
 * one peer, and guards each against being replaced while set. Both are counted through IPtr, so
 * assigning null releases them.
 */
#include "ComponentBase.h"

namespace Steinberg::Vst {

ComponentBase::~ComponentBase() = default;

tresult ComponentBase::initialize(FUnknown* context)
{
    // The held context doubles as the mark of being initialised; terminate clears it, so
    // initialize can then succeed again.
    if (mHostContext)
        return kResultFalse;
    mHostContext = context;
    return kResultOk;
}

tresult ComponentBase::terminate()
{
    mPeerConnection = nullptr;
    mHostContext = nullptr;
    return kResultOk;
}

tresult ComponentBase::connect(IConnectionPoint* other)
{
    if (!other)
        return kInvalidArgument;
    if (mPeerConnection)
        return kResultFalse;
    mPeerConnection = other;
    return kResultOk;
}

tresult ComponentBase::disconnect(IConnectionPoint* other)
{
    // A stranger's pointer leaves the current connection intact.
    if (!mPeerConnection || mPeerConnection.get() != other)
        return kResultFalse;
    mPeerConnection = nullptr;
    return kResultOk;
}

tresult ComponentBase::notify(IMessage* message) { return message ? kResultFalse : kInvalidArgument; }

tresult ComponentBase::queryInterface(const TUID iid, void** obj)
{
    if (queryAs<IPluginBase>(this, iid, obj) || queryAs<IConnectionPoint>(this, iid, obj))
        return kResultOk;
    return FObject::queryInterface(iid, obj);
}

} // namespace Steinberg::Vst
