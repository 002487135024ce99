/*
 * Carries one drag from its source to the drop targets through a shared SessionCore. The source's
 * initiator fills the clipboard and its allowed operations, a receiver's feedback is stored beside
 * them, and Session reads and changes that same core. Choosing an operation depends on the mask
 * set at the start of the drag, and the display text is built from the feedback stored last.
 */
#include "KT_DragDrop.h"

#include "KT_FileMessages.h"

#include <fmt/args.h>
#include <fmt/format.h>

namespace KT_DragDrop {

void SessionCore::reset()
{
    mClipboard.clear();
    mState = kIdle;
    // Tested before mInfo is replaced below, since the old text is gone afterwards.
    if (!mInfo.text.empty())
        mInfoTextUpdated = true;
    mInfo = Info {};
}

void SessionCore::beginDrag()
{
    if (KT_Clipboard::Initiator* initiator = mClipboard.getInitiator()) {
        initiator->writeItems(&mClipboard);
        // This mask limits every later selectOperation call.
        mClipboard.setOperations(initiator->getAllowedOperations());
    }
}

void SessionCore::setInfo(Info info)
{
    if (info.text != mInfo.text || (!info.text.empty() && info.argument != mInfo.argument))
        mInfoTextUpdated = true;
    mInfo = std::move(info);
}

// Walks a preference list and takes the first allowed operation; generic stays only if none of the
// four listed is allowed. With move and copy both allowed (6) and moveIsDefault, no modifier gives
// move (2) and Option gives copy (4).
int Session::selectOperation(DropFeedback& feedback, int offered, bool moveIsDefault)
{
    const int allowed = offered & mCore->mClipboard.getOperations();
    const int flags = getModifierFlags();
    const bool preferCopy = moveIsDefault ? (flags & kModifierOption) != 0 : (flags & kModifierCommand) == 0;
    static constexpr int kCopyFirst[] = { kOperationCopy, kOperationMove, kOperationPrivateA, kOperationPrivateB };
    static constexpr int kMoveFirst[] = { kOperationMove, kOperationCopy, kOperationPrivateB, kOperationPrivateA };
    int chosen = (allowed & kOperationGeneric) ? kOperationGeneric : kOperationNone;
    for (int operation : preferCopy ? kCopyFirst : kMoveFirst)
        if (allowed & operation) {
            chosen = operation;
            break;
        }
    feedback.operation = chosen;
    mCore->mInfo.operation = chosen;
    return chosen;
}

void Session::clearFeedback()
{
    DropFeedback& info = mCore->mInfo;
    if (!info.text.empty())
        mCore->mInfoTextUpdated = true;
    info.validItems = 0;
    info.operation = kOperationNone;
    info.text = "Not Allowed";
    info.argument.clear();
}

int Session::resetFeedbackOnExit()
{
    DropFeedback& info = mCore->mInfo;
    if (!info.text.empty())
        mCore->mInfoTextUpdated = true;
    info.operation = kOperationNone;
    info.text.clear();
    info.argument.clear();
    info.validItems = static_cast<int>(mCore->mClipboard.getItems().size());
    return info.validItems;
}

std::string Session::getString()
{
    const DropFeedback& info = mCore->mInfo;
    if (!info.argumentName.empty()) {
        try {
            fmt::dynamic_format_arg_store<fmt::format_context> args;
            args.push_back(fmt::arg(info.argumentName.c_str(), info.argument));
            return fmt::vformat(info.text, args);
        } catch (const fmt::format_error& e) {
            // A translation with a stray brace is shown as it stands.
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: drop feedback '{}' could not be formatted: {}", info.text, e.what());
            return info.text;
        }
    }
    // Only the first "%1" is replaced: "Add %1" with "a.wav" gives "Add a.wav".
    std::string text = info.text;
    const size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, info.argument);
    return text;
}

} // namespace KT_DragDrop
