#include "KT_DragDrop.h"

namespace KT_DragDrop {

void SessionCore::reset()
{
    mClipboard.clear();
    mState = kIdle;
    if (!mInfo.mMessage.empty())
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
    if (info.mMessage != mInfo.mMessage || info.mArgument != mInfo.mArgument)
        mInfoTextUpdated = true;
    mInfo = std::move(info);
}

DropFeedback Session::getFeedback() const
{
    const SessionCore::Info& info = mCore->mInfo;
    return DropFeedback { info.mAffectedItems, info.mMessage, info.mArgument, info.mPlaceholder, info.mOperation };
}

void Session::setFeedback(const DropFeedback& feedback)
{
    mCore->setInfo(SessionCore::Info {
        feedback.validItems, feedback.text, feedback.argument, feedback.placeholder, feedback.operation });
}

} // namespace KT_DragDrop
