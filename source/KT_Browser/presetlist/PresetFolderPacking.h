#pragma once
// A browser folder packed as a zip archive: a directory entry for the folder
// and every folder below it, each holding its folder's preset files. Folder
// and file names come from disk, archives and preset texts, so every name is
// made one safe file-name component first. Main thread.

#include <string>

class PresetFolder;

namespace PresetFolderPacking {

/** One file-name component from outside text: refused characters (also "/" and "\") as spaces, a leading "."
    as "_", trimmed, "folder" when nothing is left; never a path element "..". [any] */
std::string cleanName(const std::string& name);

/** Packs the folder into destination/<its export name>.zip, or the first free "<name> 2.zip", ... The archive's
    path; empty, logged, when it could not be written completely (a partial archive is removed). [main] */
std::string packFolder(PresetFolder& folder, const std::string& destination);
/** As above, the archive named after the given stem (cleaned first). [main] */
std::string packFolder(PresetFolder& folder, const std::string& destination, const std::string& archiveStem);

} // namespace PresetFolderPacking
