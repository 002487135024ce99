// The state converters: two per product, byte-for-byte state copies in
// bounded pieces, parameter ids and values kept.
#include "ClapFixture.h"

#include "KT_CLAP_StateConverter.h"

using namespace clap_test;

namespace {

class ClapConverters : public ClapFixture {
protected:
    void SetUp() override
    {
        ClapFixture::SetUp();
        converters = static_cast<const clap_plugin_state_converter_factory_t*>(
            KT_CLAP::entryTable().get_factory(CLAP_PLUGIN_STATE_CONVERTER_FACTORY_ID));
        ASSERT_NE(converters, nullptr);
    }
    const clap_plugin_state_converter_factory_t* converters = nullptr;
};

// An output stream that accepts every byte and remembers the size of each write.
struct CountingStream {
    CountingStream()
    {
        stream.ctx = this;
        stream.write = [](const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
            auto* self = static_cast<CountingStream*>(s->ctx);
            const auto* bytes = static_cast<const unsigned char*>(data);
            self->bytes.insert(self->bytes.end(), bytes, bytes + size);
            self->writes.push_back(size);
            return int64_t(size);
        };
    }
    clap_ostream_t stream;
    std::vector<unsigned char> bytes;
    std::vector<uint64_t> writes;
};

TEST_F(ClapConverters, OneFromVst2AndOneFromVst3)
{
    ASSERT_EQ(converters->count(converters), 2u);
    const clap_plugin_state_converter_descriptor_t* vst2 = converters->get_descriptor(converters, 0);
    const clap_plugin_state_converter_descriptor_t* vst3 = converters->get_descriptor(converters, 1);
    ASSERT_NE(vst2, nullptr);
    ASSERT_NE(vst3, nullptr);
    EXPECT_EQ(converters->get_descriptor(converters, 2), nullptr);
    EXPECT_STREQ(vst2->id, "com.y-zo.converter.Brindlesky.vst2->clap");
    EXPECT_STREQ(vst3->id, "com.y-zo.converter.Brindlesky.vst3->clap");
    EXPECT_STREQ(vst2->name, "Brindlesky Converter");
    EXPECT_STREQ(vst2->description, "Official Converter");
    EXPECT_STREQ(vst2->vendor, "y-zo");
    EXPECT_STREQ(vst2->src_plugin_id.abi, "vst2");
    EXPECT_STREQ(vst2->src_plugin_id.id, "2035708526"); // 'yVrn' read as a signed 32-bit number
    EXPECT_STREQ(vst3->src_plugin_id.abi, "vst3");
    const std::string classId = vst3->src_plugin_id.id;
    ASSERT_EQ(classId.size(), 38u);
    EXPECT_EQ(classId.front(), '{');
    EXPECT_EQ(classId.substr(29, 9), "7956726E}"); // the plug-in code closes it
    EXPECT_STREQ(vst3->dst_plugin_id.abi, "clap");
    EXPECT_STREQ(vst3->dst_plugin_id.id, "com.y-zo.Brindlesky");

    clap_plugin_state_converter_t* first = converters->create(converters, vst3->id);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(converters->create(converters, vst3->id), first);
    EXPECT_EQ(first->desc, vst3);
    EXPECT_EQ(converters->create(converters, "com.y-zo.converter.Brindlesky.au->clap"), nullptr);
    first->destroy(first);
}

TEST_F(ClapConverters, CopiesStatesInBoundedPiecesAndKeepsValues)
{
    clap_plugin_state_converter_t* converter
        = converters->create(converters, "com.y-zo.converter.Brindlesky.vst2->clap");
    ASSERT_NE(converter, nullptr);
    char error[64] = "";

    MemoryIStream empty({});
    CountingStream nothing;
    EXPECT_TRUE(converter->convert_state(converter, empty.stream(), &nothing.stream, error, sizeof error));
    EXPECT_TRUE(nothing.bytes.empty());

    std::vector<unsigned char> state(40000);
    for (size_t i = 0; i < state.size(); ++i)
        state[i] = static_cast<unsigned char>(i * 31 + 7);
    MemoryIStream source(state, 1u << 20);
    CountingStream copy;
    ASSERT_TRUE(converter->convert_state(converter, source.stream(), &copy.stream, error, sizeof error));
    EXPECT_EQ(copy.bytes, state);
    for (uint64_t size : copy.writes)
        EXPECT_LE(size, 16384u);

    MemoryIStream broken(state, 1000);
    broken.failAt = 3000;
    CountingStream partial;
    EXPECT_FALSE(converter->convert_state(converter, broken.stream(), &partial.stream, error, sizeof error));
    EXPECT_NE(error[0], '\0');

    clap_id id = 0;
    double value = 0.0;
    ASSERT_TRUE(converter->convert_normalized_value(converter, 12, 0.25, &id, &value));
    EXPECT_EQ(id, 12u);
    EXPECT_EQ(value, 0.25);
    ASSERT_TRUE(converter->convert_plain_value(converter, 3, 880.0, &id, &value));
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(value, 880.0);
}

} // namespace
