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

/** The machine-wide and the user's folder of one kind of files, as domainFolders found them. */
struct DomainFolders {
    std::optional<boost::filesystem::path> machine; // the machine-wide folder, when there is one
    std::optional<boost::filesystem::path> user;    // the user's folder, when there is one
    bool machineWritable = false;                   // the machine-wide folder exists and this account may write it

    /** Where new files go: the machine-wide folder when it can be written, else the user's. Empty when neither. */
    std::optional<boost::filesystem::path> writable() const { return machineWritable ? machine : user; }
    /** Where files are read from: the folder new files go to, else a machine-wide folder that only an
        administrator may write. */
    std::optional<boost::filesystem::path> readable() const { return writable() ? writable() : machine; }
};

/** Log texts of domainFolders: `missing` says there is no machine-wide folder, `used` (with "{}" for the
    user's folder) follows the reason the user's is used, `lost` says the user's cannot be made either. */
struct DomainFolderTexts {
    const char* missing;
    const char* used;
    const char* lost;
};

/** How find (domain, creation mode) gives a folder: domain 1 machine-wide, 0 the user's. */
using DomainFolderLookup = std::optional<boost::filesystem::path> (*)(int domain, int mode, const void* context);

/** The machine-wide folder (looked up with machineMode) and the user's (only when it exists) of one kind of files.
    When the machine-wide one is missing or cannot be written, the user's is missing too and makeUser is set, the
    user's folder is made, with a log line giving the reason; failing that, an error. [main] */
DomainFolders domainFolders(DomainFolderLookup find, const void* context, int machineMode, bool makeUser,
                            const DomainFolderTexts& texts);

/** The "MIDI Programs" folder beside the product's presets in a domain (the lookup of kind 24, which always takes
    the machine-wide domain, in the given one). [any] Empty when not available. */
std::optional<boost::filesystem::path> midiProgramsDirectory(int domain, const std::string& manufacturer,
                                                             const std::string& product, const std::string& subProduct,
                                                             int mode);

/** The "MIDI Programs" folders: the machine-wide one where this account may write it (made when makeUser is set
    and it is missing, as the other data folders are), else the user's, made when makeUser is set, with a log line.
    [main] */
DomainFolders midiProgramsFolders(const std::string& manufacturer, const std::string& product,
                                  const std::string& subProduct, bool makeUser);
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
