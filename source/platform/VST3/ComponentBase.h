#pragma once
// What component and controller helpers share: the host context kept from
// initialize to terminate, and one peer connection.
#include "FObject.h"
#include "IMessage.h"
#include "IPluginBase.h"

namespace Steinberg::Vst {

class ComponentBase : public FObject, public IPluginBase, public IConnectionPoint {
public:
    ComponentBase() = default;
    ~ComponentBase() override;

    /** Keeps the context; kResultFalse when already initialised. [main] */
    tresult initialize(FUnknown* context) override;
    /** Drops the context and the peer. [main] */
    tresult terminate() override;

    /** Keeps other as the peer; kInvalidArgument for null, kResultFalse when one is connected. [main] */
    tresult connect(IConnectionPoint* other) override;
    /** Forgets the peer when it is other; kResultFalse otherwise. [main] */
    tresult disconnect(IConnectionPoint* other) override;
    /** Messages are not handled here: kInvalidArgument for null, else kResultFalse. [main] */
    tresult notify(IMessage* message) override;

    /** The host's context, null outside initialize and terminate. [main] */
    FUnknown* getHostContext() const { return mHostContext.get(); }
    /** The connected peer or null. [main] */
    IConnectionPoint* getPeer() const { return mPeerConnection.get(); }

    /** Answers IPluginBase, IConnectionPoint and FUnknown. [any] */
    tresult queryInterface(const TUID iid, void** obj) override;
    VST3_REFCOUNT_METHODS(FObject)
    VST3_OBJECT(ComponentBase, FObject)

protected:
    IPtr<FUnknown> mHostContext;
    IPtr<IConnectionPoint> mPeerConnection;
};

} // namespace Steinberg::Vst
