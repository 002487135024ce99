#pragma once
// The parameter description record: one per parameter of every module. Editors
// and wrappers copy it byte for byte (the Audio Unit view protocol sends whole
// tables of 264-byte records), so its layout is fixed to the byte.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

/** Every field of a parameter description; trivially copyable, so a table of them may be copied with
    memcpy. `KT_parameter` adds the constructor, the checked copy and the modifiers. */
struct KT_parameterFields {
    int32_t ParamID;
    char shortName[32];
    char longName[60];
    char companionName[8]; // short name of a companion parameter (a matrix source's depth), else empty
    int32_t unit;
    int32_t alternatives[8];
    int32_t numAlternatives;
    char unitText[16];
    uint8_t reserved1[16];
    int32_t type;
    float min;
    float max;
    float defaultValue;
    float curve;
    uint32_t flags;
    int32_t moduleIndex;
    int32_t indexInModule;
    int32_t publishedIndex;
    int32_t automationID;
    uint32_t flags2;
    uint32_t allowedSources[4];
    uint8_t sourcesRestricted;
    uint8_t hasAliases;
    uint8_t padding0[2];
    int32_t reserved2;
    uint8_t padding1[4];
    uint8_t reserved3[16];
};

struct KT_parameter : KT_parameterFields {
    // Kinds (low byte of `type`).
    static constexpr int kKindInteger = 0;
    static constexpr int kKindContinuous = 1;
    static constexpr int kKindContinuous2 = 2;
    static constexpr int kKindMeter = 3;
    static constexpr int kKindData = 4;
    static constexpr int kKindReference = 5;
    // Data variants (whole `type` word).
    static constexpr int kTypeHiddenBlock = 0x104;
    static constexpr int kTypeTextBlock = 0x604;

    // Bits of `flags`.
    static constexpr uint32_t kFineSteps = 0x1;
    static constexpr uint32_t kSmoothed = 0x2;
    static constexpr uint32_t kAutomatable = 0x4;
    static constexpr uint32_t kMidiLearnable = 0x8;
    static constexpr uint32_t kModSource = 0x10;
    static constexpr uint32_t kSetAfterCopy = 0x80;
    static constexpr uint32_t kHidden = 0x100;
    static constexpr uint32_t kNoKeyboardOrLearnMenu = 0x400;
    static constexpr uint32_t kLocked = 0x800;
    static constexpr uint32_t kValueList = 0x4000;      // integer written as its value text; data: quoted text
    static constexpr uint32_t kKeptByPresets = 0x8000;
    static constexpr uint32_t kModSourceSecondNames = 0x400000;
    static constexpr uint32_t kNoMidiLearn = 0x1000000;
    static constexpr uint32_t kPending = 0x4000000;     // not yet set by the preset text being read
    static constexpr uint32_t kByteData = 0x8000000;    // data block of bytes: only its record header is swapped
    static constexpr uint32_t kInternal = 0x10000000;

    // Bits of `flags2`.
    static constexpr uint32_t kNotPasted = 0x2;         // kept out of module pastes
    static constexpr uint32_t kHostModulatable = 0x20;
    static constexpr uint32_t kMultiVoice = 0x40 | 0x80;
    static constexpr uint32_t kNoteParameter = 0x100;

    /** Builds a description: names cut to their fields (over-long names are logged), the unit text of
        `unit`, curve 0.5, no module, every modulation source allowed. [any] Never throws. */
    KT_parameter(const char* shortName, const char* longName, int type, int unit, float min, float max,
                 float defaultValue);

    /** Byte copy; a modulation source (flag 0x10) that is not an integer fails the "ModSources must be
        integers!" assertion (logged and thrown). [any] */
    KT_parameter(const KT_parameter& other);
    KT_parameter& operator=(const KT_parameter& other) = default;

    /** ORs bits into `flags` of this record and returns a (checked) copy of it. [any] */
    KT_parameter withFlags(uint32_t bits);
    /** ORs bits into `flags2` of this record and returns a copy of it. [any] */
    KT_parameter withFlags2(uint32_t bits);
    /** Sets `automationID` and returns a copy of this record. [any] */
    KT_parameter withIntField(int value);

    /** `flags`, read atomically: a load marks records on its thread while the audio thread reads the other
        bits. [any] */
    uint32_t loadFlags() const
    {
        return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(flags)).load(std::memory_order_relaxed);
    }

    /** The kind, the low byte of `type`. [any] */
    int kind() const { return type & 0xff; }

    /** The unit name of a unit code ("Hertz"), empty for a code without one. [any] */
    static std::string getUnitName(int unit);
    /** The unit code whose name equals the text exactly, lowest code first; none when no name matches. [any] */
    static std::optional<int> getUnitFromName(const std::string& name);
    /** The short unit text of a unit code ("Hz"), empty for a code without one. [any] */
    static const char* getUnitText(int unit);

    /** Byte copy of count records, without the modulation-source check (the records were checked when
        their tables were built). [any] */
    static void copyRecords(KT_parameter* destination, const KT_parameter* source, size_t count);
};

static_assert(sizeof(KT_parameter) == 264);
static_assert(alignof(KT_parameter) == 4);
static_assert(offsetof(KT_parameter, ParamID) == 0);
static_assert(offsetof(KT_parameter, shortName) == 4);
static_assert(offsetof(KT_parameter, longName) == 36);
static_assert(offsetof(KT_parameter, companionName) == 96);
static_assert(offsetof(KT_parameter, unit) == 104);
static_assert(offsetof(KT_parameter, alternatives) == 108);
static_assert(offsetof(KT_parameter, numAlternatives) == 140);
static_assert(offsetof(KT_parameter, unitText) == 144);
static_assert(offsetof(KT_parameter, reserved1) == 160);
static_assert(offsetof(KT_parameter, type) == 176);
static_assert(offsetof(KT_parameter, min) == 180);
static_assert(offsetof(KT_parameter, max) == 184);
static_assert(offsetof(KT_parameter, defaultValue) == 188);
static_assert(offsetof(KT_parameter, curve) == 192);
static_assert(offsetof(KT_parameter, flags) == 196);
static_assert(offsetof(KT_parameter, moduleIndex) == 200);
static_assert(offsetof(KT_parameter, indexInModule) == 204);
static_assert(offsetof(KT_parameter, publishedIndex) == 208);
static_assert(offsetof(KT_parameter, automationID) == 212);
static_assert(offsetof(KT_parameter, flags2) == 216);
static_assert(offsetof(KT_parameter, allowedSources) == 220);
static_assert(offsetof(KT_parameter, sourcesRestricted) == 236);
static_assert(offsetof(KT_parameter, hasAliases) == 237);
static_assert(offsetof(KT_parameter, padding0) == 238);
static_assert(offsetof(KT_parameter, reserved2) == 240);
static_assert(offsetof(KT_parameter, padding1) == 244);
static_assert(offsetof(KT_parameter, reserved3) == 248);
