// The memory stream: one position for reading and writing, short reads at
// the end, seeking from start, current position and end.
#include "MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;

TEST(VST3MemoryStream, WritesAppendAtThePositionAndReadsShortAtTheEnd)
{
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    char header[48] = {};
    // The count pointer may be null when the caller does not need it.
    ASSERT_EQ(stream->write(header, sizeof(header), nullptr), kResultOk);
    // A state writer that appends after what the host wrote, as hosts expect.
    char state[] = "#pgm=init\n";
    int32 written = 0;
    // Ten characters without the terminator. They land after the 48 header bytes, which makes the
    // size 58.
    ASSERT_EQ(stream->write(state, 10, &written), kResultOk);
    EXPECT_EQ(written, 10);
    EXPECT_EQ(stream->getSize(), 58);

    int64 pos = 0;
    // 58 - 10 = 48, the start of the state text. Writing left the position at the end, so reading
    // back needs this seek.
    ASSERT_EQ(stream->seek(-10, IBStream::kIBSeekEnd, &pos), kResultOk);
    EXPECT_EQ(pos, 48);
    char back[32] = {};
    int32 read = -1;
    // 32 bytes are asked for and 10 are left. A short read is still kResultOk, and so is the next
    // one with zero bytes, so a caller must look at the count to find the end.
    ASSERT_EQ(stream->read(back, 32, &read), kResultOk);
    EXPECT_EQ(read, 10);
    EXPECT_EQ(std::string(back, 10), "#pgm=init\n");
    ASSERT_EQ(stream->read(back, 32, &read), kResultOk);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(stream->read(back, 4, nullptr), kResultOk);
}

TEST(VST3MemoryStream, SeekModesAndRefusals)
{
    const char bytes[] = "0123456789";
    IPtr<MemoryStream> stream = owned(new MemoryStream(bytes, 10));
    struct Case {
        int64 pos;
        int32 mode;
        tresult result;
        int64 position;
    };
    // The rows run in order on one stream, each from where the last one ended: 4, then 4 + 2 = 6,
    // then 6 - 3 = 3, then the end at 10. Refused rows, such as 10 - 11 = -1, must keep the
    // position. The last row goes past the end to 15, which is allowed.
    const Case cases[] = {
        {4, IBStream::kIBSeekSet, kResultOk, 4},
        {2, IBStream::kIBSeekCur, kResultOk, 6},
        {-3, IBStream::kIBSeekCur, kResultOk, 3},
        {0, IBStream::kIBSeekEnd, kResultOk, 10},
        {-11, IBStream::kIBSeekEnd, kInvalidArgument, 10},
        {-1, IBStream::kIBSeekSet, kInvalidArgument, 10},
        {0, 3, kInvalidArgument, 10},
        {5, IBStream::kIBSeekEnd, kResultOk, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stream->seek(c.pos, c.mode, nullptr), c.result) << c.pos << " mode " << c.mode;
        int64 at = -1;
        ASSERT_EQ(stream->tell(&at), kResultOk);
        EXPECT_EQ(at, c.position) << c.pos << " mode " << c.mode;
    }
    EXPECT_EQ(stream->tell(nullptr), kInvalidArgument);

    // Writing past the end fills the gap with zero bytes.
    char x = 'x';
    // The byte goes to position 15, so the size becomes 16 and bytes 10 to 14 are the filled gap.
    ASSERT_EQ(stream->write(&x, 1, nullptr), kResultOk);
    ASSERT_EQ(stream->getSize(), 16);
    // The length is given because the zero bytes would otherwise end the literal after the 9.
    EXPECT_EQ(std::string(stream->getData() + 9, 7), std::string("9\0\0\0\0\0x", 7));
}

TEST(VST3MemoryStream, BadArgumentsChangeNothing)
{
    IPtr<MemoryStream> stream = owned(new MemoryStream("abc", 3));
    int32 count = 7;
    // Even a refused read sets the count, so the 7 must turn into 0.
    EXPECT_EQ(stream->read(nullptr, 2, &count), kInvalidArgument);
    EXPECT_EQ(count, 0);
    char buf[4];
    EXPECT_EQ(stream->read(buf, -1, nullptr), kInvalidArgument);
    EXPECT_EQ(stream->write(nullptr, 2, nullptr), kInvalidArgument);
    EXPECT_EQ(stream->write(buf, -2, nullptr), kInvalidArgument);
    EXPECT_EQ(stream->getSize(), 3);
    int64 size = 0;
    // Shrinks the stream from 3 bytes to 1; the negative size below is refused.
    ASSERT_EQ(stream->setStreamSize(1), kResultOk);
    EXPECT_EQ(stream->getStreamSize(size), kResultOk);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(stream->setStreamSize(-1), kInvalidArgument);

    void* obj = nullptr;
    ASSERT_EQ(stream->queryInterface(ISizeableStream::iid, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<ISizeableStream*>(stream.get()));
    // The query added a reference that the IPtr knows nothing of, so it is given back here.
    static_cast<ISizeableStream*>(obj)->release();
}
