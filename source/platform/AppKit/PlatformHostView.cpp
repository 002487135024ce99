// The host-window port: the parts shared by both views (damage list, event
// routing, the live-view list cursors are shown in), the off-screen view and the
// main display's answers.
#include "PlatformHostView.h"
#include "PlatformCursor.h"
#include "PlatformHostViewInternal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace platform {

const cg::ColorSpace* sRGBColorSpace()
{
    static const cg::ColorSpace space { "sRGB" };
    return &space;
}

// Main display ---------------------------------------------------------------------------------------

namespace {
struct DisplayOverride {
    double rate;
    NominalPeriod period;
};
std::optional<DisplayOverride>& displayOverride()
{
    static std::optional<DisplayOverride> value;
    return value;
}
} // namespace

double MainDisplay::refreshRate()
{
    if (displayOverride())
        return displayOverride()->rate;
    return x11RandRRefreshRate();
}

NominalPeriod MainDisplay::nominalPeriod()
{
    if (displayOverride())
        return displayOverride()->period;
    return NominalPeriod {};
}

void MainDisplay::setOverride(double rate, NominalPeriod period)
{
    displayOverride() = DisplayOverride { rate, period };
}

void MainDisplay::clearOverride()
{
    displayOverride().reset();
}

// Live views -------------------------------------------------------------------------------------------

std::vector<HostView*>& liveHostViews()
{
    // Never destroyed: shared cursors going at exit still walk it.
    static auto* views = new std::vector<HostView*>();
    return *views;
}

// Delegate defaults ------------------------------------------------------------------------------------

void HostViewDelegate::drawRect(HostView&, const cg::Rect&, const std::vector<cg::Rect>&, cg::Port&) {}
void HostViewDelegate::mouseDown(HostView&, const Event&) {}
void HostViewDelegate::mouseDragged(HostView&, const Event&) {}
void HostViewDelegate::mouseUp(HostView&, const Event&) {}
void HostViewDelegate::rightMouseDown(HostView&, const Event&) {}
void HostViewDelegate::rightMouseDragged(HostView&, const Event&) {}
void HostViewDelegate::rightMouseUp(HostView&, const Event&) {}
void HostViewDelegate::otherMouseDown(HostView&, const Event&) {}
void HostViewDelegate::otherMouseUp(HostView&, const Event&) {}
void HostViewDelegate::mouseMoved(HostView&, const Event&) {}
void HostViewDelegate::mouseEntered(HostView&, const Event&) {}
void HostViewDelegate::mouseExited(HostView&, const Event&) {}
void HostViewDelegate::scrollWheel(HostView&, const Event&) {}
bool HostViewDelegate::keyDown(HostView&, const Event&) { return false; }
void HostViewDelegate::keyUp(HostView&, const Event&) {}
bool HostViewDelegate::keepsKeyboard(HostView&) { return false; }
void HostViewDelegate::windowDidBecomeKey(HostView&) {}
void HostViewDelegate::windowDidResignKey(HostView&) {}
void HostViewDelegate::mouseDownInWindowOutsideView(HostView&, const Event&) {}
void HostViewDelegate::pressLost(HostView&) {}
void HostViewDelegate::viewWillMoveToWindow(HostView&, bool) {}
void HostViewDelegate::viewDidMoveToWindow(HostView&) {}

// HostView -----------------------------------------------------------------------------------------------

namespace {
constexpr size_t kMaxDirtyRects = 32; // beyond this the list collapses into its bounding rectangle

bool isEmpty(const cg::Rect& r)
{
    return !(r.w > 0) || !(r.h > 0);
}

cg::Rect intersection(const cg::Rect& a, const cg::Rect& b)
{
    const double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const double x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return { x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0) };
}

cg::Rect unionOf(const cg::Rect& a, const cg::Rect& b)
{
    const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const double x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return { x0, y0, x1 - x0, y1 - y0 };
}

bool contains(const cg::Rect& outer, const cg::Rect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w
        && inner.y + inner.h <= outer.y + outer.h;
}

cg::Rect boundsOf(const std::vector<cg::Rect>& rects)
{
    cg::Rect all = rects.front();
    for (const cg::Rect& r : rects)
        all = unionOf(all, r);
    return all;
}

bool isMouseUp(EventType type)
{
    return type == EventType::LeftMouseUp || type == EventType::RightMouseUp || type == EventType::OtherMouseUp;
}

/** The press's bit among the buttons down: left 0, right 1, another button by its number (2 and up). */
uint32_t buttonBit(const Event& event)
{
    switch (event.type) {
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp: return 1u;
    case EventType::RightMouseDown:
    case EventType::RightMouseUp: return 2u;
    default: return 1u << std::clamp(event.buttonNumber, 2, 31);
    }
}
} // namespace

std::unique_ptr<HostView> HostView::create(Backend backend, double width, double height)
{
    if (backend == Backend::Offscreen)
        return std::make_unique<OffscreenHostView>(width, height);
    return createX11HostView(width, height);
}

HostView::HostView(double width, double height)
    : mWidth(width)
    , mHeight(height)
{
    liveHostViews().push_back(this);
}

HostView::~HostView()
{
    auto& views = liveHostViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

void HostView::setSize(double width, double height)
{
    mWidth = width;
    mHeight = height;
    std::vector<cg::Rect> kept;
    for (const cg::Rect& r : mDirty) {
        const cg::Rect c = intersection(r, frame());
        if (!isEmpty(c))
            kept.push_back(c);
    }
    mDirty = std::move(kept);
}

void HostView::setNeedsDisplayInRect(const cg::Rect& rect)
{
    const cg::Rect r = intersection(rect, frame());
    if (isEmpty(r))
        return;
    for (const cg::Rect& d : mDirty)
        if (contains(d, r))
            return;
    mDirty.erase(std::remove_if(mDirty.begin(), mDirty.end(), [&](const cg::Rect& d) { return contains(r, d); }),
        mDirty.end());
    mDirty.push_back(r);
    if (mDirty.size() > kMaxDirtyRects)
        mDirty = { boundsOf(mDirty) };
    damageAdded();
}

void HostView::displayIfNeededInRect(const cg::Rect& rect)
{
    if (!hasWindow())
        return;
    std::vector<cg::Rect> now, later;
    for (const cg::Rect& d : mDirty)
        (isEmpty(intersection(d, rect)) ? later : now).push_back(d);
    if (now.empty())
        return;
    mDirty = std::move(later);
    drawNow(std::move(now));
}

void HostView::displayIfNeeded()
{
    if (!hasWindow() || mDirty.empty())
        return;
    std::vector<cg::Rect> now;
    now.swap(mDirty);
    drawNow(std::move(now));
}

void HostView::display()
{
    setNeedsDisplay();
    displayIfNeeded();
}

void HostView::drawInto(cg::Port& port, std::vector<cg::Rect> rects)
{
    if (rects.empty() || !mDelegate)
        return;
    const cg::Rect dirty = boundsOf(rects);
    port.saveGState();
    // The clip is the damage itself: every rectangle as a sub-path of the same winding, so that their
    // union clips under the non-zero rule and the parts between them keep their pixels.
    port.beginPath();
    for (const cg::Rect& r : rects) {
        const cg::Point corners[] = { { r.x, r.y }, { r.x + r.w, r.y }, { r.x + r.w, r.y + r.h }, { r.x, r.y + r.h } };
        port.addLines(corners, 4);
        port.closePath();
    }
    port.clip();
    mDelegate->drawRect(*this, dirty, rects, port);
    port.restoreGState();
}

void HostView::tellKeyChange(bool key)
{
    // The keys go another way now: what waits for a copy waits in vain.
    forgetUnpairedKeys();
    if (!mDelegate)
        return;
    if (key)
        mDelegate->windowDidBecomeKey(*this);
    else
        mDelegate->windowDidResignKey(*this);
}

namespace {

/** A key's text as the pairing compares it: a host names Shift+A "a" or "A". */
std::string foldedKeyText(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

} // namespace

HostView::KeyIdentity HostView::KeyIdentity::of(const Event& event)
{
    return { event.keyCode, event.composed, foldedKeyText(event.characters),
        foldedKeyText(event.charactersIgnoringModifiers) };
}

bool HostView::KeyIdentity::sameKey(const KeyIdentity& other) const
{
    if (code != other.code && !anyCode && !other.anyCode)
        return false;
    // Keys without text (arrows, function keys) are told apart by their code alone.
    const bool textless = text.empty() && plain.empty();
    if (textless || (other.text.empty() && other.plain.empty()))
        return textless && other.text.empty() && other.plain.empty();
    for (const std::string* mine : { &text, &plain })
        if (!mine->empty() && (*mine == other.text || *mine == other.plain))
            return true;
    return false;
}

void EventClock::read(double stamp, double now)
{
    const double bound = now - stamp;
    if (!mCurrent || now - mSpanStart > kSpan || now < mSpanStart) {
        mPrevious = mCurrent;
        mCurrent = bound;
        mSpanStart = now;
        return;
    }
    mCurrent = std::min(*mCurrent, bound);
}

std::optional<double> EventClock::toKeyClock(double stamp) const
{
    if (!mCurrent)
        return std::nullopt;
    return stamp + (mPrevious ? std::min(*mPrevious, *mCurrent) : *mCurrent);
}

bool HostView::hostKey(const Event& event)
{
    if (event.type != EventType::KeyDown && event.type != EventType::KeyUp)
        return false;
    mModifierFlags = event.modifierFlags;
    return offerKey(event, true);
}

double HostView::keyClockNow() const
{
    if (mKeyClock)
        return mKeyClock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double HostView::pressTimeOf(const Event& event, bool fromHost, double now) const
{
    if (fromHost)
        return now; // a host's call tells no time: it was pressed before it came, but not how long before
    const std::optional<double> stamped = pressedOnKeyClock(event);
    if (!stamped || *stamped > now || now - *stamped > kKeyCopyLate)
        return now;
    return *stamped;
}

bool HostView::offerKey(const Event& event, bool fromHost)
{
    // A host that hands keys both ways need not alternate them: it may deliver a whole tap (press and release)
    // its way before the other way's copies come, or a release before the other way's press. So every event
    // that found no copy waits, per key and direction, for a short time; the oldest waiting copy of the other
    // way pairs with it when the two were pressed close together, or came close together. The press time is
    // what counts when the main thread was busy between the two: the host's call comes at once, the window's
    // copy is read at the next pass of the loop, however late, but carries when it was pressed. Where the
    // window's copy comes first the host's call may come late behind a busy loop too: its arrival then is all
    // there is to go by, as before.
    const bool down = event.type == EventType::KeyDown;
    const double now = keyClockNow();
    const double pressed = pressTimeOf(event, fromHost, now);
    // A host's key waits longer: its window copy may come late and still say it was pressed with it.
    std::erase_if(mUnpairedKeys, [&](const UnpairedKey& k) {
        return now < k.arrived || now - k.arrived > (k.fromHost ? kKeyCopyLate : kKeyCopyWait);
    });
    KeyIdentity key = KeyIdentity::of(event);
    const auto copy = std::find_if(mUnpairedKeys.begin(), mUnpairedKeys.end(), [&](const UnpairedKey& k) {
        return k.fromHost != fromHost && k.down == down && k.key.sameKey(key)
            && (std::fabs(k.pressed - pressed) <= kKeyCopyWait || now - k.arrived <= kKeyCopyWait);
    });
    if (copy != mUnpairedKeys.end()) {
        const UnpairedKey first = *copy;
        mUnpairedKeys.erase(copy);
        // The host's key-down held back while the window composed: the window's event acts in its place.
        return first.held ? actOnKey(event, fromHost) : first.used;
    }
    // While the window composes, what the host hands on is the plain key (or the dead key itself); what the
    // sequence types comes with the window's own event, which the held key waits for.
    const bool hold = fromHost && down && composing();
    if (hold && std::none_of(mKeysTaken.begin(), mKeysTaken.end(), [&](const KeyIdentity& k) { return k.sameKey(key); }))
        mKeysTaken.push_back(key); // its release is the editor's, as the window's would be
    const bool used = hold || actOnKey(event, fromHost);
    constexpr size_t kMostUnpaired = 32; // a host handing every key one way only fills it within the wait
    if (mUnpairedKeys.size() >= kMostUnpaired)
        mUnpairedKeys.erase(mUnpairedKeys.begin());
    mUnpairedKeys.push_back({ fromHost, down, std::move(key), used, hold, pressed, now });
    return used;
}

bool HostView::actOnKey(const Event& event, bool fromHost)
{
    const bool down = event.type == EventType::KeyDown;
    bool used = !down && !fromHost; // a window's key-up goes nowhere else
    if (!mDelegate)
        return used;
    HostViewDelegate& d = *mDelegate;
    // Asked first: the key that ends the entry or answers the dialog (Return, Escape) is still the editor's.
    const bool kept = d.keepsKeyboard(*this);
    const KeyIdentity key = KeyIdentity::of(event);
    const auto taken
        = std::find_if(mKeysTaken.begin(), mKeysTaken.end(), [&](const KeyIdentity& k) { return k.sameKey(key); });
    if (down) {
        used = d.keyDown(*this, event) || kept;
        if (used && taken == mKeysTaken.end())
            mKeysTaken.push_back(key);
        else if (!used && taken != mKeysTaken.end())
            mKeysTaken.erase(taken);
    } else {
        d.keyUp(*this, event);
        used = used || kept || taken != mKeysTaken.end();
        if (taken != mKeysTaken.end())
            mKeysTaken.erase(taken);
    }
    return used;
}

bool HostView::dispatch(const Event& event)
{
    mModifierFlags = event.modifierFlags;
    if (event.type == EventType::KeyDown || event.type == EventType::KeyUp)
        return offerKey(event, false);
    // A click or the pointer crossing the view's edge may move the keys to another window.
    if (isMouseDown(event.type) || event.type == EventType::MouseEntered || event.type == EventType::MouseExited)
        forgetUnpairedKeys();
    // A release counts before the delegate hears it: a loop its handler runs sees no press left to lose.
    if (isMouseDown(event.type))
        mPressedButtons |= buttonBit(event);
    else if (isMouseUp(event.type))
        mPressedButtons &= ~buttonBit(event);
    if (!mDelegate)
        return true;
    HostViewDelegate& d = *mDelegate;
    switch (event.type) {
    case EventType::LeftMouseDown: d.mouseDown(*this, event); break;
    case EventType::LeftMouseUp: d.mouseUp(*this, event); break;
    case EventType::LeftMouseDragged: d.mouseDragged(*this, event); break;
    case EventType::RightMouseDown: d.rightMouseDown(*this, event); break;
    case EventType::RightMouseUp: d.rightMouseUp(*this, event); break;
    case EventType::RightMouseDragged: d.rightMouseDragged(*this, event); break;
    case EventType::OtherMouseDown: d.otherMouseDown(*this, event); break;
    case EventType::OtherMouseUp: d.otherMouseUp(*this, event); break;
    case EventType::MouseMoved:
        if (mAcceptsMouseMoved)
            d.mouseMoved(*this, event);
        break;
    case EventType::MouseEntered: d.mouseEntered(*this, event); break;
    case EventType::MouseExited: d.mouseExited(*this, event); break;
    case EventType::ScrollWheel: d.scrollWheel(*this, event); break;
    case EventType::KeyDown:
    case EventType::KeyUp: break; // offerKey's
    }
    return true;
}

void HostView::losePress()
{
    if (!mPressedButtons)
        return;
    mPressedButtons = 0;
    if (mDelegate)
        mDelegate->pressLost(*this);
}

bool isMouseDown(EventType type)
{
    return type == EventType::LeftMouseDown || type == EventType::RightMouseDown || type == EventType::OtherMouseDown;
}

// Click counting -------------------------------------------------------------------------------------------

int ClickCounter::press(int button, cg::Point where, double time)
{
    const bool continues = button == lastButton && time - lastTime <= interval && time >= lastTime
        && std::fabs(where.x - lastWhere.x) <= slop && std::fabs(where.y - lastWhere.y) <= slop;
    count = continues ? count + 1 : 1;
    lastButton = button;
    lastTime = time;
    lastWhere = where;
    return count;
}

// Off-screen view ------------------------------------------------------------------------------------------

OffscreenHostView::OffscreenHostView(double width, double height)
    : HostView(width, height)
{
    mScreen.frame = { 0, 0, 1920, 1080 };
    mScreen.visibleFrame = { 0, 0, 1920, 1050 };
    mScreen.colorSpace = sRGBColorSpace();
}

OffscreenHostView::~OffscreenHostView() = default;

bool OffscreenHostView::attachToParent(uint64_t)
{
    if (mInWindow)
        return false;
    if (mDelegate)
        mDelegate->viewWillMoveToWindow(*this, true);
    mInWindow = true;
    mPort = std::make_unique<cg::CairoPort>(int(std::lround(mWidth)), int(std::lround(mHeight)), sRGBColorSpace());
    mCursor = Cursor::current();
    if (mDelegate)
        mDelegate->viewDidMoveToWindow(*this);
    setNeedsDisplay();
    return true;
}

void OffscreenHostView::detach()
{
    if (!mInWindow)
        return;
    losePress();
    if (mDelegate)
        mDelegate->viewWillMoveToWindow(*this, false);
    mInWindow = false;
    mKey = false;
    mPointerInside = false;
    if (mDelegate)
        mDelegate->viewDidMoveToWindow(*this);
}

cg::Rect OffscreenHostView::windowFrame() const
{
    return { mWindowOrigin.x, mWindowOrigin.y, mWidth, mHeight };
}

void OffscreenHostView::setFrameSize(double width, double height)
{
    setSize(width, height);
    if (mInWindow)
        mPort = std::make_unique<cg::CairoPort>(int(std::lround(width)), int(std::lround(height)), sRGBColorSpace());
    setNeedsDisplay();
}

void OffscreenHostView::setCursor(const Cursor* cursor)
{
    mCursor = cursor;
}

void OffscreenHostView::setKey(bool key)
{
    if (!mInWindow || key == mKey)
        return;
    mKey = key;
    tellKeyChange(key);
}

void OffscreenHostView::injectEvent(Event event)
{
    if (!mInWindow)
        return;
    const bool mouse = event.type != EventType::KeyDown && event.type != EventType::KeyUp;
    if (mouse) {
        event.locationInWindow = event.location;
        mMouse = { mWindowOrigin.x + event.location.x, mWindowOrigin.y + event.location.y };
    }
    const bool inside = contains(frame(), { event.location.x, event.location.y, 0, 0 });
    if (isMouseDown(event.type)) {
        if (event.clickCount == 0)
            event.clickCount = mClicks.press(event.buttonNumber, event.location, event.timestamp);
        if (!inside) {
            if (mDelegate)
                mDelegate->mouseDownInWindowOutsideView(*this, event);
            return;
        }
    } else if (isMouseUp(event.type)) {
        if (event.clickCount == 0)
            event.clickCount = mClicks.count;
    }
    if (!dispatch(event))
        mKeysPassedOn.push_back(event);
}

void OffscreenHostView::drawNow(std::vector<cg::Rect> rects)
{
    if (!mPort)
        return;
    ++mDrawCount;
    drawInto(*mPort, std::move(rects));
}

std::vector<uint8_t> OffscreenHostView::pixels()
{
    return mPort ? mPort->rgbaPixels() : std::vector<uint8_t>();
}

} // namespace platform
