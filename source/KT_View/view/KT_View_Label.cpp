/*
 * Shows and edits one piece of text, held in a fixed short buffer or, for larger parameters and
 * the meta panel, in a heap buffer. Port 0 carries the text both ways: connecting it sizes the
 * storage, incoming values fill it, and the dialog sends typed text back through it. Drawing fills
 * the truncation and line caches when it finds them empty, so a text change reaches them only
 * after clearLayout. For the meta panel, drawing also measures the wrapped height and starts the
 * timer, which resizes label and parent step by step. The last functions belong to KT_ViewControl
 * and treat a control's first child as its attached label.
 */
#include "KT_View_Label.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Dialog.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_NumberText.h"
#include "KT_Unicode.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kTextKinds[] = { KT_parameter::kTypeTextBlock };
constexpr int32_t kMenuKinds[] = { 0x804 };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Text", 1, kTextKinds },
    { 1, "Menu", 1, kMenuKinds },
};
constexpr char kColourNames[][32] = { "LabelBackground", "Text" };
constexpr char kGraphicNames[][32] = { "LabelBackground" };
// The index is the value of mTruncation; draw shortens the text at 1, "left".
constexpr KT_View_Property::ItemName kTruncationNames[] = { "none", "left", "" };

enum MenuEntry { kParentClickThrough = 1, kMetaDisplay, kAlignLeft, kAlignCenter, kAlignRight, kHasShadow };

// Packs the entry above the command in the low 16 bits: kMetaDisplay gives (2 << 16) | 5 =
// 0x20005. handleMenuItem takes the two halves apart again, so entries and command must each fit
// their half.
constexpr int menuId(int entry) { return (entry << 16) | KT_View_Label::kCommand; }

// The target must have kTextSize bytes, since strncpy fills the rest with zeros. It writes no
// terminator when the source is too long, hence the explicit one; 254 bytes of text remain. Null
// gives an empty text.
void copyText(char* to, const char* from)
{
    std::strncpy(to, from ? from : "", KT_View_Label::kTextSize - 1);
    to[KT_View_Label::kTextSize - 1] = 0;
}

// By text: the address of the type name's literal may differ between the files that return it.
bool isLabelType(const KT_ViewControl* control)
{
    // The attached-label functions cast statically on this answer, so a class that returns the
    // same type name must derive from KT_View_Label.
    return std::strcmp(control->getTypeName(), KT_View_Label::kTypeName) == 0;
}

bool isYes(const char* value) { return value && std::strcmp(value, "yes") == 0; }

/** The pieces between runs of line breaks; a leading run gives an empty first piece, a trailing one
    nothing. */
std::vector<std::string> splitLines(const std::string& text)
{
    // A whole run counts as one break, so blank lines inside a text disappear: "a\r\n\r\nb" gives
    // "a" and "b". An empty text gives no pieces.
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t run = text.find_first_of("\r\n", start);
        if (run == std::string::npos) {
            if (start < text.size())
                pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, run - start));
        start = text.find_first_not_of("\r\n", run);
        if (start == std::string::npos)
            break;
    }
    return pieces;
}

} // namespace

KT_View_Label::KT_View_Label(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_View_Label::create;
    setDefaultName(kTypeName);
    // Comes after setDefaultName because the default name is also the first text shown.
    copyText(mText, getName());
    KT_ControlClassDescriptor d;
    d.numPorts = 2;
    d.portDescriptors = kPorts;
    d.numColours = 2;
    d.colourNames = kColourNames;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    initSlots(d);
    // Runs after initSlots, which sets up the colour slots. If the skin has no "defaultText"
    // colour, the text slot takes "black".
    if (viewMan && !viewMan->findColour("defaultText"))
        mColours[1] = viewMan->findColour("black");
}

KT_View_Label::~KT_View_Label()
{
    // The label owns this buffer, and it goes back through trackedFree rather than delete.
    if (mLongText)
        KT_STD::trackedFree(mLongText, __FILE__, __LINE__);
}

KT_GuiObject* KT_View_Label::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_Label(static_cast<KT_ViewMan*>(viewMan), &rect);
}

int KT_View_Label::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    KT_View_Property own[4] = {
        P::make("clickThrough", P::kBool, &mClickThrough, 0, 1, 0),
        P::make("text truncation", P::kInt, &mTruncation, 0, 1, 0, kTruncationNames),
        P::make("user edit", P::kBool, &mUserEdit, 0, 1, 1),
        P::make("edit dialog name", P::kText, mEditDialogName, 0, 64, 64),
    };
    // Addressed by position: a record inserted before the dialog name moves this index.
    own[3].capacity = sizeof(mEditDialogName);
    const int first = KT_FontControl::getProperties(records, capacity);
    return appendProperties(records, capacity, first, own, 4);
}

// An empty cache is the sign for draw and layoutLines to build it again. Nothing is repainted
// here; callers that need it call invalidate themselves.
void KT_View_Label::clearLayout()
{
    mTruncatedText.clear();
    mLines.clear();
}

// The caches are emptied before the copy, so the argument must not point into the cached lines or
// the truncated text.
void KT_View_Label::setText(const char* text)
{
    clearLayout();
    copyText(mText, text);
    invalidate();
}

KT_ViewControl* KT_View_Label::clone(bool withSiblings, KT_ViewControl* parent, float dx, float dy)
{
    KT_ViewControl* made = KT_FontControl::clone(withSiblings, parent, dx, dy);
    // The cast also gives null when the base copy failed, and that null is then returned as it is.
    if (auto* label = dynamic_cast<KT_View_Label*>(made)) {
        if (parent && mParentLabel)
            label->setParentLabel(true);
        label->setText(mText);
    }
    return made;
}

void KT_View_Label::setMultiLineText(const std::string& text)
{
    clearLayout();
    mMultiLineText = text;
    invalidate();
}

void KT_View_Label::layoutLines(KT_Context* context)
{
    if (!multiLine || !mLines.empty() || !context)
        return;
    // An empty multi-line text falls back to the short text, so a label can be switched to
    // multi-line mode without a text of its own.
    const std::string source = mMultiLineText.empty() ? std::string(mText) : mMultiLineText;
    // Widths depend on the context's font state. The size is set here, while the font is the one
    // draw selected before the call.
    context->setFontSize(mFontSize);
    const float width = mBounds.w;
    for (const std::string& piece : splitLines(source)) {
        if (context->getTextWidth(piece) < width) {
            mLines.push_back(piece);
            continue;
        }
        // A place where a line may end. Punctuation stays at the end of its line; a space is
        // dropped.
        struct Break {
            size_t at;
            bool keep;
        };
        std::vector<Break> breaks;
        for (size_t i = 0; i < piece.size(); ++i) {
            if (std::strchr(",-.:;", piece[i]))
                breaks.push_back({ i, true });
            else if (piece[i] == ' ')
                breaks.push_back({ i, false });
        }
        // Makes sure that the last word is reached: "ab, cd" has breaks at 2 (comma) and 3 (space)
        // and gets one at 6, its end.
        if (breaks.empty() || breaks.back().at != piece.size() - 1)
            breaks.push_back({ piece.size(), false });
        size_t start = 0;
        size_t previous = 0;
        std::string line;
        auto upTo = [&](const Break& b) {
            const size_t end = b.keep ? b.at + 1 : b.at;
            return end > start ? piece.substr(start, end - start) : std::string();
        };
        // Grows the line break by break and stores the last one that fitted once the next is too
        // wide. With room for four equal characters, "ab, cd" reaches "ab,", finds the whole text
        // too wide, stores "ab," and starts again at 4 with "cd". A word wider than the label is
        // not split, as the test needs a non-empty line.
        for (const Break& b : breaks) {
            if (context->getTextWidth(upTo(b)) > width && !line.empty()) {
                mLines.push_back(line);
                start = previous + 1;
            }
            line = upTo(b);
            previous = b.at;
        }
        mLines.push_back(line);
    }
}

void KT_View_Label::connectParameterPort(int port, KT_parameter* parameter)
{
    if (port == 0 && parameter) {
        const int size = static_cast<int>(parameter->max);
        // A new buffer is made only for growth. After 4096 a parameter of 100 keeps the large
        // buffer and lowers just the capacity, so a present long buffer has at least mTextCapacity
        // bytes. This comes before the base call so that a value arriving while connecting finds
        // its storage.
        if (size > mTextCapacity && size > kShortTextLimit)
            mLongText = replaceLongText(mLongText, size);
        mTextCapacity = std::max(size, 0);
    }
    KT_FontControl::connectParameterPort(port, parameter);
}

void KT_View_Label::setParameterValue(int port, const void* value)
{
    KT_FontControl::setParameterValue(port, value);
    // The label sends its own buffers through port 0, so they can come back here. Copying one onto
    // itself must not happen: the memset below would wipe the long text before it was read.
    if (port != 0 || !value || value == mText || value == mLongText)
        return;
    const auto* text = static_cast<const char*>(value);
    if (!isLongText() || !mLongText) {
        // Up to the text's end: the value need not fill the whole capacity. Without the long text's buffer (no
        // memory for it) the short text shows the text's beginning, cut between characters.
        const std::string_view whole(text, strnlen(text, static_cast<size_t>(mTextCapacity)));
        const size_t n = KT_STD::utf8PrefixWithin(whole, sizeof(mText) - 1);
        std::memcpy(mText, text, n);
        mText[n] = 0;
        clearLayout();
    } else if (mLongText) {
        const size_t capacity = static_cast<size_t>(mTextCapacity);
        // Clearing the whole buffer and copying one byte less keeps the terminator. No cache needs
        // clearing, as the long text is wrapped afresh at each draw.
        std::memset(mLongText, 0, capacity);
        std::strncpy(mLongText, text, capacity - 1);
    }
}

void KT_View_Label::draw(KT_Context* context)
{
    if (!context)
        return;
    context->setFont(mFont);
    context->setFontSize(mFontSize);
    if (mGraphics[0])
        mGraphics[0]->draw(context, mBounds, 1.0f);
    if (mColours[0]) {
        context->setColour(mColours[0]);
        context->fillRect(mBounds);
    }
    if (mColours[1])
        context->setColour(mColours[1]);
    else
        context->setColourRGBA8(0xff);
    // Text may run below the label by half its height: a label 12 high clips at 18.
    const KT_Rect clip { mBounds.x, mBounds.y, mBounds.w, 1.5f * mBounds.h };
    KT_Rect rect { mBounds.x, mBounds.y + mFontVOffset, mBounds.w, mBounds.h };
    if (multiLine) {
        layoutLines(context);
        // lineHeight starts at 0, so code that turns on multiLine must set it as well, or the
        // lines are drawn on top of each other.
        rect.h = lineHeight;
        context->saveState();
        context->setClipRect(clip);
        for (const std::string& line : mLines) {
            context->drawText(line.c_str(), &rect, mFontAlignment, mFontVAlignment);
            rect.y += lineHeight;
        }
        context->restoreState();
        return;
    }
    // Leaves a tenth of the width free, in scaled units: a width of 100 at scale 2 gives a limit
    // of 180.
    const float limit = 0.9f * mBounds.w * context->getScale();
    if (mTruncation == 1 && mTruncatedText.empty())
        mTruncatedText = context->truncateText(mText, limit);
    std::string shown = (mTruncatedText.empty() ? std::string(mText) : mTruncatedText).substr(0, 255);
    if (mPorts[0].parameter && context->getTextWidth(mText) > limit && shown.size() >= 3) {
        // The last three characters become dots, then the one before the dots goes until the text
        // fits: "Resonance" turns into "Resona...", then "Reson...". The loop stops at the bare
        // dots, even if those are too wide.
        shown.replace(shown.size() - 3, 3, "...");
        while (shown.size() > 3 && context->getTextWidth(shown) > limit)
            shown.erase(shown.size() - 4, 1);
    }
    const float blockLine = std::floor(1.5f * mFontSize);
    context->saveState();
    context->setClipRect(clip);
    if (isLongText() && mLongText) {
        mMeasuredHeight = context->drawTextWrapped(mLongText, &rect, mFontAlignment, blockLine) + 10;
        // A height that differs from the measured one joins the timer chain; timer() then resizes
        // the label if it is a meta display. The fitted short text below is measured without
        // starting it.
        if (mMeasuredHeight != mBounds.h)
            setTimerClient(true);
    } else if (mFitTextToRect) {
        mMeasuredHeight = context->drawTextWrapped(shown.c_str(), &rect, mFontAlignment, blockLine) + 10;
    } else {
        context->drawText(shown.c_str(), &rect, mFontAlignment, mFontVAlignment);
    }
    context->restoreState();
}

void KT_View_Label::doubleClick(vec2, int)
{
    std::string title = "Label Name";
    bool useLong = false;
    int size = kShortTextLimit;
    // In edit mode a label can be renamed without a parameter. Outside it, a bound parameter and
    // the user-edit flag are both required.
    if (!isEditModeOn()) {
        if (mEditDialogName[0])
            title = mEditDialogName;
        if (!mPorts[0].parameter || !mUserEdit)
            return;
        if (isLongText() && mLongText) {
            useLong = true;
            size = mTextCapacity;
        }
    }
    const KT_Dialog::Values arguments { { "TitleText", title }, { "NameText", useLong ? mLongText : mText },
        { "NameSize", std::to_string(size) } };
    // The dialog stays up while the editor runs on: the label may be gone (a reloaded skin) or its long text
    // replaced by the time it answers, so both are looked up again then.
    KT_ControlRef<KT_View_Label> self(this);
    mView->showDialog(size <= kShortTextLimit ? "KT_View_Label.edit" : "KT_View_Label.editLong",
        [self, useLong, size](const std::string& button, const KT_Dialog::Values& results) {
            KT_View_Label* label = self.get();
            const auto typed = results.find("NameText");
            if (!label || button != "Edit" || typed == results.end())
                return;
            // Whether the long text was edited is remembered, not its address. If the capacity has
            // shrunk since, say from 400 to 100, the answer is dropped, because up to 399 typed
            // bytes might not fit.
            char* target = useLong ? label->mLongText : label->mText;
            if (!target || (useLong && label->mTextCapacity < size))
                return;
            // Leaves one byte for the zero: the short form, with size 32, keeps 31 bytes.
            const size_t length = std::min(typed->second.size(), size_t(size - 1));
            std::memcpy(target, typed->second.data(), length);
            target[length] = 0;
            label->clearLayout();
            label->ParameterValueSet(0, target);
        },
        arguments);
}

bool KT_View_Label::mouseDown(vec2 point, int modifiers)
{
    // The parent's answer is kept for the whole gesture: drags and the release are passed on only
    // if it took the press, and the release clears the mark.
    if (KT_ViewControl* parent = parentControl())
        mPassToParent = parent->mouseDown(point, modifiers);
    return mPassToParent;
}

void KT_View_Label::mouseDrag(vec2 point, int modifiers)
{
    if (KT_ViewControl* parent = parentControl(); parent && mPassToParent)
        parent->mouseDrag(point, modifiers);
}

void KT_View_Label::mouseUp(vec2 point, int modifiers)
{
    if (KT_ViewControl* parent = parentControl(); parent && mPassToParent) {
        parent->mouseUp(point, modifiers);
        mPassToParent = false;
    }
}

bool KT_View_Label::handleKeyEvent(int code, int) { return handleFontSizeKey(code); }

KT_ViewControl* KT_View_Label::findControlAt(vec2 point, bool relative, KT_ViewControl* best)
{
    KT_ViewControl* found = KT_FontControl::findControlAt(point, relative, best);
    // Drops a hit on the label itself but not on another control the base found. In edit mode the
    // label stays reachable with the mouse.
    if (found == this && mClickThrough && !isEditModeOn())
        return nullptr;
    return found;
}

void KT_View_Label::outputSetup(std::FILE* file)
{
    KT_FontControl::outputSetup(file);
    if (!file || !getTypeName())
        return;
    // The text of a bound label comes from its parameter, so it is not saved with the skin.
    if (!mPorts[0].parameter)
        std::fprintf(file, "\nPROPERTY control='%s' name='labeltext' id='%d' value='%s'", getName(), 0, mText);
    // Written only when set, and read back by setProperty under the same names. A new flag needs
    // an entry in both places.
    const struct {
        bool on;
        const char* name;
    } flagsToWrite[] = { { mParentLabel, "parentLabel" }, { mMetaDisplay, "metaDisplay" },
        { mHasShadow, "hasShadow" }, { mClickThrough, "clickThrough" }, { mFitTextToRect, "fitTextToRect" } };
    for (const auto& f : flagsToWrite)
        if (f.on)
            std::fprintf(file, "\nPROPERTY control='%s' name='%s' id='0' value='yes'", getName(), f.name);
}

void KT_View_Label::setProperty(const char* name, int id, const char* value)
{
    KT_FontControl::setProperty(name, id, value);
    if (!name)
        return;
    const char* text = value ? value : "";
    // Properties with a text or a number are tested first; the "yes" check further down ends the
    // call for other values, so flags belong after it. A value that does not parse leaves the
    // alignment as it was. A flag can be turned on here but not off.
    if (std::strcmp(name, "labeltext") == 0) {
        if (!mTextLocked)
            copyText(mText, text);
    } else if (std::strcmp(name, "labelTextAlignment") == 0)
        std::sscanf(text, "%d", &mFontAlignment);
    else if (std::strcmp(name, "labelTextVAlignment") == 0)
        std::sscanf(text, "%d", &mFontVAlignment);
    else if (std::strcmp(name, "displayTextSize") == 0)
        KT_STD::scanDecimal(text, mFontSize);
    else if (std::strcmp(name, "displayTextVOffset") == 0)
        KT_STD::scanDecimal(text, mFontVOffset);
    else if (!isYes(value))
        return;
    else if (std::strcmp(name, "fitTextToRect") == 0)
        mFitTextToRect = true;
    else if (std::strcmp(name, "parentLabel") == 0)
        mParentLabel = true;
    else if (std::strcmp(name, "metaDisplay") == 0) {
        mMetaDisplay = true;
        // Fills the panel at once instead of waiting for the next 'G' message.
        updateMetaDisplay();
    }
    else if (std::strcmp(name, "hasShadow") == 0)
        mHasShadow = true;
    else if (std::strcmp(name, "clickThrough") == 0)
        mClickThrough = true;
}

bool KT_View_Label::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_FontControl::performEditMenu(point, false);
    // Every ticked entry is checkable, and the checked bit is added from the current state.
    auto tick = [](bool on) { return KT_ViewMan::kFlagCheckable | (on ? KT_ViewMan::kFlagChecked : 0); };
    mView->addMenuItem(0, menuId(kParentClickThrough), "parentClickThrough", nullptr, tick(mPassToParent), nullptr);
    mView->addMenuItem(0, menuId(kMetaDisplay), "metaDisplay", nullptr, tick(mMetaDisplay), nullptr);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    addAlignmentMenuItems();
    mView->addMenuItem(0, menuId(kHasShadow), "hasShadow", nullptr, tick(mHasShadow), nullptr);
    return endEditMenu(ownMenu);
}

bool KT_View_Label::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // Items with another command, a null item or index 0 go to the base class, as do unknown
    // entries of this command. Handled entries repaint the label.
    if (item && chosenIndex != 0 && (item->id & 0xffff) == kCommand) {
        switch (item->id >> 16) {
        case kParentClickThrough: mPassToParent = !mPassToParent; break;
        case kMetaDisplay: mMetaDisplay = !mMetaDisplay; break;
        case kAlignLeft: setFontAlignment(0); break;
        case kAlignCenter: setFontAlignment(1); break;
        case kAlignRight: setFontAlignment(2); break;
        case kHasShadow: mHasShadow = !mHasShadow; break;
        default: return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
        }
        invalidate();
        return true;
    }
    return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

void KT_View_Label::updateMetaDisplay()
{
    constexpr int kMetaCapacity = 4096;
    // A larger buffer from a parameter is kept. If the allocation fails, the capacity keeps its
    // old value, and code that uses the long text has to test the pointer as well as isLongText().
    if (!mLongText || mTextCapacity < kMetaCapacity) {
        mLongText = replaceLongText(mLongText, kMetaCapacity);
        if (!mLongText)
            return; // no memory for the panel: the next loaded preset tries again
        mTextCapacity = kMetaCapacity;
    }
    // Gives an empty panel if the parameters are missing, and also the terminator for the memcpy
    // at the end, which copies none.
    std::memset(mLongText, 0, size_t(mTextCapacity));
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const KT_parameter* authorParam = vi ? vi->findParameter("PCore", "MetaA") : nullptr;
    const KT_parameter* categoryParam = vi ? vi->findParameter("PCore", "MetaCat") : nullptr;
    if (!authorParam || !categoryParam)
        return;
    struct Field {
        int id;
        size_t room;
        const char* missing;
        std::string text;
    };
    const int a = authorParam->ParamID, c = categoryParam->ParamID;
    // The order here is the order on the panel. The ids count on from two looked-up parameters, so
    // description and usage must follow the author directly, and features and character the
    // category.
    Field fields[] = {
        { a + 1, 510, "Description Param is not available", {} },
        { a + 2, 510, "Usage Param is not available", {} },
        { a, 126, "Author Param is not available", {} },
        { c, 510, "Category Param is not available", {} },
        { c + 1, 510, "Features Param is not available", {} },
        { c + 2, 510, "Character Param is not available", {} },
    };
    for (Field& field : fields) {
        const KT_parameter* p = vi->getParamInfo(field.id, false);
        const char* value = p ? static_cast<const char*>(vi->getParameterValue(field.id)) : nullptr;
        // A missing field is logged and stays empty; the joining loop then skips it along with its
        // separator.
        if (!value) {
            debugPrint("%s", field.missing);
            continue;
        }
        // The engine holds the texts as they were typed (its preset reader undid the file's escapes), so a
        // backslash shows as one. A field longer than its room loses whole characters at its end.
        const std::string_view whole(value, strnlen(value, size_t(std::max(0.0f, p->max))));
        field.text.assign(whole.substr(0, KT_STD::utf8PrefixWithin(whole, field.room)));
    }
    // The whole text keeps 4094 bytes; separators and texts are cut where that is reached, between characters.
    std::string text;
    for (const Field& field : fields) {
        if (field.text.empty())
            continue;
        if (!text.empty())
            text += "\n\n";
        text += field.text;
    }
    if (text.empty())
        text = "- no information available -";
    // The six rooms add up to 2676 bytes and five separators to 10, so the cut takes effect only
    // if fields or rooms grow.
    text.resize(KT_STD::utf8PrefixWithin(text, size_t(kMetaCapacity - 2)));
    std::memcpy(mLongText, text.data(), text.size());
    invalidate();
}

void KT_View_Label::timer()
{
    if (!mMetaDisplay)
        return;
    // Positive to grow, negative to shrink. From 100 to a measured 150 the steps are 16, 16, 16
    // and 2; the last one, within 16 either way, also leaves the timer chain.
    const float d = mMeasuredHeight - mBounds.h;
    if (d == 0)
        return;
    float step = d;
    if (d > 16)
        step = 16;
    else if (d < -16)
        step = -16;
    else
        setTimerClient(false);
    KT_ViewControl* parent = parentControl();
    // The parent is repainted before and after the change, so that both the old and the new area
    // are covered.
    if (parent)
        parent->invalidate();
    mBounds.h += step;
    if (parent)
        parent->changeBounds(false, 0, 0, 0, step);
    if (parent)
        parent->invalidate();
}

void KT_View_Label::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // A 'G' message still goes on to the base class afterwards, whereas 'D' ends here.
    if (message == 'G' && mMetaDisplay)
        updateMetaDisplay();
    if (message == 'D') {
        if (isEditModeOn())
            invalidate();
        else if (mPorts[0].parameter)
            ParameterValueSet(0, isLongText() && mLongText ? mLongText : mText);
        return;
    }
    KT_FontControl::receiveMessage(sender, message, value, data);
}

// The attached-label operations every control has.

void KT_ViewControl::createLabel(int code)
{
    KT_ViewControl* created = mView ? mView->createControl(KT_View_Label::kTypeName, nullptr) : nullptr;
    auto* label = dynamic_cast<KT_View_Label*>(created);
    if (!label) {
        // The control may exist but be of another class, so it is deleted; for null the delete
        // does nothing.
        delete created;
        return;
    }
    label->setText(getName());
    label->setParentLabel(true);
    addControl(label, -1, true);
    // The placement is taken from the bits above the low eight: a code of 0x0305 passes 3.
    label->moveTo(mBounds, code >> 8, false);
    label->setEditMode(true);
    label->setVisible(true, -1, false);
    label->invalidate();
}

void KT_ViewControl::setLabelText(const char* text)
{
    // A container's first child may be ordinary content, so it is not taken for an attached label.
    if (isContainer())
        return;
    KT_ViewControl* child = firstChildControl();
    if (!child || !isLabelType(child))
        return;
    auto* label = static_cast<KT_View_Label*>(child);
    label->setText(text);
}

// An attached label goes before the control's own text, and a control that is neither labelled nor
// a label gives null. The pointer leads into the label's own buffer: it is valid while the label
// lives, and its content changes with the text.
const char* KT_ViewControl::getLabel()
{
    if (!isContainer()) {
        KT_ViewControl* child = firstChildControl();
        if (child && isLabelType(child))
            return static_cast<KT_View_Label*>(child)->getText();
    }
    if (isLabelType(this))
        return static_cast<KT_View_Label*>(this)->getText();
    return nullptr;
}
