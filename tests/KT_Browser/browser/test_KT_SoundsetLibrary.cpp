// What a sound-set install does to the preset library: the database holds its
// scan while files are written, learns the installed presets on the worker,
// and the list shows the installed folder under "User" afterwards.
#include "KT_SoundsetLibrary.h"

#include "KT_ArchiveJobs.h"
#include "KT_DisplayInfo.h"
#include "PresetListDatabaseFixture.h"

using namespace kt_test;

using SoundsetLibrary = PresetListDatabase;

TEST_F(SoundsetLibrary, AnInstallHoldsTheScanLearnsThePresetsAndSelectsTheTitle)
{
    TestList& presetList = makeList();
    KT_SoundsetLibrary library(&presetList, db.get());
    ASSERT_TRUE(library.installStarting());
    EXPECT_EQ(db->getState(), 2); // held: no scan starts while the files are written

    const fs::path added = presets / "User" / "Warm Pads" / "New.z2i";
    write(added, mainPreset("C"));
    KT_FileArchive::InstallThreadContext job;
    job.newPresetFiles = { added.string() };
    job.installedTitles = { "Other", "Warm Pads" };
    KT_DisplayInfo::Progress progress;
    library.afterInstall(job, progress);
    EXPECT_EQ(progress.getMessage(), "scanning");
    EXPECT_EQ(progress.getProgress(), 100.0f);
    EXPECT_TRUE(db->findPresetIDForFile(added.string()).has_value());

    library.refresh(job);
    ASSERT_TRUE(waitFor([&] {
        db->impl().tick();
        return db->getState() == 6 && !db->impl().mScanning;
    }));
    EXPECT_EQ(presetList.getSelectedFolderPath(), "/User/Warm Pads");
}

TEST_F(SoundsetLibrary, NothingInstalledNeedsNoRescan)
{
    TestList& presetList = makeList();
    KT_SoundsetLibrary library(&presetList, db.get());
    KT_FileArchive::InstallThreadContext job;
    KT_DisplayInfo::Progress progress;
    library.afterInstall(job, progress);
    EXPECT_EQ(progress.getMessage(), "");
    // Without a "Presets" list with a ready database the view has no library to offer.
    EXPECT_EQ(KT_SoundsetLibrary::forView(viewMan.get()), nullptr);
}
