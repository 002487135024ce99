/*
 * Builds an NKS file in memory from the running plug-in and writes it to disk as the last step. A
 * save first empties two folder values, then takes the state text, looks up the plug-in's record,
 * fills the metadata, controller pages and plug-in state, and only then writes. The folder values
 * stay empty during all of this, and both the early return and the exception handler put them back
 * just as the normal end does.
 */
#include "KT_NKSPresetSave.h"

#include "KT_AudioMan.h"
#include "KT_ControllerLayoutPage.h"
#include "KT_Log.h"
#include "KT_PluginDefinition.h"
#include "KT_ProcessDescription.h"
#include "KT_Tags.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"
#include "NKS_File.h"
#include "NKS_PresetConverter.h"

#include <cstring>
#include <exception>
#include <vector>

namespace {

// A text value of "PCore" that is emptied while the state is taken and put back afterwards.
class HiddenFolder {
public:
    // The old text is copied before the value is emptied, because that copy is what restore() puts
    // back. No destructor does this, so the owner has to call restore() on each way out.
    HiddenFolder(KT_View_Interface& view, const char* name)
        : mView(view)
        , mParameter(view.findParameter("PCore", name))
    {
        if (!mParameter)
            return;
        // The length is capped by the parameter's max, so a block filled to the end without a
        // terminator is not read past it. A max of 0 or less gives an empty text.
        if (const auto* block = static_cast<const char*>(view.getParameterValue(mParameter->ParamID)))
            mText.assign(block, strnlen(block, size_t(mParameter->max > 0 ? mParameter->max : 0)));
        view.setStringParameter(mParameter, "");
    }
    void restore()
    {
        // Does nothing for a parameter that was not found, and the flag makes a second call
        // harmless.
        if (mParameter && !mRestored)
            mView.setStringParameter(mParameter, mText);
        mRestored = true;
    }

private:
    KT_View_Interface& mView;
    const KT_parameter* mParameter;
    std::string mText;
    bool mRestored = false;
};

} // namespace

namespace KT_NKSPresetSave {

const char* extensionFor(bool instrument)
{
    return instrument ? ".nksf" : ".nksfx";
}

ControllerAssignmentChunk makeControllerAssignments(KT_View_Interface& view)
{
    ControllerAssignmentChunk chunk;
    if (KT_AudioMan* engine = view.getAudioMan()) {
        std::vector<KT_ControllerLayoutPage> pages;
        engine->createControllerLayout(5, 8, pages);
        ControllerAssignmentChunk::fromMapping(chunk, pages);
    }
    return chunk;
}

bool saveNKSPreset(KT_View_Interface& view, const char* moduleName, const std::string& presetName,
                   const std::string& targetPath, const KT_Tags::Description* tags)
{
    HiddenFolder presetFolder(view, "PFold");
    HiddenFolder dataFolder(view, "DFold");
    const auto restore = [&] {
        dataFolder.restore();
        presetFolder.restore();
    };
    try {
        const std::string header = "#pgm=" + presetName;
        // Must come after both folders are hidden, or their text would end up in the saved state.
        const std::vector<uint8_t> state = view.getStateInfo(moduleName);

        KT_ProcessDescription description;
        view.getProcessDescription(description);
        const KT_PluginDefinition* definition = findPluginDefinitionByName(description.sub);
        if (!definition) {
            // Without the plug-in's id the file would name no plug-in at all.
            debugPrint(KT_LogLevel::error, "Saving preset failed! No plug-in definition for %s: no NKS preset written", description.sub);
            restore();
            return false;
        }

        NKS_RiffFile riff = NKS_File::createRiff();
        NKS_File::createMissingChunks(riff.get());
        NKS_Data data;
        data.pluginInfo.setIntValue(&PluginInfoChunkProperty::kVSTMagic, definition->pluginCode);

        NKS_BaseSoundInfo info { presetName, "y-zo", description.isSynth ? "INST" : "FX", { description.sub } };
        // Without a tags database the kind still follows the plug-in; no mapping gives no mapped types.
        KT_Tags::Description plain;
        // Used only when tags is null: 0 for an instrument, 1 for an effect.
        plain.nksKind = description.isSynth ? 0 : 1;
        const KT_Tags::Description& vocabulary = tags ? *tags : plain;
        std::string text(state.begin(), state.end());
        // A false result is only logged. The file is still written, and the save can still return
        // true.
        if (!NKS_PresetConverter::convertMetaData(&data, info, tags ? tags->getNKSMapping() : nullptr, text.c_str(),
                                                  text.size(), vocabulary))
            debugPrint("NKS_PresetConverter::convert returned false with Preset %s", presetName.c_str());

        data.controllerAssignments = makeControllerAssignments(view);

        // One extra byte holds the newline between header and state. For the name "Pad" the header
        // "#pgm=Pad" has 8 bytes, so the newline sits at index 8 and a state of 100 bytes starts
        // at 9, 109 bytes in all.
        uint8_t* bytes = data.allocatePluginState(header.size() + 1 + state.size());
        std::memcpy(bytes, header.data(), header.size());
        bytes[header.size()] = '\n';
        // An empty vector may return a null data(), which memcpy must not be given even for zero
        // bytes.
        if (!state.empty())
            std::memcpy(bytes + header.size() + 1, state.data(), state.size());

        NKS_File file(riff.get(), &data);
        debugPrint("saving nks preset %s", targetPath.c_str());
        file.write(targetPath);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "Saving preset failed! %s", e.what());
        restore();
        return false;
    }
    restore();
    return true;
}

} // namespace KT_NKSPresetSave
