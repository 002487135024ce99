/*
 * Gives script tests an in-memory engine and a machine already connected to it. The engine keeps
 * parameters and values in two parallel vectors, and a module is a contiguous range of indices in
 * them. Tests fill the engine through addModule and addParameter, then run script text, which
 * reaches the engine through the keyword table. Variables live on in the machine between runs
 * until fresh() clears them.
 */
#pragma once
// A small engine of numbered modules for the script tests, and a fixture that
// compiles and runs script blocks on one machine.

#include "KT_IScriptParams.h"
#include "KT_MachineCompiler.h"
#include "KT_ScriptKeyWords.h"
#include "KT_parameter.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A parameter's ParamID equals its index in both params and values, so the two vectors must grow
// together. Lookups report an unknown name or module with -1 and an unknown parameter index with
// null or 0.
class TestEngine : public KT_IScriptParams {
public:
    struct Module {
        std::string name; // "Delay: Delay"
        int base = 0;
        int count = 0;
        bool active = true;
    };
    // Holds the value as it was requested, before clamping.
    struct Write {
        int index;
        float value;
    };

    /** Adds a module; its parameters must follow before the next module. */
    int addModule(const std::string& shortName, const std::string& longName)
    {
        Module m;
        m.name = shortName + ": " + longName;
        // The module's range starts where the parameter list ends now, so a parameter added after
        // the next module would be counted for that one instead.
        m.base = int(params.size());
        modules.push_back(m);
        return int(modules.size()) - 1;
    }
    // Needs at least one module, as the parameter joins the last one added. The start value is
    // stored without clamping.
    int addParameter(const char* longName, int type, float min, float max, float value, uint32_t flags = 0)
    {
        KT_parameter p("p", longName, type, 0, min, max, value);
        p.flags = flags;
        p.ParamID = int(params.size());
        p.moduleIndex = int(modules.size()) - 1;
        p.indexInModule = modules.back().count++;
        // Copies the record, so a modulation source flag needs an integer type here or the copy
        // fails its assertion. Growing the vector can also move the records and invalidate
        // pointers from getParamInfo.
        params.push_back(p);
        values.push_back(value);
        return p.ParamID;
    }

    int findModuleIndex(const char* name) override
    {
        for (size_t k = 0; k < modules.size(); ++k) {
            const std::string& n = modules[k].name;
            // Compares the part after the separator only: "Delay: Delay" has it at 5, so the name
            // starts at 7. With duplicate long names the first module wins.
            if (n.substr(n.find(": ") + 2) == name)
                return int(k);
        }
        return -1;
    }
    // Returns the index in the whole engine, not the one inside the module. A -1 from
    // findModuleIndex can be passed straight in and comes back as -1.
    int findParameterIndex(int module, const char* name) override
    {
        if (module < 0 || module >= int(modules.size()))
            return -1;
        for (int k = 0; k < modules[size_t(module)].count; ++k)
            if (!std::strcmp(params[size_t(modules[size_t(module)].base + k)].longName, name))
                return modules[size_t(module)].base + k;
        return -1;
    }
    int getParameterCount() const override { return int(params.size()); }
    const KT_parameter* getParamInfo(int index) override
    {
        return index >= 0 && index < int(params.size()) ? &params[size_t(index)] : nullptr;
    }
    float getParameterValue(int index, bool) override
    {
        return index >= 0 && index < int(values.size()) ? values[size_t(index)] : 0.0f;
    }
    void setParameterValue(int index, bool, float value, float) override
    {
        if (index < 0 || index >= int(values.size()))
            return;
        const KT_parameter& p = params[size_t(index)];
        // The stored value is clamped but the log entry is not: writing 25 to a range of 0 to 20
        // stores 20 and records 25. A NaN ends up as the minimum, because fmax returns the operand
        // that is a number.
        values[size_t(index)] = std::fmin(std::fmax(value, p.min), p.max);
        writes.push_back({index, value});
    }
    // Clears one bit and keeps the others. The index is not checked here, so it must be valid.
    void clearPendingMark(int index) override { params[size_t(index)].flags &= ~0x4000000u; }
    int getNumModules() override { return int(modules.size()); }
    const char* getModuleName(int m) override
    {
        return m >= 0 && m < int(modules.size()) ? modules[size_t(m)].name.c_str() : nullptr;
    }
    bool isModuleActive(int m) override { return m >= 0 && m < int(modules.size()) && modules[size_t(m)].active; }
    int getModuleNumParameters(int m) override
    {
        // -1 marks an unknown module, which keeps it distinct from a module without parameters.
        return m >= 0 && m < int(modules.size()) ? modules[size_t(m)].count : -1;
    }
    int getModuleParameterBase(int m) override
    {
        return m >= 0 && m < int(modules.size()) ? modules[size_t(m)].base : -1;
    }
    int getNumModSources() const override { return int(modSources.size()); }
    int findModSource(const char* name) override
    {
        for (size_t k = 0; k < modSources.size(); ++k)
            if (modSources[k] == name)
                return int(k);
        return -1;
    }
    int getReadPosition() const override { return readPosition; }
    void setReadPosition(int position) override { readPosition = position; }

    std::vector<Module> modules;
    std::vector<KT_parameter> params;
    std::vector<float> values;
    std::vector<std::string> modSources;
    std::vector<Write> writes;
    int readPosition = 0;
};

/** A machine over a test engine; the log goes to standard error in a temporary home. */
class ScriptTest : public testing::Test {
protected:
    ScriptTest()
    {
        // The keywords must exist before init, which hands the machine a plain pointer to them.
        keywords = std::make_unique<ParamKeyWords>(engine);
        machine = std::make_unique<KT_MachineCompiler>();
        machine->init(keywords.get());
    }
    ~ScriptTest() override
    {
        // The machine goes first because it was given a pointer to the keywords.
        machine.reset();
        keywords.reset();
    }

    /** Compiles and runs one block; returns the compile result (0 or the negative code). */
    int run(const std::string& text)
    {
        machine->compileAndRun(text.c_str(), 1, 0);
        return machine->lastResult();
    }
    /** Runs one block with the log captured; returns the log text. */
    std::string runLogged(const std::string& text)
    {
        LogCapture capture;
        run(text);
        return capture.take();
    }
    /** Starts a new preset text: no variables, functions or code of earlier blocks. */
    void fresh()
    {
        // Variables outlive a block, so without this call a later script that declares the same
        // name would fail as a duplicate.
        machine->releaseVariables();
        machine->init(keywords.get());
    }
    struct FloatCase {
        const char* script;
        const char* variable;
        float expected;
    };
    /** Runs each script on a fresh machine and checks one float variable. */
    void expectFloats(const std::vector<FloatCase>& cases)
    {
        for (const FloatCase& c : cases) {
            SCOPED_TRACE(c.script);
            fresh();
            // A failed compile leaves the helper at once, so the remaining cases do not run; the
            // trace names the script that stopped it.
            ASSERT_EQ(run(c.script), 0);
            EXPECT_FLOAT_EQ(f(c.variable), c.expected);
        }
    }
    float f(const char* name, int element = -1) const { return machine->floatValue(name, element); }
    int i(const char* name, int element = -1) const { return machine->intValue(name, element); }

    // Members are destroyed in reverse order, so the engine outlives the keywords and the machine,
    // and the temporary home outlives all of them.
    TempHome home;
    TestEngine engine;
    std::unique_ptr<ParamKeyWords> keywords;
    std::unique_ptr<KT_MachineCompiler> machine;
};
