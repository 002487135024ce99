// The help menu of a '_web' button: build information for support requests, the user guide and the
// documentation folder, the maker's web pages and the sound-set installation.

#include "KT_View_Button.h"

#include "KT_ArchiveReceiver.h"
#include "KT_Clipboard.h"
#include "KT_CoreParameterList.h"
#include "KT_DataFolders.h"
#include "KT_MacUtils.h"
#include "KT_Menu.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewMan.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kDocumentationFolder = 12;
constexpr int kLocalDomain = 1;
// Only the label of the first menu entry; the constants below are addresses that get passed to the
// action.
constexpr const char* kSiteText = "y-zo.example";
constexpr const char* kForumAddress = "https://y-zo.example/forum";
constexpr const char* kMastodonAddress = "https://y-zo.example/follow/mastodon";
constexpr const char* kFacebookAddress = "https://y-zo.example/follow/facebook";
constexpr const char* kYouTubeAddress = "https://y-zo.example/follow/youtube";

std::string cell(const char* text) { return KT_DataFolders::nameCell(text); }

/** Puts the text on the clipboard as one text item through a copy session, committed when released. */
void copyText(KT_ViewMan* viewMan, const std::string& text)
{
    // Without a session nothing is copied and the user gets no message.
    std::shared_ptr<KT::Copy::Session> session = viewMan->createCopySession();
    if (!session)
        return;
    KT_Clipboard::Item item;
    item.addString(text, KT_Clipboard::kText);
    KT::Copy::getClipboard(session).addItem(std::move(item));
}

} // namespace

std::string KT_View_Button::buildInformation(const KT_ProcessDescription& description)
{
    // The version is packed with the major number in the upper 16 bits and one byte each for minor
    // and patch: 0x00010203 prints as 1.2.3. A result longer than 511 characters is cut by
    // snprintf.
    const uint32_t v = description.Version;
    char text[512];
    std::snprintf(text, sizeof text, "product: %s plugin: %s version: %u.%u.%u branch: %s hash: %s (%s)",
        cell(description.main).c_str(), cell(description.sub).c_str(), v >> 16, (v >> 8) & 0xFF, v & 0xFF,
        KT_CoreParams::kBranch, KT_CoreParams::commitHash(), KT_CoreParams::commitHashFull());
    return text;
}

std::optional<std::string> KT_View_Button::findUserGuide() const
{
    if (!mView)
        return std::nullopt;
    const KT_ProcessDescription& description = mView->getPluginInfo();
    const auto folder = SFindProductDirectory(kDocumentationFolder, kLocalDomain, &description, kFolderMustExist);
    // The file system calls take an error code, so an unreadable folder ends in "no guide" instead
    // of an exception while the menu is being built.
    boost::system::error_code error;
    if (!folder || !boost::filesystem::is_directory(*folder, error))
        return std::nullopt;
    const boost::filesystem::path named = *folder / (cell(description.sub) + " user guide.pdf");
    if (boost::filesystem::exists(named, error))
        return named.string();
    // Otherwise the one entry whose path mentions a user guide; none or several give none.
    std::optional<std::string> found;
    // The count separates a unique match from an ambiguous one: after two matches found holds the
    // later path, but the result is still none. The comparison is case-sensitive.
    int count = 0;
    for (boost::filesystem::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error))
        if (it->path().string().find("user guide.pdf") != std::string::npos) {
            found = it->path().string();
            ++count;
        }
    return count == 1 ? found : std::nullopt;
}

int KT_View_Button::performContextMenu(vec2 point, int modifiers)
{
    if (!mView)
        return 0;
    // The entries capture these locals by value rather than the button, so a later change of its
    // name or action code does not affect an open menu. The view manager is held as a plain
    // pointer and must outlive the menu.
    KT_ViewMan* viewMan = mView;
    const int32_t code = mActionCode;
    KT_Menu::Menu menu(viewMan);
    if (modifiers & kModShift) {
        const std::string information = buildInformation(viewMan->getPluginInfo());
        menu.addAction("Copy Build Information", [viewMan, information] { copyText(viewMan, information); });
        menu.addAction("Copy Commit Full SHA1", [viewMan] { copyText(viewMan, KT_CoreParams::commitHashFull()); });
        menu.addSeparator();
    }
    const std::string name = getName();
    // The button's name doubles as the address: a name starting with "http" is passed to the
    // action, any other name gives null. Shorter and empty names simply fail the comparison.
    const bool named = name.compare(0, 4, "http") == 0;
    menu.addAction(kSiteText, true, [viewMan, code, name, named] {
        viewMan->performAction(code, named ? name.c_str() : nullptr);
    });
    // The guide is looked up each time the menu opens, and the entry is left out if there is none.
    if (const std::optional<std::string> guide = findUserGuide())
        menu.addAction("User Guide", [path = *guide] { KT_MacUtils::openWithDefaultApp(path); });
    const KT_ProcessDescription description = viewMan->getPluginInfo();
    menu.addAction("Docs Folder", [description] {
        // The folder entry is always present and searches again when chosen, so a folder created
        // in the meantime is found; a missing one does nothing.
        const auto folder = SFindProductDirectory(kDocumentationFolder, kLocalDomain, &description, kFolderMustExist);
        boost::system::error_code error;
        if (folder && boost::filesystem::is_directory(*folder, error))
            KT_MacUtils::showInFinder(folder->string());
    });
    const std::pair<const char*, const char*> pages[] = { { "Support Forum", kForumAddress },
        { "y-zo on Mastodon", kMastodonAddress }, { "y-zo on Facebook", kFacebookAddress },
        { "y-zo on YouTube", kYouTubeAddress } };
    // The address is captured with an initialiser because C++17 lambdas cannot capture a
    // structured binding by name. Copying the pointer is enough, as the literals live for the
    // whole program.
    for (const auto& [text, address] : pages)
        menu.addAction(text, [viewMan, code, address = address] { viewMan->performAction(code, address); });
    menu.addSeparator();
    menu.addAction("Install Soundset...", [viewMan] { KT_ArchiveReceiver::installSoundsetFromFileDialog(viewMan); });
    // The menu is moved into the call and must not be used afterwards. mouseDown turns the
    // returned number into its own answer, with 0 as false.
    return viewMan->showMenuAt(point, modifiers, std::move(menu));
}
