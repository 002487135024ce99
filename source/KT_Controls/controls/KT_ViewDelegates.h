#pragma once
// The interfaces through which the owner-driven controls (state button,
// header, text input) hand presses, keys, progress and collapse changes to the
// views that own them. The controls never own their delegates. Main thread.

#include "KT_Vec.h"

class KT_ViewControl;

/** Context clicks. The answer's bit 0 says the delegate took the press, bit 8 is the answer to report. */
class KT_View_MenuDelegate {
public:
    static constexpr int kTaken = 0x1;
    static constexpr int kAnswer = 0x100;
    virtual int menuDelegate_performMenu(KT_ViewControl* control, vec2 point, int modifiers) = 0;

protected:
    ~KT_View_MenuDelegate() = default;
};

/** Presses, drags, releases and wheel turns; the control reports the answers as its own. */
class KT_View_MouseDelegate {
public:
    virtual bool mouseDelegate_doubleClick(KT_ViewControl* control, vec2 point, int modifiers) = 0;
    virtual bool mouseDelegate_mouseDown(KT_ViewControl* control, vec2 point, int modifiers) = 0;
    virtual bool mouseDelegate_mouseDrag(KT_ViewControl* control, vec2 point) = 0;
    virtual bool mouseDelegate_mouseUp(KT_ViewControl* control, vec2 point) = 0;
    /** A wheel turn over the control; true when the delegate took it, false leaves it to the control (which
        hands it to its parent). [main] */
    virtual bool mouseDelegate_mouseWheel(KT_ViewControl*, float /*amount*/, int /*modifiers*/) { return false; }

protected:
    ~KT_View_MouseDelegate() = default;
};

/** The progress a control shows: 1 or more is complete. */
class KT_View_ProgressDelegate {
public:
    virtual float getProgress(KT_ViewControl* control) = 0;

protected:
    ~KT_View_ProgressDelegate() = default;
};

class KT_View_KeyDelegate {
public:
    virtual bool keyDelegate_handleKeyEvent(KT_ViewControl* control, int key, int modifiers) = 0;

protected:
    ~KT_View_KeyDelegate() = default;
};

class KT_View_Header;

/** Told after every change of a header's collapsed state. */
class KT_EnflateListener {
public:
    virtual void enflateStateChanged(KT_View_Header* header) = 0;

protected:
    ~KT_EnflateListener() = default;
};
