/*
 * Tests the MIDI assignment table and its text file. A fixture sets up a temporary home and a
 * provider with two modules, and the file tests fill a map, write it, then read the text or parse
 * it back; parameters are stored by index in the map and by "module:parameter" names in the file.
 * Code that adds entries holds the map's mutex and lets go of it before a write. The last tests
 * use the map alone, for its size limit and for removal.
 */
#include "KT_MIDIAssign.h"

#include "KT_IParameterProvider.h"
#include "KT_ModuleInfo.h"
#include "KT_parameter.h"
#include "LogCapture.h"

#include "../../support/FakeParameterProvider.h"
#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kt_test::TestHome;
using Assign = MidiAssignMap::Assign;

namespace {

// Two modules: "Delay" (index 0) and "LFO" (index 1, also called "Mod"); parameter 3 answers to two short names.
class Provider : public kt_test::FakeParameterProvider {
public:
    // The second argument is the length of the name text, needed because alternative names are
    // separated by a NUL: "LFO\0Mod" is 3 + 1 + 3 = 7 and "Amt\0Depth" 3 + 1 + 5 = 9. Parameters
    // are numbered in the order of these calls, from Time = 0 to Amt = 3, and the tests use those
    // numbers.
    Provider()
    {
        addModule("Delay", 5, "Delay", false);
        addModule("LFO\0Mod", 7, "Low Osc", true);
        addParameter("Time", 4, "Delay Time", 0);
        addParameter("Fdbk", 4, "Feedback", 0);
        addParameter("Rate", 4, "LFO Rate", 1);
        addParameter("Amt\0Depth", 9, "LFO Depth", 1);
    }
};

Assign entry(int channel, int controller, int parameter, int mode, int page, int type, int bound)
{
    // Starts from zeros, so flag1 and flag2 are 0 in entries made here.
    Assign a {};
    a.channel = uint8_t(channel);
    a.controller = uint8_t(controller);
    a.parameter = parameter;
    a.mode = uint8_t(mode);
    a.page = uint8_t(page);
    a.controllerType = uint8_t(type);
    a.pageBound = uint8_t(bound);
    return a;
}

class MidiAssignFiles : public testing::Test {
protected:
    // Members are initialised in this order, and mPath needs mHome first: the path is looked up
    // inside the temporary home.
    TestHome mHome;
    Provider mProvider;
    fs::path mPath = [] {
        auto p = MidiAssignMap::getFilePath("y-zo", "Brindlesky", "Brindlesky");
        return p ? fs::path(p->string()) : fs::path();
    }();

    bool write(MidiAssignMap& map) { return MidiAssignMap::writeMidiAssignFile(mPath.string(), &map, &mProvider); }
    bool read(MidiAssignMap& map) { return MidiAssignMap::readMidiAssignFile(mPath.string(), &map, &mProvider); }
    bool parse(const char* line, Assign& out)
    {
        // Clears what an earlier line left in the entry, so each check sees the result of its own
        // line.
        out = Assign {};
        return MidiAssignMap::parseAssign(line, &out, &mProvider);
    }
};

} // namespace

TEST_F(MidiAssignFiles, FileSitsInTheMakersFolder)
{
    EXPECT_EQ(mPath, mHome.dataHome / "y-zo" / "com.y-zo.Brindlesky.midiassign.txt");
}

TEST_F(MidiAssignFiles, WrittenAssignmentsReadBackAsTheReaderGivesThem)
{
    MidiAssignMap map;
    std::vector<Assign> written;
    // Gives 15 entries, one per mode, with the other fields cycling through their values. Mode 3
    // gives channel 3, controller 13, parameter 3, page 0, type 3 and bound 1, which is the
    // "3:13=LFO:Amt, fine" line below.
    for (int mode = 0; mode <= 14; ++mode)
        written.push_back(entry(mode % 17, 10 + mode, mode % 4, mode, mode % 3, mode % 4, mode % 2));
    // The upper ends of channel and controller, together with an entry that has no parameter.
    written.push_back(entry(16, 127, -1, 3, 2, 3, 1));
    {
        std::lock_guard<std::mutex> lock(map.getMutex());
        for (const Assign& a : written)
            map.addAssign(a);
    }
    ASSERT_TRUE(write(map));

    const std::string text = TestHome::readFile(mPath);
    // A search backwards from position 0 can match at the start only, so this tests that the text
    // begins with the header.
    EXPECT_EQ(text.rfind("// Global MidiCC Map\n\n\n", 0), 0u);
    EXPECT_NE(text.find("\n0:10=Delay:Time, none, 0, Encoder127, No //Delay:Delay Time\n"), std::string::npos);
    EXPECT_NE(text.find("\n3:13=LFO:Amt, fine, 0, Continuous14bit, Yes //Low Osc:LFO Depth\n"), std::string::npos);
    EXPECT_NE(text.find("\n16:127=none, fine, 2, Continuous14bit, Yes //no parameter\n"), std::string::npos);

    MidiAssignMap back;
    LogCapture log;
    ASSERT_TRUE(read(back));
    EXPECT_EQ(log.take().find("Error"), std::string::npos);
    ASSERT_EQ(back.getNumberOfMIDIassigns(), int(written.size()));
    for (size_t i = 0; i < written.size(); ++i) {
        const Assign& w = written[i];
        const Assign& r = back.getAssigns()[i];
        EXPECT_EQ(r.channel, w.channel) << i;
        EXPECT_EQ(r.controller, w.controller) << i;
        EXPECT_EQ(r.parameter, w.parameter) << i;
        EXPECT_EQ(r.mode, w.mode) << i; // the page modes included
        EXPECT_EQ(r.page, w.page) << i;
        EXPECT_EQ(r.controllerType, w.controllerType) << i;
        EXPECT_EQ(r.pageBound, w.pageBound) << i;
        // The written entries had 0 in both flags and the lines have no field for them; the reader
        // sets them to 1.
        EXPECT_EQ(r.flag1, 1) << i;
        EXPECT_EQ(r.flag2, 1) << i;
    }
}

TEST_F(MidiAssignFiles, PagesRoundTripAndStayWithoutPageLines)
{
    // The second page name is longer than the map can hold, and 255 is the largest value that a
    // number takes here.
    TestHome::writeFile(mPath, "// Global MidiCC Map\n\n\nPage1:Main, 0, 2, 3, 4\nPage2:A very long page name indeed, 1, 0, 0, 255\n");
    MidiAssignMap map;
    LogCapture log;
    ASSERT_TRUE(read(map));
    const std::string text = log.take();
    EXPECT_NE(text.find("result: Page id 1, Main, 0, 2, 3, 4 "), std::string::npos);
    ASSERT_EQ(map.getNumberOfPages(), 2);
    EXPECT_STREQ(map.getPages()[0].name, "Main");
    EXPECT_EQ(map.getPages()[0].numbers[3], 4);
    EXPECT_STREQ(map.getPages()[1].name, "A very long page name i"); // 23 characters
    EXPECT_EQ(map.getPages()[1].id, 2);
    EXPECT_EQ(map.getPages()[1].numbers[3], 255);

    // The shortened name is what gets saved, so after one read and write the file has lost the
    // rest of it.
    ASSERT_TRUE(write(map));
    EXPECT_NE(TestHome::readFile(mPath).find("\nPage1:Main, 0, 2, 3, 4\nPage2:A very long page name i, 1, 0, 0, 255\n"),
              std::string::npos);

    // A file without page lines leaves the pages as they are.
    MidiAssignMap::parseMidiAssignText("1:2=none, none, 0, Encoder64, Yes\n", 34, &map, &mProvider);
    EXPECT_EQ(map.getNumberOfPages(), 2);
    EXPECT_EQ(map.getNumberOfMIDIassigns(), 1);
}

TEST_F(MidiAssignFiles, ParsesLinesAsTheReaderRulesSay)
{
    Assign a;
    ASSERT_TRUE(parse("0:7=none, none, 0, Encoder64, Yes //no parameter", a));
    EXPECT_EQ(a.channel, 0);
    EXPECT_EQ(a.controller, 7);
    EXPECT_EQ(a.parameter, -1);
    EXPECT_EQ(a.mode, 0);
    EXPECT_EQ(a.controllerType, 1);
    EXPECT_EQ(a.pageBound, 1);

    ASSERT_TRUE(parse("2:200=Delay:Fdbk, fine, 0, Encoder64, No", a)); // controller above 127: kept without parameter
    EXPECT_EQ(a.parameter, -1);
    EXPECT_EQ(a.controller, 200);
    // A negative controller is no controller either: its low 8 bits (253) would write back as a line
    // without the parameter.
    ASSERT_TRUE(parse("0:-3=Delay:Fdbk, fine, 0, Encoder64, No", a));
    EXPECT_EQ(a.parameter, -1);
    EXPECT_EQ(a.controller, 253);

    // The unknown words "Bogus" and "Maybe" do not reject the line; type and bound fall back to 0,
    // which is Encoder127 and No.
    ASSERT_TRUE(parse("1:1=Mod:Depth, normal, 1, Bogus, Maybe", a)); // module alias and second short name
    EXPECT_EQ(a.parameter, 3);
    EXPECT_EQ(a.mode, 1);
    EXPECT_EQ(a.controllerType, 0);
    EXPECT_EQ(a.pageBound, 0);

    LogCapture log;
    EXPECT_FALSE(parse("1:1=Reverb:Size, normal, 0, Encoder64, No", a)); // another product's module: silent
    EXPECT_FALSE(parse("1:1=Delay:Size, normal, 0, Encoder64, No", a));  // no such parameter: silent
    EXPECT_FALSE(parse("   // a comment", a));
    EXPECT_FALSE(parse("", a));
    EXPECT_EQ(log.take(), "");

    // Unlike the silent refusals above, a line that cannot be split into its fields is reported,
    // with outer spaces trimmed. A mode word of 64 letters counts as such a line too. A parameter
    // name that starts with a non-ASCII byte is reported as well, but its line is kept, without a
    // parameter.
    LogCapture errors;
    EXPECT_FALSE(parse("  plain words here ", a));
    EXPECT_FALSE(parse(("1:1=Delay:Time, " + std::string(64, 'n') + ", 0, Encoder64, No").c_str(), a));
    EXPECT_TRUE(parse("1:1=\x81x:y, normal, 0, Encoder64, No", a));
    EXPECT_EQ(a.parameter, -1);
    const std::string text = errors.take();
    EXPECT_NE(text.find("Error: was not able to parse line: 'plain words here'"), std::string::npos);
    EXPECT_NE(text.find("Error: was not able to parse line: '1:1=Delay:Time, nnn"), std::string::npos);
    EXPECT_NE(text.find("Param starts non-ascii"), std::string::npos);
}

TEST_F(MidiAssignFiles, PrintAssignGivesTheWritersLine)
{
    // Parameter 2 is Rate in module 1, mode 4 is "octaves" and type 2 is "Continuous7bit". The
    // short names come before the comment sign and the display names after it.
    EXPECT_EQ(MidiAssignMap::printAssign(entry(3, 74, 2, 4, 1, 2, 0), &mProvider),
              "3:74=LFO:Rate, octaves, 1, Continuous7bit, No //Low Osc:LFO Rate\n");
    // A null provider is accepted for an entry that has no parameter to look up.
    EXPECT_EQ(MidiAssignMap::printAssign(entry(0, 7, -1, 9, 0, 1, 1), nullptr), "0:7=none, pageUpDown, 0, Encoder64, Yes //no parameter\n");
}

TEST_F(MidiAssignFiles, VersionStepsByOnePerSuccessfulWrite)
{
    MidiAssignMap map;
    // The counter is shared by all maps and other tests write files too, so the checks are
    // relative to its value here.
    const int start = MidiAssignMap::getFileVersion();
    ASSERT_TRUE(write(map));
    EXPECT_EQ(MidiAssignMap::getFileVersion(), start + 1);
    ASSERT_TRUE(write(map));
    EXPECT_EQ(MidiAssignMap::getFileVersion(), start + 2);

    LogCapture log;
    // The folder does not exist, so the file cannot be opened; the failed write must leave the
    // counter alone.
    EXPECT_FALSE(MidiAssignMap::writeMidiAssignFile((mHome.root() / "no/such/folder/x.txt").string(), &map, &mProvider));
    EXPECT_NE(log.take().find("Can't open midiAssignFile for writing"), std::string::npos);
    EXPECT_EQ(MidiAssignMap::getFileVersion(), start + 2);
}

TEST_F(MidiAssignFiles, WriterFormatsOutsideTheMapsMutex)
{
    MidiAssignMap map;
    {
        std::lock_guard<std::mutex> lock(map.getMutex());
        map.addAssign(entry(1, 1, 0, 1, 0, 0, 0));
    }
    int lookups = 0, lockedDuringLookup = 0;
    // Runs when the writer asks for parameter details and tries whether the mutex is free. On
    // success it must unlock at once, or the writer could not take the mutex afterwards.
    mProvider.onParamInfo = [&] {
        ++lookups;
        if (map.getMutex().try_lock())
            map.getMutex().unlock();
        else
            ++lockedDuringLookup;
    };
    ASSERT_TRUE(write(map));
    // Without at least one lookup the next check would pass with nothing tested.
    EXPECT_GT(lookups, 0);
    EXPECT_EQ(lockedDuringLookup, 0);
}

TEST_F(MidiAssignFiles, MissingFileLeavesTheMapAlone)
{
    MidiAssignMap map;
    {
        std::lock_guard<std::mutex> lock(map.getMutex());
        map.addAssign(entry(1, 1, 0, 1, 0, 0, 0));
    }
    LogCapture log;
    EXPECT_FALSE(read(map));
    EXPECT_NE(log.take().find("No midiassign-file"), std::string::npos);
    // The entry added before is still there, so a missing file does not empty the map.
    EXPECT_EQ(map.getNumberOfMIDIassigns(), 1);
}

TEST(MidiAssignMap, TableHoldsAtMost1023)
{
    MidiAssignMap map;
    std::lock_guard<std::mutex> lock(map.getMutex());
    // The controller wraps at 128 to stay within 0 to 127, while the parameter differs for each
    // entry.
    for (int i = 0; i < MidiAssignMap::kMaxAssigns; ++i)
        map.addAssign(entry(1, i % 128, i, 1, 0, 0, 0));
    LogCapture log;
    // One entry too many, then a count too high: both are logged, and the number of entries stays
    // at 1023. Parameter 5000 would show up in slot 1023 if the entry had been stored there after
    // all.
    map.addAssign(entry(1, 1, 5000, 1, 0, 0, 0));
    map.setNumberOfMIDIassigns(2000);
    const std::string text = log.take();
    EXPECT_NE(text.find("error: too many midi assigns. cannot set any more!"), std::string::npos);
    EXPECT_NE(text.find("error: MidiAssignMap::setNumberOfMIDIassigns, number of assigns is limited to 1024"), std::string::npos);
    EXPECT_EQ(map.getNumberOfMIDIassigns(), 1023);
    EXPECT_EQ(map.getAssigns()[1023].parameter, 0); // the spare slot stays untouched
}

TEST(MidiAssignMap, RemovesEntriesKeepingTheOrder)
{
    MidiAssignMap map;
    {
        std::lock_guard<std::mutex> lock(map.getMutex());
        // Two neighbouring 7s and a later one test that removal skips no entry when the rest move
        // up.
        for (int parameter : { 7, 7, 1, 7, 2 })
            map.addAssign(entry(1, 1, parameter, 6, 0, 0, 0));
        // Changes the entry for parameter 2 from mode 6 to mode 1, so that the lookups below have
        // one entry that counts and one that does not.
        map.getAssigns()[4].mode = 1;
    }
    map.removeParameterAssigns(7);
    ASSERT_EQ(map.getNumberOfMIDIassigns(), 2);
    EXPECT_EQ(map.getAssigns()[0].parameter, 1);
    EXPECT_EQ(map.getAssigns()[1].parameter, 2);
    EXPECT_EQ(map.getAssigns()[2].parameter, 0); // vacated slots are zeroed
    EXPECT_EQ(map.getAssigns()[4].parameter, 0);

    EXPECT_EQ(map.findAssignForParameter(1), nullptr); // mode "selected" does not count
    // The result points into the map's own table, here its second slot, so a later removal can put
    // another entry behind the same pointer.
    EXPECT_EQ(map.findAssignForParameter(2), map.getAssigns() + 1);

    map.removeAssign(map.getAssigns() + 2); // beyond the counted entries
    EXPECT_EQ(map.getNumberOfMIDIassigns(), 2);
    // Removing the first entry moves the one for parameter 2 from slot 1 to slot 0.
    map.removeAssign(map.getAssigns());
    ASSERT_EQ(map.getNumberOfMIDIassigns(), 1);
    EXPECT_EQ(map.getAssigns()[0].parameter, 2);
}
