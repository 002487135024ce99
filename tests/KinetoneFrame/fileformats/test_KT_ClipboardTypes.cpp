/*
 * Checks the table of clipboard types: how a path's extension picks a type, how types descend from
 * one another, and how module names and log output map to them. The parent chain ties these
 * together, because a base type given to typeForPath narrows the choice to its own kinds.
 */
#include "KT_ClipboardTypeFormat.h"
#include "KT_ClipboardTypes.h"

#include <gtest/gtest.h>

using namespace KT_Clipboard;

TEST(KT_ClipboardTypes, PathsAreTypedByTheirExactExtensionInTypeOrder)
{
    struct Case {
        const char* path;
        std::optional<Type> base;
        std::optional<Type> expected;
    };
    // Several types share an extension, and the first one that is a kind of the base wins.
    // Lead.z2i is a kModulePreset with no base or with kPreset, but kPatch rules that type out and
    // leaves kZ2IPreset. The match is case-sensitive, and a dot in a folder name does not count.
    const Case cases[] = {
        { "/a/Bank.zip", std::nullopt, kFolderPacked },
        { "/a/Bank.zip", kZIPArchive, kFolderPacked },
        { "/a/Bank.zip", kFolder, std::nullopt },
        { "Lead.z2i", std::nullopt, kModulePreset },
        { "Lead.z2i", kPreset, kModulePreset },
        { "Lead.z2i", kPatch, kZ2IPreset },
        { "Lead.Z2I", std::nullopt, std::nullopt },
        { "Lead", std::nullopt, std::nullopt },
        { ".", std::nullopt, std::nullopt },
        { "..", std::nullopt, std::nullopt },
        { "/x/.z2i", std::nullopt, kModulePreset },
        { "Groove.midi", std::nullopt, kMidiFile },
        { "Groove.mid", std::nullopt, kMidiFile },
        { "readme.text", std::nullopt, kText },
        { "Pads.nksfx", std::nullopt, kNKSEffectPreset },
        { "dir.d/file", std::nullopt, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(typeForPath(c.path, c.base), c.expected) << c.path;
}

TEST(KT_ClipboardTypes, KindsFollowTheParentChain)
{
    for (Type base : { kNKSPreset, kNativePatch, kPatch, kPreset })
        EXPECT_TRUE(isKindOf(kNKSEffectPreset, base)) << base;
    EXPECT_FALSE(isKindOf(kNKSEffectPreset, kModulePreset));
    EXPECT_TRUE(isKindOf(kFavourites, kText));
    EXPECT_TRUE(isKindOf(kTune, kText));
    EXPECT_FALSE(isKindOf(kText, kTune));
    // kNone is a kind of itself only, and kFile is no common root above it.
    EXPECT_TRUE(isKindOf(kNone, kNone));
    EXPECT_FALSE(isKindOf(kNone, kFile));
    EXPECT_FALSE(isKindOf(kFile, kNone));
    // 40 is no type of the table; such a value must give false.
    EXPECT_FALSE(isKindOf(Type(40), kText));
}

TEST(KT_ClipboardTypes, SubTypesComeInStackOrder)
{
    // With false the types that serve as bases themselves, kNativePatch and kNKSPreset, are left
    // out; with true they precede their own kinds.
    EXPECT_EQ(getSubTypes(kPatch, false),
              (std::vector<Type> { kZ2IPreset, kVST2Preset, kVST3Preset, kAUPreset, kNKSSynthPreset, kNKSEffectPreset }));
    EXPECT_EQ(getSubTypes(kPatch, true), (std::vector<Type> { kNativePatch, kZ2IPreset, kVST2Preset, kVST3Preset, kAUPreset,
                                                              kNKSPreset, kNKSSynthPreset, kNKSEffectPreset }));
    // The order is not ascending: 18 and 21 follow 31, so sorting the result would break this.
    const std::vector<int> text = { 16, 20, 24, 25, 26, 27, 28, 29, 30, 31, 18, 21 };
    std::vector<int> got;
    for (Type t : getSubTypes(kText, true))
        got.push_back(t);
    EXPECT_EQ(got, text);
    EXPECT_TRUE(getSubTypes(kNone, true).empty());
    EXPECT_TRUE(getSubTypes(kFile, true).empty());
}

TEST(KT_ClipboardTypes, ModuleNamesAndLogNames)
{
    EXPECT_EQ(typeForModuleName(""), kNone);
    EXPECT_EQ(typeForModuleName("main"), kPatch);
    EXPECT_EQ(typeForModuleName("Tuning"), kTune);
    // Names are compared with case, so MAIN falls through to kModulePreset, as an unknown name
    // does.
    EXPECT_EQ(typeForModuleName("MAIN"), kModulePreset);
    EXPECT_EQ(typeForModuleName("LFO"), kModulePreset);
    EXPECT_EQ(typeTable().size(), 31u);

    EXPECT_EQ(fmt::format("{}", kFolderPacked), "kFolderPacked");
    EXPECT_EQ(fmt::format("[{:s}]", Type(40)), "[]");
    // fmt::runtime puts off the format check until the call, where the unsupported d must throw; a
    // literal format could be refused while compiling.
    EXPECT_THROW((void)fmt::format(fmt::runtime("{:d}"), kFolder), fmt::format_error);
}
