#pragma once
// A generic EQ view of the default size 221 x 117 at (0, 0), scale 1, over the test EQ module.

#include "EQModuleFixture.h"
#include "KT_View_GenericEQ_View.h"
#include "KT_ViewMan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

/** The registry row is bound before the editor is made. */
struct RegisterGenericEQ {
    RegisterGenericEQ() { KT_View_GenericEQ_View::registerType(); }
};

class GenericEQFixture : public ::testing::Test, private RegisterGenericEQ, public EQModuleFixture {
protected:
    explicit GenericEQFixture(std::vector<std::string> modes = standardModes())
        : EQModuleFixture(std::move(modes))
    {
    }
    void SetUp() override
    {
        const KT_Rect bounds { 0, 0, 221, 117 };
        eq = new KT_View_GenericEQ_View(viewMan.get(), &bounds);
        viewMan->addControl(eq, nullptr);
        eq->setVisible(true, -1, false);
        eq->setEditState(0);
    }
    void set(int port, float v) { eq->setParameterValue(port, &v); }
    std::vector<int> types() const { return { eq->getBandTypes(), eq->getBandTypes() + eq->getBandCount() }; }

    KT_View_GenericEQ_View* eq = nullptr;
};
