// The CLAP plug-in's saved state and host preset loads.
#include "KT_CLAP_Plugin.h"

bool KT_CLAP_Plugin::stateSave(const clap_ostream_t*) { return false; }

bool KT_CLAP_Plugin::stateLoad(const clap_istream_t*) { return false; }

bool KT_CLAP_Plugin::presetLoadFromLocation(uint32_t, const char*, const char*) { return false; }
