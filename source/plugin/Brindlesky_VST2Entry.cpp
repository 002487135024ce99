// The VST 2 entry points of the plug-in module. Linux hosts look for
// VSTPluginMain or, the older ones, main; both build one effect per call.
#include "KT_VST_edit.h"

#define VST2_EXPORT __attribute__((visibility("default")))

extern "C" {

VST2_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) { return KT_VST_pluginMain(audioMaster); }

VST2_EXPORT AEffect* VSTPluginMain16742(audioMasterCallback audioMaster) { return KT_VST_pluginMain(audioMaster); }

// C++ keeps the name main for programs, so this entry gets its symbol name from a label.
VST2_EXPORT AEffect* VSTPluginMainLegacy(audioMasterCallback audioMaster) __asm__("main");
AEffect* VSTPluginMainLegacy(audioMasterCallback audioMaster) { return KT_VST_pluginMain(audioMaster); }

} // extern "C"
