// The status display's click and edit menus, the preset drop and the reset to
// the plug-in's initial state with its two button actions.

#include "KT_View_InfoDisplay.h"

#include "KT_Clipboard.h"
#include "KT_ClipboardList.h"
#include "KT_ConstantTables.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_MessageBox.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_MenuTable.h"
#include "KT_PresetListBase.h"
#include "KT_Text.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>

namespace {

constexpr const char* kPresetsList = "Presets";
// The position in this table is the number stored in ChLay, so entries can't be reordered or
// inserted midway. kLayoutMono and the enabling tests in addChannelMenu rely on the same
// positions.
constexpr const char* kChannelLayouts[] = { "auto/surround", "multichannel", "stereo 1+2", "stereo 3+4",
    "stereo 5+6", "stereo 7+8", "mono", "stereo-surround", "mono-surround" };
// Indexed by the SurrO value in the same way; addChannelMenu tests positions 1 and 2 by number.
constexpr const char* kSurroundOptions[] = { "all channels", "no lfe", "dry c + lfe" };
constexpr int kLayoutMono = 6;

// Packs a value into the bits above a 16-bit command, which handleMenuItem takes apart with a mask
// and a shift. The command must stay below 65536 or it would spill into the value.
constexpr int itemId(int value, int command) { return value * 65536 + command; }

/** Resets the plug-in at once. */
class InitPluginStateAction : public View_ButtonAction {
public:
    InitPluginStateAction(KT_View_InfoDisplay* display)
        : View_ButtonAction(display, "init plugin state", true)
        , mDisplay(display)
    {
    }
    void perform() override { mDisplay->initPluginState(); }

private:
    // Not owned; perform() uses it unchecked, so the display must outlive the action.
    KT_View_InfoDisplay* mDisplay;
};

/** Asks first; only OK resets. */
class InitPluginStateActionWithConfirm : public View_ButtonAction {
public:
    InitPluginStateActionWithConfirm(KT_View_InfoDisplay* display)
        : View_ButtonAction(display, "init plugin state confirm", true)
        , mDisplay(display)
    {
    }
    void perform() override
    {
        // Over the editor; with none open the safe answer (Cancel) keeps the current setting.
        if (KT_Dialog::showMessageBox(mDisplay->getViewManager(), { "Load Init Preset?", 1 },
                { "Beware, current setting will be lost!", 1 }, KT_Dialog::kButtonOk | KT_Dialog::kButtonCancel, 1)
            == KT_Dialog::kButtonOk)
            mDisplay->initPluginState();
    }

private:
    KT_View_InfoDisplay* mDisplay;
};

} // namespace

void KT_View_InfoDisplay::addInitActions()
{
    addAction(std::make_unique<InitPluginStateAction>(this));
    addAction(std::make_unique<InitPluginStateActionWithConfirm>(this));
}

// Looked up afresh on each call, and null when the view, its interface or the list is missing, so
// callers test the result.
KT_PresetListBase* KT_View_InfoDisplay::presetList() const
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    return vi ? vi->getModulePresetList(kPresetsList) : nullptr;
}

// Returns the fallback when the view, the interface, the parameter or its stored value is missing.
// Callers that must tell a missing parameter from a real value call findParameter first.
float KT_View_InfoDisplay::coreValue(const char* name, float missing)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    KT_parameter* p = vi ? vi->findParameter("PCore", name) : nullptr;
    const void* value = p ? vi->getParameterValue(p->ParamID) : nullptr;
    if (!value)
        return missing;
    // The stored value is untyped memory; copying its bytes avoids assumptions about alignment,
    // but the parameter must hold a float.
    float v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

// Does nothing when the parameter can't be found. The address handed on is that of the by-value
// argument, so it is valid for the duration of the call.
void KT_View_InfoDisplay::setCore(const char* name, float value)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (KT_parameter* p = vi ? vi->findParameter("PCore", name) : nullptr)
        vi->view_setParameter(p->ParamID, &value);
}

// Click menu ---------------------------------------------------------------------------------------------------

bool KT_View_InfoDisplay::addMidiMenu(KT_Menu::Menu& menu, bool ctx)
{
    // A false result tells mouseDown that nothing was added, so it puts no separator after the
    // MIDI part.
    if (mView->hasMidiLearnPane())
        return false;
    KT_parameter* mode = mPorts[1].parameter;
    KT_parameter* type = mPorts[2].parameter;
    if (!ctx || !mode || !type) {
        debugPrint("( inModifiers & KT_ctrl && ports[ 1 ].ParamInfo != NULL && ports[ 2 ].ParamInfo != NULL ) false");
        return false;
    }
    KT_View_Interface* vi = mView->getViewInterface();
    KT_Menu::Menu* sub = menu.addSubMenu("MIDI Controllers", false);
    // Adds one checkable row per parameter value, using the value itself as the index into the
    // texts. With min 0, max 5 and four texts, rows 0 to 3 appear. A negative min fails the loop
    // test at once and gives no rows.
    const auto addValues = [&](KT_parameter* p, int port, const auto& textOf, int count) {
        const int current = portInt(port);
        for (int v = int(p->min); v <= int(p->max) && v >= 0 && v < count; ++v) {
            const int id = p->ParamID;
            // Captures copies because the callback may run after this function has returned, when
            // the locals are gone.
            sub->addAction(textOf(v), true, [vi, id, v] {
                const float value = float(v);
                if (vi)
                    vi->view_setParameter(id, &value);
            })->setChecked(v == current);
        }
    };
    addValues(mode, 1, [&](int v) { return mLearnModeTexts[size_t(v)]; }, int(mLearnModeTexts.size()));
    sub->addSeparator();
    addValues(type, 2, [](int v) { return std::string(kControllerKindNames[v].text); },
        int(std::size(kControllerKindNames)));
    return true;
}

// Returns true only after adding at least one row and the closing separator, so the caller needs
// none of its own.
bool KT_View_InfoDisplay::addPresetRows(KT_Menu::Menu& menu)
{
    // A skin without a "Presets" list gets no rows.
    KT_PresetListBase* list = presetList();
    if (!list)
        return false;
    const std::vector<KT_PresetListBase::PresetRow> rows = list->listPresetRows();
    if (rows.empty())
        return false;
    const std::string current = list->getCurrentPresetPath();
    for (const KT_PresetListBase::PresetRow& row : rows) {
        // The row vector dies with this function, so the callback keeps its own copy of the path.
        const std::string path = row.path;
        menu.addAction(row.name, true, [this, path] {
            // The list is fetched again at the click, because the one that filled the menu may no
            // longer be there.
            if (KT_PresetListBase* l = presetList())
                l->loadPresetByPath(path);
        })->setChecked(!current.empty() && path == current);
    }
    menu.addSeparator();
    return true;
}

// Adds nothing and returns false unless the engine has a ChLay parameter. SurrO is optional and
// brings its own block of three rows.
bool KT_View_InfoDisplay::addChannelMenu(KT_Menu::Menu& menu)
{
    KT_View_Interface* vi = mView->getViewInterface();
    if (!vi || !vi->findParameter("PCore", "ChLay"))
        return false;
    menu.addSeparator();
    // Two outputs are assumed when ChOC can't be read. An active MonoIn overrides the count with
    // one, which switches to the mono rules below.
    int outputs = int(coreValue("ChOC", 2));
    if (vi->findParameter("PCore", "MonoIn") && coreValue("MonoIn", 0) != 0)
        outputs = 1;
    const int layout = int(coreValue("ChLay", 0));
    for (int i = 0; i < int(std::size(kChannelLayouts)); ++i) {
        KT_Menu::Action* action = menu.addAction(kChannelLayouts[i], false, [this, i] { setCore("ChLay", float(i)); });
        action->setChecked(i == layout);
        // A stereo pair needs all its outputs: with four, "stereo 3+4" stays enabled while "stereo
        // 5+6" and "stereo 7+8" are disabled. With fewer than two outputs, positions 2 to 5 and 7
        // are disabled, which leaves 0, 1, 6 and 8.
        bool disabled;
        if (outputs >= 2)
            disabled = (i == 3 && outputs <= 3) || (i == 4 && outputs <= 5) || (i == 5 && outputs <= 7);
        else
            disabled = (i >= 2 && i <= 5) || i == 7;
        // Disabling a row changes neither ChLay nor the check mark, so the current layout can be
        // both checked and disabled.
        if (disabled)
            action->setEnabled(false);
    }
    if (vi->findParameter("PCore", "SurrO")) {
        const bool lfe = vi->findParameter("PCore", "LFE") && coreValue("LFE", 0) != 0;
        const bool centre = vi->findParameter("PCore", "Cen") && coreValue("Cen", 0) != 0;
        const bool mono = layout == kLayoutMono;
        const int option = int(coreValue("SurrO", 0));
        menu.addSeparator();
        for (int i = 0; i < 3; ++i) {
            KT_Menu::Action* action
                = menu.addAction(kSurroundOptions[i], false, [this, i] { setCore("SurrO", float(i)); });
            action->setChecked(i == option);
            // "no lfe" needs an LFE and a layout other than mono. "dry c + lfe" also excludes mono
            // but accepts either an LFE or a centre: with LFE 0 and Cen 1, the former is disabled
            // and the latter enabled. "all channels" is not restricted.
            if ((i == 1 && !(lfe && !mono)) || (i == 2 && (mono || (!lfe && !centre))))
                action->setEnabled(false);
        }
    }
    return true;
}

void KT_View_InfoDisplay::addModeMenu(KT_Menu::Menu& menu, bool needsSeparator)
{
    // Must not be null, since its range is read below; mouseDown tests the port before calling.
    KT_parameter* p = mPorts[0].parameter;
    if (needsSeparator)
        menu.addSeparator();
    // While the display is hidden the port isn't read, and the check mark follows the last stored
    // mModeValue.
    if (isVisible(false))
        mModeValue = portInt(0);
    if (mModeTexts.empty())
        return;
    const int low = int(p->min);
    // Texts count from zero but parameter values count from min. With min 1 and max 3, rows 0 to 2
    // send 1 to 3, and a mode value of 2 checks row 1. Values beyond the last text get no row.
    for (int i = 0; i <= int(p->max) - low && size_t(i) < mModeTexts.size(); ++i) {
        menu.addAction(mModeTexts[size_t(i)], true, [this, low, i] {
            const float value = float(low + i);
            ParameterValueSet(0, &value);
            // Brings the next poll forward without ever delaying it: a countdown of 40 becomes 10,
            // one of 3 stays 3.
            mPollCountdown = std::min(mPollCountdown, 10);
        })->setChecked(i == mModeValue - low);
    }
}

// Builds the menu from top to bottom in call order. A plain click offers presets and "init"; with
// Control held it offers the MIDI submenu, "init", the channel rows if channel info is on, and the
// mode rows if port 0 is connected.
bool KT_View_InfoDisplay::mouseDown(vec2 point, int modifiers)
{
    if (isEditModeOn() || !mView)
        return false;
    const bool ctx = (modifiers & kModControl) != 0;
    KT_Menu::Menu menu(mView);
    const bool midi = addMidiMenu(menu, ctx);
    const bool rows = !ctx && !mChannelInfo && addPresetRows(menu);
    // Preset rows bring their own separator, so one is added here just for the MIDI submenu. The
    // two never occur together, since one needs Control and the other its absence.
    if (!rows && midi)
        menu.addSeparator();
    menu.addAction("init", true, [this] { initPluginState(); });
    bool endsWithSeparator = false;
    if (ctx && mChannelInfo)
        endsWithSeparator = addChannelMenu(menu);
    if (ctx && mPorts[0].parameter)
        addModeMenu(menu, !endsWithSeparator);
    return mView->showMenuAt(point, modifiers, std::move(menu)) != 0;
}

// Edit menus ---------------------------------------------------------------------------------------------------

void KT_View_InfoDisplay::addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers)
{
    KT_FontControl::addEditMenuItems(menu, point, modifiers);
    if (!menu)
        return;
    menu->addSeparator();
    // Bits 0 and 1 of mInfoDisplayType are independent switches. XOR flips one and keeps the
    // other: 3 with "parameter info" chosen becomes 2.
    menu->addAction("parameter info", true, [this] { mInfoDisplayType ^= 1u; })->setChecked(mInfoDisplayType & 1u);
    menu->addAction("edit info", true, [this] { mInfoDisplayType ^= 2u; })->setChecked(mInfoDisplayType & 2u);
    menu->addSeparator();
    menu->addAction("channel info", true, [this] { mChannelInfo = !mChannelInfo; })->setChecked(mChannelInfo);
}

bool KT_View_InfoDisplay::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // The base gets false because this method has already begun the menu and ends it itself,
    // passing on the caller's ownMenu.
    KT_FontControl::performEditMenu(point, false);
    const auto checked = [](bool on) { return KT_ViewMan::kFlagCheckable | (on ? KT_ViewMan::kFlagChecked : 0); };
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    // The value part of this id and the next is the bit mask that handleMenuItem flips, matching
    // the masks in addEditMenuItems.
    mView->addMenuItem(0, itemId(1, kCommandSetting), "parameter info", nullptr, checked(mInfoDisplayType & 1u), nullptr);
    mView->addMenuItem(0, itemId(2, kCommandSetting), "edit info", nullptr, checked(mInfoDisplayType & 2u), nullptr);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    // kChannelInfoValue must lie outside 0 to 99, or handleMenuItem would take it for a bit mask
    // before reaching its own test.
    mView->addMenuItem(0, itemId(kChannelInfoValue, kCommandSetting), "channel info", nullptr, checked(mChannelInfo),
        nullptr);
    return endEditMenu(ownMenu);
}

bool KT_View_InfoDisplay::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // Claims a choice only if it comes from this control's own menu and its low 16 bits hold the
    // setting command. Everything else, including unknown values, goes to the base.
    if (chosenIndex != 0 && item && menuTag == kOwnMenuId && (item->id & 0xFFFF) == kCommandSetting) {
        const int value = item->id >> 16;
        if (value >= 0 && value <= 99) {
            mInfoDisplayType ^= uint32_t(value);
            return true;
        }
        if (value == kChannelInfoValue) {
            mChannelInfo = !mChannelInfo;
            return true;
        }
    }
    return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

// Drops --------------------------------------------------------------------------------------------------------

namespace {

/** The drag's entries of the types the list takes. */
std::vector<std::pair<const KT_Clipboard::Item*, const KT_Clipboard::Item::Entry*>> acceptedEntries(
    KT_DragDrop::Session* session, const KT_Clipboard::PresetListInfo& info)
{
    // The session must not be null; both callers check it first. The resulting pairs are plain
    // pointers that aren't owned here.
    KT_Clipboard::Query query;
    for (int type : info.getAcceptedClipboardTypes())
        query.types.push_back(static_cast<KT_Clipboard::Type>(type));
    return session->getClipboard().findEntries(query);
}

// An empty result covers both an entry that isn't a file and a file entry without a path.
std::string entryPath(const KT_Clipboard::Item* item, const KT_Clipboard::Item::Entry* entry)
{
    if (entry->kind != KT_Clipboard::kFileKind)
        return {};
    const auto path = item->getPath(entry->type);
    return path ? path->string() : std::string();
}

} // namespace

// An untouched feedback object means refusal. It is returned for every failed condition except an
// incompatible preset, which also carries a text for the user.
KT_DragDrop::DropFeedback KT_View_InfoDisplay::dragUpdated(KT_DragDrop::Session* session)
{
    KT_DragDrop::DropFeedback feedback;
    KT_PresetListBase* list = presetList();
    const KT_Clipboard::PresetListInfo* info = list ? list->getDropInfo() : nullptr;
    if (!session || !mView || mView->isPresetAccessBlocked() || !info)
        return feedback;
    // A preset dragged out of another list's view belongs to that list's module, not to the plug-in's.
    if (KT_Clipboard::Initiator* initiator = session->getClipboard().getInitiator()) {
        const std::string from = initiator->getDragModuleName();
        // A drag without an initiator, or with an empty module name, passes this test.
        if (!from.empty() && from != list->getShortName())
            return feedback;
    }
    const auto entries = acceptedEntries(session, *info);
    // Exactly one matching entry is accepted, so a drag of several presets is refused as a whole.
    // handleDrop applies the same rule.
    if (entries.size() != 1 || !list->getDatabase(1))
        return feedback;
    const auto [item, entry] = entries.front();
    const std::string path = entryPath(item, entry);
    // Zero means accepted here. The check runs before the test for an empty path, so an
    // incompatible item that has no file still gets the message.
    if (list->checkDroppedItem(*item, path) != 0) {
        feedback.text = "Not Allowed (preset not compatible)";
        return feedback;
    }
    if (path.empty())
        return feedback;
    const std::string folder = list->getSelectedFileFolderPath();
    // Copying needs both the Option key and a selected folder. With the key held but no folder
    // selected, the drag is offered as a plain load.
    const bool copy = (session->getModifierFlags() & KT_DragDrop::kModifierOption) && !folder.empty();
    const int offered = copy ? KT_DragDrop::kOperationCopy : KT_DragDrop::kOperationGeneric;
    // Filled separately so that a rejected operation can still return the untouched feedback.
    KT_DragDrop::DropFeedback chosen;
    if (session->selectOperation(chosen, offered, false) != offered)
        return feedback;
    chosen.validItems = 1;
    if (copy) {
        // The name in braces must match argumentName, or the folder would not be put into the
        // text.
        chosen.text = translate("Load & Copy to '{folderName}'");
        chosen.argumentName = "folderName";
        chosen.argument = folder;
    } else {
        chosen.text = translate("Load Preset '{presetName}'");
        chosen.argumentName = "presetName";
        // Drops the folders and the last extension, so "bank/warm.pad.ext" is shown as "warm.pad".
        chosen.argument = std::filesystem::path(path).stem().string();
    }
    return chosen;
}

// Resolves the list and checks the entry again rather than relying on the state dragUpdated saw.
// False means that nothing was loaded.
bool KT_View_InfoDisplay::handleDrop(KT_DragDrop::Session* session)
{
    KT_PresetListBase* list = presetList();
    const KT_Clipboard::PresetListInfo* info = list ? list->getDropInfo() : nullptr;
    if (!session || !info || !list->getDatabase(1))
        return false;
    const auto entries = acceptedEntries(session, *info);
    if (entries.size() != 1)
        return false;
    const std::string path = entryPath(entries.front().first, entries.front().second);
    // Unlike checkDroppedItem, this check returns true for acceptance.
    if (path.empty() || !list->checkDroppedFiles({ path }))
        return false;
    // If the folder selection has been lost since the drag, the drop falls through and loads the
    // source file in place.
    if (session->getOperation() == KT_DragDrop::kOperationCopy && !list->getSelectedFileFolderPath().empty()) {
        const std::vector<std::string> copies = list->copyIntoSelectedFolder({ path });
        if (copies.empty())
            return false;
        // Loads the new copy rather than the dragged file, so the current preset is the one in the
        // selected folder.
        list->loadPresetFile(copies.front());
        return true;
    }
    list->loadPresetFile(path);
    return true;
}

// Reset to the initial state -------------------------------------------------------------------------------------

std::string KT_View_InfoDisplay::initText(const std::string& author)
{
    std::string text;
    if (author.empty()) {
        text = kInitText;
    } else if (author.find("*/") != std::string::npos) {
        // The name would end the meta block early and its rest would be read as preset lines.
        debugPrint(KT_LogLevel::warning, "init plugin state: author name '%s' holds '*/', sent without the meta block", author.c_str());
        text = kInitText;
    } else {
        // The author sits between single quotes inside the block comment, so the name is escaped
        // first.
        text = "\n/*@meta\nAuthor:\n'" + KT_STD::escape(author) + "'\n*/\n#cm=main\nBsOp=100.00\n \n";
    }
    // An explicit terminator that counts towards size(): ten characters of text are handed to
    // setStateInfo with length 11.
    text.push_back('\0');
    return text;
}

// Order matters: the folders and the undo step are captured before the state changes, names and
// selection are set after it, and the undo step is committed once these are done.
void KT_View_InfoDisplay::initPluginState()
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi)
        return;
    // The reset keeps the list's folders; a skin without a "Presets" list only resets the engine.
    KT_PresetListBase* list = presetList();
    const KT_PresetListBase::FolderMemo folders = list ? list->rememberFolders() : KT_PresetListBase::FolderMemo {};
    mView->addUndo(new KT_ViewControl_StateUndo(mView, "preset", mView->getRootControl()));
    // The author may be null; an empty name selects the plain init text and is also what the
    // message below sends.
    const char* author = KT_ViewMan::getAuthor();
    const std::string authorName = author ? author : "";
    const std::string text = initText(authorName);
    // The engine's state reader clears the preset's name and folder, so they are written after the state.
    vi->setStateInfo(text.data(), int(text.size()), kPresetsList);
    if (vi->findParameter("PCore", "PFile")) {
        vi->setStringParameterByName("PCore", "PFile", fmt::format("initialize.{}", "z2i"));
        vi->presentPresetChanged();
    }
    if (vi->findParameter("PCore", "PFold"))
        vi->setStringParameterByName("PCore", "PFold", "/");
    vi->sendInterComMessage("AudioMan", "SET_PLUGIN_INIT_STATE", authorName.c_str());
    // Puts back what was remembered before the state was replaced, ahead of clearing the
    // selection.
    if (list)
        list->restoreFolders(folders);
    if (KT_PresetListBase* again = presetList())
        again->clearPresetSelection(true);
    // Committed after the selection is cleared, so the state, the preset name and the selection
    // belong to one undo step.
    mView->commitUndo();
    vi->connectAll();
    // Runs whether or not PFile exists, and after connectAll; the earlier call happens just for
    // engines with that parameter.
    vi->presentPresetChanged();
}
