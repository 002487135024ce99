#pragma once
// An NKS sound file (".nksf", ".nksfx"): a RIFF file of form 'NIKS' whose
// chunks 'NISI', 'NICA' and 'PLID' hold a 32-bit little-endian version word and
// the message-pack map of the chunk of the same name, and whose chunk 'PCHK'
// holds a version word and the plug-in's state. NKS_File binds an open RIFF
// file to an NKS_Data and moves the contents between them. The RIFF container
// is libgig's; its errors never leave this layer as they are: reading turns them
// into FormatException, writing into KT_Exception.

#include "NKS_Chunks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace RIFF {
class File;
}

/** Owns a RIFF file made by NKS_File::createRiff or opened by NKS_File::openRiff. */
struct NKS_RiffDeleter {
    void operator()(RIFF::File* file) const;
};
using NKS_RiffFile = std::unique_ptr<RIFF::File, NKS_RiffDeleter>;

class NKS_File {
public:
    /** Binds file and data (neither owned). NullPointerException for a null data (reported first) or file;
        FormatException "Not a NKS file" for another form type. [any] */
    NKS_File(RIFF::File* file, NKS_Data* data);
    virtual ~NKS_File();

    /** An empty RIFF file of form 'NIKS' in memory. [any] */
    static NKS_RiffFile createRiff();
    /** Opens the file at path once its layout has passed checkLayout (so the RIFF library only ever sees
        chunks that lie inside the file). FormatException for a file that cannot be read, is no RIFF file
        of form 'NIKS' or is broken. [any] */
    static NKS_RiffFile openRiff(const std::string& path);
    /** The bounded walk over a file's bytes: a RIFF header of form 'NIKS' whose size lies inside the file,
        then chunks that each lie wholly inside that size and leave no partial header at its end. Throws
        FormatException "Not a NKS file", "Broken NKS file (RIFF size runs past the end)" or "Broken NKS file
        (chunk runs past the end)". [any] */
    static void checkLayout(const uint8_t* bytes, size_t size);

    /** Appends 'NISI', 'NICA', 'PLID', 'PCHK' with 1-byte bodies where missing; present chunks stay where
        they are. NullPointerException, FormatException as the constructor. [any] */
    static void createMissingChunks(RIFF::File* file);

    /** Reads the four chunks into a copy of the bound data, which replaces the bound data only when all
        four were read: a failure leaves it as it was. FormatException "Broken NKS file (missing NISI
        chunk)" (likewise the others) or for a body shorter than its version word; the message-pack
        library's errors for a damaged map. [any] */
    void read();
    /** Packs the bound data into the four chunks and saves the file under path, replacing an existing file
        only once the new one is complete. FormatException for a missing chunk; the chunks' validation
        errors; KT_Exception when the file cannot be written (the old file then stays). [any] */
    void write(const std::string& path);

    /** The version words of 'NISI', 'NICA', 'PLID', 'PCHK' (1 until a file is read). */
    uint32_t chunkVersions[4] = { 1, 1, 1, 1 };

private:
    RIFF::File* riffFile;
    NKS_Data* data;
};
