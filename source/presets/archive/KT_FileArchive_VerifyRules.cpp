// The rules a sound set's entries are verified by: one rule set per
// top-level folder, then cross-checks per product between presets, NKS
// presets and NKS previews.
#include "KT_FileArchive_Verify.h"
#include "KT_PresetCompatibility.h"
#include "KT_FileView.h"
#include "KT_MacUtils.h"
#include "KT_PluginDefinition.h"
#include "KT_PresetMetaData.h"

#include <algorithm>
#include <fmt/format.h>

namespace KT_FileArchive {
namespace {

// Gives at least one component, even for an empty name, so callers may use front() and back()
// without a test. "Presets/A/x" gives three parts; a trailing slash gives an empty last part.
std::vector<std::string> componentsOf(const std::string& name)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        parts.push_back(name.substr(start, slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

std::string lastComponent(const std::string& name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Looks for the extension in the last component only, so "v1.0/Lead" stays whole and the dot of
// the folder is not taken for one.
std::string withoutExtension(const std::string& name)
{
    const size_t slash = name.rfind('/');
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    return name.substr(0, name.size() - fileExtension(file).size());
}

// The preset layer's classification of a file's bytes (file types by content, product and module names);
// an empty or unreadable file counts as not recognised.
PresetScan scanByContent(const std::string& name, const char* bytes, size_t size, const std::string& product,
                         const std::string& module, bool nksAccepted, bool auAccepted)
{
    if (size == 0)
        return { 4, {} };
    const KT_Parser::PresetScanResult scan
        = KT_Parser::scanPresetData(name, bytes, size, product, module, nksAccepted, auAccepted);
    // Kinds above 4 are folded into 4, which keeps the result inside the range that PresetScan
    // describes and checkPreset handles.
    return { scan.kind > 4 ? 4 : scan.kind, scan.name };
}

// Whatever is not an instrument counts as an effect; an unknown name gives no value, which the
// rules report as not supported.
std::optional<bool> isEffectByDefinition(const std::string& product)
{
    const KT_PluginDefinition* definition = findPluginDefinitionByName(product.c_str());
    if (!definition)
        return std::nullopt;
    return definition->type != KT_PluginDefinition::kInstrument;
}

bool contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// A product without an entry and one with an empty set both give null, so a non-null result has at
// least one key.
const std::set<std::string>* keysFor(const ContentTable& table, const std::string& product)
{
    auto it = table.find(product);
    return it == table.end() || it->second.empty() ? nullptr : &it->second;
}

// Works in two phases that must keep their order: checkEntry fills the tables of the two product
// groups entry by entry, and crossChecks compares them at the end. The reader, inputs, services
// and result are held by reference and must outlive it.
class RuleRun {
public:
    RuleRun(Reader& reader, const VerifyInputs& inputs, const VerifyServices& services, VerifyResult& result)
        : mReader(reader), mIn(inputs), mServices(services), mResult(result)
    {
    }

    void checkEntry(const Entry& entry)
    {
        const std::string& name = entry.name;
        // Sees blanks only at the two ends of the whole entry name. Blanks before an extension or
        // after an inner slash are left to checkStem. It runs before the early returns below, so
        // folder names are tested too.
        const std::string trimmed = trimmedText(name);
        if (name != trimmed)
            problem(fmt::format("{} '{}' is not trimmed. Should be '{}'", entry.isFolder() ? "directory name" : "file name",
                                name, trimmed));
        // The whole name is compared, so only the manifest at the top level is passed over;
        // "Presets/A/config.json" goes through the preset rules.
        if (entry.isFolder() || name == "config.json")
            return;
        const std::vector<std::string> parts = componentsOf(name);
        const std::string fileName = parts.back();
        // A path without an extension, such as a plain folder, may hold these files. In a path
        // with one they fall through to the rules below like other files.
        if (!mIn.pathHasExtension && fileName == ".DS_Store")
            return;
        const std::string& top = parts.front();
        const std::string second = parts.size() > 1 ? parts[1] : std::string();
        const std::string parent = parts.size() > 1 ? parts[parts.size() - 2] : std::string();
        const std::string extension = fileExtension(fileName);
        if (top == "Presets" || top == "Modules") {
            checkStem("file", fileName);
            checkPreset(name, top == "Presets", second);
        } else if (top == "Tunefiles") {
            checkStem("tune file", fileName);
            if (extension == ".tun")
                note(fmt::format("tunefile: '{}'", name));
            else
                problem(fmt::format("'{}' unknown file in directory", name));
        } else if (top == "Documentation") {
            checkStem("documentationm file", fileName);
            if (extension == ".pdf" || extension == ".txt")
                note(fmt::format("documentation file: '{}'", name));
            else
                problem(fmt::format("'{}' unknown or misplaced file", name));
        } else if (top == "Wavetables") {
            checkStem("wavetable file", fileName);
            // Tested before the title, because for "Wavetables/a.wav" second is the file name
            // "a.wav", and the message about a wrong subfolder would be misleading. With the title
            // "Pads", "Wavetables/Pads/a.wav" is accepted.
            if (parent == "Wavetables")
                problem(fmt::format("'{}' requires a subfolder.", name));
            else if (second != mIn.title)
                problem(fmt::format("'{}' requires subfolder of same name as soundset: '{}'.", name, mIn.title));
            else if (extension == ".wav" || extension == ".qzm")
                note(fmt::format("wavetable file: '{}'", name));
            else
                problem(fmt::format("'{}' unknown or misplaced file", name));
        } else if (top == "NKS Presets") {
            checkNksPreset(name, extension);
        } else if (top == "NKS Previews") {
            checkNksPreview(name, fileName, extension);
        } else {
            problem(fmt::format("'{}' file not recognized", name));
        }
    }

    // Both groups get the full product list. A product without keys in a group's tables gives no
    // findings in the loop over products there.
    void crossChecks()
    {
        checkNksCounterparts(mResult, mInstruments, mIn.subProducts);
        checkNksCounterparts(mResult, mEffects, mIn.subProducts);
    }

private:
    void problem(std::string text) { mResult.problems.push_back(std::move(text)); }
    void note(std::string text) { mResult.manifest.push_back(std::move(text)); }
    ProductGroupTables& groupOf(bool effect) { return effect ? mEffects : mInstruments; }

    // "Lead .tun" has the stem "Lead " and is reported with the proposal "Lead.tun". This is a
    // finding in addition to the rule of the folder, which is still applied.
    void checkStem(const char* what, const std::string& fileName)
    {
        const std::string extension = fileExtension(fileName);
        const std::string stem = fileName.substr(0, fileName.size() - extension.size());
        const std::string trimmed = trimmedText(stem);
        if (stem != trimmed)
            problem(fmt::format("{} name '{}' is not trimmed. Should be '{}{}'", what, fileName, trimmed, extension));
    }

    // Presets and modules share the scan and the messages but take product and module from
    // different places. A preset has its product in the folder name and the module "main"; a
    // module file has its module in the folder name and uses the first sub-product.
    void checkPreset(const std::string& name, bool inPresets, const std::string& second)
    {
        const std::optional<KT_FileView::Buffer> content = mReader.getFile(name);
        if (!content)
            return problem(fmt::format("'{}' could not be loaded.", name));
        std::string product, module;
        if (inPresets) {
            if (checkProductFolder(mIn.subProducts, name, mResult, "Presets", product, mIn.factoryContent))
                return;
            module = "main";
        } else {
            const std::optional<std::string> shortName = mServices.moduleShortName(second);
            if (!shortName)
                return problem(fmt::format("'{}' could not determine module shortname for '{}'.", name, second));
            module = *shortName;
            // A manifest without sub-products leaves the module's product empty.
            product = mIn.subProducts.empty() ? std::string() : mIn.subProducts.front();
        }
        // An empty buffer is replaced by an empty literal, so the scan and the metadata reader get
        // a valid pointer together with the size 0.
        const char* bytes = content->size() ? content->data() : "";
        const PresetScan scan = mServices.scanPresetData(name, bytes, content->size(), product, module, false, false);
        const std::optional<bool> effect = mServices.isEffectProduct(product);
        if (!effect)
            return problem(fmt::format("preset '{}', subproduct {} not supported", name, product));
        switch (scan.kind) {
        case 0:
            // A module file that fits leaves no line at all and enters no table, since only
            // presets have NKS counterparts to compare.
            if (!inPresets)
                return;
            // Recorded before the metadata is checked, so a preset without an author or bank is
            // not also the cause of a false "no preset counterpart" for its NKS preset.
            groupOf(*effect).presets[product].insert(contentKey(name, false));
            // The else branches still see meta. At most one line comes out per preset: a missing
            // bank is not mentioned while the author is missing as well.
            if (const KT_Presets::MetaData meta(bytes, content->size()); meta.author.empty())
                problem(fmt::format("preset '{}' requires Author name.", name));
            else if (meta.bank.empty())
                problem(fmt::format("preset '{}' requires Bank name.", name));
            else
                note(fmt::format("preset '{}' (verified)", name));
            return;
        case 1:
            return problem(
                fmt::format("'{}' wrong product name, found: '{}' expected: '{}'", name, scan.name, mIn.expectedProduct));
        case 2:
            return problem(
                fmt::format("'{}' wrong module name, found: '{}' expected: '{}'", name, scan.name, mIn.expectedProduct));
        case 3:
            return note(fmt::format("'{}' is support file. Please check if it is required.", name));
        case 4:
            return problem(fmt::format("'{}' unknown or misplaced file", name));
        default:
            return;
        }
    }

    // The cheap test of the extension comes before the content is read. Effects need ".nksfx" and
    // instruments ".nksf", so the extension can be judged only after the product is known.
    void checkNksPreset(const std::string& name, const std::string& extension)
    {
        if (extension != ".nksf" && extension != ".nksfx")
            return problem(fmt::format("'{}' unknown or misplaced file", name));
        const std::optional<KT_FileView::Buffer> content = mReader.getFile(name);
        if (!content)
            return problem(fmt::format("'{}' could not be loaded", name));
        std::string product;
        if (checkProductFolder(mIn.subProducts, name, mResult, "NKS Presets", product, mIn.factoryContent))
            return;
        const std::optional<bool> effect = mServices.isEffectProduct(product);
        if (!effect)
            return problem(fmt::format("nks preset '{}', subproduct {} not supported", name, product));
        if (*effect && extension == ".nksf")
            return problem(fmt::format("'{}' extension should be '.nksfx' but is '.nksf'", name));
        if (!*effect && extension == ".nksfx")
            return problem(fmt::format("'{}' extension should be '.nksf' but is '.nksfx'", name));
        const char* bytes = content->size() ? content->data() : "";
        // Unlike in checkPreset, NKS files are accepted here, and the module is fixed to "main".
        const PresetScan scan = mServices.scanPresetData(name, bytes, content->size(), product, "main", true, false);
        if (scan.kind == 0) {
            groupOf(*effect).nksPresets[product].insert(contentKey(name, false));
            note(fmt::format("nks preset '{}' (verified)", name));
        } else if (scan.kind == 1) {
            problem(fmt::format("'{}' wrong product name, found: '{}' expected: '{}'", name, scan.name, mIn.expectedProduct));
        } else {
            problem(fmt::format("'{}' unkown or misplaced file", name));
        }
    }

    // Judges by name alone and does not read the file's content.
    void checkNksPreview(const std::string& name, const std::string& fileName, const std::string& extension)
    {
        if (extension != ".ogg")
            return problem(fmt::format("'{}' unknown file in directory", name));
        // Takes the second extension from the right: "Lead.nksf.ogg" without ".ogg" is
        // "Lead.nksf", which gives ".nksf". "Lead.ogg" gives an empty one and is reported.
        const std::string inner = fileExtension(fileName.substr(0, fileName.size() - extension.size()));
        if (inner != ".nksf" && inner != ".nksfx")
            return problem(fmt::format("'{}' ogg file requires extension '.nksf.ogg' or '.nksfx.ogg'", name));
        std::string product;
        if (checkProductFolder(mIn.subProducts, name, mResult, "NKS Previews", product, mIn.factoryContent))
            return;
        const std::optional<bool> effect = mServices.isEffectProduct(product);
        if (!effect)
            return problem(fmt::format("NKS Preview '{}', subproduct {} not supported", name, product));
        groupOf(*effect).nksPreviews[product].insert(contentKey(name, true));
        note(fmt::format("nks preview '{}' found", name));
    }

    Reader& mReader;
    const VerifyInputs& mIn;
    const VerifyServices& mServices;
    VerifyResult& mResult;
    ProductGroupTables mInstruments;
    ProductGroupTables mEffects;
};

} // namespace

std::string fileExtension(const std::string& fileName)
{
    if (fileName == "." || fileName == "..")
        return {};
    // Only the last dot counts: "Lead.nksf.ogg" gives ".ogg", and "Lead." gives ".", which is not
    // empty.
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

VerifyServices::VerifyServices()
    : scanPresetData(scanByContent)
    , moduleShortName([](const std::string&) { return std::optional<std::string>(); })
    , isEffectProduct(isEffectByDefinition)
    , openReport(KT_MacUtils::openWithDefaultApp)
{
}

bool checkProductFolder(const std::vector<std::string>& subProducts, const std::string& name, VerifyResult& result,
                        const std::string& category, std::string& product, bool factoryContent)
{
    const std::vector<std::string> parts = componentsOf(name);
    // With the category "Presets" and the product "A", this turns away "Presets/x" and
    // "Presets/A/x" but lets "Presets/A/Bank/x" through. Factory content may have files directly
    // in the product folder; for "Presets/x" the check below then takes "x" for the product and
    // reports it.
    if (!factoryContent) {
        const std::string parent = parts.size() > 1 ? parts[parts.size() - 2] : std::string();
        if (parent == category || contains(subProducts, parent)) {
            result.problems.push_back(fmt::format("'{}' requires a subfolder.", name));
            return true;
        }
    }
    const std::string second = parts.size() > 1 ? parts[1] : std::string();
    if (!contains(subProducts, second)) {
        result.problems.push_back(fmt::format("in path '{}' product '{}' not supported.", name, second));
        return true;
    }
    product = second;
    return false;
}

// Makes names from different top-level folders comparable. "NKS Presets/A/Bank/Lead.nksf" and,
// with twoExtensions, "NKS Previews/A/Bank/Lead.nksf.ogg" both become "Bank/Lead". A name with
// fewer than three components gives an empty key.
std::string contentKey(const std::string& name, bool twoExtensions)
{
    size_t start = 0;
    for (int k = 0; k < 2 && start != std::string::npos; ++k) {
        const size_t slash = name.find('/', start);
        start = slash == std::string::npos ? std::string::npos : slash + 1;
    }
    std::string key = start == std::string::npos ? std::string() : name.substr(start);
    key = withoutExtension(key);
    return twoExtensions ? withoutExtension(key) : key;
}

// The keys of the pairs play no part in the count; the ordered map gives the name order.
// "Bass/Lead" and "Pads/Lead" both carry the name "Lead" and give ("Lead", 2).
std::vector<std::pair<std::string, int>> countNameOccurrences(const std::vector<std::pair<std::string, std::string>>& keys)
{
    std::map<std::string, int> counts;
    for (const auto& [name, key] : keys)
        ++counts[name];
    std::vector<std::pair<std::string, int>> repeated;
    for (const auto& [name, count] : counts)
        if (count > 1)
            repeated.emplace_back(name, count);
    return repeated;
}

void checkNksCounterparts(VerifyResult& result, const ProductGroupTables& tables, const std::vector<std::string>& subProducts)
{
    auto problem = [&result](std::string text) { result.problems.push_back(std::move(text)); };
    // Previews are optional as a whole: an archive without a single one in this group gets no line
    // here.
    if (!tables.nksPreviews.empty() && tables.nksPreviews.size() != tables.nksPresets.size()) {
        std::vector<std::string> lacking;
        for (const auto& [product, keys] : tables.nksPresets)
            if (!tables.nksPreviews.count(product))
                lacking.push_back(product);
        if (lacking.size() > 1)
            problem(fmt::format("products {} have no NKS previews", fmt::join(lacking, ", ")));
        else if (lacking.size() == 1)
            problem(fmt::format("product {} has no NKS previews", lacking.front()));
    }
    for (const std::string& p : subProducts) {
        const std::set<std::string>* presets = keysFor(tables.presets, p);
        const std::set<std::string>* nks = keysFor(tables.nksPresets, p);
        const std::set<std::string>* previews = keysFor(tables.nksPreviews, p);
        if (presets) {
            std::vector<std::pair<std::string, std::string>> named;
            // The keys come from a set and are unique, but their last components need not be: the
            // same file name in two banks is what the count below finds.
            for (const std::string& key : *presets)
                named.emplace_back(lastComponent(key), key);
            for (const auto& [name, count] : countNameOccurrences(named))
                problem(fmt::format("preset name '{}' is not unique, appears {} times.", name, count));
            if (nks) {
                // Presets and NKS presets are paired by file name alone, so they may lie in
                // different banks. Each NKS preset can serve one preset: with "Bass/Lead" and
                // "Pads/Lead" against a single NKS "Lead", the first takes it and the second is
                // reported.
                std::map<std::string, std::vector<std::string>> partners;
                for (const std::string& key : *nks)
                    partners[lastComponent(key)].push_back(key);
                for (const auto& [name, key] : named) {
                    // The lookup adds an empty list for a name without NKS presets. That does no
                    // harm, as the loop over the leftovers below finds nothing in it.
                    std::vector<std::string>& candidates = partners[name];
                    if (candidates.empty())
                        problem(fmt::format("preset '{}' has no NKS preset counterpart", key));
                    else
                        candidates.pop_back();
                }
                for (const auto& [name, keys] : partners)
                    for (const std::string& key : keys)
                        problem(fmt::format("NKS preset '{}' has no preset counterpart", key));
            } else if (previews) {
                problem(fmt::format("Archive contains y-zo presets and NKS previews for product {}, but no NKS presets", p));
            }
        }
        // Here the whole key has to match, folders included, because a preview belongs to one
        // particular NKS preset: "Bass/Lead" does not satisfy "Pads/Lead".
        if (nks && previews) {
            for (const std::string& key : *nks)
                if (!previews->count(key))
                    problem(fmt::format("NKS preset '{}' has no NKS preview", key));
            for (const std::string& key : *previews)
                if (!nks->count(key))
                    problem(fmt::format("NKS preview '{}' has no NKS preset counterpart", key));
        }
    }
}

void applyVerifyRules(Reader& reader, const VerifyInputs& inputs, const VerifyServices& services, VerifyResult& result,
                      const std::function<void(size_t, size_t)>& beforeEntry, const std::function<bool()>& stop)
{
    RuleRun run(reader, inputs, services, result);
    const std::vector<Entry>& entries = reader.getEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Leaves without the cross-checks on purpose of the tables: half-filled ones would report
        // counterparts as missing that simply had not been reached. Findings made so far stay in
        // the result.
        if (stop && stop())
            return;
        if (beforeEntry)
            beforeEntry(i, entries.size());
        run.checkEntry(entries[i]);
    }
    run.crossChecks();
}

} // namespace KT_FileArchive
