#pragma once
// The CLAP preset-discovery factory: one provider per plug-in definition. A
// provider declares the preset file type and the user and machine-wide preset
// folders to the host's indexer, then describes one ".z2i" file at a time from
// the meta-data block at its start (name, creators, description, features,
// plug-in id).

#include "ClapFactories.h"
#include "ClapPresetDiscoveryProvider.h"

#include <string>

struct KT_PluginDefinition;

/** One provider of the factory's list; stable from entry init to entry deinit. */
struct PresetProviderEntry {
    std::string id; // "com.y-zo." + product name
    std::string name;
    std::string vendor;
    const KT_PluginDefinition* definition = nullptr;
    clap_preset_discovery_provider_descriptor_t descriptor {};
};

class KT_CLAP_PresetDiscoveryProvider : public clap::helpers::PresetDiscoveryProvider {
public:
    /** A provider of entry for the host's indexer. [the indexer's thread] */
    KT_CLAP_PresetDiscoveryProvider(const PresetProviderEntry& entry, const clap_preset_discovery_indexer_t* indexer);

    /** Declares the file type and the preset folders that exist (the user's is created when missing).
        [the indexer's thread] Always true. */
    bool init() override;
    /** Describes the preset file at location; false for other location kinds and unreadable files.
        [the indexer's thread] */
    bool getMetadata(uint32_t locationKind, const char* location,
                     const clap_preset_discovery_metadata_receiver_t* receiver) override;
    const void* getExtension(const char*) override { return nullptr; }

private:
    const PresetProviderEntry& mEntry;
};

namespace KT_CLAP {

/** Builds the provider list from the definition table. [main, from entry init] True. */
bool initProviderList() noexcept;
/** Frees the provider list. [main, from entry deinit] */
void releaseProviderList() noexcept;
/** The factory answered for both preset-discovery factory ids. [any] */
const clap_preset_discovery_factory_t& presetDiscoveryFactory() noexcept;

} // namespace KT_CLAP
