// A CLAP host that works on the built Brindlesky.clap from two threads at once,
// as the CLAP rules allow and real hosts do: its audio thread processes a
// fixed count of blocks with parameter automation in them while its main
// thread, round after round until the audio thread is through, loads states
// (a damaged one among them, refused) and presets, runs the plug-in's timers
// (the engine's idle work), opens and closes the editor without showing it,
// reads values and saves states. The
// main thread then loads the final settings while the audio still runs.
// Afterwards the instance saves exactly those settings and sounds as a fresh
// instance given them. Driven by counts, never by the clock: a slow machine
// only takes longer. tools/run-tsan-tests.sh runs it under ThreadSanitizer on request.
// The editor part needs an X server (xvfb-run in the test runs).
#include "ClapHost.h"
#include "ModuleLoading.h"
#include "ProductSkin.h"
#include "TestHome.h"
#include "ThreadedSession.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace clap_test;

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kFrames = 256;

void fillInput(AudioBlock& audio, int index)
{
    kt_test::fillSessionInput(audio.input(0).data(), audio.input(1).data(), kFrames, index);
}

class ClapThreadedHost : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef KT_BRINDLESKY_SKIN
        kt_test::installProductSkin(home.localData);
#endif
        handle = dlopen(KT_CLAP_MODULE, kt_test::moduleLoadFlags());
        ASSERT_NE(handle, nullptr) << dlerror();
        entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->init(KT_CLAP_MODULE));
        entered = true;
        factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override
    {
        instances.clear();
        if (entered)
            entry->deinit();
        // The module stays loaded, as most hosts keep it.
    }
    Instance& make()
    {
        const clap_plugin_t* plugin = factory->create_plugin(factory, host.clapHost(), "com.y-zo.Brindlesky");
        EXPECT_NE(plugin, nullptr);
        instances.push_back(std::make_unique<Instance>(host, plugin));
        EXPECT_TRUE(instances.back()->init());
        return *instances.back();
    }
    static std::string save(const Instance& instance) { return savedState(instance); }
    static bool load(const Instance& instance, const std::string& text) { return loadState(instance, text); }
    /** Puts every settable parameter (but the switches, and those the sessions hold at their minimum) at the
        same fraction of its range, through a flush while the instance is inactive. */
    static void setParameters(const Instance& instance, double fraction)
    {
        const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
        InputEvents in;
        for (uint32_t i = 0; i < params->count(instance.plugin); ++i) {
            clap_param_info_t info {};
            if (!params->get_info(instance.plugin, i, &info) || (info.flags & CLAP_PARAM_IS_READONLY)
                || info.max_value <= info.min_value || !kt_test::settingsMayMove(info.name))
                continue;
            double value = info.min_value + fraction * (info.max_value - info.min_value);
            if (info.flags & CLAP_PARAM_IS_STEPPED)
                value = std::round(value);
            if (kt_test::settingsHoldAtMinimum(info.name))
                value = info.min_value;
            in.add(paramValueEvent(0, info.id, value));
        }
        OutputEvents out;
        params->flush(instance.plugin, in.list(), out.list());
    }
    /** One pass of the host's main loop: the plug-in's timers and its readable watched descriptors. */
    void pumpMainLoop(const Instance& instance)
    {
        const auto* timers = instance.extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        const auto* fds = instance.extension<clap_plugin_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT);
        for (const auto& [id, period] : std::map<clap_id, uint32_t>(host.timers))
            if (host.timers.count(id))
                timers->on_timer(instance.plugin, id);
        for (const auto& [fd, flags] : std::map<int, clap_posix_fd_flags>(host.fds)) {
            pollfd watched { fd, POLLIN, 0 };
            if (poll(&watched, 1, 0) > 0 && (watched.revents & POLLIN) && host.fds.count(fd))
                fds->on_fd(instance.plugin, fd, CLAP_POSIX_FD_READ);
        }
    }
    bool hostMisuseLogged() const
    {
        for (const auto& line : host.logLines())
            if (line.first == CLAP_LOG_HOST_MISBEHAVING)
                return true;
        return false;
    }

    kt_test::TestHome home;
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    bool entered = false;
    const clap_plugin_factory_t* factory = nullptr;
    FakeHost host;
    std::vector<std::unique_ptr<Instance>> instances;
};

TEST_F(ClapThreadedHost, MainThreadWorkDuringPlaybackEndsInTheFinalSettingsAndTheirSound)
{
    // Three settings to move between, as states and as preset files; the last is the final one.
    Instance& instance = make();
    std::vector<std::string> states { save(instance) };
    for (double fraction : { 0.37, 0.81 }) {
        setParameters(instance, fraction);
        states.push_back(save(instance));
    }
    ASSERT_NE(states[1], states[0]);
    ASSERT_NE(states[2], states[1]);
    const std::string& finalState = states.back();
    std::vector<std::string> presetFiles;
    for (size_t i = 0; i < states.size(); ++i) {
        const std::string file = (home.root() / ("Threads " + std::to_string(i) + ".z2i")).string();
        kt_test::TestHome::writeFile(file, states[i].substr(states[i].find('\n') + 1));
        presetFiles.push_back(file);
    }
    ASSERT_TRUE(load(instance, states[0]));

    // The automation: a value for a few parameters in every block, the Panic button among them now and then.
    const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    const auto* presets = instance.extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
    const auto* gui = instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    ASSERT_NE(presets, nullptr);
    ASSERT_NE(gui, nullptr);
    std::vector<clap_param_info_t> infos;
    for (uint32_t i = 0; i < params->count(instance.plugin); ++i) {
        clap_param_info_t info {};
        if (params->get_info(instance.plugin, i, &info) && (info.flags & CLAP_PARAM_IS_AUTOMATABLE)
            && !(info.flags & CLAP_PARAM_IS_READONLY) && info.max_value > info.min_value)
            infos.push_back(info);
    }
    ASSERT_GT(infos.size(), 8u);
    // The switches states and presets keep as they are: the host's automation turns them off at the end.
    InputEvents switchesOff;
    for (const clap_param_info_t& info : infos)
        if (!kt_test::settingsMayMove(info.name))
            switchesOff.add(paramValueEvent(0, info.id, info.min_value));
    std::mt19937 random(29);
    std::vector<InputEvents> automation(64);
    for (InputEvents& events : automation)
        for (uint32_t time : { 0u, kFrames / 3, kFrames - 1 }) {
            const clap_param_info_t& info = infos[random() % infos.size()];
            const double unit = double(random() % 1000) / 999.0;
            events.add(paramValueEvent(time, info.id, info.min_value + unit * (info.max_value - info.min_value)));
        }

    ASSERT_TRUE(instance.activate(kRate, kFrames));
    const bool withEditor = std::getenv("DISPLAY") != nullptr;

    // The audio thread's part: a fixed count of automated blocks, then plain blocks until the main thread has
    // loaded the final state, then one that turns the switches off (with it the final settings) and a few
    // more for them to settle.
    std::atomic<bool> automationDone { false };
    std::atomic<bool> finalLoaded { false };
    std::atomic<int> badBlocks { 0 };
    const auto audio = [&] {
        AudioBlock block(kFrames, 2, false);
        const InputEvents none;
        OutputEvents out;
        const auto one = [&](int index, const InputEvents& events) {
            fillInput(block, index);
            out.events.clear();
            if (instance.processHere(block, kFrames, events, out) == CLAP_PROCESS_ERROR
                || !block.outputIsClean(kFrames))
                ++badBlocks;
        };
        int index = 0;
        for (; index < kt_test::kThreadedBlocks; ++index)
            one(index, automation[size_t(index) % automation.size()]);
        automationDone = true;
        while (!finalLoaded.load())
            one(index++, none);
        one(index++, switchesOff);
        for (int settle = 0; settle < kt_test::kSettleBlocks; ++settle)
            one(index++, none);
    };

    // The main thread's part: one piece of work per call, round after round, until the audio thread is done.
    int round = 0;
    int editorsOpened = 0;
    bool editorOpen = false;
    int loadsRefused = 0;
    int savesRefused = 0;
    // A state cut short (no terminator): refused whole, its values and lock marks put back beside the blocks.
    const std::string damaged = states[1].substr(0, states[1].size() / 2);
    int damagedTaken = 0;
    int damagedTried = 0;
    const auto mainThread = [&] {
        pumpMainLoop(instance);
        if (finalLoaded.load())
            return;
        if (automationDone.load()) {
            if (editorOpen)
                gui->destroy(instance.plugin);
            editorOpen = false;
            loadsRefused += !load(instance, finalState);
            finalLoaded = true;
            return;
        }
        const int step = round++;
        switch (step % 6) {
        case 0:
            loadsRefused += !load(instance, states[size_t(step / 6) % states.size()]);
            break;
        case 1:
            loadsRefused += !presets->from_location(instance.plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                presetFiles[size_t(step / 6 + 1) % presetFiles.size()].c_str(), nullptr);
            break;
        case 2:
            savesRefused += save(instance).rfind("#pgm=", 0) != 0;
            break;
        case 3:
            for (const clap_param_info_t& info : infos) {
                double value = 0;
                char text[64] = "";
                if (params->get_value(instance.plugin, info.id, &value))
                    params->value_to_text(instance.plugin, info.id, value, text, sizeof text);
            }
            break;
        case 4:
            // The editor opens (never shown) for a while and closes again, a few times at most: it is slow.
            if (withEditor && (editorOpen || editorsOpened < 3) && step % 24 == 4) {
                if (editorOpen) {
                    gui->destroy(instance.plugin);
                    editorOpen = false;
                } else {
                    editorOpen = gui->create(instance.plugin, CLAP_WINDOW_API_X11, false);
                    EXPECT_TRUE(editorOpen) << "the editor opens off-screen with an X server";
                    editorsOpened += editorOpen;
                }
            }
            break;
        case 5:
            damagedTaken += load(instance, damaged);
            ++damagedTried;
            break;
        default:
            break;
        }
    };
    host.onAudioThreadWhile(audio, mainThread);

    EXPECT_EQ(badBlocks.load(), 0) << "every block processed, its output finite";
    EXPECT_EQ(loadsRefused, 0);
    EXPECT_EQ(savesRefused, 0);
    EXPECT_EQ(damagedTaken, 0) << "a state cut short is refused";
    EXPECT_GT(damagedTried, 0);
    EXPECT_GT(round, 6) << "the main thread had a few rounds of work beside the audio";
    if (withEditor) {
        EXPECT_GT(editorsOpened, 0);
    }
    EXPECT_EQ(save(instance), finalState) << "the instance keeps exactly the settings loaded last";

    // The sound from here on: the same as an instance that only ever had the final settings.
    Instance& reference = make();
    ASSERT_TRUE(load(reference, finalState));
    ASSERT_TRUE(reference.activate(kRate, kFrames));
    instance.reset();
    reference.reset();
    double largest = 0.0;
    double wet = 0.0;
    host.onAudioThread([&] {
        AudioBlock a(kFrames, 2, false), b(kFrames, 2, false);
        const InputEvents none;
        OutputEvents out;
        for (int index = 0; index < kt_test::kComparedBlocks; ++index) {
            fillInput(a, index);
            fillInput(b, index);
            instance.processHere(a, kFrames, none, out);
            reference.processHere(b, kFrames, none, out);
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < kFrames; ++i) {
                    largest = std::max(largest, double(std::fabs(a.output(c)[i] - b.output(c)[i])));
                    wet = std::max(wet, double(std::fabs(b.output(c)[i] - b.input(c)[i])));
                }
        }
    });
    EXPECT_GT(wet, 1e-3) << "the final settings are audible, not a bypass";
    EXPECT_LE(largest, 1e-6) << "the sound after the threaded session is that of the final settings";

    instance.deactivate();
    reference.deactivate();
    EXPECT_FALSE(hostMisuseLogged()) << host.logLines().front().second;
    EXPECT_TRUE(host.wrongThreadCalls().empty()) << host.wrongThreadCalls().front();
}

} // namespace
