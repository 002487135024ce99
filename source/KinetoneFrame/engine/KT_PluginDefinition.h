#pragma once
// The identities of the plug-ins one binary carries: a table of 32 records,
// filled by the product when it starts (setPluginDefinition) and read by the
// engine and every host wrapper. The table ends at the first record whose
// plug-in code is 0.

#include "KT_VersionInfo.h"

#include <cstdint>
#include <string>

struct KT_PluginDefinition {
    // Kinds of plug-in (`type`).
    static constexpr int32_t kInstrument = 0;
    static constexpr int32_t kDelay = 1;
    static constexpr int32_t kModulation = 2;
    static constexpr int32_t kReverb = 3;
    static constexpr int32_t kHarmonic = 4;
    static constexpr int32_t kEqualiser = 5;
    static constexpr int32_t kDynamics = 6;
    static constexpr int32_t kModulation2 = 7;
    static constexpr int32_t kHarmonic2 = 8;

    int32_t type = 0;
    int32_t pluginCode = 0; // four-character code; 0 marks an empty record and the end of the table
    int32_t unused0 = 0;
    const char* name = "";
    int32_t manufacturerCode = 0;
    const char* makerName = "";
    int32_t inputBusses = 0; // 2 means main input plus side-chain
    int32_t channelsPerBusMax = 0;
    int32_t channelsPerBusMin = 0;
    int32_t outputBusses = 0;
    int32_t editorWidth = 0;
    int32_t editorHeight = 0;
    int32_t unused1 = 0;
    KT_VersionInfo version;
    const char* description = "";
    const char* productPageAddress = "";
    const char* manualAddress = "";
    const char* supportAddress = "";
    const char* const* features = nullptr; // null-terminated list of feature words
};

// 152 bytes where the standard library's string takes 24; the rest of the record is fixed.
static_assert(sizeof(KT_PluginDefinition) == 128 + sizeof(std::string));

inline constexpr int kMaxPluginDefinitions = 32;

/** The table of kMaxPluginDefinitions records; every record is empty until the product sets it. [any] */
const KT_PluginDefinition* getPluginDefinitions();

/** Writes a record into the table at index; an index outside the table is logged and refused (false).
    [main], while the product starts and before any instance reads the table. */
bool setPluginDefinition(int index, const KT_PluginDefinition& record);

/** The first record with the plug-in code, scanning until the first empty record or the end of the table;
    null when there is none (always for code 0). [any] */
const KT_PluginDefinition* findPluginDefinition(int32_t pluginCode);

/** The same scan comparing the name exactly (case-sensitive); null when there is none. [any] */
const KT_PluginDefinition* findPluginDefinitionByName(const char* name);
