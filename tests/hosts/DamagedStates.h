#pragma once
// Damaged copies of a saved state as hosts and disks produce them: cut in
// half, cut inside the text's last line, and one byte of a value in the
// middle flipped (a digit turned into a letter); and a megabyte of random
// bytes that holds no state at all. Each must be refused whole.
#include <cctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kt_test {

/** (what was done, the damaged bytes); empty when the state has no text terminator or no value to flip. */
inline std::vector<std::pair<std::string, std::string>> damagedStates(const std::string& whole)
{
    const size_t textEnd = whole.find('\0');
    if (textEnd == std::string::npos || textEnd < 8)
        return {};
    size_t digit = whole.size() / 2;
    while (digit + 1 < textEnd && !(whole[digit] == '=' && std::isdigit(static_cast<unsigned char>(whole[digit + 1]))))
        ++digit;
    if (digit + 1 >= textEnd)
        return {};
    std::string flipped = whole;
    flipped[digit + 1] = char(flipped[digit + 1] ^ 0x40);
    std::mt19937 random(11);
    std::string noise(size_t(1) << 20, '\0');
    for (char& byte : noise)
        byte = char(random());
    return {
        { "cut in half", whole.substr(0, whole.size() / 2) },
        { "cut inside its last line", whole.substr(0, textEnd - 3) },
        { "a flipped byte in a value", flipped },
        { "random bytes", noise },
    };
}

} // namespace kt_test
