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
} // namespace KT_Clipboard

namespace KT_Parser {

/** An item carrying a short module type is judged by its descriptors; otherwise the path: a folder by walking
    it, a file by its content, for the running plug-in's product and the list's module short name. [main] */
/** The running plug-in's sub-product name, as files name their product; empty without a view manager. [main] */
std::string runningSubProduct(const ModulePresetList& list);

KT_Clipboard::Error checkCompatibility(const KT_Clipboard::Item& item, const ModulePresetList& list,
                                       const std::string& path);

} // namespace KT_Parser
