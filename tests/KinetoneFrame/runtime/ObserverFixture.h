#pragma once
// A file-system observer over a temporary folder (HOME and XDG folders moved
// there too), with a listener that writes every call down as text.
#include "KT_FilesystemObserver.h"
#include "LogCapture.h"
#include "PlatformRunLoop.h"

#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kt_test {

namespace bfs = boost::filesystem;

/** Records each call as "begin", "end 0", "end 1", "created file <path>", "renamed dir <a> <b>", ... */
class RecordingListener : public KT_FilesystemObserver::Listener {
public:
    std::vector<std::string> calls;
    std::function<void(const std::string&)> onCall;

    void itemCreated(const bfs::path& p, int kind) override { add("created", kind, p.string()); }
    void itemRemoved(const bfs::path& p, int kind) override { add("removed", kind, p.string()); }
    void itemModified(const bfs::path& p, int kind) override { add("modified", kind, p.string()); }
    void itemRenamed(const bfs::path& a, const bfs::path& b, int kind) override { add("renamed", kind, a.string() + " " + b.string()); }
    void itemMoved(const bfs::path& a, const bfs::path& b, int kind) override { add("moved", kind, a.string() + " " + b.string()); }
    void eventsBegin() override { note("begin"); }
    void eventsEnd(bool rescan) override { note(rescan ? "end 1" : "end 0"); }

    bool has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    bool ended() const { return has("end 0") || has("end 1"); }

private:
    void add(const char* what, int kind, const std::string& paths)
    {
        note(std::string(what) + (kind == KT_FilesystemObserver::kKindFolder ? " dir " : " file ") + paths);
    }
    void note(const std::string& call)
    {
        calls.push_back(call);
        if (onCall)
            onCall(call);
    }
};

class ObserverTest : public testing::Test {
protected:
    void SetUp() override
    {
        base = std::filesystem::canonical(home.root()).string();
        root = base + "/watched";
        std::filesystem::create_directories(root);
        observer->addListener(&listener);
    }
    void TearDown() override { observer->removeListener(&listener); }

    /** A path below the temporary folder, as text. */
    std::string at(const std::string& rel) const { return base + "/" + rel; }
    static void write(const std::string& path, const std::string& text = "x") { TestHome::writeFile(path, text); }

    /** Pumps the main run loop until the condition holds or a generous deadline passes. */
    static bool pumpUntil(const std::function<bool()>& done, double seconds = 60)
    {
        const double deadline = platform::RunLoop::now() + seconds;
        while (!done() && platform::RunLoop::now() < deadline)
            platform::RunLoop::main().runFor(0.01);
        return done();
    }
    /** Pumps until the listener has seen the end of a batch. */
    bool nextBatch() { return pumpUntil([&] { return listener.ended(); }); }

    TestHome home;
    std::string base, root;
    RecordingListener listener;
    std::unique_ptr<KT_FilesystemObserver::FSEventObserver> observer = KT_FilesystemObserver::FSEventObserver::create(true, 0);
};

} // namespace kt_test
