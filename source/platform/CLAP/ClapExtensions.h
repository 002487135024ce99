/*
 * Fixes the binary contract between host and plug-in: function tables looked up by identifier
 * string, the records those functions fill, and the flags they exchange. Many tables come in
 * pairs, one the host calls with a clap_plugin_t and one the plug-in calls with a clap_host_t. A
 * change in the plug-in is typically announced through the host table, often without the new
 * value, and the host then reads it back through the plug-in table. The size, offset and alignment
 * lines after a record state its x86-64 layout, so member order and types cannot change without
 * breaking hosts and plug-ins built against it.
 */
#pragma once
// Our own declarations of the CLAP 1.2 extension records on x86-64 Linux: the
// tables a plug-in hands out from clap_plugin.get_extension and the ones it
// asks of the host through clap_host.get_extension, with their identifier
// strings and constants. Threads are given per table: [main], [audio],
// [thread-safe]. Where an extension has a stable id and an older compatibility
// id, a plug-in answers both with the same table and a host query tries the
// stable id first.

#include "ClapCore.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------- identifier strings

static const char CLAP_EXT_STATE[] = "clap.state";
// These arrays are static, so each source file that includes this header has its own copies;
// compare an id by its characters, not by its address.
static const char CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";
static const char CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";
static const char CLAP_EXT_RENDER[] = "clap.render";
static const char CLAP_EXT_LATENCY[] = "clap.latency";
static const char CLAP_EXT_TAIL[] = "clap.tail";
static const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
static const char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";
static const char CLAP_EXT_CONFIGURABLE_AUDIO_PORTS[] = "clap.configurable-audio-ports/1";
// Compatibility ids follow no common pattern (".draft1" here, ".draft/2" for preset load,
// "/draft-2" for port activation), so they are spelled out and cannot be built from the stable id.
static const char CLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT[] = "clap.configurable-audio-ports.draft1";
static const char CLAP_EXT_AUDIO_PORTS_ACTIVATION[] = "clap.audio-ports-activation/2";
static const char CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT[] = "clap.audio-ports-activation/draft-2";
static const char CLAP_EXT_PARAMS[] = "clap.params";
static const char CLAP_EXT_REMOTE_CONTROLS[] = "clap.remote-controls/2";
static const char CLAP_EXT_REMOTE_CONTROLS_COMPAT[] = "clap.remote-controls.draft/2";
static const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";
static const char CLAP_EXT_THREAD_POOL[] = "clap.thread-pool";
static const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";
static const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";
static const char CLAP_EXT_GUI[] = "clap.gui";
static const char CLAP_EXT_VOICE_INFO[] = "clap.voice-info";
static const char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";
static const char CLAP_EXT_LOG[] = "clap.log";

// Defined ids this plug-in does not offer; hosts may ask for them and get null.
static const char CLAP_EXT_STATE_CONTEXT[] = "clap.state-context/2";
static const char CLAP_EXT_SURROUND[] = "clap.surround/4";
static const char CLAP_EXT_SURROUND_COMPAT[] = "clap.surround.draft/4";
static const char CLAP_EXT_AMBISONIC[] = "clap.ambisonic/3";
static const char CLAP_EXT_AMBISONIC_COMPAT[] = "clap.ambisonic.draft/3";
static const char CLAP_EXT_NOTE_NAME[] = "clap.note-name";
static const char CLAP_EXT_EVENT_REGISTRY[] = "clap.event-registry";
// This string begins with the whole of CLAP_EXT_AUDIO_PORTS_CONFIG, so a prefix comparison would
// hand out the wrong table; ids have to match to the end.
static const char CLAP_EXT_AUDIO_PORTS_CONFIG_INFO[] = "clap.audio-ports-config-info/1";
static const char CLAP_EXT_AUDIO_PORTS_CONFIG_INFO_COMPAT[] = "clap.audio-ports-config-info/draft-0";

// ---------------------------------------------------------------- state, preset load, render, latency, tail

/** [main] save writes, load reads the plug-in's state; load of an empty stream answers false. */
typedef struct clap_plugin_state {
    // A host stream may take fewer bytes than offered in one write, so save has to loop until the
    // whole state is written before it returns true.
    bool (*save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
    // Reads may come back short as well. A short read is not the end of the stream; a read result
    // of 0 is.
    bool (*load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;
// Two function pointers of 8 bytes make 16; the tables in this header follow the same rule of 8
// bytes per entry.
KT_CLAP_SIZE(clap_plugin_state_t, 16);
KT_CLAP_OFFSET(clap_plugin_state_t, save, 0);
KT_CLAP_OFFSET(clap_plugin_state_t, load, 8);

/** [main] */
typedef struct clap_host_state {
    // Needed for changes that are not parameter values, since a changed parameter already implies
    // a changed state.
    void (*mark_dirty)(const clap_host_t* host);
} clap_host_state_t;
KT_CLAP_SIZE(clap_host_state_t, 8);

// Shared with the preset-discovery records in ClapFactories.h: the kind, location and load key
// found while indexing are what from_location is given later.
enum { CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1 };

/** [main] */
typedef struct clap_plugin_preset_load {
    // Check location_kind before reading location, which is null for the plug-in kind. load_key
    // picks one preset out of a container and may be null where the file holds a single preset.
    bool (*from_location)(const clap_plugin_t* plugin, uint32_t location_kind, const char* location,
                          const char* load_key);
} clap_plugin_preset_load_t;
KT_CLAP_SIZE(clap_plugin_preset_load_t, 8);

/** [main] */
typedef struct clap_host_preset_load {
    // The first three values repeat the failed request so that the host can match the report to
    // it. os_error is 0 when no system error is involved.
    void (*on_error)(const clap_host_t* host, uint32_t location_kind, const char* location, const char* load_key,
                     int32_t os_error, const char* msg);
    void (*loaded)(const clap_host_t* host, uint32_t location_kind, const char* location, const char* load_key);
} clap_host_preset_load_t;
KT_CLAP_SIZE(clap_host_preset_load_t, 16);
KT_CLAP_OFFSET(clap_host_preset_load_t, on_error, 0);
KT_CLAP_OFFSET(clap_host_preset_load_t, loaded, 8);

enum { CLAP_RENDER_REALTIME = 0, CLAP_RENDER_OFFLINE = 1 };
// A fixed 32-bit type carries the mode because the width of a C enum is up to the implementation,
// and the value crosses a binary boundary.
typedef int32_t clap_plugin_render_mode;

/** [main] */
typedef struct clap_plugin_render {
    // True means the plug-in is tied to real time, for instance because it drives hardware, so the
    // host must not render it offline.
    bool (*has_hard_realtime_requirement)(const clap_plugin_t* plugin);
    bool (*set)(const clap_plugin_t* plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;
KT_CLAP_SIZE(clap_plugin_render_t, 16);
KT_CLAP_OFFSET(clap_plugin_render_t, has_hard_realtime_requirement, 0);
KT_CLAP_OFFSET(clap_plugin_render_t, set, 8);

/** [main, while active or during activate] Latency in samples. */
typedef struct clap_plugin_latency {
    // The host delays parallel signal paths by this amount, so a wrong value is heard as
    // misaligned tracks.
    uint32_t (*get)(const clap_plugin_t* plugin);
} clap_plugin_latency_t;
KT_CLAP_SIZE(clap_plugin_latency_t, 8);

/** [main, from inside activate: the one moment both 1.2 revisions allow] */
typedef struct clap_host_latency {
    // Carries no value: the host reads the new latency through clap_plugin_latency.get, so the
    // plug-in has to store it before this call.
    void (*changed)(const clap_host_t* host);
} clap_host_latency_t;
KT_CLAP_SIZE(clap_host_latency_t, 8);

typedef struct clap_plugin_tail {
    // Samples of output that follow once the input is silent. INT32_MAX (2147483647) or more
    // stands for an endless tail, so a long computed length must be kept below it.
    uint32_t (*get)(const clap_plugin_t* plugin);
} clap_plugin_tail_t;
KT_CLAP_SIZE(clap_plugin_tail_t, 8);

/** [audio] */
typedef struct clap_host_tail {
    void (*changed)(const clap_host_t* host);
} clap_host_tail_t;
KT_CLAP_SIZE(clap_host_tail_t, 8);

// ---------------------------------------------------------------- audio ports

#define CLAP_PORT_MONO "mono"
// Port types are text, so compare their contents; a host's pointer to "stereo" need not equal the
// one this macro yields.
#define CLAP_PORT_STEREO "stereo"
#define CLAP_PORT_SURROUND "surround"
#define CLAP_PORT_AMBISONIC "ambisonic"

enum {
    // The main port has to be the one at index 0 of its direction, so reordering ports affects
    // this flag.
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    // Ports with this flag must be given one common sample size in a process call, either 32 or 64
    // bits, which spares the plug-in a mix of buffer types among them.
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
};

typedef struct clap_audio_port_info {
    // Names the port across rescans, whereas the index passed to get is a position in the current
    // list. An input and an output may use the same id.
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type; // null or empty: unspecified
    // Names a port of the opposite direction whose buffer the host may share with this one, so
    // processing has to cope with equal input and output pointers.
    clap_id in_place_pair; // CLAP_INVALID_ID: none
} clap_audio_port_info_t;
// Bytes 268 to 271 and 284 to 287 are padding: port_type needs an 8-byte boundary, and so does the
// next record in an array.
KT_CLAP_SIZE(clap_audio_port_info_t, 288);
KT_CLAP_OFFSET(clap_audio_port_info_t, id, 0);
KT_CLAP_OFFSET(clap_audio_port_info_t, name, 4);
KT_CLAP_OFFSET(clap_audio_port_info_t, flags, 260);
KT_CLAP_OFFSET(clap_audio_port_info_t, channel_count, 264);
KT_CLAP_OFFSET(clap_audio_port_info_t, port_type, 272);
KT_CLAP_OFFSET(clap_audio_port_info_t, in_place_pair, 280);

/** [main, scanned while deactivated] */
typedef struct clap_plugin_audio_ports {
    // Inputs and outputs are separate lists; is_input picks one, and an index runs from 0 to count
    // - 1 within it.
    uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;
KT_CLAP_SIZE(clap_plugin_audio_ports_t, 16);
KT_CLAP_OFFSET(clap_plugin_audio_ports_t, count, 0);
KT_CLAP_OFFSET(clap_plugin_audio_ports_t, get, 8);

enum {
    // Names may change while the plug-in is active; the other bits describe changes to the
    // processing layout and need it deactivated first.
    CLAP_AUDIO_PORTS_RESCAN_NAMES = 1 << 0,
    CLAP_AUDIO_PORTS_RESCAN_FLAGS = 1 << 1,
    CLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1 << 2,
    CLAP_AUDIO_PORTS_RESCAN_PORT_TYPE = 1 << 3,
    CLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1 << 4,
    CLAP_AUDIO_PORTS_RESCAN_LIST = 1 << 5,
};

/** [main] */
typedef struct clap_host_audio_ports {
    // Takes a single flag, while rescan takes several joined: names and channel count together are
    // 1 | 4 = 5.
    bool (*is_rescan_flag_supported)(const clap_host_t* host, uint32_t flag);
    void (*rescan)(const clap_host_t* host, uint32_t flags);
} clap_host_audio_ports_t;
KT_CLAP_SIZE(clap_host_audio_ports_t, 16);
KT_CLAP_OFFSET(clap_host_audio_ports_t, is_rescan_flag_supported, 0);
KT_CLAP_OFFSET(clap_host_audio_ports_t, rescan, 8);

typedef struct clap_audio_ports_config {
    // This is the value select takes. It is not the index used with get, and the two may differ.
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t input_port_count;
    uint32_t output_port_count;
    // When false, the two main input fields that follow carry no information.
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
} clap_audio_ports_config_t;
KT_CLAP_SIZE(clap_audio_ports_config_t, 304);
KT_CLAP_OFFSET(clap_audio_ports_config_t, id, 0);
KT_CLAP_OFFSET(clap_audio_ports_config_t, name, 4);
KT_CLAP_OFFSET(clap_audio_ports_config_t, input_port_count, 260);
KT_CLAP_OFFSET(clap_audio_ports_config_t, output_port_count, 264);
KT_CLAP_OFFSET(clap_audio_ports_config_t, has_main_input, 268);
// Three padding bytes follow the bool at 268 and four more follow this count, which puts the port
// type pointer at 280. On the output side the count ends at 296, already a multiple of 8, so no
// second gap is needed.
KT_CLAP_OFFSET(clap_audio_ports_config_t, main_input_channel_count, 272);
KT_CLAP_OFFSET(clap_audio_ports_config_t, main_input_port_type, 280);
KT_CLAP_OFFSET(clap_audio_ports_config_t, has_main_output, 288);
KT_CLAP_OFFSET(clap_audio_ports_config_t, main_output_channel_count, 292);
KT_CLAP_OFFSET(clap_audio_ports_config_t, main_output_port_type, 296);

/** [main; select only while deactivated, after which the host rescans the audio ports] */
typedef struct clap_plugin_audio_ports_config {
    uint32_t (*count)(const clap_plugin_t* plugin);
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, clap_audio_ports_config_t* config);
    // After a true result, clap_plugin_audio_ports must describe the chosen layout, because the
    // next scan reads it from there.
    bool (*select)(const clap_plugin_t* plugin, clap_id config_id);
} clap_plugin_audio_ports_config_t;
KT_CLAP_SIZE(clap_plugin_audio_ports_config_t, 24);
KT_CLAP_OFFSET(clap_plugin_audio_ports_config_t, count, 0);
KT_CLAP_OFFSET(clap_plugin_audio_ports_config_t, get, 8);
KT_CLAP_OFFSET(clap_plugin_audio_ports_config_t, select, 16);

/** [main] */
typedef struct clap_host_audio_ports_config {
    // Announces a changed list of configurations. Changed ports are reported through
    // clap_host_audio_ports.rescan instead.
    void (*rescan)(const clap_host_t* host);
} clap_host_audio_ports_config_t;
KT_CLAP_SIZE(clap_host_audio_ports_config_t, 8);

/** port_details: for "surround" a channel map of channel_count bytes (CLAP_SURROUND_*), for "ambisonic" a
    clap_ambisonic_config_t, else unused. */
typedef struct clap_audio_port_configuration_request {
    bool is_input;
    uint32_t port_index;
    uint32_t channel_count;
    // Decides how port_details is read, so it has to be examined before that pointer is cast.
    const char* port_type;
    // Has no length of its own; for surround the length is channel_count. A 5.1 map is 6 bytes,
    // for example 0, 1, 2, 3, 4, 5 for FL, FR, FC, LFE, BL, BR.
    const void* port_details;
} clap_audio_port_configuration_request_t;
KT_CLAP_SIZE(clap_audio_port_configuration_request_t, 32);
KT_CLAP_OFFSET(clap_audio_port_configuration_request_t, is_input, 0);
KT_CLAP_OFFSET(clap_audio_port_configuration_request_t, port_index, 4);
KT_CLAP_OFFSET(clap_audio_port_configuration_request_t, channel_count, 8);
KT_CLAP_OFFSET(clap_audio_port_configuration_request_t, port_type, 16);
KT_CLAP_OFFSET(clap_audio_port_configuration_request_t, port_details, 24);

/** [main, not active] All requests apply together or none. */
typedef struct clap_plugin_configurable_audio_ports {
    // Asks without changing anything: the current layout has to stay as it is whatever the answer.
    bool (*can_apply_configuration)(const clap_plugin_t* plugin,
                                    const clap_audio_port_configuration_request_t* requests,
                                    uint32_t request_count);
    // With one acceptable request and one that is not, the result is false and both ports keep
    // their layout, so the whole array must be checked before state is touched.
    bool (*apply_configuration)(const clap_plugin_t* plugin,
                                const clap_audio_port_configuration_request_t* requests, uint32_t request_count);
} clap_plugin_configurable_audio_ports_t;
KT_CLAP_SIZE(clap_plugin_configurable_audio_ports_t, 16);
KT_CLAP_OFFSET(clap_plugin_configurable_audio_ports_t, can_apply_configuration, 0);
KT_CLAP_OFFSET(clap_plugin_configurable_audio_ports_t, apply_configuration, 8);

/** Channel ids of a surround channel map. */
enum {
    // In a channel map the position is the channel in the buffer and the value is the speaker, so
    // stereo is {0, 1}. Renumbering would swap speakers without an error.
    CLAP_SURROUND_FL = 0,
    CLAP_SURROUND_FR = 1,
    CLAP_SURROUND_FC = 2,
    CLAP_SURROUND_LFE = 3,
    CLAP_SURROUND_BL = 4,
    CLAP_SURROUND_BR = 5,
    CLAP_SURROUND_FLC = 6,
    CLAP_SURROUND_FRC = 7,
    CLAP_SURROUND_BC = 8,
    CLAP_SURROUND_SL = 9,
    CLAP_SURROUND_SR = 10,
    CLAP_SURROUND_TC = 11,
    CLAP_SURROUND_TFL = 12,
    CLAP_SURROUND_TFC = 13,
    CLAP_SURROUND_TFR = 14,
    CLAP_SURROUND_TBL = 15,
    CLAP_SURROUND_TBC = 16,
    CLAP_SURROUND_TBR = 17,
    CLAP_SURROUND_TSL = 18,
    CLAP_SURROUND_TSR = 19,
};

// The orderings arrange the same components differently: first order is W, X, Y, Z in FuMa and W,
// Y, Z, X in ACN. A mix-up still plays, but with the directions exchanged.
enum { CLAP_AMBISONIC_ORDERING_FUMA = 0, CLAP_AMBISONIC_ORDERING_ACN = 1 };
enum {
    // Normalization sets the gain of the components and is chosen separately from the ordering.
    // The widespread AmbiX form is ACN with SN3D, here 1 and 1.
    CLAP_AMBISONIC_NORMALIZATION_MAXN = 0,
    CLAP_AMBISONIC_NORMALIZATION_SN3D = 1,
    CLAP_AMBISONIC_NORMALIZATION_N3D = 2,
    CLAP_AMBISONIC_NORMALIZATION_SN2D = 3,
    CLAP_AMBISONIC_NORMALIZATION_N2D = 4,
};

typedef struct clap_ambisonic_config {
    uint32_t ordering;
    uint32_t normalization;
} clap_ambisonic_config_t;
KT_CLAP_SIZE(clap_ambisonic_config_t, 8);
KT_CLAP_OFFSET(clap_ambisonic_config_t, normalization, 4);

/** can_activate_while_processing [main]; set_active [audio if active, else main]; sample_size 32, 64 or 0. */
typedef struct clap_plugin_audio_ports_activation {
    // True permits set_active during processing, where it runs on the audio thread and has to be
    // real-time safe.
    bool (*can_activate_while_processing)(const clap_plugin_t* plugin);
    // sample_size 0 means the host does not say which format is coming. A deactivated port keeps
    // its place in the process buffers, so port indices do not shift.
    bool (*set_active)(const clap_plugin_t* plugin, bool is_input, uint32_t port_index, bool is_active,
                       uint32_t sample_size);
} clap_plugin_audio_ports_activation_t;
KT_CLAP_SIZE(clap_plugin_audio_ports_activation_t, 16);
KT_CLAP_OFFSET(clap_plugin_audio_ports_activation_t, can_activate_while_processing, 0);
KT_CLAP_OFFSET(clap_plugin_audio_ports_activation_t, set_active, 8);

// ---------------------------------------------------------------- params

enum {
    // Values are whole numbers held in a double and converted by truncation, so 2.9 counts as 2.
    CLAP_PARAM_IS_STEPPED = 1 << 0,
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    // Lets the host join its own bypass button to this parameter, which therefore runs from 0
    // (processing) to 1 (bypassed) and counts as stepped.
    CLAP_PARAM_IS_BYPASS = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    // The PER_ bits refine the plain bit and are set along with it: automatable, also per note id,
    // is 32 | 64 = 96.
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
    // Modulation adds an offset and leaves the parameter's own value alone, while automation
    // replaces the value; hence two separate families of bits.
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
    // While the plug-in is active, a change to such a parameter has to go through process rather
    // than flush.
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    // Refines CLAP_PARAM_IS_STEPPED and needs it set too: 65536 | 1 = 65537.
    CLAP_PARAM_IS_ENUM = 1 << 16,
};
typedef uint32_t clap_param_info_flags;

typedef struct clap_param_info {
    // Hosts store this id in projects and automation, so it must keep its meaning between releases
    // of the plug-in; the index used with get_info may shift.
    clap_id id;
    clap_param_info_flags flags;
    // Comes back in parameter events so that the plug-in can reach its own object without a
    // lookup. An event may carry null here, and then the id has to be looked up.
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE]; // '/'-separated
    // The range is in plain units, say 20 to 20000, not 0 to 1; values in events and in get_value
    // use the same units.
    double min_value;
    double max_value;
    double default_value;
} clap_param_info_t;
KT_CLAP_SIZE(clap_param_info_t, 1320);
KT_CLAP_OFFSET(clap_param_info_t, id, 0);
KT_CLAP_OFFSET(clap_param_info_t, flags, 4);
KT_CLAP_OFFSET(clap_param_info_t, cookie, 8);
KT_CLAP_OFFSET(clap_param_info_t, name, 16);
// 16 + 256 puts module at 272, and its 1024 bytes end at 1296, a multiple of 8, so the doubles
// follow without padding.
KT_CLAP_OFFSET(clap_param_info_t, module, 272);
KT_CLAP_OFFSET(clap_param_info_t, min_value, 1296);
KT_CLAP_OFFSET(clap_param_info_t, max_value, 1304);
KT_CLAP_OFFSET(clap_param_info_t, default_value, 1312);

/** [main] except flush [audio if active, else main; never concurrent with process]. */
typedef struct clap_plugin_params {
    uint32_t (*count)(const clap_plugin_t* plugin);
    bool (*get_info)(const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
    // Runs on the main thread while the audio thread may be changing the same value, so the
    // plug-in needs a copy that both can use.
    bool (*get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    // The capacity includes the terminating NUL: "12 dB" needs 6 bytes.
    bool (*value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                          uint32_t out_buffer_capacity);
    bool (*text_to_value)(const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                          double* out_value);
    // Moves parameter events without audio: in brings the host's changes and out takes the
    // plug-in's, so an edit in the GUI reaches the host even while processing is stopped.
    void (*flush)(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out);
} clap_plugin_params_t;
KT_CLAP_SIZE(clap_plugin_params_t, 48);
KT_CLAP_OFFSET(clap_plugin_params_t, count, 0);
KT_CLAP_OFFSET(clap_plugin_params_t, get_info, 8);
KT_CLAP_OFFSET(clap_plugin_params_t, get_value, 16);
KT_CLAP_OFFSET(clap_plugin_params_t, value_to_text, 24);
KT_CLAP_OFFSET(clap_plugin_params_t, text_to_value, 32);
KT_CLAP_OFFSET(clap_plugin_params_t, flush, 40);

enum {
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    // For values that stay the same but read differently, such as after a switch of units.
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    // Covers descriptive data such as the name or module. A new range or a removed parameter needs
    // CLAP_PARAM_RESCAN_ALL.
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3, // only while deactivated
};
typedef uint32_t clap_param_rescan_flags;

// CLAP_PARAM_CLEAR_ALL is a bit of its own with the value 1, not the union of the other two (2 | 4
// = 6), so it has to be tested for separately.
enum { CLAP_PARAM_CLEAR_ALL = 1 << 0, CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1, CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2 };
typedef uint32_t clap_param_clear_flags;

/** rescan, clear [main]; request_flush [thread-safe, not from the audio thread]. */
typedef struct clap_host_params {
    void (*rescan)(const clap_host_t* host, clap_param_rescan_flags flags);
    void (*clear)(const clap_host_t* host, clap_id param_id, clap_param_clear_flags flags);
    // Returns before the exchange has happened: the host follows with flush or process, so the
    // plug-in must have its events queued and be ready for either.
    void (*request_flush)(const clap_host_t* host);
} clap_host_params_t;
KT_CLAP_SIZE(clap_host_params_t, 24);
KT_CLAP_OFFSET(clap_host_params_t, rescan, 0);
KT_CLAP_OFFSET(clap_host_params_t, clear, 8);
KT_CLAP_OFFSET(clap_host_params_t, request_flush, 16);

// ---------------------------------------------------------------- remote controls

enum { CLAP_REMOTE_CONTROLS_COUNT = 8 };

/** Empty slots hold CLAP_INVALID_ID. */
typedef struct clap_remote_controls_page {
    char section_name[CLAP_NAME_SIZE];
    clap_id page_id;
    char page_name[CLAP_NAME_SIZE];
    // Unused slots have to be written too. With three controls, entries 3 to 7 get
    // CLAP_INVALID_ID; a leftover 0 would pass for parameter id 0.
    clap_id param_ids[CLAP_REMOTE_CONTROLS_COUNT];
    bool is_for_preset;
} clap_remote_controls_page_t;
KT_CLAP_SIZE(clap_remote_controls_page_t, 552);
// With nothing wider than 4 bytes inside, the alignment stays 4, and the bool at 548 needs three
// bytes of padding to reach 552.
KT_CLAP_ALIGN(clap_remote_controls_page_t, 4);
KT_CLAP_OFFSET(clap_remote_controls_page_t, section_name, 0);
KT_CLAP_OFFSET(clap_remote_controls_page_t, page_id, 256);
KT_CLAP_OFFSET(clap_remote_controls_page_t, page_name, 260);
KT_CLAP_OFFSET(clap_remote_controls_page_t, param_ids, 516);
KT_CLAP_OFFSET(clap_remote_controls_page_t, is_for_preset, 548);

/** [main] */
typedef struct clap_plugin_remote_controls {
    uint32_t (*count)(const clap_plugin_t* plugin);
    bool (*get)(const clap_plugin_t* plugin, uint32_t page_index, clap_remote_controls_page_t* page);
} clap_plugin_remote_controls_t;
KT_CLAP_SIZE(clap_plugin_remote_controls_t, 16);
KT_CLAP_OFFSET(clap_plugin_remote_controls_t, count, 0);
KT_CLAP_OFFSET(clap_plugin_remote_controls_t, get, 8);

/** [main] */
typedef struct clap_host_remote_controls {
    void (*changed)(const clap_host_t* host);
    // Proposes a page, for example the one that matches the GUI tab in view; the host may ignore
    // it.
    void (*suggest_page)(const clap_host_t* host, clap_id page_id);
} clap_host_remote_controls_t;
KT_CLAP_SIZE(clap_host_remote_controls_t, 16);
KT_CLAP_OFFSET(clap_host_remote_controls_t, changed, 0);
KT_CLAP_OFFSET(clap_host_remote_controls_t, suggest_page, 8);

// ---------------------------------------------------------------- note ports

enum {
    CLAP_NOTE_DIALECT_CLAP = 1 << 0,
    CLAP_NOTE_DIALECT_MIDI = 1 << 1,
    CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
    CLAP_NOTE_DIALECT_MIDI2 = 1 << 3,
};

typedef struct clap_note_port_info {
    clap_id id;
    // A mask of dialect bits, 1 | 2 = 3 for CLAP and MIDI, whereas preferred_dialect is a single
    // bit out of that mask.
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
} clap_note_port_info_t;
KT_CLAP_SIZE(clap_note_port_info_t, 268);
KT_CLAP_ALIGN(clap_note_port_info_t, 4);
KT_CLAP_OFFSET(clap_note_port_info_t, id, 0);
KT_CLAP_OFFSET(clap_note_port_info_t, supported_dialects, 4);
KT_CLAP_OFFSET(clap_note_port_info_t, preferred_dialect, 8);
KT_CLAP_OFFSET(clap_note_port_info_t, name, 12);

/** [main, scanned while deactivated] */
typedef struct clap_plugin_note_ports {
    uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_note_port_info_t* info);
} clap_plugin_note_ports_t;
KT_CLAP_SIZE(clap_plugin_note_ports_t, 16);
KT_CLAP_OFFSET(clap_plugin_note_ports_t, count, 0);
KT_CLAP_OFFSET(clap_plugin_note_ports_t, get, 8);

// As with the clear flags, ALL is a separate bit and does not contain the NAMES bit.
enum { CLAP_NOTE_PORTS_RESCAN_ALL = 1 << 0, CLAP_NOTE_PORTS_RESCAN_NAMES = 1 << 1 };

/** [main] */
typedef struct clap_host_note_ports {
    uint32_t (*supported_dialects)(const clap_host_t* host);
    void (*rescan)(const clap_host_t* host, uint32_t flags);
} clap_host_note_ports_t;
KT_CLAP_SIZE(clap_host_note_ports_t, 16);
KT_CLAP_OFFSET(clap_host_note_ports_t, supported_dialects, 0);
KT_CLAP_OFFSET(clap_host_note_ports_t, rescan, 8);

// ---------------------------------------------------------------- thread pool, voice info, log, thread check

/** [the host's pool threads] */
typedef struct clap_plugin_thread_pool {
    // Called once for each index from 0 to num_tasks - 1, possibly on several threads at once and
    // in no fixed order, so tasks must not depend on one another.
    void (*exec)(const clap_plugin_t* plugin, uint32_t task_index);
} clap_plugin_thread_pool_t;
KT_CLAP_SIZE(clap_plugin_thread_pool_t, 8);

/** [audio, only inside process] Blocks until every task ran; false: refused, run them yourself. */
typedef struct clap_host_thread_pool {
    // The work arrives through clap_plugin_thread_pool.exec, so the plug-in must offer that table.
    // Since this call waits, tasks may use data on the caller's stack.
    bool (*request_exec)(const clap_host_t* host, uint32_t num_tasks);
} clap_host_thread_pool_t;
KT_CLAP_SIZE(clap_host_thread_pool_t, 8);

// Tells the host that several notes may sound on one key and channel, told apart by note id.
enum { CLAP_VOICE_INFO_SUPPORTS_OVERLAPPING_NOTES = 1 << 0 };

typedef struct clap_voice_info {
    // How many voices the current patch can use, not how many are sounding. A synth with 64
    // allocated voices limited to 8 reports 8 here and 64 as capacity.
    uint32_t voice_count;
    uint32_t voice_capacity;
    uint64_t flags;
} clap_voice_info_t;
KT_CLAP_SIZE(clap_voice_info_t, 16);
KT_CLAP_OFFSET(clap_voice_info_t, voice_count, 0);
KT_CLAP_OFFSET(clap_voice_info_t, voice_capacity, 4);
KT_CLAP_OFFSET(clap_voice_info_t, flags, 8);

/** [main, while active] */
typedef struct clap_plugin_voice_info {
    bool (*get)(const clap_plugin_t* plugin, clap_voice_info_t* info);
} clap_plugin_voice_info_t;
KT_CLAP_SIZE(clap_plugin_voice_info_t, 8);

/** [main] */
typedef struct clap_host_voice_info {
    void (*changed)(const clap_host_t* host);
} clap_host_voice_info_t;
KT_CLAP_SIZE(clap_host_voice_info_t, 8);

enum {
    // Values 0 to 4 rise in severity, while 5 and 6 tell which side broke the API's rules, so a
    // test such as severity >= 3 catches those as well.
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};
typedef int32_t clap_log_severity;

/** [thread-safe] */
typedef struct clap_host_log {
    void (*log)(const clap_host_t* host, clap_log_severity severity, const char* msg);
} clap_host_log_t;
KT_CLAP_SIZE(clap_host_log_t, 8);

/** [thread-safe] */
typedef struct clap_host_thread_check {
    bool (*is_main_thread)(const clap_host_t* host);
    // Audio thread is a role that the host may move between threads, so a stored thread id is no
    // substitute for asking.
    bool (*is_audio_thread)(const clap_host_t* host);
} clap_host_thread_check_t;
KT_CLAP_SIZE(clap_host_thread_check_t, 16);
KT_CLAP_OFFSET(clap_host_thread_check_t, is_main_thread, 0);
KT_CLAP_OFFSET(clap_host_thread_check_t, is_audio_thread, 8);

// ---------------------------------------------------------------- gui

#define CLAP_WINDOW_API_X11 "x11"
#define CLAP_WINDOW_API_COCOA "cocoa"
#define CLAP_WINDOW_API_WIN32 "win32"
#define CLAP_WINDOW_API_WAYLAND "wayland"

/** x11: the XID of the host's container window; sizes in physical pixels. */
typedef struct clap_window {
    // Tells which union member is valid; compare it with CLAP_WINDOW_API_X11 before reading x11.
    const char* api;
    union {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
} clap_window_t;
KT_CLAP_SIZE(clap_window_t, 16);
KT_CLAP_OFFSET(clap_window_t, api, 0);
KT_CLAP_OFFSET(clap_window_t, x11, 8);

typedef struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    // The ratio fields matter when this is true: with 16 and 9, a width of 1600 goes with a height
    // of 900.
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
} clap_gui_resize_hints_t;
KT_CLAP_SIZE(clap_gui_resize_hints_t, 12);
KT_CLAP_ALIGN(clap_gui_resize_hints_t, 4);
KT_CLAP_OFFSET(clap_gui_resize_hints_t, can_resize_vertically, 1);
KT_CLAP_OFFSET(clap_gui_resize_hints_t, preserve_aspect_ratio, 2);
KT_CLAP_OFFSET(clap_gui_resize_hints_t, aspect_ratio_width, 4);
KT_CLAP_OFFSET(clap_gui_resize_hints_t, aspect_ratio_height, 8);

/** [main] Hosts embed in this order: is_api_supported, create, set_scale, can_resize, get_size (or set_size),
    set_parent, show … hide, destroy. */
typedef struct clap_plugin_gui {
    bool (*is_api_supported)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    // api receives a pointer to one of the CLAP_WINDOW_API_* strings, not a copy, so the text has
    // to outlive the call.
    bool (*get_preferred_api)(const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool (*create)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (*destroy)(const clap_plugin_t* plugin);
    // Precedes the size calls because sizes depend on it: a 400 by 300 layout at scale 2 is 800 by
    // 600 physical pixels.
    bool (*set_scale)(const clap_plugin_t* plugin, double scale);
    bool (*get_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize)(const clap_plugin_t* plugin);
    bool (*get_resize_hints)(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    // Reads the proposed size and overwrites it with a nearby one the GUI accepts, without
    // resizing; set_size does that.
    bool (*adjust_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size)(const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    // The window stays the host's: the plug-in places its own child inside and must not destroy
    // the container.
    bool (*set_parent)(const clap_plugin_t* plugin, const clap_window_t* window);
    // Serves floating windows, which have no parent, by naming the host window they should stay
    // above.
    bool (*set_transient)(const clap_plugin_t* plugin, const clap_window_t* window);
    void (*suggest_title)(const clap_plugin_t* plugin, const char* title);
    bool (*show)(const clap_plugin_t* plugin);
    bool (*hide)(const clap_plugin_t* plugin);
} clap_plugin_gui_t;
KT_CLAP_SIZE(clap_plugin_gui_t, 120);
KT_CLAP_OFFSET(clap_plugin_gui_t, is_api_supported, 0);
KT_CLAP_OFFSET(clap_plugin_gui_t, get_preferred_api, 8);
KT_CLAP_OFFSET(clap_plugin_gui_t, create, 16);
KT_CLAP_OFFSET(clap_plugin_gui_t, destroy, 24);
KT_CLAP_OFFSET(clap_plugin_gui_t, set_scale, 32);
KT_CLAP_OFFSET(clap_plugin_gui_t, get_size, 40);
KT_CLAP_OFFSET(clap_plugin_gui_t, can_resize, 48);
KT_CLAP_OFFSET(clap_plugin_gui_t, get_resize_hints, 56);
KT_CLAP_OFFSET(clap_plugin_gui_t, adjust_size, 64);
KT_CLAP_OFFSET(clap_plugin_gui_t, set_size, 72);
KT_CLAP_OFFSET(clap_plugin_gui_t, set_parent, 80);
KT_CLAP_OFFSET(clap_plugin_gui_t, set_transient, 88);
KT_CLAP_OFFSET(clap_plugin_gui_t, suggest_title, 96);
KT_CLAP_OFFSET(clap_plugin_gui_t, show, 104);
KT_CLAP_OFFSET(clap_plugin_gui_t, hide, 112);

/** request_resize, request_show, request_hide, closed, resize_hints_changed [thread-safe]. */
typedef struct clap_host_gui {
    void (*resize_hints_changed)(const clap_host_t* host);
    // Off the main thread, true merely acknowledges the request; if it cannot be met later, the
    // host calls set_size to go back.
    bool (*request_resize)(const clap_host_t* host, uint32_t width, uint32_t height);
    bool (*request_show)(const clap_host_t* host);
    bool (*request_hide)(const clap_host_t* host);
    // With was_destroyed true the window is already gone, and the host answers with
    // clap_plugin_gui.destroy so that the rest can be released.
    void (*closed)(const clap_host_t* host, bool was_destroyed);
} clap_host_gui_t;
KT_CLAP_SIZE(clap_host_gui_t, 40);
KT_CLAP_OFFSET(clap_host_gui_t, resize_hints_changed, 0);
KT_CLAP_OFFSET(clap_host_gui_t, request_resize, 8);
KT_CLAP_OFFSET(clap_host_gui_t, request_show, 16);
KT_CLAP_OFFSET(clap_host_gui_t, request_hide, 24);
KT_CLAP_OFFSET(clap_host_gui_t, closed, 32);

// ---------------------------------------------------------------- timers and file descriptors

/** [main] */
typedef struct clap_plugin_timer_support {
    // One entry serves whichever timers were registered, so compare timer_id with the ids that
    // register_timer wrote.
    void (*on_timer)(const clap_plugin_t* plugin, clap_id timer_id);
} clap_plugin_timer_support_t;
KT_CLAP_SIZE(clap_plugin_timer_support_t, 8);

/** [main] Timers repeat until unregistered; the host may lengthen a very short period. */
typedef struct clap_host_timer_support {
    bool (*register_timer)(const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer)(const clap_host_t* host, clap_id timer_id);
} clap_host_timer_support_t;
KT_CLAP_SIZE(clap_host_timer_support_t, 16);
KT_CLAP_OFFSET(clap_host_timer_support_t, register_timer, 0);
KT_CLAP_OFFSET(clap_host_timer_support_t, unregister_timer, 8);

enum { CLAP_POSIX_FD_READ = 1 << 0, CLAP_POSIX_FD_WRITE = 1 << 1, CLAP_POSIX_FD_ERROR = 1 << 2 };
typedef uint32_t clap_posix_fd_flags;

/** [main] Level-triggered. */
typedef struct clap_plugin_posix_fd_support {
    // The call repeats as long as fd stays ready, so the handler must drain it or drop the flag
    // with modify_fd; otherwise the main loop spins.
    void (*on_fd)(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags flags);
} clap_plugin_posix_fd_support_t;
KT_CLAP_SIZE(clap_plugin_posix_fd_support_t, 8);

/** [main] */
typedef struct clap_host_posix_fd_support {
    bool (*register_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags flags);
    // Replaces the whole mask: adding write interest to a read descriptor takes 1 | 2 = 3, not 2.
    bool (*modify_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags flags);
    // Call this before closing fd, since the system may give the same number to another file.
    bool (*unregister_fd)(const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;
KT_CLAP_SIZE(clap_host_posix_fd_support_t, 24);
KT_CLAP_OFFSET(clap_host_posix_fd_support_t, register_fd, 0);
KT_CLAP_OFFSET(clap_host_posix_fd_support_t, modify_fd, 8);
KT_CLAP_OFFSET(clap_host_posix_fd_support_t, unregister_fd, 16);

#ifdef __cplusplus
}
#endif
