#pragma once
// A small engine for tests of the editor: the core parameters and one module
// "Test" with a parameter of every kind the editor handles (integer, float,
// pad axis, meter, text block, parameter reference, meter-group record) and a
// parameter whose edits are recorded as whole-state steps, and a modulation
// source selector of 30 sources and two more floats for the XY-pad targets.
// On request it adds modulation-matrix slots "MM1" ... (each with "Source",
// "Via", "Dest1", "Dest2", "Depth1", "Depth2"); their Source selectors name 32
// sources ("none", "LFO1", "LFO2", "ENV1", "ENV2", "Velocity", "ModWheel",
// then "Src7" ...) and, being the widest selectors, give the editor its source
// list.

#include "KT_AudioMan.h"

class KT_HeadlessTestProduct : public KT_AudioMan {
public:
    // Parameter indices within the module "Test".
    enum : int { kInt = 0, kFloat, kAxis, kMeter, kText, kReference, kRecord, kLevel, kPreset, kLongText, kSource, kDepth, kWidth, kCount };

    static constexpr int kMatrixSources = 32;

    /** With matrixSlots slot modules "MM1" to "MM<matrixSlots>" after the test modules; with more than one
        test module the others are copies of "Test" named "Test2: Test Module 2" and on. [main] */
    explicit KT_HeadlessTestProduct(int matrixSlots = 0, int modules = 1);
    void createModules() override;

private:
    int mMatrixSlots = 0;
    int mModules = 1;
};
