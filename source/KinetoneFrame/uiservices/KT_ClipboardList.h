#pragma once
// What the clipboard model asks of a preset list, kept apart so that preset
// lists implement it without the clipboard's own header.

#include <string>
#include <vector>

struct KT_ProcessDescription;

namespace KT_Clipboard {

/** What the clipboard model asks of a preset list: the type of its presets, the types it accepts, its module
    short name and the running plug-in's description (null when the list has no editor). */
class PresetListInfo {
public:
    virtual int getClipboardType() const = 0;
    virtual std::vector<int> getAcceptedClipboardTypes() const = 0;
    virtual const std::string& getShortName() const = 0;
    virtual const KT_ProcessDescription* getProcessDescription() const = 0;

protected:
    ~PresetListInfo() = default;
};

} // namespace KT_Clipboard
