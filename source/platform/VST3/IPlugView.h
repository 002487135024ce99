#pragma once
// The editor view a controller creates, the host's frame around it, content
// scaling, key codes and platform window types. On Linux the view is given an
// X11 window id to embed into (XEmbed), sizes in physical pixels.
#include "FUnknown.h"

namespace Steinberg {

/** 16 bytes; width = right - left. */
struct ViewRect {
    ViewRect(int32 l = 0, int32 t = 0, int32 r = 0, int32 b = 0) : left(l), top(t), right(r), bottom(b) {}
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

/** Parent types given to IPlugView::attached. */
inline constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";
inline constexpr FIDString kPlatformTypeNSView = "NSView";
inline constexpr FIDString kPlatformTypeHWND = "HWND";
inline constexpr FIDString kPlatformTypeHIView = "HIView";
inline constexpr FIDString kPlatformTypeUIView = "UIView";

/** keyCode values of onKeyDown and onKeyUp; from 128 on, ASCII '0'..'9', 'A'..'Z' as 128 + (c - '0'). */
enum VirtualKeyCodes : int16 {
    KEY_BACK = 1, KEY_TAB, KEY_CLEAR, KEY_RETURN, KEY_PAUSE, KEY_ESCAPE, KEY_SPACE, KEY_NEXT, KEY_END, KEY_HOME,
    KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_PAGEUP, KEY_PAGEDOWN, KEY_SELECT, KEY_PRINT, KEY_ENTER,
    KEY_SNAPSHOT, KEY_INSERT, KEY_DELETE, KEY_HELP,
    KEY_NUMPAD0, KEY_NUMPAD1, KEY_NUMPAD2, KEY_NUMPAD3, KEY_NUMPAD4, KEY_NUMPAD5, KEY_NUMPAD6, KEY_NUMPAD7,
    KEY_NUMPAD8, KEY_NUMPAD9, KEY_MULTIPLY, KEY_ADD, KEY_SEPARATOR, KEY_SUBTRACT, KEY_DECIMAL, KEY_DIVIDE,
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
    KEY_NUMLOCK, KEY_SCROLL, KEY_SHIFT, KEY_CONTROL, KEY_ALT, KEY_EQUALS, KEY_CONTEXTMENU,
    KEY_MEDIA_PLAY, KEY_MEDIA_STOP, KEY_MEDIA_PREV, KEY_MEDIA_NEXT, KEY_VOLUME_UP, KEY_VOLUME_DOWN,
    KEY_F13, KEY_F14, KEY_F15, KEY_F16, KEY_F17, KEY_F18, KEY_F19, KEY_F20, KEY_F21, KEY_F22, KEY_F23, KEY_F24,
    KEY_SUPER,
    VKEY_FIRST_ASCII = 128,
};

/** modifiers bits of onKeyDown and onKeyUp. */
enum KeyModifier : int16 {
    kShiftKey = 1 << 0,
    kAlternateKey = 1 << 1,
    /** Ctrl on Linux and Windows. */
    kCommandKey = 1 << 2,
    kControlKey = 1 << 3,
};

class IPlugFrame;

/** Every call on the main thread. */
class IPlugView : public FUnknown {
public:
    /** kResultTrue when the view can live in a parent of this type. */
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    /** kResultTrue only when handled. */
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    /** The only place to resize the platform window. */
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

    VST3_DECLARE_IID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
};

/** The host's frame; it also answers Linux::IRunLoop on Linux. */
class IPlugFrame : public FUnknown {
public:
    /** The host calls onSize on the view within this call when the size changed. */
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

    VST3_DECLARE_IID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
};

class IPlugViewContentScaleSupport : public FUnknown {
public:
    /** May come before or after attached, and before setFrame. */
    virtual tresult setContentScaleFactor(float factor) = 0;

    VST3_DECLARE_IID(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
};

namespace Linux {

using FileDescriptor = int;
using TimerInterval = uint64;

/** The plug-in's handler of a readable file descriptor. */
class IEventHandler : public FUnknown {
public:
    virtual void onFDIsSet(FileDescriptor fd) = 0;

    VST3_DECLARE_IID(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
};

/** The plug-in's repeating timer, called until unregistered. */
class ITimerHandler : public FUnknown {
public:
    virtual void onTimer() = 0;

    VST3_DECLARE_IID(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
};

/** The host's main-thread loop, lent to the plug-in (asked for on the frame). */
class IRunLoop : public FUnknown {
public:
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;

    VST3_DECLARE_IID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
};

} // namespace Linux
} // namespace Steinberg
