// Builds a tags database from a tag definition file and an NKS mapping file
// the way a preset database does when it opens, loads it back and prints its
// categories, tags and mapping rows.
//
//   kt_tagsdb [--out <file.tagsdb>] <definitions.tags> [<mapping.nksmap>]
//
// Without --out the database is written beside the definition file, named
// like it with "db" appended. An existing output file is replaced.

#include "KT_Sqlite.h"
#include "KT_Tags.h"
#include "NKS_Mapping.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Returns the exit status so that main can end with return usage(). Bad arguments give 2, while a
// failed build or load gives 1, and scripts can tell them apart.
int usage()
{
    std::fprintf(stderr, "usage: kt_tagsdb [--out <file.tagsdb>] <definitions.tags> [<mapping.nksmap>]\n");
    return 2;
}

// The slash goes in only once text holds something, so { "Pad", "Strings" } becomes "Pad/Strings",
// a single name stays bare and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : "/") + n;
    return text;
}

// Walks d.groups twice: first for the categories and their tags, then, if there is a mapping, to
// query it for each group and tag pair.
void print(const KT_Tags::Description& d)
{
    std::printf("NKS kind %d (%s), NKS version index %d, sub-categories %s\n", d.nksKind,
                d.nksKind == 0 ? "instrument" : "effect", d.nksVersion,
                d.displaysGroups ? "shown as groups" : "hidden");
    for (const auto& group : d.groups) {
        std::printf("[%lld] %s", static_cast<long long>(group->tagGroupID), group->name.c_str());
        // The label is printed only where it differs from the name; the mapping queries further
        // down use the name.
        if (group->label != group->name)
            std::printf(" (shown as %s)", group->label.c_str());
        if (group->isSubGroup())
            std::printf(" in [%lld]", static_cast<long long>(group->parentID));
        if (group->mode != 0)
            std::printf(" mode %d", group->mode);
        if (!group->altNames.empty())
            std::printf(" alt %s", joined(group->altNames).c_str());
        std::printf("\n");
        for (const KT_Tags::Tag& tag : group->tags) {
            std::printf("    %lld %s", static_cast<long long>(tag.tagID), tag.name.c_str());
            if (!tag.altNames.empty())
                std::printf(" alt %s", joined(tag.altNames).c_str());
            std::printf("\n");
        }
    }
    if (const NKS_Mapping* mapping = d.getNKSMapping()) {
        // Each entry brings its own leading space and quotes, so the result can follow a word
        // directly and an empty list adds nothing. A pair { "Bass", "Sub" } gives " 'Bass/Sub'",
        // and { "Bass", "" } gives " 'Bass'".
        const auto types = [](const std::vector<NKS_Type>& list) {
            std::string out;
            for (const NKS_Type& type : list)
                out += " '" + type.first + (type.second.empty() ? "" : "/" + type.second) + "'";
            return out;
        };
        const auto modes = [](const std::vector<std::string>& list) {
            std::string out;
            for (const std::string& mode : list)
                out += " '" + mode + "'";
            return out;
        };
        std::printf("NKS mapping:\n    predefined types%s modes%s\n", types(mapping->getPreDefinedTypes()).c_str(),
                    modes(mapping->getPreDefinedModes()).c_str());
        for (const auto& group : d.groups) {
            for (const KT_Tags::Tag& tag : group->tags) {
                const NKS_CategoryPair pair(group->name, tag.name);
                const std::string poly = types(mapping->getTypes(pair, {}, {}, d));
                // The same pair is queried again with one feature added. Comparing the two
                // formatted strings shows whether that feature changes the result, and the extra
                // part is printed only then.
                const std::string mono = types(mapping->getTypes(pair, { "Mono" }, {}, d));
                std::string line = types(mapping->getTypes(pair, {}, {}, d)).empty() ? "" : " types" + poly;
                if (mono != poly)
                    line += " (with the Mono feature" + mono + ")";
                const std::string pairModes = modes(mapping->getCategoryModes(pair, {}, {}, d));
                if (!pairModes.empty())
                    line += " modes" + pairModes;
                // These two lookups take the tag name without its group, so tags of the same name
                // in different groups ask the same question. The results are concatenated, and a
                // mode found by both appears twice.
                const std::string tagModes = modes(mapping->getFeatureModes(tag.name, {}, {}, d))
                                             + modes(mapping->getCharacterModes(tag.name, {}, {}, d));
                if (!tagModes.empty())
                    line += " tag modes" + tagModes;
                // A tag for which no query added text gets no row.
                if (!line.empty())
                    std::printf("    %s:%s%s\n", group->name.c_str(), tag.name.c_str(), line.c_str());
            }
        }
    } else {
        std::printf("no NKS mapping\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        // A trailing --out has no value, fails the i + 1 < argc test and falls through to the dash
        // branch, which prints the usage. If --out is repeated, the last value wins.
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else if (argv[i][0] == '-')
            return usage();
        else
            files.push_back(argv[i]);
    }
    if (files.empty() || files.size() > 2)
        return usage();
    const std::string definitions = files[0];
    const std::string mapping = files.size() > 1 ? files[1] : std::string();
    if (out.empty())
        out = definitions + "db";
    if (mapping.empty())
        std::printf("no mapping file: the tags database holds the favourites only\n");

    try {
        std::error_code ec;
        // The error_code overload does not throw, and a missing file is no error. The removal has
        // to come before updateDatabase, which writes to the same path.
        std::filesystem::remove(out, ec);
        if (!KT_Tags::updateDatabase(out, definitions, mapping)) {
            std::fprintf(stderr, "kt_tagsdb: could not build %s\n", out.c_str());
            return 1;
        }
        std::printf("tags database: %s\n", out.c_str());
        // The in-memory database only hosts the attachment. loadDatabase receives just this
        // connection, so the new file must be attached as tagsDB before the call.
        KT_Sqlite::Database presets(":memory:");
        KT_Sqlite::attachDatabase(presets, out, "tagsDB");
        KT_Tags::Description description;
        KT_Tags::loadDatabase(description, presets);
        print(description);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kt_tagsdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
