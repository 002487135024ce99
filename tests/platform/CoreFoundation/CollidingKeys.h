#pragma once
// Dictionary keys a hostile file could choose: ten-letter keys that a hash index keyed by the standard library's
// string hash (the same in every process, so a file can aim at it) puts into one bucket. A dictionary that
// indexed its keys that way read such a file in quadratic time; the tests and benchmarks read them to show a
// lookup's cost no longer depends on which keys a file holds.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cf_keys {

constexpr size_t kKeyLetters = 10;

// The ten-letter key numbered n: n in base 26, lowest letter first.
template <typename Char>
void lettersInto(uint64_t n, Char (&key)[kKeyLetters])
{
    for (Char& c : key) {
        c = Char('a' + n % 26);
        n /= 26;
    }
}

inline std::string letters(uint64_t n)
{
    char key[kKeyLetters];
    lettersInto(n, key);
    return std::string(key, kKeyLetters);
}

// The first count ten-letter keys, which spread over any hash index.
inline std::vector<std::string> ordinaryKeys(size_t count)
{
    std::vector<std::string> keys;
    for (uint64_t n = 0; keys.size() < count; ++n)
        keys.push_back(letters(n));
    return keys;
}

// How such an index hashed a string: its length's hash mixed with the hash of its UTF-16 units.
inline size_t unseededStringHash(std::u16string_view units)
{
    const size_t length = std::hash<long>()(long(units.size()));
    const size_t text = std::hash<std::u16string_view>()(units);
    return length ^ (text + 0x9e3779b97f4a7c15ull + (length << 6) + (length >> 2));
}

// count keys the index puts into one bucket once it holds them all. At counts where the table reserved for
// count entries has as many buckets as one grown to them (1109, 2357 and 20000 with the GNU library), the keys
// collide whether the dictionary was made with its size (binary lists) or grew (XML). About count times as
// many keys are tried as are kept.
inline std::vector<std::string> collidingKeys(size_t count)
{
    std::unordered_map<size_t, int> grown;
    for (size_t i = 0; i < count; ++i)
        grown.emplace(i, 0);
    const size_t buckets = grown.bucket_count();
    std::vector<std::string> keys;
    char16_t units[kKeyLetters];
    for (uint64_t n = 0; keys.size() < count; ++n) {
        lettersInto(n, units);
        if (unseededStringHash(std::u16string_view(units, kKeyLetters)) % buckets == 0)
            keys.push_back(letters(n));
    }
    return keys;
}

} // namespace cf_keys
