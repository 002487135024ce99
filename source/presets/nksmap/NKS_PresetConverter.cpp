/*
 * Reads a preset's meta fields, maps them to NKS types and modes, and writes the result to an
 * NKS_Data. convertMetaData first gathers everything in local lists and checks info, and only then
 * makes its first call on data. Single text fields are unescaped as a whole by textOf, while list
 * fields stay raw until they have been split, so that escaped separators survive. Mapped and
 * predefined entries are then sorted, freed of duplicates and filtered by the description's NKS
 * kind and version.
 */
#include "NKS_PresetConverter.h"

#include "KT_Log.h"
#include "KT_MetaFields.h"
#include "KT_Tags.h"
#include "KT_Text.h"
#include "NKS_Chunks.h"
#include "NKS_Vocabulary.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty pattern matches at every position, so the loop below would not end.
    if (from.empty())
        return;
    // The search goes on behind the inserted text. Replacing "a" by "aa" in "aba" therefore gives
    // "aabaa" and stops, although the new text contains the pattern.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

namespace NKS_PresetConverter {

std::string getMetaValue(const char* key, const char* text)
{
    if (!key || !text)
        return {};
    const std::string_view whole(text);
    const size_t block = KT_STD::findMetaBlock(whole);
    if (block == std::string_view::npos)
        return {};
    const std::string_view wanted(key);
    KT_STD::MetaValue value;
    KT_STD::findMetaValues(whole, block, &wanted, &value, 1);
    // begin and end are offsets into the whole text, not into the meta block. The caller gets a
    // copy, and an empty result doesn't tell a missing key from an empty value.
    return value.found ? std::string(whole.substr(value.begin, value.end - value.begin)) : std::string();
}

namespace {

// The names of a list as stored, split where the writer's separators are (an escaped one is none), each as the
// user typed it: unescaped once (the mapping knows "80's"), then trimmed, so that a line break or tab the writer
// escaped edges no name. A name that is empty then is left out.
std::vector<std::string> namesOf(const std::string& stored, char separator)
{
    std::vector<std::string> names;
    // Splitting has to come before unescaping: the other way round, an escaped separator inside a
    // name would look like a real one and cut the name in two.
    for (const std::string& piece : KT_STD::split(stored, separator, '\\', true)) {
        std::string name = KT_STD::trim(KT_STD::unescapeMetaValue(piece, '\n'), true);
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

} // namespace

// For kind 0, "Bass:Sub:Deep, Lead" gives (Bass, Sub) and (Lead, empty). For kind 1, "Delay:Tape,
// Reverb:Reverb, Filter" gives only (Delay, Tape), and the other two are logged.
std::vector<NKS_CategoryPair> parseCategories(const std::string& value, int kind, const std::string& presetName)
{
    std::vector<NKS_CategoryPair> pairs;
    for (const std::string& piece : KT_STD::split(value, ',', '\\', true)) {
        const std::vector<std::string> parts = namesOf(piece, ':');
        // Guards the parts[0] reads below, for instance when a piece holds only blanks.
        if (parts.empty())
            continue;
        if (kind == 0) {
            pairs.emplace_back(parts[0], parts.size() > 1 ? parts[1] : std::string());
        } else if (kind == 1) {
            if (parts.size() == 2 && parts[0] != parts[1])
                pairs.emplace_back(parts[0], parts[1]);
            else
                debugPrint(KT_LogLevel::warning, "%s", fmt::format("Warning: NKSFX Export for preset '{}' skips unallowed Category Tag '{}' "
                                             "without Sub-Tag.",
                                             presetName, parts[0])
                                     .c_str());
        }
    }
    return pairs;
}

namespace {

// A lone CR becomes LF; CR LF and LF CR stay as they are, and CR CR becomes LF LF.
std::string normaliseLineEnds(const std::string& text)
{
    std::string out = text;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r')
            continue;
        const bool beforeLineFeed = i + 1 < text.size() && text[i + 1] == '\n';
        // Both tests read text, not out. In CR CR the second CR would otherwise see the LF just
        // written for the first one and stay a CR.
        const bool afterLineFeed = i > 0 && text[i - 1] == '\n';
        if (!beforeLineFeed && !afterLineFeed)
            out[i] = '\n';
    }
    return out;
}

// A text field as the user typed it; the comment's line ends are made LF afterwards.
std::string textOf(const char* key, const char* meta)
{
    return KT_STD::unescapeMetaValue(getMetaValue(key, meta), '\n');
}

template <typename T>
void sortUnique(std::vector<T>& list)
{
    // std::unique removes only neighbouring duplicates, so the list must be sorted first. The
    // mapping's own order is lost by this.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

bool usable(const NKS_BaseSoundInfo& info)
{
    // The chain is tested for emptiness before front() is read, which would be undefined on an
    // empty vector.
    return !info.name.empty() && !info.vendor.empty() && (info.deviceType == "INST" || info.deviceType == "FX")
           && !info.bankChain.empty() && info.bankChain.size() <= 3 && !info.bankChain.front().empty();
}

} // namespace

// The bank is added to the caller's info and stays there even when false is returned, so each
// preset needs a freshly filled info.
bool convertMetaData(NKS_Data* data, NKS_BaseSoundInfo& info, const NKS_Mapping* mapping, const char* text,
                     size_t length, const KT_Tags::Description& description)
{
    if (!data) {
        debugPrint(KT_LogLevel::error, "NKS_PresetConverter error, NKS_DATA pointer is NULL)");
        return false;
    }
    // A null text counts as a preset without meta fields: with a usable info the conversion still
    // succeeds, with the fallback type and an empty plug-in state.
    const char* meta = text ? text : "";
    std::vector<NKS_Type> types;
    std::vector<std::string> modes;
    if (mapping) {
        types = mapping->getPreDefinedTypes();
        modes = mapping->getPreDefinedModes();
    }

    const std::string bank = textOf("Bank:", meta);
    if (!bank.empty())
        info.bankChain.push_back(bank);
    const std::string author = textOf("Author:", meta);
    std::string comment = textOf("Description:", meta);
    debugPrint("description %s", comment.c_str());
    const std::string usage = textOf("Usage:", meta);
    debugPrint("usage %s", usage.c_str());
    // A description "Warm" and a usage "Turn knob 1" become one comment with a blank line between
    // them; without a description the usage stands alone.
    if (!comment.empty())
        comment += "\n\n";
    comment = normaliseLineEnds(comment + usage);

    std::vector<NKS_CategoryPair> pairs;
    // Passed on raw, because parseCategories unescapes each name itself and a second pass could
    // alter names that contain a backslash.
    const std::string categories = getMetaValue("Categories:", meta);
    if (!categories.empty())
        pairs = parseCategories(categories, description.nksKind, info.name);
    else
        debugPrint(KT_LogLevel::warning, "ALERT! NKS Preset Without Categories");
    const std::vector<std::string> features = namesOf(getMetaValue("Features:", meta), ',');
    const std::vector<std::string> characters = namesOf(getMetaValue("Character:", meta), ',');

    const int kind = description.nksKind;
    const int version = description.nksVersion;
    if (mapping) {
        for (const NKS_CategoryPair& pair : pairs) {
            const std::vector<NKS_Type> found = mapping->getTypes(pair, features, characters, description);
            types.insert(types.end(), found.begin(), found.end());
        }
        // Two category pairs can map to the same type, and a mapped type can equal a predefined
        // one.
        sortUnique(types);
        std::erase_if(types, [&](const NKS_Type& t) { return !isValidNKSType(t.first, t.second, kind, version); });
        const auto append = [&modes](const std::vector<std::string>& found) {
            modes.insert(modes.end(), found.begin(), found.end());
        };
        for (const std::string& feature : features)
            append(mapping->getFeatureModes(feature, pairs, characters, description));
        for (const NKS_CategoryPair& pair : pairs)
            append(mapping->getCategoryModes(pair, features, characters, description));
        for (const std::string& character : characters)
            append(mapping->getCharacterModes(character, pairs, characters, description));
        sortUnique(modes);
        std::erase_if(modes, [&](const std::string& mode) { return !isValidNKSMode(mode, kind, version); });
    }
    // Comes after the filter, so it also applies when every mapped type was rejected, or when
    // there is no mapping at all.
    if (types.empty())
        types.emplace_back("Synth Misc", "");

    // Must stand after the bank was appended, since that can make the chain too long (three
    // entries plus a bank are four), and before the first write to data.
    if (!usable(info))
        return false;

    data->setSoundInfoString(&SoundInfoChunkProperty::kName, info.name);
    data->setSoundInfoString(&SoundInfoChunkProperty::kVendor, info.vendor);
    data->setSoundInfoString(&SoundInfoChunkProperty::kDeviceType, info.deviceType);
    for (const std::string& entry : info.bankChain) {
        // Ends the chain at the first gap: "Synth", "", "Bank" writes only "Synth".
        if (entry.empty())
            break;
        data->addBankChainEntry(entry);
    }
    if (!author.empty())
        data->setSoundInfoString(&SoundInfoChunkProperty::kAuthor, author);
    if (!comment.empty())
        data->setSoundInfoString(&SoundInfoChunkProperty::kComment, comment);
    for (const NKS_Type& type : types) {
        if (type.second.empty())
            data->addType(type.first);
        else
            data->addTypeWithSubType(type.first, type.second);
    }
    for (const std::string& mode : modes)
        data->addMode(mode);
    // Searches the whole preset text, not just the meta block, and adds the mode independently of
    // the mapping and its filter.
    if (std::strstr(meta, "AT = "))
        data->addMode("Poly Aftertouch");
    data->setPluginState(text, text ? length : 0);
    return true;
}

} // namespace NKS_PresetConverter
