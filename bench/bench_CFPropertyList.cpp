// Reading property lists with large dictionaries: an XML list of n keys and the same dictionary in the binary
// form. Each key is looked up once as it is set, so the read must stay near-linear in n (the reported complexity
// is the check; 100,000 keys read in a fraction of a second). Keys a file aims at one bucket of an unseeded hash
// index must read, and compare, in about the time of ordinary ones.
#include "CFDictionary.h"
#include "CFPropertyList.h"
#include "CollidingKeys.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> parameterKeys(int64_t count)
{
    std::vector<std::string> keys;
    for (int64_t i = 0; i < count; ++i)
        keys.push_back("parameter " + std::to_string(i));
    return keys;
}

std::string xmlDictionary(const std::vector<std::string>& keys)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (size_t i = 0; i < keys.size(); ++i)
        out += "\t<key>" + keys[i] + "</key>\n\t<integer>" + std::to_string(i) + "</integer>\n";
    return out + "</dict>\n</plist>\n";
}

void bigEndian(std::string& out, uint64_t v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xff);
}

// A dictionary of ASCII keys (shorter than 256 bytes) and one shared value, with four-byte offsets and
// references.
std::string binaryDictionary(const std::vector<std::string>& keyTexts)
{
    const int64_t keys = int64_t(keyTexts.size());
    std::string out = "bplist00";
    std::vector<uint64_t> offsets;
    offsets.push_back(out.size());
    out += '\xDF';
    out += '\x12';
    bigEndian(out, uint64_t(keys), 4);
    for (int64_t i = 0; i < keys; ++i)
        bigEndian(out, uint64_t(i + 2), 4);
    for (int64_t i = 0; i < keys; ++i)
        bigEndian(out, 1, 4);
    offsets.push_back(out.size());
    out += '\x09';
    for (const std::string& key : keyTexts) {
        offsets.push_back(out.size());
        out += char(0x5F);
        out += char(0x10);
        out += char(key.size());
        out += key;
    }
    const uint64_t table = out.size();
    for (uint64_t offset : offsets)
        bigEndian(out, offset, 4);
    out += std::string(6, '\0');
    out += char(4);
    out += char(4);
    bigEndian(out, offsets.size(), 8);
    bigEndian(out, 0, 8);
    bigEndian(out, table, 8);
    return out;
}

void read(benchmark::State& state, const std::string& bytes)
{
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()));
    for (auto _ : state) {
        CFPropertyListRef tree = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
        if (!tree) {
            state.SkipWithError("the list was refused");
            break;
        }
        CFRelease(tree);
    }
    CFRelease(data);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_PropertyList_ReadXmlDictionary(benchmark::State& state)
{
    read(state, xmlDictionary(parameterKeys(state.range(0))));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PropertyList_ReadXmlDictionary)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_PropertyList_ReadBinaryDictionary(benchmark::State& state)
{
    read(state, binaryDictionary(parameterKeys(state.range(0))));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PropertyList_ReadBinaryDictionary)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()
    ->Unit(benchmark::kMillisecond);

// 20,000 ten-letter keys, the first in counting order or ones aimed at one bucket. Finding the aimed ones takes
// seconds, once, and only when their cases run.
const std::vector<std::string>& tenLetterKeys(bool aimed)
{
    constexpr size_t kKeys = 20000;
    if (aimed) {
        static const std::vector<std::string> keys = cf_keys::collidingKeys(kKeys);
        return keys;
    }
    static const std::vector<std::string> keys = cf_keys::ordinaryKeys(kKeys);
    return keys;
}

void BM_PropertyList_ReadXmlTenLetterKeys(benchmark::State& state, bool aimed)
{
    read(state, xmlDictionary(tenLetterKeys(aimed)));
}
BENCHMARK_CAPTURE(BM_PropertyList_ReadXmlTenLetterKeys, ordinary, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PropertyList_ReadXmlTenLetterKeys, aimed, true)->Unit(benchmark::kMillisecond);

void BM_PropertyList_ReadBinaryTenLetterKeys(benchmark::State& state, bool aimed)
{
    read(state, binaryDictionary(tenLetterKeys(aimed)));
}
BENCHMARK_CAPTURE(BM_PropertyList_ReadBinaryTenLetterKeys, ordinary, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PropertyList_ReadBinaryTenLetterKeys, aimed, true)->Unit(benchmark::kMillisecond);

// CFEqual of two readings of the same list: equal, so every key is compared.
void BM_PropertyList_CompareTenLetterKeys(benchmark::State& state, bool aimed)
{
    const auto tree = [&](const std::string& bytes) {
        CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()));
        CFPropertyListRef out = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
        CFRelease(data);
        return out;
    };
    const std::string bytes = xmlDictionary(tenLetterKeys(aimed));
    CFPropertyListRef a = tree(bytes);
    CFPropertyListRef b = tree(bytes);
    if (!a || !b || !CFEqual(a, b))
        state.SkipWithError("the readings differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(CFEqual(a, b));
    CFRelease(a);
    CFRelease(b);
}
BENCHMARK_CAPTURE(BM_PropertyList_CompareTenLetterKeys, ordinary, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PropertyList_CompareTenLetterKeys, aimed, true)->Unit(benchmark::kMillisecond);

} // namespace
