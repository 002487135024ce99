#pragma once
// The C++ frame under a CLAP preset-discovery provider: it fills the provider
// record the host's indexer calls, remembers whether init ran, and forwards to
// three virtual operations. Misuse (a second init, metadata or extension
// requests before init) is written to standard error and refused. Providers
// are made with new; the host's destroy deletes them.
//
// MetadataReceiver wraps the host's receiver so that an operation the host
// left out is skipped instead of called.

#include "ClapFactories.h"

namespace clap::helpers {

class PresetDiscoveryProvider {
public:
    PresetDiscoveryProvider(const PresetDiscoveryProvider&) = delete;
    PresetDiscoveryProvider& operator=(const PresetDiscoveryProvider&) = delete;

    /** The record handed to the host; valid until its destroy. [the indexer's thread] */
    const clap_preset_discovery_provider_t* provider() const noexcept { return &mProvider; }

protected:
    /** desc must outlive the provider; indexer is the host's, valid until destroy. */
    PresetDiscoveryProvider(const clap_preset_discovery_provider_descriptor_t* desc,
                            const clap_preset_discovery_indexer_t* indexer) noexcept;
    virtual ~PresetDiscoveryProvider();

    /** Declares file types and locations to the indexer. */
    virtual bool init() = 0;
    /** Describes the presets at the location to the receiver. */
    virtual bool getMetadata(uint32_t locationKind, const char* location,
                             const clap_preset_discovery_metadata_receiver_t* receiver) = 0;
    virtual const void* getExtension(const char* id)
    {
        (void)id;
        return nullptr;
    }

    const clap_preset_discovery_indexer_t* indexer() const noexcept { return mIndexer; }
    /** The indexer's name, "" when it gives none. */
    const char* indexerName() const noexcept;
    /** Declarations to the indexer; false when it refuses or lacks the operation. [the indexer's thread] */
    bool declareFiletype(const clap_preset_discovery_filetype_t& filetype) const noexcept;
    bool declareLocation(const clap_preset_discovery_location_t& location) const noexcept;
    bool declareSoundpack(const clap_preset_discovery_soundpack_t& soundpack) const noexcept;

private:
    friend struct PresetDiscoveryDispatch;

    clap_preset_discovery_provider_t mProvider;
    const clap_preset_discovery_indexer_t* mIndexer;
    bool mInitialized = false;
};

/** Checked calls into a host's metadata receiver. [the indexer's thread] */
class MetadataReceiver {
public:
    explicit MetadataReceiver(const clap_preset_discovery_metadata_receiver_t* receiver) noexcept
        : mReceiver(receiver)
    {
    }

    void onError(int32_t osError, const char* message) const noexcept;
    /** False when the host wants no more presets from this location (or cannot take any). */
    bool beginPreset(const char* name, const char* loadKey) const noexcept;
    void addPluginId(const clap_universal_plugin_id_t& pluginId) const noexcept;
    void setSoundpackId(const char* soundpackId) const noexcept;
    void setFlags(uint32_t flags) const noexcept;
    void addCreator(const char* creator) const noexcept;
    void setDescription(const char* description) const noexcept;
    void setTimestamps(uint64_t creationTime, uint64_t modificationTime) const noexcept;
    void addFeature(const char* feature) const noexcept;
    void addExtraInfo(const char* key, const char* value) const noexcept;

private:
    const clap_preset_discovery_metadata_receiver_t* mReceiver;
};

} // namespace clap::helpers
