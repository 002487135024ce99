// The saver's shared parts and its patch mode: slots and properties, drawing,
// the click dispatch, the format menu, the two save dialogs, the dropped file
// and the UI editor's "clientpane".

#include "KT_View_PresetSaver.h"
#include "KT_Console.h"

#include "KT_BuiltinControls.h"
#include "KT_Clipboard.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"
#include "KT_Menu.h"
#include "KT_Unicode.h"
#include "KT_ValueToString.h"
#include "KT_View_Interface.h"
#include "KT_View_Pane.h"
#include "KT_View_Property.h"
#include "KT_ViewControlVisit.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"
#include "ModulePresetList.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <locale>

namespace {

// Shows the current preset and turns clicks, drops and dialog answers into saves and loads on a
// preset list. A connected preset port puts the control in module mode; otherwise clicks go to the
// patch mode here, where the interface's patch format selects one of two save dialogs. Lists
// belong to the view interface, so they are looked up by name for each use, and dialog answers
// check that their list is still held before touching it. The format port is bound when the
// options menu first needs it. The client pane chosen in the UI editor is written out by name and
// found again by that name.
constexpr char kColourNames[][32] = { "Background", "Border", "Text", "BackgroundHilite", "TextHilite" };
constexpr char kGraphicNames[][32] = { "PresetSaverBackground", "PresetSaverForeGround" };
constexpr int32_t kTextKinds[] = { KT_parameter::kTypeTextBlock };
constexpr int32_t kFormatKinds[] = { 0 };
constexpr int32_t kLockableKinds[] = { 4, KT_parameter::kTypeHiddenBlock };
// The third value of each row must equal the length of the kind array beside it: 1, 1 and 2.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "MPreset", 1, kTextKinds },
    { 1, "Format", 1, kFormatKinds },
    { 2, "Lockable", 2, kLockableKinds },
};
// The UI editor's "Attach Pane" entries carry this command.
constexpr int kCommandAttachPane = 16;

// The keys the dialogs hand back.
constexpr const char* kNameKey = "NameText";
constexpr const char* kMetaKeys[3] = { "AuthorText", "DescriptionText", "UsageText" };
// Runs parallel to kMetaKeys: the same index names a dialog field and the parameter it fills.
// Index 0, the author, gets extra treatment in saveZ2IPatch.
constexpr const char* kMetaParameters[3] = { "MetaA", "MetaD", "MetaH" };

/** The file name of a path without folder and extension. */
std::string stemOf(const std::string& path) { return boost::filesystem::path(path).stem().string(); }

/** Whether the editor still holds the list a dialog was opened for: the lists belong to the view interface,
    and a dialog may be answered after they were released. */
bool stillHeld(KT_ViewMan* view, KT_View_Interface* vi, const ModulePresetList* list, const std::string& name)
{
    // The stored interface pointer is compared with the current one before it is used, so an
    // interface that has been replaced is never dereferenced. The list pointer is likewise only
    // compared. The test of vi itself covers the case where both are null and would count as
    // equal.
    return view && view->getViewInterface() == vi && vi
        && dynamic_cast<ModulePresetList*>(vi->getModulePresetList(name.c_str())) == list;
}

} // namespace

// Prepares text from a dialog. Control codes other than tab, line feed and carriage return are
// dropped, as is code 127, while bytes from 0x80 up stay so that UTF-8 characters survive whole.
std::string cleanDialogName(const std::string& text)
{
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fail the
        // comparison with 0x80; the cast prevents that.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || byte == 9 || byte == 10 || byte == 13 || (byte >= 0x20 && byte <= 0x7E))
            kept.push_back(c);
        else
            debugPrint("illegal code %d. ignored because it's < 32", int(byte));
    }
    // Trimming comes last because dropping a code can expose a blank: code 1 followed by " Bass"
    // first becomes " Bass" and then "Bass".
    boost::algorithm::trim(kept, std::locale());
    return kept;
}

// Only the exact names "." and ".." are refused, so "..Bass" passes. An empty name passes too;
// both save dialogs test for that beforehand.
bool isSafeSaveName(const std::string& name)
{
    return name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

// ---------------------------------------------------------------------------------------------------

KT_View_PresetSaver::KT_View_PresetSaver(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setDefaultName(kTypeName);
    mCreator = &KT_BuiltinControls::create<KT_View_PresetSaver>;
    // The counts must match the arrays above: three ports, five colour names and two graphic
    // names. The descriptor has to be complete before initSlots receives it.
    KT_ControlClassDescriptor d;
    d.numPorts = 3;
    d.portDescriptors = kPorts;
    d.numColours = 5;
    d.colourNames = kColourNames;
    d.numGraphics = 2;
    d.graphicNames = kGraphicNames;
    initSlots(d);
    displayedName.reserve(64);
    revealFunction = [](const std::string& path) { return KT_MacUtils::revealInFinder(path); };
}

KT_View_PresetSaver::~KT_View_PresetSaver() = default;

void KT_View_PresetSaver::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_PresetSaver>,
        int(sizeof(KT_View_PresetSaver)), 26, 12, 0x1700, 1);
}

// Fills as many records as fit and returns that number: capacity 2 yields openBrowserOption and
// canCopyPaste. The records point at this object's own fields, so they must not be used after the
// control is gone.
int KT_View_PresetSaver::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const P own[3] = {
        P::make("openBrowserOption", P::kBool, &openBrowserOption, 0, 1, 1),
        P::make("canCopyPaste", P::kBool, &canCopyPaste, 0, 1, 1),
        P::make("canSave", P::kBool, &canSave, 0, 1, 1),
    };
    const int n = std::min(capacity, 3);
    for (int i = 0; i < n; ++i)
        records[i] = own[i];
    return n;
}

// The port count is tested first so that mPorts is not indexed when there are no ports.
bool KT_View_PresetSaver::isModuleMode() const { return mNumPorts > 0 && mPorts[kPortPreset].parameter; }

// Null covers several cases alike: no view, no interface, an unknown name, or a list of another
// type.
ModulePresetList* KT_View_PresetSaver::findList(const std::string& name) const
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    return vi ? dynamic_cast<ModulePresetList*>(vi->getModulePresetList(name.c_str())) : nullptr;
}

// Mirrors the incoming value in this control before the base class handles it. A null value
// changes nothing here but is still passed to the base class.
void KT_View_PresetSaver::setParameterValue(int port, const void* value)
{
    if (port == kPortFormat && value) {
        // The format arrives as a float and is cut to a whole number, so 2.0 becomes 2. The
        // interface is told as well, because clicks and the menu read the format from there.
        formatIndex = int32_t(*static_cast<const float*>(value));
        if (KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr)
            vi->setPatchFormat(formatIndex);
    } else if (port == kPortPreset && value) {
        displayedName = static_cast<const char*>(value);
        invalidate();
    }
    KT_ViewControl::setParameterValue(port, value);
}

// Layers go from back to front, and any graphic or colour that is not set is skipped. There must
// be no return between saveState and restoreState, or the clip rectangle would stay in force for
// later drawing.
void KT_View_PresetSaver::draw(KT_Context* context)
{
    if (!context)
        return;
    context->saveState();
    context->setClipRect(mBounds);
    if (KT_Graphic* background = mGraphics[0])
        background->draw(context, mBounds, 1.0f);
    if (KT_Colour* fill = mColours[kBackground]) {
        context->setColour(fill);
        context->fillRect(mBounds);
    }
    if (KT_Colour* border = mColours[kBorder]) {
        context->setColour(border);
        // The half-pixel inset keeps a line of width 1 inside the bounds: with x 10 and width 100
        // the line is centred on 10.5 and 109.5 and covers 10 to 110, so the clip cuts nothing
        // off.
        context->strokeRect({ mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1, mBounds.h - 1 }, 1.0f);
    }
    // Patch mode draws no name. In module mode an empty name shows as "none".
    if (KT_Colour* text = mColours[kText]; text && isModuleMode()) {
        context->setColour(text);
        context->setFontSize(fontSize);
        const KT_Rect area { mBounds.x, mBounds.y + textOffset, mBounds.w, mBounds.h };
        context->drawText(displayedName.empty() ? "none" : displayedName.c_str(), &area, textAlignment,
            textVAlignment);
    }
    context->restoreState();
}

void KT_View_PresetSaver::doubleClick(vec2 point, int modifiers) { mouseDown(point, modifiers); }

// Module mode takes every click, whatever the modifiers. In patch mode, Control opens the format
// menu if the format parameter can be bound; if not, the click goes on to patchClick like any
// other.
bool KT_View_PresetSaver::mouseDown(vec2 point, int modifiers)
{
    ModulePresetList* list = findList(moduleName);
    if (isModuleMode())
        return moduleClick(point, modifiers) != 0;
    if ((modifiers & kModControl) && bindFormatPort())
        return presetOptionsMenu(point, modifiers) != 0;
    return patchClick(modifiers, list) != 0;
}

// Connects the format parameter on first use and keeps it from then on. The port is read again
// after connecting, so the result reflects what was actually bound.
bool KT_View_PresetSaver::bindFormatPort()
{
    if (mPorts[kPortFormat].parameter)
        return true;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    KT_parameter* format = vi ? vi->findParameter("PCore", "PForm") : nullptr;
    if (!format)
        return false;
    connectParameterPort(kPortFormat, format);
    return mPorts[kPortFormat].parameter != nullptr;
}

// Command saves and steps without a dialog; a click without it opens the save dialog that suits
// the patch format. The return value is 0 on every path.
int KT_View_PresetSaver::patchClick(int modifiers, ModulePresetList* list)
{
    if (modifiers & kModCommand) {
        if (!list)
            return 0;
        // Saving over the current preset asks nothing; stepping on works even while the database is busy.
        if (list->getDatabase(1))
            list->savePreset(list->getCurrentPresetName(), true, false, nullptr);
        // Stepping comes after saving, since loading another preset first would change the current
        // name that the save relies on. Option wins when Shift is held too.
        if (modifiers & kModOption)
            list->loadPreviousPreset();
        else if (modifiers & kModShift)
            list->loadNextPreset();
        return 0;
    }
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    // Format 0 is the native one. Every other format takes the dialog that also asks for author,
    // description and usage.
    if (vi && vi->getPatchFormat() == 0)
        saveNativePatch();
    else
        saveZ2IPatch();
    return 0;
}

// Relies on bindFormatPort having run: without a bound format parameter there is no menu.
int KT_View_PresetSaver::presetOptionsMenu(vec2 point, int modifiers)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    KT_parameter* format = mPorts[kPortFormat].parameter;
    if (!vi || !format)
        return 0;
    KT_Menu::Menu menu(mView);
    const int current = vi->getPatchFormat();
    // With either of these extensions the "native" entry is still listed but cannot be chosen.
    const bool nativeRefused = vi->getPatchExtension() == "z2i" || vi->getPatchExtension() == "tfx";
    int v = 0;
    // v advances in the loop header, so a skipped entry does not shift the numbers after it: if
    // value 1 is left out, the next action still stands for format 2.
    for (float value = 0; value <= format->max; value += 1.0f, ++v) {
        const KT_ValueToString::Value asked = KT_ValueToString::Value::fromFloat(value);
        const std::string text = vi->getValueString(format->ParamID, &asked, 0).getValue();
        if ((text == "nksf" || text == "nksfx") && !vi->canSaveNKS())
            continue;
        KT_Menu::Action* action = menu.addAction(text, true, [this, v] {
            // The port is tested again because the action runs later than the code that built the
            // menu.
            if (!mPorts[kPortFormat].parameter)
                return;
            const float chosen = float(v);
            ParameterValueSet(kPortFormat, &chosen);
            if (KT_View_Interface* bridge = mView ? mView->getViewInterface() : nullptr)
                bridge->setPatchFormat(v);
        });
        if (!action)
            continue;
        action->setChecked(v == current);
        if (text == "native" && nativeRefused)
            action->setEnabled(false);
    }
    KT_ViewControl* root = mView->getRootControl();
    // The tag entries depend on a control named "TagPane" somewhere under the root, and on the
    // list being found.
    auto* tagPane = root ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, "TagPane")) : nullptr;
    if (ModulePresetList* list = findList(moduleName); tagPane && list) {
        menu.addSeparator();
        // The actions hold a reference object instead of the bare pointer and do nothing if it no
        // longer yields a control.
        KT_ControlRef<KT_ViewControl> pane(tagPane);
        if (tagPane->isVisible(true)) {
            menu.addAction("Close Tags", [pane] {
                if (KT_ViewControl* p = pane.get())
                    p->setVisible(false, -1, false);
            });
        } else {
            // Opening the tags needs the list's database; closing them above does not.
            menu.addAction("Tag this Patch", [pane] {
                if (KT_ViewControl* p = pane.get())
                    p->setVisible(true, -1, false);
            })->setEnabled(list->getDatabase(1) != nullptr);
        }
    }
    return mView->showMenuAt(point, modifiers, std::move(menu));
}

// Returns true when the name was refused, after the user has been told, so callers simply stop. It
// has to remain static, because the dialog callbacks call it without capturing this.
bool KT_View_PresetSaver::refuseUnsafeName(const ModulePresetList& list, const std::string& name)
{
    if (isSafeSaveName(name))
        return false;
    KT_Dialog::showPlainMessageBox(list.getViewManager(), list.getListType() == 2 ? "Saving module preset failed!" : "Saving preset failed!",
        list.fillText("The name '{filename}' contains characters that are not allowed.", { { "filename", name } }),
        KT_Dialog::kButtonOk, KT_Dialog::kStyleCritical);
    return true;
}

void KT_View_PresetSaver::saveNativePatch()
{
    // The patch dialogs work on the patch list, whatever moduleName says.
    ModulePresetList* list = findList(kPatchList);
    if (!list || !list->getDatabase(1) || !mView)
        return;
    const std::string proposal = list->proposeSaveName(true, list->getCurrentPresetName());
    KT_ViewMan* view = mView;
    KT_View_Interface* vi = mView->getViewInterface();
    mView->showDialog("KT_View_PresetSaver.saveNativePatch",
        [view, vi, list](const std::string& button, const KT_Dialog::Values& values) {
            // This check must come before any use of list: the callback holds bare pointers, and
            // stillHeld decides whether they are still valid.
            if (button != "Save" || values.count(kNameKey) != 1 || !stillHeld(view, vi, list, kPatchList))
                return;
            const std::string name = cleanDialogName(values.at(kNameKey));
            // A name that is empty after cleaning ends the save silently, while a name with a
            // slash brings up the message box.
            if (name.empty() || refuseUnsafeName(*list, name))
                return;
            list->savePatch(name, false, false, nullptr);
        },
        { { "NameText", proposal }, { "NameSize", std::to_string(list->getMaxNameLength()) } });
}

// Works like saveNativePatch but also edits three text parameters. They are written before the
// save and put back if it fails.
void KT_View_PresetSaver::saveZ2IPatch()
{
    ModulePresetList* list = findList(kPatchList);
    if (!list || !list->getDatabase(1) || !mView)
        return;
    // Needs no null test: the list was found through this same interface.
    KT_View_Interface* vi = mView->getViewInterface();
    const std::string proposal = list->proposeSaveName(true, list->getCurrentPresetName());
    // These texts serve twice, as the dialog's initial contents and as the values to restore. A
    // parameter that is missing leaves an empty text and size 0.
    std::array<std::string, 3> before;
    std::array<int, 3> sizes {};
    for (int i = 0; i < 3; ++i) {
        if (const KT_parameter* p = vi->findParameter("PCore", kMetaParameters[i])) {
            if (const auto* text = static_cast<const char*>(vi->getParameterValue(p->ParamID)))
                before[size_t(i)] = text;
            sizes[size_t(i)] = int(p->max);
        }
    }
    KT_ViewMan* view = mView;
    const KT_Dialog::Values overrides {
        { "NameText", proposal },
        { "NameSize", std::to_string(list->getMaxNameLength()) },
        { "AuthorText", before[0] },
        { "AuthorSize", std::to_string(sizes[0]) },
        { "DescriptionText", before[1] },
        { "DescriptionSize", std::to_string(sizes[1]) },
        { "UsageText", before[2] },
        { "UsageSize", std::to_string(sizes[2]) },
    };
    // Captures the interface as a bare pointer, so it may be called only after stillHeld has
    // confirmed it. Because index 0 also updates the author kept by KT_ViewMan, restoring the old
    // text resets that as well.
    auto setMeta = [vi](int i, const std::string& text) {
        KT_parameter* p = vi->findParameter("PCore", kMetaParameters[i]);
        if (!p)
            return;
        vi->view_setParameter(p->ParamID, text.c_str());
        if (i == 0)
            KT_ViewMan::setAuthor(text.c_str());
    };
    mView->showDialog("KT_View_PresetSaver.saveZ2IPatch",
        [view, vi, list, before, setMeta](const std::string& button, const KT_Dialog::Values& values) {
            if (button != "Save" || values.count(kNameKey) != 1 || !stillHeld(view, vi, list, kPatchList))
                return;
            const std::string name = cleanDialogName(values.at(kNameKey));
            if (name.empty() || refuseUnsafeName(*list, name))
                return;
            // A field absent from the answer leaves its parameter alone, whereas one returned
            // empty clears it. All of them are set before savePatch so that they are in place when
            // the patch is saved.
            for (int i = 0; i < 3; ++i)
                if (auto it = values.find(kMetaKeys[i]); it != values.end())
                    setMeta(i, cleanDialogName(it->second));
            // All three are restored, including those the answer left out, for which this writes
            // back the earlier text.
            if (!list->savePatch(name, false, false, nullptr))
                for (int i = 0; i < 3; ++i)
                    setMeta(i, before[size_t(i)]);
        },
        overrides);
}

// Drop target ----------------------------------------------------------------------------------------

void KT_View_PresetSaver::dragEntered(KT_DragDrop::Session* session)
{
    if (session)
        session->setEntryFeedback(KT_DragDrop::DropFeedback {});
}

// Accepts a drag of exactly one item that gives exactly one path of a type the list takes. All
// other drags get a feedback without an operation.
KT_DragDrop::DropFeedback KT_View_PresetSaver::dragUpdated(KT_DragDrop::Session* session)
{
    KT_DragDrop::DropFeedback feedback;
    ModulePresetList* list = findList(moduleName);
    if (!session || !list)
        return feedback;
    const KT_Clipboard::Clipboard& clipboard = session->getClipboard();
    KT_Clipboard::Query query;
    for (int type : list->getAcceptedClipboardTypes())
        query.types.push_back(KT_Clipboard::Type(type));
    // Promised files are excluded from the query, so a drag that offers nothing else yields no
    // paths and is refused.
    query.promised = false;
    const std::vector<KT_Clipboard::Path> paths = clipboard.getPaths(query, list);
    // The order of the tests matters: front() is reached only once the item count is known to be
    // 1.
    if (paths.size() != 1 || clipboard.getItems().size() != 1 || clipboard.getItems().front().checkCompatibility(*list) != 0)
        return feedback;
    if (session->selectOperation(feedback, KT_Clipboard::kOperationGeneric, true) != KT_Clipboard::kOperationGeneric)
        return KT_DragDrop::DropFeedback {};
    feedback.validItems = 1;
    // Folder and last extension are removed: "/Presets/Pad.v2.nksf" becomes "Pad.v2".
    const std::string presetName = stemOf(paths.front().string());
    switch (list->getClipboardType()) {
    case KT_Clipboard::kModulePreset:
        // This text has two placeholders, while the feedback is given a single argument in the
        // other cases, so it is filled in here. The other texts keep their placeholder and name
        // its value through argument and argumentName.
        feedback.text = list->fillText("Load {module} Preset '{presetName}'",
            { { "module", moduleName }, { "presetName", presetName } });
        break;
    case KT_Clipboard::kTune:
        feedback.text = "Load Tune File '{name}'";
        feedback.argument = presetName;
        feedback.argumentName = "name";
        break;
    default:
        feedback.text = "Load Preset '{presetName}'";
        feedback.argument = presetName;
        feedback.argumentName = "presetName";
        break;
    }
    return feedback;
}

// Asks the clipboard again instead of relying on the last dragUpdated, and once more insists on a
// single path.
bool KT_View_PresetSaver::handleDrop(KT_DragDrop::Session* session)
{
    ModulePresetList* list = findList(moduleName);
    if (!session || !list)
        return false;
    const std::vector<KT_Clipboard::Path> paths = session->getClipboard().getPresetPaths(*list);
    if (paths.size() != 1)
        return false;
    const std::string path = paths.front().string();
    list->loadPresetFile(path);
    // The shown name may be at most one less than the list's limit, so 64 allows 63. The test for
    // 0 matters because subtracting 1 from it would wrap round to a huge number in uint64_t.
    const uint64_t limit = list->getMaxNameLength() > 0 ? list->getMaxNameLength() - 1 : 0;
    setPortText(kPortPreset, KT_STD::truncateUTF8String(stemOf(path), size_t(limit)));
    return true;
}

// UI editor ------------------------------------------------------------------------------------------

void KT_View_PresetSaver::addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers)
{
    KT_ViewControl::addEditMenuItems(menu, point, modifiers);
    if (!menu)
        return;
    menu->addSeparator();
    // Null when the client pane is unset or is a control of another kind; no entry is then passed
    // on as the current one.
    auto* current = dynamic_cast<KT_View_Pane*>(clientPane.get());
    addAttachPaneActions(this, menu, [this](KT_View_Pane* pane) { clientPane.reset(pane); }, current);
}

// If beginEditMenu declines, the click counts as handled and nothing is added. The base class is
// called with false, while the caller's ownMenu goes to endEditMenu, which closes what
// beginEditMenu opened.
bool KT_View_PresetSaver::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int panes = mView->addSubMenu(0, "Attach Pane", nullptr, false);
    // Hands over the submenu together with the pane attached at present. A choice from it is
    // handled in handleMenuItem.
    sendMessage(kFlagControl, kMessageContainerMenu, panes, clientPane.get());
    return endEditMenu(ownMenu);
}

bool KT_View_PresetSaver::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // No choice or no item counts as handled, so the base class is not asked.
    if (chosenIndex == 0 || !item)
        return true;
    // Only the low 16 bits are compared with the command: an id of 0x30010 reduces to 0x10, which
    // is 16 and matches.
    if (menuTag == kEditMenuTag && (item->id & 0xFFFF) == kCommandAttachPane) {
        KT_STD::consolePrintf("adding clientPane to %s\n", getName());
        // The cast checks nothing, so the entry's data must have been stored as a KT_ViewControl
        // pointer.
        clientPane.reset(static_cast<KT_ViewControl*>(item->data));
        KT_STD::consolePrintf("done adding clientPane to %s\n", getName());
        invalidate();
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

// The pane is saved by name, in the form that setProperty takes back. Without a client pane no
// line is added.
void KT_View_PresetSaver::outputProperties(std::FILE* file)
{
    KT_ViewControl::outputProperties(file);
    if (file)
        if (KT_ViewControl* pane = clientPane.get())
            std::fprintf(file, "\nPROPERTY control='%s' name='clientpane' id='1' value='%s'", getName(), pane->getName());
}

// The base class sees every property first, "clientpane" included.
void KT_View_PresetSaver::setProperty(const char* name, int id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (!name || std::strcmp(name, "clientpane") != 0)
        return;
    KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
    // The named control must already exist under the root when this runs. A name that is not
    // found, a null value or a missing root clears the client pane.
    clientPane.reset(root && value ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, value)) : nullptr);
}
