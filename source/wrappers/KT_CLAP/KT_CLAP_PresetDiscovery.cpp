/*
 * Offers the preset folders of the plug-ins in the definition table to a CLAP host and reads a
 * preset file's tags for the host's browser. A shared provider list must be built before the host
 * asks the factory for descriptors; the factory then makes a provider for an id from that list.
 * The provider first declares its file type and folders, and later answers metadata requests file
 * by file. For such a request the file's text goes through the parser, whose delegate passes
 * features and creators straight to the host's receiver and holds back the description texts until
 * parsing ends.
 */
#include "KT_CLAP_PresetDiscovery.h"

#include "KT_CLAP_Entry.h"

#include "Brindlesky_AudioMan.h"
#include "KT_DataFolders.h"
#include "KT_Log.h"
#include "KT_MetaFields.h"
#include "KT_Parser.h"
#include "KT_PluginDefinition.h"
#include "KT_ProcessDescription.h"
#include "KT_Unicode.h"

#include <boost/filesystem/operations.hpp>
#include <boost/iostreams/device/mapped_file.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

namespace fs = boost::filesystem;

constexpr int kPresetsFolder = 1;
constexpr int kUserDomain = 0;
constexpr int kLocalDomain = 1;

// Owns the entries. Descriptors handed to the host point into them, so each entry sits in its own
// heap block and keeps its address when the vector grows or is moved.
std::vector<std::unique_ptr<PresetProviderEntry>> gProviders;

/** The parser's answers for one preset file: features, creators and the description for the receiver. */
class KT_CLAP_PresetDiscovery_ParserDelegate : public KT_Parser::Delegate {
public:
    explicit KT_CLAP_PresetDiscovery_ParserDelegate(const clap::helpers::MetadataReceiver& receiver)
        : mReceiver(receiver)
    {
    }

    void handleFavourite(int number) override
    {
        // Number 0 becomes the feature "junk"; any other number is written out, so 3 gives
        // "favorite-3". The longest int still fits the 32 bytes.
        if (number == 0) {
            mReceiver.addFeature("junk");
            return;
        }
        char feature[32];
        std::snprintf(feature, sizeof feature, "favorite-%d", number);
        mReceiver.addFeature(feature);
    }
    void handleKey(std::string_view) override {}
    void handleCategory(std::string_view, std::string_view category, std::optional<std::string_view>) override
    {
        // A category's name as typed, as the preset database takes it.
        mReceiver.addFeature(KT_STD::unescapeMetaValue(category, '\n').c_str());
    }
    void handleValue(std::string_view key, std::string_view category, std::string_view value,
                     std::optional<std::string_view>, int encoding) override
    {
        // Mac Roman text needs its code page named; every other encoding passes 0. Conversion
        // comes before unescaping, so the escapes are looked for in UTF-8 text.
        const int codePage = encoding == KT_Parser::kEncodingMacRoman ? KT_STD::kCodePageMacRoman : 0;
        // The host shows what the user typed: the writer's escapes are undone once.
        const std::string text
            = KT_STD::unescapeMetaValue(KT_STD::convertToUTF8(value.data(), value.size(), codePage), '\n');
        // Four keys all end up as plain features, so the host doesn't learn which key a tag came
        // from. An unknown key is only logged and parsing goes on; its text passes through "%s"
        // because a percent sign in a tag must not act as a format.
        if (key == "Bank" || key == "Features" || key == "Character" || key == "Categories")
            mReceiver.addFeature(text.c_str());
        else if (key == "Author")
            mReceiver.addCreator(text.c_str());
        else if (key == "Usage")
            presetUsage = text;
        else if (key == "Description")
            presetDescription = text;
        else
            debugPrint(KT_LogLevel::warning, "%s", ("PresetDiscover, unexpected category: " + std::string(key) + ", subcategory: "
                              + std::string(category) + ", tag: " + text)
                                 .c_str());
    }
    bool handleEnd() override { return false; }
    bool usesValueCategories() override { return false; }
    bool requiresMetaHeader() override { return false; }
    void handleCategoriesHidden(bool) override {}
    std::optional<int> getFavouriteCount() override { return 0; }

    // Kept here rather than sent at once, because getMetadata joins both into one description
    // after parsing. A repeated tag replaces the earlier text.
    std::string presetDescription;
    std::string presetUsage;

private:
    // Only a reference: the receiver must outlive the delegate, which getMetadata ensures by
    // declaring it first.
    const clap::helpers::MetadataReceiver& mReceiver;
};

// Finds the preset folder of one domain as a canonical path. The result is empty when there is no
// such folder, and init then leaves that location out.
std::optional<std::string> presetFolder(int domain, const PresetProviderEntry& entry)
{
    std::string product = entry.name;
    std::string main = entry.name;
    if (product.empty()) {
        // Only an engine knows the main name that stands in for a missing product name.
        Brindlesky_AudioMan engine(entry.definition->pluginCode);
        // Copied into a string of its own, since the engine is gone at the end of this block. The
        // product name stays empty for the lookup.
        main = KT_DataFolders::nameCell(engine.getPluginConfig()->main);
    }
    const auto folder = SFindDirectory(kPresetsFolder, domain, entry.vendor, main, product, kFolderCreate);
    if (!folder)
        return std::nullopt;
    boost::system::error_code error;
    if (!fs::is_directory(*folder, error))
        return std::nullopt;
    const fs::path canonical = fs::canonical(*folder, fs::current_path(error), error);
    if (error)
        return std::nullopt; // vanished since: nothing to index there
    return canonical.string();
}

// The text of a preset file up to its first zero byte; none when it cannot be opened.
std::optional<std::string> readPresetText(const char* location)
{
    // An empty file can't be mapped, so it is answered here with an empty text. That differs from
    // no result: the preset is still listed under its file name, just without tags.
    boost::system::error_code error;
    if (fs::is_regular_file(location, error) && fs::file_size(location, error) == 0 && !error)
        return std::string();
    boost::iostreams::mapped_file_source file;
    try {
        file.open(location);
    } catch (...) {
    }
    if (!file.is_open())
        return std::nullopt;
    const char* data = file.data();
    // The mapping need not contain a zero byte, so the search is bounded by the file size. The
    // text is copied because the mapping closes on return.
    return std::string(data, strnlen(data, file.size()));
}

uint32_t factoryCount(const clap_preset_discovery_factory_t*) noexcept { return uint32_t(gProviders.size()); }

const clap_preset_discovery_provider_descriptor_t* factoryDescriptor(const clap_preset_discovery_factory_t*,
                                                                     uint32_t index) noexcept
{
    return index < gProviders.size() ? &gProviders[index]->descriptor : nullptr;
}

const clap_preset_discovery_provider_t* factoryCreate(const clap_preset_discovery_factory_t*,
                                                      const clap_preset_discovery_indexer_t* indexer,
                                                      const char* providerId) noexcept
{
    // The id is compared with a std::string below, which must not be given a null pointer.
    if (!providerId || !indexer)
        return nullptr;
    for (const auto& entry : gProviders) {
        if (entry->id != providerId)
            continue;
        try {
            // The host receives the provider and ends its life through CLAP's destroy call.
            // Exceptions must not leave this noexcept function, so a failed construction is
            // answered with null, as is an unknown id.
            return (new KT_CLAP_PresetDiscoveryProvider(*entry, indexer))->provider();
        } catch (...) {
            return nullptr;
        }
    }
    return nullptr;
}

const clap_preset_discovery_factory_t kFactory = { factoryCount, factoryDescriptor, factoryCreate };

std::vector<std::unique_ptr<PresetProviderEntry>> buildProviderList()
{
    std::vector<std::unique_ptr<PresetProviderEntry>> list;
    const KT_PluginDefinition* table = getPluginDefinitions();
    // The table ends at the first zero plugin code or at the maximum count. The count is tested
    // first, so a full table is not read past its end.
    for (int i = 0; i < kMaxPluginDefinitions && table[i].pluginCode != 0; ++i) {
        auto entry = std::make_unique<PresetProviderEntry>();
        entry->id = std::string(KT_CLAP::kIdPrefix) + table[i].name;
        entry->name = table[i].name;
        entry->vendor = table[i].makerName;
        entry->definition = &table[i];
        entry->descriptor.clap_version = CLAP_VERSION_INIT;
        // These pointers refer to the entry's own strings. They are taken after the strings are
        // set, and changing a string later would leave them dangling.
        entry->descriptor.id = entry->id.c_str();
        entry->descriptor.name = entry->name.c_str();
        entry->descriptor.vendor = entry->vendor.c_str();
        list.push_back(std::move(entry));
    }
    return list;
}

} // namespace

KT_CLAP_PresetDiscoveryProvider::KT_CLAP_PresetDiscoveryProvider(const PresetProviderEntry& entry,
                                                                 const clap_preset_discovery_indexer_t* indexer)
    : PresetDiscoveryProvider(&entry.descriptor, indexer)
    , mEntry(entry)
{
}

// A missing folder only drops its own location; the provider still starts. The location structs
// hold bare pointers, so the name and folder strings have to live until declareLocation returns.
bool KT_CLAP_PresetDiscoveryProvider::init()
{
    const clap_preset_discovery_filetype_t filetype = { "y-zo preset", "y-zo preset file", "z2i" };
    declareFiletype(filetype);
    const std::string userName = mEntry.name + " User Presets";
    if (const auto folder = presetFolder(kUserDomain, mEntry)) {
        const clap_preset_discovery_location_t location = { CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, userName.c_str(),
                                                            CLAP_PRESET_DISCOVERY_LOCATION_FILE, folder->c_str() };
        declareLocation(location);
    }
    const std::string factoryName = mEntry.name + " Factory Presets";
    if (const auto folder = presetFolder(kLocalDomain, mEntry)) {
        const clap_preset_discovery_location_t location = { CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT,
                                                            factoryName.c_str(), CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                                            folder->c_str() };
        declareLocation(location);
    }
    return true;
}

bool KT_CLAP_PresetDiscoveryProvider::getMetadata(uint32_t locationKind, const char* location,
                                                  const clap_preset_discovery_metadata_receiver_t* clapReceiver)
{
    if (locationKind != CLAP_PRESET_DISCOVERY_LOCATION_FILE || !location)
        return false;
    const std::optional<std::string> text = readPresetText(location);
    if (!text) {
        std::fprintf(stderr, "Could not open: %s\n", location);
        return false;
    }
    const clap::helpers::MetadataReceiver receiver(clapReceiver);
    const char* slash = std::strrchr(location, '/');
    std::string name = slash ? slash + 1 : location;
    // Drops the four characters of ".z2i": "/a/Warm Pad.z2i" becomes "Warm Pad". The length test
    // keeps the unsigned subtraction from wrapping on shorter names.
    if (name.size() >= 4)
        name.resize(name.size() - 4);
    // CLAP ties the receiver calls that follow to the preset begun here, so this must precede
    // parsing, during which the delegate already adds features. The load key is null because the
    // file holds a single preset.
    receiver.beginPreset(name.c_str(), nullptr);

    KT_CLAP_PresetDiscovery_ParserDelegate delegate(receiver);
    KT_Parser::parseMetaBlock(*text, delegate);
    // The provider's id doubles as the plug-in id, which tells the host which plug-in can load the
    // preset.
    receiver.addPluginId({ "clap", mEntry.id.c_str() });
    receiver.addFeature(mEntry.definition->type == 0 ? "instrument" : "audio-effect");
    std::string description = delegate.presetDescription;
    // The usage text follows the description on a new line, or stands alone when there is no
    // description. With neither, setDescription isn't called.
    if (!delegate.presetUsage.empty())
        description = description.empty() ? delegate.presetUsage : description + "\n" + delegate.presetUsage;
    if (!description.empty())
        receiver.setDescription(description.c_str());
    return true;
}

namespace KT_CLAP {

bool initProviderList() noexcept
{
    try {
        // The new list is complete before it replaces the old one. On failure the list is emptied,
        // so the factory then reports no providers.
        gProviders = buildProviderList();
        return true;
    } catch (...) {
        gProviders.clear();
        return false;
    }
}

// Descriptors already given to the host point into these entries and become invalid here, so the
// host must be done with them.
void releaseProviderList() noexcept { gProviders.clear(); }

const clap_preset_discovery_factory_t& presetDiscoveryFactory() noexcept { return kFactory; }

} // namespace KT_CLAP
