/*
 * Builds an engine out of modules that hold little more than a parameter list and the storage
 * behind it. The product's constructor saves the requested counts and switches, and createModules
 * later turns them into modules in a set order. Every module constructor fills mParams first and
 * calls configure last. From then on an index leads two ways: getOwnParameterInfo finds the
 * description by position in mParams, and getParameterPointer finds the value by enum constant.
 * The append order and the enum order must therefore agree. Plain values sit in paramValues at
 * four bytes per index, while texts and blocks have arrays of their own inside the module.
 */
#include "KT_HeadlessTestProduct.h"

#include "KT_AudioObject.h"
#include "KT_NameCell.h"
#include "KT_parameter.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The rows added in the constructor must stay in the order of the product's enum from kInt to
// kWidth. A row inserted in one place alone would pair the description of one parameter with the
// value of another.
class TestModule : public KT_AudioObject {
public:
    TestModule(KT_AudioMan* owner, const char* name)
        : KT_AudioObject(owner, name)
    {
        constexpr uint32_t kAutomatable = KT_parameter::kAutomatable;
        // Assigns the flags after construction, replacing whatever the KT_parameter constructor
        // left there, so a row given 0 ends with no flags set.
        auto add = [&](const char* name, int type, float min, float max, float def, uint32_t flags) {
            mParams.emplace_back(name, name, type, 0, min, max, def);
            mParams.back().flags = flags;
        };
        add("Int", KT_parameter::kKindInteger, 0, 100, 50, kAutomatable);
        add("Float", KT_parameter::kKindContinuous, -10, 10, 0, kAutomatable);
        add("Axis", KT_parameter::kKindContinuous2, 0, 1, 0.5f, 0);
        add("Meter", KT_parameter::kKindMeter, 0, 1, 0, 0);
        // For text and block rows the maximum is a size in bytes, not a value limit. It has to
        // follow the array that getParameterPointer returns for the row: 32 here for mText, 16 for
        // mRecord, 64 for mLongText.
        add("Text", KT_parameter::kTypeTextBlock, 0, 32, 0, 0);
        add("Ref", KT_parameter::kKindReference, -1, 100, -1, 0);
        add("Record", KT_parameter::kTypeHiddenBlock, 0, 16, 0, 0);
        add("Level", KT_parameter::kKindContinuous, 0, 1, 0.5f, kAutomatable);
        add("Preset", KT_parameter::kKindInteger, 0, 3, 0, 0x40000000u);
        add("LongTxt", KT_parameter::kTypeTextBlock, 0, 64, 0, 0);
        // The span of 29 stays below the 31 of a matrix slot's Source, so when the view interface
        // looks for the widest flagged selector this one wins only if no slots were requested.
        add("Source", KT_parameter::kKindInteger, 0, 29, 0, KT_parameter::kModSource);
        add("Depth", KT_parameter::kKindContinuous, 0, 1, 0, 0);
        add("Width", KT_parameter::kKindContinuous, 0, 1, 0, 0);
        // Takes the count from the finished list, so a further row has to be added above this
        // call.
        configure(0, int(mParams.size()), 0, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    // Reserves four bytes for text and block indices too, although their data lives elsewhere.
    // That keeps the offset a plain 4 * i: kLevel is index 7 and starts at 28 whatever kind of
    // parameter comes before it.
    int getParamValuesSize() override { return 4 * KT_HeadlessTestProduct::kCount; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        // The address points into the vector and holds only while the list does not grow, which is
        // the case once the constructor is done. An index outside the list gives null.
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        // The three array-backed indices are answered before the general case, since their four
        // bytes in paramValues would be too small for the data.
        if (i == KT_HeadlessTestProduct::kText)
            return mText;
        if (i == KT_HeadlessTestProduct::kLongText)
            return mLongText;
        if (i == KT_HeadlessTestProduct::kRecord)
            return mRecord;
        // Null for an index out of range and also while paramValues is not set. The arrays above
        // do not depend on that.
        return paramValues && i >= 0 && i < KT_HeadlessTestProduct::kCount ? paramValues + 4 * i : nullptr;
    }

private:
    std::vector<KT_parameter> mParams;
    // One byte more than the row's maximum of 32, so a text of full length keeps its terminator.
    // mLongText does the same with 65 for 64.
    char mText[33] {};
    char mLongText[65] {};
    uint8_t mRecord[16] {};
};

// What the on-screen keyboards play and read: note and velocity (written by the editor), their meters,
// the key-state block (bit n mod 8 of byte n / 8 while note n is held), the pitch-class mask and the mode.
class KeysModule : public KT_AudioObject {
public:
    // Appends in the order of the kKeys constants. Key and its meter both begin at 60 with
    // velocity 0.
    explicit KeysModule(KT_AudioMan* owner)
        : KT_AudioObject(owner, "Keys: Keyboard Module")
    {
        mParams.emplace_back("Key", "Key", KT_parameter::kKindInteger, 0, 0, 127, 60);
        mParams.emplace_back("Vel", "Vel", KT_parameter::kKindInteger, 0, 0, 127, 0);
        mParams.emplace_back("KeyMeter", "KeyMeter", KT_parameter::kKindMeter, 0, 0, 127, 60);
        mParams.emplace_back("VelMeter", "VelMeter", KT_parameter::kKindMeter, 0, 0, 127, 0);
        // The maximum is the block size in bytes. Its 16 bytes hold 128 bits, one for each note
        // from 0 to 127: note 60 is bit 4 of byte 7.
        mParams.emplace_back("KeyState", "KeyState", KT_parameter::kTypeHiddenBlock, 0, 0,
            float(KT_HeadlessTestProduct::kKeyStateBytes), 0);
        // 4095 is twelve set bits, one for each pitch class.
        mParams.emplace_back("Quantize", "Quantize", KT_parameter::kKindInteger, 0, 0, 4095, 0);
        mParams.emplace_back("Mode", "Mode", KT_parameter::kKindInteger, 0, 0, 2, 0);
        configure(0, int(mParams.size()), 0, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 4 * KT_HeadlessTestProduct::kKeysCount; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        // The key-state block is the one index here with storage outside paramValues.
        if (i == KT_HeadlessTestProduct::kKeysState)
            return mState;
        return paramValues && i >= 0 && i < KT_HeadlessTestProduct::kKeysCount ? paramValues + 4 * i : nullptr;
    }

private:
    std::vector<KT_parameter> mParams;
    uint8_t mState[KT_HeadlessTestProduct::kKeyStateBytes] {};
};

// Two envelope records of the multi-stage editor (structure parameters of 560 bytes) and their phases.
class EnvelopeModule : public KT_AudioObject {
public:
    explicit EnvelopeModule(KT_AudioMan* owner)
        : KT_AudioObject(owner, "Env: Envelope Module")
    {
        // The record size travels as the float maximum of both record rows, and 560 is exact in a
        // float. It must equal the row length of mRecords.
        const float bytes = float(KT_HeadlessTestProduct::kEnvelopeBytes);
        mParams.emplace_back("MSEG1", "MSEG1", 0x504, 0, 0, bytes, 0);
        mParams.emplace_back("MSEG2", "MSEG2", 0x504, 0, 0, bytes, 0);
        mParams.emplace_back("Phase1", "Phase1", KT_parameter::kKindMeter, 0, 0, 128, 0);
        mParams.emplace_back("Phase2", "Phase2", KT_parameter::kKindMeter, 0, 0, 128, 0);
        configure(0, int(mParams.size()), 0, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 4 * KT_HeadlessTestProduct::kEnvCount; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        // The index doubles as the row of mRecords, which works because kEnvRecord1 and
        // kEnvRecord2 are 0 and 1. Moving them within the enum would index past the two rows.
        if (i == KT_HeadlessTestProduct::kEnvRecord1 || i == KT_HeadlessTestProduct::kEnvRecord2)
            return mRecords[i];
        return paramValues && i >= 0 && i < KT_HeadlessTestProduct::kEnvCount ? paramValues + 4 * i : nullptr;
    }

private:
    std::vector<KT_parameter> mParams;
    uint8_t mRecords[2][KT_HeadlessTestProduct::kEnvelopeBytes] {};
};

// What a multi-data graph binds: the curve block, the range record, the update flag and the blur amount.
class PlotModule : public KT_AudioObject {
public:
    explicit PlotModule(KT_AudioMan* owner)
        : KT_AudioObject(owner, "Plot: Plot Module")
    {
        // KT_Headless_View_Interface::view_setParameter passes this maximum to the engine as the
        // number of bytes of a data block. A maximum above the size of mData would announce more
        // bytes than the array has; the same goes for Config and mConfig.
        mParams.emplace_back("Data", "Data", KT_parameter::kKindData, 0, 0,
            float(KT_HeadlessTestProduct::kPlotDataBytes), 0);
        mParams.emplace_back("Config", "Config", KT_parameter::kKindData, 0, 0,
            float(KT_HeadlessTestProduct::kPlotConfigBytes), 0);
        mParams.emplace_back("Update", "Update", KT_parameter::kKindMeter, 0, 0, 1, 0);
        mParams.emplace_back("Blur", "Blur", KT_parameter::kKindContinuous, 0, 0, 32840, 0);
        configure(0, int(mParams.size()), 0, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 4 * KT_HeadlessTestProduct::kPlotCount; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        // Both data blocks are handed out as whole arrays, while Update and Blur fall through to
        // their four-byte cells.
        if (i == KT_HeadlessTestProduct::kPlotData)
            return mData;
        if (i == KT_HeadlessTestProduct::kPlotConfig)
            return mConfig;
        return paramValues && i >= 0 && i < KT_HeadlessTestProduct::kPlotCount ? paramValues + 4 * i : nullptr;
    }

private:
    std::vector<KT_parameter> mParams;
    // Aligned to 8 so that the bytes can be viewed in place as records with members of up to eight
    // bytes.
    alignas(8) uint8_t mData[KT_HeadlessTestProduct::kPlotDataBytes] {};
    alignas(8) uint8_t mConfig[KT_HeadlessTestProduct::kPlotConfigBytes] {};
};

// Patch-cable selectors and the wire boss's two texts.
class WireModule : public KT_AudioObject {
public:
    explicit WireModule(KT_AudioMan* owner)
        : KT_AudioObject(owner, "Wires: Wire Module")
    {
        mParams.emplace_back("Sel1", "Sel1", KT_parameter::kKindInteger, 0, 0, 4, 0);
        mParams.emplace_back("Sel2", "Sel2", KT_parameter::kKindInteger, 0, 0, 4, 0);
        mParams.emplace_back("Wide", "Wide", KT_parameter::kKindInteger, 0, 0, 20, 0);
        mParams.emplace_back("Wider", "Wider", KT_parameter::kKindInteger, 0, 0, 21, 0);
        // Short and long name differ for the two text rows, unlike the selectors above, so a
        // lookup has to use the matching one.
        mParams.emplace_back("WireSeq", "WireSequence", KT_parameter::kTypeTextBlock, 0, 0,
            float(KT_HeadlessTestProduct::kWireSequenceBytes), 0);
        mParams.emplace_back("WireCol", "WireColorMap", KT_parameter::kTypeTextBlock, 0, 0,
            float(KT_HeadlessTestProduct::kWireColourBytes), 0);
        configure(0, int(mParams.size()), 0, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 4 * KT_HeadlessTestProduct::kWireCount; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        if (i == KT_HeadlessTestProduct::kWireSequence)
            return mSequence;
        if (i == KT_HeadlessTestProduct::kWireColours)
            return mColours;
        return paramValues && i >= 0 && i < KT_HeadlessTestProduct::kWireCount ? paramValues + 4 * i : nullptr;
    }

private:
    std::vector<KT_parameter> mParams;
    // The extra byte in both arrays holds the terminator of a text that fills the declared size.
    char mSequence[KT_HeadlessTestProduct::kWireSequenceBytes + 1] {};
    char mColours[KT_HeadlessTestProduct::kWireColourBytes + 1] {};
};

// Builds the table on the first call and shares it among all slots. The vector is static and never
// changed afterwards, so the returned pointer stays good for later calls.
const KT_NameCell* matrixSourceNames()
{
    static const std::vector<KT_NameCell> names = [] {
        std::vector<KT_NameCell> cells(KT_HeadlessTestProduct::kMatrixSources);
        const char* named[] = { "none", "LFO1", "LFO2", "ENV1", "ENV2", "Velocity", "ModWheel" };
        for (size_t i = 0; i < cells.size(); ++i) {
            char text[KT_NameCell::kSize];
            std::snprintf(text, sizeof text, "Src%zu", i);
            // The first seven cells take the fixed names and the rest take their number: cell 6 is
            // "ModWheel", cell 7 "Src7" and the last, cell 31, "Src31".
            copyName(cells[i].text, i < std::size(named) ? named[i] : text);
        }
        return cells;
    }();
    return names.data();
}

// One slot of the modulation matrix: Source, Via, two destinations (parameter ids) and their depths.
class MatrixSlot : public KT_AudioObject {
public:
    // Must match the append order in the constructor. kCount is also what configure and
    // getParamValuesSize use, so a new parameter needs both a constant and a row.
    enum : int { kSource = 0, kVia, kDest1, kDest2, kDepth1, kDepth2, kCount };

    // The string from name() is a temporary that lives until the base constructor has returned.
    MatrixSlot(KT_AudioMan* owner, int number)
        : KT_AudioObject(owner, name(number).c_str())
    {
        // The highest index, not the count: 32 sources give a range of 0 to 31.
        const float top = float(KT_HeadlessTestProduct::kMatrixSources - 1);
        mParams.emplace_back("Source", "Source", KT_parameter::kKindInteger, 0, 0, top, 0);
        // Source is given the flag by which the view interface finds its source list. Via shares
        // the range and the names but is not given the flag here.
        mParams.back().flags = KT_parameter::kModSource;
        mParams.emplace_back("Via", "Via", KT_parameter::kKindInteger, 0, 0, top, 0);
        mParams.emplace_back("Dest1", "Dest1", KT_parameter::kKindInteger, 0, -1, 100000, 0);
        mParams.emplace_back("Dest2", "Dest2", KT_parameter::kKindInteger, 0, -1, 100000, 0);
        mParams.emplace_back("Depth1", "Depth1", KT_parameter::kKindContinuous, 0, -100, 100, 0);
        mParams.emplace_back("Depth2", "Depth2", KT_parameter::kKindContinuous, 0, -100, 100, 0);
        configure(0, kCount, 0, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 4 * kCount; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override { return paramValues && i >= 0 && i < kCount ? paramValues + 4 * i : nullptr; }
    int getValueStrings(int i, const KT_NameCell** out) override
    {
        // Only the two selectors have names of their own, and the result is the number of cells
        // behind *out. Other indices keep the base's answer.
        if (i != kSource && i != kVia)
            return KT_AudioObject::getValueStrings(i, out);
        *out = matrixSourceNames();
        return KT_HeadlessTestProduct::kMatrixSources;
    }

private:
    // Static because it runs before the base part of the object exists. Number 3 gives "MM3:
    // Matrix Slot 3".
    static std::string name(int number)
    {
        return "MM" + std::to_string(number) + ": Matrix Slot " + std::to_string(number);
    }
    std::vector<KT_parameter> mParams;
};

} // namespace

// Only stores the request. No module exists until createModules runs, which is virtual so that a
// derived product can change the set.
KT_HeadlessTestProduct::KT_HeadlessTestProduct(int matrixSlots, int modules, bool keys, bool wires)
    : KT_AudioMan(nullptr, 2, 0)
    , mMatrixSlots(matrixSlots)
    , mModules(modules)
    , mKeys(keys)
    , mWires(wires)
{
    std::snprintf(description.main, sizeof description.main, "Brindlesky");
    std::snprintf(description.manufacturer, sizeof description.manufacturer, "y-zo");
}

void KT_HeadlessTestProduct::createModules()
{
    // The first test module is added whatever the arguments, so the loop below starts at 2: a
    // count of 3 adds "Test2" and "Test3", and a count of 1 or less adds nothing.
    addModule(new TestModule(this, "Test: Test Module"));
    for (int i = 2; i <= mModules; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Test%d: Test Module %d", i, i);
        addModule(new TestModule(this, name));
    }
    // Slots are numbered from 1 to match their names, and a count of 0 adds none.
    for (int slot = 1; slot <= mMatrixSlots; ++slot)
        addModule(new MatrixSlot(this, slot));
    // One switch brings three modules, because the header describes the keyboard, envelope and
    // plot modules as one group.
    if (mKeys) {
        addModule(new KeysModule(this));
        addModule(new EnvelopeModule(this));
        addModule(new PlotModule(this));
    }
    if (mWires)
        addModule(new WireModule(this));
}
