#pragma once
// The entry points the plug-in module exports to an AAX host (C linkage) and
// the host library's side of them. The module defines each entry as a call of
// the library function of the same name, handing it the plug-in's description
// procedure; everything else a host needs it finds in the descriptions.

#include "AAX.h"

class AAX_ICollection;

/** The plug-in's description procedure, called during registration. */
using AAX_DescribeProc = AAX_Result (*)(AAX_ICollection* collection);

/** The version of this platform model. */
inline constexpr uint64_t AAX_kSDKVersion = 0x0002000500000000ULL;

extern "C" {
/** Describes the plug-in into the host's collection. [main] */
AAX_Result ACFRegisterPlugin(AAX_ICollection* collection);
/** Registers one component; the model has none beyond the descriptions. [main] */
AAX_Result ACFRegisterComponent(AAX_ICollection* collection, uint32_t index);
/** A creation procedure of an effect: looked up in a described collection by effect id and procedure id. [main] */
AAX_Result ACFGetClassFactory(AAX_ICollection* collection, const char* effectID, AAX_CTypeID procID, void** proc);
/** 0 when the module may be unloaded (no object of it lives), else 1. [main] */
AAX_Result ACFCanUnloadNow();
AAX_Result ACFStartup();
AAX_Result ACFShutdown();
AAX_Result ACFGetSDKVersion(uint64_t* version);
}

namespace AAX_Library {
AAX_Result registerPlugin(AAX_ICollection* collection, AAX_DescribeProc describe);
AAX_Result registerComponent(AAX_ICollection* collection, uint32_t index);
AAX_Result getClassFactory(AAX_ICollection* collection, const char* effectID, AAX_CTypeID procID, void** proc);
/** liveObjects: the plug-in's count of objects still alive. */
AAX_Result canUnloadNow(int liveObjects);
AAX_Result startup();
AAX_Result shutdown();
AAX_Result getSDKVersion(uint64_t* version);
/** True between startup and shutdown. */
bool isStarted();
} // namespace AAX_Library
