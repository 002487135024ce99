// The view manager's named actions: buttons, menus and keys address them by a
// four-character code. Preset steps, undo and redo, the UI editor's transform,
// array and align commands, preset-list and browser commands, web pages and
// folders, MIDI assignments and the MPE settings.

#include "KT_ViewMan.h"

#include "KT_FourCC.h"
#include "KT_Log.h"
#include "KT_ValueToString.h"
#include "KT_ViewControl.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewControl_Undo.h"
#include "KT_View_Interface.h"
#include "KT_View_Pane.h"
#include "KT_parameter.h"
#include "KT_PresetListBase.h"
#include "PlatformURL.h"
#include "PlatformWorkspace.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// This one name finds the preset list in the view interface and is also the payload of the browser
// messages, so both address the same module.
constexpr const char* kPresetListName = "Presets";

// The wanted value is held as display text, not as a number: setAllParametersForMpe finds the
// number by comparing this text with what the parameter shows at each of its steps.
struct MpeSetting {
    const char* module;
    const char* parameter;
    const char* value;
};

// The texts must match the displayed ones exactly, including case and spaces. An entry whose text
// no step shows leaves its parameter as it was, without a log line.
constexpr MpeSetting kMpeSettings[] = {
    { "Voice", "Logic", "P5Poly" },
    { "VCC", "PB", "MPE" },
    { "VCC", "PBD", "MPE" },
    { "VCC", "Mode", "poly" },
    { "MPE", "Status", "On" },
    { "PCore", "CtrlA", "CC 74 Sound 5" },
};

bool isAscii(const char* text)
{
    // The cast matters where char is signed: byte 0xC3 would be negative there and pass as smaller
    // than 0x7f. An empty text counts as ASCII.
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) > 0x7f)
            return false;
    return true;
}

/** Only web pages open: anything else could start a local program or open a local file. */
bool isWebAddress(const char* text)
{
    return text && isAscii(text)
        && (strncasecmp(text, "http://", 7) == 0 || strncasecmp(text, "https://", 8) == 0) && !std::strchr(text, ' ');
}

/** The submission code of a text: "-", "!", "?", digits and letters (upper case) of the first 256 characters. */
std::string submissionCode(const char* text)
{
    std::string code;
    // The limit counts characters read, not characters kept: 256 leading spaces give an empty code
    // even if letters follow. For "Ab_3 -c" the result is "AB3-C".
    for (int i = 0; i < 256 && text[i]; ++i) {
        const char c = text[i];
        if (c == '-' || c == '!' || c == '?' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
            code += c;
        else if (c >= 'a' && c <= 'z')
            code += static_cast<char>(c - 'a' + 'A');
    }
    return code;
}

} // namespace

// Menus are filled from this list, while performAction has its own switch, so a new action needs
// an entry in both. The codes "_lnk" and "_dir" are handled there but not listed here, which keeps
// them out of the menu.
const std::vector<KT_ViewMan::ActionRecord>& KT_ViewMan::getBuiltinActions()
{
    static const std::vector<ActionRecord> table = {
        { fourCC("nepr"), "next preset" },
        { fourCC("pvpr"), "prev preset" },
        { fourCC("undo"), "undo" },
        { fourCC("redo"), "redo" },
        { fourCC("xfrm"), "transform" },
        { fourCC("xarr"), "array" },
        { fourCC("alnt"), "align top" },
        { fourCC("alnl"), "align left" },
        { fourCC("alnr"), "align right" },
        { fourCC("alnb"), "align bottom" },
        { fourCC("_web"), "go website" },
        { fourCC("rmaM"), "clear all MIDI assigns" },
        { fourCC("mmCC"), "message box confirm" },
        { fourCC("mmDC"), "message box abort" },
        { fourCC("mmAC"), "message box disagree" },
        { fourCC("smpe"), "set all params for MPE" },
        { fourCC("tgsj"), "toggle show junk" },
        { fourCC("tgef"), "toggle show empty folders" },
        { fourCC("tgti"), "toggle tag inspector" },
        { fourCC("folU"), "folder up" },
        { fourCC("cleF"), "clear folder" },
        { fourCC("resP"), "restore preset" },
        { fourCC("pbSD"), "preset browser - show directory" },
        { fourCC("pbSS"), "preset browser - show search" },
        { fourCC("_pst"), "submit to y-zo" },
    };
    return table;
}

// All items share the same id, so the record pointer passed with each one is what tells the
// actions apart. The cast only drops const to fit the menu's parameter type; the records belong to
// the shared table and must not be changed.
void KT_ViewMan::addActionMenuItems(int menu, int id)
{
    // The table lives for the process: its names need no copies.
    for (const ActionRecord& record : getBuiltinActions())
        addMenuItem(menu, id, record.name, nullptr, 0, const_cast<ActionRecord*>(&record));
}

// Gives null when there is no view interface or it has no such preset list, so callers have to
// check.
const KT_Tags::Description* KT_ViewMan::getTagsDescription()
{
    KT_PresetListBase* list = mViewInterface ? mViewInterface->getModulePresetList(kPresetListName) : nullptr;
    return list ? list->getTagsDescription() : nullptr;
}

// The meaning of the optional text depends on the code: a module name for the preset steps, an
// address for the web actions, a path for the folder action. The other actions ignore it, and an
// unknown code does nothing.
void KT_ViewMan::performAction(int32_t code, const char* text)
{
    auto presetList = [this](const char* name) {
        return mViewInterface ? mViewInterface->getModulePresetList(name) : nullptr;
    };
    // Browser commands go as messages to the root view, with the module name as payload. Without a
    // root view they are dropped.
    auto browser = [this](int message) {
        if (mRoot)
            mRoot->sendMessage(0, message, 0, const_cast<char*>(kPresetListName));
    };

    switch (code) {
    case fourCC("nepr"):
    case fourCC("pvpr"): {
        const bool next = code == fourCC("nepr");
        // An action brings no modifiers of its own, so those stored from earlier input decide. The
        // step count is set before the list loads a preset, and its sign follows the direction:
        // 100 for next, -100 for previous.
        if (mLastModifiers & 8)
            mPresetStepCount = next ? 100 : -100;
        if (KT_PresetListBase* list = presetList(text ? text : kPresetListName))
            next ? list->loadNextPreset() : list->loadPreviousPreset();
        return;
    }
    case fourCC("undo"):
        undo();
        return;
    case fourCC("redo"):
        redo();
        return;
    case fourCC("tgsj"):
        if (KT_PresetListBase* list = presetList(kPresetListName))
            list->toggleShowJunk();
        return;
    case fourCC("tgef"):
        if (KT_PresetListBase* list = presetList(kPresetListName))
            list->toggleShowEmptyFolders();
        return;
    case fourCC("tgti"):
        if (KT_PresetListBase* list = presetList(kPresetListName))
            list->toggleShowTagInspector();
        return;
    case fourCC("folU"):
        browser(112);
        return;
    case fourCC("cleF"):
        browser(113);
        return;
    case fourCC("resP"):
        browser(114);
        return;
    case fourCC("pbSD"):
        browser(124);
        return;
    case fourCC("pbSS"):
        browser(125);
        return;
    case fourCC("rmaM"):
        clearMidiAssigns();
        return;
    case fourCC("xfrm"):
        transformSelection();
        return;
    case fourCC("xarr"):
        arraySelection();
        return;
    case fourCC("alnt"):
        alignSelection(2);
        return;
    case fourCC("alnb"):
        alignSelection(4);
        return;
    case fourCC("alnl"):
        alignSelection(12);
        return;
    case fourCC("alnr"):
        alignSelection(24);
        return;
    case fourCC("_web"):
    case fourCC("_lnk"): {
        // Without a text both codes open the home page. It goes through the same check as a passed
        // address, so an empty or malformed home page is logged and not opened.
        const char* address = text ? text : mHomePage.c_str();
        if (!isWebAddress(address)) {
            debugPrint("KT_ViewMan::performAction: not a web address: %s", address);
            return;
        }
        platform::openURL(platform::URL(address));
        return;
    }
    case fourCC("_dir"): {
        if (!text)
            return;
        // The overload with an error code returns false for a path that is missing or can't be
        // read, where the other overload would throw. A path to a plain file is refused as well.
        std::error_code error;
        if (!std::filesystem::is_directory(text, error)) {
            debugPrint("KT_ViewMan::performAction: no folder %s", text);
            return;
        }
        platform::openURL(platform::URL::fileURLWithPath(text, true));
        return;
    }
    case fourCC("_pst"):
        submitPreset();
        return;
    case fourCC("smpe"):
        setAllParametersForMpe();
        return;
    default:
        return;
    }
}

// Applies the offsets and percentages set in the root pane to the edit selection, as one undo
// group. It does nothing without a selection or when the root is not a pane, since the pane holds
// the numbers.
void KT_ViewMan::transformSelection()
{
    auto* pane = dynamic_cast<KT_View_Pane*>(mRoot);
    if (!mEditSelection || !pane)
        return;
    const KT_View_Pane::EditTransform& t = pane->getEditTransform();
    const float sx = float(t.scaleX) * 0.01f;
    const float sy = float(t.scaleY) * 0.01f;
    const float dx = float(t.offsetX);
    const float dy = float(t.offsetY);
    // The exact comparison works for an untouched scale: 100 * 0.01f rounds to exactly 1 in single
    // precision. A pure move then skips scaling and is recorded as "move".
    if (sx == 1 && sy == 1) {
        mEditSelection->addEditUndo("move", 0, false, false);
        mEditSelection->moveBy(false, true, dx, dy);
    } else {
        // The undo entry is added before anything changes, while the controls still have their old
        // place and size. Offset and scale share it.
        mEditSelection->addEditUndo("scale", 0, true, false);
        mEditSelection->moveBy(false, true, dx, dy);
        mEditSelection->scaleBy(false, true, sx, sy);
    }
    commitUndo();
}

// Repeats the selected clone at even steps. It needs a selection that has a prototype, because the
// step is measured between the two.
void KT_ViewMan::arraySelection()
{
    auto* pane = dynamic_cast<KT_View_Pane*>(mRoot);
    KT_ViewControl* prototype = mEditSelection ? mEditSelection->getPrototype() : nullptr;
    if (!prototype || !pane)
        return;
    // The step from the prototype to its copy repeats: prototype, selection and the new copies make n.
    const float dx = mEditSelection->getPosition()->x - prototype->getPosition()->x;
    // The step is measured once, before the loop changes the selection. With the prototype at y 10
    // and its copy at y 30, each further clone is made with an offset of 20.
    const float dy = mEditSelection->getPosition()->y - prototype->getPosition()->y;
    const int count = pane->getEditTransform().arrayCount;
    debugPrint("doing %d clones now...", count);
    // Two of the wanted number exist already: a count of 5 makes 3 clones, and 2 or less makes
    // none. The selection is tested again on each pass because the rebuild below replaces it and
    // may leave it empty.
    for (int i = 0; i < count - 2 && mEditSelection; ++i) {
        KT_ViewControl* copy = mEditSelection->clone(false, nullptr, dx, dy);
        if (!copy)
            return;
        rebuildEditSelection();
        mSelectedControl = copy;
    }
}

bool KT_ViewMan::hasMultipleEditSelection() const
{
    return mEditSelection && mEditSelection->getNextSelected();
}

// Aligns the selected controls to the first one in the chain. With fewer than two selected there
// is nothing to align to, and no undo entry is made.
void KT_ViewMan::alignSelection(int alignment)
{
    if (!hasMultipleEditSelection())
        return;
    mEditSelection->addEditUndo("move", 0, false, false);
    // The rectangle is copied, not referenced: the move may change the first control's own
    // position while the others still need the original as their reference.
    const KT_Rect r = *mEditSelection->getPosition();
    mEditSelection->moveTo(r, alignment, true);
    commitUndo();
}

// Turns the text value of one parameter into a short code and opens the submission page with it.
// Each missing piece (other plug-in, no parameter, no value, no page) ends it before anything is
// opened.
void KT_ViewMan::submitPreset()
{
    if (std::strcmp(mPluginInfo.sub, "Plinthaura") != 0) {
        debugPrint("not Plinthaura");
        return;
    }
    KT_parameter* parameter = mViewInterface ? mViewInterface->findParameter("FDN", "Params") : nullptr;
    if (!parameter)
        return;
    const auto* value = static_cast<const char*>(mViewInterface->getParameterValue(parameter->ParamID));
    if (!value)
        return;
    const std::string code = submissionCode(value);
    // The added one leaves room for a terminating zero within 32: a code of 31 characters passes,
    // one of 32 is dropped.
    if (code.size() + 1 > 32)
        return;
    if (mSubmissionPage.empty()) {
        debugPrint("KT_ViewMan: no submission page set");
        return;
    }
    // A page that already has a query gets "&code=AB3", any other "?code=AB3". The code needs no
    // escaping, because submissionCode keeps only characters that may stand in a query.
    const std::string address
        = mSubmissionPage + (mSubmissionPage.find('?') == std::string::npos ? "?" : "&") + "code=" + code;
    debugPrint("%s", address.c_str());
    // Going through the action puts the finished address through the web address check too.
    performAction(fourCC("_lnk"), address.c_str());
}

void KT_ViewMan::setAllParametersForMpe()
{
    for (const MpeSetting& setting : kMpeSettings) {
        KT_parameter* parameter
            = mViewInterface ? mViewInterface->findParameter(setting.module, setting.parameter) : nullptr;
        if (!parameter) {
            debugPrint("MPE Set All Action: did not find param %s::%s", setting.module, setting.parameter);
            continue;
        }
        // Both ends count: a range from 0 to 3 gives 4 steps. The parameter is taken to move in
        // whole steps from its minimum.
        const int count = int(parameter->max - parameter->min) + 1;
        for (int i = 0; i < count; ++i) {
            const float v = parameter->min + float(i);
            const KT_ValueToString::Value value = KT_ValueToString::Value::fromFloat(v);
            const KT_ValueToString::Result text = mViewInterface->getValueString(parameter->ParamID, &value, 0);
            if (std::strcmp(text.value, setting.value) != 0)
                continue;
            // The undo entry needs a control and port to refer to, and is added before the value
            // changes. A parameter without a connected control is still set, but gets no undo
            // entry.
            const auto connected = mViewInterface->getConnectedControls(parameter->ParamID, false);
            if (connected.empty())
                debugPrint("MPE Set All Action: did not find control for param %s::%s", setting.module,
                    setting.parameter);
            else
                addUndo(new KT_ViewControl_ParameterUndoPort(this, "set mpe values", connected.front().second->index,
                    connected.front().first));
            mViewInterface->view_setParameter(parameter->ParamID, &v);
        }
    }
    // Committing once after the loop puts all the settings into a single undo group.
    commitUndo();
}
