#pragma once
// The smallest CLAP host the wrapper target and the seed writer drive the plug-in through.
#include "ClapExtensions.h"

namespace kt_fuzz {

/** A CLAP host without extensions: the plug-in must get by with the core calls. */
inline const clap_host_t* clapHost()
{
    static const clap_host_t host = [] {
        clap_host_t h {};
        h.clap_version = CLAP_VERSION_INIT;
        h.name = "Fuzz Host";
        h.vendor = "fuzz";
        h.url = "";
        h.version = "1.0";
        h.get_extension = [](const clap_host_t*, const char*) -> const void* { return nullptr; };
        h.request_restart = [](const clap_host_t*) {};
        h.request_process = [](const clap_host_t*) {};
        h.request_callback = [](const clap_host_t*) {};
        return h;
    }();
    return &host;
}

} // namespace kt_fuzz
