/*
 * Extends the headless test product with one module that offers a fixed set of parameters for pad
 * controls. The constructor describes the parameters in index order, and getParameterPointer maps
 * the same indices to storage: four have byte buffers of their own, the others use four-byte slots
 * in paramValues.
 */
#include "KT_HeadlessPadsProduct.h"

#include "KT_AudioObject.h"
#include "KT_parameter.h"

#include <cstdio>
#include <vector>

namespace {

class PadsModule : public KT_AudioObject {
public:
    using P = KT_HeadlessPadsProduct;

    explicit PadsModule(KT_AudioMan* owner)
        : KT_AudioObject(owner, "Pads: Pad Module")
    {
        // The order of the calls sets each parameter's index, so it must stay in step with the
        // constants of P that getParameterPointer switches on. Inserting one in the middle shifts
        // all later ones.
        auto add = [&](const char* name, int type, float min, float max, float def) {
            mParams.emplace_back(name, name, type, 0, min, max, def);
        };
        add("Scale", 772, 0, float(P::kScaleBytes), 0);
        add("Menu", KT_parameter::kKindData, 0, float(P::kMenuBytes), 0);
        add("Cmd", KT_parameter::kKindData, 0, 4, 0);
        add("Cmd5", KT_parameter::kKindData, 0, 5, 0);
        add("Focus", KT_parameter::kKindInteger, 0, 7, 0);
        char name[16];
        for (int i = 1; i <= 8; ++i) {
            std::snprintf(name, sizeof name, "State%d", i);
            add(name, KT_parameter::kKindInteger, 0, 1, 1);
        }
        // X and Y alternate: after the 13 parameters above, X1 is index 13, Y1 is 14 and X3 is 17.
        for (int i = 1; i <= 8; ++i) {
            std::snprintf(name, sizeof name, "X%d", i);
            add(name, KT_parameter::kKindContinuous, -100, 100, 0);
            std::snprintf(name, sizeof name, "Y%d", i);
            add(name, KT_parameter::kKindContinuous, -100, 100, 0);
        }
        for (char row = 'A'; row <= 'D'; ++row) {
            std::snprintf(name, sizeof name, "Sel%c", row);
            add(name, KT_parameter::kKindInteger, 0, 255, 0);
        }
        for (char row = 'A'; row <= 'D'; ++row) {
            std::snprintf(name, sizeof name, "Met%c", row);
            add(name, KT_parameter::kKindMeter, -1, 7, -1);
        }
        add("Bi", KT_parameter::kKindContinuous, -50, 50, 0);
        add("Uni", KT_parameter::kKindContinuous, -50, 60, 0);
        // Comes last because it needs the final count, 39 here. getOwnParameterInfo hands out
        // pointers into mParams, which a later addition could leave dangling.
        configure(0, int(mParams.size()), 0, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    // Reserves a slot for every index, including the four with their own buffers, so that an
    // offset is simply four times the index.
    int getParamValuesSize() override { return 4 * P::kCount; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        switch (i) {
        case P::kScale:
            return mScale;
        case P::kMenu:
            return mMenu;
        case P::kCommand:
            return mCommand;
        case P::kCommand5:
            return mCommand5;
        default:
            // Index 4 lies at byte 16. An index out of range, or a call before paramValues is set,
            // gives null; the four buffers above are available even then.
            return paramValues && i >= 0 && i < P::kCount ? paramValues + 4 * i : nullptr;
        }
    }

private:
    std::vector<KT_parameter> mParams;
    alignas(4) uint8_t mScale[P::kScaleBytes] {};
    alignas(4) uint8_t mMenu[P::kMenuBytes] {};
    // The sizes of the two command buffers equal the maximum given for Cmd and Cmd5 in the
    // constructor; change them together.
    alignas(4) uint8_t mCommand[4] {};
    alignas(4) uint8_t mCommand5[5] {};
};

} // namespace

KT_HeadlessPadsProduct::KT_HeadlessPadsProduct()
{
    // Four pads (eight sources) of eight meta slots each, as the core module's pads have.
    setCoreSizes(8, 8);
}

void KT_HeadlessPadsProduct::createModules()
{
    // The base modules are added first, so the pads module comes after them.
    KT_HeadlessTestProduct::createModules();
    addModule(new PadsModule(this));
}
