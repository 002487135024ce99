#pragma once
// The headless editor over the test engine with the core module's XY sources and meta slots and the
// module "Pads" (the scale block, the named commands, the command blocks, a multi XY pad's and a segment
// selector's parameters).

#include "KT_HeadlessPadsProduct.h"

#include "ViewFixture.h"

class PadsFixture : public ViewFixture {
protected:
    void SetUp() override
    {
        engine = std::make_unique<KT_HeadlessPadsProduct>();
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    }
    /** A visible control (constructed from a bounds pointer) out of edit mode, as a root control. */
    template <class C>
    C* add(const KT_Rect& bounds)
    {
        auto* control = new C(viewMan.get(), &bounds);
        viewMan->addControl(control, nullptr);
        control->setVisible(true, -1, false);
        control->setEditState(0);
        return control;
    }
    KT_parameter* pads(const char* name) { return viewInterface->findParameter("Pads", name); }
    KT_parameter* core(const char* name) { return viewInterface->findParameter("PCore", name); }
    float value(const KT_parameter* p) { return engine->getParameterValue(p->ParamID, false); }
    void set(const KT_parameter* p, float v) { engine->setParameterValue(p->ParamID, false, v); }
    /** A meter's value as the engine produces it (the parameter path refuses meters). */
    void meter(const KT_parameter* p, float v)
    {
        *static_cast<float*>(engine->getModule(p->moduleIndex)->getParameterPointer(p->indexInModule)) = v;
    }
};
