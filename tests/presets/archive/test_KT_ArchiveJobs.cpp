/*
 * Checks how a job's worker and the GUI side hand control to each other. The worker puts a
 * function to the GUI with runOnGuiAndWait and blocks until a tick has run it or the context is
 * cancelled or destroyed. A JobEnd going out of scope marks the job as finished, after which a
 * tick runs the finalize function and reports that the job is done. The last test covers the
 * message box function, a handler shared by the whole process that each user has to clear again.
 */
#include "ArchiveFixture.h"
#include "JobFixture.h"
#include "KT_ArchiveJobs.h"

#include <chrono>

using namespace archive_test;
using KT_FileArchive::ThreadContext;

namespace {

TEST(ArchiveJobContext, AWorkersQuestionIsAnsweredOnATickAndTheWorkerGoesOn)
{
    auto context = std::make_shared<KT_FileArchive::PackThreadContext>();
    std::thread::id guiThread;
    bool answered = false;
    // The worker holds its own shared pointer to the context, while the locals are taken by
    // reference. They can be read below without a lock because the worker has been joined by then.
    context->thread = std::make_unique<std::thread>([&, context] {
        answered = context->runOnGuiAndWait([&](KT_ViewMan*) {
            guiThread = std::this_thread::get_id();
            context->overwriteMode = KT_FileArchive::Replace;
        });
        KT_FileArchive::JobEnd end(nullptr, *context);
    });
    EXPECT_TRUE(tickUntilDone(*context));
    EXPECT_TRUE(answered);
    // Equal ids show that the question ran inside tick on this thread and not on the worker.
    EXPECT_EQ(guiThread, std::this_thread::get_id());
    EXPECT_EQ(context->overwriteMode, KT_FileArchive::Replace);
    EXPECT_EQ(context->state.load(), ThreadContext::Finished);
    // The tick that reports the end has also joined the worker.
    EXPECT_FALSE(context->thread->joinable());
}

TEST(ArchiveJobContext, CancellingReleasesAWaitingQuestionUnanswered)
{
    auto context = std::make_shared<KT_FileArchive::PackThreadContext>();
    bool ran = false;
    // Starts at -1 so that a call that did not return differs from one that returned false, which
    // gives 0.
    std::atomic<int> answer {-1};
    context->thread = std::make_unique<std::thread>([&, context] {
        answer = context->runOnGuiAndWait([&](KT_ViewMan*) { ran = true; }) ? 1 : 0;
        KT_FileArchive::JobEnd end(nullptr, *context);
    });
    // Cancelling before the question is pending would test a refused question and not the release
    // of a waiting one.
    ASSERT_TRUE(waitForQuestion(*context));
    context->cancel();
    EXPECT_TRUE(tickUntilDone(*context));
    EXPECT_EQ(answer.load(), 0);
    EXPECT_FALSE(ran);
    // A cancelled context asks nothing more.
    EXPECT_FALSE(context->runOnGuiAndWait([&](KT_ViewMan*) { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(ArchiveJobContext, DestroyingAContextReleasesAndJoinsItsWorker)
{
    std::atomic<bool> returned {false};
    {
        auto context = std::make_unique<KT_FileArchive::PackThreadContext>();
        // The worker gets a plain pointer. A shared owner inside the thread would keep the context
        // alive, and its destructor would not run at the end of the block.
        auto* raw = context.get();
        context->thread = std::make_unique<std::thread>([raw, &returned] {
            raw->runOnGuiAndWait([](KT_ViewMan*) {});
            returned = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (raw->state.load() != ThreadContext::Question && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
    // Read straight after the block, so it holds just when the destructor has both released the
    // question and waited for the worker.
    EXPECT_TRUE(returned.load());
}

TEST(ArchiveJobContext, FinalizeRunsOnceAndAnEmptyFunctionIsLogged)
{
    KT_FileArchive::InstallThreadContext context;
    int runs = 0;
    context.finalizeFunction = [&] { ++runs; };
    RecordingProgress progress;
    { KT_FileArchive::JobEnd end(&progress, context); }
    EXPECT_EQ(progress.finished(), 1);
    EXPECT_TRUE(context.tick(nullptr));
    // A finished context still answers true on a later tick, but the finalize function is not run
    // a second time.
    EXPECT_TRUE(context.tick(nullptr));
    EXPECT_EQ(runs, 1);

    KT_FileArchive::InstallThreadContext empty;
    // Set by hand: no worker or JobEnd is needed to reach the finalize step.
    empty.state = ThreadContext::Finished;
    LogCapture log;
    EXPECT_NO_THROW(empty.tick(nullptr));
    EXPECT_NE(log.take().find("without a finalize function"), std::string::npos);
}

TEST(ArchiveJobContext, MessageBoxWithoutAHandlerTakesTheSafeAnswer)
{
    KT_FileArchive::setMessageBoxFunction({});
    LogCapture log;
    // Without a handler the answer comes from the offered buttons: "No" or "Stop" is taken where
    // present, and an empty string is returned when neither is offered.
    EXPECT_EQ(KT_FileArchive::showMessageBox(nullptr, "Question?", "", {"Yes", "No"}, 2), "No");
    EXPECT_EQ(KT_FileArchive::showMessageBox(nullptr, "Replace?", "", {"Replace", "Skip", "Stop"}, 2), "Stop");
    EXPECT_EQ(KT_FileArchive::showMessageBox(nullptr, "Replace?", "", {"Replace", "Keep Both"}, 2), "")
        << "nothing safe offered: nothing chosen";
    EXPECT_NE(log.take().find("message box 'Question?': no editor open to ask ''; answered 'No'"), std::string::npos);
    std::vector<std::string> seen;
    KT_FileArchive::setMessageBoxFunction(
        [&](KT_ViewMan*, const std::string& m, const std::string&, const std::vector<std::string>& b, int) {
            seen.push_back(m);
            return b.back();
        });
    EXPECT_EQ(KT_FileArchive::showMessageBox(nullptr, "Q", "", {"Yes", "No"}, 2), "No");
    // The handler refers to the local list, so it has to go before the test ends.
    KT_FileArchive::setMessageBoxFunction({});
    EXPECT_EQ(seen, std::vector<std::string> {"Q"});
}

} // namespace
