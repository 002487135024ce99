// The preset database on a generated library of 5000 presets (author, bank
// and tags each): a full scan, a rescan of 100 files, folder queries, the
// count and list statements of typical searches.

#include "KT_PresetDatabase.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PresetQueries.h"
#include "KT_SearchItem.h"
#include "KT_SearchQueries.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kPresets = 5000;

struct Library {
    fs::path folder;
    fs::path root;
    std::string tags;
    std::string mapping;

    Library()
    {
        std::string pattern = (fs::temp_directory_path() / "kt-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        setenv("HOME", folder.c_str(), 1);
        root = folder / "Presets";
        tags = (folder / "Bench_Presets.tags").string();
        mapping = (folder / "Bench.nksmap").string();
        std::ofstream(tags) << "Favourites: 8\nCategories:\n'Bass: Synth, Sub, Lead: Mono, Poly, Pad: Warm, Cold'\n"
                               "Features:\n'Arp, Gate, Mono'\nCharacter:\n'Bright, Dark'\n";
        std::ofstream(mapping) << "Synth\nNKSVersion=1.5\n";
        for (int i = 0; i < kPresets; ++i) {
            const fs::path dir = root / ("Bank " + std::to_string(i % 25)) / ("Sub " + std::to_string(i % 7));
            fs::create_directories(dir);
            std::ofstream(dir / ("Preset " + std::to_string(i) + ".z2i"))
                << "/*@Meta\n\nAuthor:\n'Author " << i % 40 << "'\n\nBank:\n'Bank " << i % 25
                << "'\n\nCategories:\n'Bass: Synth, Lead: Mono'\n\nFeatures:\n'Arp, Gate'\n\n*/\n#pgm=x\n"
                << std::string(2000, 'x');
        }
    }
    ~Library()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::unique_ptr<KT_Presets::Database> open(const std::string& name) const
    {
        auto db = std::make_unique<KT_Presets::Database>((folder / name).string());
        db->addFolderMapping("/User", root.string());
        db->open(tags, mapping, false, true, false);
        while (db->impl().mScanning)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return db;
    }
};

const Library& library()
{
    static const Library instance;
    return instance;
}

void BM_FullScan(benchmark::State& state)
{
    const Library& lib = library();
    int round = 0;
    for (auto _ : state) {
        auto db = lib.open("scan" + std::to_string(round++) + ".presetsdb");
        benchmark::DoNotOptimize(db->getState());
    }
    state.counters["presets"] = kPresets;
}
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Rescan100(benchmark::State& state)
{
    const Library& lib = library();
    auto db = lib.open("rescan.presetsdb");
    std::vector<std::string> changed;
    for (int i = 0; i < 100; ++i)
        changed.push_back((lib.root / ("Bank " + std::to_string(i % 25)) / ("Sub " + std::to_string(i % 7))
                           / ("Preset " + std::to_string(i) + ".z2i"))
                              .string());
    for (auto _ : state)
        db->rescanPresetFiles(changed, {}, [](int, int) {});
}
BENCHMARK(BM_Rescan100)->Unit(benchmark::kMillisecond);

void BM_FolderQueries(benchmark::State& state)
{
    const Library& lib = library();
    auto db = lib.open("query.presetsdb");
    const auto byName = [](const KT_Presets::PresetRecord& a, const KT_Presets::PresetRecord& b) { return a.name < b.name; };
    for (auto _ : state) {
        const KT_Presets::BoundQuery folder = KT_Presets::presetsQuery({}, false, std::string("/User/Bank 3"));
        benchmark::DoNotOptimize(db->queryPresetsWithBindings(folder.sql, folder.bindings, byName).size());
        const KT_Presets::BoundQuery tag = KT_Presets::presetsWithTagCountQuery(50001, false, std::string("/User"));
        benchmark::DoNotOptimize(db->queryCountWithBindings(tag.sql, tag.bindings));
        const KT_Presets::BoundQuery author = KT_Presets::presetsCountQuery({ "p.author=?", { "Author 7" } }, true, std::nullopt);
        benchmark::DoNotOptimize(db->queryCountWithBindings(author.sql, author.bindings));
    }
}
BENCHMARK(BM_FolderQueries)->Unit(benchmark::kMicrosecond);

// Searches of the browser: the count and the list statement of a typical search line.
const char* const kSearches[] = {
    "preset 12",                                         // free text over every column
    "author=\"Author 1*\" OR bank:\"Bank 3\"",           // fields, a pattern and a contains term
    "#Bass:Synth #Arp #Gate",                            // a tag and two features (all of them)
    "#Lead:any #Bass:*",                                 // whole categories
    "pre NOT name=*9 #Bass:any",                         // text, a negated pattern and a whole category
};

void BM_Search(benchmark::State& state)
{
    const Library& lib = library();
    static const auto db = lib.open("search.presetsdb");
    KT_Presets::SearchItem item;
    item.setFromUserInput(kSearches[state.range(0)], {}, {}, db->getTagsDescription());
    const auto& tags = db->getTagsDescription();
    const KT_Presets::BoundQuery count = KT_Presets::buildCountQuery(item, tags, 0, false, std::string("/User"), false);
    const KT_Presets::BoundQuery list = KT_Presets::buildListQuery(item, tags, 0, false, std::string("/User"), false);
    std::size_t rows = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(db->queryCountWithBindings(count.sql, count.bindings));
        rows = db->queryPresetsWithBindings(list.sql, list.bindings).size();
    }
    state.SetLabel(kSearches[state.range(0)]);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Search)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
