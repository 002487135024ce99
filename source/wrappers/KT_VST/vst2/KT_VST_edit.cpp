// The product's effect class, its NKS vendor extension and the entry body
// shared by VSTPluginMain and its aliases.
#include "KT_VST_edit.h"

#include "KT_VST_Editor.h"

#include "AudioPrefEnum.h"
#include "KT_AudioMan.h"
#include "KT_ControllerLayoutPage.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_NumberText.h"
#include "KT_ModuleLock.h"
#include "NKS_Chunks.h"

#include <cstring>
#include <exception>
#include <sstream>
#include <vector>

namespace {

constexpr int32_t kCodeLightValue = KT_HostCode::kNksLightValue;
constexpr int32_t kCodeAssignments = KT_HostCode::kNksAssignmentsChanged;
constexpr int32_t kCodeKeyStates = KT_HostCode::kKeyStatesChanged;

// Copies byte by byte because the host's pointer need not be aligned for T. The width written is
// exactly sizeof(T), so the casts at the call sites decide how many bytes the host's buffer
// receives.
template <typename T>
void writeAt(void* ptr, T value)
{
    std::memcpy(ptr, &value, sizeof value);
}

// The info answers: the property's size, then whether the set group accepts it.
VstIntPtr info(void* ptr, int64_t size, uint8_t settable)
{
    // A null pointer still gets the answer 1, which lets a host ask only whether the property is
    // known. Otherwise nine bytes are written: the size in bytes 0 to 7 and the settable flag in
    // byte 8.
    if (ptr) {
        writeAt(ptr, size);
        writeAt(static_cast<uint8_t*>(ptr) + 8, settable);
    }
    return 1;
}

} // namespace

KT_VST_Edit::KT_VST_Edit(audioMasterCallback audioMaster) : KT_VST_base(audioMaster) {}

KT_VST_Edit::~KT_VST_Edit()
{
    // The buffer comes from trackedReplace, so it has to go back through the matching tracked call
    // and not through delete.
    if (nksAssignmentBuffer)
        KT_STD::trackedFree(nksAssignmentBuffer, __FILE__, __LINE__);
}

VstIntPtr KT_VST_Edit::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (opcode == effCanDo && ptr && std::strcmp(static_cast<const char*>(ptr), "NKSCallbacks") == 0) {
        debugPrint("nks::vse::effect_can_nks_string()");
        return 1;
    }
    return KT_VST_base::dispatcher(opcode, index, value, ptr, opt);
}

VstIntPtr KT_VST_Edit::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float)
{
    // The detour through uint32_t makes the shift fill with zeros, so a high bit in the index
    // cannot give a negative group. An index of 0x4E49000C splits into group 0x4E49 and property
    // 12.
    const int32_t group = int32_t(uint32_t(index) >> 16);
    const int32_t property = index & 0xffff;
    switch (group) {
    case kGroupGet:
        debugPrint("nks::vse::PROPERTY_GET");
        if (!ptr)
            return 0;
        switch (property) {
        // The width of each write has to agree with the size the info group reports for the same
        // property: 4, 4, 1 and 8 bytes.
        case 12: writeAt(ptr, int32_t(3)); return 1;
        case 13: writeAt(ptr, int32_t(0)); return 1;
        case 28: writeAt(ptr, uint8_t(1)); return 1;
        case 32: writeAt(ptr, int64_t(2)); return 1;
        default: return 0;
        }
    case kGroupSet:
        debugPrint("nks::vse::PROPERTY_SET");
        switch (property) {
        case 13: {
            // For the set group, value carries the byte count. A size other than the property's
            // own is refused before ptr is read.
            if (value != 4 || !ptr)
                return 0;
            int32_t mode = 0;
            std::memcpy(&mode, ptr, sizeof mode);
            debugPrint("Set the plugin to %s view", mode == 2 ? "compact" : mode == 1 ? "big" : "not embedded");
            return 1;
        }
        case 32: {
            if (value != 8 || !ptr)
                return 0;
            int64_t version = 0;
            std::memcpy(&version, ptr, sizeof version);
            debugPrint("Current nks version of the host is: %d", int(version));
            return 1;
        }
        case 34:
            // The pointer is never read for this property, so a null one is accepted too.
            if (value != 0)
                debugPrint("nks::vse::CONTROLLER_ASSIGNMENTS_CHANGED %d", int(value));
            return 1;
        default:
            return 0;
        }
    case kGroupInfo:
        debugPrint("nks::vse::PROPERTY_INFO");
        switch (property) {
        case 12: return info(ptr, 4, 0);
        case 13: return info(ptr, 4, 1);
        case 28: return info(ptr, 1, 0);
        case 32: return info(ptr, 8, 1);
        default: return 0;
        }
    default:
        return 0;
    }
}

void KT_VST_Edit::audioManHostCallback(int32_t code, int32_t value)
{
    KT_VST_base::audioManHostCallback(code, value);
    switch (code) {
    case kCodeKeyStates:
        sendKeyStates();
        break;
    case kCodeLightValue:
        sendLightValue(value);
        break;
    case kCodeAssignments:
        // The engine may raise this while rendering: packing allocates, so it waits for the main thread's tick.
        assignmentsPending.store(true, std::memory_order_release);
        break;
    case KT_HostCode::kTimerTick:
        // The exchange clears the flag before the map is built. Several requests between two ticks
        // become one map, and a request that arrives during packing sets the flag again and is
        // served by the next tick.
        if (assignmentsPending.exchange(false, std::memory_order_acq_rel))
            sendControllerAssignments();
        break;
    default:
        break;
    }
}

bool KT_VST_Edit::hostTakesVendorMessages()
{
    static char query[] = "NIMKPIVendorSpecificCallbacks";
    // A can-do answer of 0 (don't know) or -1 (no) counts as a refusal.
    return canHostDo(query) == 1;
}

void KT_VST_Edit::sendVendorMessage(int32_t property, VstIntPtr value, void* ptr)
{
    // The index is put together the way vendorSpecific takes it apart: group 0x4B49 with property
    // 19 gives 0x4B490013.
    callHost(audioMasterVendorSpecific, VstInt32((kGroupMessage << 16) | property), value, ptr, 0.0f);
}

void KT_VST_Edit::sendKeyStates()
{
    if (!engine || keysParameterId <= 0 || !hostTakesVendorMessages())
        return;
    const auto* now = static_cast<const uint8_t*>(engine->getParameterValueComplex(keysParameterId));
    if (!now)
        return;
    // The 16 bytes are a bitmap of 128 keys, where bit j of byte i is key i * 8 + j: bit 4 of byte
    // 7 is key 60. The XOR leaves just the keys that differ from the last call, so each of them
    // sends either a 0 for a key let go or a 127 for a key newly set.
    for (int i = 0; i < 16; ++i) {
        const uint8_t changed = uint8_t(now[i] ^ lastKeyBits[i]);
        for (int j = 0; j < 8 && changed; ++j) {
            const uint8_t bit = uint8_t(1u << j);
            if (!(changed & bit))
                continue;
            uint8_t message[2] = { uint8_t(i * 8 + j), 0 };
            if ((lastKeyBits[i] & bit) && hostTakesVendorMessages())
                sendVendorMessage(kPropertyKeyState, 2, message);
            if (now[i] & bit) {
                message[1] = 127;
                if (hostTakesVendorMessages())
                    sendVendorMessage(kPropertyKeyState, 2, message);
            }
        }
        // The old bits choose between the two messages above, so they are replaced only once the
        // whole byte has been handled.
        lastKeyBits[i] = now[i];
    }
}

void KT_VST_Edit::sendLightValue(int32_t value)
{
    for (int key = 0; key < 128; ++key) {
        // Scales a percentage to 0..15 with integer division: 100 gives 15, 50 gives 7, and
        // anything below 7 gives 0.
        uint8_t message[2] = { uint8_t(key), uint8_t(value * 15 / 100) };
        if (hostTakesVendorMessages())
            sendVendorMessage(kPropertyLightValue, 2, message);
    }
}

void KT_VST_Edit::sendControllerAssignments()
{
    if (!engine || !getEditor() || !hostTakesVendorMessages())
        return;
    // Compares addresses, not values: only the shared yes object itself lets the map go out.
    if (engine->getPreference(NKS_AutoMap::kKey) != &NKS_AutoMap::yes())
        return;
    std::string packed;
    // Packing happens before the member buffer is touched, so a failure here leaves the previous
    // map and its size as they were.
    try {
        std::vector<KT_ControllerLayoutPage> pages;
        engine->createControllerLayout(5, 8, pages);
        ControllerAssignmentChunk chunk;
        ControllerAssignmentChunk::fromMapping(chunk, pages);
        std::stringstream stream;
        chunk.pack(stream);
        packed = stream.str();
    } catch (const std::exception& e) {
        debugPrint("NKS controller assignments not sent: %s", e.what());
        return;
    }
    if (packed.empty())
        return;
    try {
        nksAssignmentBuffer = static_cast<uint8_t*>(
            KT_STD::trackedReplace(nksAssignmentBuffer, packed.size(), 16, __FILE__, __LINE__));
        // Set only after the allocation has succeeded, so the recorded size never announces a map
        // there was no memory for.
        nksAssignmentSize = packed.size();
    } catch (const char*) {
        debugPrint("NKS controller assignments not sent: no memory for %s bytes",
                   KT_STD::DecimalText(double(packed.size()), 0).c_str());
        return;
    }
    // The host receives a pointer to the member buffer, not to the local string, so the bytes
    // outlive this call until the next map replaces them or the destructor frees them.
    std::memcpy(nksAssignmentBuffer, packed.data(), packed.size());
    if (hostTakesVendorMessages())
        sendVendorMessage(kPropertyAssignments, VstIntPtr(nksAssignmentSize), nksAssignmentBuffer);
}

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    auto* effect = new KT_VST_Edit(audioMaster);
    new KT_VST_Editor(effect); // registers itself; the effect owns it
    return effect;
}

AEffect* KT_VST_pluginMain(audioMasterCallback audioMaster) noexcept
{
    if (!audioMaster)
        return nullptr;
    try {
        // There is no effect yet, so the version query goes out with a null one.
        if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
            return nullptr;
        // Construction engages the engine, whose timer the private thread may already be running.
        const KT_ModuleLock lock;
        AudioEffect* effect = createEffectInstance(audioMaster);
        return effect ? effect->getAeffect() : nullptr;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "VSTPluginMain: the effect could not be built: %s", e.what());
    } catch (...) {
        // Needed besides the handler above because the function is noexcept: a thrown type outside
        // std::exception would otherwise end the host process.
        debugPrint(KT_LogLevel::error, "VSTPluginMain: the effect could not be built");
    }
    return nullptr;
}
