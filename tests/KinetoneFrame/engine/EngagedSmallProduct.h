#pragma once
// A test fixture: an engaged small product in a temporary home, with the index of its gain stage's Level
// and the engine's state text at hand.

#include "SmallProduct.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class EngagedSmallProduct : public ::testing::Test {
protected:
    void SetUp() override
    {
        defineSmallProduct();
        engine = std::make_unique<SmallProduct>();
        engine->engage();
        level = engine->param("Gain", "Level");
        ASSERT_GE(level, 0);
    }
    void TearDown() override { engine->disengage(); }

    /** The engine's state text (getStateInfo with the flag and header). */
    std::string state(bool flag = false, const char* header = nullptr)
    {
        int length = -1;
        const char* text = engine->getStateInfo(length, flag, header);
        EXPECT_GE(length, 0);
        return std::string(text, size_t(length));
    }
    float levelNow() { return engine->getParameterValue(level, false); }

    TempHome home;
    std::unique_ptr<SmallProduct> engine;
    int level = -1;
};
