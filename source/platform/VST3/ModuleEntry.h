#pragma once
// The exported entry points of a VST 3 module on Linux. Hosts dlopen the
// module, call ModuleEntry with the dlopen handle, then GetPluginFactory (one
// reference per call), and ModuleExit once before dlclose. The module defines
// the three functions (C linkage, default visibility); the counting of nested
// entries and the module handle live here.
#include "IPluginFactory.h"

#define VST3_EXPORT __attribute__((visibility("default")))

extern "C" {
/** Called right after dlopen; false makes the host give up the module. [main] */
VST3_EXPORT bool ModuleEntry(void* sharedLibraryHandle);
/** Called once before dlclose. [main] */
VST3_EXPORT bool ModuleExit();
/** The module's factory, with one reference for the caller. [main] */
VST3_EXPORT Steinberg::IPluginFactory* GetPluginFactory();
}

namespace Steinberg {

/** Counts an entry; the first one records the handle and runs onFirstEntry (its answer is the result). [main] */
bool moduleEnter(void* sharedLibraryHandle, bool (*onFirstEntry)(void* handle));
/** Counts an exit; the one matching the first entry runs onLastExit and forgets the handle. False without a
    matching entry. [main] */
bool moduleLeave(bool (*onLastExit)());
/** The handle given to the first ModuleEntry, null outside entry and exit. [any] */
void* moduleHandle();

} // namespace Steinberg
