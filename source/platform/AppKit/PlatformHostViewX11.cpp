// The X11 host view: a window of its own on its own xcb connection, a child of
// the host's window (XEmbed information set) or of a top-level window of its own.
// The connection is read by a run-loop source of the thread that made the view;
// damage is drawn by a timer of the same loop into a back-buffer pixmap through
// cairo-xcb, then copied to the window.
#include "PlatformCursor.h"
#include "PlatformHostViewInternal.h"

#include "PlatformRunLoop.h"
#include "PlatformX11Compose.h"

#include <cairo-xcb.h>
#include <cairo.h>
#include <xcb/randr.h>
#include <xcb/render.h>
#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>
#include <xcb/xcb_renderutil.h>
// The XKB protocol header names a member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace platform {

namespace {

constexpr double kFarFuture = 1e9; // the draw timer sleeps this long unless damage wakes it

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return atom;
}

xcb_visualtype_t* findVisual(xcb_screen_t* screen, xcb_visualid_t id, uint8_t* depthOut)
{
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == id) {
                if (depthOut)
                    *depthOut = d.data->depth;
                return v.data;
            }
    return nullptr;
}

// Window w and those above it up to the child of the root, in turn: the first the test holds for, else 0.
// The last window looked at (the child of the root, unless the tree cannot be read) goes to *last.
template <class Test>
xcb_window_t findUpwards(xcb_connection_t* c, xcb_window_t w, Test&& holds, xcb_window_t* last = nullptr)
{
    for (int guard = 0; w && guard < 64; ++guard) {
        if (last)
            *last = w;
        if (holds(w))
            return w;
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!t)
            break;
        const xcb_window_t parent = t->parent, root = t->root;
        free(t);
        if (parent == root || parent == XCB_WINDOW_NONE)
            break;
        w = parent;
    }
    return 0;
}

// The child of the root that holds window w (w itself when it is one).
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t w)
{
    findUpwards(c, w, [](xcb_window_t) { return false; }, &w);
    return w;
}

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool ok = false;
};

Geometry geometryOf(xcb_connection_t* c, xcb_window_t w)
{
    Geometry g;
    xcb_get_geometry_reply_t* r = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (r) {
        g = { r->x, r->y, r->width, r->height, true };
        free(r);
    }
    return g;
}

// Position of window w's origin in window to (top-left coordinates).
bool translate(xcb_connection_t* c, xcb_window_t w, xcb_window_t to, int& x, int& y)
{
    xcb_translate_coordinates_reply_t* r
        = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, to, 0, 0), nullptr);
    if (!r)
        return false;
    x = r->dst_x;
    y = r->dst_y;
    free(r);
    return true;
}

} // namespace

class X11HostView : public HostView {
public:
    X11HostView(xcb_connection_t* connection, double width, double height)
        : HostView(width, height)
        , mConn(connection)
        , mLoop(&RunLoop::current())
    {
        mScreen = xcb_setup_roots_iterator(xcb_get_setup(mConn)).data;
        mWmProtocols = internAtom(mConn, "WM_PROTOCOLS");
        mWmDelete = internAtom(mConn, "WM_DELETE_WINDOW");
        mXembedInfo = internAtom(mConn, "_XEMBED_INFO");
        mXembed = internAtom(mConn, "_XEMBED");
        mWorkArea = internAtom(mConn, "_NET_WORKAREA");
        mWmState = internAtom(mConn, "WM_STATE");
        mClockAtom = internAtom(mConn, "_KT_EVENT_CLOCK");
        setUpKeyboard();
        if (xcb_cursor_context_new(mConn, mScreen, &mCursorContext) < 0)
            mCursorContext = nullptr;
        mScreenInfo.colorSpace = sRGBColorSpace();
        mSource = std::make_unique<RunLoopSource>(xcb_get_file_descriptor(mConn), &X11HostView::onReadable, this);
        mLoop->addSource(*mSource, RunLoopMode::Common);
        // Events xcb read while a call waited for a reply (cairo's drawing, a pointer query) wait in its queue,
        // not on the descriptor: without a look before each wait they stay there until the next event comes.
        mQueued = std::make_unique<RunLoopObserver>([this] {
            if (mSource)
                processPendingEvents();
        });
        mLoop->addObserver(*mQueued, RunLoopMode::Common);
        mTimer = std::make_unique<RunLoopTimer>(RunLoop::now() + kFarFuture, kFarFuture, &X11HostView::onTimer, this);
        mLoop->addTimer(*mTimer, RunLoopMode::Common);
    }

    ~X11HostView() override
    {
        mTimer.reset();
        mQueued.reset();
        mSource.reset();
        mDelegate = nullptr; // a view destroyed in its window leaves it without a word
        detach();
        freeCursors();
        if (mDevice) {
            cairo_device_finish(mDevice);
            cairo_device_destroy(mDevice);
        }
        xcb_render_util_disconnect(mConn);
        if (mCursorContext)
            xcb_cursor_context_free(mCursorContext);
        mCompose.reset();
        freeKeymap();
        if (mXkb)
            xkb_context_unref(mXkb);
        xcb_disconnect(mConn);
    }

    Backend backend() const override { return Backend::X11; }

    bool attachToParent(uint64_t parentWindow) override
    {
        if (mWin || broken())
            return false;
        xcb_window_t parent = xcb_window_t(parentWindow);
        xcb_visualid_t visualId = mScreen->root_visual;
        uint8_t depth = mScreen->root_depth;
        const int w = std::max(1, int(std::lround(mWidth))), h = std::max(1, int(std::lround(mHeight)));
        if (parent) {
            xcb_get_window_attributes_reply_t* a
                = xcb_get_window_attributes_reply(mConn, xcb_get_window_attributes(mConn, parent), nullptr);
            if (!a)
                return false; // no such window
            visualId = a->visual;
            free(a);
        } else {
            mTop = xcb_generate_id(mConn);
            const uint32_t values[] = { mScreen->black_pixel,
                XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE };
            xcb_create_window(mConn, XCB_COPY_FROM_PARENT, mTop, mScreen->root, 0, 0, uint16_t(w), uint16_t(h), 0,
                XCB_WINDOW_CLASS_INPUT_OUTPUT, visualId, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
            xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, mTop, mWmProtocols, XCB_ATOM_ATOM, 32, 1, &mWmDelete);
            const char title[] = "Editor";
            xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, mTop, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                sizeof title - 1, title);
            parent = mTop;
        }
        mVisual = findVisual(mScreen, visualId, &depth);
        if (!mVisual) {
            destroyTop();
            return false;
        }

        if (mDelegate)
            mDelegate->viewWillMoveToWindow(*this, true);
        mWin = xcb_generate_id(mConn);
        const uint32_t values[] = { XCB_BACK_PIXMAP_NONE,
            XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
                | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW
                | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE
                | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE };
        const xcb_void_cookie_t made = xcb_create_window_checked(mConn, depth, mWin, parent, 0, 0, uint16_t(w),
            uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visualId, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
        if (xcb_generic_error_t* error = xcb_request_check(mConn, made)) {
            free(error);
            mWin = 0;
            destroyTop();
            if (mDelegate)
                mDelegate->viewDidMoveToWindow(*this);
            return false;
        }
        if (!mTop) {
            const uint32_t info[] = { 0, 1 }; // XEmbed version 0, mapped
            xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, mWin, mXembedInfo, mXembedInfo, 32, 2, info);
        }
        xcb_map_window(mConn, mWin);
        if (mTop)
            xcb_map_window(mConn, mTop);
        mWindowSurface = cairo_xcb_surface_create(mConn, mWin, mVisual, w, h);
        makeBackBuffer(w, h);
        if (!mDevice)
            mDevice = cairo_device_reference(cairo_surface_get_device(mWindowSurface));
        mParent = parent;
        mTopLevel = topLevelOf(mConn, mWin);
        mHostParent = mTop ? 0 : parent;
        mFrameInWindow = frameInWindow();
        readScreen();
        applyCursor(Cursor::current());
        askServerTime();
        xcb_flush(mConn);
        if (mDelegate)
            mDelegate->viewDidMoveToWindow(*this);
        setNeedsDisplay();
        return true;
    }

    bool reparent(uint64_t parentWindow) override
    {
        if (!mWin || mTop || !parentWindow || broken())
            return false;
        const xcb_window_t parent = xcb_window_t(parentWindow);
        if (parent == mParent)
            return true;
        const xcb_void_cookie_t moved = xcb_reparent_window_checked(mConn, mWin, parent, 0, 0);
        if (xcb_generic_error_t* error = xcb_request_check(mConn, moved)) {
            free(error); // no such window, or one on another screen
            return false;
        }
        mParent = parent;
        mHostParent = parent; // unused keys now go on to the new host window
        xcb_map_window(mConn, mWin);
        mTopLevel = topLevelOf(mConn, mWin);
        mFrameInWindow = frameInWindow();
        xcb_flush(mConn);
        setNeedsDisplay();
        return true;
    }

    void detach() override
    {
        if (!mWin)
            return;
        losePress();
        if (mDelegate)
            mDelegate->viewWillMoveToWindow(*this, false);
        releaseWindow(true);
        if (mDelegate)
            mDelegate->viewDidMoveToWindow(*this);
    }

    bool hasWindow() const override { return mWin != 0; }
    const Screen* screen() const override { return mWin ? &mScreenInfo : nullptr; }

    cg::Rect windowFrame() const override
    {
        if (!mWin)
            return {};
        const Geometry g = geometryOf(mConn, mTopLevel);
        int x = g.x, y = g.y;
        translate(mConn, mTopLevel, mScreen->root, x, y);
        return { double(x), double(mScreen->height_in_pixels) - (y + g.h), double(g.w), double(g.h) };
    }

    cg::Rect frameInWindow() const override
    {
        if (!mWin || mTopLevel == mWin)
            return frame();
        const Geometry top = geometryOf(mConn, mTopLevel);
        int x = 0, y = 0;
        translate(mConn, mWin, mTopLevel, x, y);
        return { double(x), double(top.h) - (y + mHeight), mWidth, mHeight };
    }

    bool isKeyWindow() const override { return mWin && mKey; }

    void makeKey() override
    {
        if (!mWin)
            return;
        xcb_set_input_focus(mConn, XCB_INPUT_FOCUS_PARENT, mWin, XCB_CURRENT_TIME);
        xcb_flush(mConn);
    }

    uint64_t nativeHandle() const override { return mWin; }

    void setFrameSize(double width, double height) override
    {
        setSize(width, height);
        if (mWin) {
            const uint32_t wh[] = { uint32_t(std::max(1L, std::lround(width))), uint32_t(std::max(1L, std::lround(height))) };
            xcb_configure_window(mConn, mWin, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, wh);
            if (mTop)
                xcb_configure_window(mConn, mTop, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, wh);
            cairo_xcb_surface_set_size(mWindowSurface, int(wh[0]), int(wh[1]));
            makeBackBuffer(int(wh[0]), int(wh[1]));
            xcb_flush(mConn);
        }
        setNeedsDisplay();
    }

    std::vector<uint8_t> pixels() override
    {
        return mPort ? mPort->rgbaPixels() : std::vector<uint8_t>();
    }

    cg::Point mouseLocation() const override
    {
        xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(mConn, xcb_query_pointer(mConn, mScreen->root), nullptr);
        if (!r)
            return {};
        const cg::Point p { double(r->root_x), double(mScreen->height_in_pixels) - r->root_y };
        free(r);
        return p;
    }

    uint32_t currentModifierFlags() const override
    {
        xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(mConn, xcb_query_pointer(mConn, mScreen->root), nullptr);
        if (!r)
            return mModifierFlags;
        const uint32_t flags = x11::modifierFlags(r->mask);
        free(r);
        return flags;
    }

    void setCursor(const Cursor* cursor) override
    {
        if (mWin)
            applyCursor(cursor);
    }

    void processPendingEvents() override
    {
        xcb_flush(mConn);
        while (xcb_generic_event_t* e = xcb_poll_for_event(mConn)) {
            handle(e);
            free(e);
        }
        if (broken())
            lostConnection();
        else
            xcb_flush(mConn);
    }

    /** Whether a view of this process has its window in the top-level window w. */
    xcb_window_t topLevel() const { return mTopLevel; }

    /** A mouse-down in another view of the editor: this view's monitor sees it when it shares the top-level
        window. */
    void otherViewPressed(xcb_window_t top, const Event& event)
    {
        if (mWin && top == mTopLevel && mDelegate)
            mDelegate->mouseDownInWindowOutsideView(*this, event);
    }

protected:
    void drawNow(std::vector<cg::Rect> rects) override
    {
        if (!mPort || !mWin)
            return;
        drawInto(*mPort, rects);
        cairo_surface_flush(mBackBuffer);
        cairo_t* cr = cairo_create(mWindowSurface);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, mBackBuffer, 0, 0);
        for (const cg::Rect& r : rects) // bottom-left rectangles to the window's top-left space
            cairo_rectangle(cr, r.x, mHeight - (r.y + r.h), r.w, r.h);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(mWindowSurface);
        xcb_flush(mConn);
    }

    void damageAdded() override
    {
        if (mWin && mTimer)
            mTimer->setNextFire(RunLoop::now());
    }

private:
    bool broken() const { return xcb_connection_has_error(mConn) != 0; }

    static void onReadable(RunLoopSource&, int, short, void* context)
    {
        static_cast<X11HostView*>(context)->processPendingEvents();
    }

    static void onTimer(RunLoopTimer& timer, void* context)
    {
        auto* self = static_cast<X11HostView*>(context);
        timer.setNextFire(RunLoop::now() + kFarFuture);
        self->processPendingEvents(); // events read into xcb's queue by a reply elsewhere
        self->displayIfNeeded();
    }

    void setUpKeyboard()
    {
        uint8_t eventBase = 0;
        if (!xkb_x11_setup_xkb_extension(mConn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase, nullptr))
            return;
        mXkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        mKeyboard = xkb_x11_get_core_keyboard_device_id(mConn);
        if (!mXkb || mKeyboard < 0)
            return;
        // The layout can change while the editor is open (the user switches it, a tool remaps keys): the
        // server tells, and the keymap is read again.
        mXkbEventBase = eventBase;
        const uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS
            | XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS
            | XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
        xcb_xkb_select_events_details_t details {};
        details.affectNewKeyboard = details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
        xcb_xkb_select_events_aux(mConn, XCB_XKB_ID_USE_CORE_KBD,
            XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY, 0, 0, mapParts, mapParts, &details);
        readKeymap();
        mCompose = std::make_unique<x11::Compose>(mXkb, x11::composeLocale());
    }

    void freeKeymap()
    {
        if (mXkbState)
            xkb_state_unref(mXkbState);
        if (mXkbPlainState)
            xkb_state_unref(mXkbPlainState);
        if (mKeymap)
            xkb_keymap_unref(mKeymap);
        mXkbState = mXkbPlainState = nullptr;
        mKeymap = nullptr;
    }

    /** The server's keymap now (the one before stays when it cannot be read; without any, keys are not read).
        A sequence under way ends with the old one. */
    void readKeymap()
    {
        resetCompose();
        xkb_keymap* keymap = xkb_x11_keymap_new_from_device(mXkb, mConn, mKeyboard, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!keymap)
            return;
        freeKeymap();
        mKeymap = keymap;
        mXkbState = xkb_state_new(mKeymap);
        mXkbPlainState = xkb_state_new(mKeymap);
    }

    void xkbEvent(const xcb_generic_event_t& ev)
    {
        // Every XKB event has its kind in the second byte and its device in the ninth.
        const auto& any = reinterpret_cast<const xcb_xkb_map_notify_event_t&>(ev);
        if (any.xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY) { // another device may be the core keyboard now
            if (const int32_t device = xkb_x11_get_core_keyboard_device_id(mConn); device >= 0)
                mKeyboard = device;
            readKeymap();
        } else if (any.xkbType == XCB_XKB_MAP_NOTIFY && any.deviceID == mKeyboard)
            readKeymap();
    }

    bool composing() const override { return mComposeKept && mCompose && mCompose->composing(); }

    void resetCompose()
    {
        if (mCompose)
            mCompose->reset();
        mComposeKept = false;
    }

    void makeBackBuffer(int w, int h)
    {
        mPort.reset();
        if (mBackBuffer)
            cairo_surface_destroy(mBackBuffer);
        mBackBuffer = cairo_surface_create_similar(mWindowSurface, CAIRO_CONTENT_COLOR, w, h);
        mPort = std::make_unique<cg::CairoPort>(mBackBuffer, w, h, sRGBColorSpace());
    }

    void readScreen()
    {
        const double sw = mScreen->width_in_pixels, sh = mScreen->height_in_pixels;
        mScreenInfo.frame = { 0, 0, sw, sh };
        mScreenInfo.visibleFrame = mScreenInfo.frame;
        if (!mWorkArea)
            return;
        xcb_get_property_reply_t* r = xcb_get_property_reply(mConn,
            xcb_get_property(mConn, 0, mScreen->root, mWorkArea, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 16) {
            const uint32_t* a = static_cast<const uint32_t*>(xcb_get_property_value(r));
            mScreenInfo.visibleFrame = { double(a[0]), sh - (double(a[1]) + a[3]), double(a[2]), double(a[3]) };
        }
        free(r);
    }

    void destroyTop()
    {
        if (mTop)
            xcb_destroy_window(mConn, mTop);
        mTop = 0;
    }

    // Lets go of the window; destroys it unless the server already has.
    void releaseWindow(bool destroy)
    {
        mPort.reset();
        if (mBackBuffer)
            cairo_surface_destroy(mBackBuffer);
        mBackBuffer = nullptr;
        if (mWindowSurface) {
            cairo_surface_finish(mWindowSurface);
            cairo_surface_destroy(mWindowSurface);
        }
        mWindowSurface = nullptr;
        if (destroy && !broken()) {
            xcb_destroy_window(mConn, mWin);
            destroyTop();
            xcb_flush(mConn);
        }
        mWin = mTop = mTopLevel = mParent = mHostParent = 0;
        mPassedOnKeys.clear();
        resetCompose();
        mKey = mHoldsFocus = mEmbedderFocus = false;
        mShownCursor = XCB_CURSOR_NONE;
    }

    void lostConnection()
    {
        if (mSource) {
            mLoop->removeSource(*mSource, RunLoopMode::Common);
            mSource.reset();
        }
        if (!mWin)
            return;
        std::fprintf(stderr, "X11 host view: the display connection was lost\n");
        windowWentAway();
    }

    // The window is gone without us (the host destroyed its window, the server went): the view leaves it.
    void windowWentAway()
    {
        losePress();
        if (mDelegate)
            mDelegate->viewWillMoveToWindow(*this, false);
        releaseWindow(false);
        if (mDelegate)
            mDelegate->viewDidMoveToWindow(*this);
    }

    // Cursors ------------------------------------------------------------------------------------------

    xcb_cursor_t themeCursor(const std::string& name)
    {
        auto it = mThemeCursors.find(name);
        if (it != mThemeCursors.end())
            return it->second;
        const xcb_cursor_t id = mCursorContext ? xcb_cursor_load_cursor(mCursorContext, name.c_str()) : xcb_cursor_t(XCB_CURSOR_NONE);
        mThemeCursors[name] = id;
        return id;
    }

    // An ARGB cursor of the image at its size in points (nearest pixel), premultiplied BGRA as RENDER takes it.
    xcb_cursor_t imageCursor(const Cursor& cursor)
    {
        const cg::Image& image = *cursor.image();
        const int w = std::max(1, int(std::lround(cursor.width()))), h = std::max(1, int(std::lround(cursor.height())));
        const xcb_render_query_pict_formats_reply_t* formats = xcb_render_util_query_formats(mConn);
        const xcb_render_pictforminfo_t* argb
            = formats ? xcb_render_util_find_standard_format(formats, XCB_PICT_STANDARD_ARGB_32) : nullptr;
        if (!argb || w > 256 || h > 256)
            return XCB_CURSOR_NONE;
        std::vector<uint8_t> bgra(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int sx = std::min(image.width() - 1, x * image.width() / w);
                const int sy = std::min(image.height() - 1, y * image.height() / h);
                const uint8_t* s = image.pixels() + (size_t(sy) * image.width() + sx) * 4;
                uint8_t* d = &bgra[(size_t(y) * w + x) * 4];
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = image.hasAlpha() ? s[3] : 255;
            }
        const xcb_pixmap_t pixmap = xcb_generate_id(mConn);
        xcb_create_pixmap(mConn, 32, pixmap, mScreen->root, uint16_t(w), uint16_t(h));
        const xcb_gcontext_t gc = xcb_generate_id(mConn);
        xcb_create_gc(mConn, gc, pixmap, 0, nullptr);
        xcb_put_image(mConn, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(w), uint16_t(h), 0, 0, 0, 32,
            uint32_t(bgra.size()), bgra.data());
        const xcb_render_picture_t picture = xcb_generate_id(mConn);
        xcb_render_create_picture(mConn, picture, pixmap, argb->id, 0, nullptr);
        const xcb_cursor_t id = xcb_generate_id(mConn);
        const auto clampSpot = [](double v, int size) { return uint16_t(std::clamp(int(std::lround(v)), 0, size - 1)); };
        xcb_render_create_cursor(mConn, id, picture, clampSpot(cursor.hotSpot().x, w), clampSpot(cursor.hotSpot().y, h));
        xcb_render_free_picture(mConn, picture);
        xcb_free_gc(mConn, gc);
        xcb_free_pixmap(mConn, pixmap);
        return id;
    }

    void applyCursor(const Cursor* cursor)
    {
        if (!mWin || broken())
            return;
        xcb_cursor_t id = XCB_CURSOR_NONE;
        const xcb_cursor_t oldCustom = mCustomCursor;
        mCustomCursor = XCB_CURSOR_NONE;
        if (!cursor)
            id = themeCursor("left_ptr");
        else if (cursor->isSystem())
            id = themeCursor(cursor->themeName());
        else
            id = mCustomCursor = imageCursor(*cursor);
        if (id != mShownCursor) {
            xcb_change_window_attributes(mConn, mWin, XCB_CW_CURSOR, &id);
            mShownCursor = id;
        }
        if (oldCustom != XCB_CURSOR_NONE)
            xcb_free_cursor(mConn, oldCustom);
        xcb_flush(mConn);
    }

    void freeCursors()
    {
        if (broken())
            return;
        for (const auto& [name, id] : mThemeCursors)
            if (id != XCB_CURSOR_NONE)
                xcb_free_cursor(mConn, id);
        if (mCustomCursor != XCB_CURSOR_NONE)
            xcb_free_cursor(mConn, mCustomCursor);
        mThemeCursors.clear();
        mCustomCursor = XCB_CURSOR_NONE;
    }

    // Events -------------------------------------------------------------------------------------------

    Event pointerEvent(EventType type, int16_t x, int16_t y, uint16_t state, xcb_timestamp_t time)
    {
        Event e;
        e.type = type;
        e.location = { double(x), mHeight - y };
        e.locationInWindow = { e.location.x + mFrameInWindow.x, e.location.y + mFrameInWindow.y };
        e.modifierFlags = x11::modifierFlags(state);
        e.timestamp = time / 1000.0;
        return e;
    }

    void buttonPress(const xcb_button_press_event_t& b)
    {
        if (b.event == mTop && b.event != mWin) { // the own top-level window outside the view
            Event e = pointerEvent(EventType::LeftMouseDown, b.event_x, b.event_y, b.state, b.time);
            e.type = b.detail == 1 ? EventType::LeftMouseDown
                : b.detail == 3    ? EventType::RightMouseDown
                                   : EventType::OtherMouseDown;
            if (mDelegate)
                mDelegate->mouseDownInWindowOutsideView(*this, e);
            return;
        }
        if (b.event != mWin)
            return;
        Event e = pointerEvent(EventType::ScrollWheel, b.event_x, b.event_y, b.state, b.time);
        if (x11::wheelDelta(b.detail, e.deltaX, e.deltaY)) {
            dispatch(e);
            return;
        }
        e.type = b.detail == 1 ? EventType::LeftMouseDown
            : b.detail == 3    ? EventType::RightMouseDown
                               : EventType::OtherMouseDown;
        e.buttonNumber = b.detail == 1 ? 0 : b.detail == 3 ? 1 : b.detail == 2 ? 2 : b.detail - 5;
        e.clickCount = mClicks.press(e.buttonNumber, e.location, e.timestamp);
        resetCompose(); // a click elsewhere in a field or out of it leaves the sequence unfinished, as editors do
        takeKeyboard(focusTime(b.response_type, b.time));
        for (HostView* other : liveHostViews())
            if (other != this && other->backend() == Backend::X11)
                static_cast<X11HostView*>(other)->otherViewPressed(mTopLevel, e);
        dispatch(e);
    }

    void buttonRelease(const xcb_button_release_event_t& b)
    {
        if (b.event != mWin || (b.detail >= 4 && b.detail <= 7))
            return;
        Event e = pointerEvent(EventType::LeftMouseUp, b.event_x, b.event_y, b.state, b.time);
        e.type = b.detail == 1 ? EventType::LeftMouseUp : b.detail == 3 ? EventType::RightMouseUp : EventType::OtherMouseUp;
        e.buttonNumber = b.detail == 1 ? 0 : b.detail == 3 ? 1 : b.detail == 2 ? 2 : b.detail - 5;
        e.clickCount = mClicks.count;
        dispatch(e);
    }

    /** Whether the view's window can be seen: it and every window above it are mapped. */
    bool viewable() const
    {
        xcb_get_window_attributes_reply_t* a
            = xcb_get_window_attributes_reply(mConn, xcb_get_window_attributes(mConn, mWin), nullptr);
        const bool seen = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return seen;
    }

    /** Whether a pointer event's button state shows every button of the view's presses up: their releases
        went to another window (the view's was unmapped or hidden meanwhile) and will not come. */
    bool releaseWentElsewhere(uint16_t state) const
    {
        const uint32_t pressed = pressedButtons();
        const uint16_t held = ((pressed & 1u) ? XCB_BUTTON_MASK_1 : 0) | ((pressed & 2u) ? XCB_BUTTON_MASK_3 : 0)
            | ((pressed & 4u) ? XCB_BUTTON_MASK_2 : 0);
        return held && !(state & held);
    }

    void motion(const xcb_motion_notify_event_t& m)
    {
        if (m.event != mWin)
            return;
        if (releaseWentElsewhere(m.state))
            losePress();
        const EventType type = (m.state & XCB_BUTTON_MASK_1) ? EventType::LeftMouseDragged
            : (m.state & XCB_BUTTON_MASK_3)                  ? EventType::RightMouseDragged
                                                             : EventType::MouseMoved;
        dispatch(pointerEvent(type, m.event_x, m.event_y, m.state, m.time));
    }

    /** A key press's step in the compose sequence. A chord with Control (Command) is no text: it ends any
        sequence and stands as it is. */
    x11::Compose::Step compose(xkb_keysym_t sym, uint16_t state)
    {
        if (!mCompose || !mCompose->available())
            return x11::Compose::Step::Plain;
        if (state & XCB_MOD_MASK_CONTROL) {
            if (!x11::isModifierKey(sym))
                resetCompose();
            return x11::Compose::Step::Plain;
        }
        return mCompose->feed(sym);
    }

    void key(const xcb_key_press_event_t& k, bool down)
    {
        if (k.event != mWin || !mXkbState)
            return;
        // A host window may hand the keys it is sent to its child (Ardour's VST 3 window does): the copy of a
        // key passed on is neither a new key for the editor nor passed on again, or one press would go round
        // without end. A client's key without a time cannot be told from such a copy: it was the sender's
        // to begin with and does not go back.
        if (cameBack(k, down))
            return;
        const bool mayPassOn = k.time != XCB_CURRENT_TIME || !(k.response_type & 0x80);
        xkb_state_update_mask(mXkbState, k.state & 0xff, 0, 0, 0, 0, (k.state >> 13) & 3);
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(mXkbState, k.detail);
        const xkb_keysym_t plain = xkb_state_key_get_one_sym(mXkbPlainState, k.detail);
        char text[16] = {}, plainText[16] = {};
        xkb_keysym_to_utf8(sym, text, sizeof text);
        xkb_keysym_to_utf8(plain, plainText, sizeof plainText);
        Event e = pointerEvent(down ? EventType::KeyDown : EventType::KeyUp, k.event_x, k.event_y, k.state, k.time);
        e.keyCode = x11::keyCodeForKeysym(sym);
        e.characters = x11::charactersForKey(sym, text);
        e.charactersIgnoringModifiers = x11::charactersForKey(plain, plainText);
        bool startsSequence = false;
        if (down) {
            switch (compose(sym, k.state)) {
            case x11::Compose::Step::Plain: break;
            case x11::Compose::Step::Composing:
                if (mComposeKept)
                    return; // a key inside a sequence the editor holds: nothing to show yet
                startsSequence = true;
                e.characters.clear();
                break;
            case x11::Compose::Step::Composed:
                e.characters = mCompose->text();
                e.keyCode = x11::keyCodeForKeysym(mCompose->keysym());
                e.composed = true;
                mComposeKept = false;
                break;
            case x11::Compose::Step::Cancelled:
                if (mComposeKept) {
                    mComposeKept = false;
                    return; // the table has no such sequence: it ends, and its last key with it
                }
                break;
            }
        }
        const bool used = dispatch(e);
        // A dead or compose key is the first of a sequence; whoever takes it takes the sequence. The editor
        // holds it while an entry or a dialog keeps the keyboard, and the next keys show nothing until it is
        // complete; a dead key the editor does not use goes on to the host, and the sequence is the host's.
        if (startsSequence) {
            mComposeKept = used;
            if (!used)
                mCompose->reset();
        }
        // A key the editor did not use is the host's (its transport and undo shortcuts): the host's window
        // gets the press, and the release of a key whose press it got. While an entry or a dialog is up the
        // editor keeps every key (dispatch answers used): none moves the focus or acts as a host shortcut.
        if (down) {
            mPassedOnKeys.erase(k.detail); // a release the host got straight from the keyboard is not awaited
            const xcb_window_t listener = !used && mayPassOn ? keyListener() : 0;
            if (listener) {
                mPassedOnKeys[k.detail] = listener;
                if (mHoldsFocus && !x11::isModifierKey(sym))
                    giveFocusToHost(focusTime(k.response_type, k.time));
                passOn(k, listener, XCB_EVENT_MASK_KEY_PRESS);
            }
        } else if (const auto passed = mPassedOnKeys.find(k.detail); passed != mPassedOnKeys.end()) {
            const xcb_window_t listener = passed->second;
            mPassedOnKeys.erase(passed);
            passOn(k, listener, XCB_EVENT_MASK_KEY_RELEASE);
        }
    }

    /** The host's window that hears its shortcuts: the window the view is in when a client listens to keys
        on it, else the nearest window above it that one does (a host may put the editor into a bare window
        of its own inside the window whose shortcuts it runs, and a key sent to the bare one is lost). The
        host's window itself when none does; 0 without one (an own top-level window). */
    xcb_window_t keyListener() const
    {
        const xcb_window_t listener = findUpwards(mConn, mHostParent, [this](xcb_window_t w) {
            xcb_get_window_attributes_reply_t* a
                = xcb_get_window_attributes_reply(mConn, xcb_get_window_attributes(mConn, w), nullptr);
            const bool listens = a && (a->all_event_masks & XCB_EVENT_MASK_KEY_PRESS);
            free(a);
            return listens;
        });
        return listener ? listener : mHostParent;
    }

    /** The host's top-level window the view is in: the nearest window above it that a window manager
        manages (it carries "WM_STATE"; above it is the manager's frame), else the child of the root. */
    xcb_window_t hostTopLevel() const
    {
        xcb_window_t top = 0;
        const xcb_window_t managed = findUpwards(mConn, mHostParent, [this](xcb_window_t w) {
            xcb_get_property_reply_t* p = xcb_get_property_reply(
                mConn, xcb_get_property(mConn, 0, w, mWmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
            const bool hasState = p && p->type != XCB_ATOM_NONE;
            free(p);
            return hasState;
        }, &top);
        return managed ? managed : top;
    }

    /** A click in the editor gives it the keyboard, whatever the host does with its own focus: the next keys
        reach the editor wherever the pointer is. Many host windows do not hand the focus to a window inside
        them (Ardour's VST 3 window keeps it on itself; keys then reach the editor only while the pointer is
        over it), and an embedder's word that the editor has the keys is no focus of the server's. So the
        server is asked where the focus is rather than trusting what the view last heard, which may be an
        embedder's message or lag behind a change still on its way. The request carries the click's time: a
        focus change the host or the user made after the click stays. */
    void takeKeyboard(xcb_timestamp_t time)
    {
        if (!mWin)
            return;
        xcb_get_input_focus_reply_t* f = xcb_get_input_focus_reply(mConn, xcb_get_input_focus(mConn), nullptr);
        const bool holds = f && f->focus == mWin;
        free(f);
        if (holds) { // a hand-over of ours the server did not make leaves the focus here
            mHoldsFocus = true;
            setKey(true);
            return;
        }
        xcb_set_input_focus(mConn, XCB_INPUT_FOCUS_PARENT, mWin, time);
        xcb_flush(mConn);
    }

    /** The time a focus request made for an event carries: the event's, when the server made the event, so a
        later change of the focus is not undone by an older act; the current time for a client's copy, whose
        time may be anything (one ahead of the server's clock would leave the focus where it is). */
    static xcb_timestamp_t focusTime(uint8_t responseType, xcb_timestamp_t time)
    {
        return (responseType & 0x80) ? xcb_timestamp_t(XCB_CURRENT_TIME) : time;
    }

    /** Hands the keyboard focus back to the host's top-level window, before a key the editor did not use goes
        on: a host runs its window's shortcuts only while that window is active, and a Qt host does not count
        it active while the focus is in the editor's window inside it. The next keys are the host's until a
        click in the editor takes the focus back. time: as focusTime() gives it for the event behind the move. */
    void giveFocusToHost(xcb_timestamp_t time)
    {
        if (const xcb_window_t top = hostTopLevel())
            xcb_set_input_focus(mConn, XCB_INPUT_FOCUS_PARENT, top, time);
    }

    /** Whether a key event is a host's copy of one the view passed on (sent by a client, with the key, the
        time and the kind of one of the last passed on). */
    bool cameBack(const xcb_key_press_event_t& k, bool down) const
    {
        if (!(k.response_type & 0x80))
            return false; // from the keyboard
        for (const PassedOn& p : mPassedOn)
            if (p.used && p.down == down && p.code == k.detail && p.time == k.time)
                return true;
        return false;
    }

    /** Sends a key event of the view on to a host window, its position in that window's coordinates. */
    void passOn(const xcb_key_press_event_t& k, xcb_window_t to, uint32_t mask)
    {
        mPassedOn[mNextPassedOn] = { true, mask == XCB_EVENT_MASK_KEY_PRESS, k.detail, k.time };
        mNextPassedOn = (mNextPassedOn + 1) % mPassedOn.size();
        xcb_key_press_event_t e = k;
        e.response_type = k.response_type & 0x7f;
        e.event = to;
        e.child = mWin;
        if (to != mHostParent) {
            xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
                mConn, xcb_translate_coordinates(mConn, mWin, to, k.event_x, k.event_y), nullptr);
            if (at) {
                e.event_x = at->dst_x;
                e.event_y = at->dst_y;
                free(at);
            }
        }
        // (In the host's own window the view sits at its origin: the position stays as it is.)
        xcb_send_event(mConn, 0, to, mask, reinterpret_cast<const char*>(&e));
        xcb_flush(mConn);
    }

    void setKey(bool key)
    {
        if (key == mKey)
            return;
        mKey = key;
        tellKeyChange(key);
    }

    /** The time the server stamped an event with, for the kinds that carry one. */
    static std::optional<xcb_timestamp_t> serverTimeOf(const xcb_generic_event_t& ev)
    {
        switch (ev.response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: return reinterpret_cast<const xcb_key_press_event_t&>(ev).time; // one layout
        case XCB_PROPERTY_NOTIFY: return reinterpret_cast<const xcb_property_notify_event_t&>(ev).time;
        default: return std::nullopt;
        }
    }

    /** A property change of the view's window comes back stamped with the server's time: the server's clock
        is learnt whether or not the user moves the pointer over the view, and learnt anew after each key or
        click that came (a client's copy, maybe, whose time teaches nothing). */
    void askServerTime()
    {
        if (mWin)
            xcb_change_property(mConn, XCB_PROP_MODE_APPEND, mWin, mClockAtom, XCB_ATOM_STRING, 8, 0, nullptr);
    }

    void handle(xcb_generic_event_t* ev)
    {
        // What the server stamped itself (not a client's copy, stamped with whatever time its sender chose)
        // tells how its clock lies against the key clock: a key's copy read late is paired by when it was
        // pressed.
        if (!(ev->response_type & 0x80))
            if (const std::optional<xcb_timestamp_t> time = serverTimeOf(*ev))
                mEventClock.read(*time / 1000.0, keyClockNow());
        switch (ev->response_type & 0x7f) {
        case XCB_EXPOSE: {
            const auto& x = *reinterpret_cast<xcb_expose_event_t*>(ev);
            if (x.window == mWin)
                setNeedsDisplayInRect({ double(x.x), mHeight - (x.y + x.height), double(x.width), double(x.height) });
            break;
        }
        case XCB_BUTTON_PRESS:
            buttonPress(*reinterpret_cast<xcb_button_press_event_t*>(ev));
            askServerTime();
            break;
        case XCB_BUTTON_RELEASE: buttonRelease(*reinterpret_cast<xcb_button_release_event_t*>(ev)); break;
        case XCB_MOTION_NOTIFY: motion(*reinterpret_cast<xcb_motion_notify_event_t*>(ev)); break;
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            const auto& c = *reinterpret_cast<xcb_enter_notify_event_t*>(ev);
            if (c.event != mWin)
                break;
            // A grab's start or end while a press is under way: the press's own (implicit) grab is gone, another
            // client holds the pointer, and the release will not come here.
            if (c.mode == XCB_NOTIFY_MODE_GRAB || c.mode == XCB_NOTIFY_MODE_UNGRAB || releaseWentElsewhere(c.state))
                losePress();
            if (c.detail == XCB_NOTIFY_DETAIL_INFERIOR)
                break;
            const bool enter = (ev->response_type & 0x7f) == XCB_ENTER_NOTIFY;
            dispatch(pointerEvent(enter ? EventType::MouseEntered : EventType::MouseExited, c.event_x, c.event_y,
                c.state, c.time));
            break;
        }
        case XCB_KEY_PRESS:
            key(*reinterpret_cast<xcb_key_press_event_t*>(ev), true);
            askServerTime();
            break;
        case XCB_KEY_RELEASE: key(*reinterpret_cast<xcb_key_press_event_t*>(ev), false); break;
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            const auto& f = *reinterpret_cast<xcb_focus_in_event_t*>(ev);
            // The focus leaves during a press: the host grabbed the keyboard (its menu, a modal loop), which takes
            // the press along, or the host hid its window with the view in it (the focus goes when the view can no
            // longer be seen, and the press's grab with it).
            if (f.event == mWin && (ev->response_type & 0x7f) == XCB_FOCUS_OUT && pressedButtons()
                && (f.mode == XCB_NOTIFY_MODE_GRAB || !viewable()))
                losePress();
            if (f.event != mWin || f.detail == XCB_NOTIFY_DETAIL_POINTER || f.mode == XCB_NOTIFY_MODE_GRAB
                || f.mode == XCB_NOTIFY_MODE_UNGRAB)
                break;
            const bool in = (ev->response_type & 0x7f) == XCB_FOCUS_IN;
            if (!in && f.detail == XCB_NOTIFY_DETAIL_INFERIOR)
                break;
            mHoldsFocus = in;
            if (!in)
                resetCompose(); // a sequence begun here does not go on in another window
            setKey(mHoldsFocus || mEmbedderFocus);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto& u = *reinterpret_cast<xcb_unmap_notify_event_t*>(ev);
            if (u.window == mWin || (mTop && u.window == mTop)) // hidden: a release will not reach the window
                losePress();
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& c = *reinterpret_cast<xcb_configure_notify_event_t*>(ev);
            if (c.window == mWin && mTopLevel != mWin)
                mFrameInWindow = frameInWindow();
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto& d = *reinterpret_cast<xcb_destroy_notify_event_t*>(ev);
            if (d.window == mWin && mWin) // the host destroyed its window with ours in it
                windowWentAway();
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto& m = *reinterpret_cast<xcb_client_message_event_t*>(ev);
            if (m.window == mTop && m.type == mWmProtocols && m.data.data32[0] == mWmDelete)
                detach(); // closing the own top-level window takes the view out of it
            else if (m.window == mWin && m.type == mXembed && (m.data.data32[1] == 4 || m.data.data32[1] == 5)) {
                // XEMBED_FOCUS_IN, XEMBED_FOCUS_OUT. An embedder that takes its keys elsewhere takes them from
                // the editor, also while the view holds the server's focus after a click in it: a sequence under
                // way ends, and the server's focus goes back to the host's window, where the embedder hears keys.
                mEmbedderFocus = m.data.data32[1] == 4;
                if (!mEmbedderFocus) {
                    resetCompose();
                    if (mHoldsFocus) {
                        giveFocusToHost(XCB_CURRENT_TIME); // a client's message may carry any time
                        xcb_flush(mConn);
                        mHoldsFocus = false;
                    }
                }
                setKey(mHoldsFocus || mEmbedderFocus);
            }
            break;
        }
        default:
            if (mXkbEventBase && (ev->response_type & 0x7f) == mXkbEventBase)
                xkbEvent(*ev);
            break;
        }
    }

    xcb_connection_t* mConn;
    RunLoop* mLoop;
    xcb_screen_t* mScreen = nullptr;
    xcb_visualtype_t* mVisual = nullptr;
    xcb_window_t mWin = 0;
    xcb_window_t mTop = 0; // own top-level window, when no parent was given
    xcb_window_t mParent = 0; // the window the view's window is a child of
    xcb_window_t mHostParent = 0; // the host's window the view is a child of (0 in an own top-level window)
    std::map<uint8_t, xcb_window_t> mPassedOnKeys; // key codes whose press went on to the host, and where
    struct PassedOn {
        bool used = false;
        bool down = false;
        xcb_keycode_t code = 0;
        xcb_timestamp_t time = 0;
    };
    // The last key events passed on, to know a host's copies of them. Kept, not taken out when a copy comes:
    // a host may hand one back more than once. A keyboard's events differ in their times; the copies keep it.
    std::array<PassedOn, 16> mPassedOn {};
    size_t mNextPassedOn = 0;
    xcb_window_t mTopLevel = 0; // the child of the root the view is in
    cg::Rect mFrameInWindow;
    xcb_atom_t mWmProtocols = 0, mWmDelete = 0, mXembedInfo = 0, mXembed = 0, mWorkArea = 0, mWmState = 0;
    xcb_atom_t mClockAtom = 0; // appended to with nothing, only for the time of its PropertyNotify
    cairo_device_t* mDevice = nullptr; // cairo's state for the connection, finished before it closes
    cairo_surface_t* mWindowSurface = nullptr;
    cairo_surface_t* mBackBuffer = nullptr;
    std::unique_ptr<cg::CairoPort> mPort;
    std::unique_ptr<RunLoopSource> mSource;
    std::unique_ptr<RunLoopObserver> mQueued;
    std::unique_ptr<RunLoopTimer> mTimer;
    xkb_context* mXkb = nullptr;
    xkb_keymap* mKeymap = nullptr;
    xkb_state* mXkbState = nullptr;
    xkb_state* mXkbPlainState = nullptr;
    int32_t mKeyboard = -1; // the core keyboard's XKB device
    uint8_t mXkbEventBase = 0; // the first XKB event code; 0 without the extension
    std::unique_ptr<x11::Compose> mCompose; // the dead-key and compose sequence of the view's keyboard
    bool mComposeKept = false; // the editor took the first key of the sequence under way
    xcb_cursor_context_t* mCursorContext = nullptr;
    std::map<std::string, xcb_cursor_t> mThemeCursors;
    xcb_cursor_t mCustomCursor = XCB_CURSOR_NONE;
    xcb_cursor_t mShownCursor = XCB_CURSOR_NONE;
    Screen mScreenInfo;
    ClickCounter mClicks;
    bool mKey = false;
    bool mHoldsFocus = false; // the server's keyboard focus is in the view's window (not an embedder's XEmbed word)
    bool mEmbedderFocus = false; // an XEmbed embedder said the view has its keys
};

std::unique_ptr<HostView> createX11HostView(double width, double height)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    return std::make_unique<X11HostView>(c, width, height);
}

double x11RandRRefreshRate()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return 0;
    }
    double rate = 0;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_randr_get_screen_resources_current_reply_t* res = (ext && ext->present)
        ? xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, screen->root), nullptr)
        : nullptr;
    if (res) {
        const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(res);
        const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(res);
        const int crtcCount = xcb_randr_get_screen_resources_current_crtcs_length(res);
        const int modeCount = xcb_randr_get_screen_resources_current_modes_length(res);
        for (int i = 0; i < crtcCount && rate == 0; ++i) {
            xcb_randr_get_crtc_info_reply_t* crtc = xcb_randr_get_crtc_info_reply(
                c, xcb_randr_get_crtc_info(c, crtcs[i], res->config_timestamp), nullptr);
            if (crtc && crtc->mode != XCB_NONE)
                for (int m = 0; m < modeCount; ++m)
                    if (modes[m].id == crtc->mode && modes[m].htotal && modes[m].vtotal)
                        rate = double(modes[m].dot_clock) / (double(modes[m].htotal) * modes[m].vtotal);
            free(crtc);
        }
        free(res);
    }
    xcb_disconnect(c);
    return rate;
}

} // namespace platform
