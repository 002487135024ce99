#include "MetaFields.h"
#include "PresetTextFixture.h"

#include "KT_MachineCompiler.h"
#include "KT_MemoryRecord.h"
#include "KT_PresetAdapter.h"
#include "NumericLocale.h"

#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class TestAdapter : public KT_PresetAdapter {
public:
    TestAdapter() : KT_PresetAdapter("Otherverb") {}
    int beginModule(const char* module) override
    {
        calls.push_back(std::string("module ") + module);
        return 1;
    }
    const char* translateName(const char* line) override { return std::string(line) == "T" ? "Time" : line; }
    void finish() override { calls.push_back("finish"); }
    bool usesDefaults() override { return false; }
    void begin() override { calls.push_back("begin"); }
    void setVersion(int value) override { calls.push_back("version " + std::to_string(value)); }
    std::vector<std::string> calls;
};

using kt_test::kCommaLocale;
using kt_test::NumericLocale;

} // namespace

TEST_F(PresetTextTest, AWrittenStateReadsBackToTheWrittenPrecision)
{
    set(g(time), 123.456f);
    set(g(mode), 2);
    set(g(src), 2);
    set(g(link), float(g(time)));
    setData(blob, { 1, 0, 255, 7, 0, 3 });
    setData(name, { 'H', 'e', 'l', 'l', 'o', 0 });
    set(engine.globalIndex(2, amount), 0.25f);
    int length = 0;
    const char* written = core->getSetting(&length, true, nullptr);
    const std::vector<char> saved(written, written + length);

    set(g(time), 1);
    set(g(mode), 0);
    set(g(src), 0);
    set(g(link), -1);
    setData(blob, { 0, 0, 0, 0, 0, 0 });
    setData(name, { 0 });
    set(engine.globalIndex(2, amount), 1);
    engine.messages.clear();
    core->readSetting(saved.data(), length, 0);

    EXPECT_FLOAT_EQ(value(g(time)), 123.46f);
    EXPECT_FLOAT_EQ(value(g(mode)), 2);
    EXPECT_FLOAT_EQ(value(g(src)), 2);
    EXPECT_FLOAT_EQ(value(g(link)), float(g(time)));
    EXPECT_EQ(data(blob), (std::vector<uint8_t> { 1, 0, 255, 7, 0, 3 }));
    EXPECT_STREQ(reinterpret_cast<const char*>(delay->data[name].data()), "Hello");
    EXPECT_FLOAT_EQ(value(engine.globalIndex(2, amount)), 0.25f);
    ASSERT_FALSE(engine.messages.empty());
    EXPECT_EQ(engine.messages.front(), KT_ParaMan::kMessageStateLoad);
    EXPECT_FALSE(core->mLoading);
    for (int i = 0; i < core->getParameterCount(); ++i)
        EXPECT_EQ(core->getParamInfo(i)->flags & KT_parameter::kPending, 0u) << i;
    // Each change was told to the host.
    bool told = false;
    for (const auto& n : engine.notifications)
        told = told || (n.first == 1 && n.second == g(time));
    EXPECT_TRUE(told);
}

TEST_F(PresetTextTest, LockedParametersFollowTheReadingMode)
{
    core->getParamInfo(g(mode))->flags |= KT_parameter::kLocked;
    set(g(mode), 2);
    const std::string saved = state();
    ASSERT_NE(saved.find("#lock=Delay:Mode"), std::string::npos);

    set(g(mode), 0);
    read(saved, 0);
    EXPECT_FLOAT_EQ(value(g(mode)), 0); // a preset load keeps the locked value
    core->getParamInfo(g(mode))->flags &= ~KT_parameter::kLocked;
    read(saved, 0);
    EXPECT_EQ(core->getParamInfo(g(mode))->flags & KT_parameter::kLocked, 0u); // "#lock" only on first restore
    set(g(mode), 0);
    read(saved, 1);
    EXPECT_FLOAT_EQ(value(g(mode)), 2);
    EXPECT_NE(core->getParamInfo(g(mode))->flags & KT_parameter::kLocked, 0u);

    testing::internal::CaptureStdout();
    read("#lock=Delay:Nothing\n#cm=Delay\nTime=3\n", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "#lock, no Param found : 'Delay:Nothing'\n");
    EXPECT_FLOAT_EQ(value(g(time)), 3);
}

TEST_F(PresetTextTest, ParametersTheTextDoesNotSetReturnToTheirDefaultsUnlessKept)
{
    const int metaA = engine.coreIndex(KT_CoreParams::MetaA);
    ASSERT_EQ(core->setParameterValueComplex(metaA, "Me", 3), 1);
    set(g(mode), 0);
    set(engine.globalIndex(2, amount), 0.9f);

    read("#Vers=5\nTime=9\n"); // no "#cm": nothing is set, nothing reset
    EXPECT_FLOAT_EQ(value(g(time)), 250);
    EXPECT_FLOAT_EQ(value(g(mode)), 0);
    EXPECT_EQ(core->getProgram(), 0);
    EXPECT_STREQ(static_cast<const char*>(core->getParameterPointer(metaA)),
                 "Me");

    read("#defaults=no\n#Vers=6\n#cm=Delay\nTime=8\n");
    EXPECT_FLOAT_EQ(value(g(time)), 8);
    EXPECT_FLOAT_EQ(value(g(mode)), 0);
    EXPECT_EQ(core->getProgram(), 0);

    read("#Vers=7\n#cm=Delay\nTime=7\n");
    EXPECT_FLOAT_EQ(value(g(time)), 7);
    EXPECT_FLOAT_EQ(value(g(mode)), 1);
    EXPECT_FLOAT_EQ(value(engine.globalIndex(2, amount)), 0.5f);
    EXPECT_EQ(core->getProgram(), 7);
    EXPECT_STREQ(static_cast<const char*>(core->getParameterPointer(metaA)),
                 "");
}

TEST_F(PresetTextTest, LinesAreReadAsTheFormatWritesThem)
{
    struct Case {
        const char* text;
        float time;
        float mode;
    };
    const Case cases[] = {
        { "#cm=Delay\n Time = 50 // a comment\nMode = 'Off'\n", 50, 2 },
        { "#cm=Delay\nTime=5/* across\n lines */0\r\nMode='Fa=st'\n", 50, 0 }, // a second "=" is value
        { "#cm=Delay\nMode='Nowhere'\nTime=\nWhatever\n", 250, 0 },            // unlisted entry: 0
        { "#cm=Nothing\nTime=3\n#cm=Delay\nMode=2\n", 250, 2 },               // unknown section skipped
        { "#cm=Delay\nTime=12\n$$$$\nMode=2\n", 12, 1 },                     // the binary section ends lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        read(c.text);
        EXPECT_FLOAT_EQ(value(g(time)), c.time);
        EXPECT_FLOAT_EQ(value(g(mode)), c.mode);
    }
    // A line of more than 251 characters is cut; one character is dropped and the rest is a new line.
    read("#cm=Delay\nTime=1." + std::string(244, '0') + "XMode='Off'\n");
    EXPECT_FLOAT_EQ(value(g(time)), 1);
    EXPECT_FLOAT_EQ(value(g(mode)), 2);
}

TEST_F(PresetTextTest, ModulationSourcesAreMappedByName)
{
    read("#nm=3\n#ms=none\n#ms=Env1\n#ms=LFO\n#cm=Delay\nSrc=1\n");
    EXPECT_FLOAT_EQ(value(g(src)), 2);
    read("#nm=3\n#ms=none\n#ms=Env1\n#ms=LFO\n#cm=Delay\nSrc=2\n");
    EXPECT_FLOAT_EQ(value(g(src)), 1);
    // A source beyond the text's list but within the engine's follows the engine's numbering; beyond the
    // parameter's range it becomes none.
    read("#nm=1\n#ms=none\n#cm=Delay\nSrc=7\n");
    EXPECT_FLOAT_EQ(value(g(src)), 0);
}

TEST_F(PresetTextTest, RevisionAndScriptsAreApplied)
{
    const int outdated = engine.coreIndex(KT_CoreParams::outDtd);
    const int rev = engine.coreIndex(KT_CoreParams::Rev);
    read("#cm=PCore\nRev=16843\n");
    EXPECT_FLOAT_EQ(value(outdated), 1);
    EXPECT_FLOAT_EQ(value(rev), 16742);
    read("#cm=PCore\nRev=15000\n");
    EXPECT_FLOAT_EQ(value(outdated), 0);
    EXPECT_FLOAT_EQ(value(rev), 16742);

    read("#cm=Delay\nTime=5\n<? Delay.Time = Delay.Time * 3; ?>\nMode='Off'\n");
    EXPECT_FLOAT_EQ(value(g(time)), 15);
    EXPECT_FLOAT_EQ(value(g(mode)), 2);
    // The block's opener starts a script even inside quotes.
    read("#defaults=no\n#cm=Delay\nMode='<? Delay.Time = 40; ?>'\n");
    EXPECT_FLOAT_EQ(value(g(time)), 40);
}

// Twenty script lines of int and float arrays longer than a script may hold, just past the longest and the
// longest a declaration can ask for, among values of two modules and a script that runs.
TEST_F(PresetTextTest, ScriptArraysPastTheLongestAreRefusedAndTheRestReads)
{
    for (const int length : {KT_MachineCompiler::kMaxArrayLength + 1, 99999999}) {
        SCOPED_TRACE(length);
        std::string text = "#cm=Delay\nTime=5\n";
        std::vector<std::string> refusals;
        for (int k = 0; k < 20; ++k) {
            const std::string kind = k % 2 ? "float" : "int";
            const std::string declaration = kind + " a" + std::to_string(k) + "[" + std::to_string(length) + "]";
            text += "<? " + declaration + "; ?>\n";
            refusals.push_back("OUT OF MEMORY ERROR: can't create " + kind + " array a" + std::to_string(k) + "[ " +
                               std::to_string(length) + " ]\n");
            if (k == 9)
                text += "Mode='Off'\n";
        }
        text += "<? Delay.Time = Delay.Time * 3; ?>\n#cm=Env2\nAmt=0.25\n";
        LogCapture capture;
        read(text);
        const std::string log = capture.take();
        int refused = 0;
        for (const std::string& line : refusals)
            refused += log.find(line) != std::string::npos;
        ASSERT_EQ(refused, 20);
        EXPECT_FLOAT_EQ(value(g(time)), 15);
        EXPECT_FLOAT_EQ(value(g(mode)), 2);
        EXPECT_FLOAT_EQ(value(engine.globalIndex(2, amount)), 0.25f);
    }
}

// Revisions at and beyond the ends of the int range: the revision read is the value clamped to that range,
// and one that does not count (100 or less, unreadable) leaves the current revision to the end message.
TEST_F(PresetTextTest, RevisionsBeyondTheIntRangeAreClamped)
{
    const int outdated = engine.coreIndex(KT_CoreParams::outDtd);
    struct Case {
        const char* text;
        int revision;
        float outdated;
    };
    const Case cases[] = {
        { " #cm=PCore\nRev=2147483647\n", INT32_MAX, 1 },
        { "#cm=PCore\nRev=99999999999999999999\n", INT32_MAX, 1 },
        { "#cm=PCore\nRev=2147483520\n", 2147483520, 1 },
        { "#cm=PCore\nRev=-2147483648\n", KT_CoreParams::kRevision, 0 },
        { "#cm=PCore\nRev=-99999999999999999999\n", KT_CoreParams::kRevision, 0 },
        { "#cm=PCore\nRev=nan\n", KT_CoreParams::kRevision, 0 },
        { "#cm=PCore\nRev=16842\n", 16842, 0 },
    };
    for (const Case& c : cases) {
        engine.stateLoadValue = -1;
        read(c.text);
        EXPECT_EQ(engine.stateLoadValue, c.revision) << c.text;
        EXPECT_FLOAT_EQ(value(outdated), c.outdated) << c.text;
    }
}

TEST_F(PresetTextTest, AModulePasteStaysInsideTheSelectedModule)
{
    env->pasteName = "Env";
    const std::string copy = "#cm=Env\nAmt=0.75\n#cm=Delay\nTime=1\n";
    core->receiveMessage(nullptr, KT_ParaMan::kMessageModulePaste, env->getModuleIndex(),
                         const_cast<char*>(copy.c_str()));
    EXPECT_FLOAT_EQ(value(engine.globalIndex(2, amount)), 0.75f);
    EXPECT_FLOAT_EQ(value(g(time)), 250);
    EXPECT_FLOAT_EQ(value(g(mode)), 1);
}

TEST_F(PresetTextTest, ComplexDataFromTheBinarySectionOrRawRecords)
{
    {
        LogCapture log;
        read("#cm=Delay\nBlob=3\nName=-\n");
        const std::string lines = log.take();
        EXPECT_NE(lines.find("Binary Chunks are NULL!"), std::string::npos);
        EXPECT_NE(lines.find("CHUNK IS NULL - Delay: Delay Blob"), std::string::npos);
        EXPECT_NE(lines.find("CHUNK INDEX UNDEFINED - '-'"), std::string::npos);
    }
    // The oldest form: records raw behind the terminator, on a 4-byte boundary from the start.
    std::string raw = "#defaults=no\n#cm=Delay\nBlob=1\n";
    raw += '\0';
    while (raw.size() % 4)
        raw += '\0';
    auto record = [&raw](const std::vector<uint8_t>& bytes) {
        raw += "cbMA";
        raw += text({ uint8_t(bytes.size()), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
        raw += text(bytes);
    };
    record({ 9, 9 });
    record({ 1, 2, 3, 4, 5, 6 });
    core->readSetting(raw.data(), int(raw.size()), 0);
    EXPECT_EQ(data(blob), (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6 }));

    // A quoted text for a data parameter with a text list.
    core->getParamInfo(g(name))->flags |= KT_parameter::kValueList;
    read("#defaults=no\n#cm=Delay\nName='hi there'\n");
    EXPECT_STREQ(reinterpret_cast<const char*>(delay->data[name].data()), "hi there");
}

TEST_F(PresetTextTest, RecordsOfTheOtherByteOrderAreRepairedAndWalksAreBounded)
{
    std::vector<uint8_t> records = {
        'c', 'b', 'M', 'A', 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4,       // record 0
        'A', 'M', 'b', 'c', 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, // record 1, swapped
    };
    std::vector<uint8_t> headerOnly = records;
    int size = 0;
    const uint8_t* data = KT_ParaMan::findBinaryChunk(records.data(), records.size(), 1, &size, false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 8), (std::vector<uint8_t> { 4, 3, 2, 1, 8, 7, 6, 5 }));
    EXPECT_EQ(KT_ParaMan::findBinaryChunk(records.data(), records.size(), 1, &size, false), data); // repaired once
    data = KT_ParaMan::findBinaryChunk(headerOnly.data(), headerOnly.size(), 1, &size, true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 8), (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6, 7, 8 }));

    struct Case {
        const char* name;
        std::vector<uint8_t> records;
        int index;
        const char* log;
    };
    const Case cases[] = {
        { "beyond the data", { 'c', 'b', 'M', 'A', 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 }, 0, "FOUND INVALID BINARY CHUNK #0" },
        { "negative size", { 'c', 'b', 'M', 'A', 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0 }, 1, "FOUND INVALID BINARY CHUNK #0" },
        { "wrong tag", { 'x', 'b', 'M', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 0, "FOUND INVALID BINARY CHUNK #0" },
        { "past the last", { 'c', 'b', 'M', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 5, "" },
        { "negative index", { 'c', 'b', 'M', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, -1, "" },
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(KT_ParaMan::findBinaryChunk(c.records.data(), c.records.size(), c.index, &size, false), nullptr);
        EXPECT_EQ(size, 0);
        const std::string lines = log.take();
        if (c.log[0])
            EXPECT_NE(lines.find(c.log), std::string::npos);
        else
            EXPECT_EQ(lines.find("INVALID"), std::string::npos);
    }
}

TEST_F(PresetTextTest, OptionLinesActOnlyWhileSwitchedOn)
{
    read("!EDITOR_WIDTH=900\n!SMOOTH_MIDI_CTRLS=SMOOTH\n");
    EXPECT_EQ(engine.getEngineProperty(7), 0);
    core->setOptionLinesEnabled(true);
    read("!EDITOR_WIDTH=900\n!SMOOTH_MIDI_CTRLS=LIGHT\n!MIDI_LATENCY_OFFSET=NO\n");
    EXPECT_EQ(engine.getEngineProperty(7), 900);
    EXPECT_EQ(engine.getEngineProperty(4), 1);
    EXPECT_EQ(engine.getEngineProperty(6), 1);
}

TEST_F(PresetTextTest, PresetsOfAnotherProductGoThroughItsAdapter)
{
    TestAdapter adapter;
    engine.adapters["Otherverb"] = &adapter;
    set(g(mode), 0);
    {
        LogCapture log;
        read("#KT=Otherverb\n#Vers=3\n#cm=Delay\nT=5\n");
        const std::string lines = log.take();
        EXPECT_NE(lines.find("seeking for a PresetAdapter for 'Otherverb'"), std::string::npos);
        EXPECT_NE(lines.find("no defaults"), std::string::npos);
    }
    EXPECT_FLOAT_EQ(value(g(time)), 5);
    EXPECT_FLOAT_EQ(value(g(mode)), 0); // the adapter keeps what the text does not set
    const std::vector<std::string> expected = { "begin", "begin", "version 3", "module Delay", "finish" };
    EXPECT_EQ(adapter.calls, expected);
}

TEST_F(PresetTextTest, AutoTagFeaturesPutsTheEnginesTagsInPlaceAsThePreferenceAsks)
{
    const int metaF = engine.coreIndex(KT_CoreParams::MetaF);
    const std::string withFeatures = "/*@Meta\nFeatures:\n'Warm'\n*/\n#cm=Delay\nTime=7\n";
    const std::string without = "#cm=Delay\nTime=7\n";
    constexpr int kNone = -1, kNever = 0, kOnLoad = 1, kIfEmpty = 2;
    struct Case {
        int preference;
        const std::string& text;
        const char* offered;
        const char* expected;
    } const cases[] = {
        { kNone, withFeatures, "delay bbd", "Warm" },
        { kNone, without, "delay bbd", "" },
        { kNever, withFeatures, "delay bbd", "Warm" },
        { kNever, without, "delay bbd", "" },
        { kOnLoad, withFeatures, "delay bbd", "delay bbd" },
        { kOnLoad, without, "delay bbd", "delay bbd" },
        { kOnLoad, withFeatures, "", "Warm" }, // an engine that offers nothing changes nothing
        { kIfEmpty, withFeatures, "delay bbd", "Warm" },
        { kIfEmpty, without, "delay bbd", "delay bbd" },
    };
    for (const Case& c : cases) {
        engine.preferences.erase("Auto Tag Features");
        if (c.preference != kNone)
            engine.preferences["Auto Tag Features"] = c.preference;
        engine.featureText = c.offered;
        read(c.text);
        EXPECT_STREQ(static_cast<const char*>(core->getParameterPointer(metaF)), c.expected)
            << c.preference << " " << c.text;
    }
}

TEST_F(PresetTextTest, AutoTagFeaturesGrowTheBufferAndWaitForTheDefaultsPass)
{
    const int metaF = engine.coreIndex(KT_CoreParams::MetaF);
    engine.preferences["Auto Tag Features"] = 1;
    engine.featureText = std::string(2000, 'x') + "END";
    read("#cm=Delay\nTime=7\n");
    EXPECT_EQ(std::string(static_cast<const char*>(core->getParameterPointer(metaF))), engine.featureText);

    // A text that keeps unset values ("#defaults=no") keeps its own features too.
    engine.featureText = "delay";
    read("/*@Meta\nFeatures:\n'Warm'\n*/\n#defaults=no\n#cm=Delay\nTime=7\n");
    EXPECT_STREQ(static_cast<const char*>(core->getParameterPointer(metaF)), "Warm");
}

// Hosts take LC_NUMERIC from the user's desktop: a state written under one number format reads whole under
// another, and a state an earlier build wrote with a comma for the point still reads.
TEST_F(PresetTextTest, StatesReadWholeWhateverTheNumberLocale)
{
    if (!NumericLocale(kCommaLocale).set())
        GTEST_SKIP() << kCommaLocale << " is not installed";
    const int amountIndex = engine.globalIndex(2, amount);
    struct Case {
        const char* writtenUnder;
        const char* readUnder;
    };
    const Case cases[] = { { kCommaLocale, "C" }, { "C", kCommaLocale }, { kCommaLocale, kCommaLocale } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.writtenUnder) + " to " + c.readUnder);
        set(g(time), 123.45f);
        set(amountIndex, 0.25f);
        std::string saved;
        {
            const NumericLocale writing(c.writtenUnder);
            int length = 0;
            const char* text = core->getSetting(&length, true, nullptr);
            saved.assign(text, size_t(length));
        }
        EXPECT_NE(saved.find("Time=123.45\n"), std::string::npos);
        set(g(time), 1);
        set(amountIndex, 1);
        const NumericLocale reading(c.readUnder);
        EXPECT_TRUE(core->readHostState(saved.data(), int(saved.size()), 0));
        EXPECT_FLOAT_EQ(value(g(time)), 123.45f);
        EXPECT_FLOAT_EQ(value(amountIndex), 0.25f);
    }

    struct Earlier {
        const char* line;
        float time;
        bool whole;
    };
    const Earlier earlier[] = {
        { "Time=12,50", 12.5f, true }, { "Time=+7,25", 7.25f, true }, { "Time=3.5", 3.5f, true },
        { "Time=1,5,0", 1.5f, false }, { "Time=1.5,0", 1.5f, false }, { "Time=1e99", INFINITY, false },
    };
    const NumericLocale reading("C");
    for (const Earlier& e : earlier) {
        SCOPED_TRACE(e.line);
        set(g(time), 250);
        const std::string text = std::string("#KT=x\n#cm=Delay\n") + e.line + "\n";
        EXPECT_EQ(core->readHostState(text.c_str(), int(text.size()) + 1, 0), e.whole);
        EXPECT_FLOAT_EQ(value(g(time)), e.whole ? e.time : 250) << "a refused state keeps the value";
        read(text);
        if (std::isfinite(e.time)) {
            EXPECT_FLOAT_EQ(value(g(time)), e.time) << "a preset load takes the leading number";
        }
    }
}

// A refused first restore leaves no lock mark and no program number behind: the parameter whose "#lock" line
// was read before the damage still follows the next preset load.
TEST_F(PresetTextTest, ARefusedStateLeavesNoLockOrProgramBehind)
{
    core->getParamInfo(g(mode))->flags |= KT_parameter::kLocked;
    core->setProgram(7, true);
    set(g(mode), 2);
    const std::string whole = state();
    const size_t lock = whole.find("#lock=Delay:Mode\n");
    ASSERT_NE(lock, std::string::npos);
    ASSERT_NE(whole.find("#Vers=7\n"), std::string::npos);
    core->getParamInfo(g(mode))->flags &= ~KT_parameter::kLocked;
    core->setProgram(3, true);
    set(g(mode), 0);

    // Cut right after the lock line: no terminator, so the restore is refused.
    const int cut = int(lock + std::strlen("#lock=Delay:Mode\n"));
    EXPECT_FALSE(core->readHostState(whole.data(), cut, 1));
    EXPECT_EQ(core->getParamInfo(g(mode))->flags & KT_parameter::kLocked, 0u);
    EXPECT_EQ(core->getProgram(), 3);
    EXPECT_FLOAT_EQ(value(g(mode)), 0);

    read("#cm=Delay\nMode=2\n", 0);
    EXPECT_FLOAT_EQ(value(g(mode)), 2) << "the parameter is not locked";
}

// The seven description fields in the order the text writes them.
class MetaFieldsTest : public PresetTextTest {
protected:
    using Fields = MetaFields;

    void setFields(const Fields& fields) { setMetaFields(engine, fields); }
    Fields fields() { return metaFields(engine); }
};

TEST_F(MetaFieldsTest, EveryFieldReadsBackWhateverNamesColonsQuotesOrLineBreaksItHolds)
{
    // Line breaks are carriage returns, the engine's own.
    const Fields cases[] = {
        { "Factory", "Anna Categories: Pads", "Mentions Usage: and Features:", "Character: none", "Pads", "Warm",
          "Dark" },
        { "Bank:", "Author:", "Description:\r'Usage:'", "Usage: 'x'\rCategories:\r'Lead'", "Categories:", "",
          "Features:" },
        { "B", "O'Neil", "It's \"wide\"\rSecond line: Usage:", "'\r'", "Rock 'n Roll", "a\\tb, c\\", "x*/y" },
        { "", "Ann\tX Description: 'd'", "", "Bank: 'Other'\r\rEnd", "", "Features: 'Cold'", "" },
        // A bank that fits its buffer but not once escaped.
        { std::string(100, '\'') + "Bank", "", "", "", "", "", "" },
    };
    for (const Fields& c : cases) {
        setFields(c);
        set(g(mode), 2);
        const std::string saved = state();
        setFields({ "-", "-", "-", "-", "-", "-", "-" });
        set(g(mode), 0);
        read(saved);
        EXPECT_EQ(fields(), c) << saved;
        EXPECT_FLOAT_EQ(value(g(mode)), 2) << saved;
    }
}

TEST_F(MetaFieldsTest, AFieldNamedInsideAnotherTakesNoChunkOfTheText)
{
    // The smallest text the fuzzer found: an author whose text names the next field.
    setFields({ "", "", "", "", "", "", "" });
    read("@MetaAuthor:'Categories:'");
    EXPECT_EQ(fields(), (Fields { "", "Categories:", "", "", "", "", "" }));

    set(g(mode), 2);
    const std::string saved = state();
    set(g(mode), 0);
    read(saved);
    EXPECT_EQ(fields(), (Fields { "", "Categories:", "", "", "", "", "" })) << saved;
    EXPECT_FLOAT_EQ(value(g(mode)), 2) << saved;
}

// A bank longer than its first buffer is kept whole like the other fields; where a field is cut (texts
// without the UTF-8 header keep 127 bytes), it loses whole letters, so the engine never holds or saves a
// broken one.
TEST_F(MetaFieldsTest, LongTextsAreKeptWholeOrCutBetweenLetters)
{
    std::string letters;
    for (int i = 0; i < 43; ++i)
        letters += "\xE2\x82\xAC"; // 129 bytes
    const std::string fortyTwo = letters.substr(0, 126);
    struct Case {
        const char* what;
        std::string text;
        std::string bank;
    };
    const Case cases[] = {
        { "UTF-8 block", "/*@Meta\n\nBank:\n'" + letters + "'\n\n*/\n#cm=Delay\nMode=2\n", letters },
        { "block without its header", "@Meta\nBank:\n'" + letters + "'\n*/\n#cm=Delay\nMode=2\n", fortyTwo },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFields({ "-", "-", "-", "-", "-", "-", "-" });
        read(c.text);
        EXPECT_EQ(fields()[0], c.bank);
        EXPECT_FLOAT_EQ(value(g(mode)), 2);
        const std::string saved = state();
        setFields({ "-", "-", "-", "-", "-", "-", "-" });
        read(saved);
        EXPECT_EQ(fields()[0], c.bank) << saved;
    }
}

// Memory running out as a reading grows the buffers of two long fields, at the second: the reading ends with the
// allocator's throw, and every field keeps its text (the one grown first as well). With memory the text reads.
TEST_F(MetaFieldsTest, FieldsTooLongForTheMemoryLeftLeaveEveryTextAsItWas)
{
    const Fields kept { "Bank", "Ann", "Short", "Use", "Pads", "Dub", "Warm" };
    setFields(kept);
    const std::string categories(1500, 'c'), character(1500, 'h');
    const std::string text = "/*@Meta\nCategories:\n'" + categories + "'\nCharacter:\n'" + character
        + "'\n*/\n#cm=Delay\nMode=2\n";
    KT_MemoryRecord::failAllocation(2);
    EXPECT_ANY_THROW(read(text));
    KT_MemoryRecord::failAllocation(0);
    EXPECT_EQ(fields(), kept);
    read(text);
    EXPECT_EQ(fields(), (Fields { "", "", "", "", categories, "", character }));
}

namespace {

// An adapter whose last call throws, as memory running out at the end of a reading does: everything the
// reading applied is in place by then.
class ThrowingAdapter : public KT_PresetAdapter {
public:
    ThrowingAdapter() : KT_PresetAdapter("Otherverb") {}
    int beginModule(const char*) override { return 0; }
    const char* translateName(const char* line) override { return line; }
    void finish() override { throw "Assert failed: \"buffer\""; }
    bool usesDefaults() override { return true; }
    void begin() override {}
    void setVersion(int) override {}
};

std::string replaced(std::string text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

// A host restore that does not end whole leaves everything it read as it was, whether the state is damaged or
// the reading throws after it applied values: the instance's next save is its save from before, byte for byte,
// meta texts included.
TEST_F(MetaFieldsTest, ARestoreThatDoesNotEndWholeLeavesTheNextSaveAsItWas)
{
    const auto save = [this] {
        int n = 0;
        const char* text = core->getSetting(&n, true, "#pgm=Saved");
        return std::string(text, size_t(n));
    };
    // Another preset's state as a host hands it: texts, values, data and a program of its own.
    setFields({ "Their bank", "Them", "Theirs", "Their use", "Pads", "Cold", "Dark" });
    set(g(mode), 2);
    set(g(time), 700);
    setData(blob, { 1, 2, 3, 4, 5, 6 });
    core->setProgram(9, true);
    const std::string theirs = save();
    const size_t section = theirs.find("$$$$");
    ASSERT_NE(section, std::string::npos) << theirs;
    const size_t letter = theirs.find_first_of("abcdefghijklmnop", theirs.find('!', section) + 1);
    ASSERT_NE(letter, std::string::npos) << theirs;
    // And one with no texts at all: a refused restore of it must not empty the instance's.
    setFields({ "", "", "", "", "", "", "" });
    const std::string bare = save();

    ThrowingAdapter adapter;
    engine.adapters["Otherverb"] = &adapter;
    struct Case {
        const char* what;
        std::string state;
        bool throws;
    };
    std::string flipped = theirs;
    flipped[letter] = flipped[letter] == 'a' ? 'b' : 'a';
    const Case cases[] = {
        { "cut at its half", theirs.substr(0, theirs.size() / 2), false },
        { "cut in its last line", theirs.substr(0, theirs.size() - 4), false },
        { "one byte of its binary section changed", flipped, false },
        { "a state without texts, one byte of its binary section changed",
          bare.substr(0, bare.find("$$$$")) + flipped.substr(section), false },
        { "a reading that throws at its end", replaced(theirs, "#KT=", "#KT=Otherverb\n#XX="), true },
    };
    // The instance's own.
    const Fields own { "Bank", "Ann", "Short", "Use", "Delay", "Dub", "Warm" };
    setFields(own);
    set(g(mode), 1);
    set(g(time), 250);
    setData(blob, { 9, 9, 9 });
    core->setProgram(3, true);
    const std::string before = save();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool loaded = false, threw = false;
        try {
            loaded = core->readHostState(c.state.data(), int(c.state.size()), 0);
        } catch (...) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(save(), before);
        EXPECT_EQ(fields(), own);
        EXPECT_EQ(core->getProgram(), 3);
    }
    // Memory running out at each allocation of a restore in turn, the binary section's among them.
    for (long n = 1;; ++n) {
        KT_MemoryRecord::failAllocation(n);
        bool loaded = false;
        try {
            loaded = core->readHostState(theirs.data(), int(theirs.size()), 0);
        } catch (...) {
        }
        const bool reached = !KT_MemoryRecord::failurePending();
        KT_MemoryRecord::failAllocation(0);
        if (!reached) {
            EXPECT_TRUE(loaded) << "with memory to spare";
            break;
        }
        EXPECT_FALSE(loaded) << "allocation " << n;
        EXPECT_EQ(save(), before) << "allocation " << n;
    }
    // A whole state still loads, texts and all.
    EXPECT_TRUE(core->readHostState(theirs.data(), int(theirs.size()), 0));
    EXPECT_EQ(fields(), (Fields { "Their bank", "Them", "Theirs", "Their use", "Pads", "Cold", "Dark" }));
    EXPECT_EQ(data(blob), (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6 }));
}

// A host state puts its program line ahead of the meta block. The block's own header, not the text's first
// characters, says how its texts are read: the engine's texts come back whole however long, and only an older
// block or one without its header is converted and held to the older limits, cut between whole letters.
TEST_F(MetaFieldsTest, AHostStateKeepsItsLongTextsWholeBehindItsProgramLine)
{
    std::string cjk, euro, macRoman, umlauts;
    for (int i = 0; i < 200; ++i)
        cjk += "\xE4\xB8\xAD";
    for (int i = 0; i < 300; ++i)
        euro += "\xE2\x82\xAC";
    for (int i = 0; i < 200; ++i)
        macRoman += '\x8A'; // a-umlaut in Mac OS Roman
    for (int i = 0; i < 63; ++i)
        umlauts += "\xC3\xA4"; // 126 bytes: one more would not be shorter than 128
    const Fields texts[] = {
        { "Bank", std::string(200, 'a'), std::string(600, 'd'), euro, "Pads", "", "" },
        { std::string(200, 'b'), "Ann", cjk, "Use", "", "Cold", "Dark" },
    };
    static constexpr const char* kKeys[7] = { "Bank", "Author", "Description", "Usage", "Categories", "Features",
                                              "Character" };
    for (const Fields& t : texts) {
        // Texts this long come from a preset file, which holds its block first.
        std::string file = "/*@Meta\n";
        for (size_t k = 0; k < t.size(); ++k)
            file += std::string("\n") + kKeys[k] + ":\n'" + t[k] + "'\n";
        read(file + "\n*/\n#cm=Delay\nMode=2\n");
        ASSERT_EQ(fields(), t);
        int n = 0;
        const char* text = core->getSetting(&n, true, "#pgm=Long");
        const std::string saved(text, size_t(n));
        setFields({ "-", "-", "-", "-", "-", "-", "-" });
        set(g(mode), 0);
        EXPECT_TRUE(core->readHostState(saved.data(), int(saved.size()), 0));
        EXPECT_EQ(fields(), t);
        EXPECT_FLOAT_EQ(value(g(mode)), 2);
        setFields({ "-", "-", "-", "-", "-", "-", "-" });
        core->readSetting(saved.data(), int(saved.size()), 0);
        EXPECT_EQ(fields(), t);
    }
    struct Older {
        const char* what;
        std::string block;
        Fields fields;
    };
    const Older older[] = {
        { "an older block", "/*@meta\nAuthor:\n'" + macRoman + "'\nDescription:\n'" + std::string(600, 'd') + "'\n*/\n",
          { "", umlauts, std::string(511, 'd'), "", "", "", "" } },
        { "a block without its header", "@Meta\nAuthor:\n'" + std::string(200, 'a') + "'\nUsage:\n'" + euro + "'\n*/\n",
          { "", std::string(127, 'a'), "", euro.substr(0, 510), "", "", "" } },
    };
    for (const Older& o : older) {
        SCOPED_TRACE(o.what);
        setFields({ "-", "-", "-", "-", "-", "-", "-" });
        const std::string text = "#pgm=Old\n" + o.block + "#cm=Delay\nMode=1\n";
        EXPECT_TRUE(core->readHostState(text.c_str(), int(text.size()) + 1, 0));
        EXPECT_EQ(fields(), o.fields);
    }
}
