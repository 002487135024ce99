// The verify job: each path's manifest and entries checked into a
// VerifyResult, then, when all passed, the paths packed; the reports are
// written beside the paths once the job is over.
#include "KT_DisplayInfo.h"
#include "KT_FileArchive_JobSteps.h"
#include "KT_FileArchive_Verify.h"
#include "KT_FileMessages.h"
#include "KT_ThreadName.h"

#include <boost/any.hpp>
#include <fcntl.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace KT_FileArchive {
namespace {

// Writes by length and not through a format, so a '%' or a null byte in an entry name reaches the
// report as it is.
void put(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

// A path that is no archive or fails to load gives a single problem and ends here. Problems in the
// manifest do not stop the entry checks, so one run shows both. Exceptions are left to verifyJob,
// which makes them problems of this path.
void verifyPath(const fs::path& given, KT_DisplayInfo::Progress& progress, const VerifyThreadContext& context,
                VerifyResult& result)
{
    const fs::path path = withoutTrailingSlash(given);
    if (archiveKindForPath(path) == None) {
        result.problems.push_back(fmt::format("'{}' has not archive format or doesn't exists.", given.string()));
        return;
    }
    std::unique_ptr<Reader> reader = createReader(path);
    if (!reader || !reader->load(path)) {
        result.problems.push_back(fmt::format("'{}' failed to load.", given.string()));
        return;
    }
    progress.addMessage("preparing verify");
    progress.addMessage("verifying config file");
    VerifyInputs inputs;
    // Only the presence of the key counts; its value is not read.
    inputs.factoryContent = reader->userData.count("factory_content") != 0;
    verifyConfig(*reader, result);
    // This asks the reader's own data, not the manifest text that verifyConfig has checked. A
    // value of another type makes any_cast throw. Without the key the list stays empty, and
    // product folders are then reported as not supported.
    if (auto it = reader->userData.find("sub_product"); it == reader->userData.end())
        result.problems.push_back(fmt::format("soundset has no key '{}'.", "sub_product"));
    else
        inputs.subProducts = boost::any_cast<std::vector<std::string>>(it->second);
    progress.addMessage("verifying files");
    inputs.pathHasExtension = !fileExtension(path.filename().string()).empty();
    inputs.title = reader->getTitle();
    inputs.expectedProduct = context.productInfo.subProduct;
    applyVerifyRules(
        *reader, inputs, context.services, result,
        [&progress](size_t index, size_t count) {
            // A single entry is all the way; the others run from 0 to 100.
            progress.setProgress(count <= 1 ? 100.0f : float(index) / float(count - 1) * 100.0f);
        },
        [&context] { return context.isCancelled(); });
}

} // namespace

// Each line is flushed as it is written, so what was reported so far is out even if the process
// stops midway. The last flush lets finalize open the report while its stream is still open.
void writeVerifyReport(const VerifyResult& result, std::FILE* stream)
{
    if (result.problems.empty()) {
        put(stream, fmt::format("verify for path {} passed.\n\n", result.path));
    } else {
        put(stream, fmt::format("verify for path {} reported {} problem(s):\n\n", result.path, result.problems.size()));
        for (const std::string& line : result.problems) {
            put(stream, line);
            put(stream, "\n");
            std::fflush(stream);
        }
        put(stream, "\n\n");
    }
    put(stream, "manifest:\n\n");
    for (const std::string& line : result.manifest) {
        put(stream, line);
        put(stream, "\n");
        std::fflush(stream);
    }
    std::fflush(stream);
}

void VerifyThreadContext::finalize()
{
    for (const VerifyResult& result : results) {
        try {
            // Without the slash removed, the report for "/a/Set/" would land inside the sound set
            // as a hidden file instead of beside it.
            std::string logPath = result.path;
            if (logPath.size() > 1 && logPath.back() == '/')
                logPath.pop_back();
            logPath += ".yzo-soundset-log.txt";
            // Written in place of an older report, never through a link.
            const int fd = ::open(logPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
            // fdopen does not truncate, whatever its mode says; O_TRUNC above has done that. If it
            // fails, the descriptor still belongs to this code and is closed below.
            std::FILE* file = fd >= 0 ? ::fdopen(fd, "w+b") : nullptr;
            if (!file) {
                if (fd >= 0)
                    ::close(fd);
                KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not write the verify report '{}'.", logPath);
                // The findings go to stderr, so they are not lost when the report file cannot be
                // written.
                writeVerifyReport(result, stderr);
                continue;
            }
            writeVerifyReport(result, file);
            if ((!result.problems.empty() || verifyOnly != 0) && services.openReport)
                services.openReport(logPath);
            std::fclose(file);
        } catch (const std::exception& e) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: verify report for '{}' failed - {}", result.path, e.what());
        }
    }
}

std::thread startVerifyThread(Type type, const std::vector<fs::path>& paths, Verbose verbose,
                              std::shared_ptr<KT_DisplayInfo::Progress> progress, std::shared_ptr<VerifyThreadContext> context)
{
    return std::thread(verifyThenPack, type, paths, verbose, std::move(progress), std::move(context));
}

// Passes copies of progress and context to verifyJob because both are needed afterwards; only the
// last call may move them.
void verifyThenPack(Type type, const std::vector<fs::path>& paths, Verbose verbose,
                    std::shared_ptr<KT_DisplayInfo::Progress> progress, std::shared_ptr<VerifyThreadContext> context)
{
    const bool verdict = verifyJob(paths, verbose, progress, context);
    // With verifyOnly the verification has ended the job already: nothing is packed.
    if (context->verifyOnly != 0)
        return;
    // The cancel is asked for again because one that arrives during the last path leaves the
    // verdict as it was. Packing ends the job on its own, so the end is made here only when
    // nothing gets packed.
    if (!verdict || context->isCancelled()) {
        JobEnd end(progress.get(), *context);
        return;
    }
    packFromPaths(type, paths, std::nullopt, verbose, std::move(progress), std::move(context));
}

bool verifyJob(const std::vector<fs::path>& paths, Verbose verbose, std::shared_ptr<KT_DisplayInfo::Progress> progress,
               std::shared_ptr<VerifyThreadContext> context)
{
    KT_STD::setThreadName("com.y-zo.verify-soundarchive");
    // Declared outside the try block, so it covers every return, including the one for a cancel.
    // It stays empty when verifyOnly is 0, as the job then goes on after this function.
    std::optional<JobEnd> end;
    if (context->verifyOnly != 0)
        end.emplace(progress.get(), *context);
    KT_DisplayInfo::NullProgress none;
    KT_DisplayInfo::Progress& sink = progress ? *progress : none;
    bool verdict = true;
    try {
        sink.setTotal(int(paths.size()));
        for (size_t k = 0; k < paths.size(); ++k) {
            if (context->isCancelled())
                return false;
            sink.setCurrent(int(k + 1));
            sink.addMessage(fmt::format("verifying '{}'", paths[k].string()));
            // Made anew for each path and stored after the handlers, so a path whose check threw
            // still appears in the results with the findings it had up to then. Paths not begun
            // before a cancel have no result.
            VerifyResult result;
            result.path = paths[k].string();
            try {
                verifyPath(paths[k], sink, *context, result);
            } catch (const std::exception& e) {
                result.problems.push_back(fmt::format("INTERNAL ERROR: verify exception {}", e.what()));
            } catch (...) {
                result.problems.push_back("INTERNAL ERROR: verify exception unknown");
            }
            if (verbose == Full)
                writeVerifyReport(result, stderr);
            if (!result.problems.empty())
                verdict = false;
            context->results.push_back(std::move(result));
        }
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: verify failed - {}", e.what());
        verdict = false;
    }
    return verdict;
}

} // namespace KT_FileArchive
