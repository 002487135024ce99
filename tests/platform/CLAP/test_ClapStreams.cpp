/*
 * Checks writeAll and readSome against an in-memory host stream that moves few bytes per call or
 * returns an impossible count. Stream holds both C records, whose ctx points back to it, so the
 * output and input callbacks share data, step and forced. Writes append to data, and reads move
 * readPos through it.
 */
#include "ClapStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A host stream that moves at most `step` bytes per call, or answers `forced` when it is not 0.
struct Stream {
    std::string data;
    size_t readPos = 0;
    uint64_t step = 7;
    int64_t forced = 0;
    clap_ostream_t out { this, [](const clap_ostream_t* s, const void* b, uint64_t n) -> int64_t {
                            auto* me = static_cast<Stream*>(s->ctx);
                            // A forced answer returns before any byte is moved, so a claim of 1000
                            // bytes leaves data and the caller's buffer untouched.
                            if (me->forced)
                                return me->forced;
                            const uint64_t take = n < me->step ? n : me->step;
                            me->data.append(static_cast<const char*>(b), take);
                            return static_cast<int64_t>(take);
                        } };
    clap_istream_t in { this, [](const clap_istream_t* s, void* b, uint64_t n) -> int64_t {
                           auto* me = static_cast<Stream*>(s->ctx);
                           if (me->forced)
                               return me->forced;
                           // readPos never passes the size of data, so the subtraction cannot
                           // wrap; once all is read it gives 0.
                           uint64_t take = std::min<uint64_t>({ n, me->step, me->data.size() - me->readPos });
                           me->data.copy(static_cast<char*>(b), take, me->readPos);
                           me->readPos += take;
                           return static_cast<int64_t>(take);
                       } };
};

TEST(ClapStreams, WriteAllLoopsOverShortWrites)
{
    Stream s;
    const std::string text(100, 'x');
    // At 7 bytes a call, 100 bytes need at least 15 calls: 14 full ones and one for the last 2.
    EXPECT_TRUE(clap::helpers::writeAll(&s.out, text.data(), text.size()));
    EXPECT_EQ(s.data, text);
    EXPECT_TRUE(clap::helpers::writeAll(&s.out, nullptr, 0));
}

TEST(ClapStreams, ImpossibleAnswersAreErrors)
{
    struct Case {
        const char* what;
        int64_t forced;
        uint64_t step;
    };
    // A forced value of 0 means not forced, so a stream that takes nothing is made with step 0
    // instead.
    for (const Case& c : { Case { "error", -1, 7 }, Case { "no byte taken", 0, 0 }, Case { "more than offered", 1000, 7 } }) {
        Stream s;
        s.forced = c.forced;
        s.step = c.step;
        EXPECT_FALSE(clap::helpers::writeAll(&s.out, "abc", 3)) << c.what;
    }
    Stream s;
    s.forced = 1000;
    char buffer[8];
    EXPECT_EQ(clap::helpers::readSome(&s.in, buffer, sizeof buffer), -1);
    s.forced = -1;
    EXPECT_EQ(clap::helpers::readSome(&s.in, buffer, sizeof buffer), -1);
    EXPECT_FALSE(clap::helpers::writeAll(nullptr, "abc", 3));
    EXPECT_EQ(clap::helpers::readSome(nullptr, buffer, sizeof buffer), -1);
}

TEST(ClapStreams, ReadSomeStopsAtTheEnd)
{
    Stream s;
    s.data = "0123456789";
    char buffer[16];
    // Ten bytes at step 7 arrive as 7, 3 and then 0: a short read is returned as it is.
    EXPECT_EQ(clap::helpers::readSome(&s.in, buffer, sizeof buffer), 7);
    EXPECT_EQ(clap::helpers::readSome(&s.in, buffer, sizeof buffer), 3);
    EXPECT_EQ(clap::helpers::readSome(&s.in, buffer, sizeof buffer), 0);
}

} // namespace
