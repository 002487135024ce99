/*
 * Gives each test a freshly engaged engine and short calls to change parameters, write the state
 * as text and read text back. SetUp fills both modules, creates and engages the engine, then takes
 * the pointers the helpers use, so the helpers depend on it having run. Two kinds of index are in
 * play: value and set take an engine-wide one, setData and data take one that add returned for the
 * Delay module.
 */
#pragma once
// The core test engine with two product-like modules for the preset text tests:
// "Delay: Delay" with one parameter of every kind the text carries, and
// "Env2: Env2" with one float, each with a modulation source.

#include "CoreTestEngine.h"
#include "KT_ParaMan.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

inline KT_ModSourceInfo testSource(const char* name)
{
    // Zeroed first and filled to one character short, so the name stays terminated and a longer
    // one is cut.
    KT_ModSourceInfo s {};
    std::strncpy(s.name, name, sizeof s.name - 1);
    s.kind = 1;
    s.available = 1;
    return s;
}

class PresetTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoreTestModule& d = engine.addModule("Delay: Delay");
        time = d.add(makeParam("Time", "Time", 1, 0, 1000, 250));
        mode = d.add(makeParam("Mode", "Mode", 0, 0, 2, 1, KT_parameter::kValueList));
        src = d.add(makeParam("Src", "Source", 0, 0, 0, 0, KT_parameter::kModSource));
        link = d.add(makeParam("Link", "Link", 5, -1, 0, -1));
        blob = d.add(makeParam("Blob", "Blob", 0x104, 0, 6, 0));
        name = d.add(makeParam("Name", "Name", 0x604, 0, 32, 0));
        secret = d.add(makeParam("Secret", "Secret", 1, 0, 1, 0, KT_parameter::kHidden));
        instance = d.add(makeParam("Inst", "Instance", 0, 0, 9, 0, KT_parameter::kKeptByPresets));
        d.add(makeParam("Meter", "Meter", 3, 0, 1, 0));
        // Three names for Mode's range 0 to 2; its default 1 falls on "Fast".
        for (const char* n : { "Slow", "Fast", "Off" }) {
            KT_NameCell cell {};
            std::strncpy(cell.text, n, sizeof cell.text - 1);
            d.valueNames.push_back(cell);
        }
        d.sources = { testSource("LFO") };
        CoreTestModule& e = engine.addModule("Env2: Env2");
        amount = e.add(makeParam("Amt", "Amount", 1, 0, 1, 0.5f));
        e.sources = { testSource("ADSR1") };
        engine.create();
        engine.engage();
        core = engine.core.get();
        delay = engine.modules[0];
        env = engine.modules[1];
    }

    // Delay is modules[0] but number 1 here. Do not pass amount, which is an index within Env2.
    int g(int i) const { return engine.globalIndex(1, i); }
    float value(int global) { return core->getParameterValue(global, false); }
    void set(int global, float v) { core->setParam(global, true, v, 48000); }
    void setData(int i, const std::vector<uint8_t>& bytes)
    {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(core->setParameterValueComplex(g(i), bytes.data(), int(bytes.size())), 1);
    }
    std::vector<uint8_t> data(int i) { return std::vector<uint8_t>(delay->data[i].begin(), delay->data[i].end()); }
    /** The state text (up to its terminator); its length in length. */
    std::string state(int* length = nullptr, const char* leading = nullptr)
    {
        int n = 0;
        const char* text = core->getSetting(&n, true, leading);
        if (length)
            *length = n;
        // The returned string ends at the first zero byte, while length holds the engine's own
        // count.
        return text;
    }
    /** Reads text (terminator included in the length). */
    void read(const std::string& text, int mode = 0) { core->readSetting(text.c_str(), int(text.size()) + 1, mode); }

    // Declared before engine, so it is built first and destroyed after it.
    TempHome home;
    CoreTestEngine engine;
    KT_ParaMan* core = nullptr;
    CoreTestModule* delay = nullptr;
    CoreTestModule* env = nullptr;
    int time = 0, mode = 0, src = 0, link = 0, blob = 0, name = 0, secret = 0, instance = 0, amount = 0;
};
