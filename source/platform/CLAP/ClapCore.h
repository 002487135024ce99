#pragma once
// Our own declarations of the CLAP 1.2 C binary interface on x86-64 Linux, core
// part: version, entry, plug-in factory and descriptor, plug-in and host
// records, process record, audio buffers, events and state streams.
//
// Plain C records with natural alignment and C function pointers (the System V
// convention), written so that a C compiler reads them the same way; every
// record's size and field offsets are pinned below it, so a layout slip stops
// the build instead of a host. Names are the interface's public ones, so the
// code that uses them reads as CLAP code does.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define KT_CLAP_CHECK(cond) static_assert(cond, #cond)
#else
#define KT_CLAP_CHECK(cond) _Static_assert(cond, #cond)
#endif
#define KT_CLAP_SIZE(type, size) KT_CLAP_CHECK(sizeof(type) == (size))
#define KT_CLAP_OFFSET(type, field, offset) KT_CLAP_CHECK(offsetof(type, field) == (offset))

#ifdef __cplusplus
#define KT_CLAP_ALIGN(type, align) KT_CLAP_CHECK(alignof(type) == (align))
#else
#define KT_CLAP_ALIGN(type, align) KT_CLAP_CHECK(_Alignof(type) == (align))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------- basics

/** Event, parameter, port and timer ids; CLAP_INVALID_ID is "none". */
typedef uint32_t clap_id;
#define CLAP_INVALID_ID UINT32_MAX

/** Fixed text buffers in records are this long and always NUL-terminated. */
enum { CLAP_NAME_SIZE = 256, CLAP_PATH_SIZE = 1024 };

typedef struct clap_version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;
KT_CLAP_SIZE(clap_version_t, 12);
KT_CLAP_OFFSET(clap_version_t, major, 0);
KT_CLAP_OFFSET(clap_version_t, minor, 4);
KT_CLAP_OFFSET(clap_version_t, revision, 8);

enum { CLAP_VERSION_MAJOR = 1, CLAP_VERSION_MINOR = 2, CLAP_VERSION_REVISION = 0 };
#define CLAP_VERSION_INIT { CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION }

/** Versions before 1.0 were development versions and are not compatible. */
static inline bool clap_version_is_compatible(const clap_version_t v) { return v.major >= 1; }

// ---------------------------------------------------------------- entry

/** The one exported data symbol of a .clap file is `clap_entry`, of this type. */
typedef struct clap_plugin_entry {
    clap_version_t clap_version;
    /** [any, never concurrent with another call into the library] Counted: real work only on the first of
        nested init/deinit pairs; true also when already initialised. */
    bool (*init)(const char* plugin_path);
    void (*deinit)(void);
    /** [thread-safe] The factory record of that id, or null; owned by the library. */
    const void* (*get_factory)(const char* factory_id);
} clap_plugin_entry_t;
KT_CLAP_SIZE(clap_plugin_entry_t, 40);
KT_CLAP_OFFSET(clap_plugin_entry_t, clap_version, 0);
KT_CLAP_OFFSET(clap_plugin_entry_t, init, 16);
KT_CLAP_OFFSET(clap_plugin_entry_t, deinit, 24);
KT_CLAP_OFFSET(clap_plugin_entry_t, get_factory, 32);

// ---------------------------------------------------------------- descriptor and plug-in factory

typedef struct clap_plugin_descriptor {
    clap_version_t clap_version;
    const char* id; // mandatory
    const char* name; // mandatory
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features; // ends with a null pointer
} clap_plugin_descriptor_t;
KT_CLAP_SIZE(clap_plugin_descriptor_t, 88);
KT_CLAP_OFFSET(clap_plugin_descriptor_t, clap_version, 0);
KT_CLAP_OFFSET(clap_plugin_descriptor_t, id, 16);
KT_CLAP_OFFSET(clap_plugin_descriptor_t, name, 24);
KT_CLAP_OFFSET(clap_plugin_descriptor_t, vendor, 32);
KT_CLAP_OFFSET(clap_plugin_descriptor_t, url, 40);
KT_CLAP_OFFSET(clap_plugin_descriptor_t, manual_url, 48);
KT_CLAP_OFFSET(clap_plugin_descriptor_t, support_url, 56);
KT_CLAP_OFFSET(clap_plugin_descriptor_t, version, 64);
KT_CLAP_OFFSET(clap_plugin_descriptor_t, description, 72);
KT_CLAP_OFFSET(clap_plugin_descriptor_t, features, 80);

// Feature words the descriptor may list (validators want one main category).
#define CLAP_PLUGIN_FEATURE_INSTRUMENT "instrument"
#define CLAP_PLUGIN_FEATURE_AUDIO_EFFECT "audio-effect"
#define CLAP_PLUGIN_FEATURE_NOTE_EFFECT "note-effect"
#define CLAP_PLUGIN_FEATURE_NOTE_DETECTOR "note-detector"
#define CLAP_PLUGIN_FEATURE_ANALYZER "analyzer"
#define CLAP_PLUGIN_FEATURE_DELAY "delay"
#define CLAP_PLUGIN_FEATURE_MONO "mono"
#define CLAP_PLUGIN_FEATURE_STEREO "stereo"
#define CLAP_PLUGIN_FEATURE_SURROUND "surround"

struct clap_host;
struct clap_plugin;
struct clap_process;

static const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

/** All three operations are thread-safe. */
typedef struct clap_plugin_factory {
    uint32_t (*get_plugin_count)(const struct clap_plugin_factory* factory);
    /** Null for an index out of range. */
    const clap_plugin_descriptor_t* (*get_plugin_descriptor)(const struct clap_plugin_factory* factory,
                                                           uint32_t index);
    /** Null for an unknown id. Must not call back into the host. */
    const struct clap_plugin* (*create_plugin)(const struct clap_plugin_factory* factory,
                                               const struct clap_host* host, const char* plugin_id);
} clap_plugin_factory_t;
KT_CLAP_SIZE(clap_plugin_factory_t, 24);
KT_CLAP_OFFSET(clap_plugin_factory_t, get_plugin_count, 0);
KT_CLAP_OFFSET(clap_plugin_factory_t, get_plugin_descriptor, 8);
KT_CLAP_OFFSET(clap_plugin_factory_t, create_plugin, 16);

// ---------------------------------------------------------------- plug-in and host

/** Returned by clap_plugin_t.process. */
typedef int32_t clap_process_status;
enum {
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};

/** Filled by the plug-in; the host passes the record's own address first. Threads per operation: init,
    destroy, activate, deactivate, on_main_thread [main]; start/stop_processing, reset, process [audio];
    get_extension [thread-safe]. */
typedef struct clap_plugin {
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;
    bool (*init)(const struct clap_plugin* plugin);
    void (*destroy)(const struct clap_plugin* plugin);
    bool (*activate)(const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                     uint32_t max_frames_count);
    void (*deactivate)(const struct clap_plugin* plugin);
    bool (*start_processing)(const struct clap_plugin* plugin);
    void (*stop_processing)(const struct clap_plugin* plugin);
    void (*reset)(const struct clap_plugin* plugin);
    clap_process_status (*process)(const struct clap_plugin* plugin, const struct clap_process* process);
    const void* (*get_extension)(const struct clap_plugin* plugin, const char* id);
    void (*on_main_thread)(const struct clap_plugin* plugin);
} clap_plugin_t;
KT_CLAP_SIZE(clap_plugin_t, 96);
KT_CLAP_OFFSET(clap_plugin_t, desc, 0);
KT_CLAP_OFFSET(clap_plugin_t, plugin_data, 8);
KT_CLAP_OFFSET(clap_plugin_t, init, 16);
KT_CLAP_OFFSET(clap_plugin_t, destroy, 24);
KT_CLAP_OFFSET(clap_plugin_t, activate, 32);
KT_CLAP_OFFSET(clap_plugin_t, deactivate, 40);
KT_CLAP_OFFSET(clap_plugin_t, start_processing, 48);
KT_CLAP_OFFSET(clap_plugin_t, stop_processing, 56);
KT_CLAP_OFFSET(clap_plugin_t, reset, 64);
KT_CLAP_OFFSET(clap_plugin_t, process, 72);
KT_CLAP_OFFSET(clap_plugin_t, get_extension, 80);
KT_CLAP_OFFSET(clap_plugin_t, on_main_thread, 88);

/** Filled by the host. get_extension and the three requests are thread-safe. */
typedef struct clap_host {
    clap_version_t clap_version;
    void* host_data;
    const char* name; // mandatory
    const char* vendor;
    const char* url;
    const char* version; // mandatory
    const void* (*get_extension)(const struct clap_host* host, const char* extension_id);
    void (*request_restart)(const struct clap_host* host);
    void (*request_process)(const struct clap_host* host);
    void (*request_callback)(const struct clap_host* host);
} clap_host_t;
KT_CLAP_SIZE(clap_host_t, 88);
KT_CLAP_OFFSET(clap_host_t, clap_version, 0);
KT_CLAP_OFFSET(clap_host_t, host_data, 16);
KT_CLAP_OFFSET(clap_host_t, name, 24);
KT_CLAP_OFFSET(clap_host_t, vendor, 32);
KT_CLAP_OFFSET(clap_host_t, url, 40);
KT_CLAP_OFFSET(clap_host_t, version, 48);
KT_CLAP_OFFSET(clap_host_t, get_extension, 56);
KT_CLAP_OFFSET(clap_host_t, request_restart, 64);
KT_CLAP_OFFSET(clap_host_t, request_process, 72);
KT_CLAP_OFFSET(clap_host_t, request_callback, 80);

// ---------------------------------------------------------------- events

typedef struct clap_event_header {
    uint32_t size; // of the whole event, header included
    uint32_t time; // sample offset in the block
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
} clap_event_header_t;
KT_CLAP_SIZE(clap_event_header_t, 16);
KT_CLAP_ALIGN(clap_event_header_t, 4);
KT_CLAP_OFFSET(clap_event_header_t, size, 0);
KT_CLAP_OFFSET(clap_event_header_t, time, 4);
KT_CLAP_OFFSET(clap_event_header_t, space_id, 8);
KT_CLAP_OFFSET(clap_event_header_t, type, 10);
KT_CLAP_OFFSET(clap_event_header_t, flags, 12);

enum { CLAP_CORE_EVENT_SPACE_ID = 0 };
enum { CLAP_EVENT_IS_LIVE = 1 << 0, CLAP_EVENT_DONT_RECORD = 1 << 1 };

enum {
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

/** Note on, off, choke and end (note end goes from plug-in to host). −1 in the id, port, channel or key is
    a wildcard; a note on with velocity 0 is a real note on. */
typedef struct clap_event_note {
    clap_event_header_t header;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double velocity;
} clap_event_note_t;
KT_CLAP_SIZE(clap_event_note_t, 40);
KT_CLAP_OFFSET(clap_event_note_t, header, 0);
KT_CLAP_OFFSET(clap_event_note_t, note_id, 16);
KT_CLAP_OFFSET(clap_event_note_t, port_index, 20);
KT_CLAP_OFFSET(clap_event_note_t, channel, 22);
KT_CLAP_OFFSET(clap_event_note_t, key, 24);
KT_CLAP_OFFSET(clap_event_note_t, velocity, 32);

enum {
    CLAP_NOTE_EXPRESSION_VOLUME = 0, // 0 < x <= 4, plain = 20 log(x)
    CLAP_NOTE_EXPRESSION_PAN = 1, // 0 left, 0.5 centre, 1 right
    CLAP_NOTE_EXPRESSION_TUNING = 2, // semitones, -120 … 120
    CLAP_NOTE_EXPRESSION_VIBRATO = 3, // 0 … 1 from here on
    CLAP_NOTE_EXPRESSION_EXPRESSION = 4,
    CLAP_NOTE_EXPRESSION_BRIGHTNESS = 5,
    CLAP_NOTE_EXPRESSION_PRESSURE = 6,
};
typedef int32_t clap_note_expression;

typedef struct clap_event_note_expression {
    clap_event_header_t header;
    clap_note_expression expression_id;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
} clap_event_note_expression_t;
KT_CLAP_SIZE(clap_event_note_expression_t, 40);
KT_CLAP_OFFSET(clap_event_note_expression_t, expression_id, 16);
KT_CLAP_OFFSET(clap_event_note_expression_t, note_id, 20);
KT_CLAP_OFFSET(clap_event_note_expression_t, port_index, 24);
KT_CLAP_OFFSET(clap_event_note_expression_t, channel, 26);
KT_CLAP_OFFSET(clap_event_note_expression_t, key, 28);
KT_CLAP_OFFSET(clap_event_note_expression_t, value, 32);

/** A plain parameter value; the cookie is the one from clap_param_info, or null (which must be accepted). */
typedef struct clap_event_param_value {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
} clap_event_param_value_t;
KT_CLAP_SIZE(clap_event_param_value_t, 56);
KT_CLAP_OFFSET(clap_event_param_value_t, param_id, 16);
KT_CLAP_OFFSET(clap_event_param_value_t, cookie, 24);
KT_CLAP_OFFSET(clap_event_param_value_t, note_id, 32);
KT_CLAP_OFFSET(clap_event_param_value_t, port_index, 36);
KT_CLAP_OFFSET(clap_event_param_value_t, channel, 38);
KT_CLAP_OFFSET(clap_event_param_value_t, key, 40);
KT_CLAP_OFFSET(clap_event_param_value_t, value, 48);

typedef struct clap_event_param_mod {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
} clap_event_param_mod_t;
KT_CLAP_SIZE(clap_event_param_mod_t, 56);
KT_CLAP_OFFSET(clap_event_param_mod_t, param_id, 16);
KT_CLAP_OFFSET(clap_event_param_mod_t, cookie, 24);
KT_CLAP_OFFSET(clap_event_param_mod_t, note_id, 32);
KT_CLAP_OFFSET(clap_event_param_mod_t, port_index, 36);
KT_CLAP_OFFSET(clap_event_param_mod_t, channel, 38);
KT_CLAP_OFFSET(clap_event_param_mod_t, key, 40);
KT_CLAP_OFFSET(clap_event_param_mod_t, amount, 48);

typedef struct clap_event_param_gesture {
    clap_event_header_t header;
    clap_id param_id;
} clap_event_param_gesture_t;
KT_CLAP_SIZE(clap_event_param_gesture_t, 20);
KT_CLAP_ALIGN(clap_event_param_gesture_t, 4);
KT_CLAP_OFFSET(clap_event_param_gesture_t, param_id, 16);

enum {
    CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7,
};

/** Beat and seconds positions are fixed point: value = round(x · 2^31). */
typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
#define CLAP_BEATTIME_FACTOR (((int64_t)1) << 31)
#define CLAP_SECTIME_FACTOR (((int64_t)1) << 31)

typedef struct clap_event_transport {
    clap_event_header_t header;
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo; // beats per minute
    double tempo_inc; // per sample, until the next transport event
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
} clap_event_transport_t;
KT_CLAP_SIZE(clap_event_transport_t, 104);
KT_CLAP_OFFSET(clap_event_transport_t, flags, 16);
KT_CLAP_OFFSET(clap_event_transport_t, song_pos_beats, 24);
KT_CLAP_OFFSET(clap_event_transport_t, song_pos_seconds, 32);
KT_CLAP_OFFSET(clap_event_transport_t, tempo, 40);
KT_CLAP_OFFSET(clap_event_transport_t, tempo_inc, 48);
KT_CLAP_OFFSET(clap_event_transport_t, loop_start_beats, 56);
KT_CLAP_OFFSET(clap_event_transport_t, loop_end_beats, 64);
KT_CLAP_OFFSET(clap_event_transport_t, loop_start_seconds, 72);
KT_CLAP_OFFSET(clap_event_transport_t, loop_end_seconds, 80);
KT_CLAP_OFFSET(clap_event_transport_t, bar_start, 88);
KT_CLAP_OFFSET(clap_event_transport_t, bar_number, 96);
KT_CLAP_OFFSET(clap_event_transport_t, tsig_num, 100);
KT_CLAP_OFFSET(clap_event_transport_t, tsig_denom, 102);

typedef struct clap_event_midi {
    clap_event_header_t header;
    uint16_t port_index;
    uint8_t data[3];
} clap_event_midi_t;
KT_CLAP_SIZE(clap_event_midi_t, 24);
KT_CLAP_ALIGN(clap_event_midi_t, 4);
KT_CLAP_OFFSET(clap_event_midi_t, port_index, 16);
KT_CLAP_OFFSET(clap_event_midi_t, data, 18);

/** The buffer lives only during the call that hands the event over. */
typedef struct clap_event_midi_sysex {
    clap_event_header_t header;
    uint16_t port_index;
    const uint8_t* buffer;
    uint32_t size;
} clap_event_midi_sysex_t;
KT_CLAP_SIZE(clap_event_midi_sysex_t, 40);
KT_CLAP_OFFSET(clap_event_midi_sysex_t, port_index, 16);
KT_CLAP_OFFSET(clap_event_midi_sysex_t, buffer, 24);
KT_CLAP_OFFSET(clap_event_midi_sysex_t, size, 32);

typedef struct clap_event_midi2 {
    clap_event_header_t header;
    uint16_t port_index;
    uint32_t data[4];
} clap_event_midi2_t;
KT_CLAP_SIZE(clap_event_midi2_t, 36);
KT_CLAP_ALIGN(clap_event_midi2_t, 4);
KT_CLAP_OFFSET(clap_event_midi2_t, port_index, 16);
KT_CLAP_OFFSET(clap_event_midi2_t, data, 20);

/** The host's input events of one block, sorted by time; each event is owned by the list. */
typedef struct clap_input_events {
    void* ctx;
    uint32_t (*size)(const struct clap_input_events* list);
    const clap_event_header_t* (*get)(const struct clap_input_events* list, uint32_t index);
} clap_input_events_t;
KT_CLAP_SIZE(clap_input_events_t, 24);
KT_CLAP_OFFSET(clap_input_events_t, ctx, 0);
KT_CLAP_OFFSET(clap_input_events_t, size, 8);
KT_CLAP_OFFSET(clap_input_events_t, get, 16);

/** The plug-in's output events, pushed in time order; the host copies each one. */
typedef struct clap_output_events {
    void* ctx;
    bool (*try_push)(const struct clap_output_events* list, const clap_event_header_t* event);
} clap_output_events_t;
KT_CLAP_SIZE(clap_output_events_t, 16);
KT_CLAP_OFFSET(clap_output_events_t, ctx, 0);
KT_CLAP_OFFSET(clap_output_events_t, try_push, 8);

// ---------------------------------------------------------------- processing

typedef struct clap_audio_buffer {
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask; // bit n: channel n holds one value throughout (a hint)
} clap_audio_buffer_t;
KT_CLAP_SIZE(clap_audio_buffer_t, 32);
KT_CLAP_OFFSET(clap_audio_buffer_t, data32, 0);
KT_CLAP_OFFSET(clap_audio_buffer_t, data64, 8);
KT_CLAP_OFFSET(clap_audio_buffer_t, channel_count, 16);
KT_CLAP_OFFSET(clap_audio_buffer_t, latency, 20);
KT_CLAP_OFFSET(clap_audio_buffer_t, constant_mask, 24);

/** Everything one process call gets; every pointer in it is valid only during that call. */
typedef struct clap_process {
    int64_t steady_time; // -1 when unavailable
    uint32_t frames_count;
    const clap_event_transport_t* transport; // null: free-running host without transport
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
} clap_process_t;
KT_CLAP_SIZE(clap_process_t, 64);
KT_CLAP_OFFSET(clap_process_t, steady_time, 0);
KT_CLAP_OFFSET(clap_process_t, frames_count, 8);
KT_CLAP_OFFSET(clap_process_t, transport, 16);
KT_CLAP_OFFSET(clap_process_t, audio_inputs, 24);
KT_CLAP_OFFSET(clap_process_t, audio_outputs, 32);
KT_CLAP_OFFSET(clap_process_t, audio_inputs_count, 40);
KT_CLAP_OFFSET(clap_process_t, audio_outputs_count, 44);
KT_CLAP_OFFSET(clap_process_t, in_events, 48);
KT_CLAP_OFFSET(clap_process_t, out_events, 56);

// ---------------------------------------------------------------- state streams

/** read answers the bytes read, 0 at the end, -1 on error; it may deliver fewer bytes than asked. */
typedef struct clap_istream {
    void* ctx;
    int64_t (*read)(const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream_t;
KT_CLAP_SIZE(clap_istream_t, 16);
KT_CLAP_OFFSET(clap_istream_t, ctx, 0);
KT_CLAP_OFFSET(clap_istream_t, read, 8);

/** write answers the bytes written or -1 on error; it may take fewer bytes than offered. */
typedef struct clap_ostream {
    void* ctx;
    int64_t (*write)(const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream_t;
KT_CLAP_SIZE(clap_ostream_t, 16);
KT_CLAP_OFFSET(clap_ostream_t, ctx, 0);
KT_CLAP_OFFSET(clap_ostream_t, write, 8);

#ifdef __cplusplus
}
#endif
