// The value cell's pop-up menus (values, colours, graphics, parameters, its
// edit menu) and the colour clipboard of its colour-component mode.

#include "KT_View_EditMenus.h"

#include "KT_Clipboard.h"
#include "KT_Colour.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ModuleInfo.h"
#include "KT_ObjectHost.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The process-wide colour clipboard: the last copied colour's components; shared by every cell of every
// editor in the process (all on the one GUI thread).
struct CopiedColour {
    float red = 0, green = 0, blue = 0, alpha = 1;
    bool copied = false;
};
CopiedColour& copiedColour()
{
    static CopiedColour colour;
    return colour;
}

constexpr int kCommandCopy = 1;
constexpr int kCommandPaste = 2;
constexpr int kKindGraphic = 4;
constexpr int kKindParameter = 6;
constexpr int kKindModule = 7;

int checkFlags(bool checked)
{
    return KT_ViewMan::kFlagCheckable | (checked ? KT_ViewMan::kFlagChecked : 0);
}

// A colour text the colour takes as its hex value: a run of exactly six or eight hex digits, blanks around it
// allowed. Anything else (a word, ten digits) would be read only in part or not at all.
bool isHexColourText(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    const size_t n = end - begin;
    if (n != 6 && n != 8)
        return false;
    for (size_t i = begin; i < end; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

bool acceptsKind(const KT_PortDescriptor* port, int type)
{
    if (!port)
        return false;
    for (int k = 0; k < port->numKinds; ++k)
        if (port->kinds[k] == (type & 0xff))
            return true;
    return false;
}

} // namespace

bool KT_View_EditMenus::hasCopiedColour()
{
    return copiedColour().copied;
}

void KT_View_EditMenus::addValueMenuItems()
{
    if (!mView || maximum < minimum)
        return;
    for (int k = 0; k <= maximum - minimum && k < int(valueNames.size()); ++k)
        mView->addMenuItem(0, (k << 16) | kMenuKindValue, valueNames[size_t(k)].data(), nullptr,
            checkFlags(k == value - minimum), nullptr);
}

bool KT_View_EditMenus::performEditMenu(vec2 point, bool ownMenu)
{
    if (!mView)
        return true;
    if (ownMenu) {
        mView->beginMenu(this, point, kEditMenuTag);
        mView->addMenuItem(0, 0, getName(), nullptr, 0, nullptr);
    }
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    mView->addMenuItem(0, 0x10005, "iterate", nullptr, checkFlags(iterate), nullptr);
    if (ownMenu)
        return mView->popUpMenu(0, 0) != 0;
    return true;
}

bool KT_View_EditMenus::openColourMenu(vec2 point)
{
    KT_ViewControl* o = liveOwner();
    if (!o || !mView || slotIndex >= o->getNumColourSlots())
        return false;
    KT_ViewMan* vm = mView;
    KT_ControlRef<KT_ViewControl> target(o);
    const int slot = slotIndex;
    // Each entry acts on the owner through its own callback, while the owner still has the slot.
    auto pick = [this, vm, target, slot](KT_Colour* colour) {
        return [this, vm, target, slot, colour] {
            KT_ViewControl* t = target.get();
            if (!t || slot >= t->getNumColourSlots())
                return;
            t->setColour(colour, slot);
            invalidate();
            vm->setLastColour(colour);
        };
    };
    KT_Menu::Menu menu;
    menu.addAction("None", true, [this, vm, target, slot] {
        if (KT_ViewControl* t = target.get(); t && slot < t->getNumColourSlots())
            t->setColour(nullptr, slot);
        invalidate();
        vm->setLastColour(nullptr);
    });
    menu.addSeparator();
    if (KT_Colour* last = vm->getLastColour()) {
        menu.addAction(last->getName(), true, pick(last));
        menu.addSeparator();
    }
    KT_Menu::Menu* standard = menu.addSubMenu("Standard", true);
    KT_Menu::Menu* defaults = menu.addSubMenu("Default", true);
    std::vector<KT_Colour*> colours;
    if (KT_ObjectHost* objects = vm->getObjectHost()) {
        const KT_ObjectHost::Entry* entries = objects->getEntries();
        for (int i = 0; i < objects->getCount(); ++i) {
            if (!(entries[i].flags & KT_Colour::kFlagColour) || entries[i].object == this)
                continue;
            auto* colour = dynamic_cast<KT_Colour*>(entries[i].object);
            if (colour && !colour->isElement && colour->isEditable())
                colours.push_back(colour);
        }
    }
    std::stable_sort(colours.begin(), colours.end(),
        [](const KT_Colour* a, const KT_Colour* b) { return strcasecmp(a->getName(), b->getName()) < 0; });
    for (KT_Colour* colour : colours) {
        const char* name = colour->getName();
        KT_Menu::Menu* into = &menu;
        if (!colour->isMutable())
            into = standard;
        else if (std::strncmp(name, "default", 7) == 0 || std::strncmp(name, "WireC", 5) == 0)
            into = defaults;
        into->addAction(name, true, pick(colour));
    }
    const int result = vm->showMenuAt(point, 0, std::move(menu));
    refresh();
    return result != 0;
}

bool KT_View_EditMenus::openGraphicMenu(vec2 point)
{
    KT_ViewControl* o = liveOwner();
    if (!o || !mView || slotIndex >= o->getNumGraphicSlots())
        return false;
    const int tag = (slotIndex << 16) | kKindGraphic;
    mView->beginMenu(o, point, kEditMenuTag);
    mView->addMenuItem(0, tag, "None", nullptr, 0, nullptr);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    // The graphic copied last in the edit mode (shared with the other editors) comes first.
    if (KT_Graphic* copied = mView->getLastGraphic()) {
        mView->addMenuItem(0, tag, copied->getName(), nullptr, KT_ViewMan::kFlagCopyText, copied);
        mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    }
    mView->addGraphicsMenu(0, tag);
    const int result = mView->popUpMenu(0, 0);
    refresh();
    return result != 0;
}

bool KT_View_EditMenus::openParameterMenu(vec2 point)
{
    KT_ViewControl* o = liveOwner();
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!o || !vi || slotIndex < 0 || slotIndex >= o->getNumPorts())
        return false;
    const KT_parameter* connected = o->getParamInfo(slotIndex);
    const int current = connected ? connected->ParamID : -1;
    const int numParameters = vi->getNumParameters();
    const int numModules = vi->getNumModules();
    int selected = KT_ViewControl::getEditMenuSetting();
    if (selected < 0 || selected >= numModules)
        selected = 0;
    const KT_PortDescriptor* port = o->getPortDescriptor(slotIndex);

    mView->beginMenu(o, point, kEditMenuTag);
    const KT_ModuleInfo* module = vi->getModuleInfo(selected);
    char title[32];
    std::snprintf(title, sizeof title, "Module: %s", module ? module->displayName : "");
    const int sub = mView->addSubMenu(0, title, nullptr, true);
    for (int m = 0; m < numModules; ++m) {
        const KT_ModuleInfo* info = vi->getModuleInfo(m);
        if (info && info->hasParameters)
            mView->addMenuItem(sub, (m << 16) | kKindModule, info->displayName, nullptr,
                checkFlags(m == selected) | KT_ViewMan::kFlagCopyText, nullptr);
    }
    int matching = 0;
    for (int i = 0; i < numParameters; ++i) {
        const KT_parameter* p = vi->getParamInfo(i, false);
        if (p && !(p->flags & KT_parameter::kHidden) && p->moduleIndex == selected && acceptsKind(port, p->type))
            ++matching;
    }
    if (matching == 0) {
        mView->addMenuItem(0, 0, port ? port->name : "", nullptr,
            KT_ViewMan::kFlagDisabled | KT_ViewMan::kFlagCopyText, nullptr);
    } else {
        for (int i = 0; i < numParameters; ++i) {
            const KT_parameter* p = vi->getParamInfo(i, false);
            if (!p || (p->flags & KT_parameter::kHidden))
                continue;
            if (!port) {
                debugPrint(KT_LogLevel::warning, "menu error - ctrl port null");
                continue;
            }
            if (acceptsKind(port, p->type) && p->moduleIndex == selected)
                mView->addMenuItem(0, (slotIndex << 16) | kKindParameter, p->shortName, nullptr,
                    checkFlags(i == current), const_cast<KT_parameter*>(p));
        }
    }
    const int result = mView->popUpMenu(0, 0);
    refresh();
    return result != 0;
}

bool KT_View_EditMenus::openCopyPasteMenu(vec2 point)
{
    if (!mView)
        return false;
    mView->beginMenu(this, point, 0);
    mView->addMenuItem(0, 0x10005, "copy", nullptr, 0, nullptr);
    if (copiedColour().copied)
        mView->addMenuItem(0, 0x20005, "paste", nullptr, 0, nullptr);
    return mView->popUpMenu(0, 0) != 0;
}

void KT_View_EditMenus::copyColour()
{
    KT_Colour* colour = boundColour();
    debugPrint("copy");
    CopiedColour& clip = copiedColour();
    clip.alpha = colour->alpha;
    clip.red = colour->red;
    clip.green = colour->green;
    clip.blue = colour->blue;
    clip.copied = true;
    auto session = mView->createCopySession();
    KT_Clipboard::Item item;
    item.addString(colour->getHexString(), KT_Clipboard::kText);
    KT::Copy::getClipboard(session).addItem(item);
}

void KT_View_EditMenus::pasteColour()
{
    KT_Colour* colour = boundColour();
    debugPrint("paste");
    std::string pasted;
    {
        auto session = mView->createPasteSession();
        pasted = KT::Paste::getClipboard(session).getString(KT_Clipboard::kText).value_or(std::string());
    }
    if (isHexColourText(pasted)) {
        colour->setFromHexString(pasted.c_str() + pasted.find_first_not_of(" \t\r\n"));
        colour->updateHSV();
    } else {
        const CopiedColour& clip = copiedColour();
        colour->setRGBAf(clip.red, clip.green, clip.blue, clip.alpha);
        colour->updateHSV();
    }
    if (KT_ViewControl* o = liveOwner())
        o->invalidate();
    refresh();
}

bool KT_View_EditMenus::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0)
        return true;
    if (!item)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    const int kind = item->id & 0xffff;
    const int command = (item->id >> 16) & 0xffff;
    if (menuTag == kEditMenuTag && kind == kMenuKindControlSpecific && command == 1) {
        iterate = !iterate;
        return true;
    }
    if (menuTag == 0) {
        debugPrint("KT_MenuType_ControlMenu");
        if (kind == kMenuKindValue) {
            if (menuMode == k_EditmenuMode_Int) {
                value = minimum + command;
                commitValue();
                if (KT_ViewControl* o = liveOwner())
                    o->updateInspector();
            }
            return true;
        }
        if (kind == kMenuKindControlSpecific) {
            debugPrint("KT_EditMenuCmd_ControlSpecific");
            if (boundColour() && mView) {
                debugPrint("menuMode == k_EditmenuMode_ColourComponent && referencePointer != nullptr");
                if (command == kCommandCopy)
                    copyColour();
                else if (command == kCommandPaste)
                    pasteColour();
            }
            return true;
        }
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}
