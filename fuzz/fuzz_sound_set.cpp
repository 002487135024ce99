// Sound-set archives: the input as a zip file, listed, every entry read (a file handed out must match its
// recorded CRC), verified (one result, the job finished), packed into a new archive and unpacked into fresh
// folders by the synchronous unpack and the unpack job, outside which nothing may appear. Every readable file
// that clashes with no other entry must be unpacked by the job, whether or not its folders are listed.
#include "FuzzHome.h"

#include "KT_FileArchive.h"
#include "KT_FileArchive_Unpack.h"
#include "KT_FileArchive_Verify.h"
#include "KT_FileView.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// Whether the entry at path shares its place with another entry: the same path, a file or link where it needs a
// folder, or an entry below it.
bool clashes(const std::vector<std::pair<fs::path, const KT_FileArchive::Entry*>>& places, size_t k)
{
    const std::string mine = places[k].first.string();
    for (size_t i = 0; i < places.size(); ++i) {
        if (i == k)
            continue;
        const std::string other = places[i].first.string();
        if (other == mine || other.rfind(mine + "/", 0) == 0)
            return true;
        if (!places[i].second->isFolder() && mine.rfind(other + "/", 0) == 0)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path root = fs::path(kt_fuzz::home()) / "soundset";
    boost::system::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root / "out");
    const fs::path file = root / "in.yzo-soundset";
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::vector<fs::path> expected; // what the unpack job must write
    {
        KT_FileArchive::ZIP::Reader reader;
        if (reader.load(file)) {
            std::vector<std::pair<fs::path, const KT_FileArchive::Entry*>> places;
            std::vector<bool> readable;
            for (const KT_FileArchive::Entry& entry : reader.getEntries()) {
                std::optional<KT_FileView::Buffer> bytes = reader.getFile(entry.name);
                if (bytes && entry.kind == KT_FileArchive::Entry::Kind::File && KT_FileView::crc32(*bytes) != entry.crc)
                    std::abort();
                if (std::optional<fs::path> place = KT_FileArchive::safeDestination(root / "out" / "job", entry)) {
                    places.emplace_back(*place, &entry);
                    readable.push_back(bytes && entry.kind == KT_FileArchive::Entry::Kind::File);
                }
            }
            for (size_t k = 0; k < places.size(); ++k)
                if (readable[k] && !clashes(places, k))
                    expected.push_back(places[k].first);
        }
    }
    {
        auto verify = std::make_shared<KT_FileArchive::VerifyThreadContext>();
        verify->services.openReport = [](const std::string&) { return true; };
        KT_FileArchive::verifyJob({file}, KT_FileArchive::Quiet, nullptr, verify);
        if (verify->results.size() != 1 || verify->state.load() != KT_FileArchive::ThreadContext::Finished)
            std::abort();
        auto pack = std::make_shared<KT_FileArchive::PackThreadContext>();
        pack->overwriteMode = KT_FileArchive::Skip;
        KT_FileArchive::packJob(KT_FileArchive::Zip, {{file, root / "out"}}, KT_FileArchive::Quiet, nullptr, pack);
        KT_FileArchive::unpackJob({{file, root / "out" / "job"}}, KT_FileArchive::Quiet, nullptr, pack);
        if (pack->state.load() != KT_FileArchive::ThreadContext::Finished)
            std::abort();
        for (const fs::path& place : expected)
            if (!fs::is_regular_file(place, ec))
                std::abort();
    }
    KT_FileArchive::unpackSynced(file, root / "out" / "set", false);
    for (fs::directory_iterator it(root / "out", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != "set" && it->path().filename() != "job" && it->path().filename() != "in.zip")
            std::abort();
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != "out" && it->path().filename() != "in.yzo-soundset")
            std::abort();
    return 0;
}
