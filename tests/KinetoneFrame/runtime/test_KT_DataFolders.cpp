/*
 * Runs the folder lookup against a temporary home, so that real folders are neither read nor made.
 * Kind, domain, names and mode go into a lookup that composes a path and, depending on the mode,
 * checks or creates it. Later tests build on that: the search for installed data across the user's
 * and the machine-wide folders, and the choice between a machine-wide folder and the user's own.
 * Expected paths are derived from the temporary home's data folders, and the environment must be
 * changed before the call that is meant to see it.
 */
#include "KT_DataFolders.h"

#include "LogCapture.h"

#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using kt_test::TestHome;

namespace {

std::string found(int kind, int domain, const std::string& m, const std::string& p, const std::string& s, int mode)
{
    const auto r = SFindDirectory(kind, domain, m, p, s, mode);
    return r ? r->string() : std::string("<none>");
}

// Masks off the file type and keeps the permission bits together with the set-id and sticky bits.
unsigned modeOf(const fs::path& p)
{
    struct stat st{};
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(SFindDirectory, MakerFolderIsCreatedAndLogged)
{
    TestHome t;
    fs::create_directories(t.dataHome);
    // The mode is set explicitly because create_directories leaves it to the umask. The log prints
    // it in decimal: 0755 is 7*64 + 5*8 + 5 = 493.
    chmod(t.dataHome.c_str(), 0755);
    LogCapture log;
    EXPECT_EQ(found(8, 0, "y-zo", "", "", 0), (t.dataHome / "y-zo").string());
    const std::string text = log.take();
    EXPECT_NE(text.find("file attributes for '" + t.dataHome.string() + "': posix 493 owner '"), std::string::npos) << text;
    EXPECT_NE(text.find("Creating directories '" + (t.dataHome / "y-zo").string() + "'"), std::string::npos) << text;
    EXPECT_TRUE(fs::is_directory(t.dataHome / "y-zo"));

    LogCapture again; // an existing folder is found silently
    EXPECT_EQ(found(8, 0, "y-zo", "", "", 0), (t.dataHome / "y-zo").string());
    EXPECT_EQ(again.take(), "");
}

// Mode 1 finds only what exists, mode 2 composes the path without touching the disk, and mode 0
// creates. The order matters: the check that nothing was made must come before the call with mode
// 7, which creates the folder.
TEST(SFindDirectory, ModesOnAMissingFolder)
{
    TestHome t;
    EXPECT_EQ(found(0, 0, "y-zo", "Brindlesky", "", 1), "<none>");
    EXPECT_EQ(found(0, 0, "y-zo", "Brindlesky", "", 2), (t.dataHome / "y-zo/Brindlesky").string());
    EXPECT_FALSE(fs::exists(t.dataHome / "y-zo"));
    EXPECT_EQ(found(0, 0, "y-zo", "Brindlesky", "", 7), (t.dataHome / "y-zo/Brindlesky").string()); // as mode 0
    EXPECT_TRUE(fs::is_directory(t.dataHome / "y-zo/Brindlesky"));
}

// Pins the path for a kind, with M as maker, P as product and an optional sub name. For kind 1 the
// sub name replaces the product, giving M/S, while for kind 3 it is added below the product's NKS
// folder. Kind 24 lands in the machine-wide folder even though domain 0 is asked for, and kind 11
// stays in the home folder with domain 1. Changing a row changes where existing user files are
// looked for.
TEST(SFindDirectory, KindsComposeTheTable)
{
    TestHome t;
    const fs::path as = t.dataHome, lib = t.dataHome / "Library", local = t.localData;
    struct Case {
        int kind, domain;
        const char* sub;
        fs::path expected;
    } cases[] = {
        {0, 0, "", as / "M/P"},
        {1, 0, "", lib / "Audio/Presets/M/P"},
        {1, 0, "S", lib / "Audio/Presets/M/S"},
        {2, 0, "", as / "M/P/Modules"},
        {3, 0, "", as / "M/P/NKS"},
        {3, 0, "S", as / "M/P/NKS/S"},
        {4, 0, "", as / "M/P/MetaAssignment"},
        {5, 0, "", as / "M/Tunefiles"},
        {6, 0, "", as / "M/CCMaps"},
        {7, 0, "", lib},
        {8, 1, "", local / "M"},
        {9, 0, "", lib / "Audio/Plug-Ins/VST"},
        {10, 0, "", lib / "Audio/Plug-Ins/Components"},
        {11, 1, "", t.home / "Desktop"},
        {12, 0, "", as / "doc/M/P"},
        {13, 2, "", t.home / "Downloads"},
        {14, 0, "", as / "M/P/PresetDatabase"},
        {15, 0, "", as / "M/P/Wavetables"},
        {16, 0, "S", as / "M/P/NKS/S/.previews"},
        {17, 1, "", lib},
        {19, 0, "", as / "M/P/Backups"},
        {20, 0, "", as / "M/P/Receipts"},
        {22, 0, "", as / "M/Themes"},
        {23, 0, "", as / "M/P/Locale"},
        {24, 0, "", local / "Library/Audio/Presets/M/P/MIDI Programs"},
        {25, 0, "", as / "M/P/Samples"},
    };
    // Mode 2 only composes, which is what lets the last check demand that no maker folder
    // appeared.
    for (const Case& c : cases)
        EXPECT_EQ(found(c.kind, c.domain, "M", "P", c.sub, 2), c.expected.string()) << "kind " << c.kind;
    EXPECT_EQ(found(8, 2, "M", "P", "", 0), "<none>"); // no network domain
    EXPECT_FALSE(fs::exists(as / "M"));
}

// Numbers inside the range without a folder and numbers outside it, negative ones included, end
// alike: no path, no log line and no access out of bounds, even in creating mode.
TEST(SFindDirectory, KindsWithoutAFolderSaySoSilently)
{
    TestHome t;
    LogCapture log;
    for (int kind : {21, 26, -1, 1000})
        EXPECT_EQ(found(kind, 0, "M", "P", "S", 0), "<none>") << kind;
    EXPECT_EQ(log.take(), "");
}

// This kind ignores the creating mode: with only the outer folder there, the inner one is still
// missing after the call. Both have to be put there by something else before a path is returned.
TEST(SFindDirectory, ServiceCenterOnlyWhenBothFoldersExist)
{
    TestHome t;
    EXPECT_EQ(found(18, 0, "", "", "", 0), "<none>");
    fs::create_directories(t.localData / "Native Instruments");
    EXPECT_EQ(found(18, 0, "", "", "", 0), "<none>");
    EXPECT_FALSE(fs::exists(t.localData / "Native Instruments/Service Center"));
    fs::create_directories(t.localData / "Native Instruments/Service Center");
    EXPECT_EQ(found(18, 0, "", "", "", 0), (t.localData / "Native Instruments/Service Center").string());
}

TEST(SFindDirectory, NamesCannotLeaveTheDataFolders)
{
    TestHome t;
    // A name must be one plain path component. The dots would step out of or stay in the folder,
    // and a slash would add levels. The bad name is tried as product, as maker and as module,
    // since each reaches the path by its own parameter.
    for (const char* bad : {"..", ".", "a/b", "../../etc"}) {
        LogCapture log;
        EXPECT_EQ(found(0, 0, "y-zo", bad, "", 0), "<none>") << bad;
        EXPECT_EQ(found(1, 0, bad, "P", "", 0), "<none>") << bad;
        EXPECT_NE(log.take().find("rejected folder name"), std::string::npos);
        EXPECT_EQ(SFindModuleDirectory(0, "y-zo", "P", "", bad, 0), std::nullopt);
    }
    // The rejection has to come before anything is created: even the valid maker folder in front
    // of a bad product name must not be left behind.
    EXPECT_FALSE(fs::exists(t.dataHome / "y-zo"));
    EXPECT_FALSE(fs::exists(t.dataHome / "a"));
}

// A link to a folder is followed, so the product folder is made at the link's target while the
// returned path keeps the link's name. A plain file, or a link to one, cannot hold a subfolder and
// gives no path.
TEST(SFindDirectory, LinksAndFilesInAFoldersPlace)
{
    TestHome t;
    const fs::path elsewhere = t.root() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(t.dataHome);
    fs::create_directory_symlink(elsewhere, t.dataHome / "Linked");
    EXPECT_EQ(found(0, 0, "Linked", "P", "", 0), (t.dataHome / "Linked/P").string());
    EXPECT_TRUE(fs::is_directory(elsewhere / "P"));

    TestHome::writeFile(t.root() / "file", "x");
    fs::create_symlink(t.root() / "file", t.dataHome / "ToFile");
    TestHome::writeFile(t.dataHome / "Plain", "x");
    EXPECT_EQ(found(0, 0, "ToFile", "P", "", 0), "<none>");
    EXPECT_EQ(found(0, 0, "Plain", "P", "", 0), "<none>");
}

TEST(SFindDirectory, RepairsOwnerPermissions)
{
    TestHome t;
    fs::create_directories(t.dataHome / "y-zo");
    // Mode 0500 lacks the owner's write bit. The lookup returns the folder and leaves it at 0700,
    // although mode 1 creates nothing.
    chmod((t.dataHome / "y-zo").c_str(), 0500);
    EXPECT_EQ(found(8, 0, "y-zo", "", "", 1), (t.dataHome / "y-zo").string());
    EXPECT_EQ(modeOf(t.dataHome / "y-zo"), 0700u);
}

// The module name "Tuning" leads to the maker's shared folder, outside the product. The comparison
// is case-sensitive, so "tuning" is an ordinary module below the product.
TEST(SFindModuleDirectory, TuningIsTheMakersTuningFolder)
{
    TestHome t;
    EXPECT_EQ(SFindModuleDirectory(0, "y-zo", "P", "", "Tuning", 2).value(), fs::path(t.dataHome / "y-zo/Tunefiles").string());
    EXPECT_EQ(SFindModuleDirectory(0, "y-zo", "P", "", "tuning", 2).value(), fs::path(t.dataHome / "y-zo/P/Modules/tuning").string());
    EXPECT_EQ(SFindModuleDirectory(0, "y-zo", "P", "", "Delay", 1), std::nullopt);
}

TEST(SFindProductDirectory, TakesTheDescriptionsNameCells)
{
    TestHome t;
    struct Description {
        char manufacturer[32];
        char main[32];
        char sub[32];
    } d{"y-zo", "Brindlesky", ""};
    // All 32 characters are used, so reading must stop at the end of the cell and not search for a
    // zero. The expected folder name is therefore exactly 32 letters long, and as kind 1 uses the
    // sub name, the product name is absent from the path.
    std::fill(std::begin(d.sub), std::end(d.sub), 'x'); // a full cell has no terminator
    const auto r = SFindProductDirectory(1, 0, &d, 2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->string(), (t.dataHome / "Library/Audio/Presets/y-zo" / std::string(32, 'x')).string());
    // The desktop needs no names, so a null description is accepted for this kind.
    EXPECT_EQ(SFindProductDirectory(11, 0, nullptr, 0).value().string(), (t.home / "Desktop").string());
    EXPECT_EQ(KT_STD::getTempFolder(), "/tmp");
}

// The installed data is searched in the user's data folder first, then in each machine-wide one; a folder counts
// for a file only when it holds it, so an empty user folder does not hide a machine-wide install.
TEST(InstalledDataFolders, UserFirstThenEachMachineFolderThatHoldsTheFile)
{
    TestHome t;
    const fs::path user = t.dataHome / "y-zo/Brindlesky";
    const fs::path local = t.localData / "y-zo/Brindlesky";
    const fs::path shared = t.root() / "usr/share/y-zo/Brindlesky";
    // This makes the user's folder count as existing without holding any of the installed files.
    // It is thus listed among the folders but passed over when a particular file is asked for.
    fs::create_directories(user / "PresetDatabase"); // what the engine makes on its first start
    TestHome::writeFile(shared / "Scripts/Brindlesky.txt", "CONTROL\n");
    TestHome::writeFile(shared / "Locale/en.yzo-locale", "zip");
    const auto folders = [] {
        std::vector<std::string> names;
        for (const auto& folder : KT_DataFolders::installedDataFolders("y-zo", "Brindlesky"))
            names.push_back(folder.string());
        return names;
    };
    // The machine-wide folder that does not exist yet is left out of the list.
    EXPECT_EQ(folders(), (std::vector<std::string> { user.string(), shared.string() }));
    const auto holding = [](const char* relative) {
        const auto folder = KT_DataFolders::findInstalledData("y-zo", "Brindlesky", relative);
        return folder ? folder->string() : std::string("<none>");
    };
    EXPECT_EQ(holding("Scripts/Brindlesky.txt"), shared.string());
    EXPECT_EQ(holding("Scripts/Other.txt"), "<none>");

    // Copies are added from the lowest rank to the highest, so the answer moves from the shared
    // folder to the local one and then to the user's. Adding them the other way round would prove
    // nothing about rank.
    TestHome::writeFile(local / "Scripts/Brindlesky.txt", "CONTROL\n");
    EXPECT_EQ(holding("Scripts/Brindlesky.txt"), local.string());
    TestHome::writeFile(user / "Scripts/Brindlesky.txt", "CONTROL\n");
    EXPECT_EQ(holding("Scripts/Brindlesky.txt"), user.string());
    EXPECT_EQ(folders(), (std::vector<std::string> { user.string(), local.string(), shared.string() }));

    // XDG_DATA_DIRS may name the user's data folder too: it is searched once.
    t.set("XDG_DATA_DIRS", t.dataHome.string() + ":" + t.localData.string());
    // The shared folder drops out because the variable no longer names its parent, although its
    // files are still on disk.
    EXPECT_EQ(folders(), (std::vector<std::string> { user.string(), local.string() }));
    // Nothing is created, and names stay path components.
    EXPECT_TRUE(KT_DataFolders::installedDataFolders("y-zo", "Other").empty());
    EXPECT_FALSE(fs::exists(t.dataHome / "y-zo/Other"));
    LogCapture log;
    EXPECT_TRUE(KT_DataFolders::installedDataFolders("y-zo", "..").empty());
    EXPECT_NE(log.take().find("rejected folder name '..'"), std::string::npos);
}

// A machine-wide folder that cannot be made gives the user's folder of the same kind, and the log says so.
TEST(InstalledDataFolders, AMachineFolderThatCannotBeMadeGivesTheUsersOwn)
{
    TestHome t;
    EXPECT_EQ(KT_DataFolders::writableProductDirectory(0, "y-zo", "Brindlesky", "Brindlesky").value().string(),
              (t.localData / "y-zo/Brindlesky").string());
    // A plain file in the folder's place makes creation fail for root too, whom permission bits
    // would not stop.
    TestHome::writeFile(t.root() / "blocked", "a file where the machine's data folder should be");
    t.set("XDG_DATA_DIRS", (t.root() / "blocked").string());
    LogCapture log;
    // Kind 23 is the Locale folder. The fallback keeps the kind and the names and changes only the
    // base, so the result has the same tail below the user's data folder.
    EXPECT_EQ(KT_DataFolders::writableProductDirectory(23, "y-zo", "Brindlesky", "Brindlesky").value().string(),
              (t.dataHome / "y-zo/Brindlesky/Locale").string());
    EXPECT_NE(log.take().find("the machine-wide folder of kind 23 cannot be made, using the user's folder instead"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(t.dataHome / "y-zo/Brindlesky/Locale"));
}

// The rule the folders beside the presets share: the machine-wide folder where this account may write it, else
// the user's, made (once, with a log line saying why) when it is missing. The lookup is faked, so a machine-wide
// folder that cannot be written is one that is not there to write, even for root.
TEST(DomainFolders, TheUsersFolderIsMadeOnlyWhereTheMachineWideOneCannotTakeTheFiles)
{
    TestHome t;
    // What the faked lookup answers from. The flag says whether the lookup claims the machine-wide
    // folder exists, which is separate from whether it is on disk.
    struct Lookup {
        fs::path machine, user;
        bool machineExists;
    };
    // Captures nothing and gets its data through the context pointer, which must point to a living
    // Lookup during the call. Domain 1 answers for the machine, any other for the user. The user's
    // folder is made only in creating mode and returned only if it is then really there.
    const auto find = [](int domain, int mode, const void* context) -> std::optional<boost::filesystem::path> {
        const auto& l = *static_cast<const Lookup*>(context);
        if (domain == 1)
            return l.machineExists || mode == kFolderComposeOnly ? std::optional(boost::filesystem::path(l.machine.string()))
                                                                : std::nullopt;
        if (mode == kFolderCreate)
            fs::create_directories(l.user);
        return fs::is_directory(l.user) ? std::optional(boost::filesystem::path(l.user.string())) : std::nullopt;
    };
    // The first text is the reason when no machine-wide folder is found, the second is added after
    // the reason with the user's folder put in for the braces, and the third stands for having
    // neither.
    const KT_DataFolders::DomainFolderTexts texts{"there is no machine-wide folder", ": files go into '{}'",
                                                  "ERROR: nowhere to go"};
    const fs::path writableMachine = t.localData / "machine", user = t.dataHome / "user";
    fs::create_directories(writableMachine);
    struct Case {
        const char* name;
        fs::path machine;
        bool machineExists, userExists, makeUser;
        const char* said; // what the log says, empty: nothing
        bool writableIsUser, readableIsMachine;
    } cases[] = {
        {"a writable machine-wide folder takes the files", writableMachine, true, false, true, "", false, true},
        {"no machine-wide folder", t.root() / "none", false, false, true,
         "there is no machine-wide folder: files go into '", true, false},
        {"a machine-wide folder that cannot be written", t.root() / "none", true, false, true,
         "cannot be written: files go into '", true, false},
        {"the user's folder is there already", t.root() / "none", true, true, true, "", true, false},
        {"only looking: nothing is made, the machine-wide one is read", t.root() / "none", true, false, false, "",
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier row may have made the user's folder, which would turn "missing" into "there
        // already" and silence the expected message.
        fs::remove_all(user);
        if (c.userExists)
            fs::create_directories(user);
        const Lookup lookup{c.machine, user, c.machineExists};
        LogCapture log;
        const KT_DataFolders::DomainFolders found =
            KT_DataFolders::domainFolders(find, &lookup, kFolderMustExist, c.makeUser, texts);
        const std::string said = log.take();
        // The expected fragments end with an opening quote, so adding the user's path and a
        // closing quote completes the logged text.
        if (*c.said)
            EXPECT_NE(said.find(std::string(c.said) + user.string() + "'"), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
        // The folder may be on disk for two reasons only: the row put it there, or it was made to
        // take the files.
        EXPECT_EQ(fs::exists(user), c.userExists || c.writableIsUser);
        const auto writable = found.writable(), readable = found.readable();
        if (c.writableIsUser) {
            EXPECT_EQ(writable.value().string(), user.string());
        } else if (c.machineExists && c.machine == writableMachine) {
            EXPECT_EQ(writable.value().string(), writableMachine.string());
        } else {
            EXPECT_FALSE(writable);
        }
        if (c.readableIsMachine) {
            EXPECT_EQ(readable.value().string(), c.machine.string());
        }
    }

    // Neither folder can be had: the failure is an error, and nothing is claimed.
    const Lookup nowhere{t.root() / "none", t.root() / "none", false};
    // Never finds anything, whatever the domain or mode, so even permission to make the user's
    // folder does not help.
    const auto noUser = [](int, int, const void*) -> std::optional<boost::filesystem::path> { return std::nullopt; };
    LogCapture log;
    EXPECT_FALSE(KT_DataFolders::domainFolders(noUser, &nowhere, kFolderMustExist, true, texts).writable());
    EXPECT_NE(log.take().find("ERROR: nowhere to go"), std::string::npos);
}

// The "MIDI Programs" folder always names the machine-wide domain; the user's is composed on request.
TEST(DomainFolders, MidiProgramsHaveAUsersFolderBesideTheUsersPresets)
{
    TestHome t;
    // Composing with domain 0 gives the user's path without making it. The general lookup two
    // lines on gives the machine-wide path for the same domain, which is why the user's folder has
    // its own function. The sub name again replaces the product: M/S, not M/P.
    const auto user = KT_DataFolders::midiProgramsDirectory(0, "M", "P", "S", kFolderComposeOnly);
    EXPECT_EQ(user.value().string(), (t.dataHome / "Library/Audio/Presets/M/S/MIDI Programs").string());
    EXPECT_EQ(found(24, 0, "M", "P", "S", 2), (t.localData / "Library/Audio/Presets/M/S/MIDI Programs").string());
    EXPECT_FALSE(KT_DataFolders::midiProgramsDirectory(0, "M", "..", "S", kFolderComposeOnly));

    // Machine-wide folders below a plain file: the user's is made and used.
    TestHome::writeFile(t.root() / "blocked", "");
    t.set("XDG_DATA_DIRS", (t.root() / "blocked").string());
    // Without permission to make folders there is nothing to read and the user's path stays
    // absent. The next call differs only in the flag and creates it, so the order of the two must
    // stay.
    EXPECT_FALSE(KT_DataFolders::midiProgramsFolders("M", "P", "S", false).readable());
    EXPECT_FALSE(fs::exists(user->string()));
    EXPECT_EQ(KT_DataFolders::midiProgramsFolders("M", "P", "S", true).writable().value().string(), user->string());
    EXPECT_TRUE(fs::is_directory(user->string()));
}
