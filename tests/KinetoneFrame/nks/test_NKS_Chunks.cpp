/*
 * Checks how sound info, controller pages and plug-in info are filled, validated, packed and read
 * back, and how NKS_Data keeps its plug-in state and passes calls on to its sound info. Most tests
 * fill a chunk through its setters, pack it with packOf and compare the bytes, the keys or a
 * second chunk read from them. Sound info and controller chunks refuse to pack until their
 * required content is there, so the tests start from namedInfo or add a page first.
 */
#include "KT_ControllerLayoutPage.h"
#include "KT_parameter.h"
#include "NKS_Chunks.h"
#include "NksTestSupport.h"

#include <gtest/gtest.h>

using namespace nks_test;

namespace {

using Info = SoundInfoChunkProperty;
using Slot = ParameterAssignmetChunkProperty;

// The stream is fresh, so its size is what pack has to return; each use of this helper checks that
// count on the side.
std::string packOf(MsgPackChunk& chunk)
{
    std::stringstream stream;
    const size_t count = chunk.pack(stream);
    EXPECT_EQ(count, stream.str().size());
    return stream.str();
}

// The map member is read without a type check, so bytes has to hold a map; a key that is not text
// throws. The library keeps the pairs in the order they were written, which the order checks rely
// on.
std::vector<std::string> mapKeys(const std::string& bytes)
{
    msgpack::object_handle handle = msgpack::unpack(bytes.data(), bytes.size());
    std::vector<std::string> keys;
    for (uint32_t i = 0; i < handle.get().via.map.size; ++i)
        keys.push_back(handle.get().via.map.ptr[i].key.as<std::string>());
    return keys;
}

// A sound info that passes validation, which tests then extend or damage.
SoundInfoChunk namedInfo()
{
    SoundInfoChunk info;
    info.setStringValue(&Info::kName, "Lead");
    info.setStringValue(&Info::kVendor, "y-zo");
    info.setStringValue(&Info::kDeviceType, "FX");
    info.addBankChainEntry("Brindlesky");
    return info;
}

// Renders a page as one line such as "Time[Delay],unset,". Brackets appear where a section entry
// exists, so an entry with empty text would show as [] and a missing one as nothing. A slot
// without a name would throw.
std::string slotNames(ControllerAssignmentChunk& chunk, int page)
{
    std::string out;
    for (ParameterAssignmetChunk& slot : chunk.pages[size_t(page)]) {
        out += slot.getStringProperty(&Slot::kName);
        if (const MsgPackChunk::Value* section = slot.findValue(&Slot::kSection))
            out += "[" + section->stringValue + "]";
        out += ",";
    }
    return out;
}

} // namespace

TEST(SoundInfoChunk, PacksTheSetTextsInKeyOrderThenTheLists)
{
    SoundInfoChunk info = namedInfo();
    const std::string bytes = packOf(info);
    // 0x84 is the header of a map with four pairs: three texts and the bank chain. The empty types
    // and modes are left out and not counted.
    EXPECT_EQ(uint8_t(bytes[0]), 0x84);
    EXPECT_EQ(mapKeys(bytes), (std::vector<std::string> { "name", "vendor", "deviceType", "bankchain" }));

    // Comment is set before author but packed after it: the key set decides the order, not the
    // calls.
    info.setStringValue(&Info::kComment, "c");
    info.setStringValue(&Info::kAuthor, "a");
    info.addTypeWithSubType("Delay", "Tape");
    info.addMode("Warm");
    EXPECT_EQ(mapKeys(packOf(info)), (std::vector<std::string> { "author", "name", "comment", "vendor", "deviceType",
                                                                  "bankchain", "types", "modes" }));

    // What was packed reads back as it was.
    SoundInfoChunk back;
    const std::string again = packOf(info);
    EXPECT_TRUE(back.unpack(again.data(), 0, again.size()));
    EXPECT_EQ(back.bankChain, info.bankChain);
    EXPECT_EQ(back.types, info.types);
    EXPECT_EQ(back.modes, info.modes);
    EXPECT_EQ(back.getStringProperty(&Info::kComment), "c");
}

TEST(SoundInfoChunk, PackingValidatesFirstAndWritesNothingOnFailure)
{
    struct Case {
        const char* what;
        std::function<void(SoundInfoChunk&)> change;
        std::string message;
    };
    // The first case starts from a new chunk and sets everything but the name. In the last one the
    // chain has two entries, yet an empty first entry counts as having none.
    const Case cases[] = {
        { "no name", [](SoundInfoChunk& c) { c = SoundInfoChunk(), c.setStringValue(&Info::kVendor, "v"),
                                                 c.setStringValue(&Info::kDeviceType, "FX"), c.addBankChainEntry("b"); },
          "Error! doValidateState missing required property \"name\"\n\n" },
        { "empty chain", [](SoundInfoChunk& c) { c.bankChain.clear(); }, "bankChain has to have at least one entry\n" },
        { "empty first entry", [](SoundInfoChunk& c) { c.bankChain = { "", "b" }; },
          "bankChain has to have at least one entry\n" },
    };
    for (const Case& c : cases) {
        SoundInfoChunk info = namedInfo();
        c.change(info);
        std::stringstream stream;
        // With this x already in the stream, anything pack wrote before throwing would show up
        // behind it.
        stream << "x";
        try {
            info.pack(stream);
            ADD_FAILURE() << c.what;
        } catch (const ValueNotSetException& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
        EXPECT_EQ(stream.str(), "x") << c.what;
    }
}

TEST(SoundInfoChunk, BankChainOperations)
{
    SoundInfoChunk info;
    // The fourth entry is dropped without an exception, as the chain is full at three.
    for (const char* name : { "a", "b", "c", "d" })
        info.addBankChainEntry(name);
    EXPECT_EQ(info.bankChain, (std::vector<std::string> { "a", "b", "c" }));
    try {
        // Positions run from 0 to 2. Unlike adding to a full chain, setting position 3 throws.
        info.setBankChainEntry("x", 3);
        ADD_FAILURE();
    } catch (const IndexOutOfBoundsException& e) {
        EXPECT_STREQ(e.what(), "max index is 2");
    }
    info.setBankChainEntry("B", 1);
    EXPECT_EQ(info.bankChain, (std::vector<std::string> { "a", "B", "c" }));

    SoundInfoChunk empty;
    // A position that is not filled yet appends instead of leaving a gap: 2 on an empty chain
    // lands at position 0, and -1 appends as well.
    empty.setBankChainEntry("first", 2);
    empty.setBankChainEntry("second", -1);
    EXPECT_EQ(empty.bankChain, (std::vector<std::string> { "first", "second" }));
}

TEST(SoundInfoChunk, ReadingKeepsEveryListEntryAndTheFirstTwoTextsOfAType)
{
    // Reading accepts a longer chain than addBankChainEntry does: all four entries stay. An empty
    // type stays too, as an empty list, so the positions of the types do not shift.
    Writer w;
    w.packer.pack_map(4);
    w.packer.pack(std::string("bankchain")).pack(std::vector<std::string> { "1", "2", "3", "4" });
    w.packer.pack(std::string("types"))
        .pack(std::vector<std::vector<std::string>> { { "A", "B", "C" }, { "D" }, {} });
    w.packer.pack(std::string("modes")).pack(std::vector<std::string> { "M" });
    w.packer.pack(std::string("UUID")).pack(std::vector<int> { 1 });
    SoundInfoChunk info;
    LogCapture log;
    // The missing name is reported after the lists have been stored, so info still holds them for
    // the checks below even though unpack threw.
    EXPECT_THROW(info.unpack(w.str().data(), 0, w.str().size()), ValueNotSetException); // no name
    EXPECT_NE(log.take().find("Error: unexpected array, key UUID"), std::string::npos);
    EXPECT_EQ(info.bankChain.size(), 4u);
    EXPECT_EQ(info.types, (std::vector<std::vector<std::string>> { { "A", "B" }, { "D" }, {} }));
    EXPECT_EQ(info.modes, std::vector<std::string> { "M" });

    // Both lists hold an integer where modes needs a text and types needs a list of texts; this
    // throws instead of being skipped.
    for (const std::string& bad : { packed(std::map<std::string, std::vector<int>> { { "modes", { 1 } } }),
                                    packed(std::map<std::string, std::vector<int>> { { "types", { 1 } } }) }) {
        SoundInfoChunk other;
        EXPECT_THROW(other.unpack(bad.data(), 0, bad.size()), msgpack::type_error);
    }
}

TEST(ControllerAssignmentChunk, ANewPageOfEightUnassignedSlots)
{
    ControllerAssignmentChunk chunk;
    // A chunk without pages does not pack; adding one page, with no slot filled, is enough.
    EXPECT_THROW(packOf(chunk), ValueNotSetException);
    chunk.addPage();
    // The headers read from the outside in: 0x81 a map with one pair, 0x91 an array of one page,
    // 0x98 eight slots. Each slot is then a map with just its name.
    std::string expected = "\x81\xa3ni8\x91\x98";
    for (int i = 0; i < 8; ++i)
        expected += "\x81\xa4name\xaaunassigned";
    EXPECT_EQ(packOf(chunk), expected);

    PluginInfoChunk plugin;
    // An empty plug-in info still packs, as a map with no pairs, although validateState() returns
    // false for it. Callers that need the entry have to ask validateState() themselves.
    EXPECT_EQ(packOf(plugin), "\x80");
    EXPECT_FALSE(plugin.validateState());
    plugin.setIntValue(&PluginInfoChunkProperty::kVSTMagic, 0x7956726e);
    EXPECT_TRUE(plugin.validateState());
    // 0xce marks a 32-bit unsigned integer with the high byte first, so the last four bytes repeat
    // the constant above. The length is 1 for the map header, 10 for the key and 5 for the value,
    // 16 in all.
    EXPECT_EQ(packOf(plugin), std::string("\x81\xa9VST.magic\xce\x79\x56\x72\x6e", 16));
}

TEST(ControllerAssignmentChunk, OneSectionNameOnNeighbouringSlotsOfAPageIsRefused)
{
    // Sections of the first page's first three slots (and of the second page's first slot); "-" is no entry.
    struct Case {
        std::vector<const char*> sections;
        const char* secondPage;
        bool refused;
    };
    // Slots without a section entry are passed over, so S, none, S still counts as neighbours,
    // while T or an empty text between them separates them. In the last case S stands in the last
    // slot of one page and the first of the next, which is allowed because the comparison does not
    // cross pages.
    const Case cases[] = {
        { { "S", "S" }, "-", true },
        { { "S", "T", "S" }, "-", false },
        { { "S", "-", "S" }, "-", true },
        { { "S", "", "S" }, "-", false },
        { { "-", "-", "-", "-", "-", "-", "-", "S" }, "S", false },
    };
    for (const Case& c : cases) {
        ControllerAssignmentChunk chunk;
        chunk.addPage();
        chunk.addPage();
        for (size_t i = 0; i < c.sections.size(); ++i)
            if (std::string(c.sections[i]) != "-")
                chunk.getSlot(0, int(i)).setStringValue(&Slot::kSection, c.sections[i]);
        if (std::string(c.secondPage) != "-")
            chunk.getSlot(1, 0).setStringValue(&Slot::kSection, c.secondPage);
        if (c.refused) {
            try {
                chunk.validateState();
                ADD_FAILURE() << c.sections.size();
            } catch (const NotStandardConformException& e) {
                EXPECT_EQ(std::string(e.what()).substr(0, 52), "Two controllers with same section name \"S\" next to e");
            }
        } else {
            EXPECT_TRUE(chunk.validateState());
        }
    }
}

TEST(ControllerAssignmentChunk, GetSlotReportsBadIndexes)
{
    ControllerAssignmentChunk chunk;
    EXPECT_THROW(chunk.getSlot(0, 0), std::out_of_range);
    chunk.addPage();
    {
        LogCapture log;
        try {
            // The slots are numbered 0 to 7, so 8 is the first index refused. The page number
            // appears in the log, not in the exception.
            chunk.getSlot(0, 8);
            ADD_FAILURE();
        } catch (const IndexOutOfBoundsException& e) {
            EXPECT_STREQ(e.what(), "Error: index 8 out of bounds, only 8 params exist");
        }
        EXPECT_NE(log.take().find("Too many param on page 0, param 8"), std::string::npos);
    }
    try {
        chunk.getSlot(1, 0);
        ADD_FAILURE();
    } catch (const IndexOutOfBoundsException& e) {
        EXPECT_STREQ(e.what(), "Error: index 1 out of bounds, only 1 pages exist");
    }
    EXPECT_THROW(chunk.getSlot(0, -1), std::out_of_range);
    // Equal addresses show that getSlot returns the stored slot and not a copy, so a setter called
    // on the result changes the page.
    EXPECT_EQ(&chunk.getSlot(0, 7), &chunk.pages[0][7]);
}

TEST(ControllerAssignmentChunk, PagesReadFromAFileArePaddedToEightSlotsWhenPacked)
{
    Writer w;
    w.packer.pack_map(1);
    w.packer.pack(std::string("ni8")).pack_array(2);
    w.packer.pack_array(2);
    w.packer.pack(std::map<std::string, std::string> { { "name", "Time" } });
    w.packer.pack(std::map<std::string, std::string> { { "name", "Mix" } });
    // The second page announces nine slots and is cut to eight while reading. The first page stays
    // at its two slots until it is packed, when six unassigned ones are added.
    w.packer.pack_array(9);
    for (int i = 0; i < 9; ++i)
        w.packer.pack(std::map<std::string, int> { { "id", i } });
    ControllerAssignmentChunk chunk;
    EXPECT_TRUE(chunk.unpack(w.str().data(), 0, w.str().size()));
    ASSERT_EQ(chunk.pages.size(), 2u);
    EXPECT_EQ(chunk.pages[0].size(), 2u);
    EXPECT_EQ(chunk.pages[1].size(), 8u);

    const std::string bytes = packOf(chunk);
    ControllerAssignmentChunk back;
    back.unpack(bytes.data(), 0, bytes.size());
    ASSERT_EQ(back.pages.size(), 2u);
    EXPECT_EQ(slotNames(back, 0), "Time,Mix,unassigned,unassigned,unassigned,unassigned,unassigned,unassigned,");

    // The one page here is the integer 1 instead of an array of slots.
    const std::string noPageArray = "\x81\xa3ni8\x91\x01";
    EXPECT_THROW(back.unpack(noPageArray.data(), 0, noPageArray.size()), msgpack::type_error);
}

TEST(ControllerAssignmentChunk, FromMappingFillsSlotsInLayoutOrder)
{
    KT_parameter time("Time", "Time", KT_parameter::kKindContinuous, 0, 0, 1, 0);
    // The copies differ from time in publishedIndex alone, which fromMapping stores as the slot's
    // id: mix has 9, and so does the third slot below.
    KT_parameter mix(time), feedback(time);
    time.publishedIndex = 3;
    mix.publishedIndex = 9;
    feedback.publishedIndex = 4;
    KT_ControllerLayoutPageSection delay("Delay");
    delay.addParameter(KT_ControllerLayoutParameter("Time", &time));
    // An entry with a null parameter still takes up a slot: it is named unset, gets vflag false
    // and has no id.
    delay.addParameter(KT_ControllerLayoutParameter("gap", nullptr));
    delay.addParameter(KT_ControllerLayoutParameter("Mix", &mix));
    KT_ControllerLayoutPageSection tone("Tone");
    tone.addParameter(KT_ControllerLayoutParameter("gap", nullptr));
    tone.addParameter(KT_ControllerLayoutParameter("Fb", &feedback));
    KT_ControllerLayoutPage first("Main", 8);
    first.addSection(delay);
    KT_ControllerLayoutPage second("More", 8);
    second.addSection(tone);

    ControllerAssignmentChunk chunk;
    // Three pages go in and two come out, so fromMapping replaces the pages the chunk had instead
    // of adding to them.
    chunk.addPage();
    chunk.addPage();
    chunk.addPage();
    LogCapture log;
    ControllerAssignmentChunk::fromMapping(chunk, { first, second });
    const std::string text = log.take();
    ASSERT_EQ(chunk.pages.size(), 2u);
    // A section's name goes on its first slot that has a parameter: Delay on Time and not again on
    // Mix, and Tone on Fb because a gap leads that section. Repeating the name on Mix would make
    // validateState refuse the page, as the gap between them has no section entry.
    EXPECT_EQ(slotNames(chunk, 0),
              "Time[Delay],unset,Mix,unassigned,unassigned,unassigned,unassigned,unassigned,");
    EXPECT_EQ(slotNames(chunk, 1), "unset,Fb[Tone],unassigned,unassigned,unassigned,unassigned,unassigned,unassigned,");
    EXPECT_EQ(chunk.pages[0][2].findValue(&Slot::kId)->intValue, 9);
    EXPECT_EQ(chunk.pages[0][1].findValue(&Slot::kId), nullptr);
    EXPECT_FALSE(chunk.pages[0][1].findValue(&Slot::kVflag)->boolValue);
    EXPECT_NE(text.find("added Time to section Delay on page Main"), std::string::npos);
    EXPECT_NE(text.find("added empty controller slot section Tone on page More"), std::string::npos);

    KT_ControllerLayoutPageSection crowded("All");
    // Nine parameters meet a chunk page of eight slots: the first eight fit and the ninth, index
    // 8, leaves the same log line as getSlot(0, 8).
    for (int i = 0; i < 9; ++i)
        crowded.addParameter(KT_ControllerLayoutParameter("p", &time));
    KT_ControllerLayoutPage full("Full", 9);
    full.addSection(crowded);
    LogCapture crowdedLog;
    EXPECT_THROW(ControllerAssignmentChunk::fromMapping(chunk, { full }), IndexOutOfBoundsException);
    EXPECT_NE(crowdedLog.take().find("Too many param on page 0, param 8"), std::string::npos);
}

TEST(NKS_Data, StateAndSoundInfoOperations)
{
    NKS_Data data;
    data.setPluginState("abc", 3);
    ASSERT_EQ(data.pluginStateLength, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.pluginState.get()), 3), "abc");
    // Null with length 0 clears the state: the pointer becomes null, not a buffer of no bytes.
    data.setPluginState(nullptr, 0);
    EXPECT_EQ(data.pluginStateLength, 0u);
    EXPECT_EQ(data.pluginState, nullptr);
    // allocatePluginState returns memory of the given size for the caller to fill, so the state
    // can be written in place.
    std::memcpy(data.allocatePluginState(2), "xy", 2);
    // The copy holds the same bytes in a buffer of its own, so neither object depends on the
    // other's lifetime.
    NKS_Data copy(data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.pluginState.get()), 2), "xy");
    EXPECT_NE(copy.pluginState.get(), data.pluginState.get());

    data.setSoundInfoString(&Info::kName, "N");
    data.addBankChainEntry("B");
    // Position 1 is the next free one in a chain of one entry, so this appends.
    data.setBankChainEntry("C", 1);
    // A type alone is stored as a list of one text and a type with a subtype as a list of two. The
    // shared T does not merge them: they stay separate entries.
    data.addType("T");
    data.addTypeWithSubType("T", "S");
    data.addMode("M");
    EXPECT_EQ(data.soundInfo.getStringProperty(&Info::kName), "N");
    EXPECT_EQ(data.soundInfo.bankChain, (std::vector<std::string> { "B", "C" }));
    EXPECT_EQ(data.soundInfo.types, (std::vector<std::vector<std::string>> { { "T" }, { "T", "S" } }));
    // kTypes stands for a list, so the text setter refuses it even though the key belongs to the
    // sound info.
    EXPECT_THROW(data.setSoundInfoString(&Info::kTypes, "x"), ValueTypeException);
}
