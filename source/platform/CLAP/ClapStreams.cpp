/*
 * Moves state bytes through a CLAP stream's callbacks, checking each answer against the size asked
 * for before using it.
 */
#include "ClapStreams.h"

namespace clap::helpers {

bool writeAll(const clap_ostream_t* stream, const void* data, uint64_t size) noexcept
{
    if (!stream || !stream->write)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint64_t done = 0;
    while (done < size) {
        const uint64_t rest = size - done;
        const int64_t written = stream->write(stream, bytes + done, rest);
        // Zero would leave done unchanged and loop forever; more than rest would push done past
        // size. With size 10, answers of 4 and 6 finish in two calls.
        if (written <= 0 || static_cast<uint64_t>(written) > rest)
            return false;
        done += static_cast<uint64_t>(written);
    }
    return true;
}

int64_t readSome(const clap_istream_t* stream, void* buffer, uint64_t size) noexcept
{
    if (!stream || !stream->read)
        return -1;
    const int64_t got = stream->read(stream, buffer, size);
    if (got < 0 || static_cast<uint64_t>(got) > size)
        return -1;
    return got;
}

} // namespace clap::helpers
