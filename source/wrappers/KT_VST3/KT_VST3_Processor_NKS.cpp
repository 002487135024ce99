// The NKS metadata an NKS host fetches: for every published parameter its
// kind, display style and value names, and the performance pages built from
// the product's controller layout. Encoded as MessagePack (plat_vst3's
// nks::metadata::serialize; layout in its README).
#include "KT_VST3_Processor.h"
#include "KT_Console.h"

#include "KT_ModuleLock.h"

#include "IBStream.h"
#include "KT_AudioMan.h"
#include "KT_ControllerLayoutPage.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_NameCell.h"
#include "KT_Text.h"
#include "KT_parameter.h"
#include "NKSMetadata.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

using namespace Steinberg;
using namespace nks::metadata;
using namespace nks::metadata::v1;

namespace {

// Bits of a parameter's flags2. They decide whether its value names may be looked up in
// filterNameMap or in waveNameMap.
constexpr uint32_t kFilterNames = 0x200;
constexpr uint32_t kWaveNames = 0x400;
// Stands for "no section open" while the pages are walked. A real section with this name would
// look like the starting state and not be opened, so the text has to stay one that no layout uses.
constexpr const char* kDummySection = "unlikelySectionNameDummy";

// A value name for a host display: short names as they are, longer ones without blanks and abbreviated.
std::string shortValueName(const char* text)
{
    // Up to 8 characters pass unchanged, blanks included.
    if (std::strlen(text) < 9)
        return text;
    // Blanks go first so they take no room in the shortened name: "Low Pass Filter" reaches
    // abbreviate as "LowPassFilter". The cast to unsigned char matters because isspace is
    // undefined for negative char values.
    std::string compact;
    for (const char* c = text; *c; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c)))
            compact += *c;
    char out[16] = {};
    KT_STD::abbreviate(out, compact.c_str(), 8);
    return out;
}

} // namespace

tresult KT_VST3_Processor::writeMetadata(IBStream* stream)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::writeMetadata", kResultFalse, [&] {
        // Taken before mAudioMan is tested, since the engine is deleted under the same lock; it
        // must stay alive until the record is built.
        const KT_ModuleLock lock;
        if (!stream || !mAudioMan)
            return kResultFalse;
        // Built in a local so that an exception during building leaves the record of the previous
        // call in mMetadata.
        auto metadata = std::make_unique<Metadata>();
        buildNKSDescriptiveInfo(*metadata);
        buildNKSNavigation(*metadata);
        mMetadata = std::move(metadata);
        std::vector<uint8_t> bytes;
        // On an encoding failure nothing has reached the stream, but mMetadata already holds the
        // new record.
        if (serialize(*mMetadata, bytes).id != Result::Id::Ok) {
            KT_STD::consolePrintf("ERROR: resultId != nks::metadata::Result::Id::Ok\n");
            return kResultFalse;
        }
        stream->write(bytes.data(), int32(bytes.size()), nullptr);
        return kResultOk;
    });
}

// Derives each parameter's type from its range and kind, then its value count and names, and last
// its style, which depends on how the names were found.
void KT_VST3_Processor::buildNKSDescriptiveInfo(Metadata& metadata)
{
    using namespace parameter_descriptive_info;
    ParameterDescriptiveInfo& map = metadata.parameterDescriptiveInfo;
    const int count = mAudioMan->getNumParameters(true);
    for (int i = 0; i < count; ++i) {
        const KT_parameter* q = mAudioMan->getParamInfo(i, true);
        if (!q) {
            debugPrint(KT_LogLevel::error, "Error? getNKS_ParameterDescriptiveInfo: Got null for paramID %d\n", i);
            continue;
        }
        const char* moduleName = mAudioMan->getModuleName(q->moduleIndex);
        const double d = double(q->max) - q->min;
        // True only for a range symmetric about zero: -64..64 counts, -64..63 does not because its
        // sum is -1.
        const bool bipolar = q->min != q->max && q->min + q->max == 0 && d > 0;
        const int kind = q->kind();
        const bool stepped = kind == KT_parameter::kKindInteger || kind == KT_parameter::kKindReference;
        const bool continuous = kind == KT_parameter::kKindContinuous || kind == KT_parameter::kKindContinuous2;
        Attributes a;
        if (stepped) {
            // The width of the range decides, not its position: 0..1 and 3..4 are both toggles,
            // 0..2 is discrete.
            if (d == 1)
                a.type = kToggle;
            else if (d > 1)
                a.type = bipolar ? kDiscreteBipolar : kDiscrete;
            else {
                debugPrint("NNG with range of 0 or smaller. What is this?");
                // The type becomes continuous, yet the parameter still takes the value-name branch
                // below, because that branch tests the kind and not this type.
                a.type = kContinuous;
            }
        } else if (continuous) {
            // Wider than the stepped rule: any range that crosses zero is bipolar here, so -12..24
            // qualifies.
            a.type = (q->min < 0 && q->max > 0) || bipolar ? kContinuousBipolar : kContinuous;
        } else {
            debugPrint("NNG: Neither stepped nor continuous parameter found. Decide what to do with this! Ignoring "
                       "for now...");
            continue;
        }

        bool isSwitch = false, failed = false, usedFilterNames = false, usedWaveNames = false;
        if (continuous) {
            a.valueCount = 0;
            a.style = 1;
        } else {
            // Both ends count: 0..5 gives 6 values.
            a.valueCount = int32_t(d + 1);
            const KT_NameCell* names = nullptr;
            const int z = mAudioMan->getValueStrings(i, &names, true);
            if (a.type == kToggle) {
                // A toggle counts as a switch unless it has exactly two names that are something
                // other than OFF/ON or DISABLED/ENABLED, compared without case. A pair such as
                // "Saw"/"Square" is therefore no switch and gets style 2 instead of 3.
                isSwitch = z != 2
                    || (names
                        && ((strcasecmp(names[0].text, "OFF") == 0 && strcasecmp(names[1].text, "ON") == 0)
                            || (strcasecmp(names[0].text, "DISABLED") == 0
                                && strcasecmp(names[1].text, "ENABLED") == 0)));
            }
            if (!isSwitch && z != 0 && z != a.valueCount)
                debugPrint("NNG: Parameter %d/%s: Calculated int parameter range deviates from amount of strings "
                           "reported from AudioMan (%d vs %d).\nWill try to make fit later.",
                    q->publishedIndex, q->longName, a.valueCount, z);
            if (z > 0 && names) {
                for (int k = 0; k < z; ++k) {
                    // The length is bounded by the cell size, so a name that fills its cell
                    // without a terminator is not read past the end.
                    const std::string text(names[k].text, strnlen(names[k].text, KT_NameCell::kSize));
                    // The count test comes before operator[], which would otherwise insert an
                    // empty entry for an unknown name. One hit is enough to set the style flag,
                    // even if the other names fall back to the short form.
                    if ((q->flags2 & kFilterNames) && filterNameMap.count(text)) {
                        a.displayValues.push_back(filterNameMap[text]);
                        usedFilterNames = true;
                    } else if ((q->flags2 & kWaveNames) && waveNameMap.count(text)) {
                        a.displayValues.push_back(waveNameMap[text]);
                        usedWaveNames = true;
                    } else {
                        a.displayValues.push_back(shortValueName(text.c_str()));
                    }
                }
            } else if (z == 0 && a.valueCount > 0) {
                // Without names the values are numbered from the minimum: -2..2 gives "-2", "-1",
                // "0", "1", "2".
                const int first = int(q->min);
                for (int k = 0; k < a.valueCount; ++k)
                    a.displayValues.push_back(std::to_string(first + k));
            } else {
                // Reached when the name count is negative, or positive without a name array. The
                // list stays empty and is not padded below.
                failed = true;
                if (!isSwitch)
                    debugPrint(KT_LogLevel::error, "NNG: Acquiring parameter values failed for %s : %s", moduleName ? moduleName : "",
                        q->longName);
            }
            if (!failed) {
                // Makes the list as long as valueCount: 3 names for 5 values gain two "MISMATCH"
                // entries, 7 names for 5 values lose the last two.
                while (int32_t(a.displayValues.size()) < a.valueCount) {
                    if (!isSwitch)
                        debugPrint(KT_LogLevel::warning, "NNG: Adding MISMATCH value string!");
                    a.displayValues.push_back("MISMATCH");
                }
                while (int32_t(a.displayValues.size()) > a.valueCount) {
                    if (!isSwitch)
                        debugPrint("NNG: Removing additional value string!");
                    a.displayValues.pop_back();
                }
            }
        }
        switch (a.type) {
        case kContinuous:
        case kContinuousBipolar:
            a.style = 1;
            break;
        case kToggle:
            a.style = isSwitch ? 3 : 2;
            break;
        case kDiscrete:
            // The order is a priority: failure first, then filter names over wave names when both
            // were used.
            a.style = failed ? 2 : usedFilterNames ? 7 : usedWaveNames ? 6 : 5;
            break;
        case kDiscreteBipolar:
            a.style = 2;
            break;
        default:
            debugPrint(KT_LogLevel::warning, "NNG: Parameter seems broken, will use default style ...");
            a.style = 0;
            break;
        }
        // Keyed by the published index, the same number buildNKSNavigation puts in its slots, so a
        // host can join the two.
        map[uint32_t(q->publishedIndex)] = std::move(a);
    }
}

void KT_VST3_Processor::buildNKSNavigation(Metadata& metadata)
{
    // The engine offers no NKS group definitions yet, so the groups stay empty and only the performance
    // pages carry content.
    std::vector<KT_ControllerLayoutPage> pages;
    mAudioMan->createControllerLayout(2, 8, pages);
    std::vector<NKSSection>& performance = metadata.parameterNavigation.performanceMode;
    NKSSection current;
    current.name = kDummySection;
    for (size_t p = 0; p < pages.size() && p < 2; ++p) {
        for (const KT_ControllerLayoutPageSection& section : pages[p].getSections()) {
            // Only neighbouring sections of the same name on one page are merged; a name that
            // returns after a different one opens a new section.
            if (section.getName() != current.name) {
                if (current.name != kDummySection)
                    performance.push_back(current);
                current = NKSSection{section.getName(), {}};
            }
            for (const KT_ControllerLayoutParameter& slot : section.getParameters()) {
                const KT_parameter* q = slot.getParamInfo();
                if (!q) {
                    // An empty slot keeps its place as a "space" entry with index -1, so the
                    // controls after it do not move up.
                    current.parameters.push_back({-1, "space"});
                    continue;
                }
                std::string name = q->shortName;
                // A module index of -1 means no module, and the short name is used without a
                // module prefix.
                if (q->moduleIndex != -1) {
                    const KT_ModuleInfo* module = mAudioMan->getModuleInfo(q->moduleIndex);
                    name = mAudioMan->getParamStr8(module ? module->displayName : "", q->shortName);
                }
                current.parameters.push_back({q->publishedIndex, name});
            }
        }
        // The page's last section has no successor to trigger its push. Resetting the name then
        // forces a fresh section on the next page, so equal names are not merged across pages.
        performance.push_back(current);
        current.name = kDummySection;
    }
}
