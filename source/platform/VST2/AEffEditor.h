#pragma once
// The editor half of a VST 2 plug-in: what the host's editor opcodes reach.
// On Linux the host passes its parent X11 window id as the open pointer and,
// by Ardour's convention, its own X Display* as the opcode's value.

#include "VST2Records.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    /** Stores a pointer to the editor's own rectangle; false when there is none. [main] */
    virtual bool getRect(ERect** rect);
    /** Opens the editor inside the host's window; true when it opened. [main] */
    virtual bool open(void* parentWindow);
    virtual void close();
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}
    /** A key from the host; true when the editor used it. [main] */
    virtual bool onKeyDown(VstKeyCode& key);
    virtual bool onKeyUp(VstKeyCode& key);
    virtual bool setKnobMode(VstInt32 mode);

    AudioEffect* getEffect() { return effect; }
    /** The host's X display for the next open (Linux hosts pass it with effEditOpen). [main] */
    void setHostDisplay(void* display) { hostDisplay = display; }
    void* getHostDisplay() const { return hostDisplay; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
    void* hostDisplay = nullptr;
};
