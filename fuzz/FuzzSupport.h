#pragma once
// What the fuzz targets of the engine and the wrappers share: the private home
// folder, one engaged product engine per process, and copies of an input.
#include "FuzzHome.h"

#include "Brindlesky_AudioMan.h"
#include "KT_FourCC.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace kt_fuzz {

/** One engaged product engine, made on first use and kept for the process. */
inline Brindlesky_AudioMan& engine()
{
    static Brindlesky_AudioMan* const made = [] {
        home();
        Brindlesky_registerDefinitions();
        auto* e = new Brindlesky_AudioMan(fourCC("yVrn"));
        e->setPluginAPI("VST3");
        e->setHostName("Fuzz Host");
        e->engage();
        return e;
    }();
    return *made;
}

/** The input as text (a std::string keeps a terminator behind it). */
inline std::string text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

/** The input in an exactly-sized heap block, so a read past its end is caught. */
inline std::vector<uint8_t> bytes(const uint8_t* data, size_t size)
{
    return std::vector<uint8_t>(data, data + size);
}

} // namespace kt_fuzz
