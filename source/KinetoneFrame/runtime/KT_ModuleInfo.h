#pragma once
// The per-module information record: one per module in the engine's module
// list (each module fills its own on message 10), read by wrappers, value
// converters and the editor through the parameter provider. Out-of-process
// editors receive whole tables of it, so its layout is fixed to the byte.

#include <cstddef>
#include <cstdint>

struct KT_ModuleInfo {
    char shortNames[32]; // the short name, or several zero-separated names closed by an empty one
    char displayName[24];
    int32_t moduleIndex;
    int32_t circuitIndex;
    int32_t reserved; // always -1
    uint8_t hasAlternatives;
    uint8_t hasParameters;
    uint8_t padding[2];
};
static_assert(sizeof(KT_ModuleInfo) == 72);
static_assert(offsetof(KT_ModuleInfo, shortNames) == 0);
static_assert(offsetof(KT_ModuleInfo, displayName) == 32);
static_assert(offsetof(KT_ModuleInfo, moduleIndex) == 56);
static_assert(offsetof(KT_ModuleInfo, circuitIndex) == 60);
static_assert(offsetof(KT_ModuleInfo, reserved) == 64);
static_assert(offsetof(KT_ModuleInfo, hasAlternatives) == 68);
static_assert(offsetof(KT_ModuleInfo, hasParameters) == 69);
