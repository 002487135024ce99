// The AAX wrapper's chunk restore: the input is the chunk's data behind a header whose size matches it,
// as a session file hands it back.
#include "FuzzAAXController.h"
#include "FuzzSupport.h"

#include "AAX_CEffectParameters.h"
#include "AAX_Description.h"
#include "KT_AAX_Describe.h"

#include <cstring>
#include <memory>

namespace {

// Builds the plug-in's parameters once, on the first input. A null result is kept too, so after a
// failed setup every input returns at once.
AAX_CEffectParameters* parameters()
{
    static AAX_CEffectParameters* const made = []() -> AAX_CEffectParameters* {
        kt_fuzz::home();
        // Static, because the parameters made here stay in use for the whole process and are given
        // the controller's address.
        static AAX_RecordedCollection collection;
        static kt_fuzz::AAXController controller;
        if (GetEffectDescriptions(&collection) != AAX_SUCCESS || collection.effects.empty())
            return nullptr;
        auto create = reinterpret_cast<AAX_CCreateProc>(
            collection.effects[0].second->procPtr(AAX_eProcPtrID_Create_EffectParameters));
        auto* p = create ? static_cast<AAX_CEffectParameters*>(create()) : nullptr;
        if (p && p->Initialize(&controller) == AAX_SUCCESS) {
            void* privateData = nullptr;
            p->ResetFieldData(4, &privateData, sizeof privateData);
        }
        return p;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AAX_CEffectParameters* p = parameters();
    // The limit of 16 MiB bounds the memory per input and keeps the size within the int32_t of
    // fSize.
    if (!p || size > 1u << 24)
        return 0;
    std::vector<unsigned char> bytes(AAX_kChunkHeaderSize + size, 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
    // The size counts the data without the header: for 10 bytes of input it is 10, while the
    // buffer is AAX_kChunkHeaderSize + 10 long.
    chunk->fSize = int32_t(size);
    chunk->fChunkID = AAX_FourCC("y-zo");
    if (size > 0)
        std::memcpy(bytes.data() + AAX_kChunkHeaderSize, data, size);
    // One object takes all the inputs, so each chunk is restored over the state the earlier ones
    // left.
    p->SetChunk(AAX_FourCC("y-zo"), chunk);
    return 0;
}
