/*
 * Implements cursor handles over a heap record that is absent for a null cursor, which the getters
 * answer with empty or zero values. The setters never edit a record; they build a new cursor from
 * the old values and move it in.
 */
#include "KT_Cursor.h"

#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_ViewControl.h"

#include <set>

namespace {
// Indexed by system cursor number, not by registration order: the second entry of
// kRegistrationOrder is 4, "NotAllowed".
const char* const kShortNames[KT_Cursor::kNumSystemCursors] = { "Arrow", "DragMove", "DragCopy", "DragLink",
    "NotAllowed", "ResizeLeftRight", "ResizeUpDown", "PointingHand", "Crosshair", "ContextualMenu", "ClosedHand",
    "OpenHand" };

// The loop follows siblings and the recursion follows children, so siblings after the starting
// control are collected too.
void collect(KT_ViewControl* control, std::set<std::string>& names)
{
    for (KT_ViewControl* c = control; c; c = c->nextControl()) {
        if (auto* user = dynamic_cast<KT_CursorProtocol*>(c))
            for (const std::string& name : user->getCursorNames())
                names.insert(name);
        collect(c->firstChildControl(), names);
    }
}
} // namespace

// Without a graphic the record is still made: the cursor keeps its name and isNull() stays false.
KT_Cursor::KT_Cursor(const std::string& name, KT_Graphic* graphic, vec2 hotspot, vec2 size, bool hasSize)
    : mImpl(std::make_unique<Impl>())
{
    mImpl->graphic = graphic;
    mImpl->name = name;
    mImpl->hotspot = hotspot;
    mImpl->size = size;
    mImpl->hasSize = hasSize;
    if (!graphic)
        debugPrint(KT_LogLevel::error, "ERROR(Cursor::Impl): Could not create Cursor without graphic.");
}

KT_Cursor::~KT_Cursor() = default;

KT_Cursor KT_Cursor::createSystemCursor(int index)
{
    KT_Cursor cursor;
    cursor.mImpl = std::make_unique<Impl>();
    cursor.mImpl->name = "System.";
    // A negative index also leaves the bare "System." name.
    if (index >= 0 && index < kNumSystemCursors)
        cursor.mImpl->name += kShortNames[index];
    cursor.mImpl->system = true;
    return cursor;
}

const std::string& KT_Cursor::defaultName()
{
    static const std::string name = "System.Arrow";
    return name;
}

// Compares names only, so a custom cursor named "System.Arrow" counts as default as well.
bool KT_Cursor::isDefault() const
{
    return mImpl && mImpl->name == defaultName();
}

const std::string& KT_Cursor::getName() const
{
    static const std::string empty;
    return mImpl ? mImpl->name : empty;
}

KT_Graphic* KT_Cursor::getGraphic() const
{
    return mImpl ? mImpl->graphic : nullptr;
}

vec2 KT_Cursor::getHotspot() const
{
    return mImpl ? mImpl->hotspot : vec2 { 0, 0 };
}

// The size is returned even when hasSize comes back false, so check the flag before using it.
vec2 KT_Cursor::getExplicitSize(bool& hasSize) const
{
    hasSize = mImpl && mImpl->hasSize;
    return mImpl ? mImpl->size : vec2 { 0, 0 };
}

vec2 KT_Cursor::getSize() const
{
    if (mImpl && mImpl->hasSize)
        return mImpl->size;
    if (KT_Graphic* graphic = getGraphic())
        return { graphic->getWidth(), graphic->getHeight() };
    return { 0, 0 };
}

bool KT_Cursor::isSystemCursor() const
{
    return mImpl && mImpl->system;
}

void KT_Cursor::setHotspot(vec2 hotspot)
{
    // The new cursor copies the name before the move assignment frees the old record. Requiring a
    // graphic keeps the constructor from logging its error.
    if (mImpl && !mImpl->system && mImpl->graphic)
        *this = KT_Cursor(mImpl->name, mImpl->graphic, hotspot, mImpl->size, mImpl->hasSize);
}

// Unlike setHotspot(), this works on a cursor that has no graphic yet; passing null logs the
// constructor's error.
void KT_Cursor::setGraphic(KT_Graphic* graphic)
{
    if (mImpl && !mImpl->system)
        *this = KT_Cursor(mImpl->name, graphic, mImpl->hotspot, mImpl->size, mImpl->hasSize);
}

void KT_Cursor::setSize(vec2 size, bool hasSize)
{
    if (mImpl && !mImpl->system)
        *this = KT_Cursor(mImpl->name, mImpl->graphic, mImpl->hotspot, size, hasSize);
}

void KT_Cursor::outputSetup(std::FILE* file) const
{
    // System cursors have no graphic and therefore write no line. A graphic also proves that mImpl
    // is set, so it is used unchecked below.
    KT_Graphic* graphic = getGraphic();
    if (!file || !graphic)
        return;
    const vec2 hotspot = getHotspot();
    if (mImpl->hasSize)
        std::fprintf(file, "CURSOR name='%s' graphic='%s' hotspot='%s, %s' size='%s, %s'\n",
            mImpl->name.c_str(), graphic->getName(), KT_STD::DecimalText(hotspot.x, 2).c_str(),
            KT_STD::DecimalText(hotspot.y, 2).c_str(), KT_STD::DecimalText(mImpl->size.x, 2).c_str(),
            KT_STD::DecimalText(mImpl->size.y, 2).c_str());
    else
        std::fprintf(file, "CURSOR name='%s' graphic='%s' hotspot='%s, %s'\n", mImpl->name.c_str(),
            graphic->getName(), KT_STD::DecimalText(hotspot.x, 2).c_str(),
            KT_STD::DecimalText(hotspot.y, 2).c_str());
}

std::vector<std::string> KT_Cursor::collectCursorNames(KT_ViewControl* root)
{
    // The set does the sorting and merging: "Hand", "Arrow", "Hand" comes out as "Arrow", "Hand".
    std::set<std::string> names;
    collect(root, names);
    return { names.begin(), names.end() };
}
