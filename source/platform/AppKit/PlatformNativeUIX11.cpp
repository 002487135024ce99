#include "PlatformNativeUI.h"

#include "PlatformDrawnText.h"
#include "PlatformRunLoop.h"
#include "PlatformX11Support.h"

#include <cairo-xcb.h>
#include <xcb/xcb.h>

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

xcb_visualtype_t* visualOf(xcb_screen_t* screen, xcb_visualid_t id)
{
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == id)
                return v.data;
    return nullptr;
}

/** The window an input or expose event is for; 0 for other events. */
xcb_window_t windowOf(xcb_generic_event_t* event)
{
    switch (event->response_type & 0x7f) {
    case XCB_EXPOSE: return reinterpret_cast<xcb_expose_event_t*>(event)->window;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: return reinterpret_cast<xcb_button_press_event_t*>(event)->event;
    case XCB_MOTION_NOTIFY: return reinterpret_cast<xcb_motion_notify_event_t*>(event)->event;
    default: return 0;
    }
}

/** What the field or panel the port shows is. */
enum class TextKind { None, Field, Panel };

struct Row {
    std::shared_ptr<MenuItem> item;
    double top = 0;
    double height = 0;
};

/** One open menu: the root or a submenu shown beside its entry. */
struct Level {
    std::shared_ptr<Menu> menu;
    std::vector<Row> rows;
    double width = 0;
    double height = 0;
    int x = 0;
    int y = 0;
    xcb_window_t window = 0;
    cairo_surface_t* surface = nullptr;
    int highlight = 0;
};

class X11Port final : public X11NativeUI {
public:
    explicit X11Port(xcb_connection_t* c) : mConn(c)
    {
        mScreen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        mVisual = visualOf(mScreen, mScreen->root_visual);
    }
    ~X11Port() override
    {
        closeText();
        xcb_disconnect(mConn);
    }

    uint32_t textWindow() const override { return mTextWindow; }

    void showTextField(HostView& view, TextField& field, cg::Rect frame, const FieldStyle& style,
        std::function<void(int tag)> action) override
    {
        closeText();
        if (!openTextWindow(view, frame, true))
            return;
        mTextKind = TextKind::Field;
        mText = &field;
        mField = &field;
        mStyle = style;
        mScroll = 0;
        mAction = std::move(action);
        field.setFirstResponder(true);
        drawText();
    }

    void showPanel(HostView& view, const PanelLayout& layout, TextEditing* text, std::function<void(int tag)> action) override
    {
        closeText();
        // The layout is in points: the window covers its box at the scale.
        mPanelScale = mScale;
        const cg::Rect& b = layout.box;
        if (!openTextWindow(view, { b.x * mPanelScale, b.y * mPanelScale, b.w * mPanelScale, b.h * mPanelScale }, false))
            return;
        mTextKind = TextKind::Panel;
        mPanel = layout;
        mPanelState = {};
        mText = text;
        mField = dynamic_cast<TextField*>(text);
        mAction = std::move(action);
        mTextView = dynamic_cast<TextView*>(text);
        if (mTextView) {
            mTextView->selectNextKeyView = [this] { moveFocus(true); };
            mTextView->selectPreviousKeyView = [this] { moveFocus(false); };
        }
        // The field or text view starts with the key focus.
        for (size_t i = 0; i < mPanel.controls.size(); ++i)
            if (mPanel.controls[i].kind == PanelControl::Kind::Field || mPanel.controls[i].kind == PanelControl::Kind::TextView) {
                focus(int(i));
                break;
            }
        drawText();
    }

    void closeText() override
    {
        if (mTextSource) {
            mTextLoop->removeSource(*mTextSource, RunLoopMode::Common);
            mTextSource.reset();
        }
        mTextQueued.reset();
        if (mTextView) {
            mTextView->selectNextKeyView = nullptr;
            mTextView->selectPreviousKeyView = nullptr;
        }
        if (mTextSurface) {
            cairo_surface_finish(mTextSurface);
            cairo_surface_destroy(mTextSurface);
            mTextSurface = nullptr;
        }
        if (mTextWindow && !xcb_connection_has_error(mConn)) {
            xcb_destroy_window(mConn, mTextWindow);
            xcb_flush(mConn);
        }
        mTextWindow = 0;
        mTextKind = TextKind::None;
        mText = nullptr;
        mField = nullptr;
        mTextView = nullptr;
        mAction = nullptr;
        mSelecting = false;
    }

    bool keyDown(const Event& event) override
    {
        if (mTextKind == TextKind::None || mText == nullptr || event.type != EventType::KeyDown)
            return false;
        const PanelControl* focused = mTextKind == TextKind::Panel && mPanelState.focus >= 0
            ? &mPanel.controls[size_t(mPanelState.focus)]
            : nullptr;
        if (mTextKind == TextKind::Field || (focused && focused->kind == PanelControl::Kind::Field))
            return fieldKey(event);
        if (focused && focused->kind == PanelControl::Kind::TextView) {
            const bool used = mTextView ? mTextView->keyDown(event) : mText->editingKeyDown(event);
            if (used && mTextKind != TextKind::None)
                drawText();
            return used;
        }
        if (focused && focused->kind == PanelControl::Kind::Button) {
            if (event.keyCode == kKeyCodeTab) {
                moveFocus((event.modifierFlags & kModifierShift) == 0);
                return true;
            }
            if (event.keyCode == kKeyCodeSpace || event.keyCode == kKeyCodeReturn || event.keyCode == kKeyCodeKeypadEnter) {
                send(focused->tag);
                return true;
            }
        }
        return false;
    }

    uint32_t openMenuWindow(size_t depth) const override
    {
        std::lock_guard<std::mutex> lock(mWindowsMutex);
        return depth < mWindows.size() ? mWindows[depth] : 0;
    }

    void cancelTracking() override
    {
        mCancel = true;
        if (RunLoop* loop = mLoop.load())
            loop->stop();
    }

    std::optional<cg::Rect> rowOf(int tag) const override
    {
        for (const std::unique_ptr<Level>& level : mLevels)
            for (const Row& row : level->rows)
                if (row.item->tag == tag)
                    return cg::Rect { 0, row.top, level->width, row.height };
        return std::nullopt;
    }

    int popUpMenu(HostView&, const std::shared_ptr<Menu>& menu, MenuDelegate* delegate, const MenuItem* positioned,
        cg::Point screenLocation) override
    {
        if (!menu || mVisual == nullptr)
            return 0;
        if (delegate != nullptr)
            delegate->menuWillOpen(menu); // applies the Option key before the layout
        // The menu is laid out in pixels at the scale it opens with.
        if (mMenuScale != mScale || !mFont) {
            mMenuScale = mScale;
            mFont = cg::TextFont::createWithName(kDrawnControlFont, kMenuFontSize * mMenuScale);
        }
        auto root = std::make_unique<Level>();
        root->menu = menu;
        layout(*root);
        if (root->rows.empty()) {
            if (delegate != nullptr)
                delegate->menuDidClose();
            return 0;
        }
        // Screen points have their origin at the bottom left; X at the top left.
        double x = screenLocation.x;
        double y = double(mScreen->height_in_pixels) - screenLocation.y;
        if (positioned != nullptr)
            for (const Row& row : root->rows)
                if (row.item->tag == positioned->tag)
                    y -= row.top + row.height / 2;
        root->highlight = positioned != nullptr ? positioned->tag : 0;
        mChosen = 0;
        mPressedInMenu = false;
        mDismissButton = 0;
        show(std::move(root), int(x), int(y));

        RunLoopSource source(xcb_get_file_descriptor(mConn), &X11Port::onReadable, this);
        RunLoop& loop = RunLoop::current();
        loop.addSource(source, RunLoopMode::EventTracking);
        // After the delegate's Option check (added earlier, so it runs first): a menu that changed lays out
        // anew.
        mLayouts = menu->layoutCount();
        RunLoopObserver relayout([this] {
            // Events xcb read while answering a request wait in its queue, not on the descriptor.
            drain();
            if (!mLevels.empty() && mLevels.front()->menu->layoutCount() != mLayouts)
                relayoutRoot();
            retryGrab(); // the press that opened the menu may have ended meanwhile
        });
        loop.addObserver(relayout, RunLoopMode::EventTracking);
        mTracking = true;
        mLoop = &loop;
        {
            // The menu holds the pointer and the keyboard while it is open, as the desktop's menus do, and gives
            // them back however it ends.
            const InputRelease release { *this };
            RunLoopTimer retry(RunLoop::now() + kGrabRetry, kGrabRetry, &X11Port::onGrabRetry, this);
            const GrabState state = takeInput();
            if (state == GrabState::Failed)
                mTracking = false;
            else if (state == GrabState::Waiting)
                loop.addTimer(retry, RunLoopMode::EventTracking);
            while (mTracking && !mCancel && !xcb_connection_has_error(mConn))
                loop.runFor(3600, RunLoopMode::EventTracking);
        }
        mTracking = false;
        mLoop = nullptr;
        mCancel = false;
        loop.removeSource(source, RunLoopMode::EventTracking);
        relayout.invalidate();

        closeFrom(0);
        if (delegate != nullptr)
            delegate->menuDidClose();
        return mChosen;
    }

    bool holdsInput() const override { return mHoldsInput.load(); }

private:
    /** What taking the pointer and the keyboard for the open menu came to: both held; the keyboard held and the
        pointer still in the grab of a press under way (the click that opened the menu), to be taken once its
        button is up; or refused (another program holds one of them). */
    enum class GrabState { Held, Waiting, Failed };
    /** Seconds between tries to take the pointer while a press holds it. */
    static constexpr double kGrabRetry = 0.02;

    /** Gives back the pointer and the keyboard when the menu's loop is left, whichever way. */
    struct InputRelease {
        X11Port& port;
        ~InputRelease() { port.releaseInput(); }
    };

    static void onReadable(RunLoopSource&, int, short, void* context) { static_cast<X11Port*>(context)->drain(); }

    static void onGrabRetry(RunLoopTimer& timer, void* context)
    {
        auto* self = static_cast<X11Port*>(context);
        self->retryGrab();
        if (self->mHoldsInput || !self->mTracking)
            timer.invalidate();
    }

    /** Takes the pointer that a press held when the menu opened, once it can be; closes the menu when another
        program holds it. */
    void retryGrab()
    {
        if (!mTracking || mHoldsInput || !mHoldsKeyboard)
            return;
        if (takeInput() == GrabState::Failed)
            finish(0);
    }

    /** Takes the keyboard, then the pointer, for the root menu's window: keys come to it wherever the focus is;
        pointer events come to the menus' own windows over them and to the root menu's elsewhere, in the host's
        windows and in other programs' alike, which then get none. */
    GrabState takeInput()
    {
        if (mLevels.empty() || xcb_connection_has_error(mConn))
            return GrabState::Failed;
        const xcb_window_t window = mLevels.front()->window;
        if (!mHoldsKeyboard) {
            mEscapeKeys = keycodesOf(XK_Escape);
            xcb_grab_keyboard_reply_t* k = xcb_grab_keyboard_reply(mConn,
                xcb_grab_keyboard(mConn, 0, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                nullptr);
            mHoldsKeyboard = k != nullptr && k->status == XCB_GRAB_STATUS_SUCCESS;
            std::free(k);
            if (!mHoldsKeyboard) {
                std::fprintf(stderr, "X11 menu: another program holds the keyboard; the menu closes\n");
                return GrabState::Failed;
            }
        }
        if (!mHoldsPointer) {
            const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
                | XCB_EVENT_MASK_POINTER_MOTION;
            // The buttons are asked for just before the grab (the server answers in order): a press that ends
            // between the two answers cannot be taken for another program's grab.
            const xcb_query_pointer_cookie_t buttons = xcb_query_pointer(mConn, mScreen->root);
            const xcb_grab_pointer_cookie_t grab = xcb_grab_pointer(mConn, 1, window, events, XCB_GRAB_MODE_ASYNC,
                XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
            xcb_query_pointer_reply_t* q = xcb_query_pointer_reply(mConn, buttons, nullptr);
            constexpr uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3
                | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
            const bool held = q != nullptr && (q->mask & kButtons) != 0;
            std::free(q);
            xcb_grab_pointer_reply_t* p = xcb_grab_pointer_reply(mConn, grab, nullptr);
            const int status = p != nullptr ? p->status : -1;
            std::free(p);
            if (status == XCB_GRAB_STATUS_ALREADY_GRABBED && held)
                return GrabState::Waiting;
            if (status != XCB_GRAB_STATUS_SUCCESS) {
                std::fprintf(stderr, "X11 menu: another program holds the pointer; the menu closes\n");
                return GrabState::Failed;
            }
            mHoldsPointer = true;
        }
        mHoldsInput = true;
        return GrabState::Held;
    }

    /** Ungrabs what the menu holds; once this returns the server has let go of it. */
    void releaseInput()
    {
        if ((mHoldsPointer || mHoldsKeyboard) && !xcb_connection_has_error(mConn)) {
            if (mHoldsPointer)
                xcb_ungrab_pointer(mConn, XCB_CURRENT_TIME);
            if (mHoldsKeyboard)
                xcb_ungrab_keyboard(mConn, XCB_CURRENT_TIME);
            std::free(xcb_get_input_focus_reply(mConn, xcb_get_input_focus(mConn), nullptr));
        }
        mHoldsPointer = mHoldsKeyboard = false;
        mHoldsInput = false;
    }

    /** The key codes that give the keysym on the server's keyboard, at any level. */
    std::vector<xcb_keycode_t> keycodesOf(xcb_keysym_t keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(mConn);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::vector<xcb_keycode_t> codes;
        xcb_get_keyboard_mapping_reply_t* m = xcb_get_keyboard_mapping_reply(mConn,
            xcb_get_keyboard_mapping(mConn, setup->min_keycode, uint8_t(count)), nullptr);
        if (m == nullptr)
            return codes;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(m);
        const int perCode = m->keysyms_per_keycode;
        for (int i = 0; i < count && perCode > 0; ++i)
            for (int level = 0; level < perCode; ++level)
                if (syms[i * perCode + level] == keysym) {
                    codes.push_back(xcb_keycode_t(setup->min_keycode + i));
                    break;
                }
        std::free(m);
        return codes;
    }

    void layout(Level& level) const
    {
        level.rows.clear();
        const double s = mMenuScale;
        double width = 120 * s;
        double top = 4 * s;
        for (const std::shared_ptr<MenuItem>& item : level.menu->items()) {
            if (item->hidden)
                continue;
            const double height = (item->isSeparator() ? kSeparatorHeight : kRowHeight) * s;
            level.rows.push_back({ item, top, height });
            top += height;
            if (!item->isSeparator() && mFont) {
                const double black[4] = { 0, 0, 0, 1 };
                double ascent = 0, descent = 0;
                if (cg::TextLineRef line = cg::TextLine::create(item->title(), mFont, black))
                    width = std::max(width, line->typographicBounds(&ascent, &descent) + 48 * s);
            }
        }
        level.width = std::ceil(width);
        level.height = std::ceil(top + 4 * s);
    }

    /** Maps a laid-out level at (x, y), kept on the screen, as the deepest open menu. */
    void show(std::unique_ptr<Level> level, int x, int y)
    {
        level->x = int(std::clamp(double(x), 0.0, std::max(0.0, double(mScreen->width_in_pixels) - level->width)));
        level->y = int(std::clamp(double(y), 0.0, std::max(0.0, double(mScreen->height_in_pixels) - level->height)));
        const xcb_window_t window = xcb_generate_id(mConn);
        const uint32_t values[] = { mScreen->white_pixel, 1,
            XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
                | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE
                | XCB_EVENT_MASK_STRUCTURE_NOTIFY };
        xcb_create_window(mConn, XCB_COPY_FROM_PARENT, window, mScreen->root, int16_t(level->x), int16_t(level->y),
            uint16_t(level->width), uint16_t(level->height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, mScreen->root_visual,
            XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(mConn, window);
        xcb_flush(mConn);
        level->surface = cairo_xcb_surface_create(mConn, window, mVisual, int(level->width), int(level->height));
        level->window = window;
        draw(*level);
        mLevels.push_back(std::move(level));
        std::lock_guard<std::mutex> lock(mWindowsMutex);
        mWindows.push_back(window);
    }

    /** Closes the open menus from a depth on (0: all of them). */
    void closeFrom(size_t depth)
    {
        while (mLevels.size() > depth) {
            {
                std::lock_guard<std::mutex> lock(mWindowsMutex);
                mWindows.pop_back();
            }
            Level& level = *mLevels.back();
            cairo_surface_destroy(level.surface);
            xcb_destroy_window(mConn, level.window);
            mLevels.pop_back();
        }
        xcb_flush(mConn);
    }

    /** Opens the submenu of the level's highlighted entry beside it (nothing for a disabled entry or one whose
        submenu shows nothing), to the right of the level or, without room there, to its left. */
    void openSubmenuOf(size_t depth)
    {
        const Level& parent = *mLevels[depth];
        for (const Row& row : parent.rows) {
            if (row.item->tag != parent.highlight || !row.item->submenu || !row.item->enabled || row.item->isSeparator())
                continue;
            auto child = std::make_unique<Level>();
            child->menu = row.item->submenu;
            layout(*child);
            if (child->rows.empty())
                return;
            const int overlap = int(std::lround(2 * mMenuScale));
            int x = parent.x + int(parent.width) - overlap;
            if (x + child->width > mScreen->width_in_pixels)
                x = parent.x - int(child->width) + overlap;
            // The child's first row lines up with the entry that opened it.
            show(std::move(child), x, parent.y + int(row.top) - int(std::lround(4 * mMenuScale)));
            return;
        }
    }

    /** The root menu changed while open (the Option key): it lays out anew and its open submenu is shown
        again from the new state. */
    void relayoutRoot()
    {
        Level& root = *mLevels.front();
        mLayouts = root.menu->layoutCount();
        closeFrom(1);
        layout(root);
        const uint32_t size[] = { uint32_t(root.width), uint32_t(root.height) };
        xcb_configure_window(mConn, root.window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        cairo_xcb_surface_set_size(root.surface, int(root.width), int(root.height));
        draw(root);
        openSubmenuOf(0);
    }

    static const Row* rowAt(const Level& level, double y)
    {
        for (const Row& row : level.rows)
            if (y >= row.top && y < row.top + row.height)
                return &row;
        return nullptr;
    }

    /** The depth of the open menu shown in the window; none for another window. */
    std::optional<size_t> depthOf(xcb_window_t window) const
    {
        for (size_t i = 0; i < mLevels.size(); ++i)
            if (mLevels[i]->window == window)
                return i;
        return std::nullopt;
    }

    void draw(Level& level)
    {
        if (level.surface == nullptr)
            return;
        const double width = level.width;
        const double height = level.height;
        cg::CairoPort port(level.surface, int(width), int(height), nullptr);
        // The port is y-up; rows are laid out from the top.
        auto flip = [&](double top, double h) { return height - top - h; };
        const double s = mMenuScale;
        port.setFillRGBA(0.96, 0.96, 0.96, 1);
        port.fillRect({ 0, 0, width, height });
        for (const Row& row : level.rows) {
            if (row.item->isSeparator()) {
                const double line = std::max(1.0, std::round(s));
                port.setFillRGBA(0.8, 0.8, 0.8, 1);
                port.fillRect({ 8 * s, flip(row.top + row.height / 2, line), width - 16 * s, line });
                continue;
            }
            const bool lit = row.item->tag == level.highlight && row.item->enabled;
            if (lit) {
                port.setFillRGBA(0.2, 0.45, 0.85, 1);
                port.fillRect({ 0, flip(row.top, row.height), width, row.height });
            }
            const double grey = row.item->enabled ? 0.0 : 0.6;
            const double colour[4] = { lit ? 1.0 : grey, lit ? 1.0 : grey, lit ? 1.0 : grey, 1 };
            const double baseline = flip(row.top, row.height) + 6 * s;
            if (row.item->on)
                if (cg::TextLineRef mark = cg::TextLine::create("\xE2\x9C\x93", mFont, colour)) {
                    port.setTextPosition(6 * s, baseline);
                    port.drawTextLine(*mark);
                }
            if (cg::TextLineRef line = cg::TextLine::create(row.item->title(), mFont, colour)) {
                port.setTextPosition(22 * s, baseline);
                port.drawTextLine(*line);
            }
            if (row.item->submenu)
                if (cg::TextLineRef arrow = cg::TextLine::create("\xE2\x96\xB8", mFont, colour)) {
                    port.setTextPosition(width - 16 * s, baseline);
                    port.drawTextLine(*arrow);
                }
        }
        cairo_surface_flush(level.surface);
        xcb_flush(mConn);
    }

    /** Ends the menu's loop with the tag chosen (0 none); the first end counts. */
    void finish(int chosen)
    {
        if (!mTracking)
            return;
        mChosen = chosen;
        mTracking = false;
        RunLoop::current().stop();
    }

    void drain()
    {
        x11::drainEvents(mConn, [this](xcb_generic_event_t* event) { handle(event); });
    }

    /** The pointer is over a row of an open menu: it lights the row; the menus below close unless the row opens
        the one beside it, and a row with a submenu opens it. */
    void hover(size_t depth, const Row* row)
    {
        Level& level = *mLevels[depth];
        const int tag = row != nullptr && !row->item->isSeparator() ? row->item->tag : 0;
        if (tag == level.highlight && (mLevels.size() > depth + 1 || row == nullptr || !row->item->submenu))
            return;
        if (tag != level.highlight) {
            level.highlight = tag;
            draw(level);
        }
        closeFrom(depth + 1);
        openSubmenuOf(depth);
    }

    static bool inside(const Level& level, int x, int y) { return x >= 0 && y >= 0 && x < level.width && y < level.height; }

    static bool isWheel(uint8_t button) { return button >= 4 && button <= 7; }

    void handle(xcb_generic_event_t* event)
    {
        const uint8_t type = event->response_type & 0x7f;
        // While a menu is open the pointer is the menu's: a click in the field or the panel closes it.
        const bool pointer = type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE || type == XCB_MOTION_NOTIFY;
        if (mTextWindow != 0 && windowOf(event) == mTextWindow && !(mTracking && pointer)) {
            handleText(event);
            return;
        }
        switch (type) {
        case XCB_EXPOSE: {
            const auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
            if (std::optional<size_t> depth = depthOf(e->window))
                draw(*mLevels[*depth]);
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            std::optional<size_t> depth = depthOf(m->event);
            if (mDismissButton == 0 && depth && inside(*mLevels[*depth], m->event_x, m->event_y))
                hover(*depth, rowAt(*mLevels[*depth], m->event_y));
            break;
        }
        case XCB_BUTTON_RELEASE: {
            const auto* b = reinterpret_cast<xcb_button_release_event_t*>(event);
            if (isWheel(b->detail))
                break;
            if (mDismissButton != 0) {
                if (b->detail == mDismissButton)
                    finish(0);
                break;
            }
            // The release of a press the menu did not see (the click that opened it) chooses nothing.
            if (!mPressedInMenu)
                break;
            std::optional<size_t> depth = depthOf(b->event);
            if (!depth || !inside(*mLevels[*depth], b->event_x, b->event_y)) {
                finish(0);
                break;
            }
            const Row* row = rowAt(*mLevels[*depth], b->event_y);
            if (row == nullptr || !row->item->enabled || row->item->isSeparator())
                break;
            if (row->item->submenu)
                hover(*depth, row); // a click on a submenu entry opens it, as hovering does
            else
                finish(row->item->tag); // tags are unique across the tree, so the root answers with it
            break;
        }
        case XCB_BUTTON_PRESS: {
            const auto* b = reinterpret_cast<xcb_button_press_event_t*>(event);
            if (isWheel(b->detail) || mDismissButton != 0)
                break;
            std::optional<size_t> depth = depthOf(b->event);
            if (depth && inside(*mLevels[*depth], b->event_x, b->event_y)) {
                mPressedInMenu = true;
                break;
            }
            // A press anywhere else, with any button, closes the menu with nothing chosen once the button is up:
            // the grab keeps the press and its release from whatever lies under them.
            mDismissButton = b->detail;
            break;
        }
        case XCB_KEY_PRESS: {
            const auto* k = reinterpret_cast<xcb_key_press_event_t*>(event);
            const bool escape = mEscapeKeys.empty()
                ? k->detail == 9 // Escape on the usual keymaps
                : std::find(mEscapeKeys.begin(), mEscapeKeys.end(), k->detail) != mEscapeKeys.end();
            if (escape)
                finish(0);
            break;
        }
        case XCB_FOCUS_OUT: {
            // The keyboard grab ended without the menu letting go (its window went away, the server broke it):
            // the menu closes rather than stay open without the keys. The focus leaving the window the pointer
            // is in when the grab starts (detail Pointer) is no such end.
            const auto* f = reinterpret_cast<xcb_focus_out_event_t*>(event);
            if (mTracking && mHoldsKeyboard && !mLevels.empty() && f->event == mLevels.front()->window
                && (f->mode == XCB_NOTIFY_MODE_GRAB || f->mode == XCB_NOTIFY_MODE_UNGRAB)
                && f->detail != XCB_NOTIFY_DETAIL_POINTER)
                finish(0);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            // Someone else unmapped the root menu: its grabs went with it.
            const auto* u = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
            if (mTracking && !mLevels.empty() && u->window == mLevels.front()->window)
                finish(0);
            break;
        }
        default:
            break;
        }
    }

    // Field and panel --------------------------------------------------------------------------------------

    /** A child window of the host view over a frame of the view (origin bottom left); a field's window is
        white before it is drawn, a panel's keeps what lies under its rounded corners. */
    bool openTextWindow(HostView& view, const cg::Rect& frame, bool opaque)
    {
        const auto parent = xcb_window_t(view.nativeHandle());
        if (parent == 0 || xcb_connection_has_error(mConn))
            return false;
        xcb_get_window_attributes_reply_t* a
            = xcb_get_window_attributes_reply(mConn, xcb_get_window_attributes(mConn, parent), nullptr);
        if (a == nullptr)
            return false;
        xcb_visualtype_t* visual = visualOf(mScreen, a->visual);
        std::free(a);
        if (visual == nullptr)
            return false;
        const int x = int(std::lround(frame.x));
        const int y = int(std::lround(view.frame().h - (frame.y + frame.h)));
        mTextWidth = std::max(1, int(std::lround(frame.w)));
        mTextHeight = std::max(1, int(std::lround(frame.h)));
        mTextWindow = xcb_generate_id(mConn);
        const uint32_t mask = opaque ? XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK : XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK;
        const uint32_t values[] = { opaque ? mScreen->white_pixel : uint32_t(XCB_BACK_PIXMAP_NONE),
            XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
                | XCB_EVENT_MASK_POINTER_MOTION };
        // Keys are not selected: they go on to the host view, which hands them to keyDown.
        xcb_create_window(mConn, XCB_COPY_FROM_PARENT, mTextWindow, parent, int16_t(x), int16_t(y), uint16_t(mTextWidth),
            uint16_t(mTextHeight), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, mask, values);
        xcb_map_window(mConn, mTextWindow);
        mTextSurface = cairo_xcb_surface_create(mConn, mTextWindow, visual, mTextWidth, mTextHeight);
        mTextLoop = &RunLoop::current();
        mTextSource = std::make_unique<RunLoopSource>(xcb_get_file_descriptor(mConn), &X11Port::onReadable, this);
        mTextLoop->addSource(*mTextSource, RunLoopMode::Common);
        // Events xcb read while drawing waited for a reply wait in its queue, not on the descriptor.
        mTextQueued = std::make_unique<RunLoopObserver>([this] { drain(); });
        mTextLoop->addObserver(*mTextQueued, RunLoopMode::Common);
        xcb_flush(mConn);
        return true;
    }

    void drawText()
    {
        if (mTextSurface == nullptr || mText == nullptr)
            return;
        {
            cg::CairoPort port(mTextSurface, mTextWidth, mTextHeight, nullptr);
            if (mTextKind == TextKind::Field) {
                drawField(port, { 0, 0, double(mTextWidth), double(mTextHeight) }, *mText, mStyle, true, mScroll);
            } else {
                port.scaleCTM(mPanelScale, mPanelScale);
                drawPanel(port, mPanel, mText, mPanelState);
            }
        }
        cairo_surface_flush(mTextSurface);
        xcb_flush(mConn);
    }

    /** The action with a tag; the port may be closed by it, so nothing of it is used afterwards. */
    void send(int tag)
    {
        const std::function<void(int)> action = mAction;
        if (action)
            action(tag);
    }

    void focus(int index)
    {
        mPanelState.focus = index;
        const PanelControl::Kind kind = mPanel.controls[size_t(index)].kind;
        if (mText != nullptr)
            mText->setFirstResponder(kind == PanelControl::Kind::Field || kind == PanelControl::Kind::TextView);
    }

    /** The key focus to the next control of the key-view loop (or the one before it). */
    void moveFocus(bool forward)
    {
        const int current = mPanelState.focus;
        int next = -1;
        if (current < 0)
            next = mPanel.firstKeyView;
        else if (forward)
            next = mPanel.nextKeyView[size_t(current)];
        else
            for (size_t i = 0; i < mPanel.nextKeyView.size(); ++i)
                if (mPanel.nextKeyView[i] == current)
                    next = int(i);
        if (next >= 0)
            focus(next);
        drawText();
    }

    /** The single-line field's keys (in place or in the panel): Return commits; Tab commits in place and
        moves the focus in the panel; Escape cancels; the edit shortcuts and the editing keys. Any other key is
        left to the host view (it may be the host's shortcut), the entry staying open. */
    bool fieldKey(const Event& event)
    {
        if (mField == nullptr)
            return false;
        switch (event.keyCode) {
        case kKeyCodeReturn:
        case kKeyCodeKeypadEnter:
            send(kNativeActionCommit);
            return true;
        case kKeyCodeEscape:
            send(kNativeActionCancel);
            return true;
        case kKeyCodeTab:
            if (mTextKind == TextKind::Panel)
                moveFocus((event.modifierFlags & kModifierShift) == 0);
            else
                send(kNativeActionCommit);
            return true;
        default:
            break;
        }
        if (!mField->editingKeyDown(event))
            return false;
        drawText();
        return true;
    }

    /** A point of the panel's window (pixels, origin top left) in the panel's own space (points, y up). */
    cg::Point panelPoint(int x, int y) const
    {
        return { double(x) / mPanelScale, double(mTextHeight - y) / mPanelScale };
    }

    /** The text offset under a point of the text window (origin top left) in the field or text view that has
        the focus; none elsewhere. */
    std::optional<size_t> textOffsetAt(int x, int y)
    {
        const cg::Point p = mTextKind == TextKind::Panel ? panelPoint(x, y) : cg::Point { double(x), double(mTextHeight - y) };
        if (mTextKind == TextKind::Field) {
            const FieldLine line = layoutFieldLine(*mText, mStyle, { 0, 0, double(mTextWidth), double(mTextHeight) }, mScroll);
            return offsetAtX(mText->text(), line.font, p.x - line.textX);
        }
        if (mPanelState.focus < 0)
            return std::nullopt;
        const PanelControl& control = mPanel.controls[size_t(mPanelState.focus)];
        const cg::Rect r = panelControlRect(control);
        if (control.kind == PanelControl::Kind::TextView)
            return textViewOffsetAt(*mText, r, p.x, p.y);
        if (control.kind == PanelControl::Kind::Field) {
            FieldStyle style;
            style.fontSize = kPanelFontSize;
            const FieldLine line = layoutFieldLine(*mText, style, r, mPanelState.scroll);
            return offsetAtX(mText->text(), line.font, p.x - line.textX);
        }
        return std::nullopt;
    }

    void handleText(xcb_generic_event_t* event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_EXPOSE:
            drawText();
            break;
        case XCB_BUTTON_PRESS: {
            const auto* b = reinterpret_cast<xcb_button_press_event_t*>(event);
            if (b->detail != 1)
                break;
            if (mTextKind == TextKind::Panel) {
                const int hit = panelControlAt(mPanel, panelPoint(b->event_x, b->event_y));
                if (hit < 0)
                    break;
                if (mPanel.controls[size_t(hit)].kind == PanelControl::Kind::Button) {
                    mPanelState.pressed = hit;
                    drawText();
                    break;
                }
                focus(hit);
            }
            if (std::optional<size_t> offset = textOffsetAt(b->event_x, b->event_y)) {
                mText->moveInsertionPoint(*offset, (b->state & XCB_MOD_MASK_SHIFT) != 0);
                mSelecting = true;
            }
            drawText();
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            if (!mSelecting)
                break;
            if (std::optional<size_t> offset = textOffsetAt(m->event_x, m->event_y)) {
                mText->moveInsertionPoint(*offset, true);
                drawText();
            }
            break;
        }
        case XCB_BUTTON_RELEASE: {
            const auto* b = reinterpret_cast<xcb_button_release_event_t*>(event);
            if (b->detail != 1)
                break;
            mSelecting = false;
            const int pressed = mPanelState.pressed;
            if (mTextKind != TextKind::Panel || pressed < 0)
                break;
            mPanelState.pressed = -1;
            // A button acts when the press ends over it.
            if (panelControlAt(mPanel, panelPoint(b->event_x, b->event_y)) == pressed) {
                send(mPanel.controls[size_t(pressed)].tag);
                return;
            }
            drawText();
            break;
        }
        default:
            break;
        }
    }

    xcb_connection_t* mConn;
    xcb_screen_t* mScreen = nullptr;
    xcb_visualtype_t* mVisual = nullptr;
    cg::TextFontRef mFont;
    /** The scale the open menu was laid out at (its font's size follows it). */
    double mMenuScale = 1;
    /** The open menus, the root first. */
    std::vector<std::unique_ptr<Level>> mLevels;
    /** Their windows, for other threads. */
    mutable std::mutex mWindowsMutex;
    std::vector<uint32_t> mWindows;
    int mChosen = 0;
    int mLayouts = 0;
    bool mTracking = false;
    /** A press landed in an open menu since it opened (its release may choose). */
    bool mPressedInMenu = false;
    /** The button of a press outside the menus: its release closes them. 0 none. */
    uint8_t mDismissButton = 0;
    bool mHoldsKeyboard = false;
    bool mHoldsPointer = false;
    std::atomic<bool> mHoldsInput { false };
    std::vector<xcb_keycode_t> mEscapeKeys;
    std::atomic<bool> mCancel { false };
    std::atomic<RunLoop*> mLoop { nullptr };
    // The field or panel shown.
    TextKind mTextKind = TextKind::None;
    xcb_window_t mTextWindow = 0;
    cairo_surface_t* mTextSurface = nullptr;
    int mTextWidth = 1;
    int mTextHeight = 1;
    TextEditing* mText = nullptr;
    TextField* mField = nullptr;
    TextView* mTextView = nullptr;
    FieldStyle mStyle;
    double mScroll = 0;
    PanelLayout mPanel;
    /** The scale the shown panel is drawn at. */
    double mPanelScale = 1;
    PanelState mPanelState;
    std::function<void(int)> mAction;
    bool mSelecting = false;
    RunLoop* mTextLoop = nullptr;
    std::unique_ptr<RunLoopSource> mTextSource;
    std::unique_ptr<RunLoopObserver> mTextQueued;
};

} // namespace

std::unique_ptr<X11NativeUI> X11NativeUI::create(const char* display)
{
    xcb_connection_t* c = x11::connect(display);
    if (c == nullptr)
        return nullptr;
    return std::make_unique<X11Port>(c);
}

} // namespace platform
