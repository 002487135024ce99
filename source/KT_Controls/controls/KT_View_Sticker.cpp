/*
 * Draws a sticker, one picture out of a multi-frame graphic with text over it, and ties its text,
 * picture name and position to parameter ports. Values from outside arrive in setParameterValue,
 * which stores the text, looks the picture up by file name or moves the sticker; drags, wheel,
 * menu and text dialog send theirs out through ParameterValueSet. Port positions count from the
 * enclosing pane, if there is one, while mBounds is absolute, so paneBounds is added on the way in
 * and subtracted on the way out. The text lives in a short or a long buffer, depending on
 * mTextCapacity and on whether the long one exists.
 */
#include "KT_View_Sticker.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Dialog.h"
#include "KT_FourCC.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_Menu.h"
#include "KT_MultiFrameGraphic.h"
#include "KT_NumberText.h"
#include "KT_PngGraphic.h"
#include "KT_Printf.h"
#include "KT_ViewMan.h"
#include "KT_View_Pane.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int32_t kTextKinds[] = { KT_parameter::kTypeTextBlock };
constexpr int32_t kPositionKinds[] = { 1 };
// The first number of an entry repeats its place in the table. Both texts arrive as characters and
// both coordinates as the bytes of a float, which is how setParameterValue reads them.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Text", 1, kTextKinds },
    { 1, "Sticker Image Name", 1, kTextKinds },
    { 2, "Sticker Position X", 1, kPositionKinds },
    { 3, "Sticker Position Y", 1, kPositionKinds },
};
// Each name has a fixed row of 32 bytes, so it may be at most 31 characters long.
constexpr char kColourNames[][32] = { "Text" };
constexpr char kGraphicNames[][32] = { "Sticker Background Ani", "Custom Image Missing FB" };
constexpr int kMarked = KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagChecked;

/** Where the last mouse-down of a movable sticker was, and the sticker's rectangle then: one drag runs
    at a time. */
struct DragAnchor {
    vec2 mouse;
    KT_Rect rect;
};
DragAnchor sAnchor;

/** Copies at most limit characters of text into a buffer that holds limit + 1 bytes. */
void copyText(char* buffer, const char* text, size_t limit)
{
    // A null text counts as empty. The length search stops at limit, so a longer text is cut and
    // its terminator is not looked for; the terminator written below goes to buffer[limit] at the
    // latest, hence the extra byte.
    const size_t n = text ? strnlen(text, limit) : 0;
    std::memcpy(buffer, text ? text : "", n);
    buffer[n] = 0;
}

/** One path component that cannot leave the folder it is joined to. */
bool isPlainName(const std::string& part)
{
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos;
}

// Gives the first PNG frame with exactly this file name, so of two frames with the same name the
// earlier one is found. Frames of other kinds are skipped; null means that no frame matched.
KT_PngGraphic* pngFrameNamed(KT_MultiFrameGraphic* frames, const char* fileName)
{
    for (int i = 0; i < frames->getFrameCount(); ++i) {
        auto* png = dynamic_cast<KT_PngGraphic*>(frames->getFrame(i));
        if (png && std::strcmp(png->getFileName(), fileName) == 0)
            return png;
    }
    return nullptr;
}

} // namespace

KT_View_Sticker::KT_View_Sticker(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    setDefaultName(kTypeName);
    // The sticker shows its own name until a text arrives, so the default name has to be set
    // before this copy.
    copyText(mShortText, getName(), kShortText - 1);
    // The counts are written by hand and must follow the tables above when an entry is added or
    // removed. The tables last as long as the program, so pointers to them stay valid. The timer
    // is asked for at once because a movable sticker waits for it to be placed and shown.
    KT_ControlClassDescriptor d;
    d.numPorts = kNumPorts;
    d.portDescriptors = kPorts;
    d.numColours = 1;
    d.colourNames = kColourNames;
    d.numGraphics = 2;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
    if (!mColours[0] && viewMan)
        mColours[0] = viewMan->findColour("black");
}

// The sticker owns the long text buffer, so replaceLongText must return memory that trackedFree
// can release.
KT_View_Sticker::~KT_View_Sticker()
{
    if (mLongText)
        KT_STD::trackedFree(mLongText, __FILE__, __LINE__);
}

void KT_View_Sticker::registerType()
{
    // The product registers the type; this gives it the creator, for every registry made from now on.
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_Sticker>, int(sizeof(KT_View_Sticker)),
        64, 12, 0, 1);
}

void KT_View_Sticker::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageRedraw) {
        invalidate();
    } else if (message == kMessageTextEntered) {
        // In edit mode the entered text only causes a repaint and the message goes on to the base.
        // Otherwise the text is sent to its port and the message ends here.
        if (isEditModeOn()) {
            invalidate();
        } else {
            sendText();
            return;
        }
    }
    KT_FontControl::receiveMessage(sender, message, value, data);
}

int KT_View_Sticker::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // The base fills its records first and this class appends behind them. With no array, or a
    // full one, the records here are left out and not counted.
    int count = KT_FontControl::getProperties(records, capacity);
    P title = P::make("edit dialog name", P::kText, mDialogTitle, 0, 64, 64);
    title.capacity = kDialogTitle;
    const P own[] = {
        P::make("Text Offset X", P::kFloat, &mTextOffsetX, -100, 100, 0),
        P::make("Text Offset Y", P::kFloat, &mTextOffsetY, -100, 100, 0),
        P::make("Text Editable", P::kBool, &mTextEditable, 0, 1, 0),
        P::make("Movable", P::kBool, &mMovable, 0, 1, 0),
        P::make("Image Customizable", P::kBool, &mImageCustomisable, 0, 1, 0),
        title,
    };
    for (const P& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

void KT_View_Sticker::connectParameterPort(int port, KT_parameter* parameter)
{
    if (port == kPortText && parameter) {
        // The parameter's maximum is taken as the text capacity in bytes, terminator included.
        // Capacities up to kShortText need no long buffer.
        const int capacity = int(parameter->max);
        if (capacity > mTextCapacity && capacity > kShortText) {
            // mLongTextSize holds what was really obtained and is 0 when no buffer came back. The
            // text then goes through mShortText, because setParameterValue, sendText, doubleClick
            // and draw test the pointer as well as the capacity. A smaller capacity later keeps
            // the buffer and only lowers mTextCapacity.
            mLongText = replaceLongText(mLongText, capacity);
            mLongTextSize = mLongText ? size_t(capacity) : 0;
        }
        mTextCapacity = capacity;
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_View_Sticker::setParameterValue(int port, const void* value)
{
    if (!value)
        return;
    switch (port) {
    case kPortText: {
        const auto* text = static_cast<const char*>(value);
        // A value that already is one of the sticker's own buffers, as sendText may hand out, must
        // not be copied onto itself: clearing the long buffer below would wipe the text before it
        // is read.
        if (text == mShortText || text == mLongText)
            break;
        if (mTextCapacity > kShortText && mLongText) {
            // Clearing the whole buffer leaves no remains of a longer earlier text behind the new
            // terminator. A capacity of 1000 keeps up to 999 characters.
            std::memset(mLongText, 0, mLongTextSize);
            copyText(mLongText, text, std::min(size_t(mTextCapacity), mLongTextSize) - 1);
            debugPrint("%s new paramLongText: '%s'\n", getName(), mLongText);
        } else {
            copyText(mShortText, text, size_t(mTextCapacity > 0 ? std::min(mTextCapacity, kShortText - 1) : kShortText - 1));
        }
        break;
    }
    case kPortImageName: {
        KT_MultiFrameGraphic* multi = frames();
        if (!multi)
            break;
        char name[kImageName];
        copyText(name, static_cast<const char*>(value), kImageName - 1);
        // The index is reset before the search, so a name that no frame has leaves -1, and draw
        // then shows the fallback picture.
        mFrameIndex = -1;
        for (int i = 0; i < multi->getFrameCount(); ++i) {
            if (std::strcmp(frameFileName(multi->getFrame(i)), name) == 0) {
                mFrameIndex = i;
                break;
            }
        }
        if (mFrameIndex < 0 && !name[0]) {
            // No picture chosen yet: the first one that loads.
            int pngIndex = 0;
            for (int i = 0; i < multi->getFrameCount(); ++i) {
                auto* png = dynamic_cast<KT_PngGraphic*>(multi->getFrame(i));
                if (!png)
                    continue;
                // ensureLoaded returns true when the picture could not be loaded; the other
                // callers here read it the same way.
                if (png->ensureLoaded()) {
                    debugPrint(KT_LogLevel::warning, "Background Image %s can not be loaded, will skip this one and try next image\n",
                        png->getFileName());
                } else {
                    mFrameIndex = pngIndex;
                    break;
                }
                ++pngIndex;
            }
        }
        break;
    }
    case kPortX:
    case kPortY: {
        float v = 0;
        // The value comes as untyped bytes, so it is copied into a float rather than read through
        // a cast pointer.
        std::memcpy(&v, value, sizeof v);
        // -1 stands for "no position set". The sticker stays where it is, and the return also
        // keeps the value from the base.
        if (v == -1.0f)
            return;
        const KT_Rect* pane = paneBounds();
        // The port's value counts from the pane: with the pane at x 100, a value of 30 puts the
        // sticker at 130. Without a pane the value is used as it is. The other coordinate is
        // passed unchanged, as X and Y arrive one at a time.
        if (port == kPortX)
            moveTo(v + (pane ? pane->x : 0), mBounds.y);
        else
            moveTo(mBounds.x, v + (pane ? pane->y : 0));
        break;
    }
    default: break;
    }
    KT_ViewControl::setParameterValue(port, value);
}

// Gives null when the direct parent is not a pane; callers then use an offset of 0 and treat port
// positions as absolute.
const KT_Rect* KT_View_Sticker::paneBounds() const
{
    auto* pane = dynamic_cast<KT_View_Pane*>(parentControl());
    return pane ? pane->getPosition() : nullptr;
}

void KT_View_Sticker::moveTo(float x, float y)
{
    // moveBy takes distances, not a target. Nothing is called when the place is the same, so
    // callers can ask for a position again without causing a move.
    if (x != mBounds.x || y != mBounds.y)
        moveBy(false, false, x - mBounds.x, y - mBounds.y);
}

KT_MultiFrameGraphic* KT_View_Sticker::frames() const
{
    return dynamic_cast<KT_MultiFrameGraphic*>(mGraphics[kGraphicBackground]);
}

const char* KT_View_Sticker::frameFileName(KT_Graphic* frame)
{
    // A missing frame, or one that is no PNG, gives an empty string instead of null.
    auto* png = dynamic_cast<KT_PngGraphic*>(frame);
    return png ? png->getFileName() : "";
}

void KT_View_Sticker::sendImageName(const char* name)
{
    // The port gets only a pointer and no length, so a whole zeroed block is passed and no stray
    // bytes follow the name. Longer names are cut to kImageName - 1 characters.
    char block[kImageName] = {};
    copyText(block, name, kImageName - 1);
    ParameterValueSet(kPortImageName, block);
}

void KT_View_Sticker::sendText()
{
    if (!getParamInfo(kPortText))
        return;
    if (mTextCapacity > kShortText && mLongText) {
        ParameterValueSet(kPortText, mLongText);
        return;
    }
    // The engine keeps capacity - 1 characters and the terminator.
    char block[kShortText] = {};
    // A capacity of 10 sends at most 9 characters; a capacity of 0 is clamped and sends an empty
    // text.
    copyText(block, mShortText, size_t(std::clamp(mTextCapacity - 1, 0, kShortText - 1)));
    ParameterValueSet(kPortText, block);
}

// Placement and dragging -------------------------------------------------------------------------

void KT_View_Sticker::timer()
{
    if (mView)
        mView->invalidateRect({ mBounds.x - 20, mBounds.y - 20, mBounds.w + 40, mBounds.h + 40 });
    // Placing waits until both position parameters are there. Then it runs once: it takes the
    // stored position, pulls the sticker into its pane, shows it and stops the timer.
    if (getParamInfo(kPortX) && getParamInfo(kPortY)) {
        // The view interface's answer is overwritten by its next call: X is copied before Y is asked for.
        float x = -1, y = -1;
        if (const void* p = getPortValue(kPortX))
            std::memcpy(&x, p, sizeof x);
        if (const void* p = getPortValue(kPortY))
            std::memcpy(&y, p, sizeof y);
        const KT_Rect* pane = paneBounds();
        if (x != -1.0f && y != -1.0f) {
            debugPrint("KT_View_Sticker::timer x: %f, y: %f offset", x, y);
            moveTo(x + (pane ? pane->x : 0), y + (pane ? pane->y : 0));
        }
        if (pane) {
            const KT_Rect P = *pane;
            debugPrint("parentBounds %f, %f absoluteBounds %f, %f", P.x, P.y, mBounds.x, mBounds.y);
            // Keeps the sticker inside the pane. With a pane from 100 to 300 and a sticker 50 wide
            // at 280, the right edge would be at 330, so x becomes 250.
            float nx = mBounds.x, ny = mBounds.y;
            if (nx + mBounds.w > P.x + P.w)
                nx = P.x + P.w - mBounds.w;
            if (ny + mBounds.h > P.y + P.h)
                ny = P.y + P.h - mBounds.h;
            // For a sticker larger than its pane the left and top edges win.
            nx = std::max(nx, P.x);
            ny = std::max(ny, P.y);
            moveTo(nx, ny);
        }
        // From here on setVisible takes the ordinary path. The base is called directly and without
        // siblings, so only this sticker appears.
        mPositioned = true;
        KT_ViewControl::setVisible(true, mLayerMask, false);
        setTimerClient(false);
    }
    // A sticker that cannot be moved needs no placing and stops after its first tick. A movable
    // one keeps ticking until both position parameters exist.
    if (!mMovable)
        setTimerClient(false);
}

void KT_View_Sticker::setVisible(bool visible, int layers, bool withSiblings)
{
    // A movable sticker that timer has not placed yet would appear at its layout position and then
    // jump. It is hidden instead, and the request is passed to the next sibling here, because the
    // base call without siblings would end the chain. In edit mode it is shown right away.
    if (mMovable && !mPositioned && !isEditModeOn() && withSiblings) {
        KT_ViewControl::setVisible(false, layers, false);
        if (KT_ViewControl* next = nextControl())
            next->setVisible(visible, layers, true);
        return;
    }
    KT_ViewControl::setVisible(visible, layers, withSiblings);
}

bool KT_View_Sticker::mouseDown(vec2 point, int modifiers)
{
    if (modifiers & kContextClick)
        return performContextMenu(point, modifiers) != 0;
    if (mMovable) {
        // mouseDrag measures from this pair, so it must be stored before the first drag event
        // arrives.
        sAnchor = { point, mBounds };
        invalidate();
    }
    return true;
}

void KT_View_Sticker::mouseDrag(vec2 point, int)
{
    const KT_ViewControl* parent = parentControl();
    if (!mMovable || !parent)
        return;
    const KT_Rect P = *parent->getPosition();
    const KT_Rect& a = sAnchor.rect;
    // The offset is taken from the start of the drag and not from the last event, so rounding
    // errors do not add up. It is rounded to the nearest whole number: 3.6 becomes 4 and -2.5
    // becomes -2.
    float x = std::floor(point.x - sAnchor.mouse.x + 0.5f) + a.x;
    float y = std::floor(point.y - sAnchor.mouse.y + 0.5f) + a.y;
    x = std::max(x, P.x);
    y = std::max(y, P.y);
    // Here the right and bottom edges win.
    if (x + a.w > P.x + P.w)
        x = P.x + P.w - a.w;
    // For example, in a parent from 100 to 300 a sticker 300 high is first held at 100 and then
    // put at 0, with its bottom edge on the parent's. In timer the same sticker ends at 100.
    if (y + a.h > P.y + P.h)
        y = P.y + P.h - a.h;
    moveTo(x, y);
    if (mView) {
        // The repainted area reaches beyond the sticker by a margin that grows with the interface
        // scale: at scale 2 it is 100 on each side.
        const float margin = 50 * mView->getGuiScale();
        mView->invalidateRect({ x - margin, y - margin, mBounds.w + 2 * margin, mBounds.h + 2 * margin });
    }
    const KT_Rect* pane = paneBounds();
    // Turns the absolute position back into the pane's terms, the reverse of setParameterValue:
    // 130 in a pane at 100 is sent as 30.
    const float rx = x - (pane ? pane->x : 0), ry = y - (pane ? pane->y : 0);
    ParameterValueSet(kPortX, &rx);
    ParameterValueSet(kPortY, &ry);
}

void KT_View_Sticker::mouseUp(vec2, int) {}

bool KT_View_Sticker::handleKeyEvent(int code, int)
{
    return handleFontSizeKey(code);
}

// Pictures ---------------------------------------------------------------------------------------

std::string KT_View_Sticker::displayName(const char* fileName)
{
    // Drops a leading number with its underscore and the last extension: "012_Blue.cat.png"
    // becomes "Blue.cat". A lone leading underscore is dropped too, while "12_" stays whole
    // because nothing would be left. Digits without an underscore after them are kept.
    std::string name = fileName ? fileName : "";
    size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
        ++digits;
    if (digits < name.size() && name[digits] == '_' && digits + 1 < name.size())
        name.erase(0, digits + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

void KT_View_Sticker::mouseWheel(float amount, int)
{
    if (!getParamInfo(kPortImageName) || !mView)
        return;
    mView->parameterGesturePending = true;
    KT_MultiFrameGraphic* multi = frames();
    int highest = 0;
    if (multi) {
        const int n = multi->getFrameCount();
        highest = n <= 1 ? 0 : std::min(n - 1, kMaxFrames);
    } else if (KT_Graphic* other = mGraphics[kGraphicBackground]) {
        debugPrint(KT_LogLevel::warning, "that's totally the wrong graphic type (%s)!", other->getTypeName());
    }
    int step = amount > 0 ? 1 : amount < 0 ? -1 : 0;
    int candidate = mFrameIndex;
    for (int tries = 0; tries < kMaxFrames; ++tries) {
        // With five pictures and the second one shown, a step up tries index 2; if that does not
        // load, index 3 is tried and its name sent. At the last picture a step up is clamped to
        // the same index and ends the search. Only the name is sent; mFrameIndex is not changed
        // here.
        candidate = std::clamp(candidate + step, 0, highest);
        if (candidate == mFrameIndex || !multi)
            return;
        const char* name = frameFileName(multi->getFrame(candidate));
        KT_PngGraphic* png = pngFrameNamed(multi, name);
        if (png && !png->ensureLoaded()) {
            sendImageName(name);
            return;
        }
        // A picture that does not load is passed over; at either end the stepping turns.
        if (candidate == 0)
            step = 1;
        else if (candidate == highest)
            step = -1;
    }
}

int KT_View_Sticker::performContextMenu(vec2 point, int modifiers)
{
    // Without a view there is no menu, and mouseDown then reports the click as not taken.
    if (!mView)
        return 0;
    KT_Menu::Menu menu(mView);
    KT_MultiFrameGraphic* multi = frames();
    const char* current = multi && mFrameIndex >= 0 ? frameFileName(multi->getFrame(mFrameIndex)) : nullptr;
    if (KT_Graphic* background = mGraphics[kGraphicBackground]) {
        int j = 0;
        // j counts children of other kinds too, as it is the index that selectFrame hands to
        // getFrame. Skipping them in the count would make later entries choose the wrong picture.
        for (KT_Tree* node = background->firstChild; node && j < kMaxFrames; node = node->next, ++j) {
            auto* png = dynamic_cast<KT_PngGraphic*>(node);
            if (!png) {
                auto* object = dynamic_cast<KT_GuiObject*>(node);
                debugPrint("not a png? how did %s get here?", object ? object->getName() : "");
                continue;
            }
            std::string text = displayName(png->getFileName());
            // Opening the menu asks each listed picture to load. One that fails stays in the list
            // with a note, and selectFrame refuses it when chosen.
            if (png->ensureLoaded())
                text += " (Format Error)";
            // Each entry has its own row in the sticker, so the text handed to the menu outlives
            // the local string.
            copyText(mMenuTexts[j], text.c_str(), kMenuText - 1);
            KT_Menu::Action* action = menu.addAction(mMenuTexts[j], true, [this, j] { selectFrame(j); });
            if (current && std::strcmp(png->getFileName(), current) == 0)
                action->setChecked(true);
        }
    }
    if (mImageCustomisable) {
        menu.addSeparator();
        menu.addAction("Open custom folder.. ", [this] { openPictureFolder(); });
    }
    return mView->showMenuAt(point, modifiers, std::move(menu));
}

void KT_View_Sticker::selectFrame(int index)
{
    if (KT_MultiFrameGraphic* multi = frames()) {
        const std::string name = frameFileName(multi->getFrame(index));
        for (int i = 0; i < multi->getFrameCount(); ++i) {
            auto* png = dynamic_cast<KT_PngGraphic*>(multi->getFrame(i));
            // A picture that fails to load changes nothing: neither the port nor the shown frame.
            if (png && name == png->getFileName() && png->ensureLoaded()) {
                debugPrint(KT_LogLevel::error, "the image %s has failed to load. we should do something about it.", png->getName());
                return;
            }
        }
        sendImageName(name.c_str());
    }
    // Set after the name is sent, so the chosen index stands even if the value comes back through
    // setParameterValue, whose search stops at the first frame with that name.
    mFrameIndex = index;
    invalidate();
}

void KT_View_Sticker::openPictureFolder()
{
    KT_MultiFrameGraphic* multi = frames();
    // The folder is the view's picture path, then the name of the graphic's path, then the
    // graphic's own name. Without a picture path there is nothing to open.
    if (!multi || !mView || mView->getPath(KT_ViewMan::kPathImages).empty())
        return;
    const std::string category = mView->getPathName(multi->getPathIndex());
    const std::string object = multi->getName() ? multi->getName() : "";
    // Names come from the skin: each must stay one folder name.
    if (!isPlainName(category) || !isPlainName(object)) {
        debugPrint("KT_View_Sticker: no picture folder for %s/%s", category.c_str(), object.c_str());
        return;
    }
    const std::filesystem::path folder
        = std::filesystem::path(mView->getPath(KT_ViewMan::kPathImages)) / category / object;
    mView->performAction(fourCC("_dir"), folder.string().c_str());
}

// Text dialog ------------------------------------------------------------------------------------

void KT_View_Sticker::doubleClick(vec2, int modifiers)
{
    const bool edit = isEditModeOn();
    // Outside edit mode the dialog needs a text parameter and an editable sticker, and a context
    // click does not open it. Edit mode skips these tests.
    if (!edit && ((modifiers & kContextClick) || !getParamInfo(kPortText) || !mTextEditable))
        return;
    // Edit mode works on the short buffer, whatever the capacity is.
    const bool useLong = !edit && mTextCapacity > kShortText && mLongText;
    const int size = useLong ? mTextCapacity : kShortText;
    KT_Dialog::Values values;
    values["TitleText"] = mDialogTitle[0] ? mDialogTitle : "Sticker Name";
    values["NameText"] = useLong ? mLongText : mShortText;
    values["NameSize"] = std::to_string(size);
    // The dialog may answer after the sticker went (a reloaded skin): the reference then reads as none.
    KT_ControlRef<KT_View_Sticker> self(this);
    mView->showDialog(size > kShortText ? "KT_View_Sticker.editLong" : "KT_View_Sticker.edit",
        [self, useLong, size](const std::string& button, const KT_Dialog::Values& results) {
            KT_View_Sticker* sticker = self.get();
            const auto typed = results.find("NameText");
            if (!sticker || button != "Edit" || typed == results.end())
                return;
            // connectParameterPort may replace the long buffer while the dialog is open. The
            // answer is dropped if the buffer is gone or is now smaller than the size the dialog
            // was opened with.
            if (useLong && (!sticker->mLongText || size_t(size) > sticker->mLongTextSize))
                return;
            KT_ViewMan::copyEnteredText(useLong ? sticker->mLongText : sticker->mShortText, size, typed->second);
            sticker->sendText();
            sticker->invalidate();
        },
        values);
}

// Drawing ----------------------------------------------------------------------------------------

void KT_View_Sticker::draw(KT_Context* context)
{
    if (!context)
        return;
    context->setFont(mFont);
    context->setFontSize(mFontSize);
    KT_Graphic* background = mGraphics[kGraphicBackground];
    if (background && mFrameIndex != -1) {
        auto* multi = dynamic_cast<KT_MultiFrameGraphic*>(background);
        // The frames are counted again only when the graphic is a different one from the last
        // drawn, for example after a skin change. An index beyond the new count falls back to the
        // last frame, and that frame's name is sent so that the port agrees with what is shown.
        if (background != mLastBackground) {
            if (multi) {
                mFrameCount = multi->getFrameCount();
            } else {
                debugPrint(KT_LogLevel::warning, "that's totally the wrong graphic type (%s)!", background->getTypeName());
                mFrameCount = 0;
            }
            if (mFrameIndex >= mFrameCount) {
                mFrameIndex = mFrameCount - 1;
                if (mFrameCount >= 1 && multi)
                    sendImageName(frameFileName(multi->getFrame(mFrameIndex)));
            }
        }
        // The index can have become -1 just above, when the graphic has no frames or is of the
        // wrong type; the fallback below then draws in the same pass.
        if (mFrameIndex != -1) {
            // The graphic picks its frame from a value between 0 and 1: index 2 of five frames
            // gives 2 / 4 = 0.5, and the last gives 1. A single frame uses 0, which avoids
            // dividing by zero.
            const float value = mFrameCount > 1 ? float(mFrameIndex) / float(mFrameCount - 1) : 0.0f;
            background->draw(context, mBounds, value);
            mLastBackground = background;
        }
    }
    if ((!background || mFrameIndex == -1) && mGraphics[kGraphicFallback])
        mGraphics[kGraphicFallback]->draw(context, mBounds, 1);
    if (mColours[0])
        context->setColour(mColours[0]);
    else
        context->setColourRGBA(0, 0, 0, 1);
    const KT_Rect rect { mBounds.x + mTextOffsetX, mBounds.y + mFontVOffset + mTextOffsetY, mBounds.w, mBounds.h };
    // Long text is wrapped and ignores the vertical alignment. Its last argument is one and a half
    // times the font size, rounded down: size 13 gives 19.
    if (mTextCapacity > kShortText && mLongText)
        context->drawTextWrapped(mLongText, &rect, mFontAlignment, std::floor(1.5f * mFontSize));
    else
        context->drawText(mShortText, &rect, mFontAlignment, mFontVAlignment);
}

// Setup script and edit menu ---------------------------------------------------------------------

void KT_View_Sticker::outputProperties(std::FILE* file)
{
    // Only settings that differ from off or 0 are written. The names must match the keys in
    // setProperty, which reads them back.
    if (file) {
        const char* name = getName();
        if (mMovable)
            std::fprintf(file, "\nPROPERTY control='%s' name='movable' id='0' value='%s'", name, "YES");
        if (mTextEditable)
            std::fprintf(file, "\nPROPERTY control='%s' name='textEditable' id='0' value='%s'", name, "YES");
        if (mTextOffsetX != 0)
            std::fprintf(file, "\nPROPERTY control='%s' name='textOffsetX' id='0' value='%s'", name,
                KT_STD::DecimalText(mTextOffsetX, 6).c_str());
        if (mTextOffsetY != 0)
            std::fprintf(file, "\nPROPERTY control='%s' name='textOffsetY' id='0' value='%s'", name,
                KT_STD::DecimalText(mTextOffsetY, 6).c_str());
        if (mImageCustomisable)
            std::fprintf(file, "\nPROPERTY control='%s' name='imageCustomizable' id='0' value='%s'", name, "YES");
    }
    KT_FontControl::outputProperties(file);
}

void KT_View_Sticker::setProperty(const char* name, int id, const char* value)
{
    // The base sees each property first, so a key handled below has the last word. The three
    // switches react only to "YES": a script can turn them on but not off.
    KT_FontControl::setProperty(name, id, value);
    if (!name || !value)
        return;
    const std::string key = name;
    if (key == "stickerTextAlignment")
        SScanf(value, "%d", &mFontAlignment);
    else if (key == "stickerTextVAlignment")
        SScanf(value, "%d", &mFontVAlignment);
    else if (key == "displayTextSize")
        SScanf(value, "%f", &mFontSize);
    else if (key == "displayTextVOffset")
        SScanf(value, "%f", &mFontVOffset);
    else if (key == "textOffsetX")
        SScanf(value, "%f", &mTextOffsetX);
    else if (key == "textOffsetY")
        SScanf(value, "%f", &mTextOffsetY);
    else if (key == "movable" && std::strcmp(value, "YES") == 0)
        mMovable = true;
    else if (key == "textEditable" && std::strcmp(value, "YES") == 0)
        mTextEditable = true;
    else if (key == "imageCustomizable" && std::strcmp(value, "YES") == 0)
        mImageCustomisable = true;
}

bool KT_View_Sticker::performEditMenu(vec2 point, bool ownMenu)
{
    if (!ownMenu)
        return true;
    if (!beginEditMenu(point, true))
        return true;
    KT_FontControl::performEditMenu(point, false);
    // The item's id carries the command in its low 16 bits and the setting above them, so setting
    // 3 adds 0x30000. handleMenuItem takes the two apart again.
    const auto add = [this](const char* text, int setting, bool marked) {
        mView->addMenuItem(0, kCommandSetting | (setting << 16), text, nullptr,
            marked ? kMarked : KT_ViewMan::kFlagCheckable, nullptr);
    };
    add("movable", kSettingMovable, mMovable);
    add("text editable", kSettingTextEditable, mTextEditable);
    add("show open folder", kSettingImageCustomisable, mImageCustomisable);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    add("align left", kSettingAlignLeft, mFontAlignment == 0);
    add("align center", kSettingAlignCentre, mFontAlignment == 1);
    add("align right", kSettingAlignRight, mFontAlignment == 2);
    return endEditMenu(true);
}

bool KT_View_Sticker::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // Index 0 or a missing item means that nothing was chosen; the call counts as handled and
    // changes nothing.
    if (chosenIndex == 0 || !item)
        return true;
    if (menuTag == kEditMenuTag && (item->id & 0xFFFF) == kCommandSetting) {
        // The shift is done unsigned, so a high setting number does not turn negative. Settings
        // not listed here go on to the base.
        switch (int(uint32_t(item->id) >> 16)) {
        case kSettingMovable: mMovable = !mMovable; return true;
        case kSettingTextEditable: mTextEditable = !mTextEditable; return true;
        case kSettingImageCustomisable: mImageCustomisable = !mImageCustomisable; return true;
        case kSettingAlignLeft: mFontAlignment = 0; return true;
        case kSettingAlignCentre: mFontAlignment = 1; return true;
        case kSettingAlignRight: mFontAlignment = 2; return true;
        default: break;
        }
    }
    return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
}
