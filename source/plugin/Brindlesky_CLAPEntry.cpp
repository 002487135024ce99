// The CLAP entry point of the plug-in module: the one data symbol CLAP hosts
// look up, filled with the CLAP wrapper's entry functions.
#include "KT_CLAP_Entry.h"

extern "C" {

// Declared extern first: a const object would otherwise have internal linkage.
extern __attribute__((visibility("default"))) const clap_plugin_entry_t clap_entry;

const clap_plugin_entry_t clap_entry
    = { CLAP_VERSION_INIT, KT_CLAP::entryInit, KT_CLAP::entryDeinit, KT_CLAP::entryGetFactory };

} // extern "C"
