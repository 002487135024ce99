// The state chunk, the editor's custom-data records and the host's notifications.
#include "KT_AAX_Parameters.h"

#include "Brindlesky_AudioMan.h"
#include "KT_AAX_Describe.h"
#include "KT_AAX_ViewLink.h"
#include "KT_FourCC.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_PluginDefinition.h"
#include "KT_ProcessDescription.h"
#include "KT_PrivateViewProtocol.h"
#include "KT_parameter.h"

#include <cstring>

using namespace KT_ViewProtocol::AAX;
using KT_ViewProtocol::kAddressSize;
using KT_ViewProtocol::kModuleRecordSize;
using KT_ViewProtocol::kParameterRecordSize;
using KT_ViewProtocol::kProcessDescriptionSize;
using KT_ViewProtocol::kProcessIDSize;
using KT_ViewProtocol::kValueTextRecordSize;

namespace {

// Pairs a notification type with the text the log prints for it.
struct NotificationName {
    AAX_CTypeID type;
    const char* name;
};

// Serves only the log line in NotificationReceived. A type without an entry is logged as its four
// characters, so a new entry changes the log text and nothing in how the notification is handled.
constexpr NotificationName kNotificationNames[] = {
    { AAX_eNotificationEvent_EnteringOfflineMode, "AAX_eNotificationEvent_EnteringOfflineMode" },
    { AAX_eNotificationEvent_ExitingOfflineMode, "AAX_eNotificationEvent_ExitingOfflineMode" },
    { AAX_eNotificationEvent_PresetOpened, "AAX_eNotificationEvent_PresetOpened" },
    { AAX_eNotificationEvent_SessionBeingOpened, "AAX_eNotificationEvent_SessionBeingOpened" },
    { AAX_eNotificationEvent_ASPreviewState, "AAX_eNotificationEvent_ASPreviewState" },
    { AAX_eNotificationEvent_ASProcessingState, "AAX_eNotificationEvent_ASProcessingState" },
    { AAX_eNotificationEvent_DelayCompensationState, "AAX_eNotificationEvent_DelayCompensationState" },
    { AAX_eNotificationEvent_GUIClosed, "AAX_eNotificationEvent_GUIClosed" },
    { AAX_eNotificationEvent_GUIOpened, "AAX_eNotificationEvent_GUIOpened" },
    { AAX_eNotificationEvent_InsertPositionChanged, "AAX_eNotificationEvent_InsertPositionChanged" },
    { AAX_eNotificationEvent_SignalLatencyChanged, "AAX_eNotificationEvent_SignalLatencyChanged" },
    { AAX_eNotificationEvent_SessionPathChanged, "AAX_eNotificationEvent_SessionPathChanged" },
    { AAX_eNotificationEvent_TrackNameChanged, "AAX_eNotificationEvent_TrackNameChanged" },
    { AAX_eNotificationEvent_TrackPositionChanged, "AAX_eNotificationEvent_TrackPositionChanged" },
    { AAX_eNotificationEvent_TrackUIDChanged, "AAX_eNotificationEvent_TrackUIDChanged" },
};

/** Answers how many bytes were written. */
void setWritten(uint32_t* written, uint32_t count)
{
    // The count is optional for the caller; a null pointer drops it.
    if (written) *written = count;
}

} // namespace

// ---- chunk -----------------------------------------------------------------------------------------------

AAX_Result KT_AAX_Parameters::GetNumberOfChunks(int32_t* count) const
try {
    // The single chunk announced here is the one GetChunkIDFromIndex hands out for index 0.
    if (!count) return AAX_ERROR_NULL_OBJECT;
    *count = 1;
    return AAX_SUCCESS;
} catch (...) {
    // An exception ends here instead of crossing into the host; the value faultResult returns
    // becomes the answer. The other host entry points below follow the same pattern.
    return KT_AAX::faultResult("KT_AAX_Parameters::GetNumberOfChunks");
}

AAX_Result KT_AAX_Parameters::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const
try {
    // The index is tested before the pointer, so index 1 with a null pointer still answers the
    // index error.
    if (index != 0) return AAX_ERROR_INVALID_CHUNK_INDEX;
    if (!chunkID) return AAX_ERROR_NULL_OBJECT;
    *chunkID = kChunkID;
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::GetChunkIDFromIndex");
}

// First half of a two-call exchange: the size answered here is remembered in chunkSizeAnswered,
// and GetChunk takes it as the room it has in the host's buffer.
AAX_Result KT_AAX_Parameters::GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const
try {
    // A chunk id that is not ours is answered with success and *size stays untouched. GetChunk and
    // SetChunk ignore such ids in the same way.
    if (chunkID != kChunkID) return AAX_SUCCESS;
    if (!size) return AAX_ERROR_NULL_OBJECT;
    // Without an engine the remembered size becomes 0, so a GetChunk that follows has no room,
    // writes no text byte and reports an error.
    if (!engine) {
        *size = chunkSizeAnswered = 0;
        return AAX_ERROR_NULL_OBJECT;
    }
    // Only the length is used here; GetChunk fetches the text itself. A length of 500 is announced
    // as 501, and a negative length counts as 0 and is announced as 1.
    const int length = engine->prepareStateInfo(nullptr);
    // The text and the zero byte GetChunk writes after it.
    chunkSizeAnswered = uint32_t(length < 0 ? 0 : length) + 1;
    *size = chunkSizeAnswered;
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::GetChunkSize");
}

// Copies the engine's state text into the chunk, provided it fits the size last announced by
// GetChunkSize. The header fields are filled on failure too, so the host gets an identified, empty
// chunk along with the error.
AAX_Result KT_AAX_Parameters::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const
try {
    if (chunkID != kChunkID) return AAX_SUCCESS;
    if (!chunk) return AAX_ERROR_NULL_OBJECT;
    debugPrint("GetChunk");
    int length = 0;
    const char* text = engine ? engine->fetchStateInfo(length) : nullptr;
    // The announced size is used up by one call. A second GetChunk without a new GetChunkSize
    // finds a room of 0 and fails instead of trusting an old size.
    const uint32_t room = chunkSizeAnswered;
    chunkSizeAnswered = 0;
    AAX_Result result = AAX_SUCCESS;
    // The text may have grown since the size was announced. With 501 announced, 500 characters fit
    // and 501 do not, because the zero byte needs its place. The sign is tested before the cast,
    // which would turn a negative length into a huge one.
    if (!text || length < 0 || uint32_t(length) + 1 > room) {
        if (text)
            debugPrint("KT_AAX_Parameters::GetChunk state of %d bytes does not fit the %u announced", length, room);
        length = 0;
        result = AAX_ERROR_INVALID_ARGUMENT;
    } else {
        std::memcpy(chunk->fData, text, size_t(length));
    }
    // After a failure length is 0, so this leaves an empty string. With a room of 0 not even this
    // byte may be written, since the host was promised no data.
    if (room > 0) chunk->fData[length] = 0;
    // The zero byte is not counted. SetChunk passes fSize on as the length, so the engine gets
    // back the length of the text alone.
    chunk->fSize = length;
    chunk->fVersion = 1;
    chunk->fManufacturerID = kManufacturerID;
    chunk->fProductID = uint32_t(getPluginDefinitions()[0].pluginCode);
    // The engine's own id wins; the pluginCode member stands in when there is no engine.
    chunk->fPlugInID = engine ? uint32_t(engine->getPluginID()) : pluginCode;
    chunk->fChunkID = kChunkID;
    debugPrint("/ GetChunk");
    return result;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::GetChunk");
}

// Hands the chunk's bytes to the engine and, only if they were accepted, refreshes the host's
// parameters and clears the change count. The header's other ids and version are not looked at.
AAX_Result KT_AAX_Parameters::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk)
try {
    if (chunkID != kChunkID) return AAX_SUCCESS;
    debugPrint("[%x]KT_AAX_Parameters::SetChunk (%d)", unsigned(reinterpret_cast<uintptr_t>(this)), loadContext);
    if (!chunk || !engine) return AAX_ERROR_NULL_OBJECT;
    // fSize is signed, so a negative value is stopped before it reaches the engine as a length.
    // Zero is passed on and left to the engine to judge.
    if (chunk->fSize < 0) {
        debugPrint(KT_LogLevel::error, "KT_AAX_Parameters::SetChunk refuses a chunk of size %d", chunk->fSize);
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    // The last argument is true only when the most recent preset or session notification was
    // SessionBeingOpened; NotificationReceived keeps that in loadContext.
    if (!engine->restoreHostState(chunk->fData, chunk->fSize, loadContext == 2)) {
        debugPrint(KT_LogLevel::error, "KT_AAX_Parameters::SetChunk: the chunk is damaged; nothing was loaded");
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    // The host is updated first and the count cleared last, so any change counted during the
    // update is wiped as well and CompareActiveChunk answers equal afterwards.
    UpdateParametersInHost();
    changesSinceChunk = 0;
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::SetChunk");
}

// Compares no bytes: a chunk with our id counts as equal while changesSinceChunk is 0, whatever it
// contains. For another id *isEqual keeps the caller's value.
AAX_Result KT_AAX_Parameters::CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const
try {
    if (!chunk || !isEqual) return AAX_ERROR_NULL_OBJECT;
    if (chunk->fChunkID == kChunkID) *isEqual = changesSinceChunk == 0;
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::CompareActiveChunk");
}

// ---- custom data -----------------------------------------------------------------------------------------

int KT_AAX_Parameters::parameterForData(AAX_CTypeID dataID) const
{
    // A parameter's data id is its engine index: with 8 parameters, ids 0 to 7 are valid and 8
    // gives -1. Callers sort out the reserved ids before they come here.
    if (!engine || dataID >= uint32_t(engine->getNumParameters(false))) return -1;
    return int(dataID);
}

// Takes a copy of the state text so that the size answered now and the bytes read later by
// GetCustomData belong together, even if the engine's state changes in between. The engine must
// exist; getPropertySize checks that.
uint32_t KT_AAX_Parameters::keepState()
{
    int length = 0;
    const char* text = engine->getStateInfo(length, false, nullptr);
    // With a null text or a length of 0 or less the range is empty, so the blob ends up empty and
    // stateKept goes false.
    stateBlob.assign(text, text + (text && length > 0 ? length : 0));
    stateKept = text && length > 0;
    return uint32_t(stateBlob.size());
}

// Answers how many bytes a GetCustomData read of this id needs. 0 stands for no engine and for an
// unknown id as well as for an empty property. Asking for k_State has a side effect: it replaces
// the kept state text.
uint32_t KT_AAX_Parameters::getPropertySize(AAX_CTypeID dataID)
{
    debugPrint("KT_AAX_Parameters::getPropertySize");
    if (!engine) return 0;
    switch (dataID) {
    case k_ParamInfoList: {
        const int count = engine->getNumParameters(false);
        debugPrint("GetCustomData k_ParamInfoList numParameterInfos %d", count);
        return uint32_t(count) * kParameterRecordSize;
    }
    case k_ModuleList: {
        const int count = engine->getNumModules();
        debugPrint("GetCustomData k_ModuleList numInfos %d", count);
        return uint32_t(count) * kModuleRecordSize;
    }
    case k_ValueString:
    case k_AlternativeValueString:
        return kValueTextRecordSize;
    case k_ProcessDescription:
        return kProcessDescriptionSize;
    case k_State:
        // The size query is what takes the snapshot; reading k_State later only copies it out.
        return keepState();
    case k_AudioMan:
        return kAddressSize;
    case k_ProcessID:
        return kProcessIDSize;
    default:
        break;
    }
    // Ids outside the reserved set are tried as parameter indices.
    const int index = parameterForData(dataID);
    if (index < 0) return 0;
    const KT_parameter* info = engine->getParamInfo(index, false);
    if (!info) return 0;
    // For a data parameter the max field holds the capacity in bytes, so a max of 256 answers 256.
    // Other kinds travel as one 4-byte float.
    return info->kind() == KT_parameter::kKindData ? uint32_t(int32_t(info->max)) : 4;
}

// Answers the editor's reads. Reserved ids go through the switch, and what is left is read as a
// parameter index. A buffer that is too small is refused whole, before anything is copied into it,
// and *written is set only where an answer was given.
AAX_Result KT_AAX_Parameters::GetCustomData(AAX_CTypeID dataID, uint32_t size, void* data, uint32_t* written) const
try {
    auto* self = const_cast<KT_AAX_Parameters*>(this); // the size query keeps the state text
    if (!engine) return AAX_ERROR_NULL_OBJECT;
    // Null data fails even when the need is 0, so an empty list still wants a real pointer.
    auto fits = [&](uint32_t need) {
        if (data && size >= need) return true;
        debugPrint("KT_AAX_Parameters::GetCustomData %u needs %u bytes, has %u", dataID, need, data ? size : 0);
        return false;
    };
    switch (dataID) {
    // The buffer works both ways: it brings in the 4-byte id being asked about and carries out its
    // size. memcpy is used because a void pointer promises no alignment.
    case k_PropertySize: {
        if (!fits(4)) return AAX_ERROR_INVALID_ARGUMENT;
        uint32_t asked = 0;
        std::memcpy(&asked, data, 4);
        const uint32_t answer = self->getPropertySize(asked);
        std::memcpy(data, &answer, 4);
        debugPrint("k_PropertySize");
        setWritten(written, 4);
        return AAX_SUCCESS;
    }
    case k_ParamInfoList: {
        const int count = engine->getNumParameters(false);
        if (!fits(uint32_t(count) * kParameterRecordSize)) return AAX_ERROR_INVALID_ARGUMENT;
        auto* out = static_cast<unsigned char*>(data);
        for (int i = 0; i < count; ++i) {
            // The cast selects the plain field part of the parameter, which is what the record
            // consists of. A missing parameter becomes a zeroed record, so record i stays at i
            // times the record size and the editor can keep using indices.
            const KT_parameter* info = engine->getParamInfo(i, false);
            if (info) std::memcpy(out + size_t(i) * kParameterRecordSize, static_cast<const KT_parameterFields*>(info), kParameterRecordSize);
            else std::memset(out + size_t(i) * kParameterRecordSize, 0, kParameterRecordSize);
        }
        setWritten(written, uint32_t(count) * kParameterRecordSize);
        return AAX_SUCCESS;
    }
    case k_ModuleList: {
        const int count = engine->getNumModules();
        if (!fits(uint32_t(count) * kModuleRecordSize)) return AAX_ERROR_INVALID_ARGUMENT;
        auto* out = static_cast<unsigned char*>(data);
        for (int i = 0; i < count; ++i) {
            // Same layout rule as the parameter list: a missing module leaves a zeroed record and
            // the later ones do not shift.
            const KT_ModuleInfo* module = engine->getModuleInfo(i);
            if (module) std::memcpy(out + size_t(i) * kModuleRecordSize, module, kModuleRecordSize);
            else std::memset(out + size_t(i) * kModuleRecordSize, 0, kModuleRecordSize);
        }
        setWritten(written, uint32_t(count) * kModuleRecordSize);
        return AAX_SUCCESS;
    }
    case k_ValueString:
    case k_AlternativeValueString: {
        // For these two ids null data is a size question and succeeds; the other reads refuse
        // null.
        if (!data) {
            setWritten(written, kValueTextRecordSize);
            return AAX_SUCCESS;
        }
        if (!fits(kValueTextRecordSize)) return AAX_ERROR_INVALID_ARGUMENT;
        KT_ViewProtocol::AAXValueTextRecord record;
        // The record carries the request in and the text out. It is worked on as a local copy, so
        // the caller's buffer needs no alignment.
        std::memcpy(&record, data, sizeof record);
        // The index comes from the caller's buffer, so it is checked before the engine sees it.
        if (record.index < 0 || record.index >= engine->getNumParameters(false)) return AAX_ERROR_INVALID_PARAMETER_ID;
        record.result = dataID == k_ValueString
            ? engine->getValueString(record.index, &record.value, record.formatFlags)
            : engine->getAlternativeValueString(record.index, &record.value, record.alternativeUnit, record.formatFlags);
        // Only the result goes back, to the start of the buffer, which relies on result being the
        // record's first member. The count written still names the whole record.
        std::memcpy(data, &record.result, sizeof record.result);
        setWritten(written, kValueTextRecordSize);
        return AAX_SUCCESS;
    }
    case k_ProcessDescription:
        if (!fits(kProcessDescriptionSize)) return AAX_ERROR_INVALID_ARGUMENT;
        std::memcpy(data, engine->getPluginConfig(), kProcessDescriptionSize);
        setWritten(written, kProcessDescriptionSize);
        return AAX_SUCCESS;
    case k_State:
        // A read before any size query, or after one that found no state, succeeds with nothing
        // copied and *written unchanged. The kept text is not dropped by reading, so repeated
        // reads return the same snapshot until the next size query.
        if (!stateKept) {
            debugPrint(KT_LogLevel::warning, "can not get k_State prior to size query");
            return AAX_SUCCESS;
        }
        if (!fits(uint32_t(stateBlob.size()))) return AAX_ERROR_INVALID_ARGUMENT;
        std::memcpy(data, stateBlob.data(), stateBlob.size());
        setWritten(written, uint32_t(stateBlob.size()));
        return AAX_SUCCESS;
    case k_AudioMan: {
        if (!fits(kAddressSize)) return AAX_ERROR_INVALID_ARGUMENT;
        // The pointer is converted to KT_AudioMan* before its bytes are copied, because the view
        // reads them back as that type. The address means something only inside this process,
        // which is why the view compares k_ProcessID first.
        KT_AudioMan* address = engine;
        std::memcpy(data, &address, kAddressSize);
        setWritten(written, kAddressSize);
        return AAX_SUCCESS;
    }
    case k_ProcessID: {
        if (!fits(kProcessIDSize)) return AAX_ERROR_INVALID_ARGUMENT;
        const int64_t pid = int64_t(KT_STD::getProcessID());
        std::memcpy(data, &pid, kProcessIDSize);
        setWritten(written, kProcessIDSize);
        return AAX_SUCCESS;
    }
    default:
        break;
    }
    const int index = parameterForData(dataID);
    const KT_parameter* info = index < 0 ? nullptr : engine->getParamInfo(index, false);
    if (!info) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (info->kind() == KT_parameter::kKindData) {
        // The capacity comes from max, with a negative value taken as 0. The whole capacity is
        // always copied, not just the part in use.
        const uint32_t length = uint32_t(int32_t(info->max) > 0 ? int32_t(info->max) : 0);
        if (!fits(length)) return AAX_ERROR_INVALID_ARGUMENT;
        // Without a block the caller gets zeros and success, so its buffer is never left unset.
        const void* block = engine->getParameterValueComplex(index);
        if (block) std::memcpy(data, block, length);
        else std::memset(data, 0, length);
        setWritten(written, length);
        return AAX_SUCCESS;
    }
    if (!fits(4)) return AAX_ERROR_INVALID_ARGUMENT;
    const float value = engine->getParameterValue(index, false);
    std::memcpy(data, &value, 4);
    setWritten(written, 4);
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::GetCustomData");
}

// Takes the editor's writes: its link, a whole state, or one parameter. The link is handled before
// the engine check, so it can be set and withdrawn with no engine present. Null withdraws it; a
// non-null pointer must be a KT_AAX_ViewLink address, since a cast from void cannot adjust it.
AAX_Result KT_AAX_Parameters::SetCustomData(AAX_CTypeID dataID, uint32_t size, const void* data)
try {
    if (dataID == k_ViewInterface) {
        // The editor hands its own address; nothing is read through it here.
        viewLink = static_cast<KT_AAX_ViewLink*>(const_cast<void*>(data));
        return AAX_SUCCESS;
    }
    if (!engine) return AAX_ERROR_NULL_OBJECT;
    if (dataID == k_State) {
        // Null data is refused only together with a size; null with size 0 goes on to the engine.
        if (!data && size > 0) return AAX_ERROR_NULL_OBJECT;
        // The last argument is fixed to false, so a state from the editor is not loaded as a
        // session, whatever loadContext says. changesSinceChunk is not cleared here, unlike in
        // SetChunk.
        if (!engine->restoreHostState(data, int(size), false)) {
            debugPrint(KT_LogLevel::error, "KT_AAX_Parameters::SetCustomData: the state is damaged; nothing was loaded");
            return AAX_ERROR_INVALID_ARGUMENT;
        }
        UpdateParametersInHost();
        return AAX_SUCCESS;
    }
    const int index = parameterForData(dataID);
    const KT_parameter* info = index < 0 ? nullptr : engine->getParamInfo(index, false);
    if (!info) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!data) return AAX_ERROR_NULL_OBJECT;
    if (info->kind() == KT_parameter::kKindData) {
        // The host's size bounds what the engine reads; an empty block would let it read the full capacity.
        if (size == 0) return AAX_ERROR_INVALID_ARGUMENT;
        engine->setParameterValueComplex(index, data, int(size));
        return AAX_SUCCESS;
    }
    // A larger size is accepted, but only the first 4 bytes are read.
    if (size < 4) {
        debugPrint("KT_AAX_Parameters::SetCustomData %u needs 4 bytes, has %u", dataID, size);
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    float value = 0.0f;
    std::memcpy(&value, data, 4);
    engine->setParameterValue(index, false, value);
    // The host is refreshed after the engine has taken the value, and only for parameters with
    // this flag bit.
    if (info->flags & 0x2000) UpdateParametersInHost();
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::SetCustomData");
}

// ---- notifications ---------------------------------------------------------------------------------------

AAX_Result KT_AAX_Parameters::NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size)
try {
    // Unpacks the id with its high byte first, so 0x41424344 prints as ABCD. The fifth byte ends
    // the string.
    char code[5] = { char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0 };
    const char* name = code;
    for (const NotificationName& entry : kNotificationNames) {
        if (entry.type == type) name = entry.name;
    }
    debugPrint("[%x]KT_AAX_Parameters::NotificationReceived(%s, size:%u)", unsigned(reinterpret_cast<uintptr_t>(this)),
               name, size);
    // The base class sees each notification before it is handled here. Its result is returned
    // except for the two offline cases, which answer success.
    const AAX_Result base = AAX_CEffectParameters::NotificationReceived(type, data, size);
    switch (type) {
    case AAX_eNotificationEvent_EnteringOfflineMode:
        // The mode is set only when it differs, so a repeated notification does not set the engine
        // again.
        if (engine && engine->getRenderMode() != 1) engine->setRenderMode(1);
        return AAX_SUCCESS;
    case AAX_eNotificationEvent_ExitingOfflineMode:
        if (engine && engine->getRenderMode() != 0) engine->setRenderMode(0);
        return AAX_SUCCESS;
    case AAX_eNotificationEvent_PresetOpened:
        // The value stays until the next preset or session notification; SetChunk reads it but
        // does not reset it.
        loadContext = 1;
        break;
    case AAX_eNotificationEvent_SessionBeingOpened:
        // This is the one value that makes SetChunk restore with its session argument set to true.
        loadContext = 2;
        break;
    default:
        break;
    }
    return base;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::NotificationReceived");
}
