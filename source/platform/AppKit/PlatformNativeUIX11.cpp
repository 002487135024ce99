#include "PlatformNativeUI.h"

#include "PlatformRunLoop.h"
#include "PlatformX11Support.h"

#include <cairo-xcb.h>
#include <xcb/xcb.h>

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

xcb_visualtype_t* rootVisual(xcb_screen_t* screen)
{
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                return v.data;
    return nullptr;
}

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
        mVisual = rootVisual(mScreen);
        mFont = cg::TextFont::createWithName("DejaVu Sans", kMenuFontSize);
    }
    ~X11Port() override { xcb_disconnect(mConn); }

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
        });
        loop.addObserver(relayout, RunLoopMode::EventTracking);
        mTracking = true;
        mLoop = &loop;
        while (mTracking && !mCancel && !xcb_connection_has_error(mConn))
            loop.runFor(3600, RunLoopMode::EventTracking);
        mLoop = nullptr;
        mCancel = false;
        loop.removeSource(source, RunLoopMode::EventTracking);
        relayout.invalidate();

        closeFrom(0);
        if (delegate != nullptr)
            delegate->menuDidClose();
        return mChosen;
    }

private:
    static void onReadable(RunLoopSource&, int, short, void* context) { static_cast<X11Port*>(context)->drain(); }

    void layout(Level& level) const
    {
        level.rows.clear();
        double width = 120;
        double top = 4;
        for (const std::shared_ptr<MenuItem>& item : level.menu->items()) {
            if (item->hidden)
                continue;
            const double height = item->isSeparator() ? kSeparatorHeight : kRowHeight;
            level.rows.push_back({ item, top, height });
            top += height;
            if (!item->isSeparator() && mFont) {
                const double black[4] = { 0, 0, 0, 1 };
                double ascent = 0, descent = 0;
                if (cg::TextLineRef line = cg::TextLine::create(item->title(), mFont, black))
                    width = std::max(width, line->typographicBounds(&ascent, &descent) + 48);
            }
        }
        level.width = std::ceil(width);
        level.height = top + 4;
    }

    /** Maps a laid-out level at (x, y), kept on the screen, as the deepest open menu. */
    void show(std::unique_ptr<Level> level, int x, int y)
    {
        level->x = int(std::clamp(double(x), 0.0, std::max(0.0, double(mScreen->width_in_pixels) - level->width)));
        level->y = int(std::clamp(double(y), 0.0, std::max(0.0, double(mScreen->height_in_pixels) - level->height)));
        const xcb_window_t window = xcb_generate_id(mConn);
        const uint32_t values[] = { mScreen->white_pixel, 1,
            XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
                | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS };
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
            int x = parent.x + int(parent.width) - 2;
            if (x + child->width > mScreen->width_in_pixels)
                x = parent.x - int(child->width) + 2;
            // The child's first row lines up with the entry that opened it.
            show(std::move(child), x, parent.y + int(row.top) - 4);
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
        port.setFillRGBA(0.96, 0.96, 0.96, 1);
        port.fillRect({ 0, 0, width, height });
        for (const Row& row : level.rows) {
            if (row.item->isSeparator()) {
                port.setFillRGBA(0.8, 0.8, 0.8, 1);
                port.fillRect({ 8, flip(row.top + row.height / 2, 1), width - 16, 1 });
                continue;
            }
            const bool lit = row.item->tag == level.highlight && row.item->enabled;
            if (lit) {
                port.setFillRGBA(0.2, 0.45, 0.85, 1);
                port.fillRect({ 0, flip(row.top, row.height), width, row.height });
            }
            const double grey = row.item->enabled ? 0.0 : 0.6;
            const double colour[4] = { lit ? 1.0 : grey, lit ? 1.0 : grey, lit ? 1.0 : grey, 1 };
            const double baseline = flip(row.top, row.height) + 6;
            if (row.item->on)
                if (cg::TextLineRef mark = cg::TextLine::create("\xE2\x9C\x93", mFont, colour)) {
                    port.setTextPosition(6, baseline);
                    port.drawTextLine(*mark);
                }
            if (cg::TextLineRef line = cg::TextLine::create(row.item->title(), mFont, colour)) {
                port.setTextPosition(22, baseline);
                port.drawTextLine(*line);
            }
            if (row.item->submenu)
                if (cg::TextLineRef arrow = cg::TextLine::create("\xE2\x96\xB8", mFont, colour)) {
                    port.setTextPosition(width - 16, baseline);
                    port.drawTextLine(*arrow);
                }
        }
        cairo_surface_flush(level.surface);
        xcb_flush(mConn);
    }

    void finish(int chosen)
    {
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

    void handle(xcb_generic_event_t* event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_EXPOSE: {
            const auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
            if (std::optional<size_t> depth = depthOf(e->window))
                draw(*mLevels[*depth]);
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            std::optional<size_t> depth = depthOf(m->event);
            if (depth && inside(*mLevels[*depth], m->event_x, m->event_y))
                hover(*depth, rowAt(*mLevels[*depth], m->event_y));
            break;
        }
        case XCB_BUTTON_RELEASE: {
            const auto* b = reinterpret_cast<xcb_button_release_event_t*>(event);
            std::optional<size_t> depth = depthOf(b->event);
            if (!depth)
                break;
            if (!inside(*mLevels[*depth], b->event_x, b->event_y)) {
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
            std::optional<size_t> depth = depthOf(b->event);
            if (depth && !inside(*mLevels[*depth], b->event_x, b->event_y))
                finish(0);
            break;
        }
        case XCB_KEY_PRESS: {
            const auto* k = reinterpret_cast<xcb_key_press_event_t*>(event);
            if (k->detail == 9) // Escape on the usual keymaps
                finish(0);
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
    /** The open menus, the root first. */
    std::vector<std::unique_ptr<Level>> mLevels;
    /** Their windows, for other threads. */
    mutable std::mutex mWindowsMutex;
    std::vector<uint32_t> mWindows;
    int mChosen = 0;
    int mLayouts = 0;
    bool mTracking = false;
    std::atomic<bool> mCancel { false };
    std::atomic<RunLoop*> mLoop { nullptr };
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
