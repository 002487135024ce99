/*
 * Unpacks by shift and mask: 0x00010203 gives "1.2.3". text is declared last because it reads the
 * parts.
 */
#include "KT_VersionInfo.h"

KT_VersionInfo::KT_VersionInfo(uint32_t packed)
    : major(static_cast<int32_t>((packed >> 16) & 0xff))
    , minor(static_cast<int32_t>((packed >> 8) & 0xff))
    , patch(static_cast<int32_t>(packed & 0xff))
    , text(std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch))
{
}
