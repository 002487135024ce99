/*
 * Turns the plug-in definition table into the records a CLAP host or a format wrapper asks for.
 * The first counted init registers the definitions, fills one descriptor entry per counted
 * definition, then builds the state converters and the preset providers, undoing the earlier steps
 * if a later one fails. The factory callbacks afterwards look entries up by index or id and hand
 * out pointers into that shared list, so such pointers are good until the last deinit clears it.
 * Creating a plug-in passes the entry's index on to the instance, which finds its definition
 * through it.
 */
#include "KT_CLAP_Entry.h"

#include "KT_CLAP_Plugin.h"
#include "KT_CLAP_PresetDiscovery.h"
#include "KT_CLAP_StateConverter.h"

#include "Brindlesky_AudioMan.h"
#include "KT_Log.h"
#include "KT_PluginDefinition.h"
#include "KT_VST3ClassID.h"

#include "ClapEntryInit.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace KT_CLAP {

namespace {

std::string gPluginPath;
uint32_t gPluginCount = 0;
// Entries point into themselves and hosts keep pointers to them, so the vector must not grow, move
// or copy its elements once they are filled.
std::vector<ClapDescriptorEntry> gDescriptors;
clap::helpers::EntryInitCounter gInitCounter;

// Writes the most significant byte first whatever the machine's byte order: 0x41424344 becomes the
// bytes 41 42 43 44, which read as "ABCD".
void putWord(uint8_t* out, uint32_t word)
{
    out[0] = uint8_t(word >> 24);
    out[1] = uint8_t(word >> 16);
    out[2] = uint8_t(word >> 8);
    out[3] = uint8_t(word);
}

// Must be given the entry at its final address, because the descriptor's id and the VST 3
// component id point at arrays inside the entry itself. The texts are borrowed from the
// definition, which has to outlive the list.
void fillEntry(ClapDescriptorEntry& entry, const KT_PluginDefinition& definition)
{
    std::memset(&entry, 0, sizeof entry);
    entry.definition = &definition;
    std::snprintf(entry.id, sizeof entry.id, "%s%s", kIdPrefix, definition.name);
    clap_plugin_descriptor_t& d = entry.descriptor;
    d.clap_version = CLAP_VERSION_INIT;
    d.id = entry.id;
    d.name = definition.name;
    d.vendor = definition.makerName;
    d.url = definition.productPageAddress;
    d.manual_url = definition.manualAddress;
    d.support_url = definition.supportAddress;
    d.version = definition.version.text.c_str();
    d.description = definition.description;
    // CLAP expects a null-terminated feature array rather than a null pointer, and it is static
    // because the descriptor keeps its address.
    static const char* const kNoFeatures[] = { nullptr };
    d.features = definition.features ? definition.features : kNoFeatures;

    makeClassId(definition.pluginCode, entry.classId);
    entry.vst3Info.vendor = definition.makerName;
    entry.vst3Info.componentId = &entry.classId;
    entry.vst3Info.features = nullptr;

    // Copying five bytes includes the terminator. A nonzero type is presented as a music effect,
    // zero as a music device.
    std::memcpy(entry.auv2Info.au_type, definition.type != 0 ? "aumf" : "aumu", 5);
    putWord(reinterpret_cast<uint8_t*>(entry.auv2Info.au_subt), uint32_t(definition.pluginCode));
    entry.auv2Info.au_subt[4] = '\0';
}

//---------------------------------------------------------------------- plug-in factory

uint32_t factoryCount(const clap_plugin_factory_t*) noexcept
{
    // A zero count makes it count the table afresh, so a query that comes before init still gets
    // an answer.
    if (gPluginCount == 0)
        gPluginCount = countDefinitions();
    return gPluginCount;
}

const clap_plugin_descriptor_t* factoryDescriptor(const clap_plugin_factory_t*, uint32_t index) noexcept
{
    const ClapDescriptorEntry* entry = descriptorEntry(index);
    return entry ? &entry->descriptor : nullptr;
}

const clap_plugin_t* factoryCreate(const clap_plugin_factory_t*, const clap_host_t* host,
                                   const char* pluginId) noexcept
{
    const size_t prefix = std::strlen(kIdPrefix);
    // An id without the maker's prefix is turned down silently; the refusals further down each
    // print a reason.
    if (!pluginId || std::strncmp(pluginId, kIdPrefix, prefix) != 0)
        return nullptr;
    if (!host) {
        std::fprintf(stderr, "%s cannot be created without a host\n", pluginId);
        return nullptr;
    }
    if (host->clap_version.major < 1) {
        std::fprintf(stderr,
                     "%s is incompatible with %s due to incompatible versions: plugin:%u.%u.%u vs host:%u.%u.%u\n",
                     pluginId, host->name ? host->name : "", CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR,
                     CLAP_VERSION_REVISION, host->clap_version.major, host->clap_version.minor,
                     host->clap_version.revision);
        return nullptr;
    }
    for (uint32_t i = 0; i < gDescriptors.size(); ++i) {
        // Just the part after the prefix is compared, so "com.y-zo.X" looks for a definition named
        // "X".
        if (std::strcmp(pluginId + prefix, gDescriptors[i].definition->name) != 0)
            continue;
        // The constructor builds the engine and may throw. An exception leaving this noexcept
        // callback would end the host process, so it becomes a message and a null result.
        try {
            auto* plugin = new KT_CLAP_Plugin(int(i), host);
            return plugin->clapPlugin();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s could not be created: %s\n", pluginId, e.what());
            return nullptr;
        } catch (...) {
            std::fprintf(stderr, "%s could not be created\n", pluginId);
            return nullptr;
        }
    }
    std::fprintf(stderr, "%s not found within %s\n", pluginId, gPluginPath.c_str());
    return nullptr;
}

const clap_plugin_factory_t kPluginFactory = { factoryCount, factoryDescriptor, factoryCreate };

//---------------------------------------------------------------------- wrapper records

const clap_plugin_info_as_vst3_t* getVst3Info(const clap_plugin_factory_as_vst3_t*, uint32_t index) noexcept
{
    const ClapDescriptorEntry* entry = descriptorEntry(index);
    return entry ? &entry->vst3Info : nullptr;
}

// Not const, unlike the other factory records, because firstInit fills in the maker's details from
// the first definition.
clap_plugin_factory_as_vst3_t gVst3FactoryInfo = { nullptr, nullptr, nullptr, getVst3Info };

bool getAuv2Info(const clap_plugin_factory_as_auv2_t*, uint32_t index, clap_plugin_info_as_auv2_t* info) noexcept
{
    const ClapDescriptorEntry* entry = descriptorEntry(index);
    if (!entry || !info)
        return false;
    debugPrint("get_auv2_info(%d) -> '%s'/'%s'", int(index), entry->auv2Info.au_type, entry->auv2Info.au_subt);
    std::memcpy(info, &entry->auv2Info, sizeof *info);
    return true;
}

const clap_plugin_factory_as_auv2_t kAuv2FactoryInfo = { "ZEvA", "y-zo", getAuv2Info };

uint32_t asVst3MidiChannels(const clap_plugin_t*, uint32_t notePort) noexcept { return notePort == 0 ? 16 : 0; }
// 127 is 0x7F, a mask with its seven lowest bits set.
uint32_t asVst3NoteExpressions(const clap_plugin_t*) noexcept { return 127; }

//---------------------------------------------------------------------- init and deinit

bool firstInit(const char* path)
{
    gPluginPath = path ? path : "";
    // Registration comes before counting, since countDefinitions reads the table as it stands at
    // that moment.
    Brindlesky_registerDefinitions();
    gPluginCount = countDefinitions();
    if (gPluginCount == 0)
        return false;
    const KT_PluginDefinition* table = getPluginDefinitions();
    // The list gets its full size in one step, so no entry moves after fillEntry has stored
    // addresses inside it.
    gDescriptors.assign(gPluginCount, ClapDescriptorEntry {});
    for (uint32_t i = 0; i < gPluginCount; ++i)
        fillEntry(gDescriptors[i], table[i]);
    gVst3FactoryInfo.vendor = table[0].makerName;
    gVst3FactoryInfo.vendor_url = table[0].productPageAddress;
    gVst3FactoryInfo.email_contact = BRINDLESKY_SUPPORT_EMAIL;
    // A failed step undoes what was built before it, so a failed init leaves no descriptors and no
    // converters behind.
    if (!initStateConverters()) {
        gDescriptors.clear();
        return false;
    }
    if (!initProviderList()) {
        clearStateConverters();
        gDescriptors.clear();
        return false;
    }
    return true;
}

void lastDeinit()
{
    clearStateConverters();
    gDescriptors.clear();
    releaseProviderList();
}

bool init(const char* path) noexcept { return gInitCounter.init(path, firstInit); }

} // namespace

const clap_plugin_as_vst3_t kPluginAsVst3 = { asVst3MidiChannels, asVst3NoteExpressions };

void makeClassId(int32_t pluginCode, uint8_t out[16]) noexcept
{
    const auto bytes = KT_VST3ClassID::bytes(uint32_t(pluginCode));
    std::memcpy(out, bytes.data(), bytes.size());
}

// Stops at the first record whose code is zero, so records after a gap don't count: codes 5, 7, 0,
// 9 give 2. The limit is tested before the record is read, which keeps a full table from being
// overrun.
uint32_t countDefinitions() noexcept
{
    const KT_PluginDefinition* table = getPluginDefinitions();
    uint32_t count = 0;
    while (count < uint32_t(kMaxPluginDefinitions) && table[count].pluginCode != 0)
        ++count;
    return count;
}

const ClapDescriptorEntry* descriptorEntry(uint32_t index) noexcept
{
    // The list is empty before init and after the last deinit, so the same bounds check also
    // covers those times.
    return index < gDescriptors.size() ? &gDescriptors[index] : nullptr;
}

const char* pluginPath() noexcept { return gPluginPath.c_str(); }

bool entryInit(const char* pluginPath) noexcept { return init(pluginPath); }

void entryDeinit() noexcept { gInitCounter.deinit(lastDeinit); }

const void* entryGetFactory(const char* id) noexcept
{
    if (!id)
        return nullptr;
    if (std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0)
        return &kPluginFactory;
    if (std::strcmp(id, CLAP_PLUGIN_STATE_CONVERTER_FACTORY_ID) == 0)
        return &stateConverterFactory();
    if (std::strcmp(id, CLAP_PLUGIN_FACTORY_INFO_VST3) == 0)
        return &gVst3FactoryInfo;
    if (std::strcmp(id, CLAP_PLUGIN_AS_VST3) == 0)
        return &kPluginAsVst3;
    if (std::strcmp(id, CLAP_PLUGIN_FACTORY_INFO_AUV2) == 0)
        return &kAuv2FactoryInfo;
    // The current and the compatibility id lead to the same factory, so hosts using either one
    // find the presets.
    if (std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0
        || std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
        return &presetDiscoveryFactory();
    return nullptr;
}

const clap_plugin_entry_t& entryTable() noexcept
{
    static const clap_plugin_entry_t kTable = { CLAP_VERSION_INIT, entryInit, entryDeinit, entryGetFactory };
    return kTable;
}

} // namespace KT_CLAP
