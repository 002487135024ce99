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
// list. On request it adds a module "Keys" with the parameters the
// on-screen keyboards bind: note and velocity, their meters, the 16-byte
// key-state block, the pitch-class mask and the parameter mode; and a module
// "Env" with two 560-byte envelope records and their phase meters; and a
// module "Plot" with a multi-data graph's block, range record, update meter
// and blur amount. On request it adds a module "Wires" for patch cables: two
// source selectors "Sel1" and "Sel2" (0 to 4), selectors of 20 and 21 steps
// ("Wide", "Wider") and the text blocks "WireSeq" and "WireCol" (long names
// "WireSequence" and "WireColorMap").

#include "KT_AudioMan.h"

class KT_HeadlessTestProduct : public KT_AudioMan {
public:
    // Parameter indices within the module "Test".
    enum : int { kInt = 0, kFloat, kAxis, kMeter, kText, kReference, kRecord, kLevel, kPreset, kLongText, kSource, kDepth, kWidth, kCount };

    static constexpr int kMatrixSources = 32;
    // Parameter indices within the module "Keys".
    enum : int { kKeysKey = 0, kKeysVel, kKeysKeyMeter, kKeysVelMeter, kKeysState, kKeysQuantize, kKeysMode, kKeysCount };
    static constexpr int kKeyStateBytes = 16;
    // Parameter indices within the module "Env".
    enum : int { kEnvRecord1 = 0, kEnvRecord2, kEnvPhase1, kEnvPhase2, kEnvCount };
    static constexpr int kEnvelopeBytes = 560;
    // Parameter indices within the module "Plot".
    enum : int { kPlotData = 0, kPlotConfig, kPlotUpdate, kPlotBlur, kPlotCount };
    static constexpr int kPlotDataBytes = 1024;
    static constexpr int kPlotConfigBytes = 24;
    // Parameter indices within the module "Wires".
    enum : int { kWireSel1 = 0, kWireSel2, kWireWide, kWireWider, kWireSequence, kWireColours, kWireCount };
    static constexpr int kWireSequenceBytes = 10240;
    static constexpr int kWireColourBytes = 2048;

    /** With matrixSlots slot modules "MM1" to "MM<matrixSlots>" after the test modules; with more than one
        test module the others are copies of "Test" named "Test2: Test Module 2" and on; with keys the
        modules "Keys", "Env" and "Plot" come last, then with wires the module "Wires". [main] */
    explicit KT_HeadlessTestProduct(int matrixSlots = 0, int modules = 1, bool keys = false, bool wires = false);
    void createModules() override;

private:
    int mMatrixSlots = 0;
    int mModules = 1;
    bool mKeys = false;
    bool mWires = false;
};
