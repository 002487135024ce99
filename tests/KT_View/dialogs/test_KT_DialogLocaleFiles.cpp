#include "DialogTestHost.h"
#include "KT_DialogFrontEnd.h"
#include "KT_FileArchive.h"
#include "KT_Locale.h"

#include "LogCapture.h"
#include "PlatformTextInput.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cstdlib>

using namespace KT_Dialog;
namespace bfs = boost::filesystem;

namespace {

// The English locale the product ships, built from its source folder with the locale's own build into a
// folder of its own, and a host whose dialogs are read from it.
class EnglishLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* data = std::getenv("KT_TEST_DATA");
        const bfs::path source = bfs::path(data ? data : ".") / ".." / ".." / ".." / "source" / "KT_View" / "locale" / "en";
        const bfs::path folder(temp.string());
        KT_Locale_Private::Reference reference;
        std::vector<std::string> errors;
        ASSERT_TRUE(KT_Locale::createLocaleFiles(bfs::canonical(source), folder, errors, reference));
        EXPECT_TRUE(errors.empty()) << KT_Locale::joinReport(errors);
        const bfs::path archive = folder / "en.yzo-locale";
        host.reader = [archive]() -> std::unique_ptr<KT_FileArchive::Reader> {
            auto reader = KT_FileArchive::createReader(archive);
            if (!reader || !reader->load(archive))
                return nullptr;
            return reader;
        };
    }
    void TearDown() override { host.held.reset(); }
    const kt_test::TempFolder temp { "kt_dialog_locale" };
    DialogTestHost host;
};

} // namespace

// Every dialog the editor names opens from the archive and ends with the action its caller waits for; every
// text it translates is in the English table, and the preset tree's dialogs show their titles.
TEST_F(EnglishLocale, EveryNamedDialogOpensAndEndsWithItsCallersAction)
{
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

// The save dialog opens with the proposed name selected, so what is typed replaces it; its name field takes
// the editing keys, and a Control chord is never typed into it but left to the host.
TEST_F(EnglishLocale, SaveDialogOpensWithTheNameSelectedAndItsFieldTypesNoChord)
{
    constexpr unsigned kCommand = 8; // the Control key of this desktop, as the view manager counts it
    constexpr unsigned kShift = 1;
    struct Key {
        unsigned code;
        unsigned modifiers = 0;
    };
    struct Case {
        const char* what;
        std::vector<Key> keys;
        std::string name;
        std::string used; // per key: '+' the field's, '-' left to the host
    } cases[] = {
        { "typing replaces the proposed name", { { 'x' } }, "x", "+" },
        { "Ctrl+S types no s", { { 4 }, { 's', kCommand }, { ' ' }, { '2' } }, "initialize 2", "+-++" },
        { "Ctrl+A types no a but selects", { { 4 }, { 'a', kCommand }, { 'M' }, { 'e' }, { 'i' }, { 'n' } }, "Mein", "++++++" },
        { "Shift+Home selects, BackSpace clears", { { 4 }, { 1, kShift }, { 8 } }, "", "+++" },
        { "Ctrl+Left moves by word", { { 4 }, { 28, kCommand }, { '1' } }, "1initialize", "+++" },
        { "Ctrl+BackSpace deletes a word", { { 4 }, { ' ' }, { '2' }, { 8, kCommand } }, "initialize ", "++++" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string action;
        Values values;
        ASSERT_TRUE(showDialog(&host, "KT_View_PresetSaver.saveNativePatch",
            [&](const std::string& a, const Values& v) {
                action = a;
                values = v;
            },
            { { "NameText", "initialize" }, { "NameSize", "32" } }));
        ASSERT_NE(host.shown, nullptr);
        const DrawnControl* field = host.shown->firstResponder;
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(field->kind, DrawnControl::Kind::TextField);
        EXPECT_EQ(field->text->selectedRange().location, 0u);
        EXPECT_EQ(field->text->selectedRange().length, 10u);
        std::string used;
        for (const Key& k : c.keys)
            used += host.key(k.code, k.modifiers) ? '+' : '-';
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(field->stringValue(), c.name);
        host.key(13);
        EXPECT_EQ(action, "Save");
        EXPECT_EQ(values["NameText"], c.name);
    }
}
