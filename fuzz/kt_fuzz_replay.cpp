// The replay driver: linked with one fuzz target in place of libFuzzer, it feeds the target every file of the
// folders (or the files) it is given, in name order, once each. The test build runs each target this way over its
// seed corpus and its stored reproducers, so a fixed finding that comes back fails a test without a fuzzing run.
//
//   <target> <folder or file> ...
//
// A folder that does not exist holds nothing. Exit status 1 when no input was found at all.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& given)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(given, ec))
        return {given};
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(given, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        for (const std::filesystem::path& file : inputsOf(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::printf("replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
            std::fflush(stdout);
            // An exactly-sized heap copy, as libFuzzer hands it over, so a read past its end is caught.
            std::vector<uint8_t> input(bytes.begin(), bytes.end());
            LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
            ++count;
        }
    }
    std::printf("%zu inputs replayed\n", count);
    return count == 0 ? 1 : 0;
}
