/*
 * Lets a WAV path reach the engine from a menu, the clipboard, an open panel or a drop, all of
 * which end in handOn. That method asks choosePort for a destination, checks the size and sends a
 * zero-filled block. mPathText keeps the last path sent, and the drag callbacks set mHovering and
 * mAccepted; draw picks its colour from these three, so changes to them are followed by
 * invalidate.
 */
#include "KT_FilePad.h"

#include "KT_BuiltinControls.h"
#include "KT_Clipboard.h"
#include "KT_Context.h"
#include "KT_DataFolders.h"
#include "KT_DialogAlerts.h"
#include "KT_EditorControlSetup.h"
#include "KT_FilesystemSupport.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_MessageBox.h"
#include "KT_ViewMan.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <boost/filesystem/path.hpp>

#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr int32_t kPathKind[] = { 1540 };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "File Path 1", 1, kPathKind },
    { 1, "File Path 2", 1, kPathKind },
    { 2, "File Path 3", 1, kPathKind },
    { 3, "File Path 4", 1, kPathKind },
    { 4, "File Path 5", 1, kPathKind },
    { 5, "File Path 6", 1, kPathKind },
    { 6, "File Path 7", 1, kPathKind },
    { 7, "File Path 8", 1, kPathKind },
};
constexpr char kColourNames[][32] = { "Background", "Accept", "Reject", "Loaded" };
constexpr char kGraphicNames[][32] = { "File BG", "File Accept", "File Reject", "File Loaded" };
constexpr char kSampleFolderNames[][32] = { "Not", "Flat", "" };
constexpr int kSamplesFolder = 25;
constexpr int kWavetablesFolder = 15;
constexpr int kUserDomain = 0;
constexpr int kLocalDomain = 1;

// Shared by paste and drop, so both look for the same kind of item.
KT_Clipboard::Query wavQuery()
{
    KT_Clipboard::Query query;
    query.types = { KT_Clipboard::kWav_Audio };
    return query;
}

} // namespace

KT_FilePad::KT_FilePad(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setDefaultName(kTypeName);
    mCreator = &KT_EditorControlSetup::create<KT_FilePad>;
    // choosePort and clear loop up to kNumPorts, so the table and that constant must change
    // together.
    static_assert(std::size(kPorts) == kNumPorts);
    initSlots(KT_EditorControlSetup::timerClient(kPorts, kColourNames, kGraphicNames));
}

void KT_FilePad::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_FilePad>, int(sizeof(KT_FilePad)), 64, 64,
        0x1700, 1);
}

int KT_FilePad::getProperties(KT_View_Property* records, int capacity)
{
    if (!records || capacity < 1)
        return 0;
    // The record gets the address of mUseSampleFolder, which mouseDown reads whenever it builds
    // the menu.
    records[0] = KT_View_Property::make("Use Sampefolder", KT_View_Property::kInt, &mUseSampleFolder, 0, 1, 0,
        reinterpret_cast<const KT_View_Property::ItemName*>(kSampleFolderNames));
    return 1;
}

size_t KT_FilePad::dataSize(int port)
{
    // The parameter's max serves as the block size in bytes. An unbound port and a max of 0 or
    // less both give 0, which callers treat as size unknown.
    const KT_parameter* p = getParamInfo(port);
    return p && p->max > 0 ? size_t(p->max) : 0;
}

int KT_FilePad::choosePort()
{
    int highest = -1;
    for (int port = 0; port < kNumPorts; ++port) {
        if (!getParamInfo(port))
            continue;
        highest = port;
        const char* text = static_cast<const char*>(getPortValue(port));
        const size_t size = dataSize(port);
        // A null value counts as empty. strnlen stops at the block's end because a completely
        // filled block need not hold a terminator; with no known size the text must be terminated.
        // If ports 0 and 1 are bound and only 0 holds text, the result is 1; with both filled it
        // is 1 again, so that text gets replaced.
        if (!text || (size ? strnlen(text, size) : std::strlen(text)) == 0)
            return port;
    }
    return highest < 0 ? 0 : highest;
}

bool KT_FilePad::handOn(const std::string& path)
{
    const int port = choosePort();
    // The engine's data block has a fixed size: the path goes whole, zero-filled, or not at all. A cut path
    // would name another file.
    const size_t size = dataSize(port);
    // The extra byte is the terminator: a 1024-byte block takes a path of at most 1023 bytes.
    // Returning here leaves mPathText and the colour as they were.
    if (size && path.size() + 1 > size) {
        debugPrint("KT_FilePad: a path of %d bytes does not fit port %d (%d bytes), not sent: %s",
            int(path.size()), port, int(size), path.c_str());
        return false;
    }
    mPathText = path;
    // At least size bytes long, so a reader of the whole block stays inside it; with size 0 it is
    // just the path and its terminator. The buffer ends with this call.
    std::vector<char> block(std::max(size, path.size() + 1), 0);
    std::memcpy(block.data(), path.data(), path.size());
    ParameterValueSet(port, block.data());
    invalidate();
    return true;
}

void KT_FilePad::clear()
{
    mPathText.clear();
    for (int port = 0; port < kNumPorts; ++port) {
        // One byte at least, so data() points to a terminator even when the port's size is 0.
        std::vector<char> empty(std::max<size_t>(dataSize(port), 1), 0);
        ParameterValueSet(port, empty.data());
    }
    invalidate();
}

void KT_FilePad::pasteFromClipboard()
{
    if (!mView)
        return;
    // handOn chooses a port afresh for each item, so several files can go to different ports; when
    // none is empty, the highest bound one is used.
    const KT_Clipboard::Clipboard& clipboard = KT::Paste::getClipboard(mView->createPasteSession());
    // The ports expect a path, as a drop hands on: the item's file, never the content of a text file.
    for (const KT_Clipboard::Item* item : clipboard.findItems(wavQuery()))
        if (const auto path = item->getPath(KT_Clipboard::kWav_Audio)) {
            debugPrint("Paste: %s", path->string().c_str());
            handOn(path->string());
        }
}

void KT_FilePad::pickFile()
{
    if (mView) {
        const KT_ProcessDescription& d = mView->getPluginInfo();
        // Without a view or an existing wavetable folder no panel opens, and only the log line
        // below is reached.
        const auto folder = SFindDirectory(kWavetablesFolder, kUserDomain, "y-zo", KT_DataFolders::nameCell(d.main),
            KT_DataFolders::nameCell(d.sub), kFolderMustExist);
        if (folder) {
            const KT_Dialog::FileFilter filter { "Sample", { ".wav" } };
            if (const auto chosen = KT_Dialog::showOpenFileDialog(mView, "Select a Sample", filter,
                    std::filesystem::path(folder->string())))
                handOn(chosen->string());
        }
    }
    debugPrint("Pick File...");
}

bool KT_FilePad::mouseDown(vec2 point, int modifiers)
{
    if (!mView)
        return false;
    // The menu is built anew for each click, so "Paste" appears only while the clipboard offers a
    // WAV path. The action reads the clipboard again when chosen.
    KT_Menu::Menu menu(mView, 0);
    if (KT::Paste::getClipboard(mView->createPasteSession()).getPath(KT_Clipboard::kWav_Audio))
        menu.addAction("Paste", [this] { pasteFromClipboard(); });
    menu.addAction("Clear", [this] { clear(); });
    menu.addAction("Pick File", [this] { pickFile(); });
    if (mUseSampleFolder) {
        const KT_ProcessDescription& d = mView->getPluginInfo();
        if (const auto folder = SFindProductDirectory(kSamplesFolder, kLocalDomain, &d, kFolderMustExist)) {
            const std::vector<std::string> files = KT_FilesystemSupport::list(*folder, 2, false, 1);
            if (!files.empty())
                menu.addSeparator();
            // file is captured by value because the list is gone by the time the menu is shown
            // below. The label drops folder and extension ("Kick.wav" shows as "Kick"), while
            // handOn gets the full entry.
            for (const std::string& file : files)
                menu.addAction(boost::filesystem::path(file).stem().string(), true, [this, file] { handOn(file); });
        }
    }
    return mView->showMenuAt(point, modifiers, std::move(menu)) != 0;
}

KT_DragDrop::DropFeedback KT_FilePad::dragUpdated(KT_DragDrop::Session* session)
{
    KT_DragDrop::DropFeedback feedback;
    // Reset on each update, so a drag without a WAV path, or a null session, shows as hovering but
    // refused.
    mAccepted = false;
    if (session && session->getClipboard().getPath(KT_Clipboard::kWav_Audio)) {
        session->selectOperation(feedback, 1, false);
        feedback.text = "Load Sample";
        mAccepted = true;
    }
    mHovering = true;
    invalidate();
    return feedback;
}

void KT_FilePad::dragExited(KT_DragDrop::Session*)
{
    mHovering = mAccepted = false;
    invalidate();
}

bool KT_FilePad::handleDrop(KT_DragDrop::Session* session)
{
    if (!session || (mView && mView->isPresetAccessBlocked()))
        return false;
    const auto items = session->getClipboard().findItems(wavQuery());
    if (items.empty())
        debugPrint("No Wav files in clipboard...");
    bool handed = false;
    for (const KT_Clipboard::Item* item : items) {
        if (const auto path = item->getPath(KT_Clipboard::kWav_Audio)) {
            debugPrint("Drop: %s", path->string().c_str());
            // handOn stands on the left of || so that it still runs for later files once one has
            // been sent. The result is true when at least one path fitted.
            handed = handOn(path->string()) || handed;
        } else {
            debugPrint("Paste has no value");
        }
    }
    // The drop clears the hover state itself instead of waiting for dragExited.
    mHovering = mAccepted = false;
    invalidate();
    return handed;
}

void KT_FilePad::draw(KT_Context* context)
{
    if (KT_Graphic* graphic = getGraphic(0))
        graphic->draw(context, mBounds, 1);
    // A drag takes precedence over the loaded state: green when it would be accepted, red when
    // not. Otherwise a stored path of ten or more bytes gives grey and a shorter or empty one
    // black.
    if (mHovering)
        context->setColourRGBA(mAccepted ? 0 : 1, mAccepted ? 1 : 0, 0, 1);
    else if (mPathText.size() > 9)
        context->setColourRGBA(0.7f, 0.7f, 0.7f, 1);
    else
        context->setColourRGBA(0, 0, 0, 1);
    context->fillRect(mBounds);
}
