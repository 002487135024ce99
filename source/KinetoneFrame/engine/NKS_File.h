#pragma once
// The least reading of NKS sound files that the engine's preset loader needs.
// An NKS file is a RIFF file of form 'NIKS' (little-endian sizes, chunks padded
// to even lengths) that holds at least the chunks 'NISI' (descriptive info),
// 'NICA' (controller assignments), 'PLID' (plug-in identity) and 'PCHK' (a
// 4-byte version word and then the plug-in's own state). Only the state is
// kept; the other chunks are checked for presence.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

/** What an NKS file gave: the plug-in's state bytes and the version word before them. */
struct NKS_Data {
    std::vector<uint8_t> pluginState;
    uint32_t pluginStateVersion = 0;
};

/** A file that is not a sound NKS file, or a broken one. */
class NKS_FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NKS_File {
public:
    /** A view of the bytes (not copied; they must outlive the view) bound to data. [any] Throws
        NKS_FormatException when they are no RIFF file of form 'NIKS'. */
    NKS_File(NKS_Data& data, const uint8_t* bytes, size_t size);

    /** Reads the chunks into the data. [any] Throws NKS_FormatException "Broken NKS file (missing NISI chunk)"
        (likewise NICA, PLID, PCHK) when a chunk is missing, and for a chunk that runs past the end. */
    void read();

private:
    NKS_Data& mData;
    const uint8_t* mBytes;
    size_t mSize;
};
