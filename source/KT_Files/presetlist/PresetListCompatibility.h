#pragma once
// Whether clipboard items and files fit a preset list: the descriptors an item
// carries of the list it came from (product, sub-product, short module type),
// their comparison with another list, and the check a paste or drop runs per
// item and path. Main thread (the lists' view manager names the product).

#include "KT_ClipboardTypes.h"

#include <optional>
#include <string>

class ModulePresetList;

namespace KT_Clipboard {

class Item;

/** The text of the item's first entry of the type: a plain text entry, else the content of its first plain file
    entry when the type is a kind of text (empty when the file cannot be read); none otherwise. [main] */
std::optional<std::string> getItemString(const Item& item, Type type);
/** Adds the running plug-in's main (27) and sub (28) product names when the list's clipboard type belongs to one
    product, then always the list's module short name (29). [main] */
void addModuleInfo(Item& item, const ModulePresetList& list);
/** 3 without a short module type on the item; otherwise the module rule with the running plug-in's sub product,
    the item's sub-product (empty when none), the list's module short name and the item's module type. [main] */
Error checkItemCompatibility(const Item& item, const ModulePresetList& list);

} // namespace KT_Clipboard

namespace KT_Parser {

/** An item carrying a short module type is judged by its descriptors; otherwise the path: a folder by walking
    it, a file by its content, for the running plug-in's product and the list's module short name. [main] */
KT_Clipboard::Error checkCompatibility(const KT_Clipboard::Item& item, const ModulePresetList& list,
                                       const std::string& path);

} // namespace KT_Parser
