#pragma once
// The numbered records through which the Audio Unit and AAX editors read and
// write engine data on their plug-in instance: the ids of both formats, the
// record sizes and the value-text record in each format's field order. Editor
// and plug-in share one process; the records are byte copies of engine data
// (two of them carry addresses, meaningful only when the process ids match).

#include "KT_ModuleInfo.h"
#include "KT_ProcessDescription.h"
#include "KT_ValueToString.h"
#include "KT_parameter.h"

#include <cstddef>
#include <cstdint>

/** The tagged value the value-text records carry: alternative 0 integer, 1 float, then 4 payload bytes. */
using KT_ParameterValue = KT_ValueToString::Value;

namespace KT_ViewProtocol {

// Record sizes.
inline constexpr uint32_t kParameterRecordSize = 264;
inline constexpr uint32_t kModuleRecordSize = 72;
inline constexpr uint32_t kProcessDescriptionSize = 1240;
inline constexpr uint32_t kValueTextResultSize = 285;
inline constexpr uint32_t kValueTextRecordSize = 308;
inline constexpr uint32_t kAddressSize = 8;
inline constexpr uint32_t kProcessIDSize = 8;
/** The state a size query prepares is asked for with this length hint. */
inline constexpr int kStateLengthHint = 1000;

static_assert(sizeof(KT_parameter) == kParameterRecordSize);
static_assert(sizeof(KT_ModuleInfo) == kModuleRecordSize);
static_assert(sizeof(KT_ProcessDescription) == kProcessDescriptionSize);
static_assert(sizeof(KT_ValueToString::Result) == kValueTextResultSize);
static_assert(sizeof(KT_ParameterValue) == 8);

/** Audio Unit private property ids (global scope). */
namespace AU {
inline constexpr uint32_t k_AudioMan = 100000;
inline constexpr uint32_t k_ParamInfoList = 100001;
inline constexpr uint32_t k_ModuleList = 100002;
inline constexpr uint32_t k_ValueString = 100003;
inline constexpr uint32_t k_ProcessDescription = 100004;
inline constexpr uint32_t k_State = 100006;
inline constexpr uint32_t k_ProcessID = 100007;
inline constexpr uint32_t k_AlternativeValueString = 100008;
/** Set only (a UInt32, non-zero on): the preset saver's instance flag for the state texts the setting thread
    takes meanwhile (KT_AudioMan::setInstanceFlag). */
inline constexpr uint32_t k_InstanceFlag = 100009;
/** 200000 + i: the value of parameter i (full list); the change of a non-automatable value is announced on it. */
inline constexpr uint32_t k_ComplexValue = 200000;
/** 300000 + i: the description record of parameter i (full list). */
inline constexpr uint32_t k_ParamInfo = 300000;
/** Each per-parameter range holds this many ids. */
inline constexpr uint32_t kParameterRange = 100000;
} // namespace AU

/** AAX custom-data ids. */
namespace AAX {
inline constexpr uint32_t k_PropertySize = 1000000;
inline constexpr uint32_t k_ParamInfoList = 1000001;
inline constexpr uint32_t k_ModuleList = 1000002;
inline constexpr uint32_t k_ValueString = 1000003;
inline constexpr uint32_t k_ProcessDescription = 1000004;
inline constexpr uint32_t k_State = 1000005;
inline constexpr uint32_t k_ViewInterface = 1000006;
inline constexpr uint32_t k_AudioMan = 1000007;
inline constexpr uint32_t k_ProcessID = 1000008;
inline constexpr uint32_t k_AlternativeValueString = 1000009;
} // namespace AAX

/** The value-text record in Audio Unit order (ids 100003 and 100008). */
struct AUValueTextRecord {
    int32_t index;                   // in: global parameter index
    KT_ParameterValue value;         // in
    KT_ValueToString::Result result; // out
    uint8_t padding[3];
    int32_t formatFlags;             // in: handed to the conversion unchanged
    int32_t alternativeUnit;         // in: 100008 only
};
static_assert(sizeof(AUValueTextRecord) == kValueTextRecordSize);
static_assert(offsetof(AUValueTextRecord, index) == 0);
static_assert(offsetof(AUValueTextRecord, value) == 4);
static_assert(offsetof(AUValueTextRecord, result) == 12);
static_assert(offsetof(AUValueTextRecord, formatFlags) == 300);
static_assert(offsetof(AUValueTextRecord, alternativeUnit) == 304);

/** The value-text record in AAX order (ids 1000003 and 1000009). */
struct AAXValueTextRecord {
    KT_ValueToString::Result result; // out
    uint8_t padding[3];
    int32_t formatFlags;             // in
    int32_t index;                   // in
    KT_ParameterValue value;         // in
    int32_t alternativeUnit;         // in: 1000009 only
};
static_assert(sizeof(AAXValueTextRecord) == kValueTextRecordSize);
static_assert(offsetof(AAXValueTextRecord, result) == 0);
static_assert(offsetof(AAXValueTextRecord, formatFlags) == 288);
static_assert(offsetof(AAXValueTextRecord, index) == 292);
static_assert(offsetof(AAXValueTextRecord, value) == 296);
static_assert(offsetof(AAXValueTextRecord, alternativeUnit) == 304);

} // namespace KT_ViewProtocol
