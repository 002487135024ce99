#pragma once
// Grid blocks for tests: the 'GRID' code, the lane and slot counts, and named records with their flags at
// 12 + 12 × record index (record index = slot × 4 + lane).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

struct GridBlockRecord {
    int index;
    const char* name;
    uint32_t flags;
};

inline std::vector<uint8_t> gridBlockOf(int lanes, int slots, const std::vector<GridBlockRecord>& records,
    uint32_t tag = 0x47524944, size_t size = 780)
{
    std::vector<uint8_t> b(std::max<size_t>(size, 12), 0);
    std::memcpy(b.data(), &tag, 4);
    std::memcpy(b.data() + 4, &lanes, 4);
    std::memcpy(b.data() + 8, &slots, 4);
    for (const GridBlockRecord& r : records) {
        uint8_t* p = b.data() + 12 + r.index * 12;
        std::memcpy(p, r.name, std::min<size_t>(8, std::strlen(r.name)));
        std::memcpy(p + 8, &r.flags, 4);
    }
    return b;
}
