// The pane's two menus: the GUI menu of a context click (sizes, antialiasing,
// gamma) and the UI editor's pane tools (flags, blend mode, renaming, the tree
// tools and the off-screen cache).

#include "KT_ConstantTables.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Pane.h"
#include "KT_ModuleInfo.h"
#include "KT_parameter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr int kCommandTool = 5; // GUI size in the context menu, pane tool in the edit menu
constexpr int kCommandReassign = 26; // the base's "reassign children", with the module in the index
constexpr int kCommandGuiFile = 27;
constexpr int kMakeDefault = 999;
constexpr int kCommandAntialiasing = 35;
constexpr int kCommandGamma = 36;
constexpr int kBlendModeBase = 100;
constexpr float kSizeFactors[16] = { 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f,
    1.7f, 1.8f, 1.9f, 2.0f };
enum Tool {
    kMovable = 1,
    kEmbed = 2,
    kHideOnInit = 3,
    kRename = 4,
    kRackMember = 5,
    kCollapsible = 6,
    kEnumerate = 9,
    kKeepCached = 10,
    kIntegerize = 11,
    kFiltersOnBackground = 12,
    kResize = 13,
    kUncache = 14,
    kSaveToFile = 7,
    kEditScript = 8,
    kInjectFile = 16,
};

int itemId(int index, int command)
{
    return index * 65536 + command;
}

// The loaded GUI file: a theme's script by its whole path, a plain script by its file name.
bool isCurrentGuiFile(const KT_ViewMan* view, const KT_ScriptRecord& script)
{
    const std::string& current = view->getPath(KT_ViewMan::kPathSetup);
    const std::string file = script.file.string();
    if (script.themeIndex != 0)
        return file == current;
    return KT_ViewMan::fileNamePart(file) == KT_ViewMan::fileNamePart(current);
}

bool antialiasingOn(KT_ViewMan* view)
{
    const char* value = view->getPreferenceOrDefault("AllViews", "Text Antialiasing", 0, "YES", 1);
    return value && std::strcmp(value, "YES") == 0;
}
} // namespace

void KT_View_Pane::addGuiFileItems()
{
    const int count = mView->getNumScripts();
    if (count < 2)
        return;
    for (int i = 0; i < count; ++i)
        mView->addMenuItem(0, itemId(i, kCommandGuiFile), mView->getScript(i)->name.c_str(), nullptr,
            KT_ViewMan::kFlagCheckable | (isCurrentGuiFile(mView, *mView->getScript(i)) ? KT_ViewMan::kFlagChecked : 0), nullptr);
    if (!mView->hasMidiLearnPane()) {
        mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
        mView->addMenuItem(0, itemId(kMakeDefault, kCommandGuiFile), "make default", nullptr, 0, nullptr);
    }
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
}

bool KT_View_Pane::showGuiMenu(vec2 point, int modifiers)
{
    if (!mView)
        return false;
    mView->beginMenu(this, point, 0);
    addGuiFileItems();
    const KT_ViewControl* root = mView->getRootControl();
    const KT_Rect& r = root ? *root->getPosition() : mBounds;
    const float scale = mView->getGuiScale();
    int safeWidth = 0, safeHeight = 0;
    const bool safe = mView->getSafeSize(safeWidth, safeHeight);
    for (int i = 1; i <= 16; ++i) {
        const float f = kSizeFactors[i - 1];
        std::snprintf(mSizeTexts[i - 1], sizeof mSizeTexts[i - 1], "%s - %d x %d", kEditorScaleNames[i - 1].text,
            int(r.w * f), int(f * r.h));
        int flags = KT_ViewMan::kFlagCheckable | (scale == f ? KT_ViewMan::kFlagChecked : 0);
        // Sizes the screen cannot hold stay reachable with Shift.
        if (!(modifiers & kModShift) && safe && (float(safeHeight) <= f * r.h || float(safeWidth) <= r.w * f))
            flags |= KT_ViewMan::kFlagDisabled;
        mView->addMenuItem(0, itemId(i, kCommandTool), mSizeTexts[i - 1], nullptr, flags, nullptr);
    }
    // The MIDI-learn overlay keeps the menu to the sizes.
    if (!mView->hasMidiLearnPane()) {
        mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
        mView->addMenuItem(0, kCommandAntialiasing, "Text Antialiasing", nullptr,
            KT_ViewMan::kFlagCheckable | (antialiasingOn(mView) ? KT_ViewMan::kFlagChecked : 0), nullptr);
        const int gammaMenu = mView->addSubMenu(0, "Gamma", nullptr, false);
        const int gamma = mView->getGraphicsGamma();
        for (int i = 0; i < kNumGammaNames; ++i)
            mView->addMenuItem(gammaMenu, itemId(i, kCommandGamma), kGammaNames[i].text, nullptr,
                KT_ViewMan::kFlagCheckable | (i == gamma ? KT_ViewMan::kFlagChecked : 0), nullptr);
    }
    return mView->popUpMenu(0, 0) != 0;
}

bool KT_View_Pane::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    constexpr int kCheck = KT_ViewMan::kFlagCheckable;
    auto checked = [](bool on) { return kCheck | (on ? KT_ViewMan::kFlagChecked : 0); };
    if (mView->getEditSelection()) {
        mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
        const int selection = mView->addSubMenu(0, "Selection", nullptr, false);
        mView->addMenuItem(selection, itemId(kEmbed, kCommandTool), "embed to Layer", nullptr, 0, nullptr);
    }
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    std::snprintf(mRenameText, sizeof mRenameText, "rename %s", mLayerNames[mCurrentLayer]);
    mView->addMenuItem(0, itemId(kRename, kCommandTool), mRenameText, nullptr, 0, nullptr);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const std::pair<int, bool> toggles[] = { { kMovable, mMovable }, { kHideOnInit, mHideOnInit },
        { kRackMember, mRackMember }, { kCollapsible, mCollapsible }, { kKeepCached, mKeepOffscreenCached },
        { kFiltersOnBackground, mFiltersOnBackground } };
    static constexpr const char* kToggleNames[] = { "movable", "hideOnInit", "RackMember", "collapsible",
        "keepOffscreenCached", "filtersOnBackground" };
    for (size_t i = 0; i < std::size(toggles); ++i)
        mView->addMenuItem(0, itemId(toggles[i].first, kCommandTool), kToggleNames[i], nullptr,
            checked(toggles[i].second), nullptr);
    const int blendMenu = mView->addSubMenu(0, "Blendmode", nullptr, false);
    for (int i = 0; kBlendModeNames[i].text[0]; ++i)
        mView->addMenuItem(blendMenu, itemId(kBlendModeBase + i, kCommandTool), kBlendModeNames[i].text, nullptr,
            checked(i == mBlendMode), nullptr);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const std::pair<int, const char*> tools[] = { { kSaveToFile, "save to file" }, { kEditScript, "edit script" },
        { kEnumerate, "enumerate children" }, { kIntegerize, "integerize children" }, { kResize, "resize" },
        { kUncache, "un-cache" }, { kInjectFile, "inject file" } };
    for (const auto& [index, text] : tools)
        mView->addMenuItem(0, itemId(index, kCommandTool), text, nullptr, 0, nullptr);
    return endEditMenu(ownMenu);
}

bool KT_View_Pane::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    const int command = item->id & 0xffff;
    const int index = int(unsigned(item->id) >> 16);
    if (menuTag == 0 && mView) {
        if (command == kCommandTool) {
            if (index < 1 || index > 16)
                return false;
            if (KT_View_Interface* vi = mView->getViewInterface()) {
                if (KT_parameter* scale = vi->findParameter("PCore", "GScale")) {
                    const float stored = float(index - 6); // "100%" stores 0
                    vi->view_setParameter(scale->ParamID, &stored);
                }
                if (KT_parameter* set = vi->findParameter("PCore", "GScSet")) {
                    const float one = 1;
                    vi->view_setParameter(set->ParamID, &one);
                }
            }
            mView->setGuiScale(kSizeFactors[index - 1]);
            return true;
        }
        if (command == kCommandAntialiasing) {
            mView->setPreference("AllViews", "Text Antialiasing", antialiasingOn(mView) ? "NO" : "YES", 0, 1, true);
            mView->repaint();
            return true;
        }
        if (command == kCommandGamma) {
            mView->setGraphicsGamma(index);
            return true;
        }
        if (command == kCommandGuiFile) {
            if (index == kMakeDefault) {
                mView->makeDefaultTheme();
                return true;
            }
            mView->selectTheme(index);
            // The engine keeps the choice with the plug-in's state.
            if (const KT_ScriptRecord* script = mView->getScript(index))
                if (KT_View_Interface* vi = mView->getViewInterface())
                    vi->setStringParameterByName("PCore", "GFile", script->name);
            return true;
        }
    }
    if (menuTag == kEditMenuTag && command == kCommandTool) {
        switch (index) {
        case kMovable: mMovable = !mMovable; break;
        case kEmbed:
            debugPrint("wanna send KT_Message_PaneEmbedToLayerReply");
            if (KT_ViewControl* selection = mView ? mView->getEditSelection() : nullptr) {
                debugPrint("sending!");
                selection->selectionMessage(this, kMessageEmbedToLayer, int(1u << mCurrentLayer), nullptr);
            }
            break;
        case kRename:
            if (mView)
                mView->openTextInputPanel(this, kNameCell, mLayerNames[mCurrentLayer], mLayerNames[mCurrentLayer], 0);
            break;
        case kSaveToFile:
            if (mView)
                mView->saveSetupAs(this);
            break;
        case kEditScript:
            if (mView)
                mView->openTextEditor();
            break;
        case kInjectFile:
            if (mView)
                mView->injectSetup(1, getName());
            break;
        case kHideOnInit: mHideOnInit = !mHideOnInit; break;
        case kRackMember: mRackMember = !mRackMember; break;
        case kCollapsible: mCollapsible = !mCollapsible; break;
        case kKeepCached: mKeepOffscreenCached = !mKeepOffscreenCached; break;
        case kFiltersOnBackground: mFiltersOnBackground = !mFiltersOnBackground; break;
        case kEnumerate:
            if (KT_ViewControl* first = firstChildControl()) {
                int counter = 0;
                enumerateChildren(first, getName(), counter);
            }
            break;
        case kIntegerize:
            if (KT_ViewControl* first = firstChildControl())
                integerizeChildren(first);
            break;
        case kResize:
            boundsChanged();
            if (!getOffScreenContext())
                debugPrint("getOffScreenContext() == NULL");
            break;
        case kUncache: uncache(); break;
        default:
            if (index >= kBlendModeBase && index <= kBlendModeBase + 12) {
                mBlendMode = index - kBlendModeBase;
                invalidate();
            }
            break;
        }
        return true;
    }
    if (menuTag == kEditMenuTag && command == kCommandReassign && mRackMember)
        reassignRackMember(index & 0xff);
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

void KT_View_Pane::reassignRackMember(int module)
{
    debugPrint("reassigning Rackmember!");
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const KT_ModuleInfo* info = vi ? vi->getModuleInfo(module) : nullptr;
    if (!info)
        return;
    char shortName[sizeof info->shortNames + 1] = {};
    std::memcpy(shortName, info->shortNames, sizeof info->shortNames);
    debugPrint("setting first layer name to %s", shortName);
    setLayerName(0, shortName);
    debugPrint("asking parent to set us straight from %X", unsigned(mLayerMask));
    if (KT_ViewControl* parent = parentControl())
        parent->receiveMessage(this, kMessageRackPlace, 0, shortName);
    debugPrint("to %X", unsigned(mLayerMask));
}

void KT_View_Pane::enumerateChildren(KT_ViewControl* control, const char* paneName, int& counter)
{
    if (!control)
        return;
    const char* type = control->getTypeName();
    const char a = type && type[0] ? type[0] : ' ';
    const char b = type && type[0] && type[1] ? type[1] : ' ';
    std::string name(64 + std::strlen(paneName ? paneName : ""), '\0');
    int length = std::snprintf(name.data(), name.size(), "%s%c%c%d", paneName ? paneName : "", a, b, counter);
    // Long pane names go last so the initials and the number survive the cut.
    if (length >= 32)
        length = std::snprintf(name.data(), name.size(), "%c%c%d%s", a, b, counter, paneName ? paneName : "");
    name.resize(std::min(length, 31));
    control->setName(name.c_str());
    ++counter;
    enumerateChildren(control->nextControl(), paneName, counter);
    enumerateChildren(control->firstChildControl(), paneName, counter);
}

void KT_View_Pane::integerizeChildren(KT_ViewControl* control)
{
    if (!control)
        return;
    const KT_Rect r = *control->getPosition();
    control->moveBy(false, false, std::trunc(r.x) - r.x, std::trunc(r.y) - r.y);
    float width = std::trunc(r.w);
    const float height = std::trunc(r.h);
    if (std::fabs(width - height) <= 1)
        width = height;
    control->resizeInPlace(width, height);
    integerizeChildren(control->nextControl());
    integerizeChildren(control->firstChildControl());
}
