#pragma once
// Preset savers for the snapshot tool and the golden image test: a patch
// saver (background and border, never a name), a module saver showing its
// module's preset name and one whose name is empty ("none"), over the test
// engine's 64-byte text parameter named as two envelope modules.

#include "KT_View_Interface.h"
#include "KT_View_PresetSaver.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"
#include "KtSnapshotGroups.h"

#include <memory>
#include <string>

namespace KtPresetSaverSample {

constexpr int kWidth = 200;
constexpr int kHeight = 40;

/** The engine's "LongTxt" record under another module's names; kept for the savers bound to it. */
inline KT_parameter* moduleParameter(KT_ViewMan& viewMan, const char* longName, const char* shortName)
{
    static std::unique_ptr<KT_parameter> records[2];
    static int next = 0;
    KT_parameter* engineRecord = viewMan.getViewInterface()->findParameter("Test", "LongTxt");
    if (!engineRecord)
        return nullptr;
    auto& record = records[next++ % 2];
    record = std::make_unique<KT_parameter>(*engineRecord);
    std::snprintf(record->longName, sizeof record->longName, "%s", longName);
    std::snprintf(record->shortName, sizeof record->shortName, "%s", shortName);
    return record.get();
}

inline void style(KT_ViewMan& viewMan, KT_View_PresetSaver* saver)
{
    saver->setColour(KtSnapshotGroups::colour(viewMan, "psBack", 0xe8e4dcffu), KT_View_PresetSaver::kBackground);
    saver->setColour(KtSnapshotGroups::colour(viewMan, "psBorder", 0x5a5a5affu), KT_View_PresetSaver::kBorder);
    saver->setColour(KtSnapshotGroups::colour(viewMan, "psText", 0x1d3f66ffu), KT_View_PresetSaver::kText);
}

/** The three savers in the root view. */
inline void build(KT_ViewMan& viewMan)
{
    auto* patch = KtSnapshotGroups::add<KT_View_PresetSaver>(viewMan, nullptr, { 10, 10, 40, 20 });
    style(viewMan, patch);
    auto* named = KtSnapshotGroups::add<KT_View_PresetSaver>(viewMan, nullptr, { 60, 10, 70, 20 });
    style(viewMan, named);
    if (KT_parameter* p = moduleParameter(viewMan, "Amp Envelope", "AmpEnv")) {
        named->connectParameterPort(KT_View_PresetSaver::kPortPreset, p);
        named->setPortText(KT_View_PresetSaver::kPortPreset, "Pluck");
    }
    auto* empty = KtSnapshotGroups::add<KT_View_PresetSaver>(viewMan, nullptr, { 140, 10, 50, 20 });
    style(viewMan, empty);
    if (KT_parameter* p = moduleParameter(viewMan, "Mod Envelope", "ModEnv"))
        empty->connectParameterPort(KT_View_PresetSaver::kPortPreset, p);
    empty->setParameterValue(KT_View_PresetSaver::kPortPreset, "");
}

} // namespace KtPresetSaverSample
