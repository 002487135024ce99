/*
 * Turns a numeric folder kind, a domain and up to three names into a folder path, which is looked
 * up, composed or created as the mode says. Names are checked first; then compose starts from a
 * system base folder and appends components, most of them through checkFolder, and a failure at
 * one level empties the whole result. On top of this, domainFolders weighs the machine-wide folder
 * against the user's, taking the lookup as a function and a context pointer. A separate search
 * lists the installed data folders in order of preference. Failures come back as an empty optional
 * or list, with exceptions in the main lookups caught and logged.
 */
#include "KT_DataFolders.h"

#include "KT_FileMessages.h"
#include "KT_FilesystemSupport.h"
#include "KT_MacUtils.h"
#include "PlatformFileManager.h"
#include "PlatformFolders.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

#include <unistd.h>

namespace fs = boost::filesystem;
using OptPath = std::optional<fs::path>;

namespace {

// Folder names, fixed for the life of the program.
const std::string kAudio = "Audio", kPresets = "Presets", kPlugIns = "Plug-Ins", kVST = "VST",
                  kComponents = "Components", kModules = "Modules", kTunefiles = "Tunefiles", kNKS = "NKS",
                  kCCMaps = "CCMaps", kMetaAssignment = "MetaAssignment", kPresetDatabase = "PresetDatabase",
                  kWavetables = "Wavetables", kSamples = "Samples", kPreviews = ".previews", kBackups = "Backups",
                  kReceipts = "Receipts", kThemes = "Themes", kLocale = "Locale", kMidiPrograms = "MIDI Programs",
                  kNativeInstruments = "Native Instruments", kServiceCenter = "Service Center";

using platform::SearchPathDirectory;

// Domain 0 is the user and 2 the network; any other number, not just 1, means the local machine.
// Only the first folder the system names is used.
OptPath baseFolder(SearchPathDirectory directory, int domain)
{
    const platform::SearchPathDomain d = domain == 0 ? platform::SearchPathDomain::User
                                         : domain == 2 ? platform::SearchPathDomain::Network
                                                       : platform::SearchPathDomain::Local;
    const auto found = platform::searchPathForDirectories(directory, d);
    if (found.empty())
        return std::nullopt;
    return fs::path(found.front());
}

// Names become path components: nothing may climb out of or jump past the data folders.
bool validName(const std::string& name)
{
    // An empty name passes, which kind 1 relies on: without a subproduct it falls back to the
    // product name.
    return name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// Gives the folder to go on with, which may differ from the path asked for when that path is a
// link. An existing item that is neither a folder nor a link to one fails in every mode, even when
// only composing.
OptPath checkFolder(const fs::path& path, int mode)
{
    boost::system::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    // A missing path and a failed status query both go on to the mode handling below.
    if (!ec && fs::exists(st)) {
        if (fs::is_directory(st)) {
            KT_FilesystemSupport::fixPermissions(path);
            return path;
        }
        // fs::status has already followed symbolic links, so this is for items the file system
        // does not itself treat as folders. The resolved target is returned so that further
        // components are appended to the real folder.
        bool isLink = false, isFolder = false;
        const OptPath target = resolveSystemLink(path, isLink, isFolder);
        if (target && isLink && isFolder) {
            KT_FilesystemSupport::fixPermissions(path);
            return target;
        }
        return std::nullopt;
    }
    if (mode == kFolderComposeOnly)
        return path;
    if (mode == kFolderMustExist)
        return std::nullopt;
    // Logs who owns the parent and its permissions before the attempt, so the log can explain a
    // creation that then fails.
    if (const auto attributes = platform::attributesOfItem(path.parent_path().string()))
        KT_STD::logMessage("file attributes for '{}': posix {} owner '{}' group '{}'", path.parent_path(),
                           attributes->posixPermissions, attributes->ownerAccountName,
                           attributes->groupOwnerAccountName);
    KT_STD::logMessage("Creating directories '{}'", path);
    // Makes missing parents as well, which covers components that plain() appended without a
    // check.
    fs::create_directories(path, ec);
    if (ec)
        return std::nullopt;
    KT_FilesystemSupport::fixPermissions(path);
    return path;
}

// One marked component: appended, then checked.
OptPath mark(const OptPath& base, const std::string& name, int mode)
{
    if (!base)
        return std::nullopt;
    return checkFolder(*base / name, mode);
}

// Appends without checking or creating, for the system's own folders in the middle of a path. If
// one is missing, the next mark() deals with it: it creates the whole chain or fails, according to
// the mode.
OptPath plain(const OptPath& base, const std::string& name)
{
    if (!base)
        return std::nullopt;
    return *base / name;
}

// Holds references to the caller's strings, so it must not outlive the call it is made for.
struct Names {
    const std::string &m, &p, &s;
};

// Maps a kind to its chain of components. Kind 2 in domain 0, for example, goes from the user's
// application support folder to manufacturer, product and "Modules", with a check at each of the
// three steps. In kFolderCreate mode the levels are thus made one by one, and each gets its
// permissions fixed.
OptPath compose(int kind, int domain, const Names& n, int mode)
{
    const auto as = [&](int d) { return baseFolder(SearchPathDirectory::ApplicationSupport, d); };
    const auto lib = [&](int d) { return baseFolder(SearchPathDirectory::Library, d); };
    const auto product = [&] { return mark(mark(as(domain), n.m, mode), n.p, mode); };
    switch (kind) {
    case 0: return product();
    case 1:
        // With manufacturer M, product P and no subproduct this is Audio/Presets/M/P under the
        // library folder; with subproduct S the last component is S instead of P.
        return mark(mark(mark(plain(lib(domain), kAudio), kPresets, mode), n.m, mode), n.s.empty() ? n.p : n.s, mode);
    case 2: return mark(product(), kModules, mode);
    case 3: return mark(mark(product(), kNKS, mode), n.s, mode);
    case 4: return mark(product(), kMetaAssignment, mode);
    case 5: return mark(mark(as(domain), n.m, mode), kTunefiles, mode);
    case 6: return mark(mark(as(domain), n.m, mode), kCCMaps, mode);
    // Kinds 7, 11, 13 and 17 return the system's folder as reported, without a check, so the mode
    // has no effect on them. Kinds 11, 13 and 17 also ignore the domain and use the user's.
    case 7: return lib(domain);
    case 8: return mark(as(domain), n.m, mode);
    case 9: return mark(plain(plain(lib(domain), kAudio), kPlugIns), kVST, mode);
    case 10: return mark(plain(plain(lib(domain), kAudio), kPlugIns), kComponents, mode);
    case 11: return baseFolder(SearchPathDirectory::Desktop, 0);
    case 12: return mark(mark(baseFolder(SearchPathDirectory::Documentation, domain), n.m, mode), n.p, mode);
    case 13: return baseFolder(SearchPathDirectory::Downloads, 0);
    case 14: return mark(product(), kPresetDatabase, mode);
    case 15: return mark(product(), kWavetables, mode);
    case 16: return mark(compose(3, domain, n, mode), kPreviews, mode);
    case 17: return lib(0);
    // Only looks: domain and mode are ignored, and nothing is created. These fs::exists calls can
    // throw, which the callers of compose catch.
    case 18: {
        const OptPath base = as(1);
        if (!base)
            return std::nullopt;
        const fs::path ni = *base / kNativeInstruments;
        if (!fs::exists(ni))
            return std::nullopt;
        const fs::path center = ni / kServiceCenter;
        if (!fs::exists(center))
            return std::nullopt;
        return center;
    }
    case 19: return mark(product(), kBackups, mode);
    case 20: return mark(product(), kReceipts, mode);
    case 22: return mark(mark(as(domain), n.m, mode), kThemes, mode);
    case 23: return mark(product(), kLocale, mode);
    // Fixed to the machine-wide presets folder whatever domain is passed; midiProgramsDirectory is
    // the variant that honours the domain.
    case 24: return mark(compose(1, 1, n, mode), kMidiPrograms, mode);
    case 25: return mark(product(), kSamples, mode);
    default: return std::nullopt; // 21 and everything outside the table
    }
}

bool checkNames(std::initializer_list<const std::string*> names)
{
    for (const std::string* name : names)
        if (!validName(*name)) {
            KT_STD::logMessage(KT_LogLevel::warning, "SFindDirectory: rejected folder name '{}'", *name);
            return false;
        }
    return true;
}

} // namespace

OptPath SFindDirectory(int kind, int domain, const std::string& manufacturer, const std::string& product,
                       const std::string& subProduct, int mode)
{
    try {
        if (kind < 0 || kind > 25 || kind == 21)
            return std::nullopt;
        // Must come before compose, which appends the names unchecked and may create folders from
        // them.
        if (!checkNames({&manufacturer, &product, &subProduct}))
            return std::nullopt;
        return compose(kind, domain, Names{manufacturer, product, subProduct}, mode);
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "SFindDirectory failed for domain:{} type:{} - {}", domain, kind, e.what());
        return std::nullopt;
    }
}

OptPath SFindModuleDirectory(int domain, const std::string& manufacturer, const std::string& product,
                             const std::string& subProduct, const std::string& module, int mode)
{
    try {
        // Tuning files belong to the manufacturer, not to one product: kind 5 leads to "Tunefiles"
        // beside the product folders rather than to a folder under "Modules".
        if (module == "Tuning")
            return SFindDirectory(5, domain, manufacturer, product, subProduct, mode);
        // Only the module name is checked here; SFindDirectory checks the other three.
        if (!checkNames({&module}))
            return std::nullopt;
        return mark(SFindDirectory(2, domain, manufacturer, product, subProduct, mode), module, mode);
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "SFindModuleDirectory failed for module :{} - {}", module, e.what());
        return std::nullopt;
    }
}

namespace KT_DataFolders {

// The order of the result is the order of preference: the system's search order first, the
// bundle's own resources last. Candidates that are missing or are not folders are left out.
std::vector<fs::path> installedDataFolders(const std::string& manufacturer, const std::string& product)
{
    std::vector<fs::path> folders;
    if (!checkNames({&manufacturer, &product}))
        return folders;
    std::vector<fs::path> candidates;
    for (const std::string& data :
         platform::searchPathForDirectories(SearchPathDirectory::ApplicationSupport, platform::SearchPathDomain::All))
        candidates.push_back(fs::path(data) / manufacturer / product);
    if (const std::string resources = KT_MacUtils::getBundleResourcesPath(); !resources.empty())
        candidates.emplace_back(resources);
    for (const fs::path& candidate : candidates) {
        boost::system::error_code ec;
        if (!fs::is_directory(candidate, ec))
            continue;
        // XDG_DATA_DIRS may name the user's own data folder again, or one folder twice.
        const bool seen = std::any_of(folders.begin(), folders.end(), [&](const fs::path& folder) {
            // Compares the folders on disk, not their spelling, so two paths to one folder count
            // as the same and the earlier one stays. If the comparison fails it gives false, and
            // the candidate is kept.
            boost::system::error_code same;
            return fs::equivalent(folder, candidate, same);
        });
        if (!seen)
            folders.push_back(candidate);
    }
    return folders;
}

// Returns the data folder that holds the item, not the path of the item itself; the first match
// wins.
OptPath findInstalledData(const std::string& manufacturer, const std::string& product, const fs::path& relative)
{
    for (const fs::path& folder : installedDataFolders(manufacturer, product)) {
        boost::system::error_code ec;
        if (fs::exists(folder / relative, ec))
            return folder;
    }
    return std::nullopt;
}

namespace {

// The arguments of a lookup, passed through domainFolders as an untyped pointer. It refers to the
// caller's strings, so both must live until domainFolders returns.
struct KindLookup {
    int kind;
    const std::string &m, &p, &s;
};

OptPath findKind(int domain, int mode, const void* context)
{
    const auto& k = *static_cast<const KindLookup*>(context);
    return SFindDirectory(k.kind, domain, k.m, k.p, k.s, mode);
}

OptPath findMidiPrograms(int domain, int mode, const void* context)
{
    const auto& k = *static_cast<const KindLookup*>(context);
    return midiProgramsDirectory(domain, k.m, k.p, k.s, mode);
}

} // namespace

// Finds both folders and makes the user's one only as a fallback. If the machine-wide folder
// exists but is read-only, no user folder exists and makeUser is set, the user's folder is created
// and the log says why.
DomainFolders domainFolders(DomainFolderLookup find, const void* context, int machineMode, bool makeUser,
                            const DomainFolderTexts& texts)
{
    DomainFolders folders;
    folders.machine = find(1, machineMode, context);
    // Looked up without creating, so that no empty user folder appears while the machine-wide one
    // can be written.
    folders.user = find(0, kFolderMustExist, context);
    folders.machineWritable = folders.machine && access(folders.machine->c_str(), W_OK) == 0;
    if (folders.user || folders.machineWritable || !makeUser)
        return folders;
    folders.user = find(0, kFolderCreate, context);
    try {
        const std::string reason =
            folders.machine ? fmt::format("'{}' cannot be written", *folders.machine) : std::string(texts.missing);
        // The text is a format string known only at run time; it may leave out the "{}", in which
        // case the path argument goes unused.
        if (folders.user)
            KT_STD::logText(reason + fmt::format(fmt::runtime(texts.used), *folders.user));
        else
            KT_STD::logText(KT_LogLevel::error, texts.lost);
    } catch (const std::exception&) {
        // The folders stand as found; only their log line is lost.
    }
    return folders;
}

OptPath writableProductDirectory(int kind, const std::string& manufacturer, const std::string& product,
                                 const std::string& subProduct)
{
    const KindLookup lookup{kind, manufacturer, product, subProduct};
    // Kept in a named string because texts holds only a pointer into it.
    const std::string missing = fmt::format("the machine-wide folder of kind {} cannot be made", kind);
    const DomainFolderTexts texts{missing.c_str(), ", using the user's folder instead",
                                  "ERROR: neither the machine-wide nor the user's folder can be made"};
    return domainFolders(findKind, &lookup, kFolderCreate, true, texts).writable();
}

OptPath midiProgramsDirectory(int domain, const std::string& manufacturer, const std::string& product,
                              const std::string& subProduct, int mode)
{
    try {
        // Needed here because compose is called directly, past the check in SFindDirectory.
        if (!checkNames({&manufacturer, &product, &subProduct}))
            return std::nullopt;
        return mark(compose(1, domain, Names{manufacturer, product, subProduct}, mode), kMidiPrograms, mode);
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "SFindDirectory failed for domain:{} type:{} - {}", domain, 24, e.what());
        return std::nullopt;
    }
}

DomainFolders midiProgramsFolders(const std::string& manufacturer, const std::string& product,
                                  const std::string& subProduct, bool makeUser)
{
    // The kind is not read by findMidiPrograms, which uses only the names.
    const KindLookup lookup{24, manufacturer, product, subProduct};
    static constexpr DomainFolderTexts kTexts{
        "there is no machine-wide MIDI Programs folder", ": MIDI programs are kept in the user's folder '{}'",
        "ERROR: the user's MIDI Programs folder cannot be made: MIDI programs cannot be kept"};
    // makeUser governs both domains: when it is false, neither folder is created and only existing
    // ones are reported.
    return domainFolders(findMidiPrograms, &lookup, makeUser ? kFolderCreate : kFolderMustExist, makeUser, kTexts);
}

} // namespace KT_DataFolders

namespace KT_STD {

std::string getTempFolder()
{
    static const std::string kTemp = "/tmp";
    return kTemp;
}

} // namespace KT_STD
