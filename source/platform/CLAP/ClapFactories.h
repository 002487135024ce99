/*
 * Declares the tables that work beside a plug-in's own extensions, with factories that list
 * descriptors by index and create objects by id. For preset discovery the host passes an indexer
 * to create, calls the provider's init, which declares file types and locations, and then calls
 * get_metadata, which pushes its results into the host's receiver. A state converter follows the
 * same path from count and get_descriptor to create and destroy. The wrapper records add the VST 3
 * and AUv2 identities that the CLAP descriptors do not hold.
 */
#pragma once
// Our own declarations of the further factories a CLAP library answers through
// clap_entry.get_factory on x86-64 Linux: the preset-discovery factory with
// its provider, indexer and metadata receiver, the plug-in state-converter
// factory in the layout released with CLAP 1.2.0 to 1.2.10, and the three
// records of the CLAP-to-VST 3 and CLAP-to-AUv2 wrappers. All factory
// operations are thread-safe; providers and indexers are not.

#include "ClapExtensions.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------- universal plug-in id

/** abi in lower case ("clap", "vst3", "vst2", "au"); id in that format's own text form. */
typedef struct clap_universal_plugin_id {
    // Both strings form the identity, so the same id under another abi is another plug-in; compare
    // both by content.
    const char* abi;
    const char* id;
} clap_universal_plugin_id_t;
KT_CLAP_SIZE(clap_universal_plugin_id_t, 16);
KT_CLAP_OFFSET(clap_universal_plugin_id_t, abi, 0);
KT_CLAP_OFFSET(clap_universal_plugin_id_t, id, 8);

// ---------------------------------------------------------------- state converter (1.2.x layout)

static const char CLAP_PLUGIN_STATE_CONVERTER_FACTORY_ID[] = "clap.plugin-state-converter-factory/1";

// Read by the host before it creates a converter. One descriptor covers one direction, from source
// to destination, so the way back needs a descriptor with its own id.
typedef struct clap_plugin_state_converter_descriptor {
    // The CLAP version the library was built with; the converter's own version is the string
    // further down.
    clap_version_t clap_version;
    clap_universal_plugin_id_t src_plugin_id;
    clap_universal_plugin_id_t dst_plugin_id;
    // This string is what the factory's create takes, not either of the plug-in ids above.
    const char* id; // mandatory
    const char* name; // mandatory
    const char* vendor;
    const char* version;
    const char* description;
} clap_plugin_state_converter_descriptor_t;
// 16 bytes for the version with its padding, 2 * 16 for the plug-in ids and 5 * 8 for the strings
// make 88.
KT_CLAP_SIZE(clap_plugin_state_converter_descriptor_t, 88);
KT_CLAP_OFFSET(clap_plugin_state_converter_descriptor_t, clap_version, 0);
// The version's three 32-bit numbers end at byte 12, so four bytes of padding precede the first
// pointer.
KT_CLAP_OFFSET(clap_plugin_state_converter_descriptor_t, src_plugin_id, 16);
KT_CLAP_OFFSET(clap_plugin_state_converter_descriptor_t, dst_plugin_id, 32);
KT_CLAP_OFFSET(clap_plugin_state_converter_descriptor_t, id, 48);
KT_CLAP_OFFSET(clap_plugin_state_converter_descriptor_t, name, 56);
KT_CLAP_OFFSET(clap_plugin_state_converter_descriptor_t, vendor, 64);
KT_CLAP_OFFSET(clap_plugin_state_converter_descriptor_t, version, 72);
KT_CLAP_OFFSET(clap_plugin_state_converter_descriptor_t, description, 80);

/** [thread-safe] convert_state writes a NUL-terminated message into error_buffer when it fails. */
typedef struct clap_plugin_state_converter {
    const clap_plugin_state_converter_descriptor_t* desc;
    // Private to the converter: its functions receive the table as first argument and reach their
    // own data through this pointer.
    void* converter_data;
    // Releases the table itself along with its data, so the pointer must not be used afterwards.
    void (*destroy)(struct clap_plugin_state_converter* converter);
    // error_buffer_size includes the NUL, so 64 bytes hold at most 63 characters. A failure can
    // come after part of dst has been written, so the caller has to discard that output.
    bool (*convert_state)(struct clap_plugin_state_converter* converter, const clap_istream_t* src,
                          const clap_ostream_t* dst, char* error_buffer, size_t error_buffer_size);
    // Translates one automation point from 0 to 1 units into a destination id and value. Both
    // outputs count just when the result is true.
    bool (*convert_normalized_value)(struct clap_plugin_state_converter* converter, clap_id src_param_id,
                                     double src_normalized_value, clap_id* dst_param_id,
                                     double* dst_normalized_value);
    // The same mapping in the parameter's own units: on a linear range of 0 to 200, a normalized
    // 0.5 corresponds to a plain 100.
    bool (*convert_plain_value)(struct clap_plugin_state_converter* converter, clap_id src_param_id,
                                double src_plain_value, clap_id* dst_param_id, double* dst_plain_value);
} clap_plugin_state_converter_t;
KT_CLAP_SIZE(clap_plugin_state_converter_t, 48);
KT_CLAP_OFFSET(clap_plugin_state_converter_t, desc, 0);
KT_CLAP_OFFSET(clap_plugin_state_converter_t, converter_data, 8);
KT_CLAP_OFFSET(clap_plugin_state_converter_t, destroy, 16);
KT_CLAP_OFFSET(clap_plugin_state_converter_t, convert_state, 24);
KT_CLAP_OFFSET(clap_plugin_state_converter_t, convert_normalized_value, 32);
KT_CLAP_OFFSET(clap_plugin_state_converter_t, convert_plain_value, 40);

/** [thread-safe] create answers null for an unknown id; the converter is released by its destroy. */
typedef struct clap_plugin_state_converter_factory {
    uint32_t (*count)(const struct clap_plugin_state_converter_factory* factory);
    // Takes an index from 0 to count - 1. The descriptor stays the library's property and is not
    // freed by the host.
    const clap_plugin_state_converter_descriptor_t* (*get_descriptor)(
        const struct clap_plugin_state_converter_factory* factory, uint32_t index);
    clap_plugin_state_converter_t* (*create)(const struct clap_plugin_state_converter_factory* factory,
                                             const char* converter_id);
} clap_plugin_state_converter_factory_t;
KT_CLAP_SIZE(clap_plugin_state_converter_factory_t, 24);
KT_CLAP_OFFSET(clap_plugin_state_converter_factory_t, count, 0);
KT_CLAP_OFFSET(clap_plugin_state_converter_factory_t, get_descriptor, 8);
KT_CLAP_OFFSET(clap_plugin_state_converter_factory_t, create, 16);

// ---------------------------------------------------------------- preset discovery

static const char CLAP_PRESET_DISCOVERY_FACTORY_ID[] = "clap.preset-discovery-factory/2";
// The table has the same layout under both ids, so one factory object can answer either.
static const char CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT[] = "clap.preset-discovery-factory/draft-2";

enum {
    // These bits can be joined: user content marked as favorite is 2 | 8 = 10. On a location they
    // are the default for the presets found there, which set_flags can replace for a single
    // preset.
    CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1 << 0,
    CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 1 << 1,
    CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 1 << 2,
    CLAP_PRESET_DISCOVERY_IS_FAVORITE = 1 << 3,
};

/** file_extension without the dot; null or empty: every file. */
typedef struct clap_preset_discovery_filetype {
    const char* name;
    const char* description;
    const char* file_extension;
} clap_preset_discovery_filetype_t;
KT_CLAP_SIZE(clap_preset_discovery_filetype_t, 24);
KT_CLAP_OFFSET(clap_preset_discovery_filetype_t, name, 0);
KT_CLAP_OFFSET(clap_preset_discovery_filetype_t, description, 8);
KT_CLAP_OFFSET(clap_preset_discovery_filetype_t, file_extension, 16);

/** location: a path for CLAP_PRESET_DISCOVERY_LOCATION_FILE, null for ..._PLUGIN. */
typedef struct clap_preset_discovery_location {
    uint32_t flags;
    const char* name;
    // Tells whether location may be read: kind 0 comes with a path to a file or directory, kind 1
    // with null because the presets are inside the plug-in.
    uint32_t kind;
    const char* location;
} clap_preset_discovery_location_t;
// flags and kind are 4 bytes each and stand before a pointer, so both are followed by four bytes
// of padding: 2 * (4 + 4 + 8) = 32.
KT_CLAP_SIZE(clap_preset_discovery_location_t, 32);
KT_CLAP_OFFSET(clap_preset_discovery_location_t, flags, 0);
KT_CLAP_OFFSET(clap_preset_discovery_location_t, name, 8);
KT_CLAP_OFFSET(clap_preset_discovery_location_t, kind, 16);
KT_CLAP_OFFSET(clap_preset_discovery_location_t, location, 24);

// Describes a named group of presets. The provider declares it once to the indexer, and presets
// then refer to it by id instead of repeating the details.
typedef struct clap_preset_discovery_soundpack {
    uint32_t flags;
    // Has to match the string given to set_soundpack_id exactly, or the preset is not linked to
    // this pack.
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    uint64_t release_timestamp; // seconds since the Unix epoch, 0 unknown
} clap_preset_discovery_soundpack_t;
KT_CLAP_SIZE(clap_preset_discovery_soundpack_t, 64);
KT_CLAP_OFFSET(clap_preset_discovery_soundpack_t, flags, 0);
KT_CLAP_OFFSET(clap_preset_discovery_soundpack_t, id, 8);
KT_CLAP_OFFSET(clap_preset_discovery_soundpack_t, name, 16);
KT_CLAP_OFFSET(clap_preset_discovery_soundpack_t, description, 24);
KT_CLAP_OFFSET(clap_preset_discovery_soundpack_t, homepage_url, 32);
KT_CLAP_OFFSET(clap_preset_discovery_soundpack_t, vendor, 40);
KT_CLAP_OFFSET(clap_preset_discovery_soundpack_t, image_path, 48);
KT_CLAP_OFFSET(clap_preset_discovery_soundpack_t, release_timestamp, 56);

/** Filled by the host; begin_preset (false: stop) comes before any other call for that preset. */
typedef struct clap_preset_discovery_metadata_receiver {
    // The host's own context; a provider passes the receiver back and leaves this field alone.
    void* receiver_data;
    void (*on_error)(const struct clap_preset_discovery_metadata_receiver* receiver, int32_t os_error,
                     const char* error_message);
    // Later calls describe this preset until the next begin_preset. A file with three presets
    // therefore gives three rounds, and each needs its own load_key so that from_location can find
    // it again; a file with one preset may pass null.
    bool (*begin_preset)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* name,
                         const char* load_key);
    // May be repeated within one preset: one that suits both the CLAP and the VST 3 build of a
    // plug-in gets a call for each id.
    void (*add_plugin_id)(const struct clap_preset_discovery_metadata_receiver* receiver,
                          const clap_universal_plugin_id_t* plugin_id);
    void (*set_soundpack_id)(const struct clap_preset_discovery_metadata_receiver* receiver,
                             const char* soundpack_id);
    // Replaces the flags inherited from the location rather than adding to them, so bits that
    // should remain have to be passed again.
    void (*set_flags)(const struct clap_preset_discovery_metadata_receiver* receiver, uint32_t flags);
    // The add_ functions collect entries while the set_ functions hold one value, so two creators
    // take two calls.
    void (*add_creator)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* creator);
    void (*set_description)(const struct clap_preset_discovery_metadata_receiver* receiver,
                            const char* description);
    // Both times are in seconds since the Unix epoch. Pass 0 for one that is not known, since the
    // two cannot be set separately.
    void (*set_timestamps)(const struct clap_preset_discovery_metadata_receiver* receiver,
                           uint64_t creation_time, uint64_t modification_time);
    void (*add_feature)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* feature);
    void (*add_extra_info)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* key,
                           const char* value);
} clap_preset_discovery_metadata_receiver_t;
KT_CLAP_SIZE(clap_preset_discovery_metadata_receiver_t, 88);
KT_CLAP_OFFSET(clap_preset_discovery_metadata_receiver_t, receiver_data, 0);
KT_CLAP_OFFSET(clap_preset_discovery_metadata_receiver_t, on_error, 8);
KT_CLAP_OFFSET(clap_preset_discovery_metadata_receiver_t, begin_preset, 16);
KT_CLAP_OFFSET(clap_preset_discovery_metadata_receiver_t, add_plugin_id, 24);
KT_CLAP_OFFSET(clap_preset_discovery_metadata_receiver_t, set_soundpack_id, 32);
KT_CLAP_OFFSET(clap_preset_discovery_metadata_receiver_t, set_flags, 40);
KT_CLAP_OFFSET(clap_preset_discovery_metadata_receiver_t, add_creator, 48);
KT_CLAP_OFFSET(clap_preset_discovery_metadata_receiver_t, set_description, 56);
KT_CLAP_OFFSET(clap_preset_discovery_metadata_receiver_t, set_timestamps, 64);
KT_CLAP_OFFSET(clap_preset_discovery_metadata_receiver_t, add_feature, 72);
KT_CLAP_OFFSET(clap_preset_discovery_metadata_receiver_t, add_extra_info, 80);

/** Filled by the host; the provider may call it from its init on, never inside the factory's create. */
typedef struct clap_preset_discovery_indexer {
    // This version and the four strings after it describe the host, so a provider can see who is
    // indexing.
    clap_version_t clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    // While handling a declaration the indexer must not call back into the provider, which may
    // still be inside its init. False means the record was rejected.
    bool (*declare_filetype)(const struct clap_preset_discovery_indexer* indexer,
                             const clap_preset_discovery_filetype_t* filetype);
    // Works together with declare_filetype: the host looks below a file location for files with
    // the declared extensions.
    bool (*declare_location)(const struct clap_preset_discovery_indexer* indexer,
                             const clap_preset_discovery_location_t* location);
    bool (*declare_soundpack)(const struct clap_preset_discovery_indexer* indexer,
                              const clap_preset_discovery_soundpack_t* soundpack);
    // The result is untyped, so the extension id determines which type it is cast to; null means
    // the extension is not there.
    const void* (*get_extension)(const struct clap_preset_discovery_indexer* indexer, const char* extension_id);
} clap_preset_discovery_indexer_t;
KT_CLAP_SIZE(clap_preset_discovery_indexer_t, 88);
KT_CLAP_OFFSET(clap_preset_discovery_indexer_t, clap_version, 0);
KT_CLAP_OFFSET(clap_preset_discovery_indexer_t, name, 16);
KT_CLAP_OFFSET(clap_preset_discovery_indexer_t, vendor, 24);
KT_CLAP_OFFSET(clap_preset_discovery_indexer_t, url, 32);
KT_CLAP_OFFSET(clap_preset_discovery_indexer_t, version, 40);
KT_CLAP_OFFSET(clap_preset_discovery_indexer_t, indexer_data, 48);
KT_CLAP_OFFSET(clap_preset_discovery_indexer_t, declare_filetype, 56);
KT_CLAP_OFFSET(clap_preset_discovery_indexer_t, declare_location, 64);
KT_CLAP_OFFSET(clap_preset_discovery_indexer_t, declare_soundpack, 72);
KT_CLAP_OFFSET(clap_preset_discovery_indexer_t, get_extension, 80);

typedef struct clap_preset_discovery_provider_descriptor {
    clap_version_t clap_version;
    // The value create takes as provider_id. A host may also key its stored index by it, so it
    // should stay the same between releases.
    const char* id;
    const char* name;
    const char* vendor;
} clap_preset_discovery_provider_descriptor_t;
// The version takes 16 bytes with its padding, and three strings add 24.
KT_CLAP_SIZE(clap_preset_discovery_provider_descriptor_t, 40);
KT_CLAP_OFFSET(clap_preset_discovery_provider_descriptor_t, clap_version, 0);
KT_CLAP_OFFSET(clap_preset_discovery_provider_descriptor_t, id, 16);
KT_CLAP_OFFSET(clap_preset_discovery_provider_descriptor_t, name, 24);
KT_CLAP_OFFSET(clap_preset_discovery_provider_descriptor_t, vendor, 32);

/** Filled by the plug-in library; not thread-safe. init declares file types and locations. */
typedef struct clap_preset_discovery_provider {
    const clap_preset_discovery_provider_descriptor_t* desc;
    void* provider_data;
    // Called after create and before get_metadata. After false the provider is unusable, and
    // destroy is what remains to be called.
    bool (*init)(const struct clap_preset_discovery_provider* provider);
    void (*destroy)(const struct clap_preset_discovery_provider* provider);
    // Handles one location or file at a time and returns no list: presets go to metadata_receiver
    // during the call. location is null for the plug-in kind, so check location_kind first.
    bool (*get_metadata)(const struct clap_preset_discovery_provider* provider, uint32_t location_kind,
                         const char* location, const clap_preset_discovery_metadata_receiver_t* metadata_receiver);
    const void* (*get_extension)(const struct clap_preset_discovery_provider* provider, const char* extension_id);
} clap_preset_discovery_provider_t;
KT_CLAP_SIZE(clap_preset_discovery_provider_t, 48);
KT_CLAP_OFFSET(clap_preset_discovery_provider_t, desc, 0);
KT_CLAP_OFFSET(clap_preset_discovery_provider_t, provider_data, 8);
KT_CLAP_OFFSET(clap_preset_discovery_provider_t, init, 16);
KT_CLAP_OFFSET(clap_preset_discovery_provider_t, destroy, 24);
KT_CLAP_OFFSET(clap_preset_discovery_provider_t, get_metadata, 32);
KT_CLAP_OFFSET(clap_preset_discovery_provider_t, get_extension, 40);

/** [thread-safe] */
typedef struct clap_preset_discovery_factory {
    uint32_t (*count)(const struct clap_preset_discovery_factory* factory);
    const clap_preset_discovery_provider_descriptor_t* (*get_descriptor)(
        const struct clap_preset_discovery_factory* factory, uint32_t index);
    // Binds the new provider to indexer, which has to stay alive as long as the provider does. The
    // result is null on failure, and is released through its own destroy although the pointer is
    // const.
    const clap_preset_discovery_provider_t* (*create)(const struct clap_preset_discovery_factory* factory,
                                                      const clap_preset_discovery_indexer_t* indexer,
                                                      const char* provider_id);
} clap_preset_discovery_factory_t;
KT_CLAP_SIZE(clap_preset_discovery_factory_t, 24);
KT_CLAP_OFFSET(clap_preset_discovery_factory_t, count, 0);
KT_CLAP_OFFSET(clap_preset_discovery_factory_t, get_descriptor, 8);
KT_CLAP_OFFSET(clap_preset_discovery_factory_t, create, 16);

// ---------------------------------------------------------------- wrappers presenting a CLAP as VST 3 or AUv2

static const char CLAP_PLUGIN_FACTORY_INFO_VST3[] = "clap.plugin-factory-info-as-vst3/0";
// Goes with the table whose functions take a clap_plugin_t, so it is asked of a plug-in instance,
// while the ids around it name factories.
static const char CLAP_PLUGIN_AS_VST3[] = "clap.plugin-info-as-vst3/0";
static const char CLAP_PLUGIN_FACTORY_INFO_AUV2[] = "clap.plugin-factory-info-as-auv2.draft0";

/** componentId points at 16 bytes (it is not an inline array); every field may be null. */
typedef struct clap_plugin_info_as_vst3 {
    const char* vendor;
    // Bytes are read as (*componentId)[0] to (*componentId)[15], after a null check. As a pointer
    // it takes 8 bytes, which gives a record of 24; an inline array would make it 32.
    const uint8_t (*componentId)[16];
    const char* features; // VST 3 sub-categories, e.g. "Fx|Delay"
} clap_plugin_info_as_vst3_t;
KT_CLAP_SIZE(clap_plugin_info_as_vst3_t, 24);
KT_CLAP_OFFSET(clap_plugin_info_as_vst3_t, vendor, 0);
KT_CLAP_OFFSET(clap_plugin_info_as_vst3_t, componentId, 8);
KT_CLAP_OFFSET(clap_plugin_info_as_vst3_t, features, 16);

// Holds the vendor data for the library as a whole, and hands out the record of a single plug-in
// by index.
typedef struct clap_plugin_factory_as_vst3 {
    const char* vendor;
    const char* vendor_url;
    const char* email_contact;
    // index is the position in the CLAP plug-in factory, so both lists must keep the same order.
    const clap_plugin_info_as_vst3_t* (*get_vst3_info)(const struct clap_plugin_factory_as_vst3* factory,
                                                        uint32_t index);
} clap_plugin_factory_as_vst3_t;
KT_CLAP_SIZE(clap_plugin_factory_as_vst3_t, 32);
KT_CLAP_OFFSET(clap_plugin_factory_as_vst3_t, vendor, 0);
KT_CLAP_OFFSET(clap_plugin_factory_as_vst3_t, vendor_url, 8);
KT_CLAP_OFFSET(clap_plugin_factory_as_vst3_t, email_contact, 16);
KT_CLAP_OFFSET(clap_plugin_factory_as_vst3_t, get_vst3_info, 24);

/** Supported note expressions: bit n is CLAP note expression n (all seven: 127). */
typedef struct clap_plugin_as_vst3 {
    // The answer is for one note port and lies between 1 and 16.
    uint32_t (*getNumMIDIChannels)(const clap_plugin_t* plugin, uint32_t note_port);
    // Tuning is CLAP note expression 2, so a plug-in that supports nothing else returns 1 << 2 =
    // 4.
    uint32_t (*supportedNoteExpressions)(const clap_plugin_t* plugin);
} clap_plugin_as_vst3_t;
KT_CLAP_SIZE(clap_plugin_as_vst3_t, 16);
KT_CLAP_OFFSET(clap_plugin_as_vst3_t, getNumMIDIChannels, 0);
KT_CLAP_OFFSET(clap_plugin_as_vst3_t, supportedNoteExpressions, 8);

/** Four characters and a NUL each, e.g. "aumf" / "yVrn". */
typedef struct clap_plugin_info_as_auv2 {
    // Four characters fill the array up to the NUL, so a longer code must not be copied in.
    char au_type[5];
    char au_subt[5];
} clap_plugin_info_as_auv2_t;
KT_CLAP_SIZE(clap_plugin_info_as_auv2_t, 10);
// Char arrays need no alignment, so 5 + 5 gives 10 without padding, and au_subt starts at the odd
// offset 5.
KT_CLAP_ALIGN(clap_plugin_info_as_auv2_t, 1);
KT_CLAP_OFFSET(clap_plugin_info_as_auv2_t, au_subt, 5);

/** get_auv2_info answers false for a plug-in that is not to be offered as AUv2. */
typedef struct clap_plugin_factory_as_auv2 {
    // An Audio Unit is identified by type, subtype and manufacturer; this code is the part shared
    // by the library's plug-ins, and the other two come from get_auv2_info.
    const char* manufacturer_code; // four characters
    const char* manufacturer_name;
    // index follows the CLAP plug-in factory, so a plug-in left out answers false at its own index
    // and the later ones keep theirs.
    bool (*get_auv2_info)(const struct clap_plugin_factory_as_auv2* factory, uint32_t index,
                          clap_plugin_info_as_auv2_t* info);
} clap_plugin_factory_as_auv2_t;
KT_CLAP_SIZE(clap_plugin_factory_as_auv2_t, 24);
KT_CLAP_OFFSET(clap_plugin_factory_as_auv2_t, manufacturer_code, 0);
KT_CLAP_OFFSET(clap_plugin_factory_as_auv2_t, manufacturer_name, 8);
KT_CLAP_OFFSET(clap_plugin_factory_as_auv2_t, get_auv2_info, 16);

#ifdef __cplusplus
}
#endif
