#pragma once
// Reading and writing CLAP state streams. Hosts may move fewer bytes per call
// than asked (validators do so on purpose), and a faulty host may claim more:
// these helpers loop where needed and treat an impossible answer as an error.

#include "ClapCore.h"

namespace clap::helpers {

/** Writes all size bytes, calling the stream again with the rest until done. [the caller's thread] False
    when a write reports an error, takes no byte or claims more than offered (what went out stays out). */
bool writeAll(const clap_ostream_t* stream, const void* data, uint64_t size) noexcept;

/** Reads at most size bytes with one call. [the caller's thread] The bytes read, 0 at the end of the stream,
    −1 on an error or an answer above size. */
int64_t readSome(const clap_istream_t* stream, void* buffer, uint64_t size) noexcept;

} // namespace clap::helpers
