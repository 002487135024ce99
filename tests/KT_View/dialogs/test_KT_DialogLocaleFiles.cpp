#include "DialogTestHost.h"
#include "KT_DialogFrontEnd.h"
#include "KT_FileArchive.h"
#include "KT_Locale.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <unistd.h>

using namespace KT_Dialog;
namespace bfs = boost::filesystem;

// The English locale the product ships: built from its source folder with the locale's own build, every dialog
// the editor names opens from the archive and ends with the action its caller waits for; every text it
// translates is in the English table, and the preset tree's dialogs show their titles.
TEST(DialogLocaleFiles, EveryNamedDialogOpensAndEndsWithItsCallersAction)
{
    const char* data = std::getenv("KT_TEST_DATA");
    const bfs::path source = bfs::path(data ? data : ".") / ".." / ".." / ".." / "source" / "KT_View" / "locale" / "en";
    const kt_test::TempFolder temp("kt_dialog_locale");
    const bfs::path folder(temp.string());
    KT_Locale_Private::Reference reference;
    std::vector<std::string> errors;
    ASSERT_TRUE(KT_Locale::createLocaleFiles(bfs::canonical(source), folder, errors, reference));
    EXPECT_TRUE(errors.empty()) << KT_Locale::joinReport(errors);

    DialogTestHost host;
    const bfs::path archive = folder / "en.yzo-locale";
    host.reader = [&archive]() -> std::unique_ptr<KT_FileArchive::Reader> {
        auto reader = KT_FileArchive::createReader(archive);
        if (!reader || !reader->load(archive))
            return nullptr;
        return reader;
    };
    struct Case {
        const char* dialog;
        const char* action;
        std::vector<const char*> reported; // value keys the caller reads
        const char* title = nullptr;       // the title the box shows, where it shows one
    };
    const Case cases[] = {
        { "KT_View.TextInput", "OK", { "NameText" } },
        { "KT_View_Label.edit", "Edit", { "NameText" }, "Title" },
        { "KT_View_Label.editLong", "Edit", { "NameText" }, "Title" },
        { "KT_View_Sticker.edit", "Edit", { "NameText" } },
        { "KT_View_Sticker.editLong", "Edit", { "NameText" } },
        { "KT_View_Groups.rename", "Rename", { "NameText" } },
        { "KT_View_PresetManager.newFolder", "Create", { "NameText" }, "New Folder" },
        { "KT_View_PresetManager.renameFolder", "Rename", { "NameText" }, "Title" },
        { "KT_PresetFolder.newBank", "Create", { "NameText" }, "New Bank" },
        { "KT_PresetFolder.newAuthor", "Create", { "NameText" }, "New Author" },
        { "KT_View_PresetSelector.rename", "Rename", { "NameText" } },
        { "KT_View_PresetSaver.saveNativePatch", "Save", { "NameText" } },
        { "KT_View_PresetSaver.saveZ2IPatch", "Save", { "NameText", "AuthorText", "DescriptionText", "UsageText" } },
        { "KT_View_PresetSaver.saveModule", "Save", { "NameText" }, "Title" },
        { "KT_Locale.report", "OK", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        std::string action;
        Values values;
        LogCapture capture;
        host.asked.clear();
        showDialog(&host, c.dialog, [&](const std::string& a, const Values& v) {
            action = a;
            values = v;
        }, { { "NameText", "Given" }, { "NameSize", "32" }, { "TitleText", "Title" }, { "ReportText", "ERROR: x\n" } });
        const std::string log = capture.take();
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        ASSERT_NE(host.builder(), nullptr);
        for (const std::string& key : host.asked)
            EXPECT_NE(KT_Locale::englishText(key), nullptr) << "'" << key << "' is not in the English table";
        if (c.title) {
            EXPECT_NE(host.control(c.title), nullptr) << "the box shows no title '" << c.title << "'";
        }
        // The caller's button, pressed as the user would.
        DrawnControl* button = nullptr;
        for (const auto& record : host.builder()->records())
            if (record.kind == 2 && record.action == c.action)
                button = record.view;
        ASSERT_NE(button, nullptr);
        const auto press = button->action; // the box goes away inside
        press(*button);
        EXPECT_EQ(action, c.action);
        for (const char* key : c.reported)
            EXPECT_EQ(values.count(key), 1u) << key;
        if (!c.reported.empty()) {
            EXPECT_EQ(values.at("NameText"), "Given");
        }
        EXPECT_EQ(host.held, nullptr);
    }
}
