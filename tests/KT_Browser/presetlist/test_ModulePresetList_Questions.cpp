// The preset list's questions before it overwrites: with the editor open the
// box is drawn over it with its title, text and buttons, and each answer leads
// to its outcome; with no editor open the safe answer is taken and no stored
// byte changes.
#include "PresetListFixture.h"

#include "DrawnQuestions.h"
#include "KT_ArchiveJobs.h"

#include <functional>
#include <map>
#include <sstream>

using namespace kt_test;

namespace {

std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bridge whose engine state is a fixed text, so a written file is told from the one before.
class StateBridge : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    std::vector<uint8_t> getStateInfo(const char*) override
    {
        const std::string state = "NEW STATE";
        return { state.begin(), state.end() };
    }
    const std::string& getPatchExtension() const override { return extension; }
    std::string extension = "z2i";
};

class PresetQuestions : public PresetListTest {
protected:
    void SetUp() override
    {
        PresetListTest::SetUp();
        bridge = new StateBridge(&engine);
        useViewInterface(bridge);
        // Nobody answers unless the editor is open.
        KT_Dialog::setAnswerer(nullptr);
        KT_FileArchive::setMessageBoxFunction(nullptr);
    }
    /** The presets every caller starts from, and a list over them writing the caller's format. */
    std::unique_ptr<TestList> layOut(const std::string& extension)
    {
        fs::remove_all(presets);
        write(presets / "User/Lead.z2i", "OLD");
        write(presets / "Local/Bass/A.z2i", "a");
        write(presets / "Local/Bass/B.z2i", "b");
        write(presets / "Local/Bass/B.fxp", "OLD");
        bridge->setPatchFormat(0);
        bridge->extension = extension;
        return makeFileList();
    }
    StateBridge* bridge = nullptr;
};

// One question of the list, the files it may touch and what each answer leaves on disk.
struct Caller {
    const char* name;
    /** The host's save format the list writes. */
    std::string extension;
    std::function<void(TestList&)> act;
    std::string title;
    std::vector<std::string> buttons;
    /** Per answer: the files that must then hold which bytes ("" for absent, "*" for new bytes). */
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> outcomes;
};

std::vector<Caller> callers(const fs::path& presets)
{
    const std::string lead = (presets / "User/Lead.z2i").string();
    const std::string leadBak = (presets / "User/Lead.z2i.bak").string();
    const std::string a = (presets / "Local/Bass/A.fxp").string();
    const std::string b = (presets / "Local/Bass/B.fxp").string();
    return {
        { "save under an existing name", "z2i",
            [](TestList& list) { list.savePreset("Lead", false, false, nullptr); }, "File already exists",
            { "Overwrite", "Cancel", "Backup and Save" },
            { { "Overwrite", { { lead, "NEW STATE" }, { leadBak, "" } } },
                { "Backup and Save", { { lead, "NEW STATE" }, { leadBak, "OLD" } } },
                { "Cancel", { { lead, "OLD" }, { leadBak, "" } } } } },
        { "convert onto existing presets", "fxp",
            [](TestList& list) {
                list.setSelectedFolder(list.getRootFolder()->findDBPathInPresets("/Local/Bass"), false);
                std::vector<const PresetListItem*> rows;
                for (const PresetListItem& row : list.getRows())
                    if (row.getExtension() == ".z2i")
                        rows.push_back(&row);
                list.convertPresets(rows);
            },
            "B.fxp already exists", { "Replace", "Skip", "Stop" },
            { { "Replace", { { a, "*" }, { b, "*" } } }, { "Skip", { { a, "*" }, { b, "OLD" } } },
                { "Stop", { { a, "" }, { b, "OLD" } } } } },
    };
}

} // namespace

TEST_F(PresetQuestions, EachQuestionIsDrawnOverTheOpenEditorAndItsAnswerIsDone)
{
    for (const Caller& caller : callers(presets)) {
        for (const auto& [answer, files] : caller.outcomes) {
            SCOPED_TRACE(std::string(caller.name) + " / " + answer);
            auto list = layOut(caller.extension);
            {
                DrawnQuestions user(*viewMan);
                user.press = answer;
                caller.act(*list);
                ASSERT_EQ(user.boxes.size(), 1u) << "one box over the editor";
                EXPECT_EQ(user.boxes[0].title, caller.title);
                EXPECT_EQ(user.boxes[0].buttons, caller.buttons);
                EXPECT_FALSE(user.boxes[0].text().empty());
            }
            EXPECT_EQ(viewMan->getModalHandler(), nullptr) << "the box left the editor";
            for (const auto& [file, bytes] : files) {
                if (bytes.empty())
                    EXPECT_FALSE(fs::exists(file)) << file;
                else if (bytes == "*")
                    EXPECT_TRUE(fs::exists(file) && read(file) != "OLD") << file;
                else
                    EXPECT_EQ(read(file), bytes) << file;
            }
        }
    }
}

TEST_F(PresetQuestions, WithoutAnEditorTheSafeAnswerKeepsEveryStoredByte)
{
    for (const Caller& caller : callers(presets)) {
        SCOPED_TRACE(caller.name);
        auto list = layOut(caller.extension);
        const auto bytes = [this] {
            std::map<std::string, std::string> all;
            for (const auto& entry : fs::recursive_directory_iterator(presets))
                if (entry.is_regular_file())
                    all[entry.path().string()] = read(entry.path());
            return all;
        };
        const auto before = bytes();
        LogCapture log;
        caller.act(*list);
        EXPECT_EQ(bytes(), before);
        const std::string lines = log.take();
        EXPECT_NE(lines.find("no editor open to ask"), std::string::npos) << lines;
        EXPECT_NE(lines.find(caller.title), std::string::npos) << "the question's text is logged";
    }
}
