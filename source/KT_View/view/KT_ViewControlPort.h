#pragma once
// Ports bind one value of a control to one engine parameter; listener slots
// bind a control to a port of another control. The descriptors are static
// data of a control class; the port records live in each control.

#include <cstdint>

class KT_ViewControl;
struct KT_parameter;
namespace KT_ValueToString {
class Converter;
}

/** A control class's description of one port or listener slot. */
struct KT_PortDescriptor {
    int32_t index;
    char name[32];
    int32_t numKinds;
    const int32_t* kinds; // the parameter kinds the port accepts
};

/** One port of a control. */
struct KT_ViewControlPort {
    const KT_PortDescriptor* descriptor = nullptr;
    KT_ViewControl* owner = nullptr;
    KT_parameter* parameter = nullptr;
    int32_t offset = 0;
    int32_t listenerCount = 0;
    const KT_ValueToString::Converter* converter = nullptr;
    union {
        float f;
        int32_t i;
    } cache { 0 };

    /** Whether the descriptor lists the kind (the whole type word or its low byte). [any] */
    bool acceptsKind(int32_t type) const;
};
