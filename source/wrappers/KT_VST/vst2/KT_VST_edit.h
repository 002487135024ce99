#pragma once
// The product's VST 2 effect class, the instance factory and the body of the
// module's VST 2 entry points. The effect also speaks the NKS hosts' vendor-
// specific protocol: it announces NKS support, answers the host's property
// queries, and sends the key states, a light value for all keys and the
// controller-assignment map, each only while the host answers the can-do
// query "NIMKPIVendorSpecificCallbacks" with yes.

#include "KT_VST_base.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class KT_VST_Edit : public KT_VST_base {
public:
    /** Vendor-specific groups (high 16 bits of the index) and the properties the effect sends. */
    static constexpr int32_t kGroupGet = 0x4E49;
    static constexpr int32_t kGroupSet = 0x6E69;
    static constexpr int32_t kGroupInfo = 0x4E69;
    static constexpr int32_t kGroupMessage = 0x4B49;
    static constexpr int32_t kPropertyKeyState = 19;
    static constexpr int32_t kPropertyLightValue = 20;
    static constexpr int32_t kPropertyAssignments = 34;

    /** See KT_VST_base. [main] */
    explicit KT_VST_Edit(audioMasterCallback audioMaster);
    /** Frees the last controller-assignment map. [main] */
    ~KT_VST_Edit() override;

    /** The can-do query "NKSCallbacks" is answered 1 here; every other call goes to the base. [main] */
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    /** The NKS hosts' property get, set and info queries; 0 for anything else. [main] */
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    /** The base's codes, then: 7 key states and 4 light value sent at once (nothing allocated); 5 controller
        assignments remembered and built, packed and sent at the next engine tick on the main thread.
        [the engine's calling thread] */
    void audioManHostCallback(int32_t code, int32_t value) override;

    /** The last packed controller-assignment map and its size (null, 0 before the first). [main] */
    const uint8_t* getAssignmentBuffer() const { return nksAssignmentBuffer; }
    size_t getAssignmentBufferSize() const { return nksAssignmentSize; }

private:
    bool hostTakesVendorMessages();
    void sendVendorMessage(int32_t property, VstIntPtr value, void* ptr);
    void sendKeyStates();
    void sendLightValue(int32_t value);
    void sendControllerAssignments();

    uint8_t* nksAssignmentBuffer = nullptr;
    size_t nksAssignmentSize = 0;
    std::atomic<bool> assignmentsPending { false };
};

/** A new effect for the host; throws what construction throws. [main] */
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

/** The entry points' body: null for a missing host callback, for a host that answers the version query
    with 0 (before VST 2), and when the effect cannot be built; else the new effect's record. [main] Never
    throws. */
AEffect* KT_VST_pluginMain(audioMasterCallback audioMaster) noexcept;
