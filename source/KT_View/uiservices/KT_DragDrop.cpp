/*
 * Keeps one drag's state; mInfoTextUpdated is raised only when the shown text or its argument
 * changes.
 */
#include "KT_DragDrop.h"

namespace KT_DragDrop {

void SessionCore::reset()
{
    mClipboard.clear();
    mState = kIdle;
    // An info without text leaves the flag as it was.
    if (!mInfo.text.empty())
        mInfoTextUpdated = true;
    mInfo = Info {};
}

void SessionCore::beginDrag()
{
    if (KT_Clipboard::Initiator* initiator = mClipboard.getInitiator())
        initiator->writeDragItems(mClipboard);
}

void SessionCore::setInfo(Info info)
{
    if (info.text != mInfo.text || info.argument != mInfo.argument)
        mInfoTextUpdated = true;
    mInfo = std::move(info);
}

} // namespace KT_DragDrop
