#pragma once
// A packed version number (0x00MMmmpp) split into its parts, with its text.

#include <cstdint>
#include <string>

struct KT_VersionInfo {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    std::string text = "0.0.0";

    KT_VersionInfo() = default;
    /** Splits a packed version: major bits 16-23, minor 8-15, patch 0-7; text "major.minor.patch". [any] */
    explicit KT_VersionInfo(uint32_t packed);
};
