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

class X11Port final : public X11NativeUI {
public:
    explicit X11Port(xcb_connection_t* c) : mConn(c)
    {
        mScreen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        mVisual = rootVisual(mScreen);
        mFont = cg::TextFont::createWithName("DejaVu Sans", kMenuFontSize);
    }
    ~X11Port() override { xcb_disconnect(mConn); }

    uint32_t openMenuWindow() const override { return mWindow.load(); }

    void cancelTracking() override
    {
        mCancel = true;
        if (RunLoop* loop = mLoop.load())
            loop->stop();
    }

    std::optional<cg::Rect> rowOf(int tag) const override
    {
        for (const Row& row : mRows)
            if (row.item->tag == tag)
                return cg::Rect { 0, row.top, mWidth, row.height };
        return std::nullopt;
    }

    int popUpMenu(HostView&, const std::shared_ptr<Menu>& menu, MenuDelegate* delegate, const MenuItem* positioned,
        cg::Point screenLocation) override
    {
        if (!menu || mVisual == nullptr)
            return 0;
        if (delegate != nullptr)
            delegate->menuWillOpen(menu); // applies the Option key before the layout
        layout(*menu);
        if (mRows.empty()) {
            if (delegate != nullptr)
                delegate->menuDidClose();
            return 0;
        }
        // Screen points have their origin at the bottom left; X at the top left.
        double x = screenLocation.x;
        double y = double(mScreen->height_in_pixels) - screenLocation.y;
        if (positioned != nullptr)
            if (std::optional<cg::Rect> row = rowOf(positioned->tag))
                y -= row->y + row->h / 2;
        x = std::clamp(x, 0.0, std::max(0.0, double(mScreen->width_in_pixels) - mWidth));
        y = std::clamp(y, 0.0, std::max(0.0, double(mScreen->height_in_pixels) - mHeight));
        mOriginX = int(x);
        mOriginY = int(y);

        const xcb_window_t window = xcb_generate_id(mConn);
        const uint32_t values[] = { mScreen->white_pixel, 1,
            XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
                | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS };
        xcb_create_window(mConn, XCB_COPY_FROM_PARENT, window, mScreen->root, int16_t(mOriginX), int16_t(mOriginY),
            uint16_t(mWidth), uint16_t(mHeight), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, mScreen->root_visual,
            XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(mConn, window);
        xcb_flush(mConn);
        mSurface = cairo_xcb_surface_create(mConn, window, mVisual, int(mWidth), int(mHeight));
        mChosen = 0;
        mHighlight = positioned != nullptr ? positioned->tag : 0;
        mMenu = menu;
        mWindow = window;
        draw();

        RunLoopSource source(xcb_get_file_descriptor(mConn), &X11Port::onReadable, this);
        RunLoop& loop = RunLoop::current();
        loop.addSource(source, RunLoopMode::EventTracking);
        // After the delegate's Option check (added earlier, so it runs first): a menu that changed lays out
        // anew.
        mLayouts = menu->layoutCount();
        RunLoopObserver relayout([this, window] {
            // Events xcb read while answering a request wait in its queue, not on the descriptor.
            drain();
            if (mMenu && mMenu->layoutCount() != mLayouts) {
                mLayouts = mMenu->layoutCount();
                layout(*mMenu);
                const uint32_t size[] = { uint32_t(mWidth), uint32_t(mHeight) };
                xcb_configure_window(mConn, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
                cairo_xcb_surface_set_size(mSurface, int(mWidth), int(mHeight));
                draw();
            }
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

        mWindow = 0;
        cairo_surface_destroy(mSurface);
        mSurface = nullptr;
        xcb_destroy_window(mConn, window);
        xcb_flush(mConn);
        mMenu.reset();
        mRows.clear();
        if (delegate != nullptr)
            delegate->menuDidClose();
        return mChosen;
    }

private:
    static void onReadable(RunLoopSource&, int, short, void* context) { static_cast<X11Port*>(context)->drain(); }

    void layout(const Menu& menu)
    {
        mRows.clear();
        double width = 120;
        double top = 4;
        for (const std::shared_ptr<MenuItem>& item : menu.items()) {
            if (item->hidden)
                continue;
            const double height = item->isSeparator() ? kSeparatorHeight : kRowHeight;
            mRows.push_back({ item, top, height });
            top += height;
            if (!item->isSeparator() && mFont) {
                const double black[4] = { 0, 0, 0, 1 };
                double ascent = 0, descent = 0;
                if (cg::TextLineRef line = cg::TextLine::create(item->title(), mFont, black))
                    width = std::max(width, line->typographicBounds(&ascent, &descent) + 48);
            }
        }
        mWidth = std::ceil(width);
        mHeight = top + 4;
    }

    const Row* rowAt(double y) const
    {
        for (const Row& row : mRows)
            if (y >= row.top && y < row.top + row.height)
                return &row;
        return nullptr;
    }

    void draw()
    {
        if (mSurface == nullptr)
            return;
        cg::CairoPort port(mSurface, int(mWidth), int(mHeight), nullptr);
        // The port is y-up; rows are laid out from the top.
        auto flip = [&](double top, double h) { return mHeight - top - h; };
        port.setFillRGBA(0.96, 0.96, 0.96, 1);
        port.fillRect({ 0, 0, mWidth, mHeight });
        for (const Row& row : mRows) {
            if (row.item->isSeparator()) {
                port.setFillRGBA(0.8, 0.8, 0.8, 1);
                port.fillRect({ 8, flip(row.top + row.height / 2, 1), mWidth - 16, 1 });
                continue;
            }
            const bool lit = row.item->tag == mHighlight && row.item->enabled;
            if (lit) {
                port.setFillRGBA(0.2, 0.45, 0.85, 1);
                port.fillRect({ 0, flip(row.top, row.height), mWidth, row.height });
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
                    port.setTextPosition(mWidth - 16, baseline);
                    port.drawTextLine(*arrow);
                }
        }
        cairo_surface_flush(mSurface);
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

    void handle(xcb_generic_event_t* event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_EXPOSE:
            draw();
            break;
        case XCB_MOTION_NOTIFY: {
            const auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            const Row* row = rowAt(m->event_y);
            const int tag = row != nullptr && !row->item->isSeparator() ? row->item->tag : 0;
            if (tag != mHighlight) {
                mHighlight = tag;
                draw();
            }
            break;
        }
        case XCB_BUTTON_RELEASE: {
            const auto* b = reinterpret_cast<xcb_button_release_event_t*>(event);
            const bool inside = b->event_x >= 0 && b->event_y >= 0 && b->event_x < mWidth && b->event_y < mHeight;
            if (!inside) {
                finish(0);
                break;
            }
            const Row* row = rowAt(b->event_y);
            if (row != nullptr && row->item->enabled && !row->item->isSeparator() && !row->item->submenu)
                finish(row->item->tag);
            break;
        }
        case XCB_BUTTON_PRESS: {
            const auto* b = reinterpret_cast<xcb_button_press_event_t*>(event);
            if (b->event_x < 0 || b->event_y < 0 || b->event_x >= mWidth || b->event_y >= mHeight)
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
    std::shared_ptr<Menu> mMenu;
    std::vector<Row> mRows;
    double mWidth = 0;
    double mHeight = 0;
    int mOriginX = 0;
    int mOriginY = 0;
    cairo_surface_t* mSurface = nullptr;
    std::atomic<uint32_t> mWindow { 0 };
    int mChosen = 0;
    int mLayouts = 0;
    int mHighlight = 0;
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
