#pragma once
// The least form of the modulation-matrix description the view interface
// answers and keeps: the matrix slots (modules named "MM" and digits) with their
// Source and Via parameters and their number of destinations. The assignment
// views build the lookups on it. Main thread only.

#include <vector>

class KT_View_Interface;
struct KT_ModuleInfo;
struct KT_parameter;

class KT_ModMatrix {
public:
    struct Slot {
        const KT_ModuleInfo* module = nullptr;
        KT_parameter* source = nullptr;
        KT_parameter* via = nullptr;
        int numDestinations = 0;
    };

    /** Collects the slots from the interface's modules and parameters. [main] */
    explicit KT_ModMatrix(KT_View_Interface* viewInterface);
    const std::vector<Slot>& getSlots() const { return mSlots; }

private:
    std::vector<Slot> mSlots;
};
