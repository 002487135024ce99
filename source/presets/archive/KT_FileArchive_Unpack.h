#pragma once
// Unpacking one archive on the calling thread, and the test for a separate
// NKS-previews archive.
#include <boost/filesystem/path.hpp>
#include <string>

namespace KT_FileArchive {

class Reader;

/** Writes every entry of an archive (or copies a folder) below destination, leaving out "__MACOSX" and hidden entries;
    entries whose names may not be written are refused and logged, the others go on. [any]
    False when something could not be written; what was written stays. Never throws. */
bool unpackSynced(const boost::filesystem::path& source, const boost::filesystem::path& destination, bool overwrite);

/** Whether a loaded reader is the NKS-previews archive "<product>_NKS_Previews.zip" holding only ".previews" entries. [any] */
bool isNksPreviewsArchiveFor(const Reader& reader, const std::string& product);

} // namespace KT_FileArchive
