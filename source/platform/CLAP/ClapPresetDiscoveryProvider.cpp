/*
 * Turns the C function pointers a preset indexer calls into C++ virtual calls, and turns C++ calls
 * back into the indexer's and receiver's function pointers. A host call enters a static function
 * of PresetDiscoveryDispatch, which recovers the object from provider_data, tests mInitialized
 * where order matters, and runs the virtual operation inside a try block. In the other direction,
 * the declare functions and MetadataReceiver test each pointer before calling through it. Failures
 * come back as false or null, with some also written to standard error.
 */
#include "ClapPresetDiscoveryProvider.h"

#include <cstdio>
#include <exception>

namespace clap::helpers {

namespace {

// The cast is valid because the constructor stores a PresetDiscoveryProvider pointer in
// provider_data; storing a derived pointer there instead could yield a wrong address under
// multiple inheritance. Callers must handle the null result.
PresetDiscoveryProvider* providerOf(const clap_preset_discovery_provider_t* provider, const char* call) noexcept
{
    if (!provider || !provider->provider_data) {
        std::fprintf(stderr, "%s called without a provider\n", call);
        return nullptr;
    }
    return static_cast<PresetDiscoveryProvider*>(provider->provider_data);
}

// A null what stands for an exception that carries no text and prints as "unknown", since passing
// null to %s is undefined.
void reportException(const char* call, const char* what) noexcept
{
    std::fprintf(stderr, "%s: exception caught: %s\n", call, what ? what : "unknown");
}

} // namespace

// A friend of the provider class, so these functions can reach its protected virtuals, its
// destructor and mInitialized. They are noexcept, so an exception that got past the catch blocks
// would end the process.
struct PresetDiscoveryDispatch {
    static bool init(const clap_preset_discovery_provider_t* provider) noexcept
    {
        PresetDiscoveryProvider* self = providerOf(provider, "clap_preset_discovery_provider.init");
        if (!self)
            return false;
        if (self->mInitialized) {
            std::fprintf(stderr, "clap_preset_discovery_provider.init called twice\n");
            return false;
        }
        // Set before the virtual call, so the flag records that init was attempted, not that it
        // succeeded: after a false or a throw, a second call is still refused.
        self->mInitialized = true;
        try {
            return self->init();
        } catch (const std::exception& e) {
            reportException("clap_preset_discovery_provider.init", e.what());
        } catch (...) {
            reportException("clap_preset_discovery_provider.init", nullptr);
        }
        return false;
    }

    static void destroy(const clap_preset_discovery_provider_t* provider) noexcept
    {
        PresetDiscoveryProvider* self = providerOf(provider, "clap_preset_discovery_provider.destroy");
        try {
            // The virtual destructor makes this destroy the derived object too. A null self has
            // already been reported, and deleting null does nothing. The record lives inside the
            // object, so the host's pointer dies with it.
            delete self;
        } catch (...) {
            reportException("clap_preset_discovery_provider.destroy", nullptr);
        }
    }

    static bool getMetadata(const clap_preset_discovery_provider_t* provider, uint32_t locationKind,
                            const char* location, const clap_preset_discovery_metadata_receiver_t* receiver) noexcept
    {
        PresetDiscoveryProvider* self = providerOf(provider, "clap_preset_discovery_provider.get_metadata");
        if (!self)
            return false;
        if (!self->mInitialized) {
            std::fprintf(stderr, "clap_preset_discovery_provider.get_metadata called before init\n");
            return false;
        }
        // Refused without a message. The location is not tested and reaches the override as given,
        // null included.
        if (!receiver)
            return false;
        try {
            return self->getMetadata(locationKind, location, receiver);
        } catch (const std::exception& e) {
            reportException("clap_preset_discovery_provider.get_metadata", e.what());
        } catch (...) {
            reportException("clap_preset_discovery_provider.get_metadata", nullptr);
        }
        return false;
    }

    static const void* getExtension(const clap_preset_discovery_provider_t* provider, const char* id) noexcept
    {
        PresetDiscoveryProvider* self = providerOf(provider, "clap_preset_discovery_provider.get_extension");
        if (!self || !id)
            return nullptr;
        if (!self->mInitialized) {
            std::fprintf(stderr, "clap_preset_discovery_provider.get_extension called before init\n");
            return nullptr;
        }
        try {
            // The pointer goes to the host unchanged, so whatever it refers to must outlive this
            // call.
            return self->getExtension(id);
        } catch (...) {
            reportException("clap_preset_discovery_provider.get_extension", nullptr);
        }
        return nullptr;
    }
};

// The initialisers follow the field order of the C struct, so reordering them would bind the wrong
// functions. Because the record holds this, the object must stay at one address.
PresetDiscoveryProvider::PresetDiscoveryProvider(const clap_preset_discovery_provider_descriptor_t* desc,
                                                 const clap_preset_discovery_indexer_t* indexer) noexcept
    : mProvider { desc, this, PresetDiscoveryDispatch::init, PresetDiscoveryDispatch::destroy,
                  PresetDiscoveryDispatch::getMetadata, PresetDiscoveryDispatch::getExtension }
    , mIndexer(indexer)
{
}

PresetDiscoveryProvider::~PresetDiscoveryProvider() = default;

const char* PresetDiscoveryProvider::indexerName() const noexcept
{
    // Yields the indexer's own string, not a copy; the result is never null.
    return mIndexer && mIndexer->name ? mIndexer->name : "";
}

bool PresetDiscoveryProvider::declareFiletype(const clap_preset_discovery_filetype_t& filetype) const noexcept
{
    // Evaluation stops at the first null, so false can mean no indexer, no such operation or a
    // refusal.
    return mIndexer && mIndexer->declare_filetype && mIndexer->declare_filetype(mIndexer, &filetype);
}

bool PresetDiscoveryProvider::declareLocation(const clap_preset_discovery_location_t& location) const noexcept
{
    return mIndexer && mIndexer->declare_location && mIndexer->declare_location(mIndexer, &location);
}

bool PresetDiscoveryProvider::declareSoundpack(const clap_preset_discovery_soundpack_t& soundpack) const noexcept
{
    return mIndexer && mIndexer->declare_soundpack && mIndexer->declare_soundpack(mIndexer, &soundpack);
}

void MetadataReceiver::onError(int32_t osError, const char* message) const noexcept
{
    if (mReceiver && mReceiver->on_error)
        mReceiver->on_error(mReceiver, osError, message);
}

bool MetadataReceiver::beginPreset(const char* name, const char* loadKey) const noexcept
{
    // Name and loadKey are forwarded untested, so null reaches the host.
    return mReceiver && mReceiver->begin_preset && mReceiver->begin_preset(mReceiver, name, loadKey);
}

void MetadataReceiver::addPluginId(const clap_universal_plugin_id_t& pluginId) const noexcept
{
    if (mReceiver && mReceiver->add_plugin_id)
        mReceiver->add_plugin_id(mReceiver, &pluginId);
}

void MetadataReceiver::setSoundpackId(const char* soundpackId) const noexcept
{
    // A null id is dropped silently, as are null strings in the setters below.
    if (mReceiver && mReceiver->set_soundpack_id && soundpackId)
        mReceiver->set_soundpack_id(mReceiver, soundpackId);
}

void MetadataReceiver::setFlags(uint32_t flags) const noexcept
{
    if (mReceiver && mReceiver->set_flags)
        mReceiver->set_flags(mReceiver, flags);
}

void MetadataReceiver::addCreator(const char* creator) const noexcept
{
    if (mReceiver && mReceiver->add_creator && creator)
        mReceiver->add_creator(mReceiver, creator);
}

void MetadataReceiver::setDescription(const char* description) const noexcept
{
    if (mReceiver && mReceiver->set_description && description)
        mReceiver->set_description(mReceiver, description);
}

void MetadataReceiver::setTimestamps(uint64_t creationTime, uint64_t modificationTime) const noexcept
{
    if (mReceiver && mReceiver->set_timestamps)
        mReceiver->set_timestamps(mReceiver, creationTime, modificationTime);
}

void MetadataReceiver::addFeature(const char* feature) const noexcept
{
    if (mReceiver && mReceiver->add_feature && feature)
        mReceiver->add_feature(mReceiver, feature);
}

void MetadataReceiver::addExtraInfo(const char* key, const char* value) const noexcept
{
    // Both strings are needed: a key with a null value sends nothing.
    if (mReceiver && mReceiver->add_extra_info && key && value)
        mReceiver->add_extra_info(mReceiver, key, value);
}

} // namespace clap::helpers
