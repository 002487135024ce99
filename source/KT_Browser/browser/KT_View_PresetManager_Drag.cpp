// The folder pane in drag and drop: source of folder drags, producer of the
// dragged folder's promised content, and drop target for presets and folders.

#include "KT_View_PresetManager.h"

#include "KT_ViewMan.h"
#include "ModulePresetList.h"
#include "PresetFolder.h"

#include <algorithm>

// Carries folder drags from both ends. On the source side, a press on a draggable folder fixes
// dragKind and dragPath, and the clipboard item, the allowed operations and the promised file are
// made from these and from the pressed folder. Both fields are set before the session begins,
// because the callbacks that serve it read them. On the target side, dragUpdated either scrolls
// near an edge or asks the folder under the pointer for an operation, and handleDrop works out
// that folder afresh from the drop position.
bool KT_View_PresetManager::startFolderDrag(vec2 point, int modifiers)
{
    PresetFolder* folder = getPressedFolder();
    if (!folder || !folder->canStartDrag(modifiers))
        return false;
    const int m = modifiers & (kModShift | kModCommand);
    // Other modifiers are masked out first, so Shift with Option still gives 1. Shift with Command
    // gives 2, and Command alone or no key gives 0.
    dragKind = m == kModShift ? 1 : m == (kModShift | kModCommand) ? 2 : 0;
    stepTime = clock();
    // The promise is made from the folder that was dragged, whichever row is clicked afterwards.
    dragPath = pathOf(folder);
    if (mView)
        mView->beginDragSession(this, point);
    return true;
}

int KT_View_PresetManager::getAllowedOperations()
{
    PresetFolder* folder = getPressedFolder();
    // The mask depends on the kind fixed when the drag began. With no pressed folder the answer
    // falls back to plain copy.
    return folder ? folder->getDragOperationMask(dragKind) : KT_Clipboard::kOperationCopy;
}

// The folder writes the item itself; the pane then attaches the screen position of the folder's
// row to it.
void KT_View_PresetManager::writeItems(KT_Clipboard::Clipboard* clipboard)
{
    PresetFolder* folder = getPressedFolder();
    if (!clipboard || !folder)
        return;
    folder->addClipboardItem(*clipboard, this, dragKind);
    // The position belongs to the item just added, so it is attached only when that is the sole
    // item. This also guarantees that front() below has an item to return.
    if (clipboard->getItems().size() != 1)
        return;
    const auto rows = list ? list->getFolderRows(false) : std::vector<ModulePresetList::FolderRow> {};
    int depth = 0;
    // A folder without a row of its own keeps this index, one past the last row, and depth 0.
    int index = int(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].folder == folder) {
            depth = rows[i].depth;
            index = int(i);
            break;
        }
    // Rows scrolled out of view are pulled to the nearest edge. With firstRow 10 and visibleRows
    // 8, index 13 gives 3, index 4 gives 0 and index 40 gives 8. The inner max keeps the upper
    // bound from falling below 0, which std::clamp does not allow.
    const int r = std::clamp(index - firstRow, 0, std::max(0, visibleRows));
    vec2 position { mBounds.x + float(depth) * rowIndent + textDistance, mBounds.y + float(r) * lineHeight + 8 };
    if (mView)
        position = mView->localToGlobal(position);
    // The clipboard hands out its items read-only; the item was written just now by this pane.
    auto& item = const_cast<KT_Clipboard::Item&>(clipboard->getItems().front());
    item.setUserData(KT_Clipboard::kUD_PathItemPosition, std::vector<float> { position.x, position.y });
}

std::string KT_View_PresetManager::getDragModuleName() { return list ? list->getShortName() : std::string(); }

// Returns a default label unless the item's first entry is a file that leads to a folder of this
// list. Later entries are not looked at.
KT_View_PresetManager::DragLabel KT_View_PresetManager::describeDragLabel(const KT_Clipboard::Item& item)
{
    DragLabel label;
    if (item.getEntries().empty() || !list || !list->getRootFolder())
        return label;
    const KT_Clipboard::Item::Entry& entry = item.getEntries().front();
    if (entry.kind != KT_Clipboard::kFileKind)
        return label;
    PresetFolder* folder = nullptr;
    // A promised entry has no path to look up yet, so the pressed folder stands for it. An entry
    // with a real path is searched in the tree, and an entry holding some other value leaves
    // folder null.
    if (entry.promised)
        folder = getPressedFolder();
    else if (const auto* path = boost::get<KT_Clipboard::Path>(&entry.value))
        folder = list->getRootFolder()->findFSPathInPresets(path->string());
    if (!folder)
        return label;
    label.width = mBounds.w - 16;
    label.height = lineHeight;
    label.iconRect = { 0, 2.5f, lineHeight - 2, lineHeight - 2 };
    label.icon = entry.type == KT_Clipboard::kFolderPacked ? nullptr : folder->getIcon(mView, true);
    label.textRect = { textDistance, textVOffset, 0, lineHeight };
    label.text = folder->getDisplayName();
    label.textSize = textSize;
    label.textVOffset = textVOffset;
    return label;
}

KT_Clipboard::Initiator::DragLabelStyle KT_View_PresetManager::getDragLabelStyle(const KT_Clipboard::Item& item,
                                                                                 float, float)
{
    const DragLabel label = describeDragLabel(item);
    DragLabelStyle style;
    style.graphic = label.icon;
    style.imageWidth = label.width;
    style.imageHeight = label.height;
    style.label = label.text;
    // A size of 0 leaves the style's own font size in place.
    if (label.textSize > 0)
        style.fontSize = label.textSize;
    return style;
}

void KT_View_PresetManager::handleDragSessionEnded(const std::vector<std::string>&, int how)
{
    if (how == 0 && list)
        list->handleDragSessionEnded();
}

// Produces the promised content on demand in the given folder. The path stored at the start of the
// drag takes precedence over the pressed row, which serves only when no drag path was stored.
std::optional<KT_Clipboard::Path> KT_View_PresetManager::promiseFile(const KT_Clipboard::Item& item,
                                                                     KT_Clipboard::Type type,
                                                                     const KT_Clipboard::Path& folder)
{
    // A folder removed (or a tree rebuilt without it) since the drag began produces nothing.
    PresetFolder* dragged = resolve(dragPath ? dragPath : pressedPath);
    if (!dragged)
        return std::nullopt;
    lastPromisedPath = dragged->fulfillPromise(item, int(type), folder.string());
    return KT_Clipboard::Path(lastPromisedPath);
}

void KT_View_PresetManager::dragEntered(KT_DragDrop::Session* session)
{
    if (session)
        session->setFeedback(KT_DragDrop::DropFeedback {});
}

// Tests run from general to specific: access, origin of the drag, scroll zones, then the row under
// the pointer. A refusal is a default feedback.
KT_DragDrop::DropFeedback KT_View_PresetManager::dragUpdated(KT_DragDrop::Session* session)
{
    const KT_DragDrop::DropFeedback refused;
    if (!session || (mView && mView->isPresetAccessBlocked()))
        return refused;
    // A drag that names an initiator must come from a list with the same short name. One without
    // an initiator skips this test and is left to the folder to judge.
    if (KT_Clipboard::Initiator* initiator = session->getClipboard().getInitiator()) {
        if (!list || initiator->getDragModuleName() != list->getShortName())
            return refused;
    }
    const float y = session->getY();
    const KT_Rect* position = getPosition();
    // The zone counts only while there are rows left to scroll to. At firstRow 0 the top rows
    // therefore become drop targets again instead of being refused for good.
    if (y < position->y + kAutoScrollZone && firstRow > 0) {
        autoScroll = 1;
        return refused;
    }
    // With 30 rows and 10 visible, this holds up to firstRow 19; at 20 the last rows accept drops.
    if (y > position->y + position->h - kAutoScrollZone && firstRow + visibleRows < rowCount) {
        autoScroll = 2;
        return refused;
    }
    autoScroll = 0;
    recomputeVisibleRows();
    const auto rows = list ? list->getFolderRows(false) : std::vector<ModulePresetList::FolderRow> {};
    const int index = rowIndexAt(y);
    PresetFolder* folder = index >= 0 && index < int(rows.size()) ? rows[size_t(index)].folder : nullptr;
    // The comparison has to come before dropTargetPath changes below, while the earlier target can
    // still be told from the new one.
    if (folder != getDropTargetFolder())
        invalidate();
    if (!folder) {
        dropTargetPath.reset();
        return refused;
    }
    KT_DragDrop::DropFeedback feedback = folder->getDropOperation(*session);
    // The target is kept as a path, so a rebuilt tree leaves no dangling pointer. Operation 0 is
    // the folder's refusal and clears the target.
    if (feedback.operation != 0)
        dropTargetPath = pathOf(folder);
    else
        dropTargetPath.reset();
    return feedback;
}

void KT_View_PresetManager::dragExited(KT_DragDrop::Session*)
{
    dropTargetPath.reset();
    autoScroll = 0;
    mouseButtonDown = false;
    invalidate();
}

// The access test is repeated because the state may have changed since the last dragUpdated. The
// result is true only if the folder returns at least one path.
bool KT_View_PresetManager::handleDrop(KT_DragDrop::Session* session)
{
    if (!session || (mView && mView->isPresetAccessBlocked()))
        return false;
    const auto rows = list ? list->getFolderRows(false) : std::vector<ModulePresetList::FolderRow> {};
    const int index = rowIndexAt(session->getY());
    PresetFolder* folder = index >= 0 && index < int(rows.size()) ? rows[size_t(index)].folder : nullptr;
    if (!folder)
        return false;
    const std::vector<std::string> paths = folder->handleDrop(*session);
    invalidate();
    mouseButtonDown = false;
    return !paths.empty();
}
