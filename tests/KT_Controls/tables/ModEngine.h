#pragma once
// A small engine for the modulation table and the matrix queries: module "Mod"
// with three source selectors over the values A, B, C (0 to 2), the first two
// with depth parameters named by their description; module "Other" with one
// more source and depth; and matrix slots "MM1" (destinations 1, 2 and 4 with
// all seven destination parameters), "MM10", "MM2x" and "MM" (each with Source,
// Via and Dest1). The view interface names the source values A, B and C.

#include "KT_AudioMan.h"
#include "KT_AudioObject.h"
#include "KT_parameter.h"

#include "RecordingInterface.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class ModModule : public KT_AudioObject {
public:
    ModModule(KT_AudioMan* owner, const char* name)
        : KT_AudioObject(owner, name)
    {
    }
    using KT_Tree::add; // the tree's own form stays callable beside this one
    void add(const char* name, int type, float min, float max, float def, uint32_t flags = 0, const char* depth = "")
    {
        mParams.emplace_back(name, name, type, 0, min, max, def);
        mParams.back().flags = flags;
        std::snprintf(mParams.back().companionName, sizeof mParams.back().companionName, "%s", depth);
    }
    void done() { configure(0, int(mParams.size()), 0, 0, 0); }
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 4 * int(mParams.size()); }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        return paramValues && i >= 0 && i < int(mParams.size()) ? paramValues + 4 * i : nullptr;
    }

private:
    std::vector<KT_parameter> mParams;
};

class ModEngine : public KT_AudioMan {
public:
    ModEngine()
        : KT_AudioMan(nullptr, 2, 0)
    {
        std::snprintf(description.main, sizeof description.main, "Brindlesky");
        std::snprintf(description.manufacturer, sizeof description.manufacturer, "y-zo");
    }
    void createModules() override
    {
        constexpr int kInt = KT_parameter::kKindInteger;
        constexpr int kFloat = KT_parameter::kKindContinuous;
        constexpr uint32_t kSource = KT_parameter::kModSource;
        auto* mod = new ModModule(this, "Mod: Mod Module");
        mod->add("Src1", kInt, 0, 2, 0, kSource, "Dep1");
        mod->add("Dep1", kFloat, 0, 1, 0);
        mod->add("Src2", kInt, 0, 2, 0, kSource, "Dep2");
        mod->add("Dep2", kFloat, -1, 1, 0);
        mod->add("Src3", kInt, 0, 2, 0, kSource);
        mod->done();
        addModule(mod);
        auto* other = new ModModule(this, "Other: Other Module");
        other->add("Src4", kInt, 0, 2, 0, kSource, "Dep4");
        other->add("Dep4", kFloat, 0, 1, 0);
        other->done();
        addModule(other);
        auto* mm1 = new ModModule(this, "MM1: Slot 1");
        mm1->add("Source", kInt, 0, 0, 0);
        mm1->add("Via", kInt, 0, 0, 0);
        for (int d : { 1, 2, 4 })
            for (const char* base : { "Dest", "Depth", "Curve", "Qntze", "Rect", "Slew", "SH" }) {
                const std::string name = base + std::to_string(d);
                const bool dest = std::strcmp(base, "Dest") == 0;
                mm1->add(name.c_str(), dest ? kInt : kFloat, dest ? -1 : 0, dest ? 1000 : 10, dest ? 0 : 1);
            }
        mm1->done();
        addModule(mm1);
        for (const char* name : { "MM10: Slot 10", "MM2x: Odd", "MM: Bare" }) {
            auto* slot = new ModModule(this, name);
            slot->add("Source", kInt, 0, 0, 0);
            slot->add("Via", kInt, 0, 0, 0);
            slot->add("Dest1", kInt, -1, 1000, 0);
            slot->done();
            addModule(slot);
        }
    }
};

/** Names the values of the source selectors A, B, C. */
class ModInterface : public RecordingInterface {
public:
    using RecordingInterface::RecordingInterface;
    KT_ValueToString::Result getValueString(int index, const KT_ValueToString::Value* value, int flags) override
    {
        const KT_parameter* p = getParamInfo(index, false);
        static const char* names[] = { "A", "B", "C" };
        if (p && (p->flags & KT_parameter::kModSource) && value && value->intValue >= 0 && value->intValue < 3)
            return KT_ValueToString::Result(names[value->intValue], "");
        return RecordingInterface::getValueString(index, value, flags);
    }
};
