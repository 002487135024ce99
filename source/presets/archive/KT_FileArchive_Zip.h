#pragma once
// What the zip reader and writer share inside the layer.
#include "KT_FileArchive.h"

typedef struct zip zip_t;

namespace KT_FileArchive::ZIP {

/** The libzip archive behind a handle. */
zip_t* zipOf(Handle* handle);
/** zip_close; on success the handle becomes null, on failure it stays open (logged). */
bool closeArchive(Handle*& handle, const boost::filesystem::path& path);

} // namespace KT_FileArchive::ZIP
