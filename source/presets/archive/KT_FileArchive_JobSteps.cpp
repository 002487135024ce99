// Steps the unpack and pack jobs share.
#include "KT_DisplayInfo.h"
#include "KT_FileArchive_JobSteps.h"
#include "KT_FileMessages.h"
#include "KT_ThreadName.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace KT_FileArchive {

fs::path withoutTrailingSlash(const fs::path& path)
{
    std::string text = path.string();
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool existsAt(const fs::path& path)
{
    boost::system::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_not_found && !ec;
}

bool ensureDestinationFolder(const fs::path& folder)
{
    if (fs::symlink_status(folder).type() == fs::file_not_found)
        fs::create_directories(folder);
    return fs::is_directory(folder);
}

std::string stemOf(const fs::path& path)
{
    return withoutTrailingSlash(path).stem().string();
}

void askReplaceOrSkip(PackThreadContext& context, const std::string& title, const std::string& text, const fs::path& path,
                      int style)
{
    auto question = [&context, title, text, path, style](KT_ViewMan* viewMan) {
        const std::string name = path.string();
        std::string informative = text;
        for (const std::string& form : {translate(viewMan, text), text}) {
            try {
                informative = fmt::format(fmt::runtime(form), fmt::arg("filename", name));
                break;
            } catch (const std::exception&) {
                // a translation that is no valid format: try the text itself
            }
        }
        const std::string answer = showMessageBox(viewMan, title, informative, {"Replace", "Skip"}, style);
        context.overwriteMode = answer == "Replace" ? Replace : Skip;
    };
    if (!context.runOnGuiAndWait(question))
        context.overwriteMode = Skip; // withdrawn: the editor is closing, nothing is replaced
}

bool runPairs(const char* threadName, const char* jobName, const std::vector<PathPair>& pairs,
              const std::shared_ptr<KT_DisplayInfo::Progress>& progress, ThreadContext& context,
              const std::function<bool(const PathPair&, KT_DisplayInfo::Progress&)>& onePair)
{
    KT_STD::setThreadName(threadName);
    JobEnd end(progress.get(), context);
    KT_DisplayInfo::NullProgress none;
    KT_DisplayInfo::Progress& sink = progress ? *progress : none;
    bool result = true;
    try {
        sink.setTotal(int(pairs.size()));
        for (size_t k = 0; k < pairs.size() && !context.isCancelled(); ++k) {
            sink.setCurrent(int(k + 1));
            try {
                if (!onePair(pairs[k], sink))
                    result = false;
            } catch (const std::exception& e) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR: {} of '{}' failed - {}", jobName, pairs[k].first, e.what());
                result = false;
            }
        }
    } catch (...) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: {} failed.", jobName);
        result = false;
    }
    return result && !context.isCancelled();
}

} // namespace KT_FileArchive
