// Builds "<name>.yzo-locale" from a locale source folder (config.json, string
// tables, dialogs) with the locale's own build and its checks, for the build
// and install steps: kt_make_locale <source folder> <output folder>. The
// archive is made aside and then renamed over the output, so a build never
// leaves half an archive and nothing is moved to the Trash. Exit status 1 when
// the build failed or reported a problem (the report goes to standard error).

#include "KT_Locale.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace bfs = boost::filesystem;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kt_make_locale <source folder> <output folder>\n");
        return 2;
    }
    const bfs::path source = argv[1];
    const bfs::path output = argv[2];
    const bfs::path aside = output / ".kt_make_locale";
    boost::system::error_code error;
    bfs::remove_all(aside, error);
    bfs::create_directories(aside, error);
    if (error) {
        std::fprintf(stderr, "kt_make_locale: cannot make '%s': %s\n", aside.string().c_str(), error.message().c_str());
        return 1;
    }
    std::vector<std::string> errors;
    KT_Locale_Private::Reference reference;
    const bool made = KT_Locale::createLocaleFiles(source, aside, errors, reference);
    const std::string name = source.filename().string() + ".yzo-locale";
    if (made && errors.empty())
        bfs::rename(aside / name, output / name, error);
    bfs::remove_all(aside);
    if (!made || !errors.empty() || error) {
        std::fprintf(stderr, "kt_make_locale: '%s' not built\n%s%s\n", source.string().c_str(),
            KT_Locale::joinReport(errors).c_str(), error ? error.message().c_str() : "");
        return 1;
    }
    std::printf("kt_make_locale: wrote %s\n", (output / name).string().c_str());
    return 0;
}
