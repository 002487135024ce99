#pragma once
// Turns a preset's meta block ("@Meta": Bank, Author, Description, Usage,
// Categories, Features, Character) and the product's NKS mapping into the NKS
// sound information of an NKS_Data: name, vendor, device type, bank chain,
// author, comment, NKS types and modes. Runs on the caller's thread and keeps
// nothing between calls.

#include "NKS_Mapping.h"

#include <cstddef>
#include <string>
#include <vector>

class NKS_Data;

/** What the caller knows of the preset; the conversion appends the preset's bank to the chain. */
struct NKS_BaseSoundInfo {
    std::string name;
    std::string vendor;
    /** "INST" or "FX". */
    std::string deviceType;
    /** 1 to 3 entries, the first not empty (the plug-in's name). */
    std::vector<std::string> bankChain;
};

namespace NKS_PresetConverter {

/** Fills data's sound information from the meta block of text (the preset text, NUL-terminated, of length
    bytes) and the mapping (none: no mapped types or modes), then stores text as the plug-in state. False,
    logged, without data; false, with nothing written, when info is unusable (an empty name or vendor, a
    device type other than "INST" or "FX", a chain of 0 or more than 3 entries once the bank is added, or an
    empty first entry). [any] Throws what the data's operations throw. */
bool convertMetaData(NKS_Data* data, NKS_BaseSoundInfo& info, const NKS_Mapping* mapping, const char* text,
                     size_t length, const KT_Tags::Description& description);

/** The raw value of key (with its colon, e.g. "Bank:") in the text's meta block, where the engine's writer
    puts it (KT_STD::findMetaBlock, never a mark inside a field), taken from the key's first entry as
    KT_STD::findMetaValues finds it (never from inside another field's value): the characters between its
    quotes, escapes kept; empty when any of that is missing. [any] */
std::string getMetaValue(const char* key, const char* text);

/** The category pairs of a Categories value as stored ("A:B, C:D"), split at the separators the writer left
    unescaped, each name unescaped (KT_STD::unescapeMetaValue) and trimmed of blanks and line breaks, names
    then empty left out: for an instrument (kind 0) the first two names of each piece (the second may be
    missing: empty), for an effect (kind 1) only pieces of two different names (the others logged as skipped),
    for any other kind none. [any] */
std::vector<NKS_CategoryPair> parseCategories(const std::string& value, int kind, const std::string& presetName);

} // namespace NKS_PresetConverter

/** Replaces every occurrence of from (not empty) in text by to, left to right, never inside what was
    inserted. [any] */
void replaceAll(std::string& text, const std::string& from, const std::string& to);
