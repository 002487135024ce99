#pragma once
// The description of the running plug-in (names, buses, channels per bus,
// latency, editor and instrument flags, version). Wrappers read it from the
// engine and out-of-process editors receive it byte for byte, so its layout is
// fixed: 1240 bytes, every field at its own offset, the bytes between them
// copied along unread.

#include <cstddef>
#include <cstdint>

struct KT_ProcessDescription {
    static constexpr int kNameSize = 32;

    char name[kNameSize] = "KT_Plugin";
    char manufacturer[kNameSize] = "y-zo";
    char main[kNameSize] = "KT_PluginComponent";
    char sub[kNameSize] = "KT_Plugin"; // the product name; engage looks its definition record up by it
    // The module whose "Vers" parameter tells the editor which compatibility mode the engine runs in; empty
    // when the product has none.
    char versionObserver[kNameSize] {};
    uint8_t reserved0[824] {};
    uint32_t inputBusses = 1;
    uint32_t outputBusses = 1;
    uint32_t channelsPerBusMax = 2;
    uint32_t channelsPerBusMin = 2;
    uint32_t latencySamples = 16;
    uint8_t reserved1[208] {};
    bool editorEnabled = true;
    uint8_t reserved2[2] {};
    bool isSynth = false;
    bool hasModSources = false;
    bool prefixParameterNames = false;
    uint8_t reserved3[18] {};
    uint32_t Version = 0; // major in bits 16-23, minor in 8-15, patch in 0-7
};

static_assert(sizeof(KT_ProcessDescription) == 1240);
static_assert(offsetof(KT_ProcessDescription, name) == 0);
static_assert(offsetof(KT_ProcessDescription, manufacturer) == 32);
static_assert(offsetof(KT_ProcessDescription, main) == 64);
static_assert(offsetof(KT_ProcessDescription, sub) == 96);
static_assert(offsetof(KT_ProcessDescription, versionObserver) == 128);
static_assert(offsetof(KT_ProcessDescription, inputBusses) == 984);
static_assert(offsetof(KT_ProcessDescription, outputBusses) == 988);
static_assert(offsetof(KT_ProcessDescription, channelsPerBusMax) == 992);
static_assert(offsetof(KT_ProcessDescription, channelsPerBusMin) == 996);
static_assert(offsetof(KT_ProcessDescription, latencySamples) == 1000);
static_assert(offsetof(KT_ProcessDescription, editorEnabled) == 1212);
static_assert(offsetof(KT_ProcessDescription, isSynth) == 1215);
static_assert(offsetof(KT_ProcessDescription, hasModSources) == 1216);
static_assert(offsetof(KT_ProcessDescription, prefixParameterNames) == 1217);
static_assert(offsetof(KT_ProcessDescription, Version) == 1236);
