/*
 * Shows the wavetable held in a small record and lets the user pick another by menu or by stepping
 * buttons. Both routes find a node in the process-wide folder tree, turn it into a path relative
 * to the root and send that in a record through the file port. Records coming back pass through
 * setParameterValue, which rebuilds the full path that later lookups match against node paths. The
 * timer watches the status port and reads the record again once progress reaches 1. Display lines
 * are derived afresh during drawing. Code that dereferences the tree calls buildWaveTableTree
 * first, since that leaves a root in place.
 */
#include "KT_View_WavetableSelector.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_ControlHelpers.h"
#include "KT_DataFolders.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"
#include "WaveTableTree.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstring>
#include <memory>

namespace fs = boost::filesystem;

namespace {

constexpr int32_t kFileKinds[] = { KT_parameter::kKindData };
constexpr int32_t kStatusKinds[] = { KT_parameter::kKindMeter };
// The order matches the Port enum, because mPorts is indexed with those constants; the third field
// is the length of the kinds array beside it.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Wavetable File", 1, kFileKinds },
    { 1, "Wavetable Status", 1, kStatusKinds },
};
constexpr int32_t kButtonKinds[] = { KT_parameter::kKindInteger, KT_parameter::kKindContinuous };
// The order matches the Listener enum: listenerValueChanged switches on the slot number, so moving
// a row here would change what its button does.
constexpr KT_PortDescriptor kListeners[] = {
    { 0, "Prev Folder", 2, kButtonKinds },
    { 1, "Next Folder", 2, kButtonKinds },
    { 2, "Prev Table", 2, kButtonKinds },
    { 3, "Next Table", 2, kButtonKinds },
};
constexpr char kColourNames[][32] = { "Background", "Border", "Text", "BackgroundHilite", "TextHilite" };
constexpr char kGraphicNames[][32] = { "WavetableSelectorBackground", "WavetableSelectorArrowPrevOff",
    "WavetableSelectorArrowPrevOn", "WavetableSelectorArrowNextOff" };
// Indexes into mColours, in the order of kColourNames. The two hilite colours at the end of that
// table have no constant because the drawing here doesn't use them.
enum Colour { kBackground = 0, kBorder, kText };
// The edit menu's value-to-string command, which the selector has no use for.
constexpr int kMenuValueToString = 16;
// Counted in bytes, so a formula with multi-byte characters shows fewer than 20 of them.
constexpr int kFormulaPreview = 20;

// The shared tree of every selector of the process, and whether it has grown too large for one menu.
std::unique_ptr<WaveTableTree> sTree;
bool sLargeTree = false;

// Accepts the extension in all lower or all upper case. An empty path has no extension and gives
// false, which stepWavetable relies on when the tree offers no other file.
bool hasWavetableExtension(const std::string& path)
{
    const std::string extension = fs::path(path).extension().string();
    return extension == ".wav" || extension == ".WAV" || extension == ".qzm" || extension == ".QZM";
}

/** At most max bytes of the text, cut after a whole UTF-8 character. */
std::string cutToCharacters(const std::string& text, size_t max)
{
    if (text.size() <= max)
        return text;
    // text[end] is the first byte to be dropped. If it is a UTF-8 continuation byte (binary
    // 10xxxxxx), the cut would split a character, so end moves back to that character's lead byte.
    // With max 20 and a two-byte character at bytes 19 and 20, end goes from 20 to 19 and the
    // whole character is left out.
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Removes the trailing continuation bytes and then the lead byte, so shortened text stays valid
// UTF-8. An empty string is left as it is.
void dropLastCharacter(std::string& text)
{
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.pop_back();
    if (!text.empty())
        text.pop_back();
}

KT_WaveFileRecord makeRecord(const std::string& text, int32_t location, int32_t kind)
{
    // Zeroing the record and copying at most kTextSize - 1 bytes guarantees the terminator, as
    // memcpy adds none. The tag is four plain characters without a terminator.
    KT_WaveFileRecord record {};
    const std::string kept = cutToCharacters(text, KT_WaveFileRecord::kTextSize - 1);
    std::memcpy(record.text, kept.data(), kept.size());
    std::memcpy(record.tag, "rDFS", 4);
    record.location = location;
    record.kind = kind;
    return record;
}

// Gives an empty optional when no folder is found, so callers must test the result. Without an
// interface the lookup runs with a zeroed process description.
std::optional<fs::path> localWavetableFolder(KT_View_Interface* vi)
{
    KT_ProcessDescription description {};
    if (vi)
        vi->getProcessDescription(description);
    return SFindProductDirectory(15, 1, &description, kFolderMustExist);
}

} // namespace

KT_View_WavetableSelector::KT_View_WavetableSelector(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_WavetableSelector>;
    setDefaultName("WavetableSelector");
    // The counts must agree with the tables they describe. The tables have static storage, so the
    // pointers stay valid after this local descriptor is gone.
    KT_ControlClassDescriptor d;
    d.numPorts = 2;
    d.portDescriptors = kPorts;
    d.numListeners = 4;
    d.listenerDescriptors = kListeners;
    d.numColours = 5;
    d.colourNames = kColourNames;
    d.numGraphics = 4;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
}

KT_View_WavetableSelector::~KT_View_WavetableSelector()
{
    stopTimer();
}

void KT_View_WavetableSelector::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_WavetableSelector>,
        int(sizeof(KT_View_WavetableSelector)), 26, 12, 0x1700, 2);
}

WaveTableTree* KT_View_WavetableSelector::getSharedTree()
{
    return sTree.get();
}

bool KT_View_WavetableSelector::isLargeTree()
{
    return sLargeTree;
}

void KT_View_WavetableSelector::releaseSharedTree()
{
    sTree.reset();
    sLargeTree = false;
}

// Every rebuild destroys all existing nodes, for every selector in the process. That is why the
// selection and the chosen folder are kept as path strings and looked up again, and why a node
// pointer must not be held across this call.
void KT_View_WavetableSelector::buildWaveTableTree(bool force)
{
    if (sTree && !force)
        return;
    sTree.reset();
    auto root = std::make_unique<WaveTableTree>();
    if (const auto folder = localWavetableFolder(mView ? mView->getViewInterface() : nullptr)) {
        int folders = 0, files = 0;
        root->scan(folder->string(), true, &folders, &files);
        // Either count alone is enough, and it has to exceed its limit: 120 folders still give the
        // single nested menu, 121 give the split one.
        if (folders > kLargeTreeFolders || files > kLargeTreeFiles)
            sLargeTree = true;
    }
    // The root is stored even when no folder was found. Callers can therefore dereference sTree
    // after this call, but may meet a root without children.
    sTree = std::move(root);
}

std::string KT_View_WavetableSelector::getFullPath(const WaveTableTree* node)
{
    if (!node)
        return {};
    if (!node->parent)
        return node->name;
    return getFullPath(static_cast<const WaveTableTree*>(node->parent)) + "/" + node->name;
}

// Leaves out the root's name and any leading slash: with root "/W", folder "Basic" and file
// "Saw.wav" the result is "Basic/Saw.wav". Putting the root's name and "/" in front gives
// getFullPath's result again, which is how setParameterValue restores the full path.
std::string KT_View_WavetableSelector::getRelativePath(const WaveTableTree* node)
{
    if (!node || !node->parent)
        return {};
    const std::string above = getRelativePath(static_cast<const WaveTableTree*>(node->parent));
    return above.empty() ? node->name : above + "/" + node->name;
}

// Searches depth first, recursing into children and looping over siblings. The comparison is exact
// and case-sensitive, and each visited node has its path built anew from the root, so a lookup in
// a big tree is not cheap.
WaveTableTree* KT_View_WavetableSelector::findWaveTableNode(WaveTableTree* node, const std::string& fullPath)
{
    for (; node; node = node->nextNode()) {
        if (getFullPath(node) == fullPath)
            return node;
        if (WaveTableTree* found = findWaveTableNode(node->firstChildNode(), fullPath))
            return found;
    }
    return nullptr;
}

bool KT_View_WavetableSelector::inTree(const WaveTableTree* node)
{
    if (!node || !sTree)
        return false;
    const KT_Tree* top = node;
    while (top->parent)
        top = top->parent;
    return top == sTree.get();
}

// Falling back to the root gives stepWavetable a starting point when the path is empty, names a
// formula or refers to a file outside the tree.
WaveTableTree* KT_View_WavetableSelector::currentNode()
{
    WaveTableTree* found = findWaveTableNode(sTree.get(), mFullPath);
    return found ? found : sTree.get();
}

void KT_View_WavetableSelector::setFullPath(const std::string& path)
{
    mFullPath = cutToCharacters(path, kMaxPath);
}

void KT_View_WavetableSelector::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageContentInstalled) {
        buildWaveTableTree(true);
        return;
    }
    KT_FontControl::receiveMessage(sender, message, value, data);
}

int KT_View_WavetableSelector::getProperties(KT_View_Property*, int)
{
    return 0;
}

void KT_View_WavetableSelector::setParameterValue(int port, const void* value)
{
    if (port != kPortFile || !value)
        return;
    // A data parameter smaller than the record gives what it has; the rest stays zero.
    const KT_parameter* p = mPorts[kPortFile].parameter;
    // The parameter's max serves as its size in bytes: a max of 64 copies 64 bytes. Without a
    // parameter, or with a max of 0, a whole record is read, so the caller's buffer must be at
    // least that long.
    size_t size = sizeof(KT_WaveFileRecord);
    if (p && p->max > 0 && p->max < float(size))
        size = size_t(p->max);
    KT_WaveFileRecord record {};
    std::memcpy(&record, value, size);
    // The incoming bytes may fill the text completely; the forced terminator keeps the later
    // conversions to a string within the array.
    record.text[KT_WaveFileRecord::kTextSize - 1] = 0;
    mRecord = record;
    // Must come before the path is composed, because sTree->name is its prefix and the tree may
    // not exist yet.
    buildWaveTableTree(false);
    // A formula's text is not a file name, so there is no path to keep. Stepping from a formula
    // then starts at the root.
    if (mRecord.kind == KT_WaveFileRecord::kKindFormula)
        mFullPath.clear();
    else
        setFullPath(sTree->name + "/" + mRecord.text);
    invalidate();
}

void KT_View_WavetableSelector::sendRecord(const KT_WaveFileRecord& record)
{
    ParameterValueSet(kPortFile, &record);
}

// The check also stops an empty path from being sent as a file, so unloading has to bypass this
// method and call sendRecord directly.
void KT_View_WavetableSelector::selectFile(const std::string& relativePath)
{
    if (!hasWavetableExtension(relativePath))
        return;
    sendRecord(makeRecord(relativePath, KT_WaveFileRecord::kLocationChosen, KT_WaveFileRecord::kKindFile));
}

void KT_View_WavetableSelector::updateTexts()
{
    // The order of the tests matters: a formula or an empty record has no file, so both return
    // before the path and the location are looked at.
    if (mRecord.kind == KT_WaveFileRecord::kKindFormula) {
        mLine2 = cutToCharacters(mRecord.text, kFormulaPreview) + "...";
        mLine1 = "<formula>";
        return;
    }
    if (mRecord.kind == KT_WaveFileRecord::kKindNone) {
        mLine1 = "Click here to";
        mLine2 = "Browse Wavetables";
        return;
    }
    if (mFullPath.size() <= 4 && !localWavetableFolder(mView ? mView->getViewInterface() : nullptr))
        mFullPath = "Factory";
    mLine2 = cutToCharacters(fs::path(mFullPath).filename().string(), kMaxLine);
    switch (mRecord.location) {
    case KT_WaveFileRecord::kLocationNotFound:
        mLine1 = "File Not Found";
        break;
    case KT_WaveFileRecord::kLocationPresetFolder:
        mLine1 = "Preset Diretcory";
        break;
    case KT_WaveFileRecord::kLocationEmbedded:
        mLine1 = "Embedded in Preset";
        break;
    default: {
        // The error_code overload reports failure instead of throwing. This matters because draw
        // calls this method, so the file is checked on disk at each drawing.
        boost::system::error_code ec;
        // For "/W/Basic/Saw.wav" the first line becomes "Basic" and the second "Saw.wav". If the
        // file is no longer there, the first line becomes "<empty>" while the name stays.
        const fs::path path(mFullPath);
        if (fs::is_regular_file(path, ec))
            mLine1 = cutToCharacters(path.parent_path().filename().string(), kMaxLine);
        else
            mLine1 = "<empty>";
        break;
    }
    }
}

// Finds all candidates in one walk. Take folder A with a1 and a2, then folder B with b1 and b2.
// From b1, the previous file and the previous folder's file are both a2; the next file is b2;
// there is no next folder, so that step wraps to a1.
void KT_View_WavetableSelector::stepWavetable(bool byFolder, bool previous)
{
    buildWaveTableTree(false);
    const WaveTableTree* current = currentNode();
    const KT_Tree* currentFolder = current ? current->parent : nullptr;
    const WaveTableTree *first = nullptr, *last = nullptr, *previousFile = nullptr, *previousFolderFile = nullptr,
                        *nextFile = nullptr, *nextFolderFile = nullptr;
    bool passed = false;
    // Depth first: a node, its children, then its next sibling.
    std::vector<const WaveTableTree*> pending { sTree.get() };
    while (!pending.empty()) {
        const WaveTableTree* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        // The stack hands back the last entry first, so the sibling is pushed before the child to
        // have the children visited first. Null links are pushed too and skipped when popped.
        pending.push_back(node->nextNode());
        pending.push_back(node->firstChildNode());
        // The current node is never a candidate, not even for first or last. If it is the root, it
        // is met first, so every file counts as following it.
        if (node == current) {
            passed = true;
            continue;
        }
        if (node->isFolder)
            continue;
        if (!first)
            first = node;
        last = node;
        const bool otherFolder = node->parent != currentFolder;
        if (!passed) {
            // Overwritten until the current node is reached, which leaves the nearest file before
            // it. The next candidates are instead set once and keep the first match.
            previousFile = node;
            if (otherFolder)
                previousFolderFile = node;
        } else {
            if (!nextFile)
                nextFile = node;
            if (otherFolder && !nextFolderFile)
                nextFolderFile = node;
        }
    }
    const WaveTableTree* target = previous ? (byFolder ? previousFolderFile : previousFile)
                                           : (byFolder ? nextFolderFile : nextFile);
    if (!target)
        target = previous ? last : first;
    // Reached when the tree has no file besides the current one. The empty path is rejected by
    // selectFile, so nothing is sent and the selection stays.
    if (!target) {
        selectFile({});
        return;
    }
    // Stepping starts from mFullPath, so setting it now lets a quick second press continue from
    // this file without waiting for the engine to report back.
    setFullPath(getFullPath(target));
    selectFile(getRelativePath(target));
}

void KT_View_WavetableSelector::listenerValueChanged(int slot, const void* value)
{
    const float v = value ? *static_cast<const float*>(value) : 0.0f;
    debugPrint("KT_View_WavetableSelector::listenerValueChanged %d %d", slot, int(v));
    // A button's return to 0 is ignored, so press and release together make one step. A null value
    // counts as 0.
    if (v == 0)
        return;
    // Added before the step, while the parameter has not yet received the new file.
    if (KT_parameter* p = mPorts[kPortFile].parameter; p && mView)
        mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Wave Table", p, this));
    switch (slot) {
    case kPrevFolder:
        debugPrint("PREVIOUS FOLDER");
        stepWavetable(true, true);
        break;
    case kNextFolder:
        debugPrint("NEXT FOLDER");
        stepWavetable(true, false);
        break;
    case kPrevTable:
        debugPrint("PREVIOUS FILE");
        stepWavetable(false, true);
        break;
    case kNextTable:
        debugPrint("NEXT FILE");
        stepWavetable(false, false);
        break;
    default:
        break;
    }
    invalidate();
}

bool KT_View_WavetableSelector::mouseDown(vec2 point, int)
{
    if (!mView)
        return false;
    buildWaveTableTree(false);
    WaveTableTree* current = findWaveTableNode(sTree.get(), mFullPath);
    if (!current) {
        debugPrint("current == nullptr");
        current = sTree.get();
    }
    // A root that is not a folder means there is nothing to browse, so the click is declined
    // before a menu is begun.
    if (current == sTree.get() && !current->isFolder) {
        debugPrint("current still == nullptr");
        return false;
    }
    mView->beginMenu(this, point, 0);
    WaveTableTree* start = sTree.get();
    // Skips levels that hold a single entry, so the menu opens where there is a real choice. If
    // the chain ends in a lone file, start is that file and has no children, which the branches
    // below test for.
    while (start->firstChild && !start->firstChild->next)
        start = start->firstChildNode();
    if (!sLargeTree) {
        // In a large tree the upper half of the control lists folders and the lower half lists the
        // files of one folder: the chosen one, else the current file's own, else start.
        if (start->firstChild)
            start->firstChildNode()->addMenuItems(0, mView, current, true);
        else
            start->addMenuItems(0, mView, current, false);
    } else if (point.y < mBounds.y + mBounds.h * 0.5f) {
        if (start->firstChild)
            start->firstChildNode()->addFolderMenus(0, mView, current, true);
    } else {
        WaveTableTree* folder = nullptr;
        if (mHasChosenFolder) {
            folder = findWaveTableNode(sTree.get(), mChosenFolderPath);
            if (!folder)
                folder = start;
        } else {
            folder = current != sTree.get() && current->parent ? static_cast<WaveTableTree*>(current->parent) : start;
        }
        if (folder->firstChild)
            folder->firstChildNode()->addFileItems(0, mView, current, true);
    }
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    // The fixed entries are the editor's texts (the file names above are the user's): translated, so that each
    // desktop names its own file manager.
    mView->addMenuItem(0, kMenuRefresh, mView->translate("Refresh Wavetables").c_str(), nullptr,
        KT_ViewMan::kFlagCopyText, nullptr);
    mView->addMenuItem(0, kMenuShowFolder, mView->translate("Show in Finder").c_str(), nullptr,
        KT_ViewMan::kFlagCopyText, nullptr);
    if (mRecord.kind != KT_WaveFileRecord::kKindNone)
        mView->addMenuItem(0, kMenuUnload, mView->translate("Unload Current").c_str(), nullptr,
            KT_ViewMan::kFlagCopyText, nullptr);
    return mView->popUpMenu(0, 0) != 0;
}

bool KT_View_WavetableSelector::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    // The id packs the command in the low 16 bits and the value above them: kMenuRefresh, 0x20005,
    // splits into command 5 and value 2.
    const int command = item->id & 0xFFFF;
    const int value = item->id >> 16;
    if (menuTag == kEditMenuTag && command == kMenuValueToString)
        return true;
    if (menuTag != 0 || command != kMenuCommand)
        return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
    switch (value) {
    case 0: {
        auto* node = static_cast<WaveTableTree*>(item->data);
        // The tree may have been rebuilt while the menu was open; a node of an old tree is gone.
        if (!inTree(node))
            return true;
        if (!node->isFolder) {
            mHasChosenFolder = false;
            setFullPath(getFullPath(node));
            const std::string relative = getRelativePath(node);
            debugPrint("before pathChanged() %s", mFullPath.c_str());
            debugPrint("relative File %s", relative.c_str());
            selectFile(relative);
            invalidate();
            return true;
        }
        // With a large tree, picking a folder loads nothing. It only decides which files the next
        // click on the lower half lists, and its name replaces the first line until a file is
        // picked or the visibility changes.
        if (sLargeTree) {
            mChosenFolderPath = cutToCharacters(getFullPath(node), kMaxPath);
            mChosenFolderName = cutToCharacters(node->name, kMaxLine);
            mHasChosenFolder = true;
            invalidate();
            return true;
        }
        debugPrint("user chose wavtebale directory... why?");
        return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
    }
    case 2:
        buildWaveTableTree(true);
        return true;
    case 3:
        if (!mFullPath.empty()) {
            const fs::path folder = fs::path(mFullPath).parent_path();
            boost::system::error_code ec;
            // Checked first because the folder may have been removed since the tree was scanned.
            if (!folder.empty() && fs::is_directory(folder, ec))
                KT_MacUtils::revealInFinder(folder.string());
        }
        return true;
    case 4:
        mRecord = makeRecord({}, KT_WaveFileRecord::kLocationNotFound, KT_WaveFileRecord::kKindNone);
        mFullPath.clear();
        sendRecord(mRecord);
        return true;
    default:
        return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
    }
}

// While the control is hidden, mLastProgress is not updated, so a change in that time is noticed
// at the first poll after it is shown again. An unchanged value returns early, so a progress
// resting at 1 doesn't reread the record on every tick.
void KT_View_WavetableSelector::timer()
{
    const KT_parameter* status = mPorts[kPortStatus].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!status || !vi || !isVisible(true))
        return;
    const float progress = vi->getParameterValue(status->ParamID, false);
    if (progress == mLastProgress)
        return;
    mLastProgress = progress;
    debugPrint("KT_View_WavetableSelector progress %f", progress);
    // Loading is complete: the engine has written where it found the file.
    if (progress == 1.0f)
        if (const KT_parameter* file = mPorts[kPortFile].parameter)
            if (const void* record = vi->getParameterValue(file->ParamID))
                setParameterValue(kPortFile, record);
    invalidate();
}

// Without a parameter on the port the result is true.
bool KT_View_WavetableSelector::mouseEnter(vec2)
{
    const KT_parameter* p = mPorts[kPortFile].parameter;
    return !(p && (p->flags & KT_parameter::kHidden));
}

void KT_View_WavetableSelector::setVisible(bool visible, int layers, bool withSiblings)
{
    // Compares the state before and after the base call instead of trusting the argument, so a
    // call that changes nothing keeps the chosen folder.
    const bool was = mVisible;
    KT_FontControl::setVisible(visible, layers, withSiblings);
    if (mVisible != was)
        mHasChosenFolder = false;
}

// The text is taken by value, so trimming it to fit leaves the stored line whole. A box too narrow
// for even one character ends with an empty text.
void KT_View_WavetableSelector::drawLine(KT_Context* context, std::string text, const KT_Rect& box)
{
    // The box is in unscaled units and is multiplied by the context's scale before it is compared
    // with the measured width: a width of 64 at scale 2 leaves room for 128.
    const float room = box.w * context->getScale();
    while (!text.empty() && context->getTextWidth(text) > room)
        dropLastCharacter(text);
    context->drawText(text.c_str(), &box, mFontAlignment, mFontVAlignment);
}

void KT_View_WavetableSelector::draw(KT_Context* context)
{
    if (!context)
        return;
    context->setFont(mFont);
    context->setFontSize(mFontSize);
    drawPlainBox(context, mBounds, mGraphics[0], mColours[kBackground], mColours[kBorder]);
    if (!mColours[kText])
        return;
    context->setColour(mColours[kText]);
    // Each line gets half the height. The font's vertical offset is applied once here and carries
    // over to the second line, as the box is only moved down by its own height.
    KT_Rect box { mBounds.x, mBounds.y + mFontVOffset, mBounds.w, mBounds.h * 0.5f };
    updateTexts();
    drawLine(context, mHasChosenFolder ? mChosenFolderName : mLine1, box);
    box.y += box.h;
    drawLine(context, mLine2, box);
}
