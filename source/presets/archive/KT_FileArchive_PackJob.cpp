// The pack job: sound-set folders (or archives) written as zip archives
// beside them or into a destination folder.
#include "KT_DisplayInfo.h"
#include "KT_FileArchive_JobSteps.h"
#include "KT_FileMessages.h"
#include "KT_FileView.h"
#include "KT_MacUtils.h"

#include <boost/filesystem/operations.hpp>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace KT_FileArchive {
namespace {

// The writer is flushed, and the file contents it holds released, each time this many are held.
constexpr size_t kHeldViews = 100;

// Best effort: the error_code overload keeps remove from throwing, and its result is dropped, so
// this can also be called for a path at which no file was ever written.
void removeQuietly(const fs::path& path)
{
    boost::system::error_code ec;
    fs::remove(path, ec);
}

// Where a replacing archive is written until it is complete: a hidden name beside the target that is free.
fs::path temporaryBeside(const fs::path& archive)
{
    // The temporary shares the target's folder, so the final rename stays on one volume and
    // changes a name instead of copying data. For "Kit.zip" the first candidate is
    // ".Kit.zip.partial", and if that is taken the next one is ".Kit.zip.partial2".
    const std::string base = "." + archive.filename().string() + ".partial";
    fs::path candidate = archive.parent_path() / base;
    for (int n = 2; existsAt(candidate) && n < 1000; ++n)
        candidate = archive.parent_path() / (base + std::to_string(n));
    return candidate;
}

// Leaves packEntries from any depth. packPair catches the exception and logs its text after
// "ERROR: pack failed, ", so the text should read as the rest of that sentence.
[[noreturn]] void fail(const std::string& text)
{
    throw std::runtime_error(text);
}

// Copies the reader's entries to the writer in list order and reports failure only by throwing.
// The caller owns held because the buffers must outlive this call: the writer may not read the
// last of them until it is closed.
void packEntries(Reader& reader, Writer& writer, const fs::path& archive, std::vector<KT_FileView::Buffer>& held,
                 Verbose verbose, KT_DisplayInfo::Progress& progress, const ThreadContext& context)
{
    const std::vector<Entry>& entries = reader.getEntries();
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        // Cancelling takes the same way out as an error, so packPair closes the writer and removes
        // the unfinished file. It is noticed between entries, not in the middle of one.
        if (context.isCancelled())
            fail("the job was cancelled");
        const Entry& entry = entries[i];
        if (hasHiddenComponent(entry.name))
            continue;
        if (entry.kind == Entry::Kind::Link) {
            KT_STD::logMessage(KT_LogLevel::warning, "Warning: archive entry '{}' is a link, left out.", entry.name);
        } else if (entry.isFolder()) {
            if (!writer.addDirectory(entry.name)) {
                KT_STD::logMessage(KT_LogLevel::error, "Error: could not add dir '{}' to archive '{}'.", entry.name, archive);
                fail(fmt::format("could not add dir '{}' to archive '{}'.", entry.name, archive));
            }
            if (verbose == Full)
                KT_STD::logMessage("pack: adding dir '{}' to archive.", entry.name);
        } else if (entry.size > kMaxInMemoryEntrySize && dynamic_cast<ZIP::Reader*>(&reader)) {
            // Too large to hold: libzip reads it from the source archive piece by piece while it writes.
            const std::string entryName = entry.name;
            // The lambda may run long after this iteration, so it owns a copy of the name, while
            // the reader is captured by reference and must stay loaded until the writer is closed.
            // Only zip sources come this way; a folder's large files go through getFile below,
            // which maps them instead of reading them into memory.
            if (!writer.addStream(entryName, [&reader, entryName] { return reader.openEntry(entryName); }, entry.size,
                                  false)) {
                KT_STD::logMessage(KT_LogLevel::error, "Error: could not write file '{}' to archive '{}'.", entry.name, archive);
                fail(fmt::format("could not write file '{}' to archive '{}'.", entry.name, archive));
            }
            if (verbose == Full)
                KT_STD::logMessage("pack: adding file '{}' to archive.", entry.name);
        } else {
            std::optional<KT_FileView::Buffer> file = reader.getFile(entry.name);
            if (!file) {
                KT_STD::logMessage(KT_LogLevel::error, "Error: could not get file '{}' in archive '{}'.", entry.name, archive);
                fail(fmt::format("could not get file '{}' in archive '{}'.", entry.name, archive));
            }
            // The buffer is moved into held before the writer sees it, because the local one is
            // gone at the end of this iteration while the writer still needs the bytes.
            held.push_back(std::move(*file));
            if (!writer.addFileView(entry.name, held.back(), false)) {
                KT_STD::logMessage(KT_LogLevel::error, "Error: could not write file '{}' to archive '{}'.", entry.name, archive);
                fail(fmt::format("could not write file '{}' to archive '{}'.", entry.name, archive));
            }
            if (verbose == Full)
                KT_STD::logMessage("pack: adding file '{}' to archive.", entry.name);
            // Flush first, clear second: clearing earlier would take the bytes from entries not
            // yet written. Folders and streamed entries do not count towards the limit, and a
            // remainder below it is left to the close in packPair.
            if (held.size() == kHeldViews) {
                if (!writer.flush())
                    fail(fmt::format("could not write archive '{}'", archive));
                held.clear();
            }
        }
        // Uses the index before the step, so with four entries it reports 0, 25, 50 and 75.
        // Entries skipped as hidden do not report at all.
        progress.setProgress(float(i) / float(count) * 100.0f);
    }
}

// One pair; false when it failed anywhere. Nothing of a failed pair stays on disk.
bool packPair(Type type, const PathPair& pair, Verbose verbose, KT_DisplayInfo::Progress& progress,
              PackThreadContext& context)
{
    const fs::path& source = pair.first;
    const fs::path& destination = pair.second;
    const Type kind = archiveKindForPath(source);
    // Declared before the writer: the writer reads these bytes, and from the reader, until it is closed or destroyed.
    std::vector<KT_FileView::Buffer> held;
    std::unique_ptr<Reader> reader;
    std::unique_ptr<Writer> writer = createWriter(type);
    // A folder's name is taken whole, so "Kit 1.2" keeps its ".2"; only an archive's name goes
    // through stemOf.
    const std::string name = kind == Directory ? source.filename().string() : stemOf(source);
    fs::path archive = destination / name;
    if (writer)
        archive += writer->getExtension();
    progress.addMessage(fmt::format("preparing packing '{}'", name));
    if (!writer) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed, archive type {} has no writer.", int(type));
        return false;
    }
    if (kind == None) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed, source dir '{}' has not archive format or doesn't exists.", source);
        return false;
    }
    reader = createReader(source);
    boost::system::error_code ec;
    if (!fs::is_directory(destination, ec)) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed, destination dir '{}' doesn't exists.", destination);
        return false;
    }
    KT_STD::logMessage("packing '{}' into '{}'", source, archive);
    if (!reader || !reader->load(source)) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed, could not load source file list for '{}'.", source);
        return false;
    }
    // The path really written to. It equals archive unless an existing file is to be replaced, and
    // that difference later decides whether the swap is needed.
    fs::path written = archive;
    if (existsAt(archive)) {
        if (context.overwriteMode == Ask)
            askReplaceOrSkip(context, "File already exists", "Soundarchive '{filename}' already exists.", archive, 3);
        // The mode is read again after the question, so an answer stored in the context counts at
        // once. Stop and Skip are the same here: the pair fails before anything is created.
        if (context.overwriteMode == Stop || context.overwriteMode == Skip) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed, destination archive '{}' already exists.", archive);
            progress.addMessage(fmt::format("packing '{}' aborted", name));
            return false;
        }
        if (verbose == Full)
            KT_STD::logMessage("pack: '{}' already exists, will remove.", archive);
        // The old archive goes only once the new one is complete, so a failed pack loses nothing.
        written = temporaryBeside(archive);
    }
    if (!writer->create(written)) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed, writer could not create archive at '{}'.", archive);
        return false;
    }
    progress.addMessage(fmt::format("packing '{}'", name));
    bool packed = true;
    // Exceptions must not leave this function from here, since the close and the removal of the
    // unfinished file below still have to run.
    try {
        packEntries(*reader, *writer, archive, held, verbose, progress, context);
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed, {}.", e.what());
        packed = false;
    }
    // close stands on the left of the && so that it runs after a failure too: the writer has to
    // let go of the file before it is removed. Testing packed only keeps a second error message
    // out of the log.
    if (!writer->close() && packed) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed, could not write archive '{}'.", archive);
        packed = false;
    }
    // libzip leaves no file behind for an archive without entries, so a source with nothing but
    // hidden entries closes without error and is caught here.
    if (packed && !existsAt(written)) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed, '{}' holds nothing to pack.", source);
        packed = false;
    }
    if (!packed) {
        removeQuietly(written);
    } else if (written != archive) {
        // A rename onto an existing file would replace it for good, so the old archive goes to the
        // Trash first. Whether that worked is judged by looking at the path again.
        KT_MacUtils::moveToTrash(archive.string());
        if (existsAt(archive)) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed, could not move the existing archive '{}' to the Trash.", archive);
            packed = false;
        } else {
            fs::rename(written, archive, ec);
            if (ec) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed, could not name the new archive '{}' - {}.", archive, ec.message());
                packed = false;
            }
        }
        if (!packed)
            removeQuietly(written);
    }
    if (verbose == Full)
        KT_STD::logMessage("soundset '{}' packed.", archive);
    progress.addMessage(fmt::format("soundset '{}' packed", name));
    return packed;
}

} // namespace

bool packFromPaths(Type type, const std::vector<fs::path>& sources, const std::optional<fs::path>& destination,
                   Verbose verbose, std::shared_ptr<KT_DisplayInfo::Progress> progress,
                   std::shared_ptr<PackThreadContext> context)
{
    std::vector<PathPair> pairs;
    try {
        if (destination && !ensureDestinationFolder(*destination)) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed, destination dir '{}' doesn't exists.", *destination);
            // This return never reaches packJob, so the JobEnd is made here with the same progress
            // and context; the catch below does likewise.
            JobEnd end(progress.get(), *context);
            return false;
        }
        for (const fs::path& given : sources) {
            // The slash goes first because the parent of "/Sounds/Kit/" is "/Sounds/Kit", which
            // would put the archive inside the folder being packed. Without it the parent is
            // "/Sounds", and a bare "Kit" gets ".".
            const fs::path source = withoutTrailingSlash(given);
            const fs::path beside = source.has_parent_path() ? source.parent_path() : fs::path(".");
            pairs.emplace_back(source, destination ? withoutTrailingSlash(*destination) : beside);
        }
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: pack failed - {}", e.what());
        JobEnd end(progress.get(), *context);
        return false;
    }
    return packJob(type, pairs, verbose, std::move(progress), std::move(context));
}

// Runs packPair for the pairs through runPairs. The context must not be null, and the lambda
// captures by reference, so it is valid only while this call lasts.
bool packJob(Type type, const std::vector<PathPair>& pairs, Verbose verbose,
             std::shared_ptr<KT_DisplayInfo::Progress> progress, std::shared_ptr<PackThreadContext> context)
{
    return runPairs("com.y-zo.pack-archive", "pack", pairs, progress, *context,
                    [&](const PathPair& pair, KT_DisplayInfo::Progress& sink) {
                        return packPair(type, pair, verbose, sink, *context);
                    });
}

} // namespace KT_FileArchive
