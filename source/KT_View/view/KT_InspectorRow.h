#pragma once
// What a row of the skin editor's inspector panels offers the selected control:
// the control (or none) binds to the row by colour slot, graphic slot, port,
// name or property record. The panels find their rows by name, show them with
// layer mask 1 and hide them with layer mask 4; a colour swatch hears the
// slot's colour as a message. Main thread only.

class KT_ViewControl;
struct KT_View_Property;

class KT_InspectorRow {
public:
    /** The swatch of a colour row: value = slot index, data = the slot's colour or null. */
    static constexpr int kMessageSwatch = 108;

    virtual ~KT_InspectorRow() = default;
    /** A colour row: the control (null: none), its slot index and its number of colour slots. */
    virtual void bindColourSlot(KT_ViewControl* control, int slot, int count) = 0;
    virtual void bindGraphicSlot(KT_ViewControl* control, int slot, int count) = 0;
    virtual void bindPort(KT_ViewControl* control, int port, int count) = 0;
    /** The name row: the control's 32-byte name buffer and the row's label. */
    virtual void bindName(KT_ViewControl* control, char* name, const char* label) = 0;
    /** A property row: one record of the control's property table. */
    virtual void bindProperty(KT_ViewControl* control, const KT_View_Property& record) = 0;
};
