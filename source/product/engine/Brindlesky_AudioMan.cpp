/*
 * Describes the plug-in to its wrappers, builds its modules and connects them. Every instance
 * takes a plug-in code, and only the product's own code gets the modules, parameter settings and
 * controller lookups. createModules has to run before setupParameters, which hands the follower's
 * and LFO's source numbers to the modules that read them. After that, host modulation goes to the
 * pool of modulators created here, and idle time lets the delay finish work left for it.
 */
#include "Brindlesky_AudioMan.h"

#include "Brindlesky_ControllerLayout.h"
#include "Brindlesky_Delay.h"
#include "Brindlesky_EnvFollower.h"
#include "Brindlesky_LFO.h"
#include "Brindlesky_ValueTexts.h"
#include "KT_ControlsRegistrar.h"
#include "KT_ControllerLayoutPage.h"
#include "KT_FourCC.h"
#include "KT_Log.h"
#include "KT_MIDI_Hold.h"
#include "KT_MainLoopCircuit.h"
#include "KT_NameCell.h"
#include "KT_ParaMod.h"
#include "KT_ParaModPool.h"
#include "KT_PluginDefinition.h"
#include "KT_ProcessDescription.h"
#include "KT_ProcessInfo.h"
#include "KT_StandardModules.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t kProductCode = fourCC("yVrn");
// Packed as the framework's version records hold it (major, minor and patch a byte each).
constexpr uint32_t kVersion
    = (uint32_t(BRINDLESKY_VERSION_MAJOR) << 16) | (uint32_t(BRINDLESKY_VERSION_MINOR) << 8) | BRINDLESKY_VERSION_PATCH;
// A part of 256 would spill into its neighbour: minor 256 shifted by 8 is 0x10000, the same as one
// more major version.
static_assert(BRINDLESKY_VERSION_MAJOR < 256 && BRINDLESKY_VERSION_MINOR < 256 && BRINDLESKY_VERSION_PATCH < 256,
              "each part of the version fits a byte");

// The sticker control is built by the editor, which binds its creator to this record; until then the
// type creates nothing, so a skin that names it simply shows no sticker. The value texts with units are
// the skin's to pick.
void registerProductControls(KT_View_ControlsRegistrar* registrar)
{
    registrar->registerControlType(KT_ControlTypeRecord::make("Sticker", 64, 12, 0, nullptr), 0, 1);
    Brindlesky_ValueTexts::registerConverters(registrar);
}

void fillDefinitions()
{
    // The record receives only the address of this list, so static storage keeps it alive after
    // the function returns; the null entry marks its end.
    static const char* const kFeatures[] = { "audio-effect", "bbd", "analogue", "delay", "modeless", nullptr };
    KT_PluginDefinition record;
    record.type = KT_PluginDefinition::kDelay;
    record.pluginCode = kProductCode;
    record.unused0 = 1;
    record.name = "Brindlesky";
    record.manufacturerCode = fourCC("ZEvA");
    record.makerName = "y-zo";
    record.inputBusses = 1;
    // Equal upper and lower bounds fix each bus at exactly two channels.
    record.channelsPerBusMax = 2;
    record.channelsPerBusMin = 2;
    record.outputBusses = 1;
    record.editorWidth = 1040;
    record.editorHeight = 410;
    record.version = KT_VersionInfo(kVersion);
    record.description = "a bucketful of delay";
    record.productPageAddress = BRINDLESKY_WEB_ADDRESS;
    record.manualAddress = BRINDLESKY_WEB_ADDRESS "/manual";
    record.supportAddress = "https://y-zo.example/support";
    record.features = kFeatures;
    setPluginDefinition(0, record);
    // Index 1 gets a default record, which leaves index 0 as the one that describes the product.
    setPluginDefinition(1, KT_PluginDefinition());
}

} // namespace

// The comma expression runs fillDefinitions and then yields true to initialise the static. The
// language makes other threads wait for that initialisation, so each caller returns with the table
// filled.
void Brindlesky_registerDefinitions()
{
    // Every wrapper calls this when it makes an instance, possibly on several host threads at once:
    // the table is filled exactly once, so a later call neither races a reader nor wipes records set since.
    static const bool filled = (fillDefinitions(), true);
    (void)filled;
}

Brindlesky_AudioMan::Brindlesky_AudioMan(int32_t pluginCode)
    : KT_AudioMan(nullptr, 2, 0)
{
    // Has to come before the isOwnCode test below, which compares the object's pluginCode with the
    // product's.
    setPluginID(pluginCode);
    copyName(description.manufacturer, "y-zo");
    copyName(description.main, "Brindlesky");
    // The skin editor opens only when engine property 0 asks for it; a plug-in opens its skin.
    description.editorEnabled = false;
    // With another code the manufacturer and main names are set, but the versioned name, sub name
    // and version number are not.
    if (isOwnCode()) {
        const KT_VersionInfo version(kVersion);
        char name[64];
        std::snprintf(name, sizeof name, "Brindlesky %s", version.text.c_str());
        copyName(description.name, name);
        copyName(description.sub, "Brindlesky");
        description.Version = kVersion;
    }
    setControlsRegistrarCreateHook(registerProductControls);

    float* impulse = nullptr;
    float* second = nullptr;
    float* secondUpper = nullptr;
    getWorkBuffers(impulse, second, secondUpper);
    // Leaves a unit impulse in the first work buffer: 1 followed by zeros. The other two pointers
    // are fetched because the call takes all three, and their buffers are not touched here.
    std::fill(impulse, impulse + kWorkBufferSize, 0.0f);
    impulse[0] = 1.0f;
}

Brindlesky_AudioMan::~Brindlesky_AudioMan() = default;

bool Brindlesky_AudioMan::isOwnCode() const
{
    return pluginCode == kProductCode;
}

void Brindlesky_AudioMan::createModules()
{
    if (!isOwnCode())
        return;
    // The text before the colon in a module's name, such as ENV, is what setupParameters uses to
    // refer to it.
    hold = new KT_MIDI_Hold(this, "Hold: MIDI Hold", KT_MIDI_Hold::kModeKeyTracking);
    addModule(hold);
    // Follower, LFO and delay are added in the direction modulation flows: the LFO reads the
    // follower's row, and the delay is given the source numbers of both.
    envFollower = new Brindlesky_EnvFollower(this, "ENV: ENV");
    addModule(envFollower);
    lfo = new Brindlesky_LFO(this, "LFO: LFO");
    addModule(lfo);
    delay = new Brindlesky_Delay(this, "Delay: Delay");
    addModule(delay);

    // The cast is not checked at run time, so the main circuit must already exist and be a
    // KT_MainLoopCircuit.
    KT_ParaModPool* pool = static_cast<KT_MainLoopCircuit*>(getMainCircuit())->getModulatorPool();
    KT_ParaMod* previous = nullptr;
    for (int i = 1; i <= 16; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "PMod%d: ParaMod %d", i, i);
        // Each modulator receives the one made before it, and the first receives null, so the
        // sixteen form a chain in the order PMod1 to PMod16.
        KT_ParaMod* modulator = new KT_ParaMod(this, name, previous);
        addModule(modulator);
        // The automation id the framework gives parameters whose own id is 999 or less.
        modulator->setRevision(16000);
        pool->add(modulator);
        previous = modulator;
    }
    pool->setValueProvider(nullptr);

    layerMemory = new KT_LayerMemory<1>(this, "LMem: LayerMem");
    // Slot 0, the only one, is a switch from 0 to 1 that starts at Off.
    layerMemory->setCharacteristics(0, "Input Makeup", 0.0f, 1.0f, 0.0f, { "Off", "On" });
    addModule(layerMemory);
    sticker = new KT_StickerData(this, "Sticker: Sticker");
    addModule(sticker);
}

void Brindlesky_AudioMan::setupParameters()
{
    if (!isOwnCode())
        return;
    hideParameter("main", "BsOp");
    hideParameter("ENV", "Ampl");
    hideParameter("ENV", "Meter");
    hideParameterFromMIDILearn("main", "BsOp");
    hideParameterFromMIDILearn("PCore", "SBase");
    hideParameterFromMIDILearn("PCore", "Swing");
    hideParameterFromMIDILearn("Sticker", "posx");
    hideParameterFromMIDILearn("Sticker", "posy");

    // The source numbers are copied, not looked up again later, so they must be final by now;
    // renumbering sources afterwards would leave the LFO and delay reading the wrong rows.
    if (envFollower && lfo && delay) {
        const int envelope = envFollower->firstModSource;
        lfo->inputSource = envelope;
        delay->envelopeSource = envelope;
        delay->lfoSource = lfo->firstModSource;
        // Lets the LFO ask the delay at each block whether its outputs are heard, and take its
        // one-step path when they are not.
        lfo->reader = delay;
    }
    markHostModulatableParameters(false);
}

void Brindlesky_AudioMan::reloadState()
{
    KT_AudioMan::reloadState();
}

void Brindlesky_AudioMan::setParameterModulation(int index, int, int channel, int key, int sampleOffset,
                                                 float amount)
{
    KT_MainLoopCircuit* main = static_cast<KT_MainLoopCircuit*>(getMainCircuit());
    KT_ProcessInfo* info = getProcessInfo();
    if (!main || !info)
        return;
    KT_ParaModPool* pool = main->getModulatorPool();
    // Positions count blocks of 16 samples, rounding down: with 100 blocks rendered, an offset of
    // 40 gives 100 + 2 = 102.
    const uint64_t position = static_cast<uint64_t>(info->renderedBlocks + sampleOffset / 16);
    // An update is requested only when the pool accepts the assignment.
    if (pool && pool->assign(index, channel, key, position, amount))
        requestModulationUpdate();
}

void Brindlesky_AudioMan::createControllerLayout(int, int maxPerPage, std::vector<KT_ControllerLayoutPage>& pages)
{
    const bool own = isOwnCode();
    Brindlesky_createControllerLayout(
        [this, own](const char* module, const char* parameter) -> KT_parameter* {
            // For another plug-in code every lookup yields null, so the layout builder must cope
            // with parameters that are not found.
            return own ? findParameter(module, parameter) : nullptr;
        },
        maxPerPage, pages);
}

void Brindlesky_AudioMan::handleIdleTime(float)
{
    // createModules makes the delay only for the product's own code, hence the test.
    if (delay) {
        delay->updateLatency();
        delay->finishPanic();
    }
}
