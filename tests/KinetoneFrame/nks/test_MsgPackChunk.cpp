/*
 * Checks how MsgPackChunk keeps typed values under declared keys, reads them from message-pack
 * maps and writes them out. Input is built with the library's packer or as raw bytes and unpacked
 * into a chunk; the tests then look at the stored entries, the log and the exceptions. Two
 * outcomes are kept apart: a value whose type does not fit its key is skipped and reading goes on,
 * while malformed input or an integer that is too large throws. FloatKeys and FloatChunk exist to
 * reach the float path.
 */
#include "MsgPackChunk.h"
#include "NKS_Chunks.h"
#include "NksTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace nks_test;

namespace {

using Slot = ParameterAssignmetChunkProperty;

// A key set with a float key, which none of the file's chunks declares.
class FloatKeys : public MsgPackKeyValuePairDefinition {
public:
    using MsgPackKeyValuePairDefinition::MsgPackKeyValuePairDefinition;
    // kGain is both the key set handed to the chunk and the one key in that set, so it registers
    // itself.
    void registerValues() override { addValue(&kGain); }
    static FloatKeys kGain;
};
FloatKeys FloatKeys::kGain(MsgPackKeyValuePairDefinition::kFloat, "gain", false);

class FloatChunk : public MsgPackChunk {
public:
    FloatChunk()
        : MsgPackChunk(&FloatKeys::kGain)
    {
    }
    // Calls packValues directly, with no validation and no map header, so the bytes expected in
    // the float test begin with the key.
    size_t pack(std::stringstream& stream) override { return packValues(stream); }
    bool validateState() override { return true; }
    MsgPackChunk* findSubChunk(const std::string&) override { return nullptr; }
    bool parseArrayValue(const std::string&, const msgpack::object&) override { return true; }
};

// Gives the names in the order the chunk holds its entries, which need not be the order they were
// set in.
std::vector<std::string> keyOrder(const MsgPackChunk& chunk)
{
    std::vector<std::string> names;
    for (const MsgPackChunk::Value& value : chunk.getValues())
        names.push_back(value.key->getName());
    return names;
}

// Reads a map, written item by item, into a fresh slot (which starts as { "name": "unassigned" }).
bool readSlot(ParameterAssignmetChunk& slot, const std::string& bytes)
{
    return slot.unpack(bytes.data(), 0, bytes.size());
}


} // namespace

TEST(MsgPackChunk, SettersRefuseUnknownKeysAndOtherTypesAndKeepOneEntryPerKey)
{
    SoundInfoChunk chunk;
    EXPECT_EQ(messageOf<ValueTypeException>([&] { chunk.setStringValue(nullptr, "x"); }), "def = NULL");
    // kSection is a valid key of a slot, but a sound info has another key set and refuses it.
    EXPECT_EQ(messageOf<ValueTypeException>([&] { chunk.setStringValue(&Slot::kSection, "x"); }),
              "def key \"section\" not known");
    EXPECT_EQ(messageOf<ValueTypeException>([&] { chunk.setBoolValue(&SoundInfoChunkProperty::kVendor, true); }),
              "Error: setBoolValue \"vendor\" is not a bool property ");
    // The refused calls must not leave a half-made entry behind.
    EXPECT_TRUE(chunk.getValues().empty());

    chunk.setStringValue(&SoundInfoChunkProperty::kVendor, "first");
    chunk.setStringValue(&SoundInfoChunkProperty::kVendor, "second");
    ASSERT_EQ(chunk.getValues().size(), 1u);
    EXPECT_EQ(chunk.getStringProperty(&SoundInfoChunkProperty::kVendor), "second");
    // A key that is declared but has no value gets its own exception type, unlike an unknown key
    // or a wrong type.
    EXPECT_THROW(chunk.getStringProperty(&SoundInfoChunkProperty::kAuthor), ValueNotSetException);

    ParameterAssignmetChunk slot;
    EXPECT_EQ(messageOf<ValueTypeException>([&] { slot.setIntValue(&Slot::kName, 1); }),
              "Error: setIntValue \"name\" is not a int property ");
    EXPECT_EQ(messageOf<ValueTypeException>([&] { slot.setFloatValue(&Slot::kId, 1.0f); }),
              "Error: setFloatValue \"id\" is not a float property ");
    slot.setIntValue(&Slot::kId, 5);
    EXPECT_EQ(messageOf<ValueTypeException>([&] { (void)slot.getStringProperty(&Slot::kId); }),
              "Error: getStringValue \"id\" is not a string property ");
}

TEST(MsgPackChunk, MapsAreReadInKeyOrderWithTheLaterOfARepeatedKey)
{
    Writer w;
    // The header counts the pairs written, so the repeated section counts twice. vflag is written
    // first yet ends up last, which shows that the order comes from the key set and not from the
    // input.
    w.packer.pack_map(4);
    w.packer.pack(std::string("vflag")).pack(true);
    w.packer.pack(std::string("autoname")).pack(true);
    w.packer.pack(std::string("section")).pack(std::string("first"));
    w.packer.pack(std::string("section")).pack(std::string("second"));
    ParameterAssignmetChunk slot;
    EXPECT_TRUE(readSlot(slot, w.str()));
    EXPECT_EQ(keyOrder(slot), (std::vector<std::string> { "name", "autoname", "section", "vflag" }));
    EXPECT_EQ(slot.getStringProperty(&Slot::kSection), "second");
}

TEST(MsgPackChunk, ValuesOfOtherTypesAreSkippedAndOutOfRangeIntegersThrow)
{
    struct Case {
        const char* what;
        std::function<void(msgpack::packer<std::stringstream>&)> value; // under the key "id"
        std::string logged;
        bool idSet;
    };
    // The plain int is the one case that sets the entry. Nil and float32 are logged as having no
    // matching type; bool, text and double are dropped without that message.
    const Case cases[] = {
        { "int", [](auto& p) { p.pack(-7); }, "", true },
        { "bool under an int key", [](auto& p) { p.pack(true); }, "", false },
        { "text under an int key", [](auto& p) { p.pack(std::string("7")); }, "", false },
        { "nil", [](auto& p) { p.pack_nil(); }, "can't find property with matching type for name id", false },
        { "float32", [](auto& p) { p.pack_float(0.5f); }, "can't find property with matching type for name id",
          false },
        { "double under an int key", [](auto& p) { p.pack_double(0.5); }, "", false },
    };
    for (const Case& c : cases) {
        Writer w;
        w.packer.pack_map(2);
        w.packer.pack(std::string("id"));
        c.value(w.packer);
        // The undeclared key after the tested value shows that reading went on past it: its own
        // log line has to appear in every case.
        w.packer.pack(std::string("zz")).pack(1);
        ParameterAssignmetChunk slot;
        LogCapture log;
        EXPECT_TRUE(readSlot(slot, w.str())) << c.what;
        const std::string text = log.take();
        EXPECT_EQ(slot.findValue(&Slot::kId) != nullptr, c.idSet) << c.what;
        if (!c.logged.empty())
            EXPECT_NE(text.find(c.logged), std::string::npos) << c.what;
        else
            EXPECT_EQ(text.find("can't find property"), std::string::npos) << c.what;
        EXPECT_NE(text.find("couldn't find definition for key \"zz\""), std::string::npos) << c.what;
    }

    for (const char* key : { "id", "name", "undeclared" }) {
        Writer w;
        w.packer.pack_map(1);
        // 2147483648 is 2^31, one more than a 32-bit int holds. It throws under the text key name
        // as well, so the integer is converted before its type is compared with that of the key.
        w.packer.pack(std::string(key)).pack(uint64_t(2147483648u));
        ParameterAssignmetChunk slot;
        LogCapture log;
        if (std::string(key) == "undeclared")
            EXPECT_NO_THROW(readSlot(slot, w.str())) << "an undeclared key is skipped before its value is read";
        else
            EXPECT_THROW(readSlot(slot, w.str()), msgpack::type_error) << key;
    }
}

TEST(MsgPackChunk, TextAndBinaryBothSetAString)
{
    Writer w;
    w.packer.pack_map(2);
    // A binary value is written as a header with its length and then the body, so the two lengths
    // have to agree.
    w.packer.pack(std::string("name")).pack_bin(3).pack_bin_body("bin", 3);
    w.packer.pack(std::string("section")).pack(std::string("str"));
    ParameterAssignmetChunk slot;
    readSlot(slot, w.str());
    EXPECT_EQ(slot.getStringProperty(&Slot::kName), "bin");
    EXPECT_EQ(slot.getStringProperty(&Slot::kSection), "str");
}

TEST(MsgPackChunk, ANestedMapStopsTheMapAndOtherShapesThrow)
{
    Writer w;
    w.packer.pack_map(2);
    w.packer.pack(std::string("autoname")).pack_map(0);
    w.packer.pack(std::string("section")).pack(std::string("never read"));
    ParameterAssignmetChunk slot;
    LogCapture log;
    msgpack::object_handle handle = msgpack::unpack(w.str().data(), w.str().size());
    // The nested map is the first pair; parseMap gives up there and returns false, so section, the
    // second pair, gets no entry.
    EXPECT_FALSE(slot.parseMap(handle.get()));
    EXPECT_NE(log.take().find("Error! no subchunk defined for key autoname"), std::string::npos);
    EXPECT_EQ(slot.findValue(&Slot::kSection), nullptr);

    ParameterAssignmetChunk other;
    EXPECT_THROW(other.unpack("", 0, 0), msgpack::type_error);           // nothing: nil
    EXPECT_THROW(readSlot(other, packed(std::vector<int> { 1 })), msgpack::type_error); // no map
    Writer intKey;
    intKey.packer.pack_map(1);
    intKey.packer.pack(1).pack(1);
    EXPECT_THROW(readSlot(other, intKey.str()), msgpack::type_error);
    // The header 0x81 opens a map of one pair and 0xa4 announces a text of four bytes, but two
    // follow.
    EXPECT_THROW(readSlot(other, "\x81\xa4na"), msgpack::type_error); // cut short: no complete object
}

TEST(MsgPackChunk, SizesBeyondTheChunksLimitsAreRefusedBeforeAllocating)
{
    // An array header claiming four billion elements in five bytes.
    const std::string huge = "\x81\xa3ni8\xdd\xff\xff\xff\xff";
    ControllerAssignmentChunk chunk;
    EXPECT_THROW(chunk.unpack(huge.data(), 0, huge.size()), std::exception);
    // No array here is large: each 0x91 opens an array of one element, so a hundred of them nest a
    // hundred levels deep.
    std::string deep = "\x81\xa3ni8";
    for (int i = 0; i < 100; ++i)
        deep += '\x91';
    EXPECT_THROW(chunk.unpack(deep.data(), 0, deep.size()), std::exception);
    // Both failed reads used this chunk, and neither left a page in it.
    EXPECT_TRUE(chunk.pages.empty());
}

TEST(MsgPackChunk, FloatsArePackedAsIntegersWhenWhole)
{
    struct Case {
        float value;
        std::string bytes;
    };
    // Whole values become the shortest integer: 3 and -2 take one byte, and 300 is 0x012c behind
    // the 16-bit marker 0xcd. 3.5 stays a float32, 0x40600000 behind 0xca. That literal holds zero
    // bytes, which would end it early without the explicit length of 10: five for the key, one
    // marker, four for the value.
    const Case cases[] = {
        { 3.0f, "\xa4gain\x03" },
        { 3.5f, std::string("\xa4gain\xca\x40\x60\x00\x00", 10) },
        { -2.0f, "\xa4gain\xfe" },
        { 300.0f, std::string("\xa4gain\xcd\x01\x2c", 8) },
    };
    for (const Case& c : cases) {
        FloatChunk chunk;
        chunk.setFloatValue(&FloatKeys::kGain, c.value);
        std::stringstream stream;
        EXPECT_EQ(chunk.pack(stream), c.bytes.size());
        EXPECT_EQ(stream.str(), c.bytes) << c.value;
    }

    Writer w;
    w.packer.pack_map(1);
    // The double is narrowed to the float entry. 0.25 is exact in both types, so the check can ask
    // for equality.
    w.packer.pack(std::string("gain")).pack_double(0.25);
    FloatChunk read;
    read.unpack(w.str().data(), 0, w.str().size());
    ASSERT_NE(read.findValue(&FloatKeys::kGain), nullptr);
    EXPECT_EQ(read.findValue(&FloatKeys::kGain)->floatValue, 0.25f);
}
