// Preference files: the product's file in the maker's folder, read as the engine reads it at engage
// into the product's audio preferences; then what the reader took is written and read again, and must come
// back the same.
#include "FuzzSupport.h"

#include "KT_DataFolders.h"
#include "KT_Preferences.h"
#include "KT_PreferencesAudio.h"
#include "KT_ProcessDescription.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Every record and the author, kept in the cells the editor's store keeps them in.
class Taken : public KT_IPreferencesStorage {
public:
    void setPreference(const char* type, const char* key, const char* value, int id, int kind, bool) override
    {
        PrefRec record {};
        std::strncpy(record.type, type, sizeof record.type - 1);
        std::strncpy(record.key, key, sizeof record.key - 1);
        std::strncpy(record.value, value, sizeof record.value - 1);
        record.id = id;
        record.kind = kind;
        records.push_back(record);
    }
    PrefRec* getPreference(const char*, const char*, int) override { return nullptr; }
    void setAuthor(const char* text) override { author = text ? text : ""; }

    bool sameRecords(const Taken& other) const
    {
        const auto fields = [](const PrefRec& r) {
            return std::make_tuple(std::string(r.type), std::string(r.key), std::string(r.value), r.id, r.kind);
        };
        if (records.size() != other.records.size())
            return false;
        for (size_t i = 0; i < records.size(); ++i)
            if (fields(records[i]) != fields(other.records[i]))
                return false;
        return true;
    }

    std::vector<PrefRec> records;
    std::string author;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Brindlesky_AudioMan& engine = kt_fuzz::engine();
    const KT_ProcessDescription* description = engine.getPluginConfig();
    const auto product = KT_Preferences::ProductNames::of(*description);
    static const std::string path = [&product] {
        const auto folder = SFindDirectory(8, 0, product.manufacturer, product.main, product.sub, kFolderCreate);
        return folder ? (*folder / KT_Preferences::preferencesFileName(product)).string() : std::string();
    }();
    KT_PreferencesAudio* preferences = KT_PreferencesAudio::getInstance(description);
    if (path.empty() || !preferences)
        return 0;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    preferences->readStoredPreferences();

    Taken first;
    KT_Preferences::readPreferences(product, &first);
    for (size_t i = 0; i + 1 < first.records.size(); ++i)
        first.records[i].next = &first.records[i + 1];
    KT_Preferences::writePreferences(KT_Preferences::preferencesFileName(product).c_str(),
                                     first.records.empty() ? nullptr : first.records.data(), product,
                                     first.author.c_str());
    Taken second;
    KT_Preferences::readPreferences(product, &second);
    if (!second.sameRecords(first))
        std::abort(); // what the reader took, the writer writes so that it reads back
    // The author whole, or its start when it is too long for its line (511 bytes, the closing quote included).
    const bool fits = std::strlen("V_PROPERTY name='Author' id='0' value='")
            + KT_Preferences::escapeField(first.author.c_str()).size() + 1 <= 511;
    if (fits ? second.author != first.author : first.author.compare(0, second.author.size(), second.author) != 0)
        std::abort();
    return 0;
}
