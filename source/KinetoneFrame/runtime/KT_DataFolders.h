#pragma once
// The one lookup for every folder the system keeps files in: a folder kind,
// a domain (0 user, 1 machine, 2 network) and up to three names
// (manufacturer, main product, sub product) give an absolute path.
#include <boost/filesystem/path.hpp>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

/** Creation modes of the lookup. */
enum : int {
    kFolderCreate = 0,     // create missing folders (every value but 1 and 2 does this)
    kFolderMustExist = 1,  // accept only folders that exist
    kFolderComposeOnly = 2 // the composed path, whether it exists or not
};

/** The folder of a kind (0 to 25, see docs/architecture.md) in a domain for the three names, creating and repairing folders per mode. [any] Empty when the folder is not available; a name holding "/" or being "." or ".." gives empty, logged. */
std::optional<boost::filesystem::path> SFindDirectory(int kind, int domain, const std::string& manufacturer,
                                                      const std::string& product, const std::string& subProduct, int mode);

/** The folder of one module of the product (the "Tuning" module: the manufacturer's tuning folder). [any] Empty when not available. */
std::optional<boost::filesystem::path> SFindModuleDirectory(int domain, const std::string& manufacturer, const std::string& product,
                                                            const std::string& subProduct, const std::string& module, int mode);

namespace KT_DataFolders {
/** A zero-terminated name cell of at most 32 bytes as text. */
inline std::string nameCell(const char* cell)
{
    return std::string(cell, strnlen(cell, 32));
}

/** The folders an installation may have put the product's data into (skin, locale archives, tag vocabulary), in the
    order they are searched: the user's product folder (kind 0 of the user domain), the product folder in each
    machine-wide data folder, then the plug-in bundle's "Contents/Resources". Only folders that exist, each once;
    nothing is created. [any] Empty for names that are no path components (logged). */
std::vector<boost::filesystem::path> installedDataFolders(const std::string& manufacturer, const std::string& product);

/** The first installed data folder holding `relative` (a file or folder path below it). [any] Empty when none does. */
std::optional<boost::filesystem::path> findInstalledData(const std::string& manufacturer, const std::string& product,
                                                         const boost::filesystem::path& relative);

/** The folder of a kind in the machine-wide domain, created when missing; when that folder cannot be made or
    written, the user's folder of the same kind, with a log line saying so. [main] Empty when neither is
    available. */
std::optional<boost::filesystem::path> writableProductDirectory(int kind, const std::string& manufacturer,
                                                                const std::string& product, const std::string& subProduct);
} // namespace KT_DataFolders

/** SFindDirectory with the names of a process description (its manufacturer, main and sub cells), or three empty names without one. [any] Empty when the folder is not available. */
template <class Description>
std::optional<boost::filesystem::path> SFindProductDirectory(int kind, int domain, const Description* description, int mode)
{
    if (!description)
        return SFindDirectory(kind, domain, std::string(), std::string(), std::string(), mode);
    return SFindDirectory(kind, domain, KT_DataFolders::nameCell(description->manufacturer),
                          KT_DataFolders::nameCell(description->main), KT_DataFolders::nameCell(description->sub), mode);
}

inline std::optional<boost::filesystem::path> SFindProductDirectory(int kind, int domain, std::nullptr_t, int mode)
{
    return SFindDirectory(kind, domain, std::string(), std::string(), std::string(), mode);
}

namespace KT_STD {
/** The folder for temporary files: "/tmp". [any] */
std::string getTempFolder();
} // namespace KT_STD
