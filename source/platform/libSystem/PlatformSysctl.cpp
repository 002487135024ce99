#include "PlatformSysctl.h"

#include "PlatformCpu.h"

#include <cstring>
#include <fstream>
#include <set>
#include <string_view>
#include <sys/utsname.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

std::string trim(std::string s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    const auto e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool readFirstLine(const char* file, std::string& out)
{
    std::ifstream in(file);
    if (!in || !std::getline(in, out))
        return false;
    out = trim(out);
    return !out.empty();
}

bool readKiloHertz(const char* file, int64_t& hertz)
{
    std::string line;
    if (!readFirstLine(file, line))
        return false;
    try {
        hertz = std::stoll(line) * 1000;
    } catch (...) {
        return false;
    }
    return true;
}

// First value of a "key : value" line of /proc/cpuinfo.
bool cpuinfoField(std::string_view key, std::string& value)
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        if (trim(line.substr(0, colon)) == key) {
            value = trim(line.substr(colon + 1));
            return true;
        }
    }
    return false;
}

int64_t physicalCores()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line, package = "0";
    std::set<std::pair<std::string, std::string>> cores;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = trim(line.substr(0, colon)), value = trim(line.substr(colon + 1));
        if (key == "physical id")
            package = value;
        else if (key == "core id")
            cores.emplace(package, value);
    }
    return cores.empty() ? sysconf(_SC_NPROCESSORS_ONLN) : int64_t(cores.size());
}

} // namespace

bool sysctlByName(const char* name, int64_t& value)
{
    const std::string_view n = name ? name : "";
    if (n == "hw.logicalcpu" || n == "hw.ncpu")
        value = sysconf(_SC_NPROCESSORS_ONLN);
    else if (n == "hw.logicalcpu_max")
        value = sysconf(_SC_NPROCESSORS_CONF);
    else if (n == "hw.physicalcpu" || n == "hw.physicalcpu_max")
        value = physicalCores();
    else if (n == "hw.memsize")
        value = int64_t(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    else if (n == "hw.cpufrequency")
        return readKiloHertz("/sys/devices/system/cpu/cpu0/cpufreq/base_frequency", value)
            || readKiloHertz("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", value);
    else if (n == "hw.cpufrequency_min")
        return readKiloHertz("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_min_freq", value);
    else if (n == "hw.cpufrequency_max")
        return readKiloHertz("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", value);
    else if (n == "machdep.cpu.feature_bits") {
        // Same layout as the x86 feature word: EDX of leaf 1 low, ECX high.
        const CpuidRegs r = cpuid(1);
        if (r.eax == 0 && r.edx == 0 && r.ecx == 0)
            return false;
        value = int64_t((uint64_t(r.ecx) << 32) | r.edx);
    } else
        return false;
    return value > 0 || n == "machdep.cpu.feature_bits";
}

bool sysctlByName(const char* name, std::string& value)
{
    const std::string_view n = name ? name : "";
    if (n == "machdep.cpu.vendor")
        return cpuinfoField("vendor_id", value);
    if (n == "machdep.cpu.brand_string")
        return cpuinfoField("model name", value);
    if (n == "hw.machine") {
        utsname u{};
        if (uname(&u) != 0)
            return false;
        value = u.machine;
        return true;
    }
    if (n == "hw.model")
        return readFirstLine("/sys/devices/virtual/dmi/id/product_name", value);
    return false;
}

} // namespace platform
