// The view manager's registries and lookups: built-in colours, control types and
// converters, control creation, cursors, folder paths and files, the graphic
// categories, the script list, the modal message blocker, the candidates of arrow-key navigation, the
// modal handler and the drop target.

#include "KT_ViewMan.h"

#include "KT_ArchiveReceiver.h"
#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Cursor.h"
#include "KT_Dialog.h"
#include "KT_DialogDelegate.h"
#include "KT_DialogFrontEnd.h"
#include "KT_FileArchive.h"
#include "KT_Graphic.h"
#include "KT_Locale.h"
#include "KT_Log.h"
#include "KT_ObjectHost.h"
#include "KT_PathSimplify.h"
#include "KT_ValueToString.h"
#include "KT_ViewControl.h"
#include "KT_View_Interface.h"
#include "KT_PresetListBase.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>

namespace {

// Holds the named things that the view manager creates or looks up for its controls: colours,
// cursors, converters, folder paths, scripts and graphics. registerBuiltinControls fills the
// built-in part first, and later lookups by name or index answer with null, an empty text or a
// fallback when nothing fits. The rest steers input while a dialog is up: the modal handler is
// owned here, input is blocked while it is set, and keys, clicks and wheel moves are offered to
// it. The drop receiver is owned in the same way and is not replaced while its archive job runs.
struct BuiltinColour {
    const char* name;
    // Red is in the highest byte and the opacity in the lowest, so "trans red" 0xff000080 is "red"
    // 0xff0000ff at about half opacity.
    uint32_t rgba;
};

constexpr BuiltinColour kFixedColours[] = { { "black", 0x000000ff }, { "white", 0xffffffff },
    { "grey", 0x7f7f7fff }, { "red", 0xff0000ff }, { "green", 0x00ff00ff }, { "blue", 0x0000ffff },
    { "yellow", 0xffff00ff }, { "orange", 0xff8800ff }, { "trans white", 0xffffff80 },
    { "trans black", 0x00000080 }, { "trans red", 0xff000080 }, { "trans green", 0x00ff0080 },
    { "trans blue", 0x0000ff80 }, { "trans grey", 0x7f7f7f80 }, { "invisible", 0x00000000 },
    { "grey20", 0x202020ff }, { "grey40", 0x404040ff }, { "grey60", 0x606060ff }, { "greyA0", 0xa0a0a0ff },
    { "greyC0", 0xc0c0c0ff } };

constexpr BuiltinColour kEditableColours[] = { { "WireC1", 0xff8800ff }, { "WireC2", 0x8080ffff },
    { "WireC3", 0xff0000ff }, { "WireC4", 0xffff00ff }, { "WireC5", 0x60ff60ff }, { "WireC6", 0xafafafff },
    { "CC unset", 0x00ff003f }, { "CC set", 0x00ff005f }, { "CC select", 0x00ff00ff } };

bool lessIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which plain char can give for non-ASCII text.
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        // Ends at the first difference or when both texts end together. Equal texts give false, as
        // sorting requires, and "Knob" comes before "knob2" because the terminator is smaller than
        // '2'.
        if (ca != cb || !ca)
            return ca < cb;
    }
}

} // namespace

KT_ControlTypeRecord* KT_ViewMan::getControlTypeList() const
{
    return mRegistrar ? mRegistrar->getFirstControlType() : nullptr;
}

int KT_ViewMan::getControlTypeInstanceSize(KT_ControlTypeCreator creator) const
{
    return mRegistrar ? mRegistrar->getInstanceSize(creator) : 0;
}

void KT_ViewMan::registerBuiltinControls()
{
    for (const BuiltinColour& c : kFixedColours)
        addColour(new KT_Colour(this, c.name, c.rgba));
    // The fixed colours are part of no skin: a setup may change them but never writes them.
    if (mColoursHead)
        mColoursHead->setEditFlags(true, true, true);
    // Added after the flags were set above, so that call cannot reach these colours.
    for (const BuiltinColour& c : kEditableColours)
        addColour(new KT_Colour(this, c.name, c.rgba));

    KT_BuiltinControls::registerAll(mRegistrar);

    using namespace KT_ValueToString;
    registerValueToStringObject(new Converter("generic"));
    registerValueToStringObject(new RatioConverter());
    registerValueToStringObject(new HertzConverter());
    registerValueToStringObject(new MillisecondsConverter());
    registerValueToStringObject(new PercentConverter());
    registerValueToStringObject(new MixConverter());
    registerValueToStringObject(new BalanceConverter());
    registerValueToStringObject(new DecibelConverter());
    registerValueToStringObject(new IpsConverter());
    registerValueToStringObject(new BooleanConverter("onoff", "Off", "On"));
    registerValueToStringObject(new EmptyConverter());
    registerValueToStringObject(new BooleanConverter("onetwo", "1", "2"));
    registerValueToStringObject(new BooleanConverter("bipolarUnipolar", "Bipolar", "Unipolar"));

    for (int index : KT_Cursor::kRegistrationOrder)
        addCursor(KT_Cursor::createSystemCursor(index));
}

KT_ViewControl* KT_ViewMan::createControl(const char* type, const KT_Rect* bounds)
{
    KT_ControlTypeRecord* record = mRegistrar ? mRegistrar->findControlTypeInfo(type) : nullptr;
    if (!record || !record->creator)
        return nullptr;
    // In the order x, y, w, h. Without bounds the control is placed at 0, 0 with the default size
    // of its type.
    const float rect[4] = { bounds ? bounds->x : 0.0f, bounds ? bounds->y : 0.0f,
        bounds ? bounds->w : record->defaultWidth, bounds ? bounds->h : record->defaultHeight };
    // The pointer passes through void*, so a creator has to cast it back to KT_ViewMan* and not
    // straight to one of the base classes.
    KT_GuiObject* made = record->creator(static_cast<void*>(this), rect);
    auto* control = dynamic_cast<KT_ViewControl*>(made);
    if (made && !control) {
        debugPrint(KT_LogLevel::error, "ERROR: control type %s made no control", record->name);
        // The creator handed over an object that is no KT_ViewControl; it is deleted here because
        // no one else would get the pointer.
        delete made;
    }
    return control;
}

bool KT_ViewMan::addCursor(KT_Cursor&& cursor)
{
    // Copied before the cursor is handed on, since the name serves as the key while the cursor
    // itself is moved.
    const std::string name = cursor.getName();
    // The first cursor of a name stays. For a duplicate the result is false, and try_emplace
    // leaves the passed cursor unmoved.
    return mCursors.try_emplace(name, std::move(cursor)).second;
}

KT_Cursor* KT_ViewMan::getCursor(const char* name)
{
    // Same lookup as findCursor, but a miss is logged, so findCursor suits callers that only want
    // to know whether a cursor exists.
    KT_Cursor* cursor = findCursor(name ? name : "");
    if (!cursor)
        debugPrint(KT_LogLevel::error, "ERROR(getCursor(%s): cursor not found.", name ? name : "");
    return cursor;
}

KT_Cursor* KT_ViewMan::findCursor(const std::string& name)
{
    const auto at = mCursors.find(name);
    return at == mCursors.end() ? nullptr : &at->second;
}

KT_Cursor* KT_ViewMan::getDefaultCursor()
{
    return getCursor(KT_Cursor::defaultName().c_str());
}

KT_Cursor* KT_ViewMan::setCursor(KT_Cursor* cursor)
{
    KT_Cursor* previous = mCurrentCursor;
    // The default cursor is stored as null. The returned previous cursor can therefore be null
    // too, and passing that back restores the default.
    mCurrentCursor = cursor && !cursor->isDefault() ? cursor : nullptr;
    return previous;
}

std::vector<std::string> KT_ViewMan::getCursorNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, cursor] : mCursors)
        names.push_back(name);
    return names;
}

const std::string& KT_ViewMan::getPath(int index) const
{
    // A static empty string, so the returned reference stays valid for an index out of range.
    static const std::string none;
    return index >= 0 && index < kNumPaths ? mPathSlots[index] : none;
}

void KT_ViewMan::setPath(int index, const std::string& path)
{
    if (index < 0 || index >= kNumPaths) {
        debugPrint(KT_LogLevel::error, "ERROR(KT_ViewMan::setPath): path index %d out of range.", index);
        return;
    }
    mPathSlots[index] = path;
}

void KT_ViewMan::createFolder(const std::string& base, const char* name, int index)
{
    // A null name makes the base folder itself the target.
    const std::filesystem::path folder = std::filesystem::path(base) / (name ? name : "");
    std::error_code error;
    if (std::filesystem::exists(folder, error)) {
        setPath(index, folder.string());
        return;
    }
    // Creates one level only, so the base folder has to exist already. The error code variant
    // reports a failure here instead of throwing.
    if (!std::filesystem::create_directory(folder, error) || error) {
        debugPrint(KT_LogLevel::error, "ERROR: could not create %s folder at %s\n", name ? name : "", folder.c_str());
        // An empty slot makes openFile refuse this index, so a path from an earlier call cannot be
        // used by mistake.
        clearPath(index);
        return;
    }
    debugPrint("created %s folder at %s\n", name ? name : "", folder.c_str());
    setPath(index, folder.string());
}

std::FILE* KT_ViewMan::openFile(int index, bool write)
{
    const std::string& path = getPath(index);
    debugPrint("(KT_ViewMan::openFile) path is '%s'.", path.c_str());
    if (path.empty()) {
        debugPrint(KT_LogLevel::error, "ERROR(KT_ViewMan::openFile): path(%d) not defined.", index);
        return nullptr;
    }
    // Writing empties an existing file at once. The caller has to close the file and must expect
    // null when it could not be opened.
    return std::fopen(path.c_str(), write ? "wb+" : "rb");
}

int KT_ViewMan::findPath(const char* name) const
{
    for (int i = 0; name && i < getNumPaths(); ++i)
        if (mGraphicsPaths[size_t(i)] == name)
            return i;
    // An unknown or null name gives 0, the general category, and cannot be told apart from a real
    // match at index 0.
    return 0;
}

const char* KT_ViewMan::getPathName(int index) const
{
    return index >= 0 && index < getNumPaths() ? mGraphicsPaths[size_t(index)].c_str() : "no path";
}

std::vector<const KT_ValueToString::Converter*> KT_ViewMan::getValueToStringObjects() const
{
    std::vector<const KT_ValueToString::Converter*> list = mConverters;
    if (!mRegistrar)
        return list;
    for (const KT_ValueToString::Converter* c : mRegistrar->getValueToStringObjects()) {
        const std::string name = c->getName();
        // Converters of the view manager come first and win: one from the registrar is added only
        // if its name is not in the list yet.
        if (std::none_of(list.begin(), list.end(), [&](const auto* known) { return known->getName() == name; }))
            list.push_back(c);
    }
    return list;
}

void KT_ViewMan::addGraphicsMenu(int menu, int itemValue)
{
    std::vector<KT_Graphic*> graphics;
    const KT_ObjectHost::Entry* entries = mObjectHost ? mObjectHost->getEntries() : nullptr;
    for (int i = 0; entries && i < mObjectHost->getCount(); ++i) {
        KT_Object* object = entries[i].object;
        // The flag is a cheap filter; the cast below still confirms the type before the object is
        // used as a graphic.
        if (object == this || !(object->flags & KT_Graphic::kFlagGraphic))
            continue;
        auto* graphic = dynamic_cast<KT_Graphic*>(object);
        if (graphic && graphic->isEditable())
            graphics.push_back(graphic);
    }
    // Stable, so graphics whose names differ only in upper and lower case keep the order they have
    // in the object host.
    std::stable_sort(graphics.begin(), graphics.end(),
        [](const KT_Graphic* a, const KT_Graphic* b) { return lessIgnoringCase(a->getName(), b->getName()); });
    // Every category starts out as the menu itself, and at least one entry exists even without
    // paths. With three paths the result is the menu, submenu 1 and submenu 2, so category 0 lands
    // directly in the menu.
    std::vector<int> subMenus(size_t(std::max(getNumPaths(), 1)), menu);
    for (int i = 1; i < getNumPaths(); ++i)
        subMenus[size_t(i)] = addSubMenu(menu, getPathName(i), 0, false);
    for (KT_Graphic* graphic : graphics) {
        int category = graphic->getPathIndex();
        // An index outside the known paths is listed with category 0, which keeps the access to
        // subMenus within range.
        if (category < 0 || category >= getNumPaths())
            category = 0;
        // A graphic with children is shown by its first child. If that child is no graphic the
        // item gets a null icon.
        auto* icon = graphic->firstChild ? dynamic_cast<KT_Graphic*>(graphic->firstChild) : graphic;
        addMenuItem(subMenus[size_t(category)], itemValue, graphic->getName(), icon, 0, graphic);
    }
}

void KT_ViewMan::addScript(const std::filesystem::path& file, const std::string& name, int themeIndex,
    bool hasEditorSetup)
{
    // The file identifies a script, not the name. A second call for the same file changes nothing,
    // so the first name and theme index stay.
    for (const KT_ScriptRecord& r : mScripts)
        if (r.file == file)
            return;
    mScripts.push_back({ file, name, themeIndex, hasEditorSetup });
}

const KT_ScriptRecord* KT_ViewMan::getScript(int index) const
{
    // Null for an index out of range is what ends the counting loop in getPreferences. The pointer
    // leads into the list itself, not to a copy.
    return index >= 0 && index < static_cast<int>(mScripts.size()) ? &mScripts[static_cast<size_t>(index)] : nullptr;
}

const KT_ScriptRecord* KT_ViewMan::findScript(const char* name) const
{
    for (const KT_ScriptRecord& r : mScripts)
        if (name && r.name == name)
            return &r;
    return nullptr;
}

void KT_ViewMan::selectTheme(int index)
{
    // Only notes the wanted theme and takes back the preference registrations of the control tree;
    // no script is loaded in this call.
    mPendingThemeIndex = index;
    if (mRoot)
        mRoot->unregisterPreferences(true);
}

KT_ViewControl* KT_ViewMan::getModalMessageBlocker()
{
    static const char* const kName = "ModalMessageBlockerPane";
    if (!mRoot)
        return nullptr;
    // A pane made by an earlier call is found by its name, so the tree gets one blocker and not
    // one per message.
    if (auto* found = dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(mRoot, kName)))
        return found;
    KT_ViewControl* first = mRoot->firstChildControl();
    if (!first)
        return nullptr;
    // Takes the position and size of the root's first control, which is why a root without
    // children gives null.
    KT_ViewControl* pane = createControl("Pane", first->getPosition());
    if (!pane)
        return nullptr;
    pane->setEditFlags(false, true, false);
    pane->setEditMode(false);
    pane->setProperty("hideOnInit", 0, "YES");
    pane->setColour(findColour("trans black"), 0);
    pane->setZOrder(40);
    // Handed out hidden; the caller shows it when a message needs it.
    pane->setVisible(false, -1, false);
    // This name is what the search at the top looks for on the next call.
    pane->setName(kName);
    mRoot->addControl(pane, -1, true);
    mRoot->invalidate();
    return pane;
}

void KT_ViewMan::offerKeyNavigationCandidate(KT_KeyNavigationSearch& search, KT_ViewControl* control)
{
    // The control to skip, hidden controls and those that take no key focus never become
    // candidates.
    if (!control || control == search.skip || !control->isVisible(true) || !control->acceptsKeyFocus())
        return;
    const KT_Rect& c = *control->getPosition();
    const KT_Rect& h = search.horizontal;
    const KT_Rect& v = search.vertical;
    const float right = c.x + c.w;
    const float bottom = c.y + c.h;
    auto offer = [&](int direction, vec2 from, vec2 edgeA, vec2 edgeB) {
        const float score = distanceToSegment(from, edgeA, edgeB) * 0.5f;
        // Only a smaller score replaces the best so far, so the control offered first wins a tie.
        // The caller has to start the scores high enough for a first candidate to beat them.
        if (score < search.score[direction]) {
            search.score[direction] = score;
            search.best[direction] = control;
        }
    };
    // Left and right are measured from the horizontal rectangle, up and down from the vertical
    // one. Edges that merely touch count as an overlap.
    const bool rowOverlap = c.y <= h.y + h.h && h.y <= bottom;
    const bool columnOverlap = v.x <= right && c.x <= v.x + v.w;
    // A candidate may overlap the start rectangle up to its middle. For h {100,0,20,20} and c
    // {40,0,20,20}, right is 60, below the limit of 110; the distance from (100,10) to the edge at
    // x = 60 is 40, so the score is 20.
    if (rowOverlap && right <= h.x + h.w / 2)
        offer(KT_KeyNavigationSearch::kLeft, { h.x, h.y + h.h / 2 }, { right, c.y }, { right, bottom });
    if (rowOverlap && c.x >= h.x + h.w / 2)
        offer(KT_KeyNavigationSearch::kRight, { h.x + h.w, h.y + h.h / 2 }, { c.x, c.y }, { c.x, bottom });
    if (columnOverlap && bottom <= v.y + v.h / 2)
        offer(KT_KeyNavigationSearch::kUp, { v.x + v.w / 2, v.y }, { c.x, bottom }, { right, bottom });
    if (columnOverlap && c.y >= v.y + v.h / 2)
        offer(KT_KeyNavigationSearch::kDown, { v.x + v.w / 2, v.y + v.h }, { c.x, c.y }, { right, c.y });
}

// Modal handler -----------------------------------------------------------------------------------

KT_Dialog::Delegate* KT_ViewMan::setModalHandler(std::unique_ptr<KT_Dialog::Delegate> handler)
{
    setInputBlocked(true);
    mModalHandler = std::move(handler);
    // The manager keeps ownership. The returned pointer is good only until releaseModalHandler or
    // the next setModalHandler.
    return mModalHandler.get();
}

void KT_ViewMan::releaseModalHandler()
{
    // The handler is destroyed first and input is released afterwards, so input is still blocked
    // while its destructor runs.
    mModalHandler.reset();
    setInputBlocked(false);
}

bool KT_ViewMan::handleModalKey(int key, int modifiers)
{
    // The dialog that is up comes first. It may release itself while it handles the key: nothing of it is
    // touched afterwards.
    if (mModalHandler && mModalHandler->handleKeyEvent(key, modifiers))
        return true;
    // An open text entry: Return takes the text (not from the modal entry, which ends itself), Escape
    // cancels any of them.
    const bool entryOpen = mTextInputState == kTextInputInplace || mTextInputState == kTextInputPanel;
    if (key == 13 && entryOpen) {
        commitTextInput(key, modifiers);
        return true;
    }
    if (key == 27 && (entryOpen || mTextInputState == kTextInputModal)) {
        cancelTextInput(key, modifiers);
        return true;
    }
    return false;
}

bool KT_ViewMan::handleModalMouseDown(float x, float y)
{
    // False when no dialog is up or when it did not take the click, so the caller can handle the
    // click itself.
    return mModalHandler && mModalHandler->handleMouseDown(x, y);
}

bool KT_ViewMan::handleModalScrollWheel(float x, float y, float delta)
{
    return mModalHandler && mModalHandler->handleScrollWheel(x, y, delta);
}

std::string KT_ViewMan::translate(const char* text)
{
    if (!text)
        return {};
    // With a locale its answer is final. Without one the built-in English text is used, and an
    // unknown key comes back unchanged.
    if (mLocale)
        return mLocale->translate(text);
    const std::string* english = KT_Locale::englishText(text);
    return english ? *english : std::string(text);
}

std::unique_ptr<KT_FileArchive::Reader> KT_ViewMan::getDialogReader()
{
    return mLocale ? mLocale->getReader() : nullptr;
}

bool KT_ViewMan::showDialog(const char* name, KT_Dialog::Callback callback, const KT_Dialog::Values& arguments)
{
    return KT_Dialog::showDialog(static_cast<KT_Dialog::Host*>(this), name, std::move(callback), arguments);
}

bool KT_ViewMan::cancelOperation()
{
    // Sends Escape to the dialog only; unlike handleModalKey it does not touch an open text entry.
    return mModalHandler ? mModalHandler->handleKeyEvent(27, 0) : false;
}

// Drops -------------------------------------------------------------------------------------------

void KT_ViewMan::prepareDropReceiver(KT_DragDrop::Session* session)
{
    // A drag passing over the editor must not stop a running install.
    if (isArchiveJobRunning())
        return;
    // The old receiver goes before the new drag is examined, so a refused drag does not leave one
    // from an earlier drag behind.
    mDropReceiver.reset();
    if (!KT_ArchiveReceiver::canAccept(session))
        return;
    mDropReceiver = std::make_unique<KT_ArchiveReceiver>(this);
    mDropReceiver->dragEntered(session);
}

void KT_ViewMan::releaseDropReceiver()
{
    mDropReceiver.reset();
}

bool KT_ViewMan::isArchiveJobRunning() const
{
    // The cast gives null both for an empty receiver and for one of another type, and either way
    // no job is reported.
    const auto* receiver = dynamic_cast<const KT_ArchiveReceiver*>(mDropReceiver.get());
    return receiver && receiver->isJobRunning();
}

bool KT_ViewMan::isPresetDatabaseUnavailable() const
{
    KT_PresetListBase* list = mViewInterface ? mViewInterface->getModulePresetList("Presets") : nullptr;
    // A missing view interface or preset list counts as unavailable too, so false means that a
    // database was really returned.
    return !list || !list->getDatabase(1);
}
