/*
 * Writes and reads 32-bit values through the KT_Serializable helpers and checks the exact bytes.
 * Record chains the helpers as a whole object would: serialize and deserialize must handle the
 * fields in the same order, and a failed read shows in the state of the returned stream.
 */
#include "KT_Serializable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

std::string written(void (*write)(std::ostream&))
{
    std::ostringstream out;
    write(out);
    return out.str();
}

// A record in the way implementations write theirs: a marker, then the fields.
struct Record : KT_Serializable {
    static constexpr uint32_t kMarker = 0x52454331;
    int32_t count = 0;
    uint32_t flags = 0;
    float gain = 0.0f;

    int getSerializedSize() const override
    {
        // The size is measured by a real write, so it follows serialize when fields are added.
        std::ostringstream out;
        serialize(out);
        return streamSize(out);
    }
    std::ostream& serialize(std::ostream& out) const override
    {
        writeUInt(out, kMarker);
        writeInt(out, count);
        writeUInt(out, flags);
        return writeFloat(out, gain);
    }
    std::istream& deserialize(std::istream& in) override
    {
        uint32_t marker = 0;
        if (!readUInt(in, marker) || marker != kMarker) {
            // Reading a wrong marker succeeds as a read, so the failure has to be set by hand for
            // the caller to see it.
            in.setstate(std::ios::failbit);
            return in;
        }
        // Fields go into a temporary that is assigned once all reads have succeeded; reading
        // straight into the members would leave a half-filled record.
        Record r;
        if (readInt(in, r.count) && readUInt(in, r.flags) && readFloat(in, r.gain))
            *this = r;
        return in;
    }
};

} // namespace

TEST(KTSerializable, ValuesAreFourLittleEndianBytes)
{
    EXPECT_EQ(written([](std::ostream& o) { KT_Serializable::writeInt(o, 999); }), std::string("\xE7\x03\x00\x00", 4));
    EXPECT_EQ(written([](std::ostream& o) { KT_Serializable::writeInt(o, -2); }), std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(written([](std::ostream& o) { KT_Serializable::writeUInt(o, 0xDEADBEEF); }), std::string("\xEF\xBE\xAD\xDE", 4));
    EXPECT_EQ(written([](std::ostream& o) { KT_Serializable::writeFloat(o, 1.0f); }), std::string("\x00\x00\x80\x3F", 4));

    std::istringstream in(std::string("\xE7\x03\x00\x00\xEF\xBE\xAD\xDE\x00\x00\x80\x3F", 12));
    int32_t i = 0;
    uint32_t u = 0;
    float f = 0;
    EXPECT_TRUE(KT_Serializable::readFloat(KT_Serializable::readUInt(KT_Serializable::readInt(in, i), u), f));
    EXPECT_EQ(i, 999);
    EXPECT_EQ(u, 0xDEADBEEFu);
    EXPECT_EQ(f, 1.0f);
}

TEST(KTSerializable, RecordRoundTrip)
{
    Record a;
    a.count = -123456;
    a.flags = 0x80000001u;
    a.gain = -0.375f;
    // The marker and three fields take four bytes each.
    EXPECT_EQ(a.getSerializedSize(), 16);

    std::stringstream stream;
    a.serialize(stream);
    Record b;
    EXPECT_TRUE(b.deserialize(stream));
    EXPECT_EQ(b.count, a.count);
    EXPECT_EQ(b.flags, a.flags);
    EXPECT_EQ(b.gain, a.gain);

    std::stringstream nanStream;
    a.gain = std::nanf("");
    a.serialize(nanStream);
    EXPECT_TRUE(b.deserialize(nanStream));
    EXPECT_TRUE(std::isnan(b.gain));
}

TEST(KTSerializable, TruncatedStreamFailsAndKeepsTheTarget)
{
    int32_t value = 7;
    std::istringstream twoBytes(std::string("\x01\x02", 2));
    EXPECT_FALSE(KT_Serializable::readInt(twoBytes, value));
    EXPECT_EQ(value, 7);

    Record a;
    a.count = 5;
    std::ostringstream out;
    a.serialize(out);
    // Cuts below 4 fail at the marker, the others in the fields. From cut 8 on, the count 5 has
    // been read into the temporary, yet b must still hold 42.
    for (size_t cut = 0; cut < 16; ++cut) {
        std::istringstream in(out.str().substr(0, cut));
        Record b;
        b.count = 42;
        EXPECT_FALSE(b.deserialize(in)) << cut;
        EXPECT_EQ(b.count, 42) << cut;
    }
}
