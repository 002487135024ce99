// The entry and its factories in process: descriptor, plug-in creation with
// its refusals, the records for wrappers presenting the plug-in as VST 3 or
// AUv2, and init/deinit pair counting.
#include "ClapFixture.h"

#include "KT_CLAP_StateConverter.h"
#include "LogCapture.h"

#include <cstring>
#include <string>
#include <vector>

using namespace clap_test;

namespace {

class ClapEntry : public ClapFixture {};

TEST_F(ClapEntry, DescribesTheProductOnce)
{
    const clap_plugin_entry_t& entry = KT_CLAP::entryTable();
    EXPECT_EQ(entry.clap_version.major, 1u);
    EXPECT_EQ(entry.clap_version.minor, 2u);
    EXPECT_EQ(entry.clap_version.revision, 0u);
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->id, "com.y-zo.Brindlesky");
    EXPECT_STREQ(d->name, "Brindlesky");
    EXPECT_STREQ(d->vendor, "y-zo");
    EXPECT_STREQ(d->version, BRINDLESKY_VERSION_TEXT);
    std::vector<std::string> features;
    for (const char* const* f = d->features; *f; ++f)
        features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string> { "audio-effect", "bbd", "analogue", "delay", "modeless" }));
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
}

TEST_F(ClapEntry, AnswersExactlyTheFactoryIdsItServes)
{
    const clap_plugin_entry_t& entry = KT_CLAP::entryTable();
    EXPECT_EQ(entry.get_factory("clap.preset-discovery-factory/draft-2"),
              entry.get_factory("clap.preset-discovery-factory/2"));
    EXPECT_NE(entry.get_factory("clap.preset-discovery-factory/2"), nullptr);
    EXPECT_NE(entry.get_factory("clap.plugin-state-converter-factory/1"), nullptr);
    EXPECT_NE(entry.get_factory("clap.plugin-factory-info-as-vst3/0"), nullptr);
    EXPECT_NE(entry.get_factory("clap.plugin-info-as-vst3/0"), nullptr);
    EXPECT_NE(entry.get_factory("clap.plugin-factory-info-as-auv2.draft0"), nullptr);
    for (const char* other : { "clap.plugin-factory-info-as-auv2/0", "clap.plugin-factory ", "", "clap.preset-discovery-factory/1" })
        EXPECT_EQ(entry.get_factory(other), nullptr) << other;
    EXPECT_EQ(entry.get_factory(nullptr), nullptr);
}

TEST_F(ClapEntry, RepeatedInitIsCountedNotRebuilt)
{
    const clap_plugin_entry_t& entry = KT_CLAP::entryTable();
    const clap_plugin_descriptor_t* before = factory->get_plugin_descriptor(factory, 0);
    ASSERT_TRUE(entry.init("/elsewhere/Brindlesky.clap"));
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 0), before);
    const auto* converters = static_cast<const clap_plugin_state_converter_factory_t*>(
        entry.get_factory(CLAP_PLUGIN_STATE_CONVERTER_FACTORY_ID));
    EXPECT_EQ(converters->count(converters), 2u);
    entry.deinit();
    // One pair is still open: everything stays.
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 0), before);
    EXPECT_STREQ(KT_CLAP::pluginPath(), "/plugins/Brindlesky.clap");
}

TEST_F(ClapEntry, CreatesOnlyForTheExactProductId)
{
    EXPECT_EQ(factory->create_plugin(factory, host.clapHost(), "org.other.Brindlesky"), nullptr);
    LogCapture capture;
    EXPECT_EQ(factory->create_plugin(factory, host.clapHost(), "com.y-zo.brindlesky"), nullptr);
    const std::string text = capture.take();
    EXPECT_NE(text.find("com.y-zo.brindlesky not found within /plugins/Brindlesky.clap"), std::string::npos) << text;
    const clap_plugin_t* plugin = factory->create_plugin(factory, host.clapHost(), "com.y-zo.Brindlesky");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->desc, factory->get_plugin_descriptor(factory, 0));
    plugin->destroy(plugin);
}

TEST_F(ClapEntry, RefusesHostsOfADevelopmentVersion)
{
    FakeHost old("Old Host", clap_version_t { 0, 9, 3 });
    LogCapture capture;
    EXPECT_EQ(factory->create_plugin(factory, old.clapHost(), "com.y-zo.Brindlesky"), nullptr);
    const std::string text = capture.take();
    EXPECT_NE(text.find("com.y-zo.Brindlesky is incompatible with Old Host due to incompatible versions: "
                        "plugin:1.2.0 vs host:0.9.3"),
              std::string::npos)
        << text;
}

TEST_F(ClapEntry, PresentsTheProductAsVst3AndAuv2)
{
    const clap_plugin_entry_t& entry = KT_CLAP::entryTable();
    const auto* auv2 = static_cast<const clap_plugin_factory_as_auv2_t*>(entry.get_factory(CLAP_PLUGIN_FACTORY_INFO_AUV2));
    EXPECT_STREQ(auv2->manufacturer_code, "ZEvA");
    EXPECT_STREQ(auv2->manufacturer_name, "y-zo");
    clap_plugin_info_as_auv2_t info;
    std::memset(&info, 'x', sizeof info);
    ASSERT_TRUE(auv2->get_auv2_info(auv2, 0, &info));
    EXPECT_STREQ(info.au_type, "aumf");
    EXPECT_STREQ(info.au_subt, "yVrn");
    EXPECT_FALSE(auv2->get_auv2_info(auv2, 1, &info));

    const auto* vst3 = static_cast<const clap_plugin_factory_as_vst3_t*>(entry.get_factory(CLAP_PLUGIN_FACTORY_INFO_VST3));
    EXPECT_STREQ(vst3->vendor, "y-zo");
    // The maker's addresses, as the module's own VST 3 factory names them.
    EXPECT_STREQ(vst3->vendor_url, BRINDLESKY_WEB_ADDRESS);
    EXPECT_STREQ(vst3->email_contact, BRINDLESKY_SUPPORT_EMAIL);
    const clap_plugin_info_as_vst3_t* plugin = vst3->get_vst3_info(vst3, 0);
    ASSERT_NE(plugin, nullptr);
    EXPECT_STREQ(plugin->vendor, "y-zo");
    ASSERT_NE(plugin->componentId, nullptr);
    // The plug-in code is the last word, most significant byte first.
    EXPECT_EQ(std::memcmp(&(*plugin->componentId)[12], "yVrn", 4), 0);
    EXPECT_EQ(vst3->get_vst3_info(vst3, 1), nullptr);

    // Wrappers ask an instance too; both places give the same record.
    Instance& instance = make();
    const auto* asVst3 = instance.extension<clap_plugin_as_vst3_t>(CLAP_PLUGIN_AS_VST3);
    ASSERT_NE(asVst3, nullptr);
    EXPECT_EQ(asVst3, entry.get_factory(CLAP_PLUGIN_AS_VST3));
    EXPECT_EQ(asVst3->getNumMIDIChannels(instance.plugin, 0), 16u);
    EXPECT_EQ(asVst3->supportedNoteExpressions(instance.plugin), 127u);
}

} // namespace
