// Tag definition (.tags) and NKS mapping (.nksmap) files: the input holds both, split at the first
// form feed. A build either throws a runtime error or gives a tags database that loads.
#include "FuzzHome.h"

#include "KT_Sqlite.h"
#include "KT_Tags.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

void write(const std::string& path, const std::string& text)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = kt_fuzz::home();
    const std::string definitionPath = folder + "/Brindlesky_Presets.tags";
    const std::string tagsPath = definitionPath + "db";
    const std::string mappingPath = folder + "/Brindlesky.nksmap";
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\f');
    std::remove(tagsPath.c_str()); // every input builds from scratch
    write(definitionPath, input.substr(0, split));
    if (split != std::string::npos)
        write(mappingPath, input.substr(split + 1));
    else
        std::remove(mappingPath.c_str());
    try {
        if (KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath)) {
            KT_Tags::Description description;
            KT_Sqlite::Database presets(":memory:");
            KT_Sqlite::attachDatabase(presets, tagsPath, "tagsDB");
            KT_Tags::loadDatabase(description, presets);
            for (const auto& group : description.groups)
                for (const auto& tag : group->tags)
                    description.getTagName(tag.tagID, KT_Tags::Description::Qualified);
        }
    } catch (const std::runtime_error&) {
        // A definition the reader refuses: reported by the exception, the old file stays.
    }
    return 0;
}
