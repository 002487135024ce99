/*
 * Drives a preset discovery provider the way a CLAP indexer would, through the C record that
 * provider() returns. The fake indexer and the fake receiver put their own address into their
 * record's data pointer, so lambdas without captures can find the object and log calls as text.
 * The tests compare those logs with what TestProvider declares in init and reports in getMetadata.
 * One test keeps the order init, get_metadata, destroy; the other breaks it and looks for the
 * complaints on stderr.
 */
#include "ClapPresetDiscoveryProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first test compares desc with this object's address, so the provider must pass on the
// pointer it was given, not a copy.
const clap_preset_discovery_provider_descriptor_t kDescriptor = { CLAP_VERSION_INIT, "com.example.presets",
                                                                  "Presets", "Example" };

// Must not be copied or moved once built: indexer_data would still point at the old object, and
// calls would be logged there.
struct FakeIndexer {
    clap_preset_discovery_indexer_t indexer {};
    std::vector<std::string> declared;

    FakeIndexer()
    {
        indexer.clap_version = CLAP_VERSION_INIT;
        indexer.name = "Fake Indexer";
        indexer.indexer_data = this;
        indexer.declare_filetype = [](const clap_preset_discovery_indexer_t* i,
                                      const clap_preset_discovery_filetype_t* f) {
            static_cast<FakeIndexer*>(i->indexer_data)->declared.push_back(std::string("filetype ") + f->file_extension);
            return true;
        };
        indexer.declare_location = [](const clap_preset_discovery_indexer_t* i,
                                      const clap_preset_discovery_location_t* l) {
            static_cast<FakeIndexer*>(i->indexer_data)->declared.push_back(std::string("location ") + l->name);
            return true;
        };
    }
};

class TestProvider : public clap::helpers::PresetDiscoveryProvider {
public:
    // alive belongs to the test and must outlive the provider, since the destructor still writes
    // to it.
    TestProvider(const clap_preset_discovery_indexer_t* indexer, int& alive)
        : PresetDiscoveryProvider(&kDescriptor, indexer)
        , mAlive(alive)
    {
        ++mAlive;
    }
    ~TestProvider() override { --mAlive; }

    bool init() override
    {
        declareFiletype({ "Example preset", nullptr, "z2i" });
        declareLocation({ CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, "User", CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/tmp" });
        // init succeeds only when the soundpack is refused, so the test's check on init covers the
        // missing operation too.
        return !declareSoundpack({}); // the fake indexer has no soundpack operation
    }
    bool getMetadata(uint32_t, const char* location, const clap_preset_discovery_metadata_receiver_t* r) override
    {
        clap::helpers::MetadataReceiver receiver(r);
        // The location doubles as the preset name, hence the entry "begin Tape Echo".
        if (!receiver.beginPreset(location, nullptr))
            return false;
        receiver.addFeature("favorite-3");
        receiver.addCreator(nullptr); // skipped, never passed on as null
        // FakeReceiver leaves set_description null, so this call must be dropped without effect;
        // the expected log has no entry for it.
        receiver.setDescription("Warm");
        return true;
    }

private:
    int& mAlive;
};

struct FakeReceiver {
    clap_preset_discovery_metadata_receiver_t receiver {};
    std::vector<std::string> calls;

    FakeReceiver()
    {
        receiver.receiver_data = this;
        receiver.begin_preset = [](const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char*) {
            static_cast<FakeReceiver*>(r->receiver_data)->calls.push_back(std::string("begin ") + name);
            return true;
        };
        receiver.add_feature = [](const clap_preset_discovery_metadata_receiver_t* r, const char* f) {
            static_cast<FakeReceiver*>(r->receiver_data)->calls.push_back(std::string("feature ") + f);
        };
        receiver.add_creator = [](const clap_preset_discovery_metadata_receiver_t* r, const char* c) {
            static_cast<FakeReceiver*>(r->receiver_data)->calls.push_back(std::string("creator ") + c);
        };
        // set_description left out: a host that does not want descriptions
    }
};

TEST(ClapPresetDiscoveryProvider, AnIndexerDrivesTheProviderThroughItsRecord)
{
    FakeIndexer indexer;
    int alive = 0;
    // No delete follows: the object is freed by destroy through the record, which the count
    // dropping from 1 to 0 confirms.
    const clap_preset_discovery_provider_t* p = (new TestProvider(&indexer.indexer, alive))->provider();
    EXPECT_EQ(p->desc, &kDescriptor);
    EXPECT_TRUE(indexer.declared.empty()) << "nothing is declared before init";

    ASSERT_TRUE(p->init(p));
    const std::vector<std::string> declared { "filetype z2i", "location User" };
    EXPECT_EQ(indexer.declared, declared);
    EXPECT_EQ(p->get_extension(p, "anything"), nullptr);

    FakeReceiver receiver;
    EXPECT_TRUE(p->get_metadata(p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "Tape Echo", &receiver.receiver));
    const std::vector<std::string> calls { "begin Tape Echo", "feature favorite-3" };
    EXPECT_EQ(receiver.calls, calls);
    EXPECT_FALSE(p->get_metadata(p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "x", nullptr));

    EXPECT_EQ(alive, 1);
    p->destroy(p);
    EXPECT_EQ(alive, 0);
}

TEST(ClapPresetDiscoveryProvider, MisuseIsReportedAndRefused)
{
    FakeIndexer indexer;
    int alive = 0;
    const clap_preset_discovery_provider_t* p = (new TestProvider(&indexer.indexer, alive))->provider();
    FakeReceiver receiver;

    // Capture starts before the first misuse so that all three messages land in err.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(p->get_metadata(p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "early", &receiver.receiver));
    EXPECT_EQ(p->get_extension(p, "early"), nullptr);
    ASSERT_TRUE(p->init(p));
    EXPECT_FALSE(p->init(p));
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(receiver.calls.empty());
    // One file type plus one location make 2; a second run of the declarations would make 4.
    EXPECT_EQ(indexer.declared.size(), 2u) << "the second init declares nothing";
    EXPECT_NE(err.find("get_metadata called before init"), std::string::npos);
    EXPECT_NE(err.find("get_extension called before init"), std::string::npos);
    EXPECT_NE(err.find("init called twice"), std::string::npos);
    p->destroy(p);
    EXPECT_EQ(alive, 0);
}

} // namespace
