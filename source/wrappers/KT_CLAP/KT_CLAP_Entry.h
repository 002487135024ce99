#pragma once
// The CLAP entry of the plug-in module: the descriptor list built from the
// plug-in definition table (one CLAP plug-in per leading record with a
// plug-in code), the plug-in factory, the records that wrappers presenting a
// CLAP as VST 3 or AUv2 ask for, and the lookup of the state-converter and
// preset-discovery factories. The module exports `clap_entry` filled with the
// three functions below.

#include "ClapFactories.h"

#include <cstdint>

struct KT_PluginDefinition;

namespace KT_CLAP {

/** One counted plug-in definition as CLAP presents it. Stable from entry init to entry deinit. */
struct ClapDescriptorEntry {
    clap_plugin_descriptor_t descriptor;
    clap_plugin_info_as_vst3_t vst3Info;
    uint8_t classId[16];
    clap_plugin_info_as_auv2_t auv2Info;
    char id[128]; // "com.y-zo.<product name>"
    const KT_PluginDefinition* definition;
};

/** The prefix of every CLAP id of this maker. */
inline constexpr const char* kIdPrefix = "com.y-zo.";

/** clap_entry.init: counted; the first call builds the descriptor list and the factories. [any, never
    concurrent with another entry call] False when no definition has a plug-in code or a factory fails. */
bool entryInit(const char* pluginPath) noexcept;
/** clap_entry.deinit: the last counted call frees the lists; instances must be gone by then. [as init] */
void entryDeinit() noexcept;
/** clap_entry.get_factory: the factory record of the id (compared exactly), or null. [any] */
const void* entryGetFactory(const char* factoryId) noexcept;

/** The entry table with the three functions above, version 1.2.0. [any] */
const clap_plugin_entry_t& entryTable() noexcept;

/** The number of leading definitions with a plug-in code (at most 32), counted from the table. [main] */
uint32_t countDefinitions() noexcept;
/** The descriptor entry at index, null outside the list (or before init). [any] */
const ClapDescriptorEntry* descriptorEntry(uint32_t index) noexcept;
/** The path given to init, "" before. [any] */
const char* pluginPath() noexcept;

/** The 16 bytes of the VST 3 class identifier of a plug-in code, as the VST 3 wrapper builds it: three fixed
    words of the maker, then the code, each word most significant byte first. [any] */
void makeClassId(int32_t pluginCode, uint8_t out[16]) noexcept;

/** What wrappers presenting this plug-in as VST 3 ask of an instance: 16 MIDI channels on note port 0 and
    every note expression. */
extern const clap_plugin_as_vst3_t kPluginAsVst3;

} // namespace KT_CLAP
