// Preset discovery: the provider list, the declared file type and folders, and
// the metadata of preset files read from their meta-data blocks.
#include "ClapFixture.h"

#include "LogCapture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace clap_test;

namespace {

class ClapDiscovery : public ClapFixture {
protected:
    void SetUp() override
    {
        ClapFixture::SetUp();
        discovery = static_cast<const clap_preset_discovery_factory_t*>(
            KT_CLAP::entryTable().get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
        ASSERT_NE(discovery, nullptr);
    }
    const clap_preset_discovery_provider_t* provider(FakeIndexer& on)
    {
        const clap_preset_discovery_provider_t* p = discovery->create(discovery, on.indexer(), "com.y-zo.Brindlesky");
        EXPECT_NE(p, nullptr);
        return p;
    }
    std::string userFolder(const FakeIndexer& indexer)
    {
        for (const auto& location : indexer.locations)
            if (location.name == "Brindlesky User Presets")
                return location.location;
        return {};
    }
    bool has(const std::vector<std::string>& list, const std::string& item)
    {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
    const clap_preset_discovery_factory_t* discovery = nullptr;
};

TEST_F(ClapDiscovery, OneProviderForTheProduct)
{
    ASSERT_EQ(discovery->count(discovery), 1u);
    const clap_preset_discovery_provider_descriptor_t* d = discovery->get_descriptor(discovery, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->clap_version.major, 1u);
    EXPECT_STREQ(d->id, "com.y-zo.Brindlesky");
    EXPECT_STREQ(d->name, "Brindlesky");
    EXPECT_STREQ(d->vendor, "y-zo");
    EXPECT_EQ(discovery->get_descriptor(discovery, 1), nullptr);
    FakeIndexer indexer;
    EXPECT_EQ(discovery->create(discovery, indexer.indexer(), "com.y-zo.brindlesky"), nullptr);
}

TEST_F(ClapDiscovery, DeclaresTheFileTypeAndBothPresetFolders)
{
    FakeIndexer indexer;
    const clap_preset_discovery_provider_t* p = provider(indexer);
    ASSERT_TRUE(p->init(p));
    ASSERT_EQ(indexer.filetypes.size(), 1u);
    EXPECT_EQ(indexer.filetypes[0].name, "y-zo preset");
    EXPECT_EQ(indexer.filetypes[0].description, "y-zo preset file");
    EXPECT_EQ(indexer.filetypes[0].extension, "z2i");
    ASSERT_EQ(indexer.locations.size(), 2u);
    EXPECT_EQ(indexer.locations[0].name, "Brindlesky User Presets");
    EXPECT_EQ(indexer.locations[0].flags, uint32_t(CLAP_PRESET_DISCOVERY_IS_USER_CONTENT));
    EXPECT_EQ(indexer.locations[0].kind, uint32_t(CLAP_PRESET_DISCOVERY_LOCATION_FILE));
    EXPECT_TRUE(std::filesystem::is_directory(indexer.locations[0].location));
    EXPECT_EQ(indexer.locations[0].location.rfind(home.home.string(), 0), 0u) << indexer.locations[0].location;
    EXPECT_EQ(indexer.locations[1].name, "Brindlesky Factory Presets");
    EXPECT_EQ(indexer.locations[1].flags, uint32_t(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT));
    // A second init is refused by the frame.
    EXPECT_FALSE(p->init(p));
    p->destroy(p);
}

TEST_F(ClapDiscovery, WithoutAMachineFolderOnlyTheUserLocationIsDeclared)
{
    const std::filesystem::path blocker = home.root() / "blocker";
    kt_test::TestHome::writeFile(blocker, "a file where a folder would have to be");
    home.set("XDG_DATA_DIRS", (blocker / "share").string());
    FakeIndexer indexer;
    const clap_preset_discovery_provider_t* p = provider(indexer);
    ASSERT_TRUE(p->init(p));
    ASSERT_EQ(indexer.locations.size(), 1u);
    EXPECT_EQ(indexer.locations[0].name, "Brindlesky User Presets");
    p->destroy(p);
}

TEST_F(ClapDiscovery, DescribesAPresetFromItsMetaBlock)
{
    FakeIndexer indexer;
    const clap_preset_discovery_provider_t* p = provider(indexer);
    ASSERT_TRUE(p->init(p));
    const std::string folder = userFolder(indexer);
    ASSERT_FALSE(folder.empty());
    const std::string file = folder + "/Tape Echo.z2i";
    kt_test::TestHome::writeFile(file, "/*@Meta\n\nAuthor:\n'Jane'\n\nDescription:\n'Warm'\n\nUsage:\n'Mod wheel'\n\n"
                                       "Bank:\n'Classics'\n\nCategories:\n'Pads\\/Lead:Arp,\\nDelay:80\\'s'\n\n"
                                       "Favourites: 3\n\nApplication:\n'Other'\n\n*/\n#KT=1\n");
    FakeReceiver receiver;
    LogCapture capture;
    ASSERT_TRUE(p->get_metadata(p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), receiver.receiver()));
    const std::string log = capture.take();
    EXPECT_EQ(receiver.names, std::vector<std::string> { "Tape Echo" });
    EXPECT_EQ(receiver.creators, std::vector<std::string> { "Jane" });
    EXPECT_EQ(receiver.description, "Warm\nMod wheel");
    EXPECT_TRUE(has(receiver.features, "favorite-3"));
    EXPECT_TRUE(has(receiver.features, "Classics"));
    // Tag and category names as typed, whatever the writer escaped.
    for (const char* tag : { "Pads/Lead", "Arp", "Delay", "80's" })
        EXPECT_TRUE(has(receiver.features, tag)) << tag;
    EXPECT_TRUE(has(receiver.features, "audio-effect"));
    EXPECT_FALSE(has(receiver.features, "Other"));
    EXPECT_EQ(receiver.pluginIds, std::vector<std::string> { "clap:com.y-zo.Brindlesky" });
    EXPECT_NE(log.find("PresetDiscover, unexpected category: Application, subcategory: , tag: Other"),
              std::string::npos)
        << log;
    p->destroy(p);
}

TEST_F(ClapDiscovery, FilesWithoutBlocksAndUnreadableFiles)
{
    FakeIndexer indexer;
    const clap_preset_discovery_provider_t* p = provider(indexer);
    ASSERT_TRUE(p->init(p));
    const std::string folder = userFolder(indexer);
    const std::string plain = folder + "/Plain.z2i";
    kt_test::TestHome::writeFile(plain, "#KT=1\nno meta block here\n");
    FakeReceiver receiver;
    ASSERT_TRUE(p->get_metadata(p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, plain.c_str(), receiver.receiver()));
    EXPECT_EQ(receiver.names, std::vector<std::string> { "Plain" });
    EXPECT_TRUE(has(receiver.features, "audio-effect"));
    EXPECT_TRUE(receiver.description.empty());

    const std::string junk = folder + "/Junk.z2i";
    kt_test::TestHome::writeFile(junk, "/*@Meta\nFavourites: 0\n*/\n");
    FakeReceiver junkReceiver;
    ASSERT_TRUE(p->get_metadata(p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, junk.c_str(), junkReceiver.receiver()));
    EXPECT_TRUE(has(junkReceiver.features, "junk"));

    FakeReceiver untouched;
    EXPECT_FALSE(p->get_metadata(p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, untouched.receiver()));
    LogCapture capture;
    EXPECT_FALSE(p->get_metadata(p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, (folder + "/missing.z2i").c_str(),
                                 untouched.receiver()));
    EXPECT_NE(capture.take().find("Could not open: "), std::string::npos);
    EXPECT_FALSE(untouched.touched());
    p->destroy(p);
}

} // namespace
