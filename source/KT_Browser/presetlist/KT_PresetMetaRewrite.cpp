/*
 * Turns edited metadata into the text block at the head of a preset file and puts it in place of
 * the old one. makePresetMetaHeader builds the block from the values and the tag vocabulary;
 * rewritePresetMetaData reads the whole file, finds where the old block ends and hands new block
 * plus old body to replaceFile. Nothing is written before the complete new content exists in
 * memory.
 */
#include "KT_PresetMetaRewrite.h"

#include "KT_FilesystemSupport.h"
#include "KT_Log.h"
#include "KT_MetaFields.h"
#include "KT_Parser.h"
#include "KT_PresetMetaData.h"
#include "KT_Tags.h"
#include "KT_Text.h"

#include <boost/filesystem/path.hpp>

#include <fstream>
#include <iterator>

namespace KT_Presets {

namespace {

// Writes key, colon, quoted value and a blank line. An empty value leaves out the key too, so
// clearing an author removes the entry.
void appendValue(std::string& header, const char* key, const std::string& value)
{
    if (!value.empty())
        header += std::string(key) + ":\n'" + KT_STD::escape(value) + "'\n\n";
}

} // namespace

std::string makePresetMetaHeader(const MetaData& metaData, const KT_Tags::Description& tags)
{
    std::string header = "/*@Meta\n\n";
    appendValue(header, "Bank", metaData.bank);
    appendValue(header, "Author", metaData.author);
    appendValue(header, "Description", metaData.description);
    appendValue(header, "Usage", metaData.usage);
    for (const auto& category : tags.groups) {
        // Sub-categories get no entry of their own.
        if (category->isSubGroup())
            continue;
        const std::vector<KT_Tags::Tag> entries = tags.tagEntriesOfMetaData(category->tagGroupID, metaData);
        if (entries.empty())
            continue;
        header += category->name + ":\n'";
        // Entries "Warm" and "Dark" give 'Warm, Dark': a comma follows each but the last, which
        // closes the quote instead. The empty list was skipped above, so the quote is always
        // closed.
        for (size_t i = 0; i < entries.size(); ++i)
            header += KT_STD::escapeMetaList(entries[i].name) + (i + 1 < entries.size() ? ", " : "'\n\n");
    }
    return header + "*/\n";
}

bool rewritePresetMetaData(const std::string& path, const MetaData& metaData, const KT_Tags::Description& tags)
{
    // Binary mode keeps line endings and other bytes of the body unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        debugPrint(KT_LogLevel::error, "Error: failed to rewrite preset data: %s", ("cannot read " + path).c_str());
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        debugPrint(KT_LogLevel::error, "Error: failed to rewrite preset data: %s", ("cannot read " + path).c_str());
        return false;
    }
    // Offset of the first byte to keep. With a block of 40 bytes in a file of 100, the last 60 are
    // kept; when the block fills the file, the test below gives an empty body.
    const size_t bodyStart = KT_Parser::getMetaBlockEnd(text);
    std::string error;
    const std::string bytes
        = makePresetMetaHeader(metaData, tags) + (bodyStart < text.size() ? text.substr(bodyStart) : std::string());
    if (KT_FilesystemSupport::replaceFile(boost::filesystem::path(path), bytes, error)
        != KT_FilesystemSupport::ReplaceResult::replaced) {
        debugPrint(KT_LogLevel::error, "Error: failed to rewrite preset data: %s", error.c_str());
        return false;
    }
    return true;
}

} // namespace KT_Presets
