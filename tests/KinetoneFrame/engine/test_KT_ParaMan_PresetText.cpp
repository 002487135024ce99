/*
 * Checks the two forms in which the engine saves its values: the readable preset text and the
 * compact value block. The tests put the fixture's engine into a known condition through its
 * setters and flags, ask for the output and compare exact fragments or bytes. Complex parameters
 * are followed from their numbered lines in the text into the decoded binary section. The value
 * block is also loaded back, to show which values a load restores and which it leaves alone.
 */
#include "PresetTextFixture.h"

#include "KT_BinaryChunk.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The records of the binary section of a state text, decoded.
std::vector<uint8_t> binarySection(const std::string& text)
{
    // The size is the decimal number right behind the four marker characters, and std::stoi stops
    // at the first character after it. The decoder is given the marker itself, not the data behind
    // it. A text without a marker yields an empty vector.
    const size_t marker = text.find("$$$$");
    if (marker == std::string::npos)
        return {};
    const int size = std::stoi(text.substr(marker + 4));
    std::vector<uint8_t> records(static_cast<size_t>(size));
    EXPECT_TRUE(decodeBinaryChunk(records.data(), text.c_str() + marker, size));
    return records;
}

} // namespace

TEST_F(PresetTextTest, AFreshStateStartsWithTheHeaderLines)
{
    const std::string text = state();
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("#KT=Brindlesky\n#Vers=0\n#Endian=little\n#nm=3\n#ms=none\n#ms=LFO\n#ms=ADSR1\n#nv=0\n"
                         "#cm=PCore\n",
                         0),
              0u)
        << text.substr(0, 200);
    EXPECT_TRUE(contains(text, "\nRev=16742\n"));
    EXPECT_TRUE(contains(text, "\n#cm=Delay\nTime=250.00\nMode='Fast'\nSrc=0\nLink=none:assigned\nBlob="));
    EXPECT_TRUE(contains(text, "\n#cm=Env2\nAmt=0.50\n"));
    // Hidden parameters and meters are never written; instance parameters are, until "0Instnc" is set.
    EXPECT_FALSE(contains(text, "Secret="));
    EXPECT_FALSE(contains(text, "Meter="));
    EXPECT_TRUE(contains(text, "\nInst=0\n"));
    set(engine.coreIndex(KT_CoreParams::Instnc0), 1);
    EXPECT_FALSE(contains(state(), "Inst="));
}

TEST_F(PresetTextTest, TheMetaBlockComesFirstInItsOrderWithItsEscapes)
{
    auto meta = [this](int position, const char* text) {
        // The length passed includes the terminating zero. A failed ASSERT leaves only this
        // lambda, so the test would carry on.
        ASSERT_EQ(core->setParameterValueComplex(engine.coreIndex(position), text, int(std::strlen(text)) + 1), 1);
    };
    meta(KT_CoreParams::MetaA, "Ann\tO'Neil");
    meta(KT_CoreParams::MetaB, "Bank \"1\"");
    meta(KT_CoreParams::MetaCat, "Delay's");
    const std::string text = state(nullptr, "#pgm=Init");
    // The caller's line precedes even the meta block. Bank is written before Author although it
    // was set second, so the order is the writer's own. Tabs and both kinds of quote come out as
    // backslash escapes.
    EXPECT_EQ(text.rfind("#pgm=Init\n/*@Meta\n\nBank:\n'Bank \\\"1\\\"'\n\nAuthor:\n'Ann\\tO\\'Neil'\n\n"
                         "Categories:\n'Delay\\'s'\n\n*/\n\n#KT=Brindlesky\n",
                         0),
              0u)
        << text.substr(0, 200);
}

TEST_F(PresetTextTest, ValueListsLocksAndReferences)
{
    set(g(mode), 2);
    delay->params[size_t(mode)].flags |= KT_parameter::kLocked;
    core->getParamInfo(g(mode))->flags |= KT_parameter::kLocked;
    set(g(link), float(g(time)));
    const std::string text = state();
    // The link's stored value is the global index of the time parameter, and the writer turns it
    // into module and parameter names. The lock gets a line of its own after the value it applies
    // to.
    EXPECT_TRUE(contains(text, "\nMode='Off'\n#lock=Delay:Mode\nSrc=0\nLink=Delay:Time\n"));
}

TEST_F(PresetTextTest, ComplexParametersTravelInTheBinarySection)
{
    setData(blob, { 1, 2, 3, 4, 5, 6 });
    setData(name, { 'H', 'i', 0 });
    int length = 0;
    const std::string text = state(&length);
    const size_t blobLine = text.find("\nBlob=");
    const size_t nameLine = text.find("\nName=");
    ASSERT_NE(blobLine, std::string::npos);
    ASSERT_NE(nameLine, std::string::npos);
    // The offset 6 skips the line feed, the four letters and the equals sign. The number that
    // follows is the record's position in the binary section, not its data.
    const int blobChunk = std::stoi(text.substr(blobLine + 6));
    EXPECT_EQ(std::stoi(text.substr(nameLine + 6)), blobChunk + 1);

    // The section: its header, the records (tag, size, minimum and default bits, data), a line feed and two
    // zero bytes counted by the length.
    const size_t marker = text.find("\n\n// Section for ugly compressed binary Data\n// DON'T TOUCH THIS\n\n$$$$");
    ASSERT_NE(marker, std::string::npos);
    EXPECT_EQ(size_t(length), text.size() + 2);
    EXPECT_EQ(text.back(), '\n');
    const std::vector<uint8_t> records = binarySection(text);
    size_t at = 0;
    // Records lie end to end without padding, so reaching one means stepping over all before it:
    // 16 header bytes plus the data size, held low byte first at offsets 4 and 5.
    for (int k = 0; k < blobChunk; ++k)
        at += 16 + (records[at + 4] | records[at + 5] << 8);
    // The two records need 22 and 48 bytes. This must hold before the reads below, which are not
    // bounds-checked.
    ASSERT_LE(at + 16 + 6 + 16 + 32, records.size());
    EXPECT_EQ(std::string(records.begin() + long(at), records.begin() + long(at) + 4), "cbMA");
    EXPECT_EQ(records[at + 4], 6);
    EXPECT_EQ(std::vector<uint8_t>(records.begin() + long(at) + 16, records.begin() + long(at) + 22),
              (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6 }));
    at += 22;
    // The record has 32 data bytes although only three were set here; the comparison below ends at
    // the first zero.
    EXPECT_EQ(records[at + 4], 32);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records.data() + at + 16)), "Hi");
    // Every pending mark the writer set is cleared again.
    for (int i = 0; i < core->getParameterCount(); ++i)
        EXPECT_EQ(core->getParamInfo(i)->flags & KT_parameter::kPending, 0u) << i;
}

TEST_F(PresetTextTest, InactiveModulesAreLeftOutWhenCompressed)
{
    // Being idle is not enough to drop a module: its lines disappear only once the compression
    // parameter is set as well.
    env->inUse = false;
    EXPECT_TRUE(contains(state(), "#cm=Env2\n"));
    set(engine.coreIndex(KT_CoreParams::PComp), 1);
    const std::string text = state();
    EXPECT_FALSE(contains(text, "#cm=Env2"));
    EXPECT_FALSE(contains(text, "Amt="));
}

TEST_F(PresetTextTest, AModuleCopyHoldsOnlyThatModuleUnderItsUnnumberedName)
{
    set(engine.coreIndex(KT_CoreParams::SelMod), float(env->getModuleIndex()));
    // Capturing has to begin before the text is requested, because the message is printed during
    // that call.
    testing::internal::CaptureStdout();
    const std::string text = state();
    // Printed once: the text is written in one pass.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ParaMan selectedModule: 2\n");
    EXPECT_FALSE(contains(text, "@Meta"));
    // The line feed directly after the name proves that the number is gone, since "#cm=Env2" could
    // not match.
    EXPECT_TRUE(contains(text, "#cm=Env\nAmt=0.50\n"));
    EXPECT_FALSE(contains(text, "#cm=Delay"));
    EXPECT_FALSE(contains(text, "#cm=PCore"));
}

TEST_F(PresetTextTest, AnnotatedTextsCarryComments)
{
    set(engine.coreIndex(KT_CoreParams::PForm), 2);
    const std::string text = state();
    EXPECT_TRUE(contains(text, "#Endian=little\n\n/*\n\n\tModulator Reference Table\n\n*/\n\n#nm=3\n"));
    EXPECT_TRUE(contains(text, "\n/*\n\n\tDelay\n\n*/\n\n#cm=Delay\nTime=250.00\t\t\t// Time\n"
                               "Mode='Fast'\t\t\t\t// Mode=Fast\n"));
}

TEST_F(PresetTextTest, TheValueBlockHoldsEveryStoredValue)
{
    core->setProgram(5, true);
    set(g(time), 400);
    setData(blob, { 9, 8, 7, 6, 5, 4 });
    env->inUse = false;
    int length = 0;
    const auto* block = static_cast<const uint8_t*>(core->getParameterChunk(&length));
    ASSERT_NE(block, nullptr);
    auto u16 = [](const uint8_t* at) { return int(at[0] | at[1] << 8); };
    EXPECT_EQ(u16(block), 4);
    EXPECT_EQ(u16(block + 2), 0xFFFF);
    EXPECT_EQ(block[4], 5);
    std::vector<int> indices;
    // Entries start after an 8-byte header, each with a 16-bit size and a 16-bit global index
    // before its data. A size of zero ends the list.
    int at = 8;
    while (u16(block + at) != 0) {
        const int size = u16(block + at);
        const int index = u16(block + at + 2);
        indices.push_back(index);
        if (index == g(blob)) {
            EXPECT_EQ(size, 6);
            EXPECT_EQ(block[at + 4], 9);
        }
        // Data is padded to a multiple of four: the 6 bytes of the blob take 8, so the next entry
        // is 12 bytes on.
        at += 4 + ((size + 3) & ~3);
    }
    // The end mark occupies four bytes too, and the length counts them.
    EXPECT_EQ(length, at + 4);
    auto has = [&indices](int i) { return std::find(indices.begin(), indices.end(), i) != indices.end(); };
    EXPECT_TRUE(has(g(time)));
    EXPECT_TRUE(has(g(blob)));
    EXPECT_FALSE(has(g(secret)));
    EXPECT_FALSE(has(g(instance)));
    EXPECT_TRUE(has(engine.globalIndex(2, amount))); // a module idle in the circuit too: a load sets it
    const std::vector<uint8_t> copy(block, block + length);

    // Applied again: values come back, a locked parameter keeps its own, the program is announced.
    set(g(time), 10);
    set(g(mode), 0);
    core->getParamInfo(g(mode))->flags |= KT_parameter::kLocked;
    setData(blob, { 0, 0, 0, 0, 0, 0 });
    // Moving to another program first means that the 5 expected below can only come from the
    // block.
    core->setProgram(0, true);
    // Clearing the list makes the first message seen below one sent by the load, not by the
    // preparations above.
    engine.messages.clear();
    core->setParameterChunk(copy.data());
    EXPECT_FLOAT_EQ(value(g(time)), 400);
    EXPECT_FLOAT_EQ(value(g(mode)), 0);
    EXPECT_EQ(data(blob), (std::vector<uint8_t> { 9, 8, 7, 6, 5, 4 }));
    EXPECT_EQ(core->getProgram(), 5);
    ASSERT_GE(engine.messages.size(), 2u);
    EXPECT_EQ(engine.messages.front(), KT_ParaMan::kMessageStateLoad);
    EXPECT_EQ(engine.messages.back(), KT_ParaMan::kMessageStateLoad);
}

TEST_F(PresetTextTest, TheValueBlockNeedsNoStateWrittenBefore)
{
    // A MIDI bank may ask for a block before any state was saved: the block makes its own room.
    int length = 0;
    ASSERT_NE(core->getParameterChunk(&length), nullptr);
    // Header and end mark alone make 8 + 4 = 12 bytes, so anything longer holds at least one
    // entry.
    EXPECT_GT(length, 12);
}

TEST_F(PresetTextTest, TheDeveloperDumpWritesTheStateAsACArray)
{
    // The variable applies to the whole process, so it is removed right after the state is
    // written, before any assertion can end the test.
    setenv("XDG_DATA_HOME", (home.path() + "/.local/share").c_str(), 1);
    engine.getPluginConfig()->Version = 0x10203;
    engine.setEngineProperty(3, 1);
    int length = 0;
    const std::string text = state(&length);
    unsetenv("XDG_DATA_HOME");
    // The version appears in the file name as hexadecimal digits without a prefix: 0x10203 becomes
    // 10203.
    const std::string path = home.path() + "/.local/share/y-zo/Brindlesky.10203.state.h";
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    std::string dump;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        dump.append(buffer, n);
    std::fclose(file);
    // The array holds decimal character codes, beginning with those of "#KT=", and its declared
    // size is the length reported for the state.
    const std::string start = "int initStateSize = " + std::to_string(length) + ";\n\nchar init_state[] = {\n\n35,75,84,61,";
    EXPECT_EQ(dump.rfind(start, 0), 0u) << dump.substr(0, 80);
    // The last element keeps its comma, so these six characters close the file.
    EXPECT_EQ(dump.substr(dump.size() - 6), ",\n};\n\n");
}
