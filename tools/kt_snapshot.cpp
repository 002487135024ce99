// Draws editor controls off-screen into a PNG file, so that a person can look at
// what the controls draw: a headless editor on the product engine places the
// controls of a skin fragment (CONTROL and PROPERTY lines as the setup script
// writes them), with the fonts of a Fonts folder, and paints the tree through
// the off-screen platform context.
//
//   kt_snapshot [--skin fragment.txt | --group stack|curve|curvemodes|curveselect|vector|filters|display|steps|
//               splinewave|panes|keyboards|multistage|multidatagraph|metaxy|wires|eq|buttons|splineeq|lit|genericeq|nativetext|palette|graphs|colours|tables]
//               [--images folder] [--fonts folder] [--out file.png] [--size WxH] [--edit name]
//
// Without --skin a built-in fragment shows a panel with two labels in two fonts,
// knobs, a slider, value displays and a modulation assigner.
// --group stack draws a group that code builds instead: a fitting stack with a
// header, labels, a separator, state buttons (one showing progress) and a text
// input showing its hint. --group curve draws a curve edit controller's overlay
// (KtCurveEditorSample.h): a loop, a selection, a hover ring, a guide, the grid
// and a selection rectangle; --group curvemodes the shapes and the morph
// controllers' overlays (KtCurveModeSample.h); --group curveselect four
// curve-set selectors, one per select-line style (KtCurveSelectSample.h).
// --group vector draws the vector graphics of the
// --images folder (its ".svg" files and the GRAPHIC lines of its
// "graphics.txt", as in tests/KT_View/view/data/vector): every shape class, a
// recoloured SVG with a gradient and a stack with a blur layer. --group filters
// draws the test skin of KtFilterSample.h: a pane rendering off screen under
// each image filter (standard, bump, shadow, Perlin noise).
// --group steps draws rotary switches, record knobs, a fader box with a marked
// fader and range sliders (KtStepControlsGroup.h).
// --edit puts the editor in edit mode and selects the named control (the
// built-in fragment selects its panel), which draws the edit frame and handles.
// --group display draws meters, a wavetable selector and a hotspot over the
// headless test engine (KtDisplayGroup.h); --group splinewave the spline wave
// editor's four humps (KtSplineWaveSample.h). --group panes draws the panes' test skin
// (KtPaneSample.h): a two-layer pane on each layer, a lit tab, an off-screen pane with a
// multiplying surface and a rounded pane.
// --group keyboards both on-screen keyboards with held keys and scale dots over the engine's
// "Keys" module (KtKeyboardSample.h); --group multistage the multi-stage envelope editor with
// a loop (KtMultiStageSample.h); --group multidatagraph a multi-data graph after ten "glow"
// frames (KtMultiDataGraphSample.h); --group metaxy two meta XY pads in the pan-and-width and
// grab displays (KtMetaXYSample.h); --group xy the pads, a meta range, both scale modes and a "2x2"
// segment selector (KtXYSample.h); --group eq both EQ views with curves and handles
// (KtEQViewsSample.h).
// --group buttons radio, lit and push buttons and parameter displays over it
// (KtButtonGroup.h).
// --group splineeq the spline EQ view with a hovered band (KtSplineEQSample.h); --group
// genericeq the generic EQ view with and without its band-shape graphics
// (KtGenericEQSample.h).
// --group lit an off-screen pane with a light, a bevelled box and a sphere, and the small
// navigation controls beside it (KtLitSample.h).
// --group nativetext the editor's own in-place fields and text-input panels as this desktop
// draws them (KtNativeTextSample.h).
// --group racks a rack with its scroll bar, a stacked rack, a layer selector, a radio group, a
// control link, a GUI size switch and two status displays (KtRackGroup.h).
// --group palette a palette of two groups with a stack, a sticker over a PNG picture and a
// graphics plotter drawing a scene (KtPaletteGroup.h).
// --group graphs four data graphs over synthetic blocks after a few "glow" passes: an oscilloscope, a
// spectrum curve with markers and its legend, two envelopes and a point cloud (KtDataGraphSample.h).
// --group envelope two multipoint wave editors (modes 0 and 2) and a segment envelope over its
// magnifier (KtEnvelopeSample.h).
// --group colours the colour view's workbench: a gradient with its handles, the palette of
// colour swatches and the rows of channel sliders (KtColourGroup.h).
// --group presetbrowser the preset browser's folder pane over a small preset tree
// (KtPresetBrowserSample.h); --group tagpanes two tag filters and three preset taggers over a
// tags database (KtTagPanesSample.h).
// --group presetselector two preset selectors over a fixture folder, vertical and horizontal (KtPresetSelectorSample.h).
// --group presetbrowserview the whole preset browser (folder pane, selector, inspector) over a
// scanned preset database (KtPresetBrowserViewSample.h).
// --group presetsaver a patch saver and two module savers, one named, one not
// (KtPresetSaverSample.h).
// --group skineditor the root view in
// edit mode with its grid, value cells, a node view and a tree graph (KtSkinEditorSample.h).
// --group skinlabs the graphic control over a stack, the graphics lab and the cursor editor (KtSkinLabsSample.h).
// The fonts default to the system's DejaVu folder.

#include "Brindlesky_AudioMan.h"
#include "KT_CG_Context.h"
#include "KT_Colour.h"
#include "KT_FontControl.h"
#include "KT_FourCC.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ScriptLine.h"
#include "KT_ViewControl.h"
#include "KT_parameter.h"
#include "KT_View_Knob.h"
#include "KT_View_ModAssigner.h"
#include "KT_View_Slider.h"
#include "KT_View_ValueDisplay.h"
#include "KtControlSamples.h"
#include "KtDataGraphSample.h"
#include "KtPaletteGroup.h"
#include "KtColourGroup.h"
#include "KtSkinEditorSample.h"
#include "KtSkinLabsSample.h"
#include "KtCurveEditorSample.h"
#include "KtEditorSnapshotTool.h"
#include "KtCurveModeSample.h"
#include "KtCurveSelectSample.h"
#include "KtUnoSplineWaveSample.h"
#include "KtFilterSample.h"
#include "KtLitSample.h"
#include "KtPaneSample.h"
#include "KtButtonGroup.h"
#include "KtRackGroup.h"
#include "KtDisplayGroup.h"
#include "KtDialogSample.h"
#include "KT_HeadlessTestProduct.h"
#include "KtPngWriter.h"
#include "KtSnapshotGroups.h"
#include "KtGenericEQSample.h"
#include "KtSplineEQSample.h"
#include "KtSplineWaveSample.h"
#include "KtKeyboardSample.h"
#include "KtEQViewsSample.h"
#include "KtMetaXYSample.h"
#include "KtAssortedSample.h"
#include "KtModularSample.h"
#include "KtWireSample.h"
#include "KtXYSample.h"
#include "KtMultiDataGraphSample.h"
#include "KtMultiStageSample.h"
#include "KtNativeTextSample.h"
#include "KtTablesSample.h"
#include "KtEnvelopeSample.h"
#include "KtStepControlsGroup.h"
#include "KtPresetBrowserSample.h"
#include "KtTagPanesSample.h"
#include "KtPresetSelectorSample.h"
#include "KtPresetBrowserViewSample.h"
#include "KtPresetSaverSample.h"
#include "KtGenericStepSample.h"
#include "PlatformFolders.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* const kBuiltInSkin = R"(
CONTROL type='Label' name='Panel' bounds='10.00 10.00 220.00 80.00' layerMask='ffffffff'
PROPERTY control='Panel' name='labeltext' id='0' value=''
CONTROL type='Label' name='Sans' bounds='10.00 12.00 200.00 22.00' parent='Panel' layerMask='ffffffff'
PROPERTY control='Sans' name='font' id='0' value='DejaVuSans'
PROPERTY control='Sans' name='labeltext' id='0' value='Feedback 42 %'
PROPERTY control='Sans' name='FontSize' id='0' value='14'
CONTROL type='Label' name='Mono' bounds='10.00 44.00 200.00 22.00' parent='Panel' layerMask='ffffffff'
PROPERTY control='Mono' name='font' id='0' value='DejaVuSansMono'
PROPERTY control='Mono' name='labeltext' id='0' value='Time 1/8 dotted'
PROPERTY control='Mono' name='FontSize' id='0' value='14'
CONTROL type='ValueDisplay' name='Mix' bounds='180.00 96.00 60.00 16.00' layerMask='ffffffff'
PROPERTY control='Mix' name='Decimal Places' id='0' value='2'
PROPERTY control='Mix' name='font' id='0' value='DejaVuSans'
PARAMETER control='Mix' port='meter / parameter' module='Delay' parameter='Mix'
CONTROL type='Knob' name='Rate' bounds='10.00 100.00 48.00 48.00' layerMask='ffffffff'
PARAMETER control='Rate' port='Knob Value' module='LFO' parameter='Rate'
CONTROL type='Knob' name='Stereo' bounds='66.00 100.00 48.00 48.00' layerMask='ffffffff'
PARAMETER control='Stereo' port='Knob Value' module='LFO' parameter='Stereo'
CONTROL type='Knob' name='Wave' bounds='122.00 100.00 48.00 48.00' layerMask='ffffffff'
CONTROL type='Label' name='WaveName' bounds='0.00 50.00 48.00 14.00' parent='Wave' layerMask='ffffffff'
PARAMETER control='Wave' port='Knob Value' module='LFO' parameter='FMod'
PARAMETER control='Wave' port='Menu' module='LFO' parameter='Wave'
CONTROL type='ValueDisplay' name='RateText' bounds='180.00 118.00 60.00 14.00' layerMask='ffffffff'
PROPERTY control='RateText' name='Text Format' id='0' value='Generic'
PARAMETER control='RateText' port='meter / parameter' module='LFO' parameter='Rate'
CONTROL type='Slider' name='Fader' bounds='255.00 10.00 24.00 103.00' layerMask='ffffffff'
PARAMETER control='Fader' port='Slider Value' module='Delay' parameter='Mix'
CONTROL type='ModAssigner' name='LFOMod' bounds='180.00 138.00 64.00 14.00' layerMask='ffffffff'
PROPERTY control='LFOMod' name='font' id='0' value='DejaVuSans'
PROPERTY control='LFOMod' name='Display Text' id='0' value='LFO'
PROPERTY control='LFOMod' name='mouseOverAlign' id='0' value='left'
PROPERTY control='LFOMod' name='ModSource' id='0' value='LFO'
)";

// The token after the attribute's name, or null.
const char* attribute(const KT_ScriptLine& line, const char* name)
{
    for (int i = 1; i + 1 < line.tokenCount; ++i)
        if (std::strcmp(line.token(i), name) == 0)
            return line.token(i + 1);
    return nullptr;
}

KT_ViewControl* findControl(KT_ViewMan& viewMan, const char* name)
{
    KT_ViewControl* root = viewMan.getRootControl();
    return root && name ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, name)) : nullptr;
}

// Places the controls of the fragment; unknown types and controls are reported and skipped.
void placeControls(KT_ViewMan& viewMan, const std::string& skin)
{
    KT_ScriptLine line;
    for (int at = 0; at < int(skin.size());) {
        at = readScriptLine(at, skin.c_str(), int(skin.size()), line);
        const std::string keyword = line.keyword();
        if (keyword == "CONTROL") {
            const char* type = attribute(line, "type");
            const char* bounds = attribute(line, "bounds");
            KT_Rect r;
            if (bounds)
                std::sscanf(bounds, "%f %f %f %f", &r.x, &r.y, &r.w, &r.h);
            KT_ViewControl* control = viewMan.createControl(type, &r);
            if (!control) {
                std::fprintf(stderr, "kt_snapshot: no control type '%s'\n", type ? type : "");
                continue;
            }
            if (const char* name = attribute(line, "name"))
                control->setName(name);
            if (KT_ViewControl* parent = findControl(viewMan, attribute(line, "parent")))
                parent->addControl(control, -1, true);
            else
                viewMan.addControl(control, nullptr);
            if (const char* mask = attribute(line, "layerMask"))
                control->setLayerMask(static_cast<int>(std::strtoul(mask, nullptr, 16)));
            control->setVisible(true, -1, false);
            control->setEditState(0);
        } else if (keyword == "PARAMETER") {
            if (KT_ViewControl* control = findControl(viewMan, attribute(line, "control")))
                control->connectParameter(attribute(line, "port"), attribute(line, "module"),
                    attribute(line, "parameter"), attribute(line, "valueString"));
        } else if (keyword == "PROPERTY") {
            KT_ViewControl* control = findControl(viewMan, attribute(line, "control"));
            int count = 0;
            const char* idText = getScriptAttribute(line, kScriptAttributeId, &count);
            const int id = idText && count > 0 ? line.ids[0] : 0;
            const char* name = getScriptAttribute(line, kScriptAttributeName, &count);
            const char* value = getScriptAttribute(line, kScriptAttributeValue, &count);
            if (control && name)
                control->setProperty(name, id, value ? value : "");
            else
                std::fprintf(stderr, "kt_snapshot: PROPERTY for a missing control '%s'\n",
                    attribute(line, "control") ? attribute(line, "control") : "");
        }
    }
}

// Dresses knobs and sliders that have no images with the sample images (drawn into the folder).
void dressControls(KT_ViewMan& viewMan, const std::string& folder)
{
    const KtControlSamples samples = makeControlSamples(viewMan, folder);
    // The colours a skin would give the modulation display and the sliders' value bars.
    if (!viewMan.findColour("ModMatrixBeamOver"))
        viewMan.addColour(new KT_Colour(&viewMan, "ModMatrixBeamOver", 0xe07010ff));
    auto* bar = new KT_Colour(&viewMan, "SampleSliderBar", 0x40a040ff);
    viewMan.addColour(bar);
    std::vector<KT_ViewControl*> pending { viewMan.getRootControl() };
    while (!pending.empty()) {
        KT_ViewControl* control = pending.back();
        pending.pop_back();
        if (!control)
            continue;
        pending.push_back(dynamic_cast<KT_ViewControl*>(control->next));
        pending.push_back(control->firstChildControl());
        if (std::strcmp(control->getTypeName(), "Knob") == 0 && !control->getGraphic(0)) {
            control->setGraphic(samples.knobBackground, 0);
            control->setGraphic(samples.knobCap, 1);
            control->setGraphic(samples.knobPointer, 2);
            control->setProperty("pointerSize", 0, "16");
            control->setProperty("pointerRadius", 0, "75");
        } else if (std::strcmp(control->getTypeName(), "Slider") == 0 && !control->getGraphic(2)) {
            control->setGraphic(samples.sliderHandle, 2);
            control->setColour(bar, 2);
        }
    }
}

// Builds a group on a headless editor over an engine of its own, paints it on white and writes the PNG.
template <typename Engine, typename Build>
bool drawGroupOnEngine(Engine& engine, const std::string& out, const std::string& fonts, int width, int height,
    Build build, bool onTop = false)
{
    engine.engage();
    bool written = false;
    {
        KT_Headless_View_Interface viewInterface(&engine);
        KT_Headless_ViewMan viewMan(&viewInterface);
        // Every group's font controls read the Fonts folder (the option's, else DejaVu's).
        viewMan.setPath(KT_FontControl::kPathFonts, fonts);
        build(viewMan);
        KT_CG_Context context(width, height);
        context.setColourRGBA(1, 1, 1, 1);
        context.fillRect({ 0, 0, float(width), float(height) });
        viewMan.getRootControl()->paintTree(&context, { 0, 0, float(width), float(height) }, true, true, true);
        if (onTop)
            KtLitSample::paintOnTop(viewMan, context);
        written = writePng(out.c_str(), context);
    }
    engine.disengage();
    return written;
}

// The same over the test engine (whose meter and record parameters the display group shows).
template <typename Build>
bool drawHeadlessGroup(const std::string& out, const std::string& fonts, int width, int height, Build build,
    bool keys = false, bool onTop = false)
{
    KT_HeadlessTestProduct engine(0, 1, keys);
    return drawGroupOnEngine(engine, out, fonts, width, height, build, onTop);
}

// Every --group the tool draws; the check of the command line and the help both read this list.
constexpr const char* kGroups[] = { "stack", "curve", "curvemodes", "curveselect", "vector", "filters", "display",
    "steps", "splinewave", "panes", "keyboards", "multistage", "multidatagraph", "metaxy", "wires", "eq", "buttons",
    "splineeq", "genericeq", "lit", "dialogs", "nativetext", "racks", "palette", "graphs", "colours", "assorted",
    "modular", "tables", "presetbrowser", "skineditor", "envelope", "stepeditor", "xy", "tagpanes", "skinlabs",
    "presetselector", "presetbrowserview", "presetsaver", "unosplinewave" };

bool isGroup(const std::string& name)
{
    return std::find(std::begin(kGroups), std::end(kGroups), name) != std::end(kGroups);
}

void printUsage(std::FILE* to)
{
    std::string groups;
    for (const char* group : kGroups)
        groups.append(groups.empty() ? "" : "|").append(group);
    std::fprintf(to,
        "usage: kt_snapshot [--skin fragment.txt | --group %s] [--images folder] [--fonts folder] [--out file.png]\n"
        "                   [--size WxH] [--edit name]\n"
        "       kt_snapshot --editor skinfolder [--ticks n] [--x11 yes|no] [--scale 1|2] [--press control[,control...]]\n"
        "                   [--question yes|no] [--out file.png]\n"
        "       kt_snapshot --help\n"
        "--group vector needs --images; --editor opens the product's editor window on a skin folder (Scripts, Images,\n"
        "Fonts), --press clicks the named controls first, --question puts the save question over it.\n",
        groups.c_str());
}

int usage()
{
    printUsage(stderr);
    return 2;
}

// The pipe the stop signals' handler writes the signal's number into (the one thing a handler may safely do), and
// the signals it handles.
int gStopPipe[2] = { -1, -1 };
constexpr int kStopSignals[] = { SIGINT, SIGTERM };

extern "C" void onStopSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(gStopPipe[1], &number, 1);
    errno = saved;
}

// The pictures are the tool's own, not the user's: it runs in a home of its own, made fresh and removed at the end,
// so the editors it opens neither read nor rewrite the user's preferences, preset database or presets. The Desktop
// stays the user's, where a log file put there asks for the engine's log, and so does the display's authority. The
// temporary folder is one inside the home, so that whatever the tool makes goes with it. A tool stopped by SIGINT
// or SIGTERM removes its home too: the handler hands the signal through a pipe to a thread of the home's, which
// removes the folder and ends the process by the same signal, so whoever stopped it sees the usual status.
class ScratchHome {
public:
    ScratchHome()
    {
        const std::vector<std::string> desktop =
            platform::searchPathForDirectories(platform::SearchPathDirectory::Desktop, platform::SearchPathDomain::User);
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "kt_snapshot_home.XXXXXX").string();
        if (error || !mkdtemp(pattern.data())) {
            std::fprintf(stderr, "kt_snapshot: cannot make a home of its own in the temporary folder: %s\n",
                         std::strerror(errno));
            return;
        }
        mFolder = pattern;
        watchStopSignals();
        if (!desktop.empty())
            setenv("XDG_DESKTOP_DIR", desktop.front().c_str(), 1);
        // Without XAUTHORITY the X libraries read the display's cookie from $HOME/.Xauthority: the user's file,
        // named before HOME changes, or no window opens.
        const char* home = std::getenv("HOME");
        if (!std::getenv("XAUTHORITY") && home && *home)
            setenv("XAUTHORITY", (std::string(home) + "/.Xauthority").c_str(), 1);
        setenv("HOME", mFolder.c_str(), 1);
        for (const auto& [name, below] : { std::pair { "XDG_DATA_HOME", "/.local/share" },
                 std::pair { "XDG_CONFIG_HOME", "/.config" }, std::pair { "XDG_CACHE_HOME", "/.cache" },
                 std::pair { "XDG_STATE_HOME", "/.local/state" }, std::pair { "TMPDIR", "/tmp" } })
            setenv(name, (mFolder + below).c_str(), 1);
        fs::create_directories(mFolder + "/tmp", error);
    }
    ~ScratchHome()
    {
        if (mFolder.empty())
            return;
        // The watcher goes first (it ends the process when a signal came before this byte), then the home; a
        // signal caught after the watcher ended waits in the pipe, and is raised again once the home is gone.
        if (mWatcher.joinable()) {
            // Should the pipe be full, it is full of signals, and the watcher ends the process on the first.
            const unsigned char done = 0;
            [[maybe_unused]] const ssize_t written = write(gStopPipe[1], &done, 1);
            mWatcher.join();
        }
        remove();
        for (size_t i = 0; i < std::size(kStopSignals); ++i)
            if (mHandled[i])
                sigaction(kStopSignals[i], &mPrevious[i], nullptr);
        if (gStopPipe[0] < 0)
            return;
        unsigned char pending = 0;
        fcntl(gStopPipe[0], F_SETFL, O_NONBLOCK);
        while (read(gStopPipe[0], &pending, 1) == 1)
            if (pending != 0)
                raise(pending);
        close(gStopPipe[0]);
        close(gStopPipe[1]);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;
    bool made() const { return !mFolder.empty(); }

private:
    void watchStopSignals()
    {
        if (pipe2(gStopPipe, O_CLOEXEC) != 0) {
            std::fprintf(stderr, "kt_snapshot: no pipe for the stop signals (%s): a stopped tool leaves %s\n",
                         std::strerror(errno), mFolder.c_str());
            return;
        }
        fcntl(gStopPipe[1], F_SETFL, O_NONBLOCK);
        mWatcher = std::thread([this] {
            unsigned char number = 0;
            ssize_t got = 0;
            while ((got = read(gStopPipe[0], &number, 1)) < 0 && errno == EINTR) {
            }
            if (got != 1 || number == 0)
                return;
            remove();
            // The signal's own action, for this thread too, ends the process.
            signal(number, SIG_DFL);
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, number);
            pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
            raise(number);
        });
        // A signal the tool was started ignoring (a background job's SIGINT) stays ignored.
        for (size_t i = 0; i < std::size(kStopSignals); ++i) {
            if (sigaction(kStopSignals[i], nullptr, &mPrevious[i]) != 0 || mPrevious[i].sa_handler == SIG_IGN)
                continue;
            struct sigaction action {};
            action.sa_handler = onStopSignal;
            action.sa_flags = SA_RESTART;
            sigemptyset(&action.sa_mask);
            mHandled[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
        }
    }

    // Threads of the editor may still write into the home while it goes: a second pass takes what they made.
    void remove() const
    {
        for (int pass = 0; pass < 3; ++pass) {
            std::error_code error;
            fs::remove_all(mFolder, error);
            if (!error && !fs::exists(mFolder, error))
                return;
        }
    }

    std::string mFolder;
    std::thread mWatcher;
    struct sigaction mPrevious[std::size(kStopSignals)] {};
    bool mHandled[std::size(kStopSignals)] {};
};

int run(int argc, char** argv);

} // namespace

int main(int argc, char** argv)
{
    // --help anywhere asks for the usage, whichever form the rest of the line has, and gets the usage alone. The
    // process's static objects log as they go at its exit (the first line of a process's log opens it, with a note
    // of where it looked), and on a pipe those lines came before the usage, which waited in the buffer of standard
    // output: help ends here, without that exit work.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            printUsage(stdout);
            std::fflush(stdout);
            std::_Exit(0);
        }
    }
    const ScratchHome home;
    if (!home.made())
        return 1;
    // An exception ends the tool as a failure, with its home removed.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kt_snapshot: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "kt_snapshot: an unknown exception\n");
    }
    return 1;
}

namespace {

int run(int argc, char** argv)
{
    // Nobody is there to answer a message box the editor shows (a missing locale, a warning): its first button.
    KT_Dialog::setAlertAnswerer([](const KT_Dialog::Alert&) { return 0; });
    // kt_snapshot --editor skinfolder [--ticks n] [--x11 yes] [--out file.png]: the editor window's screenshot.
    if (KtEditorSnapshot::isToolCall(argc, argv)) {
        const int status = KtEditorSnapshot::runTool(argc, argv);
        return status == 2 ? usage() : status;
    }
    std::string skinPath, out = "kt_snapshot.png", fonts = "/usr/share/fonts/truetype/dejavu", edit, group, images;
    int width = 290, height = 170;
    bool sizeGiven = false;
    const auto refuse = [&](int i) {
        KtEditorSnapshot::refuseArgument(argv[i], i + 1 < argc ? argv[i + 1] : nullptr,
                                         { "--skin", "--fonts", "--out", "--edit", "--group", "--images", "--size" });
        return usage();
    };
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return refuse(i);
        const char* value = argv[i + 1];
        if (arg == "--skin")
            skinPath = value;
        else if (arg == "--fonts")
            fonts = value;
        else if (arg == "--out")
            out = value;
        else if (arg == "--edit")
            edit = value;
        else if (arg == "--group" && isGroup(value))
            group = value;
        else if (arg == "--images")
            images = value;
        else if (arg == "--size" && std::sscanf(value, "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
            sizeGiven = true;
        else
            return refuse(i);
    }
    if (group == "dialogs") {
        KT_CG_Context context(KtDialogSample::kGroupWidth, KtDialogSample::kHeight);
        const bool drawn = KtDialogSample::drawGroup(context) && writePng(out.c_str(), context);
        if (drawn)
            std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return drawn ? 0 : 1;
    }
    if (group == "nativetext") {
        KT_CG_Context context(sizeGiven ? width : KtNativeTextSample::kWidth, sizeGiven ? height : KtNativeTextSample::kHeight);
        KtNativeTextSample::draw(context);
        if (!writePng(out.c_str(), context))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "curve" || group == "curvemodes") {
        const bool modes = group == "curvemodes";
        KT_CG_Context context(sizeGiven ? width : modes ? KtCurveModeSample::kWidth : KtCurveEditorSample::kWidth,
                              sizeGiven ? height : modes ? KtCurveModeSample::kHeight : KtCurveEditorSample::kHeight);
        if (modes)
            KtCurveModeSample::draw(context);
        else
            KtCurveEditorSample::draw(context);
        if (!writePng(out.c_str(), context))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "display" || group == "buttons") {
        const bool buttons = group == "buttons";
        const auto build = [buttons](KT_Headless_ViewMan& viewMan) {
            buttons ? KtButtonGroup::build(viewMan) : KtDisplayGroup::build(viewMan);
        };
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : buttons ? KtButtonGroup::kWidth : KtDisplayGroup::kWidth,
                sizeGiven ? height : buttons ? KtButtonGroup::kHeight : KtDisplayGroup::kHeight, build))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "envelope") {
        const int w = sizeGiven ? width : KtEnvelopeSample::kWidth, h = sizeGiven ? height : KtEnvelopeSample::kHeight;
        KT_CG_Context context(w, h);
        KtEnvelopeSample::render(context, w, h);
        if (!writePng(out.c_str(), context))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "stepeditor") {
        // --group stepeditor: step editors in each step mode and the wave display (KtGenericStepSample.h).
        KtGenericStepSample::Engine engine;
        const bool drawn = drawGroupOnEngine(engine, out, fonts, KtGenericStepSample::kWidth,
            KtGenericStepSample::kHeight,
            [&engine](KT_Headless_ViewMan& viewMan) { KtGenericStepSample::build(viewMan, engine); });
        if (drawn)
            std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return drawn ? 0 : 1;
    }
    if (group == "graphs") {
        // The graphs read blocks of an engine module of their own.
        KtDataGraphSample::Engine engine;
        const bool drawn = drawGroupOnEngine(engine, out, fonts, sizeGiven ? width : KtDataGraphSample::kWidth,
            sizeGiven ? height : KtDataGraphSample::kHeight,
            [&engine](KT_Headless_ViewMan& viewMan) { KtDataGraphSample::build(viewMan, engine); });
        if (!drawn)
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "tables") {
        // --group tables: a MIDI assignment pane, a modulation table and the MIDI-learn overlay (KtTablesSample.h).
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtTablesSample::kWidth,
                sizeGiven ? height : KtTablesSample::kHeight, KtTablesSample::build, false, true))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "skinlabs") {
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtSkinLabsSample::kWidth,
                sizeGiven ? height : KtSkinLabsSample::kHeight, KtSkinLabsSample::build))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "skineditor") {
        // The skin editor: root view with grid, value cells, node view and tree graph (KtSkinEditorSample.h).
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtSkinEditorSample::kWidth,
                sizeGiven ? height : KtSkinEditorSample::kHeight, KtSkinEditorSample::build))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "colours") {
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtColourGroup::kWidth,
                sizeGiven ? height : KtColourGroup::kHeight, KtColourGroup::build))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "presetbrowser" || group == "presetbrowserview" || group == "tagpanes") {
        // The preset tree (the tags databases, the database of the whole browser) is made in a folder of its
        // own, removed afterwards.
        const bool tags = group == "tagpanes";
        const bool whole = group == "presetbrowserview";
        const fs::path folder = fs::temp_directory_path() / ("kt_snapshot_presets_" + std::to_string(getpid()));
        fs::create_directories(folder);
        const auto build = [&folder, tags, whole](KT_Headless_ViewMan& viewMan) {
            if (tags)
                KtTagPanesSample::build(viewMan, folder.string());
            else if (whole)
                KtPresetBrowserViewSample::build(viewMan, folder.string());
            else
                KtPresetBrowserSample::build(viewMan, folder.string());
        };
        const int w = tags ? KtTagPanesSample::kWidth : whole ? KtPresetBrowserViewSample::kWidth : KtPresetBrowserSample::kWidth;
        const int h = tags ? KtTagPanesSample::kHeight : whole ? KtPresetBrowserViewSample::kHeight : KtPresetBrowserSample::kHeight;
        const bool drawn = drawHeadlessGroup(out, fonts, sizeGiven ? width : w, sizeGiven ? height : h, build);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        if (!drawn)
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "presetselector") { // the list's folder lives in a scratch folder of its own
        const fs::path scratch = fs::temp_directory_path() / ("kt_snapshot_selector_" + std::to_string(getpid()));
        const bool drawn = drawHeadlessGroup(out, fonts, sizeGiven ? width : KtPresetSelectorSample::kWidth,
            sizeGiven ? height : KtPresetSelectorSample::kHeight,
            [&](KT_Headless_ViewMan& viewMan) { KtPresetSelectorSample::build(viewMan, scratch.string()); });
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
        std::printf(drawn ? "kt_snapshot: wrote %s\n" : "kt_snapshot: could not draw %s\n", out.c_str());
        return drawn ? 0 : 1;
    }
    if (group == "presetsaver") {
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtPresetSaverSample::kWidth,
                sizeGiven ? height : KtPresetSaverSample::kHeight, KtPresetSaverSample::build))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "palette") {
        // The note picture is written into a folder of its own, removed afterwards.
        const fs::path folder = fs::temp_directory_path() / ("kt_snapshot_palette_" + std::to_string(getpid()));
        fs::create_directories(folder);
        const auto build = [&folder](KT_Headless_ViewMan& viewMan) { KtPaletteGroup::build(viewMan, folder.string()); };
        const bool drawn = drawHeadlessGroup(out, fonts, sizeGiven ? width : KtPaletteGroup::kWidth,
            sizeGiven ? height : KtPaletteGroup::kHeight, build, true);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        if (!drawn)
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "lit") {
        KtLitSample::registerTypes();
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtLitSample::kWidth,
                sizeGiven ? height : KtLitSample::kHeight, KtLitSample::build, false, true))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "splinewave") {
        // The spline wave editor's four humps.
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtSplineWaveSample::kWidth,
                sizeGiven ? height : KtSplineWaveSample::kHeight, KtSplineWaveSample::build))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "keyboards") {
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtKeyboardSample::kWidth,
                sizeGiven ? height : KtKeyboardSample::kHeight, KtKeyboardSample::build, true))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "eq") {
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtEQViewsSample::kWidth,
                sizeGiven ? height : KtEQViewsSample::kHeight, KtEQViewsSample::build))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "modular") { // module grid and groups view (KtModularSample.h)
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtModularSample::kWidth,
                sizeGiven ? height : KtModularSample::kHeight, KtModularSample::build))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "assorted") { // scroll view, module selector, encoder lights, file pads, preferences menu (KtAssortedSample.h)
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtAssortedSample::kWidth,
                sizeGiven ? height : KtAssortedSample::kHeight, KtAssortedSample::build))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "metaxy") {
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtMetaXYSample::kWidth,
                sizeGiven ? height : KtMetaXYSample::kHeight, KtMetaXYSample::build))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "xy") {
        // The pads, a meta range, both scale modes and a "2x2" segment selector (KtXYSample.h).
        if (!KtXYSample::draw([&](KT_Context& context) { return writePng(out.c_str(), context); }))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "wires") {
        // Patch cables: jacks, a stacked plug, cached "natural" cables and a strip per weight.
        if (!KtWireSample::draw([&](KT_Context& context) { return writePng(out.c_str(), context); }))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "multidatagraph") {
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtMultiDataGraphSample::kWidth,
                sizeGiven ? height : KtMultiDataGraphSample::kHeight, KtMultiDataGraphSample::build, true))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "multistage") {
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtMultiStageSample::kWidth,
                sizeGiven ? height : KtMultiStageSample::kHeight, KtMultiStageSample::build, true))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "racks") {
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtRackGroup::kWidth,
                sizeGiven ? height : KtRackGroup::kHeight, KtRackGroup::build))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "genericeq") {
        // The generic EQ view drawn from its band-shape graphics, and below it without them.
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtGenericEQSample::kWidth,
                sizeGiven ? height : KtGenericEQSample::kHeight, KtGenericEQSample::build))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "splineeq") {
        // The spline EQ view with its boosted peak hovered.
        if (!drawHeadlessGroup(out, fonts, sizeGiven ? width : KtSplineEQSample::kWidth,
                sizeGiven ? height : KtSplineEQSample::kHeight, KtSplineEQSample::build))
            return 1;
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
        return 0;
    }
    if (group == "vector" && images.empty())
        return usage();
    if (!group.empty() && !sizeGiven) {
        // the whole group
        width = group == "vector" ? 400 : 240;
        height = 160;
    }
    std::string skin = kBuiltInSkin;
    if (!skinPath.empty()) {
        std::ifstream file(skinPath);
        if (!file) {
            std::fprintf(stderr, "kt_snapshot: cannot read %s\n", skinPath.c_str());
            return 1;
        }
        std::stringstream text;
        text << file.rdbuf();
        skin = text.str();
    } else if (edit.empty() && group.empty()) {
        edit = "Panel";
    }

    Brindlesky_registerEditorControls();
    KtFilterSample::registerTypes();
    Brindlesky_registerDefinitions();
    Brindlesky_AudioMan engine(fourCC("yVrn"));
    engine.engage();
    bool written = false;
    {
        KT_Headless_View_Interface viewInterface(&engine);
        KT_Headless_ViewMan viewMan(&viewInterface);
        viewMan.setPath(KT_FontControl::kPathFonts, fonts);
        const fs::path samples = fs::temp_directory_path() / ("kt_snapshot_samples_" + std::to_string(getpid()));
        if (group.empty()) {
            placeControls(viewMan, skin);
            fs::create_directories(samples);
            dressControls(viewMan, samples.string());
            // The built-in knob "Stereo" shows a modulation as a matrix slot would announce it.
            auto* stereo = dynamic_cast<KT_View_Knob*>(findControl(viewMan, "Stereo"));
            if (stereo && stereo->getParamInfo(0))
                stereo->receiveMessage(nullptr, KT_View_ModClient::kMessageModulation,
                    stereo->getParamInfo(0)->ParamID, viewInterface.findParameter("LFO", "Rate"));
            // The assigner shows its hover cross hair; the product has no source selector, so its source is
            // unknown and it carries the orange warning.
            if (KT_ViewControl* assigner = findControl(viewMan, "LFOMod"))
                assigner->mouseEnter({ 0, 0 });
        } else if (group == "filters") {
            KtFilterSample::build(viewMan);
            if (!sizeGiven) {
                width = KtFilterSample::kWidth;
                height = KtFilterSample::kHeight;
            }
        } else if (group == "panes") {
            KtPaneSample::build(viewMan);
            if (!sizeGiven) {
                width = KtPaneSample::kWidth;
                height = KtPaneSample::kHeight;
            }
        } else if (group == "vector") {
            const int cells = KtSnapshotGroups::buildVectorGroup(viewMan, images);
            if (!sizeGiven)
                height = 80 * ((cells + 4) / 5);
        } else if (group == "steps") {
            fs::create_directories(samples);
            KtStepControlsGroup::build(viewMan, makeControlSamples(viewMan, samples.string()));
        } else if (group == "unosplinewave") { // three curve editors with their palettes (KtUnoSplineWaveSample.h)
            KtUnoSplineWaveSample::build(viewMan);
            if (!sizeGiven)
                width = KtUnoSplineWaveSample::kWidth, height = KtUnoSplineWaveSample::kHeight;
        } else if (group == "curveselect") {
            KtCurveSelectSample::build(viewMan);
            if (!sizeGiven) {
                width = KtCurveSelectSample::kWidth;
                height = KtCurveSelectSample::kHeight;
            }
        } else {
            KtSnapshotGroups::buildStackedGroup(viewMan);
        }
        if (KT_ViewControl* selected = findControl(viewMan, edit.c_str())) {
            viewMan.setEditMode(true);
            selected->setEditMode(true);
            selected->setEditState(selected->getEditState() | KT_ViewControl::kEditSelected);
        }
        KT_CG_Context context(width, height);
        context.setColourRGBA(1, 1, 1, 1);
        context.fillRect({ 0, 0, float(width), float(height) });
        if (KT_ViewControl* root = viewMan.getRootControl())
            root->paintTree(&context, { 0, 0, float(width), float(height) }, true, true, true);
        written = writePng(out.c_str(), context);
        std::error_code ignored;
        fs::remove_all(samples, ignored);
    }
    engine.disengage();
    if (written)
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
    return written ? 0 : 1;
}

} // namespace
