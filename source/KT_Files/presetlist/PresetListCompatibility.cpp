/*
 * Labels clipboard items with the product and module they come from and checks those labels
 * against the list that wants to receive them. addModuleInfo writes the strings when an item is
 * made, and checkItemCompatibility reads them back through getItemString. An item without a module
 * label is judged by its file path instead when it goes through KT_Parser::checkCompatibility.
 */
#include "PresetListCompatibility.h"

#include "KT_Clipboard.h"
#include "KT_ModuleHeader.h"
#include "KT_PresetCompatibility.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

const char* pluginName(const ModulePresetList& list, bool sub)
{
    const KT_ViewMan* viewMan = list.getViewManager();
    if (!viewMan)
        return "";
    return sub ? viewMan->getPluginInfo().sub : viewMan->getPluginInfo().main;
}

// The description's names are fixed-size fields: never read past them.
std::string nameField(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

std::string subProduct(const ModulePresetList& list)
{
    return nameField(pluginName(list, true), sizeof(KT_ProcessDescription::sub));
}

} // namespace

namespace KT_Clipboard {

std::optional<std::string> getItemString(const Item& item, Type type)
{
    // A direct string wins over a file wherever the two stand among the entries.
    for (const Item::Entry& e : item.getEntries())
        if (e.type == type && e.kind == kStringKind && !e.promised)
            return e.text;
    if (!isKindOf(type, kText))
        return std::nullopt;
    for (const Item::Entry& e : item.getEntries()) {
        if (e.type != type || e.kind != kFileKind || e.promised)
            continue;
        std::ifstream in(e.path, std::ios::binary);
        // An unreadable file gives an empty string, whereas nullopt means that no usable entry
        // exists. Later files of the type are not tried.
        if (!in)
            return std::string();
        std::ostringstream text;
        text << in.rdbuf();
        return in.bad() ? std::string() : text.str();
    }
    return std::nullopt;
}

void addModuleInfo(Item& item, const ModulePresetList& list)
{
    const auto& table = typeTable();
    const auto row = table.find(static_cast<Type>(list.getClipboardType()));
    // Product names are added only for types marked as product-specific; the module's short name
    // always follows, as the check rejects an item without it.
    if (row != table.end() && row->second.productSpecific == 1) {
        item.addString(nameField(pluginName(list, false), sizeof(KT_ProcessDescription::main)), kProduct);
        item.addString(subProduct(list), kSubProduct);
    }
    item.addString(list.getShortName(), kShortModuleType);
}

Error checkItemCompatibility(const Item& item, const ModulePresetList& list)
{
    const std::optional<std::string> moduleType = getItemString(item, kShortModuleType);
    if (!moduleType)
        return kIncompatibleFile;
    const std::string itemProduct = getItemString(item, kSubProduct).value_or("");
    // The parser's result is cast directly, so its numbers must agree with those of Error.
    return static_cast<Error>(
        KT_Parser::checkModuleCompatibility(subProduct(list), itemProduct, list.getShortName(), *moduleType));
}

} // namespace KT_Clipboard

namespace KT_Parser {

KT_Clipboard::Error checkCompatibility(const KT_Clipboard::Item& item, const ModulePresetList& list,
                                       const std::string& path)
{
    for (const KT_Clipboard::Item::Entry& e : item.getEntries())
        if (e.type == KT_Clipboard::kShortModuleType)
            return KT_Clipboard::checkItemCompatibility(item, list);
    return checkPathCompatibility(path, subProduct(list), list.getShortName());
}

} // namespace KT_Parser
