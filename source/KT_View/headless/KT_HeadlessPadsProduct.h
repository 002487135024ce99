#pragma once
// The test engine with what the pads and small graphical editors bind: the core module's eight XY sources
// with eight meta slots each, and a module "Pads" holding the scale editor's 16-byte block (type 772), a
// named-command list of eight 32-byte records, a 4-byte command block and a 5-byte one, a multi XY pad's
// focus, eight states and eight X/Y pairs, a segment selector's four row masks and four row meters, and
// two meta targets of ranges -50 ... 50 and -50 ... 60.

#include "KT_HeadlessTestProduct.h"

class KT_HeadlessPadsProduct : public KT_HeadlessTestProduct {
public:
    // Parameter indices within the module "Pads".
    enum : int {
        kScale = 0, kMenu, kCommand, kCommand5, kFocus, kState1, kX1 = kState1 + 8, kSelectA = kX1 + 16,
        kMeterA = kSelectA + 4, kBipolar = kMeterA + 4, kUnipolar, kCount
    };
    static constexpr int kScaleBytes = 16;
    static constexpr int kMenuRecords = 8;
    static constexpr int kMenuBytes = 32 * kMenuRecords;

    KT_HeadlessPadsProduct();
    void createModules() override;
};
