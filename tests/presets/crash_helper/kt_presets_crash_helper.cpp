// Opens a preset database with a rescan and holds the scan at the named
// stage, saying "stopped" on standard output, until it is killed.
//
//   kt_presets_crash_helper <database> <preset root> <tags file> <mapping file> <stage>
//
// Stages: walked, parsed, inserting, committed. Says "finished" when the scan
// ends without reaching the stage.

#include "KT_PresetDatabase.h"
#include "KT_PresetDatabase_Impl.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

KT_Presets::ScanStage sStop = KT_Presets::ScanStage::walked;

void hold(KT_Presets::ScanStage stage, void*)
{
    if (stage != sStop)
        return;
    std::printf("stopped\n");
    std::fflush(stdout);
    for (;;)
        pause();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    const char* stage = argv[5];
    if (std::strcmp(stage, "walked") == 0)
        sStop = KT_Presets::ScanStage::walked;
    else if (std::strcmp(stage, "parsed") == 0)
        sStop = KT_Presets::ScanStage::parsedOne;
    else if (std::strcmp(stage, "inserting") == 0)
        sStop = KT_Presets::ScanStage::inserting;
    else if (std::strcmp(stage, "committed") == 0)
        sStop = KT_Presets::ScanStage::committed;
    else
        return 2;
    KT_Presets::Database db(argv[1]);
    db.addFolderMapping("/User", argv[2]);
    db.setScanStageHook(&hold, nullptr);
    db.open(argv[3], argv[4], false, true, false);
    while (db.impl().mScanning)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::printf("finished\n");
    return 0;
}
