// The unpack job: every entry of each archive written below a folder named
// after the archive, with none of the mapping or filtering of an install.
#include "KT_DisplayInfo.h"
#include "KT_FileArchive_JobSteps.h"
#include "KT_FileMessages.h"
#include "KT_MacUtils.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace KT_FileArchive {
namespace {

// Whether one of the two paths is the other or lies inside it: unpacking there would write into the source, or move
// the source to the Trash with the old target.
bool overlaps(const fs::path& source, const fs::path& target)
{
    // weakly_canonical resolves links and ".." in the part of a path that exists and keeps the
    // rest, so a target that is not there yet can still be compared. A path that cannot be
    // resolved counts as overlapping, which refuses the pair before anything is moved or written.
    boost::system::error_code ec;
    const fs::path a = fs::weakly_canonical(fs::absolute(source), ec);
    const fs::path b = ec ? fs::path() : fs::weakly_canonical(fs::absolute(target), ec);
    if (ec)
        return true;
    auto within = [](const fs::path& inner, const fs::path& outer) {
        // Goes by whole components, not characters: "/a/Set/x" is within "/a/Set", "/a/Set2" is
        // not, and a path is within itself. The end of inner is tested before *i is read, since
        // inner may be the shorter path.
        auto i = inner.begin();
        for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
            if (i == inner.end() || *i != *o)
                return false;
        return true;
    };
    return within(a, b) || within(b, a);
}

// Takes the entries in the reader's order and goes on after a failed one, so false means that at
// least one entry failed, not that nothing was written. A cancel ends the loop but does not by
// itself turn the result false.
bool unpackEntries(Reader& reader, const fs::path& archive, const fs::path& target, Verbose verbose,
                   KT_DisplayInfo::Progress& progress, const ThreadContext& context)
{
    bool result = true;
    const std::vector<Entry>& entries = reader.getEntries();
    const size_t n = entries.size();
    std::set<fs::path> madeAsParents; // a folder entry listed after its files finds its folder made
    for (size_t j = 0; j < n && !context.isCancelled(); ++j) {
        const Entry& entry = entries[j];
        // Most zip tools write no folder entries: the folders an entry needs are made inside the target.
        const std::optional<fs::path> path = safeDestination(target, entry);
        // An empty text means the parent folders are there; otherwise it holds the reason they are
        // not. It is empty for a refused path too, so the test of path below has to stay the first
        // branch: the later ones dereference it.
        const std::string parents = path ? createParentsInside(target, *path, &madeAsParents) : std::string();
        // With 4 entries, at j = 2 and half the bytes done, this gives (1 + 0.5) / 4 = 37.5,
        // between the 25 left by entry 1 and the 50 set after this one. The test done < total also
        // keeps a total of 0 out of the division. The returned false carries a cancel into
        // extract, in the middle of a large file.
        auto onPiece = [&](uint64_t done, uint64_t total) {
            // from the value after the entry before, (j - 1) / n, towards the one after this entry, j / n
            if (done < total && j > 0)
                progress.setProgress(float((double(j - 1) + double(done) / double(total)) / double(n) * 100.0));
            return !context.isCancelled();
        };
        if (!path) {
            result = false; // refused and logged
        } else if (!parents.empty()) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not create directory {}:{} - {}.", archive, path->parent_path(), parents);
            result = false;
        } else if (entry.isFolder()) {
            boost::system::error_code ec;
            // create_directory returns false without an error for a folder that is already there.
            // When "Bank/Lead" is listed before "Bank/", the folder was made for the file and
            // recorded, so the erase finds it and the entry passes. The erase also uses the record
            // up: a second "Bank/" entry counts as a failure.
            if (!fs::create_directory(*path, ec) && madeAsParents.erase(*path) == 0) {
                if (ec)
                    KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not create directory {}:{} - {}.", archive, *path, ec.message());
                else
                    KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not create directory {}:{}.", archive, *path);
                result = false;
            }
        } else if (!reader.extract(entry.name, *path, onPiece)) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not copy file {}:{} to {}.", archive, entry.name, *path);
            result = false;
        } else if (verbose == Full) {
            KT_STD::logMessage("unpack: copied archive file {} to {}.", entry.name, *path);
        }
        progress.setProgress(float(j) / float(n) * 100.0f);
    }
    return result;
}

// One pair; false when it failed anywhere.
bool unpackPair(const PathPair& pair, Verbose verbose, KT_DisplayInfo::Progress& progress, PackThreadContext& context)
{
    const fs::path& archive = pair.first;
    const fs::path& target = pair.second;
    const std::string stem = stemOf(archive);
    progress.addMessage(fmt::format("preparing unpacking '{}'", stem));
    // Has to come before the target is touched: the code below moves an existing target to the
    // Trash, and the source would go with it if it were the same folder or lay inside.
    if (overlaps(archive, target)) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: unpack failed, source path '{}' would be unpacked into itself ('{}').", archive, target);
        return false;
    }
    if (existsAt(target)) {
        // The answer comes back through context.overwriteMode, which is why the mode is tested
        // again below and not in an else branch. Modes other than Skip and Stop go on to replace
        // the target.
        if (context.overwriteMode == Ask)
            askReplaceOrSkip(context, "Error", "Folder '{filename}' already exists.", target, 2);
        if (context.overwriteMode == Skip || context.overwriteMode == Stop) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed, destination archive '{}' already exists.", target);
            progress.addMessage(fmt::format("unpacking '{}' aborted", stemOf(target)));
            return false;
        }
        if (verbose == Full)
            KT_STD::logMessage("pack: '{}' already exists, will remove.", target);
        // The old folder goes as a whole, so files that only the old one had do not end up mixed
        // with the new entries.
        KT_MacUtils::moveToTrash(target.string());
    }
    std::unique_ptr<Reader> reader = createReader(archive);
    if (!reader) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: unpack failed, source path '{}' has no reader.", archive);
        return false;
    }
    if (!reader->load(archive)) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: unpack failed, source path '{}' could not be loaded.", archive);
        return false;
    }
    boost::system::error_code ec;
    // False without an error also means that the folder was there already, so created only decides
    // about the log line. Success is judged by ec and by what is really at the path.
    const bool created = fs::create_directories(target, ec);
    // A link left where the target was (the Trash refused it) is not followed.
    if (ec || fs::symlink_status(target, ec).type() != fs::directory_file) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: unpack failed, could not create target folder '{}'.", target);
        return false;
    }
    if (created && verbose == Full)
        KT_STD::logMessage("unpack: created path '{}'.", target);
    progress.addMessage(fmt::format("unpacking '{}'", stem));
    KT_STD::logMessage("unpacking '{}' into '{}'.", archive, target);
    const bool result = unpackEntries(*reader, archive, target, verbose, progress, context);
    progress.addMessage(fmt::format("soundset '{}' unpacked", stem));
    return result;
}

} // namespace

// std::thread copies the archives and the destination, so the caller's objects may go away at
// once. The shared pointers keep progress and context alive for as long as the thread needs them.
std::thread startUnpackThread(const std::vector<fs::path>& archives, const std::optional<fs::path>& destination,
                              Verbose verbose, std::shared_ptr<KT_DisplayInfo::Progress> progress,
                              std::shared_ptr<PackThreadContext> context)
{
    return std::thread(unpackToFolders, archives, destination, verbose, std::move(progress), std::move(context));
}

// Builds all pairs before the first one is unpacked. It is the thread's entry function, where an
// escaping exception would end the process, so preparation runs inside a try block.
bool unpackToFolders(const std::vector<fs::path>& archives, const std::optional<fs::path>& destination, Verbose verbose,
                     std::shared_ptr<KT_DisplayInfo::Progress> progress, std::shared_ptr<PackThreadContext> context)
{
    std::vector<PathPair> pairs;
    try {
        if (destination) {
            bool ready = false;
            try {
                ready = ensureDestinationFolder(*destination);
            } catch (const std::exception& e) {
                KT_STD::logMessage(KT_LogLevel::error, "Error: exception for desintation dir {} - {}", *destination, e.what());
            }
            if (!ready) {
                // This return does not reach unpackJob, so the job has to be ended here, as in the
                // outer handler below.
                JobEnd end(progress.get(), *context);
                return false;
            }
        }
        for (const fs::path& given : archives) {
            // With the slash kept, the parent_path of "/in/Set/" would be "/in/Set" itself, and
            // the target would lie inside the source.
            const fs::path archive = withoutTrailingSlash(given);
            const fs::path folder = destination ? withoutTrailingSlash(*destination) : archive.parent_path();
            pairs.emplace_back(archive, folder / stemOf(archive));
        }
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: unpack failed - {}", e.what());
        JobEnd end(progress.get(), *context);
        return false;
    }
    return unpackJob(pairs, verbose, std::move(progress), std::move(context));
}

bool unpackJob(const std::vector<PathPair>& pairs, Verbose verbose, std::shared_ptr<KT_DisplayInfo::Progress> progress,
               std::shared_ptr<PackThreadContext> context)
{
    // The callback holds verbose and context by reference, which is sound only while runPairs
    // calls it before returning.
    return runPairs("com.y-zo.unpack-soundarchive", "unpack", pairs, progress, *context,
                    [&](const PathPair& pair, KT_DisplayInfo::Progress& sink) {
                        return unpackPair(pair, verbose, sink, *context);
                    });
}

} // namespace KT_FileArchive
