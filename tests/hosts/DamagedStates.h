#pragma once
// Damaged copies of a saved state as hosts and disks produce them: cut in
// half, cut inside the text's last line, and one byte of a value in the
// middle flipped (a digit turned into a letter); and a megabyte of random
// bytes that holds no state at all. Each must be refused whole.
// Also states no writer makes but a damaged file or two texts joined do: two
// binary sections; and a preset with texts of its own, and texts longer than
// an older meta block keeps.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kt_test {

/** (what was done, the damaged bytes); empty when the state has no text terminator or no value to flip. */
inline std::vector<std::pair<std::string, std::string>> damagedStates(const std::string& whole)
{
    const size_t textEnd = whole.find('\0');
    if (textEnd == std::string::npos || textEnd < 8)
        return {};
    size_t digit = whole.size() / 2;
    while (digit + 1 < textEnd && !(whole[digit] == '=' && std::isdigit(static_cast<unsigned char>(whole[digit + 1]))))
        ++digit;
    if (digit + 1 >= textEnd)
        return {};
    std::string flipped = whole;
    flipped[digit + 1] = char(flipped[digit + 1] ^ 0x40);
    std::mt19937 random(11);
    std::string noise(size_t(1) << 20, '\0');
    for (char& byte : noise)
        byte = char(random());
    return {
        { "cut in half", whole.substr(0, whole.size() / 2) },
        { "cut inside its last line", whole.substr(0, textEnd - 3) },
        { "a flipped byte in a value", flipped },
        { "random bytes", noise },
    };
}

/** Where a text's binary section lies: from its "$$$$" marker to the end of its checksum's digits. */
struct BinarySection {
    size_t begin = std::string::npos, end = std::string::npos;
    bool found() const { return end != std::string::npos; }
};

inline BinarySection binarySection(const std::string& text)
{
    BinarySection section;
    const size_t marker = text.find("$$$$");
    const size_t equals = marker == std::string::npos ? marker : text.find('=', text.find('?', marker));
    if (equals == std::string::npos)
        return section;
    section.begin = marker;
    section.end = equals + 1;
    while (section.end < text.size() && std::isdigit(static_cast<unsigned char>(text[section.end])))
        ++section.end;
    return section;
}

/** A section (from its marker on) declaring bytes. */
inline std::string declaring(std::string section, int bytes)
{
    section.replace(4, section.find('\n') - 4, std::to_string(bytes));
    return section;
}

/** A section with the checksum its letters make, as the writer sums them: "?" and every letter up to the "=". */
inline std::string withItsChecksum(std::string section)
{
    const size_t block = section.find('?');
    const size_t equals = section.find('=', block);
    uint32_t sum = 0;
    for (size_t k = block; k < equals; ++k)
        if (static_cast<unsigned char>(section[k]) > 0x20)
            sum += static_cast<unsigned char>(section[k]);
    return section.substr(0, equals + 1) + std::to_string(int32_t(sum));
}

/** A section with one letter of its data changed: its checksum no longer matches. */
inline std::string withALetterChanged(std::string section)
{
    const size_t data = section.find('!');
    section[data + 1] = char(section[data + 1] ^ 1);
    return section;
}

/** The letters the block spells bytes with one by one (high nibble first, 'a' for 0), and the bytes again. */
inline std::string spelt(const std::string& bytes)
{
    std::string letters;
    for (const unsigned char c : bytes)
        letters += { char('a' + (c >> 4)), char('a' + (c & 15)) };
    return letters;
}

inline std::string unspelt(const std::string& letters)
{
    std::string bytes;
    for (size_t k = 0; k + 1 < letters.size(); k += 2)
        bytes += char((letters[k] - 'a') << 4 | (letters[k + 1] - 'a'));
    return bytes;
}

/** The records a section's block holds: its reference bytes and words, then items each spelt or referred to,
    each repeated as often as the count behind it says. */
inline std::string recordsOf(const std::string& section)
{
    const size_t block = section.find('?');
    std::string letters;
    for (size_t k = block + 1; k < section.find('=', block); ++k)
        if (static_cast<unsigned char>(section[k]) > 0x20)
            letters += section[k];
    std::vector<std::string> bytes, words;
    size_t k = 0;
    for (std::string group; k < letters.size();) {
        const char c = letters[k++];
        if (c > 0x60) {
            group += c;
            continue;
        }
        if (group.size() == 2)
            bytes.push_back(unspelt(group));
        else if (group.size() == 8)
            words.push_back(unspelt(group));
        group.clear();
        if (c == '!')
            break;
    }
    std::string records;
    while (k < letters.size()) {
        const char c = letters[k++];
        const std::string item = c <= 'Z' ? bytes.at(size_t(c - 'A'))
            : c >= 'q'                    ? words.at(size_t(c - 'q'))
                                          : unspelt(std::string { c, letters[k++] });
        size_t repeat = 0;
        while (k < letters.size() && std::isdigit(static_cast<unsigned char>(letters[k])))
            repeat = repeat * 10 + size_t(letters[k++] - '0');
        for (size_t r = 0; r <= repeat; ++r)
            records += item;
    }
    return records;
}

/** A section declaring declared bytes whose block spells records one by one, without references. */
inline std::string sectionOf(const std::string& records, int declared)
{
    const std::string block = "?!" + spelt(records);
    std::string section = "$$$$" + std::to_string(declared);
    for (size_t k = 0; k < block.size(); k += 64)
        section += "\n" + block.substr(k, 64);
    return withItsChecksum(section + "=");
}

/** Records with text in the data of record index (tag, size, two words, data), cut to leave its last byte 0. */
inline std::string withRecordText(std::string records, int index, const std::string& text)
{
    const auto size = [&](size_t at) {
        return size_t(uint8_t(records[at + 4])) | size_t(uint8_t(records[at + 5])) << 8
            | size_t(uint8_t(records[at + 6])) << 16 | size_t(uint8_t(records[at + 7])) << 24;
    };
    size_t at = 0;
    for (int k = 0; k < index && at + 16 <= records.size(); ++k)
        at += 16 + size(at);
    if (at + 16 > records.size() || size(at) == 0 || at + 16 + size(at) > records.size())
        return {};
    records.replace(at + 16, std::min(text.size(), size(at) - 1), text.substr(0, size(at) - 1));
    return records;
}

/** The state with its binary section as change makes it anew; empty when it has none. */
template <class Change>
std::string withSectionChanged(const std::string& state, const Change& change)
{
    const BinarySection at = binarySection(state);
    if (!at.found())
        return {};
    return state.substr(0, at.begin) + change(state.substr(at.begin, at.end - at.begin)) + state.substr(at.end);
}

/** A state with two binary sections, the state with only the section that wins (the last that decodes), and a
    state with only the other one's data, whose save differs from the winner's. */
struct TwoSections {
    std::string what;
    std::string bytes;
    std::string winner;
    std::string other;
};

/** Two-section copies of the product's state: behind its section, one that declares more and does not decode;
    one that declares more and decodes other data (a text on the sticker, which a load keeps as it reads it); and
    one as large as the first that holds more bytes than it declares, so fails once it has written them. Empty
    when the state has no section or no sticker. */
inline std::vector<TwoSections> twoSectionStates(const std::string& state)
{
    const BinarySection at = binarySection(state);
    const size_t sticker = state.find("\nstkrTxt=");
    if (!at.found() || sticker == std::string::npos)
        return {};
    const std::string first = state.substr(at.begin, at.end - at.begin);
    const int declared = std::atoi(first.c_str() + 4);
    const std::string records = withRecordText(recordsOf(first), std::atoi(state.c_str() + sticker + 9),
                                               "Another sticker text, longer than it holds");
    if (records.empty())
        return {};
    const auto joined = [&](const std::string& section) {
        return state.substr(0, at.end) + "\n" + section + state.substr(at.end);
    };
    const std::string others = withSectionChanged(state, [&](const std::string&) { return sectionOf(records, declared); });
    return {
        { "a second section declaring more that does not decode", joined(declaring(withALetterChanged(first), 400000)),
          state, others },
        { "a second section declaring more that decodes", joined(sectionOf(records, 400000)), others, state },
        { "a second section as large that holds more than it declares", joined(sectionOf(records + "more", declared)),
          state, others },
    };
}

/** A state with a meta block of the given lines behind its program line, as a preset with texts of its own. */
inline std::string withMetaBlock(std::string state, const std::string& lines)
{
    state.insert(state.find('\n') + 1, "/*@Meta\n\n" + lines + "*/\n");
    return state;
}

/** A preset's meta texts by key ("Author" ...), as lines of a meta block. */
using MetaTexts = std::vector<std::pair<std::string, std::string>>;

inline std::string metaLines(const MetaTexts& texts)
{
    std::string lines;
    for (const auto& [key, text] : texts)
        lines += key + ":\n'" + text + "'\n\n";
    return lines;
}

/** A preset with texts of its own, and another with other texts and another program: what a host restores over
    the first must leave its save as it was. */
inline std::string ownPreset(const std::string& state)
{
    return withMetaBlock(state, metaLines({ { "Bank", "Mine" }, { "Author", "Ann" }, { "Description", "Dub echo" },
                                            { "Categories", "Delay:Tape" }, { "Character", "Warm" } }));
}

inline std::string otherPreset(const std::string& state)
{
    return withMetaBlock("#pgm=Another" + state.substr(state.find('\n')),
                         metaLines({ { "Author", "Bob" }, { "Usage", "Push the mix" }, { "Categories", "Delay:Dub" },
                                     { "Features", "Tempo" } }));
}

/** The text of key in a text's meta block (as the writer quotes it), or "(none)". */
inline std::string metaText(const std::string& text, const std::string& key)
{
    const std::string opening = "\n" + key + ":\n'";
    const size_t block = text.find("/*@Meta");
    const size_t at = block == std::string::npos ? block : text.find(opening, block);
    const size_t end = at == std::string::npos ? at : text.find("'\n", at + opening.size());
    if (end == std::string::npos || end > text.find("*/", block))
        return "(none)";
    return text.substr(at + opening.size(), end - at - opening.size());
}

/** Texts longer than an older block keeps (Bank and Author 127 bytes, Description and Usage 511), of one byte
    and of several a character. */
inline std::vector<std::pair<std::string, MetaTexts>> longMetaTexts()
{
    std::string cjk, euros;
    for (int k = 0; k < 200; ++k)
        cjk += "\xE4\xB8\xAD"; // U+4E2D
    for (int k = 0; k < 300; ++k)
        euros += "\xE2\x82\xAC";
    std::string ascii;
    for (int k = 0; ascii.size() < 600; ++k)
        ascii += char('a' + k % 26);
    return {
        { "600 ASCII characters, an Author of 200 bytes, a Usage of 300 euro signs",
          { { "Author", std::string(200, 'A') }, { "Description", ascii }, { "Usage", euros } } },
        { "200 CJK characters, a Bank of 200 bytes", { { "Bank", std::string(200, 'B') }, { "Description", cjk } } },
    };
}

} // namespace kt_test
