#pragma once
// A small engine for tests of the editor: the core parameters and one module
// "Test" with a parameter of every kind the editor handles (integer, float,
// pad axis, meter, text block, parameter reference, meter-group record) and a
// parameter whose edits are recorded as whole-state steps, and a modulation
// source selector of 30 sources and two more floats for the XY-pad targets.

#include "KT_AudioMan.h"

class KT_HeadlessTestProduct : public KT_AudioMan {
public:
    // Parameter indices within the module "Test".
    enum : int { kInt = 0, kFloat, kAxis, kMeter, kText, kReference, kRecord, kLevel, kPreset, kLongText, kSource, kDepth, kWidth, kCount };

    KT_HeadlessTestProduct();
    void createModules() override;
};
