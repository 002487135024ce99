/*
 * Records a colour edit as two full snapshots, one taken by the constructor and one by finish(),
 * and writes either back into the target. finish() must run before redo(), since nothing else
 * fills the second snapshot. With a null target nothing is captured or restored.
 */
#include "KT_Colour_ChangeUndo.h"

#include <cstring>

namespace {

constexpr int kMessageColourChanged = 57;

} // namespace

KT_Colour_ChangeUndo::KT_Colour_ChangeUndo(KT_Colour* target, const char* name)
    : KT_UndoObject(name)
    , mTarget(target)
{
    if (mTarget)
        snapshot(*mTarget, mBefore);
}

// setEditFlags takes the inverse of isMutable() as its second argument, hence the negation here
// and in restore().
void KT_Colour_ChangeUndo::snapshot(const KT_Colour& from, KT_Colour& into)
{
    into.copyFrom(from, false);
    into.setName(from.getName());
    into.setEditFlags(from.isEditable(), !from.isMutable(), false);
    into.isElement = from.isElement;
    into.hue = from.hue;
    into.saturation = from.saturation;
    into.value = from.value;
    into.location = from.location;
}

bool KT_Colour_ChangeUndo::finish()
{
    if (!mTarget)
        return false;
    // The snapshot is taken even when the result is false.
    snapshot(*mTarget, mAfter);
    return !KT_Colour::isSameRGBA(mBefore, mAfter) || std::strcmp(mBefore.getName(), mAfter.getName()) != 0
        || mBefore.isMutable() != mAfter.isMutable() || mBefore.isEditable() != mAfter.isEditable();
}

void KT_Colour_ChangeUndo::restore(const KT_Colour& from)
{
    if (!mTarget)
        return;
    mTarget->copyFrom(from, false);
    mTarget->setName(from.getName());
    // setEditFlags reaches the target's elements too, as a delete set them.
    mTarget->setEditFlags(from.isEditable(), !from.isMutable(), false);
    mTarget->isElement = from.isElement;
    mTarget->hue = from.hue;
    mTarget->saturation = from.saturation;
    mTarget->value = from.value;
    mTarget->location = from.location;
    // Sent last, so receivers that read the target find it completely restored.
    mTarget->sendMessage(0, kMessageColourChanged, 0, mTarget);
}

void KT_Colour_ChangeUndo::undo()
{
    restore(mBefore);
}

void KT_Colour_ChangeUndo::redo()
{
    restore(mAfter);
}
