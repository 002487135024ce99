/*
 * Translates between clipboard types and pasteboard identifiers by linear search in two constant
 * tables, and works out the label and frame of a dragged item. Writing and reading have separate
 * tables because the mapping is not symmetric. The label and frame functions use neither table and
 * keep no state.
 */
#include "KT_PasteboardTypes.h"

#include "KT_Clipboard.h"
#include "PlatformPasteboard.h"

#include <algorithm>
#include <cmath>

namespace KT_Cocoa::Clipboard {

namespace {

// The identifier must point to a constant string, because pasteboardTypeFor returns a view of it
// without copying.
struct Row {
    KT_Clipboard::Type type;
    const char* identifier;
};

using namespace KT_Clipboard;

constexpr Row kWritten[] = {
    { kFolder, platform::kPasteboardTypeFolder },
    { kFolderPacked, platform::kPasteboardTypeZipArchive },
    { kMidiFile, platform::kPasteboardTypeMIDIAudio },
    { kFavourites, kTypeFavourites },
    { kSoundset, kTypeSoundset },
    { kQZM_Script, kTypeScript },
    { kSVG_Image, platform::kPasteboardTypeSVG },
    { kWav_Audio, platform::kPasteboardTypeWaveformAudio },
    { kText, platform::kPasteboardTypeString },
    { kXML, kTypeXML },
    { kJSON, kTypeJSON },
    { kProduct, kTypeProduct },
    { kSubProduct, kTypeSubProduct },
    { kShortModuleType, kTypeShortModuleType },
    { kFolderDBPath, kTypeFolderDBPath },
    { kShortModuleName, kTypeShortModuleName },
};

// Differs from kWritten in two places: kFile is added, and the zip identifier maps to kZIPArchive
// instead of kFolderPacked, so a packed folder does not read back as the type it was written from.
constexpr Row kRead[] = {
    { kFile, platform::kPasteboardTypeFileURL },
    { kFolder, platform::kPasteboardTypeFolder },
    { kZIPArchive, platform::kPasteboardTypeZipArchive },
    { kMidiFile, platform::kPasteboardTypeMIDIAudio },
    { kFavourites, kTypeFavourites },
    { kSoundset, kTypeSoundset },
    { kQZM_Script, kTypeScript },
    { kSVG_Image, platform::kPasteboardTypeSVG },
    { kWav_Audio, platform::kPasteboardTypeWaveformAudio },
    { kText, platform::kPasteboardTypeString },
    { kXML, kTypeXML },
    { kJSON, kTypeJSON },
    { kProduct, kTypeProduct },
    { kSubProduct, kTypeSubProduct },
    { kShortModuleType, kTypeShortModuleType },
    { kFolderDBPath, kTypeFolderDBPath },
    { kShortModuleName, kTypeShortModuleName },
};

} // namespace

std::string_view pasteboardTypeFor(Type type)
{
    for (const Row& row : kWritten)
        if (row.type == type)
            return row.identifier;
    // Reached for kFile and kZIPArchive, for example, which appear only in kRead; callers must
    // expect an empty view.
    return {};
}

std::optional<Type> typeForPasteboardType(std::string_view identifier)
{
    for (const Row& row : kRead)
        if (identifier == row.identifier)
            return row.type;
    return std::nullopt;
}

// Only the first entry decides, however many the item has. A promised file without a drop name
// gives an empty string, which is still a label and differs from nullopt.
std::optional<std::string> dragLabelFor(const Item& item, const std::string& styleLabel, bool hasImage)
{
    if (!styleLabel.empty())
        return styleLabel;
    const std::vector<Item::Entry>& entries = item.getEntries();
    if (!entries.empty() && entries.front().kind == kFileKind) {
        if (entries.front().promised) {
            const std::string* name = item.userValue<std::string>(kUD_DropName);
            return name ? *name : std::string();
        }
        // boost::get throws if the value holds another type, so an unpromised file entry must
        // carry a Path.
        return boost::get<Path>(entries.front().value).filename().string();
    }
    if (!hasImage)
        return std::string("Item");
    return std::nullopt;
}

DragFrame draggingFrame(float x, float y, float imageWidth, float imageHeight, bool hasLabel, float labelWidth,
    float labelHeight)
{
    const float width = hasLabel ? labelWidth + 4 : 0;
    const float height = hasLabel ? labelHeight : 0;
    // The label widens the frame but raises it only when taller than the image: a 32 by 32 image
    // with a 50 by 14 label gives 86 by 32.
    return { x, y, imageWidth + width, std::isnan(height) ? imageHeight : std::max(imageHeight, height) };
}

} // namespace KT_Cocoa::Clipboard
