/*
 * Holds one list of type names and the row type that the list is expanded into. Each includer
 * passes its own macro as X, which turns a type name into a row of name, size and alignment:
 * clap_layout_c.c measures with _Alignof, test_ClapLayout.cpp with alignof. Both tables therefore
 * have the same rows in the same order, and the test walks them by one index until it meets the
 * null name. A record without an X line is compared by neither side, so a new declaration has to
 * be added here too.
 */
#pragma once
// Every record of our CLAP declarations, for comparing what a C compiler and
// the C++ compiler make of them.

#define KT_CLAP_RECORDS(X) \
    X(clap_version_t) \
    X(clap_plugin_entry_t) \
    X(clap_plugin_descriptor_t) \
    X(clap_plugin_factory_t) \
    X(clap_plugin_t) \
    X(clap_host_t) \
    X(clap_event_header_t) \
    X(clap_event_note_t) \
    X(clap_event_note_expression_t) \
    X(clap_event_param_value_t) \
    X(clap_event_param_mod_t) \
    X(clap_event_param_gesture_t) \
    X(clap_event_transport_t) \
    X(clap_event_midi_t) \
    X(clap_event_midi_sysex_t) \
    X(clap_event_midi2_t) \
    X(clap_input_events_t) \
    X(clap_output_events_t) \
    X(clap_audio_buffer_t) \
    X(clap_process_t) \
    X(clap_istream_t) \
    X(clap_ostream_t) \
    X(clap_plugin_state_t) \
    X(clap_host_state_t) \
    X(clap_plugin_preset_load_t) \
    X(clap_host_preset_load_t) \
    X(clap_plugin_render_t) \
    X(clap_plugin_latency_t) \
    X(clap_host_latency_t) \
    X(clap_plugin_tail_t) \
    X(clap_host_tail_t) \
    X(clap_audio_port_info_t) \
    X(clap_plugin_audio_ports_t) \
    X(clap_host_audio_ports_t) \
    X(clap_audio_ports_config_t) \
    X(clap_plugin_audio_ports_config_t) \
    X(clap_host_audio_ports_config_t) \
    X(clap_audio_port_configuration_request_t) \
    X(clap_plugin_configurable_audio_ports_t) \
    X(clap_ambisonic_config_t) \
    X(clap_plugin_audio_ports_activation_t) \
    X(clap_param_info_t) \
    X(clap_plugin_params_t) \
    X(clap_host_params_t) \
    X(clap_remote_controls_page_t) \
    X(clap_plugin_remote_controls_t) \
    X(clap_host_remote_controls_t) \
    X(clap_note_port_info_t) \
    X(clap_plugin_note_ports_t) \
    X(clap_host_note_ports_t) \
    X(clap_plugin_thread_pool_t) \
    X(clap_host_thread_pool_t) \
    X(clap_voice_info_t) \
    X(clap_plugin_voice_info_t) \
    X(clap_host_voice_info_t) \
    X(clap_host_log_t) \
    X(clap_host_thread_check_t) \
    X(clap_window_t) \
    X(clap_gui_resize_hints_t) \
    X(clap_plugin_gui_t) \
    X(clap_host_gui_t) \
    X(clap_plugin_timer_support_t) \
    X(clap_host_timer_support_t) \
    X(clap_plugin_posix_fd_support_t) \
    X(clap_host_posix_fd_support_t) \
    X(clap_universal_plugin_id_t) \
    X(clap_plugin_state_converter_descriptor_t) \
    X(clap_plugin_state_converter_t) \
    X(clap_plugin_state_converter_factory_t) \
    X(clap_preset_discovery_filetype_t) \
    X(clap_preset_discovery_location_t) \
    X(clap_preset_discovery_soundpack_t) \
    X(clap_preset_discovery_metadata_receiver_t) \
    X(clap_preset_discovery_indexer_t) \
    X(clap_preset_discovery_provider_descriptor_t) \
    X(clap_preset_discovery_provider_t) \
    X(clap_preset_discovery_factory_t) \
    X(clap_plugin_info_as_vst3_t) \
    X(clap_plugin_factory_as_vst3_t) \
    X(clap_plugin_as_vst3_t) \
    X(clap_plugin_info_as_auv2_t) \
    X(clap_plugin_factory_as_auv2_t)

// Kept to plain C, because a C source defines an array of it that a C++ source reads. There is no
// typedef, so C code has to write the struct keyword.
struct KtClapLayoutEntry {
    // The type name as spelled in the list, made with #T. Null marks the closing row, where the
    // test's loop stops.
    const char* name;
    // Filled from sizeof, which yields a size_t; the braces in the C++ table accept that even
    // where unsigned long is narrower, since the sizes are constants that fit.
    unsigned long size;
    unsigned long align;
};
