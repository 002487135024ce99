// The JSON files of sound sets: the input as an archive's manifest "config.json", read into a folder
// reader's values and checked as the verify job checks it, and as an install record, whose dates are read
// as the install job reads them; they must lie within the range a record may hold.
#include "FuzzHome.h"

#include "KT_FileArchive.h"
#include "KT_FileArchive_Verify.h"
#include "KT_InstallRecord.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace fs = boost::filesystem;

namespace {
void writeFile(const fs::path& path, const uint8_t* data, size_t size)
{
    fs::create_directories(path.parent_path());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path set = fs::path(kt_fuzz::home()) / "set";
    writeFile(set / "config.json", data, size);
    KT_FileArchive::DIR::Reader reader;
    reader.load(set);
    reader.getTitle();
    KT_FileArchive::VerifyResult result;
    KT_FileArchive::verifyConfig(reader, result);
    static const auto record = KT_FileArchive::installRecordPath("y-zo", "Fuzz", "Record");
    if (record) {
        writeFile(*record, data, size);
        try {
            // Whatever the record holds, its dates are whole seconds within the range a record may hold.
            const auto [started, finished] =
                KT_FileArchive::installDates(KT_FileArchive::readInstallRecord("y-zo", "Fuzz", "Record"));
            if (started > KT_FileArchive::kLatestInstallDate || finished > KT_FileArchive::kLatestInstallDate)
                std::abort();
        } catch (const nlohmann::json::exception&) {
            // a damaged record: the install job takes it as none
        }
    }
    return 0;
}
