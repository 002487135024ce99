/*
 * Groups the stored preferences of a plug-in view into named sections for an on-screen menu, and
 * reads and writes the setup lines that shape it. setProperty sorts each incoming line into
 * grouping rules, look values or the base control's properties; outputProperties writes them back
 * in a form setProperty can read. The grouping rules take effect only when collectPreferences next
 * rebuilds the groups, which setVisible does each time the menu is shown. The groups hold pointers
 * to entries that belong to the preferences store. Some sizes are static, so all menus of this
 * type share them.
 */
#include "KT_View_PreferencesMenu.h"

#include "KT_AudioMan.h"
#include "KT_BuiltinControls.h"
#include "KT_EditorControlSetup.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_PreferencesView.h"
#include "KT_PresetListBase.h"
#include "KT_ViewControlVisit.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

// Static, so a setup line or property edit that reaches one menu changes these sizes for every
// menu of this type.
float KT_View_PreferencesMenu::sHeaderHeight = 15;
float KT_View_PreferencesMenu::sGapYRow = 5;
float KT_View_PreferencesMenu::sGapXColumn = 10;
// Starts at 9 * 1.2 + 5 = 15.8.
float KT_View_PreferencesMenu::sRowPitch = 9 * 1.2f + 5;

namespace {

// The constructor passes the counts 10 and 3 for these two tables by hand, so adding or removing a
// name means changing the count there too. A name has to fit in 32 bytes with its closing zero.
constexpr char kColourNames[][32] = { "Background", "Border", "Text", "BackgroundScrollPane", "BorderScrollPane",
    "ScrollbarBG", "ScrollbarHandle", "HeaderTextColour", "HeaderColour", "PropertyNameColour" };
constexpr char kGraphicNames[][32] = { "ScrollUp", "ScrollDown", "Expand" };

/** Names the preferences menu always hides: they are set elsewhere or mean nothing to a user. */
constexpr const char* kAlwaysHidden[]
    = { "LayerSelector", "KeyControl", "NKS Colour Fit", "NKS Auto Map", "PrefixParamNamesWithModule",
          "ShortModuleName" };

// A null never matches, not even another null, so callers can pass unchecked names.
bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

/** Whether the text begins with one of the list's texts. */
bool beginsWithAny(const char* text, const std::vector<std::string>& list)
{
    // The test is a case-sensitive prefix match and null counts as an empty text. An entry "Theme"
    // therefore also matches "Theme Colour", but not "theme".
    const std::string_view t = text ? text : "";
    return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return t.starts_with(s); });
}

// The length counts bytes; a shorter text comes back unchanged.
std::string cut(const std::string& text, size_t length) { return text.substr(0, std::min(text.size(), length)); }

/** A whole number at the start of the text (blanks before it allowed), within int; false otherwise. */
bool readInt(const char* text, int32_t& out)
{
    if (!text)
        return false;
    // strtol sets errno on overflow but never clears it, so it has to be zeroed first or an old
    // ERANGE would refuse a good number. An end still at the start means no digits were found. The
    // explicit int32 limits matter where long has 64 bits. Text after the number is ignored:
    // "12px" gives 12.
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

/** A finite number at the start of the text; false otherwise (overflow, "inf" and "nan" included). */
bool readFloat(const char* text, float& out)
{
    if (!text)
        return false;
    // The number goes into a local first, so the caller's value is untouched when the text is
    // refused.
    float v = 0;
    if (KT_STD::readDecimal(text, v) == 0 || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Groups

KT_View_PreferencesMenu::PreferencesMenuGroup::PreferencesMenuGroup(const std::string& name)
    : name(cut(name, kNameLength))
{
}

void KT_View_PreferencesMenu::PreferencesMenuGroup::addMember(const std::string& member)
{
    // Duplicates are kept on purpose of the count: a type added twice makes countMember return 2,
    // and collectPreferences then lists its entries twice in this group.
    members.push_back(cut(member, kNameLength));
}

int KT_View_PreferencesMenu::PreferencesMenuGroup::countMember(const char* type) const
{
    return static_cast<int>(std::count(members.begin(), members.end(), type ? type : ""));
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

KT_View_PreferencesMenu::KT_View_PreferencesMenu(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    setDefaultName(kTypeName);
    mCreator = &KT_EditorControlSetup::create<KT_View_PreferencesMenu>;
    KT_ControlClassDescriptor d;
    d.numColours = 10;
    d.colourNames = kColourNames;
    d.numGraphics = 3;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
    // The pane sits one unit inside the bounds with a fixed width of 200: bounds at (10, 20) with
    // height 300 give a pane at (11, 21) with height 298. The control's own width is then set to
    // 217 whatever width was passed in.
    mPane = { mBounds.x + 1, mBounds.y + 1, 200, mBounds.h - 2 };
    mBounds.w = 217;
}

KT_View_PreferencesMenu::~KT_View_PreferencesMenu() = default;

void KT_View_PreferencesMenu::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_PreferencesMenu>,
        int(sizeof(KT_View_PreferencesMenu)), 430, 12, 0x1100, 1);
}

void KT_View_PreferencesMenu::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // A redraw request ends here and is not passed to the base class; all other messages are.
    if (message == kMessageRedraw) {
        invalidate();
        return;
    }
    KT_FontControl::receiveMessage(sender, message, value, data);
}

// ---------------------------------------------------------------------------------------------------------------
// Properties and setup lines

int KT_View_PreferencesMenu::getProperties(KT_View_Property* records, int capacity)
{
    // The base class fills the first records and this class appends its own behind them. The 22
    // has to equal the number of add calls below, because add does not check the capacity itself.
    // With too little room none of the 22 is written and only the base count is returned.
    const int base = KT_FontControl::getProperties(records, capacity);
    if (!records || capacity < base + 22)
        return base;
    using P = KT_View_Property;
    // The records point at the live fields, so a write through a record changes the menu directly.
    // The records for headerHeight, gapYRow and gapXColumn point at the shared statics.
    KT_View_Property* r = records + base;
    int i = 0;
    auto add = [&](const char* name, P::Kind kind, void* value, float minimum, float maximum, float fallback,
                   float step = 1) {
        r[i] = P::make(name, kind, value, minimum, maximum, fallback);
        r[i].step = step;
        ++i;
    };
    add("headerWidth", P::kFloat, &mHeaderWidth, 1, 400, 200);
    add("headerFontSize", P::kFloat, &mHeaderFontSize, 10, 50, 10);
    add("headerHeight", P::kFloat, &sHeaderHeight, 10, 70, 10);
    add("padding", P::kInt, &mPadding, 1, 30, 1);
    add("headerTextVOffset", P::kInt, &mHeaderTextVOffset, -30, 30, 0);
    add("nameTextAlignment", P::kInt, &mNameTextAlignment, 0, 2, 1);
    add("headerTextAlignment", P::kInt, &mHeaderTextAlignment, 0, 2, 1);
    add("valueTextAlignment", P::kInt, &mValueTextAlignment, 0, 2, 1);
    add("gapYRow", P::kFloat, &sGapYRow, 1, 50, 10);
    add("gapXColumn", P::kFloat, &sGapXColumn, 1, 100, 10);
    add("rowHeightFactor", P::kFloat, &mRowHeightFactor, 1, 10, 1.2f, 0.1f);
    add("propertyNameOffsetX", P::kFloat, &mPropertyNameOffsetX, 1, 300, 100);
    add("valueWidth", P::kFloat, &mValueWidth, 1, 300, 100);
    add("propertyNameWidth", P::kFloat, &mPropertyNameWidth, 1, 300, 100);
    add("scrollbarOffsetX", P::kFloat, &mScrollbarOffsetX, 1, 100, 10);
    add("scrollbarWidth", P::kFloat, &mScrollbarWidth, 1, 100, 15);
    add("expandButtonSizeFactor", P::kFloat, &mExpandButtonSizeFactor, 0.1f, 1.0f, 0.8f, 0.1f);
    add("scrollSpeed", P::kFloat, &mScrollSpeed, 1, 100, 1);
    add("showExpandButton", P::kBool, &mShowExpandButtons, 0, 1, 0);
    add("HLUnderscoreLength", P::kFloat, &mUnderscoreLength, 0, 300, 0);
    add("HLUnderscoreOffsetY", P::kFloat, &mUnderscoreOffsetY, -50, 50, 0);
    add("HLUnderscoreWidth", P::kFloat, &mUnderscoreWidth, 1, 10, 2, 0.1f);
    return base + i;
}

void KT_View_PreferencesMenu::copySettingsTo(KT_ViewControl* target)
{
    // Only the display text size is carried over; a target of another type, or null, is left
    // alone.
    if (auto* other = dynamic_cast<KT_View_PreferencesMenu*>(target))
        other->mDisplayTextSize = mDisplayTextSize;
}

void KT_View_PreferencesMenu::outputProperties(std::FILE* file)
{
    KT_FontControl::outputProperties(file);
    if (!file)
        return;
    // The integer lines are written whatever their value, unlike the floats further down.
    const char* me = getName();
    const std::pair<const char*, int32_t> integers[] = { { "nameTextAlignment", mNameTextAlignment },
        { "headerTextAlignment", mHeaderTextAlignment }, { "valueTextAlignment", mValueTextAlignment },
        { "padding", mPadding }, { "headerTextVOffset", mHeaderTextVOffset },
        { "showExpandButtons", mShowExpandButtons ? 1 : 0 } };
    for (const auto& [name, value] : integers)
        std::fprintf(file, "\nPROPERTY control='%s' name='%s' id='0' value='%d'", me, name, value);
    // These six start away from their table defaults, so the table's writer leaves a value equal to the
    // default out and a reload would bring the start value back: such a value is written here instead.
    const std::pair<const char*, float> floats[] = { { "headerHeight", sHeaderHeight }, { "gapYRow", sGapYRow },
        { "propertyNameOffsetX", mPropertyNameOffsetX }, { "scrollbarOffsetX", mScrollbarOffsetX },
        { "expandButtonSizeFactor", mExpandButtonSizeFactor }, { "scrollSpeed", mScrollSpeed } };
    // The table is fetched again to compare with the defaults it really holds. For example,
    // headerHeight starts at 15 and has the table default 10: set to 10, it is written here, while
    // 12 differs from the default and is left to the table's writer.
    KT_View_Property records[KT_View_Property::kTableSize];
    const int count = getProperties(records, KT_View_Property::kTableSize);
    for (const auto& [name, value] : floats) {
        for (int i = 0; i < count; ++i)
            if (same(records[i].name, name) && value == records[i].defaultValue)
                std::fprintf(file, "\nPROPERTY control='%s' name='%s' id='0' value='%s'", me, name,
                    KT_STD::DecimalText(value, 2).c_str());
    }
    // One line per membership, in the "member->group" form that setGroupingLine splits. Writing in
    // stored order keeps the order of the groups after a reload, and a member listed twice is
    // written twice. A group is only saved through its members.
    for (const PreferencesMenuGroup& g : mDefinitions)
        for (const std::string& member : g.members)
            std::fprintf(file, "\nPROPERTY control='%s' name='AddToGroup' id='0' value='%s->%s'", me, member.c_str(),
                g.name.c_str());
    for (const PreferenceDisplayName& n : mPreferenceNames)
        std::fprintf(file, "\nPROPERTY control='%s' name='PreferenceDisplayName' id='0' value='%s->%s'", me,
            n.name.c_str(), n.display.c_str());
    for (const ValueDisplayName& n : mValueNames)
        std::fprintf(file, "\nPROPERTY control='%s' name='ValueDisplayName' id='0' value='%s:%s->%s'", me,
            n.name.c_str(), n.value.c_str(), n.display.c_str());
    for (const std::string& text : mGroupIgnore)
        std::fprintf(file, "\nPROPERTY control='%s' name='AddToGroupIgnoreList' id='0' value='%s'", me, text.c_str());
    for (const std::string& text : mPreferenceIgnore)
        std::fprintf(file, "\nPROPERTY control='%s' name='AddToPreferenceIgnoreList' id='0' value='%s'", me,
            text.c_str());
}

// Grouping lines are tried first and return early, since they change only the rules and not the
// groups on show. Every other line, including one passed on to the base class, is followed by a
// new layout and a redraw.
void KT_View_PreferencesMenu::setProperty(const char* name, int id, const char* value)
{
    if (!name)
        return;
    if (setGroupingLine(name, value ? value : ""))
        return;
    if (!setLookValue(name, value))
        KT_FontControl::setProperty(name, id, value);
    updateLayout();
    invalidate();
}

// Returns true when the name belongs to this class, even if its value was refused, and false only
// for a name it does not know. setProperty relies on this to decide whether the base class gets
// the line.
bool KT_View_PreferencesMenu::setLookValue(const char* name, const char* value)
{
    struct IntLine {
        const char* name;
        int32_t* field;
        bool alignment;
    };
    const IntLine ints[] = { { "displayTextAlignment", &mFontAlignment, true },
        { "displayTextVAlignment", &mFontVAlignment, true }, { "nameTextAlignment", &mNameTextAlignment, true },
        { "headerTextAlignment", &mHeaderTextAlignment, true }, { "valueTextAlignment", &mValueTextAlignment, true },
        { "padding", &mPadding, false }, { "headerTextVOffset", &mHeaderTextVOffset, false } };
    const std::pair<const char*, float*> floats[] = { { "displayTextSize", &mDisplayTextSize },
        { "headerFontSize", &mHeaderFontSize }, { "headerHeight", &sHeaderHeight }, { "gapYRow", &sGapYRow },
        { "gapXColumn", &sGapXColumn }, { "scrollbarOffsetX", &mScrollbarOffsetX },
        { "propertyNameOffsetX", &mPropertyNameOffsetX }, { "rowHeightFactor", &mRowHeightFactor },
        { "headerWidth", &mHeaderWidth }, { "valueWidth", &mValueWidth }, { "propertyNameWidth", &mPropertyNameWidth },
        { "scrollSpeed", &mScrollSpeed }, { "expandButtonSizeFactor", &mExpandButtonSizeFactor },
        { "scrollbarWidth", &mScrollbarWidth }, { "HLUnderscoreLength", &mUnderscoreLength },
        { "HLUnderscoreWidth", &mUnderscoreWidth }, { "HLUnderscoreOffsetY", &mUnderscoreOffsetY } };
    // Read here rather than by the table's scanner, which would take an out-of-range or infinite number.
    auto refuse = [&] {
        // Answering true marks the line as handled, so a bad value is logged, the old one stays
        // and the base class never sees the line.
        debugPrint("KT_View_PreferencesMenu::setProperty %s: not a usable number, will ignore: %s", name,
            value ? value : "");
        return true;
    };
    for (const IntLine& line : ints) {
        if (!same(name, line.name))
            continue;
        // Alignment values above 2 are lowered to 2, while the other integers are stored as read:
        // 7 becomes 2 for nameTextAlignment but stays 7 for padding.
        int32_t v = 0;
        if (!readInt(value, v))
            return refuse();
        *line.field = line.alignment ? std::min(v, 2) : v;
        return true;
    }
    // Any number but 0 switches the buttons on. A word such as "true" has no digits and is
    // refused.
    if (same(name, "showExpandButtons")) {
        int32_t v = 0;
        if (!readInt(value, v))
            return refuse();
        mShowExpandButtons = v != 0;
        return true;
    }
    for (const auto& [lineName, field] : floats) {
        if (!same(name, lineName))
            continue;
        float v = 0;
        if (!readFloat(value, v))
            return refuse();
        *field = v;
        return true;
    }
    return false;
}

// Returns true for every line of the five grouping kinds, including malformed ones, which are
// logged and dropped, so that they do not go on to the look values or the base class. The value
// must not be null; setProperty replaces null with an empty text.
bool KT_View_PreferencesMenu::setGroupingLine(const char* name, const char* value)
{
    const bool group = same(name, "AddToGroup"), display = same(name, "PreferenceDisplayName"),
               valueName = same(name, "ValueDisplayName");
    if (same(name, "AddToGroupIgnoreList") || same(name, "AddToPreferenceIgnoreList")) {
        addUnique(same(name, "AddToGroupIgnoreList") ? mGroupIgnore : mPreferenceIgnore, value);
        return true;
    }
    if (!group && !display && !valueName)
        return false;
    const std::string text = value;
    if (text.find("->") == std::string::npos) {
        debugPrint("KT_View_PreferencesMenu::setProperty no delimiter '->' found, will ignore: %s", value);
        return true;
    }
    // The form is "name:value->display", and the arrow is searched for only after the first colon.
    // For "Size:2->Big" the colon is at 4 and the arrow at 6, giving "Size", "2" and "Big".
    // "a->b:c" passes the check above but has no arrow after its colon, so it is refused here.
    if (valueName) {
        const size_t colon = text.find(':');
        const size_t arrow = colon == std::string::npos ? colon : text.find("->", colon + 1);
        if (colon == std::string::npos) {
            debugPrint("KT_View_PreferencesMenu::setProperty no delimiter ':' found, will ignore: %s", value);
            return true;
        }
        if (arrow == std::string::npos) {
            debugPrint("KT_View_PreferencesMenu::setProperty no delimiter '->' found, will ignore: %s", value);
            return true;
        }
        setValueDisplayName(cut(text.substr(0, colon), kPartLength),
            cut(text.substr(colon + 1, arrow - colon - 1), kPartLength), cut(text.substr(arrow + 2), kPartLength));
        return true;
    }
    // The split is at the first arrow, so later ones stay in the second part: "A->B->C" gives "A"
    // and "B->C".
    const size_t arrow = text.find("->");
    const std::string first = cut(text.substr(0, arrow), kPartLength);
    const std::string second = cut(text.substr(arrow + 2), kPartLength);
    if (display) {
        setPreferenceDisplayName(first, second);
        return true;
    }
    // A known group gains a member; a new name is appended below. Groups thus keep the order in
    // which they were first named, which is also the order collectPreferences lays them out in.
    for (PreferencesMenuGroup& g : mDefinitions) {
        if (g.name == second) {
            g.addMember(first);
            return true;
        }
    }
    mDefinitions.emplace_back(second);
    mDefinitions.back().addMember(first);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Entry model

bool KT_View_PreferencesMenu::isInGroupIgnoreList(const char* text) const { return beginsWithAny(text, mGroupIgnore); }

bool KT_View_PreferencesMenu::isInPreferenceIgnoreList(const char* text) const
{
    return beginsWithAny(text, mPreferenceIgnore);
}

void KT_View_PreferencesMenu::setPreferenceDisplayName(const std::string& name, const std::string& display)
{
    // A repeated name replaces the earlier display text instead of adding a second rule, so the
    // last line read wins.
    for (PreferenceDisplayName& n : mPreferenceNames) {
        if (n.name == name) {
            n.display = cut(display, kPartLength);
            return;
        }
    }
    mPreferenceNames.push_back({ cut(name, kPartLength), cut(display, kPartLength) });
}

void KT_View_PreferencesMenu::setValueDisplayName(const std::string& name, const std::string& value,
    const std::string& display)
{
    // Name and value together form the key, so one preference can have a rule for each of its
    // values.
    for (ValueDisplayName& n : mValueNames) {
        if (n.name == name && n.value == value) {
            n.display = cut(display, kPartLength);
            return;
        }
    }
    mValueNames.push_back({ cut(name, kPartLength), cut(value, kPartLength), cut(display, kPartLength) });
}

void KT_View_PreferencesMenu::addUnique(std::vector<std::string>& list, const std::string& text)
{
    // Keeps the order of first insertion. collectPreferences adds the same names on every rebuild,
    // and without this check the lists would grow each time the menu is shown.
    if (std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

std::string KT_View_PreferencesMenu::shownValue(const char* property, const char* option) const
{
    std::string shown = option ? option : "";
    // Rules are compared with the original text, so one replacement is never fed into another. The
    // "All" rules run first and the property's own rules second, so the specific one wins: with
    // "All:1->On" and "Theme:1->Dark", option "1" shows as "Dark" for Theme and "On" elsewhere.
    // With no matching rule the option itself is shown.
    const std::string original = shown;
    for (const char* owner : { "All", property })
        for (const ValueDisplayName& n : mValueNames)
            if (same(n.name.c_str(), owner) && n.value == original)
                shown = n.display;
    return shown;
}

// Rebuilds mGroups from nothing, so it can be called repeatedly. The current entry and the hit
// cells are reset along with the old groups so that nothing from the previous build stays selected
// or clickable.
void KT_View_PreferencesMenu::collectPreferences()
{
    mGroups.clear();
    mCurrentEntry = nullptr;
    mHitCells.clear();
    // The configured groups come first, with their members copied so that countMember works on
    // them below. Such a group stays in the list even if no preference lands in it.
    for (const PreferencesMenuGroup& definition : mDefinitions) {
        mGroups.emplace_back(definition.name);
        mGroups.back().members = definition.members;
    }
    // Names added here and below stay in mPreferenceIgnore after the rebuild, so outputProperties
    // writes them out as ignore lines, and a name hidden under one of the conditions below remains
    // hidden once added.
    for (const char* name : kAlwaysHidden)
        addUnique(mPreferenceIgnore, name);
    if (!same(kEngineHeaderName, "Vessa_AudioMan.h"))
        addUnique(mPreferenceIgnore, "Auto Tag Features");
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (KT_AudioMan* engine = vi ? vi->getAudioMan() : nullptr; engine && engine->threadPoolExecutor)
        addUnique(mPreferenceIgnore, "Number Of Threads");
    // The preset browser shows its own preferences.
    std::vector<KT_PreferenceDeclaration> browser;
    KT_PresetManager::getInstance().appendPreferenceDescriptions(browser);
    // strnlen stops at the end of the array, so a name that fills it without a closing zero is
    // still read within bounds.
    for (const KT_PreferenceDeclaration& d : browser)
        addUnique(mPreferenceIgnore, std::string(d.name, strnlen(d.name, sizeof d.name)));

    // Without a view or a store the loop does not run and only the configured groups remain, all
    // empty.
    KT_PreferencesView* store = mView ? mView->getPreferencesView() : nullptr;
    for (KT_PreferenceEntry* e = store ? store->getStoredPreferences() : nullptr; e; e = e->nextEntry()) {
        // The group list is tested against the entry's type and the preference list against its
        // key. Both are prefix tests.
        if (isInGroupIgnoreList(e->type) || isInPreferenceIgnoreList(e->key))
            continue;
        if (e->options.empty()) {
            debugPrint("preference %s for control %s will not be shown in menu because there are no values defined",
                e->key, e->type);
            continue;
        }
        // The display name is written into the store's own entry, not into a copy. An entry
        // without a rule keeps the name it already has.
        for (const PreferenceDisplayName& n : mPreferenceNames) {
            if (same(n.name.c_str(), e->key)) {
                e->displayName = n.display;
                break;
            }
        }
        // An entry goes into every group that lists its type, once per listing. If one group lists
        // the type twice and another once, the entry appears three times in all.
        bool taken = false;
        for (PreferencesMenuGroup& g : mGroups) {
            for (int n = g.countMember(e->type); n > 0; --n) {
                g.entries.push_back(e);
                taken = true;
            }
        }
        // A type that no group lists gets a group of its own, named after it. Adding the type as a
        // member lets the next entry of that type find this group through countMember instead of
        // opening another.
        if (!taken) {
            mGroups.emplace_back(e->type);
            mGroups.back().addMember(e->type);
            mGroups.back().entries.push_back(e);
        }
    }
    // Sorting goes by the text the user sees, with the key standing in for an empty display name,
    // so it has to come after the display names are applied. The comparison is by character code,
    // which puts "Zoom" before "alpha"; entries with equal names keep the store's order.
    auto shownName = [](const KT_PreferenceEntry* e) { return e->displayName.empty() ? std::string(e->key) : e->displayName; };
    for (PreferencesMenuGroup& g : mGroups)
        std::stable_sort(g.entries.begin(), g.entries.end(),
            [&](const KT_PreferenceEntry* a, const KT_PreferenceEntry* b) { return shownName(a) < shownName(b); });
}

void KT_View_PreferencesMenu::setVisible(bool visible, int layers, bool withSiblings)
{
    KT_FontControl::setVisible(visible, layers, withSiblings);
    // The groups are rebuilt only on showing, which is when changed rules and preferences are
    // picked up. The layout follows the rebuild so that it works from the new groups rather than
    // the old ones.
    if (visible) {
        collectPreferences();
        updateLayout();
    }
    // Runs on both showing and hiding, with mOverlayMemory kept in the menu between the two calls;
    // without a view it is skipped.
    if (mView)
        hideOverlayPanes(mOverlayMemory, visible, mView);
    invalidate();
}
