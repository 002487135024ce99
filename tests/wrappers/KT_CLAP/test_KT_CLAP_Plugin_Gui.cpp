// The CLAP editor hidden by the host: a sound-set job's question is not drawn
// over the hidden window (its nested loop would wait inside the host's timer
// call, where nothing can show the window again); it waits until the host
// shows the editor, and the job stops with nothing replaced when the host
// destroys it instead. Needs an X server (xvfb-run); skips without one.
#include "ClapFixture.h"

#include "KT_ArchiveJobs.h"
#include "KT_ArchiveReceiver.h"
#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_ClipboardTypes.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_DisplayInfo.h"
#include "KT_DragDrop.h"
#include "KT_FileArchive.h"
#include "KT_FileArchive_Jobs.h"
#include "KT_MessageBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace clap_test;
namespace fs = std::filesystem;

namespace {

class ClapGui : public ClapFixture {
protected:
    void TearDown() override
    {
        KT_Dialog::setAlertAnswerer({});
        ClapFixture::TearDown();
    }
    /** A sound-set archive of the running product holding one preset. */
    fs::path archiveFor(const KT_ProcessDescription& product, const fs::path& folder)
    {
        const fs::path file = folder / "Pads.yzo-soundset";
        const std::string manifest = std::string(R"({"type": "yzo-soundset", "title": "Warm Pads", "main_product": ")")
            + product.main + R"(", "sub_product": [")" + product.sub + R"("]})";
        const std::string preset = "preset";
        std::unique_ptr<KT_FileArchive::Writer> writer = KT_FileArchive::createWriter(KT_FileArchive::SoundSet);
        EXPECT_TRUE(writer->create(file.string()));
        EXPECT_TRUE(writer->addBuffer("config.json", manifest.data(), manifest.size(), false));
        EXPECT_TRUE(writer->addBuffer("Presets/S/x.z2i", preset.data(), preset.size(), false));
        EXPECT_TRUE(writer->close());
        return file;
    }
};

} // namespace

TEST_F(ClapGui, AQuestionOfAHiddenEditorWaitsForItToBeShownWhileTheHostsTimerReturns)
{
    for (const bool showAgain : { true, false }) {
        SCOPED_TRACE(showAgain ? "shown again" : "destroyed while hidden");
        host.offerPosixFd = false; // the host's timer drives the editor
        Instance& instance = make();
        const clap_plugin_t* p = instance.plugin;
        const auto* gui = instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);
        if (!gui->create(p, CLAP_WINDOW_API_X11, false))
            GTEST_SKIP() << "no editor without an X server; the editor tests run under xvfb-run";
        ASSERT_TRUE(gui->show(p));
        instance.runMainLoop(0.05);
        KT_Cocoa_ViewMan* viewMan = pluginOf(instance).editorView()->getViewMan();
        ASSERT_NE(viewMan, nullptr);

        // The questions the user is asked (notes of the editor's own, such as a missing locale, aside), and
        // whether the host had hidden the editor then.
        bool hiddenByHost = false;
        std::vector<bool> askedWhileHidden;
        KT_Dialog::setAlertAnswerer([&](const KT_Dialog::Alert& alert) {
            if (alert.buttons.size() < 2)
                return 0;
            askedWhileHidden.push_back(hiddenByHost);
            return 1; // "Skip": the folder stays
        });

        // An unpack whose target folder exists: the job asks whether to replace it.
        const fs::path sets = home.home / (showAgain ? "SetsA" : "SetsB");
        fs::create_directories(sets / "Pads");
        std::ofstream(sets / "Pads" / "mine.txt") << "mine";
        const fs::path archive = archiveFor(viewMan->getPluginInfo(), sets);
        KT_DragDrop::Session session;
        KT_Clipboard::Item item;
        item.addFile(archive.string(), KT_Clipboard::kSoundset);
        session.getClipboard().addItem(item);
        viewMan->prepareDropReceiver(&session);
        auto* receiver = dynamic_cast<KT_ArchiveReceiver*>(viewMan->getDropReceiver());
        ASSERT_NE(receiver, nullptr);
        auto job = std::make_shared<KT_FileArchive::PackThreadContext>();
        job->overwriteMode = KT_FileArchive::Ask;
        job->thread = std::make_unique<std::thread>(KT_FileArchive::startUnpackThread({ archive.string() }, std::nullopt,
            KT_FileArchive::Quiet, std::make_shared<KT_DisplayInfo::Progress>(), job));
        std::weak_ptr<KT_FileArchive::ThreadContext> watched = job;
        receiver->setJob(std::move(job));

        ASSERT_TRUE(gui->hide(p));
        hiddenByHost = true;
        // The host's loop goes on: each timer call returns while the job waits with its question.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (watched.lock()->state.load() != KT_FileArchive::ThreadContext::Question
            && std::chrono::steady_clock::now() < end)
            instance.runMainLoop(0.02);
        ASSERT_EQ(watched.lock()->state.load(), KT_FileArchive::ThreadContext::Question);
        instance.runMainLoop(0.2);
        EXPECT_TRUE(askedWhileHidden.empty()) << "a question was drawn over the hidden editor";
        EXPECT_EQ(watched.lock()->state.load(), KT_FileArchive::ThreadContext::Question);

        if (showAgain) {
            ASSERT_TRUE(gui->show(p));
            hiddenByHost = false;
            const auto shownEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!watched.expired() && std::chrono::steady_clock::now() < shownEnd)
                instance.runMainLoop(0.02);
            EXPECT_TRUE(watched.expired()) << "the job ended once asked";
            EXPECT_EQ(askedWhileHidden, std::vector<bool> { false });
        }
        gui->destroy(p);
        EXPECT_TRUE(watched.expired());
        EXPECT_EQ(askedWhileHidden.size(), showAgain ? 1u : 0u);
        EXPECT_FALSE(fs::exists(sets / "Pads" / "Presets")) << "nothing was replaced";
        EXPECT_TRUE(fs::exists(sets / "Pads" / "mine.txt"));
        KT_Dialog::setAlertAnswerer({});
        instances.clear();
    }
}
