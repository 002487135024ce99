/*
 * Keeps a control's text settings and moves them between skin records, the UI editor's menus, size
 * keys and other controls. The fonts form one static chain shared by all font controls: the count
 * of living controls decides when it is scanned and deleted, and a control points into it without
 * owning anything. The menu builders pack a command and an entry number into an item's id and may
 * attach a font or size pointer; the handlers unpack the same ids, so both sides have to change
 * together.
 */
#include "KT_FontControl.h"

#include "KT_Font.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_Menu.h"
#include "KT_NumberText.h"
#include "KT_ViewMan.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

// Head of the shared chain. Controls keep plain pointers into it, so it may be deleted only when
// no font control is left.
KT_Font* KT_FontControl::sFontList = nullptr;
int KT_FontControl::sFontControlCount = 0;

namespace {

// The position in each table is the stored alignment value, so the order is fixed: 0 is left or
// top, 1 center, 2 right or bottom.
constexpr KT_View_Property::ItemName kHorizontalNames[] = { "left", "center", "right", "" };
constexpr KT_View_Property::ItemName kVerticalNames[] = { "top", "center", "bottom", "" };

struct SizePreset {
    const char* text;
    float size;
};
// Static storage matters here: menu items carry the address of a preset's size, and handleMenuItem
// reads the size through it.
constexpr SizePreset kSizePresets[] = {
    { "6px", 6 }, { "7px", 7 }, { "8px", 8 }, { "9px", 9 }, { "10px", 10 }, { "11px", 11 }, { "12px", 12 },
    { "13px", 13 }, { "14px", 14 }, { "18px", 18 }, { "22px", 22 }, { "28px", 28 }, { "36px", 36 },
    { "48px", 48 }, { "72px", 72 },
};

void appendFont(KT_Font*& list, KT_Font* font)
{
    if (!list)
        list = font;
    else
        list->addSibling(font);
}

} // namespace

KT_FontControl::KT_FontControl(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    // Without a view manager the member initialisers stand: both alignments 1, size 9, offset -2.
    if (viewMan) {
        // The skin's DEFAULT lines (kind 2) set the starting values of every font control made after them.
        mFontAlignment = viewMan->getPreferenceInt("Font", "FontAlignment", 0, 1, 2);
        mFontVAlignment = viewMan->getPreferenceInt("Font", "FontVAlignment", 0, 1, 2);
        mFontSize = viewMan->getPreferenceFloat("Font", "FontSize", 0, 9.0f, 2);
        mFontVOffset = viewMan->getPreferenceFloat("Font", "FontVOffset", 0, -2.0f, 2);
    }
    KT_FontControl::setFont(nullptr);
    // Controls made while another one lives reuse the list as it is, even an empty one, so the
    // constructor picks up new font files only after the count has dropped to 0.
    if (sFontControlCount == 0) {
        const std::string folder = viewMan ? viewMan->getPath(kPathFonts) : std::string();
        if (!folder.empty()) {
            // scanFontFolder is public and may have filled the list while no control was alive;
            // deleting first avoids double entries.
            delete sFontList;
            sFontList = nullptr;
            scanFontFolder(folder, 0, kFontFolderMaxDepth);
        } else {
            debugPrint(KT_LogLevel::error, "ERROR(KT_FontControl::KT_FontControl): Could not create font list, no font path set.");
        }
    }
    ++sFontControlCount;
}

KT_FontControl::~KT_FontControl()
{
    if (--sFontControlCount == 0) {
        delete sFontList; // the chain behind it goes too
        sFontList = nullptr;
    }
}

// Walks the folder depth first and appends in readdir order, which is unsorted, so which font
// comes first depends on the file system. The start folder counts as the given depth: from 0 with
// a maximum of 8, sub-folders down to level 8 are read. Because stat follows links, this limit is
// also what ends a loop of linked folders. A folder that can't be opened adds nothing.
void KT_FontControl::scanFontFolder(const std::string& folder, int depth, int maxDepth)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const char* fileName = entry->d_name;
        if (std::strcmp(fileName, ".") == 0 || std::strcmp(fileName, "..") == 0)
            continue;
        const std::string path = folder + "/" + fileName;
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) // follows links
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (depth < maxDepth)
                scanFontFolder(path, depth + 1, maxDepth);
            continue;
        }
        if (!S_ISREG(info.st_mode))
            continue;
        // The last dot counts and case matters: "Sans.Bold.ttf" becomes the font "Sans.Bold",
        // while "Sans.TTF" is skipped.
        const char* dot = std::strrchr(fileName, '.');
        if (!dot || std::strcmp(dot, ".ttf") != 0)
            continue;
        appendFont(sFontList, new KT_Font(std::string(fileName, static_cast<size_t>(dot - fileName)), path));
    }
    closedir(dir);
}

int KT_FontControl::getProperties(KT_View_Property* records, int capacity)
{
    // With too little room nothing is written, so a caller never gets part of the table.
    if (!records || capacity < 4)
        return 0;
    using P = KT_View_Property;
    records[0] = P::make("FontSize", P::kFloat, &mFontSize, 7, 100, 9);
    records[1] = P::make("FontVOffset", P::kFloat, &mFontVOffset, -20, 20, -2);
    records[2] = P::make("FontAlignment", P::kInt, &mFontAlignment, 0, 2, 1, kHorizontalNames);
    records[3] = P::make("FontVAlignment", P::kInt, &mFontVAlignment, 0, 2, 1, kVerticalNames);
    return 4;
}

void KT_FontControl::outputProperties(std::FILE* file)
{
    if (!file)
        return;
    // The font's name is saved, not its path; setProperty looks it up in the list again when the
    // line is read.
    if (mFont)
        std::fprintf(file, "\nPROPERTY control='%s' name='font' id='0' value='%s'", getName(), mFont->getName());
    KT_ViewControl::outputProperties(file);
}

void KT_FontControl::setProperty(const char* name, int id, const char* value)
{
    if (name && std::strcmp(name, "font") == 0) {
        KT_Font* font = sFontList;
        if (value && font)
            font = dynamic_cast<KT_Font*>(KT_GuiObject::findByName(sFontList, value));
        // Called even when the lookup gave null, so an unknown name replaces the earlier font with
        // none instead of keeping it.
        setFont(font);
        if (!mFont)
            debugPrint("%s - Font unavailable: %s", getName(), value ? value : "");
    }
    KT_ViewControl::setProperty(name, id, value);
}

void KT_FontControl::copySettingsTo(KT_ViewControl* target)
{
    auto* other = dynamic_cast<KT_FontControl*>(target);
    if (!other)
        return;
    other->mFontAlignment = mFontAlignment;
    other->mFontVAlignment = mFontVAlignment;
    other->mFontSize = mFontSize;
    other->mFontVOffset = mFontVOffset;
    // Set last and through the virtual setter, so an override already finds the new size,
    // alignments and offset in place.
    other->setFont(mFont);
}

void KT_FontControl::copyFontSettings(KT_FontControl* target) const
{
    if (!target)
        return;
    target->mFont = mFont;
    target->mFontAlignment = mFontAlignment;
    target->mFontVAlignment = mFontVAlignment;
    target->mFontSize = mFontSize;
    target->mFontVOffset = mFontVOffset;
}

bool KT_FontControl::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // False makes the base add its entries to the menu begun above; only the caller that passed
    // ownMenu as true has it opened and popped up.
    KT_ViewControl::performEditMenu(point, false);
    constexpr int kFlags = KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagAllSelected;
    const int fontMenu = mView->addSubMenu(0, "Font", 0, false);
    for (KT_Font* font = sFontList; font; font = font->nextFont()) {
        debugPrint("inserting %s", font->getName());
        mView->addMenuItem(fontMenu, kMenuFont, font->getName(), nullptr,
            kFlags | (font == mFont ? KT_ViewMan::kFlagChecked : 0), font);
    }
    const int sizeMenu = mView->addSubMenu(0, "Font Size", 0, false);
    // The loop variable must stay a reference, since a copy's address would dangle. The tick needs
    // an exact match: size 9 ticks "9px", 9.5 ticks nothing.
    for (const SizePreset& preset : kSizePresets)
        mView->addMenuItem(sizeMenu, kMenuFontSize, preset.text, nullptr,
            kFlags | (mFontSize == preset.size ? KT_ViewMan::kFlagChecked : 0),
            const_cast<float*>(&preset.size));
    return endEditMenu(ownMenu);
}

bool KT_FontControl::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0)
        return true;
    // Font and size entries share command 23 in the low 16 bits; the high bits tell them apart.
    // 0x10017 gives command 23 and entry 1, a size, so data is a float; entry 0 makes data a font.
    // A wrong pairing in performEditMenu would be cast to the wrong type.
    if (menuTag == kEditMenuTag && item && (item->id & 0xffff) == kMenuFont) {
        if ((item->id >> 16) == 1) {
            const float size = item->data ? *static_cast<const float*>(item->data) : mFontSize;
            setFontSize(size);
            debugPrint("oi, %s FontSize %f - %f", getName(), static_cast<double>(mFontSize), static_cast<double>(size));
        } else {
            setFont(static_cast<KT_Font*>(item->data));
        }
        invalidate();
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

bool KT_FontControl::handleFontSizeKey(int code)
{
    if (!isEditModeOn())
        return false;
    if (code == '+')
        setFontSize(mFontSize + 1);
    else if (code == '-') {
        // At size 3 '-' changes nothing but still counts as handled: 4 becomes 3, and 3 stays.
        if (mFontSize > 3)
            setFontSize(mFontSize - 1);
    } else
        return false;
    invalidate();
    return true;
}

namespace {

// Added when an id is built and subtracted when it is read: "align center" is entry 3 + 1 = 4, id
// 0x40005, and comes back as alignment 1.
constexpr int kAlignLeftEntry = 3;
constexpr const char* kAlignTexts[] = { "align left", "align center", "align right" };

} // namespace

void KT_FontControl::addAlignmentMenuItems()
{
    if (!mView)
        return;
    for (int a = 0; a < 3; ++a)
        mView->addMenuItem(0, ((kAlignLeftEntry + a) << 16) | kAlignCommand, kAlignTexts[a], nullptr,
            KT_ViewMan::kFlagCheckable | (mFontAlignment == a ? KT_ViewMan::kFlagChecked : 0), nullptr);
}

void KT_FontControl::addAlignmentActions(KT_Menu::Menu* menu)
{
    for (int a = 0; menu && a < 3; ++a) {
        // The action holds a plain pointer to this control, so it must not be triggered after the
        // control is gone.
        KT_Menu::Action* action = menu->addAction(kAlignTexts[a], true, [this, a] {
            setFontAlignment(a);
            invalidate();
        });
        action->setChecked(mFontAlignment == a);
    }
}

bool KT_FontControl::applyAlignmentMenuItem(const KT_MenuItem* item)
{
    if (!item || (item->id & 0xffff) != kAlignCommand)
        return false;
    const int alignment = (item->id >> 16) - kAlignLeftEntry;
    // Command 5 with another entry number is not an alignment: entry 2 would give -1, and false
    // leaves the item to the caller.
    if (alignment < 0 || alignment > 2)
        return false;
    setFontAlignment(alignment);
    invalidate();
    return true;
}

// The name must not be null. Values go straight into the fields, so no setter override runs and
// nothing is redrawn; an alignment text without a number leaves its field unchanged, yet the
// answer is still true.
bool KT_FontControl::applyFontTextRecord(const char* name, const char* value)
{
    const char* text = value ? value : "";
    if (std::strcmp(name, "labelTextAlignment") == 0)
        std::sscanf(text, "%d", &mFontAlignment);
    else if (std::strcmp(name, "labelTextVAlignment") == 0)
        std::sscanf(text, "%d", &mFontVAlignment);
    else if (std::strcmp(name, "displayTextSize") == 0)
        KT_STD::scanDecimal(text, mFontSize);
    else if (std::strcmp(name, "displayTextVOffset") == 0)
        KT_STD::scanDecimal(text, mFontVOffset);
    else
        return false;
    return true;
}

bool KT_FontControl::performAlignmentEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // The class name in the call switches off virtual dispatch; an override that uses this helper
    // would otherwise call itself without end.
    KT_FontControl::performEditMenu(point, false);
    addAlignmentMenuItems();
    return endEditMenu(ownMenu);
}

bool KT_FontControl::handleAlignmentMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex != 0 && applyAlignmentMenuItem(item))
        return true;
    return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

// The old pointer is invalid after either outcome, so the caller has to store the result, null
// included. The capacity must not be negative, as it is converted to size_t.
char* KT_FontControl::replaceLongText(char* old, int capacity)
{
    try {
        return static_cast<char*>(KT_STD::trackedReplace(old, size_t(capacity), 16, __FILE__, __LINE__));
    } catch (const char*) {
        debugPrint(KT_LogLevel::warning, "%s keeps its short text: no memory for %d bytes", getName(), capacity);
        if (old)
            KT_STD::trackedFree(old, __FILE__, __LINE__);
        return nullptr;
    }
}
