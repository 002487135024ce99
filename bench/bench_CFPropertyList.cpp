// Reading property lists with large dictionaries: an XML list of n keys and the same dictionary in the binary
// form. Each key is looked up once as it is set, so the read must stay linear in n (the reported complexity is
// the check; 100,000 keys read in a fraction of a second).
#include "CFPropertyList.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string xmlDictionary(int64_t keys)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (int64_t i = 0; i < keys; ++i)
        out += "\t<key>parameter " + std::to_string(i) + "</key>\n\t<integer>" + std::to_string(i) + "</integer>\n";
    return out + "</dict>\n</plist>\n";
}

void bigEndian(std::string& out, uint64_t v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xff);
}

// A dictionary of n ASCII keys and one shared value, with four-byte offsets and references.
std::string binaryDictionary(int64_t keys)
{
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
    for (int64_t i = 0; i < keys; ++i) {
        const std::string key = "parameter " + std::to_string(i);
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
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_PropertyList_ReadXmlDictionary(benchmark::State& state)
{
    read(state, xmlDictionary(state.range(0)));
}
BENCHMARK(BM_PropertyList_ReadXmlDictionary)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_PropertyList_ReadBinaryDictionary(benchmark::State& state)
{
    read(state, binaryDictionary(state.range(0)));
}
BENCHMARK(BM_PropertyList_ReadBinaryDictionary)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace
