/*
 * Decides whether a file fits a preset list by its extension first and, for formats read through a
 * module header, by the product and module found there. A folder goes to the walk and a single
 * file to the mapped scan; both end in the same byte-level classification, whose kind is then
 * reduced to a clipboard error. Nothing is kept between calls. The order of the extension tests
 * matters, since the first one that applies decides.
 */
#include "KT_PresetCompatibility.h"

#include "KT_FileTypes.h"
#include "KT_FileView.h"
#include "KT_ModuleHeader.h"
#include "KT_PresetModuleNames.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <string_view>

namespace KT_Parser {

namespace {

// Judges the header in two steps: the file's module type must equal the list's, then the
// compatibility rule for that type applies. A patch file offered to a list of another type ends at
// the first step with kind 2, its product not compared.
PresetScanResult scanHeaderPreset(std::string_view text, const std::string& product, const std::string& module,
                                  const std::string& shortModule)
{
    std::string fileModule;
    std::string fileProduct;
    parseModuleHeader(text, fileModule, fileProduct);
    const KT_Clipboard::Type fileType = KT_Clipboard::typeForModuleName(fileModule);
    if (fileType != KT_Clipboard::typeForModuleName(module))
        return { 2, fileModule };
    // A patch is compared by product alone; other types need the module names as well, so their
    // mismatch reports both.
    if (fileType == KT_Clipboard::kPatch) {
        if (productsCompatible(product, fileProduct) != 0)
            return { 1, fileProduct };
        return { 0, "" };
    }
    if (modulesCompatible(product, fileProduct, shortModule, fileModule) != 0)
        return { 2, fmt::format("{}:{}", fileProduct, fileModule) };
    return { 0, "" };
}

KT_Clipboard::Error errorForKind(int kind)
{
    switch (kind) {
    case 0:
    case 3:
        return KT_Clipboard::kNoError;
    case 1:
        return KT_Clipboard::kIncompatibleProduct;
    case 2:
        return KT_Clipboard::kIncompatibleModule;
    // Kinds 4 and 5 both land here, so an empty file gives the same error as an unrecognised one.
    default:
        return KT_Clipboard::kIncompatibleFile;
    }
}

} // namespace

PresetScanResult scanPresetData(const std::string& path, const char* data, size_t size, const std::string& product,
                                const std::string& module, bool acceptNKS, bool acceptPluginFormats)
{
    std::string extension = lowerExtension(path);
    // A prefix match, so numbered backups count too: "Lead.z2i.bak2" has the extension ".bak2",
    // and its stem "Lead.z2i" is then judged as ".z2i".
    if (extension.rfind(".bak", 0) == 0)
        extension = lowerExtension(boost::filesystem::path(path).stem().string());
    const std::string shortModule = presetModuleShortName(module);
    const KT_Clipboard::Type listType = KT_Clipboard::typeForModuleName(shortModule);
    const std::string_view text = data ? std::string_view(data, size) : std::string_view();

    if (extension == ".z2i")
        return scanHeaderPreset(text, product, module, shortModule);
    if (listType == KT_Clipboard::kPatch) {
        const bool pluginFormat = extension == ".fxp" || extension == ".vstpreset" || extension == ".tfx";
        const bool nks = extension == ".nksf" || extension == ".nksfx";
        // A format the caller did not enable is not refused here: it falls through to the
        // product-specific rule and ends as kind 4 if that declines it.
        if ((acceptPluginFormats && pluginFormat) || (acceptNKS && nks)) {
            std::string fileModule;
            std::string fileProduct;
            parseModuleHeader(text, fileModule, fileProduct);
            if (productsCompatible(product, fileProduct) != 0)
                return { 1, fileProduct };
            return { 0, "" };
        }
        if (acceptPluginFormats && extension == ".aupreset") {
            if (scanAudioUnitPresetData(data, size, product).type == KT_Clipboard::kAUPreset)
                return { 0, "" };
            return { 1, "" };
        }
    }
    if (extension == ".tun")
        return shortModule == "Tuning" ? PresetScanResult { 0, "" } : PresetScanResult { 2, "Tuning" };
    if (productAcceptsFile(int(listType), extension, product, shortModule))
        return { 3, "" };
    return { 4, "" };
}

PresetScanResult scanFileForProduct(const std::string& path, const std::string& product, const std::string& module,
                                    bool acceptNKS, bool acceptPluginFormats)
{
    boost::system::error_code error;
    // On failure file_size returns its largest value, not 0, so the error code needs its own test.
    if (boost::filesystem::file_size(path, error) == 0 || error)
        return { 5, "" };
    const KT_FileView::FileMap map { boost::filesystem::path(path) };
    if (map.size() == 0)
        return { 5, "" };
    return scanPresetData(path, map.data(), size_t(map.size()), product, module, acceptNKS, acceptPluginFormats);
}

KT_Clipboard::Error checkDirectoryCompatibility(const std::string& folder, const std::string& product,
                                                const std::string& module)
{
    namespace fs = boost::filesystem;
    boost::system::error_code error;
    fs::recursive_directory_iterator it(folder, error);
    const fs::recursive_directory_iterator end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind('.', 0) == 0 || name == "__MACOSX")
            continue;
        boost::system::error_code statusError;
        if (fs::is_directory(it->status(statusError)))
            continue;
        // NKS is switched off and plug-in formats on. One empty or unrecognised file (kind 5 or 4)
        // is enough to refuse the whole folder.
        const int kind = scanFileForProduct(it->path().string(), product, module, false, true).kind;
        if (kind != 0 && kind != 3)
            return errorForKind(kind);
    }
    return KT_Clipboard::kNoError;
}

KT_Clipboard::Error checkPathCompatibility(const std::string& path, const std::string& product,
                                           const std::string& module)
{
    boost::system::error_code error;
    if (boost::filesystem::is_directory(path, error))
        return checkDirectoryCompatibility(path, product, presetModuleShortName(module));
    return errorForKind(scanFileForProduct(path, product, presetModuleShortName(module), false, true).kind);
}

} // namespace KT_Parser
