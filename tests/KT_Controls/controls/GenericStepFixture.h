#pragma once
// A headless editor over an engine with the step module "Seq" (KtGenericStepSample.h),
// step editors placed at (0, 0, 132, 68) and the points of their steps: the inner area
// is (5, 5, 122, 58), so 16 steps are 7 pixels wide and value v lies at y = 34 - 29 v.

#include "KT_FastRandom.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_Menu.h"
#include "KT_ViewMan.h"
#include "KT_View_GenericStep.h"
#include "KtGenericStepSample.h"

#include "ViewFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

class GenericStepFixture : public ViewFixture {
protected:
    using G = KT_View_GenericStep;

    void SetUp() override
    {
        G::registerType();
        ViewFixture::SetUp();
        viewMan.reset();
        viewInterface.reset();
        engine->disengage();
        auto steps = std::make_unique<KtGenericStepSample::Engine>();
        sample = steps.get();
        engine = std::move(steps);
        engine->engage();
        seq = sample->seq;
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        G::clearStepClipboard();
    }
    void TearDown() override
    {
        ViewFixture::TearDown();
        G::clearStepClipboard();
        G::modifierDrawMode = 0;
    }

    /** A visible editor out of edit mode; with a block name its "Steps" port is bound to it. */
    G* make(const char* steps = "Steps", const KT_Rect& bounds = { 0, 0, 132, 68 })
    {
        auto* g = new G(viewMan.get(), &bounds);
        viewMan->addControl(g, nullptr);
        g->setVisible(true, -1, false);
        g->setEditState(0);
        if (steps)
            bind(g, G::kPortSteps, steps);
        return g;
    }
    /** A colour the view manager owns. */
    KT_Colour* colour(const char* name, uint32_t rgba) { return KtDisplayGroup::colour(*viewMan, name, rgba); }
    KT_parameter* param(const char* name) { return KtGenericStepSample::parameter(*viewMan, name); }
    void bind(G* g, int port, const char* name) { g->connectParameterPort(port, param(name)); }
    /** The engine's "Steps" block holds the values (zeros after them); the editor reads it again. */
    void load(G* g, const std::vector<float>& values)
    {
        std::memset(seq->steps, 0, sizeof seq->steps);
        for (size_t i = 0; i < values.size() && i < 16; ++i)
            seq->steps[i] = values[i];
        bind(g, G::kPortSteps, "Steps");
    }
    /** An engine value as the engine would send it to the editor. */
    static void engineValue(G* g, int port, float value) { g->setParameterValue(port, &value); }
    void setEngine(const char* name, float v) { KtGenericStepSample::setEngine(*viewMan, *sample, name, v); }
    std::vector<float> steps(G* g, int first, int count)
    {
        std::vector<float> out;
        for (int i = first; i < first + count; ++i)
            out.push_back(g->getStep(i));
        return out;
    }
    static vec2 at(int step, float value, float stepWidth = 7) { return { 5 + stepWidth * float(step) + 3, 34 - 29 * value }; }

    /** Chooses the entry of the editor's context menu. */
    void choose(G* g, const char* entry)
    {
        menuOf([&] { g->performContextMenu({ 10, 10 }, KT_ViewControl::kModControl); }, entry);
    }
    static bool has(const std::vector<std::pair<std::string, int>>& entries, const std::string& text)
    {
        for (const auto& e : entries)
            if (e.first == text)
                return true;
        return false;
    }
    static int flagsOf(const std::vector<std::pair<std::string, int>>& entries, const std::string& text)
    {
        for (const auto& e : entries)
            if (e.first == text)
                return e.second;
        return -1;
    }

    KtGenericStepSample::Engine* sample = nullptr;
    KtGenericStepSample::SeqModule* seq = nullptr;
};
