/*
 * Turns a dotted script name into an accessor object for later reads and writes, or fetches or
 * stores a value at once. splitName cuts the name into mSegments, modulesOf turns the first
 * segment into module indices, and the parameter helpers probe the engine for names and measure
 * how a numbered series is spaced. An accessor keeps the resulting numbers instead of text,
 * because the next split overwrites mSegments. When it is read or written, resolve() combines
 * those numbers with the current index[] components into one global parameter index, with -1 for
 * no parameter.
 */
#include "KT_ScriptKeyWords.h"
#include "KT_Console.h"

#include "KT_IScriptParams.h"
#include "KT_Log.h"
#include "KT_Printf.h"
#include "KT_ScriptMath.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Bits of KT_parameter::flags that make KT_ParamProperty refuse a write; one set bit is enough.
// The mask holds the 0x100 and 0x400 that KT_AnyParamProperty tests (together 0x500) and adds
// 0x8000 and 0x10000000.
constexpr uint32_t kNotScriptWritable = 0x10008500;
// Tested against flags2, a separate word, so it cannot be merged into the mask above.
constexpr uint32_t kNotScriptWritable2 = 0x10;
constexpr float kScriptSampleRate = 44100.0f;
// Upper limit when counting a numbered series, so the probing ends even if the engine finds a name
// for each number tried.
constexpr int kMaxSeries = 256;

// kValue has no row in attributeCode's table, so no name can spell it out; callers pass it
// themselves when a name carries no attribute.
enum AttributeCode { kValue = 0, kType = 1, kId = 2, kMin = 3, kMax = 4, kModuleID = 5, kModSource = 6 };

int attributeCode(const char* s)
{
    static const struct {
        const char* text;
        int code;
    } kAttributes[] = {{"type", kType}, {"id", kId}, {"min", kMin}, {"max", kMax}, {"moduleID", kModuleID},
                       {"modSource", kModSource}};
    for (const auto& a : kAttributes)
        if (!std::strcmp(s, a.text))
            return a.code;
    // The -1 also steers parsing: with three segments, findObjectProperty takes such a word as the
    // second half of a two-part parameter name.
    return -1;
}

bool endsWithAt(const char* s)
{
    const size_t n = std::strlen(s);
    return n > 0 && s[n - 1] == '@';
}

void withoutAt(const char* s, char* out)
{
    const size_t n = std::strlen(s);
    // Drops the last character whatever it is, so endsWithAt must have said yes first; for an
    // empty text n - 1 would wrap. out needs room for strlen(s) bytes, the terminator included.
    std::memcpy(out, s, n - 1);
    out[n - 1] = 0;
}

bool isIntAttribute(int code)
{
    // Minimum, maximum and the value itself stay out because they can carry a fraction.
    return code == kType || code == kId || code == kModuleID || code == kModSource;
}

/** One attribute of a parameter description, as a float. */
float attributeValue(KT_IScriptParams& owner, int index, const KT_parameter& p, int code)
{
    switch (code) {
    case kValue: return owner.getParameterValue(index, false);
    // An int passes through float unchanged up to 16777216; beyond that it may come out rounded,
    // and getInt takes the same way.
    case kType: return float(p.type);
    case kId: return float(p.ParamID);
    case kMin: return p.min;
    case kMax: return p.max;
    case kModuleID: return float(p.moduleIndex);
    // Gives 1 for kind 0 with bit 0x10 set while 0x100000 and 0x800000 are both clear; flags of
    // 0x100010 therefore give 0.
    case kModSource: return (p.kind() == 0 && (p.flags & 0x900010u) == 0x10u) ? 1.0f : 0.0f;
    }
    return 0.0f;
}

bool finiteForParameter(float value, const KT_parameter& p)
{
    // Rejects both infinities as well as NaN. The setters call this before they clamp or convert,
    // since fmax and fmin would quietly turn a NaN into a limit.
    if (std::isfinite(value))
        return true;
    debugPrint(KT_LogLevel::error, "ERROR: script value for Parameter %d (%s) is not a finite number\n", p.ParamID, p.longName);
    return false;
}

/** Base of the parameter accessors: attribute reads and the script's write rule. */
class ParameterAccessor : public KTM_ObjectProperty {
public:
    ParameterAccessor(KT_IScriptParams& owner, int code) : mOwner(owner), mCode(code) {}
    // Returns the global parameter index for the present index[] values, or -1 when they select
    // nothing. Callers must test for -1 before they ask for the parameter's description.
    virtual int resolve() = 0;

    float getFloat() override
    {
        // Resolved anew for each read, because index[] can differ between two reads of the same
        // accessor. A failed resolve and a missing description both read as 0.
        const int index = resolve();
        const KT_parameter* p = index >= 0 ? mOwner.getParamInfo(index) : nullptr;
        return p ? attributeValue(mOwner, index, *p, mCode) : 0.0f;
    }
    int getInt() override
    {
        const int index = resolve();
        const KT_parameter* p = index >= 0 ? mOwner.getParamInfo(index) : nullptr;
        // The fraction is cut off toward zero: a minimum of 0.75 reads as 0 and one of -1.5 as -1.
        return p ? KT_ScriptMath::toInt(attributeValue(mOwner, index, *p, mCode)) : 0;
    }

protected:
    KT_IScriptParams& mOwner;
    int mCode;
};

/** A count of the engine, read as an int; writes do nothing. */
class CountProperty : public KTM_ObjectProperty {
public:
    CountProperty(KT_IScriptParams& owner, int code) : mOwner(owner), mCode(code) { valueKind = 1; }
    // Goes through the virtual getInt, so a subclass overrides that one method and both reads
    // agree.
    float getFloat() override { return float(getInt()); }
    void setInt(int) override {}
    void setFloat(float) override {}

protected:
    KT_IScriptParams& mOwner;
    int mCode;
};

} // namespace

/** Global.numModules, Global.numParameters. */
class KT_GlobalProperty : public CountProperty {
public:
    using CountProperty::CountProperty;
    int getInt() override { return mCode == 0 ? mOwner.getNumModules() : mOwner.getParameterCount(); }
};

// The first count entries of modules are engine module indices. With any set, count is 1 and
// modules[0] is -1, a marker that must not be used as a module index. The accessors copy all eight
// slots, so their arrays have to keep this size.
struct ParamKeyWords::ModuleList {
    int count = 0;
    int modules[8] = {};
    bool any = false;
};

namespace {
int resolveModuleOf(KT_IScriptParams& owner, int count, const int* modules, int index0)
{
    // The marker of "Module@": the script's number is itself the module index, counted from 0, and
    // has to belong to a module with a name.
    if (count == 1 && modules[0] == -1)
        return (index0 < owner.getNumModules() && owner.getModuleName(index0)) ? index0 : -1;
    // An index of 0 selects the first module, which is also how a plain name such as Delay.id,
    // with no index of its own, finds its module.
    if (index0 == 0 && count > 0)
        return modules[0];
    // Members of a series count from 1. With modules {4, 7, 9}, indices 0 and 1 both give 4, index
    // 3 gives 9 and index 4 gives -1.
    if (index0 >= 1 && index0 <= count)
        return modules[index0 - 1];
    return -1;
}
} // namespace

/** Module@.active, Delay@.id, Delay.numParameters ... */
class KT_AnyModuleProperty : public CountProperty {
public:
    KT_AnyModuleProperty(KT_IScriptParams& owner, int code, int count, const int* modules)
        : CountProperty(owner, code), mCount(count)
    {
        // Copies eight ints whatever mCount says, so the pointer must lead to a full array of
        // eight, as in ModuleList.
        std::memcpy(mModules, modules, sizeof mModules);
    }
    virtual int resolveModule() { return resolveModuleOf(mOwner, mCount, mModules, index[0]); }
    int getInt() override
    {
        const int m = resolveModule();
        if (m < 0) {
            debugPrint("NO MODULE FOUND! %d\n", int(index[0]));
            return 0;
        }
        // The codes are chosen in findObjectProperty: 0 for active, 1 for id, 2 for numParameters.
        // Both places must change together.
        switch (mCode) {
        case 0: return mOwner.isModuleActive(m) ? 1 : 0;
        case 1: return m;
        default: return mOwner.getModuleNumParameters(m);
        }
    }

private:
    int mCount;
    int mModules[8];
};

/** Module@.Parameter@ and its attributes: any parameter of a module by number. */
class KT_AnyParamProperty : public ParameterAccessor {
public:
    KT_AnyParamProperty(KT_IScriptParams& owner, int code, int count, const int* modules)
        : ParameterAccessor(owner, code), mCount(count)
    {
        std::memcpy(mModules, modules, sizeof mModules);
        valueKind = isIntAttribute(code) ? 1 : 0;
    }
    int resolve() override
    {
        const int m = resolveModuleOf(mOwner, mCount, mModules, index[0]);
        if (m < 0)
            return -1;
        const int count = mOwner.getModuleNumParameters(m);
        // index[1] counts from 0 within the module, so the parameter count itself is already out
        // of range.
        if (int(index[1]) >= count)
            return -1;
        // Moves from the module's numbering to the global one: base 120 and index 3 give global
        // parameter 123.
        const int global = mOwner.getModuleParameterBase(m) + index[1];
        const KT_parameter* p = mOwner.getParamInfo(global);
        const char* name = mOwner.getModuleName(m);
        debugPrint("Module '%s' has %d Params, %d is '%s'\n", name ? name : "", count, global, p ? p->longName : "");
        return p ? global : -1;
    }
    void setFloat(float value) override
    {
        if (mCode != kValue)
            return;
        const int index = resolve();
        const KT_parameter* p = index >= 0 ? mOwner.getParamInfo(index) : nullptr;
        // Meters and data parameters take no number from here, and either of the two flag bits
        // blocks the write too. The refusal is silent; the script simply goes on.
        if (!p || p->kind() == KT_parameter::kKindMeter || p->kind() == KT_parameter::kKindData ||
            (p->flags & (0x100u | 0x400u)))
            return;
        if (!finiteForParameter(value, *p))
            return;
        mOwner.setParameterValue(index, true, value, kScriptSampleRate);
    }

private:
    int mCount;
    int mModules[8];
};

/** A named parameter, a numbered series of them (Osc.Wave@), over one or several modules (Delay@.Time). */
class KT_ParamProperty : public ParameterAccessor {
public:
    // A count below 2 means that dimension ignores its run-time index. A stride is the distance in
    // global parameter indices between neighbours of a series. A nonzero global makes resolve()
    // use index[1] directly and disregard counts and strides.
    struct Layout {
        int moduleCount, firstCount, firstStride, secondCount, secondStride, global, code;
    };
    KT_ParamProperty(KT_IScriptParams& owner, const Layout& layout, const int* firstParams)
        : ParameterAccessor(owner, layout.code), mLayout(layout)
    {
        std::memcpy(mFirst, firstParams, sizeof mFirst);
        // The first module's parameter alone decides valueKind, so the modules of a series are
        // expected to agree on the kind of the parameter.
        const KT_parameter* p = mFirst[0] >= 0 ? owner.getParamInfo(mFirst[0]) : nullptr;
        if (isIntAttribute(layout.code))
            valueKind = 1;
        else if (layout.global || !p)
            valueKind = 0;
        else
            valueKind = (layout.code == kValue && (p->kind() == 0 || p->kind() == 5)) ? 1 : 0;
    }
    int resolve() override
    {
        // Global.Parameter@ counts from 0, unlike the series below, and its limit is the engine's
        // parameter count at the time of the call.
        if (mLayout.global) {
            const int p = index[1];
            return p < mOwner.getParameterCount() ? p : -1;
        }
        // Each dimension with more than one candidate takes its 1-based run-time index (0 or less: the first).
        auto pick = [this](int count, int component, const char* log, int* out) {
            *out = 0;
            if (count < 2)
                return true;
            debugPrint(log, int(index[component]) - 1);
            *out = std::max(0, int(index[component]) - 1);
            return *out < count;
        };
        int module, p, s;
        // The module must be picked first: pick fills module and keeps it below moduleCount before
        // mFirst is read with it. A module that lacks the parameter has -1 there and ends the
        // lookup.
        if (!pick(mLayout.moduleCount, 0, "ModuleIndex %d!\n", &module) || mFirst[module] < 0 ||
            !pick(mLayout.firstCount, 1, "ParamIndex %d!\n", &p) ||
            !pick(mLayout.secondCount, 2, "SubParamIndex %d!\n", &s))
            return -1;
        // With first parameter 40, three members and stride 5, index 2 becomes p = 1 and gives 45;
        // index 4 becomes p = 3 and pick has already refused it.
        return mFirst[module] + p * mLayout.firstStride + s * mLayout.secondStride;
    }
    void setFloat(float value) override
    {
        if (mCode != kValue)
            return;
        const int index = resolve();
        const KT_parameter* p = index >= 0 ? mOwner.getParamInfo(index) : nullptr;
        if (!p || p->kind() == KT_parameter::kKindMeter || p->kind() == KT_parameter::kKindData)
            return;
        if (!finiteForParameter(value, *p))
            return;
        // The value of a reference parameter is the index of another parameter. That target has to
        // be continuous and carry flag 0x8, or nothing is written. The clamped number serves this
        // check; the call at the end passes value as it came in.
        if (p->kind() == KT_parameter::kKindReference) {
            const float clamped = std::fmin(std::fmax(value, p->min), p->max);
            const KT_parameter* target = mOwner.getParamInfo(KT_ScriptMath::toInt(clamped));
            if (!target || target->kind() != KT_parameter::kKindContinuous || !(target->flags & 0x8u))
                return;
        }
        if ((p->flags & kNotScriptWritable) || (p->flags2 & kNotScriptWritable2))
            return;
        debugPrint("setting Parameter %d (%s) to %.2f\n", p->ParamID, p->longName, double(value));
        mOwner.setParameterValue(index, true, value, kScriptSampleRate);
    }

private:
    Layout mLayout;
    int mFirst[8];
};

// ---------------------------------------------------------------------------------------------------------

ParamKeyWords::ParamKeyWords(KT_IScriptParams& owner) : mOwner(owner)
{
    // The row addresses stay the same for the life of the object. splitName rewrites the
    // characters in place, so this table is filled once and shows the latest split.
    for (int k = 0; k < kSegments; ++k)
        mSegmentTexts[k] = mSegments[k];
}

ParamKeyWords::~ParamKeyWords() = default;

int ParamKeyWords::splitName(const char* name)
{
    int segment = 0, length = 0;
    bool tooLong = false;
    mSegments[0][0] = 0;
    for (const char* c = name; *c; ++c) {
        if (*c == '.') {
            if (segment == kSegments - 1) {
                // Further dots stay on the last segment and start it over, which keeps the writes
                // inside mSegments.
                debugPrint("Eeeek, more than 7 dots in an Object. That doesn't work here/n");
            } else {
                ++segment;
            }
            length = 0;
            mSegments[segment][0] = 0;
            continue;
        }
        // The scan goes on after an overlong part, and the name as a whole is refused at the end
        // instead of being matched by a shortened text.
        if (length >= kSegmentSize - 1) {
            tooLong = true;
            continue;
        }
        mSegments[segment][length++] = *c;
        mSegments[segment][length] = 0;
    }
    if (tooLong) {
        debugPrint(KT_LogLevel::error, "ERROR: object name part longer than %d characters in '%s'\n", kSegmentSize - 1, name);
        return -1;
    }
    // Counts parts, not dots: "Delay@.Time.min" gives 3. Segments past that count may still hold
    // text of an earlier name, so callers check the count before reading them.
    return segment + 1;
}

int ParamKeyWords::splitDotted(const char* name)
{
    // Gives 0 for null or a name without a dot and passes on -1 for an overlong part; the callers'
    // test for n < 2 covers both.
    return (name && std::strchr(name, '.')) ? splitName(name) : 0;
}

KTM_ObjectProperty* ParamKeyWords::makeParameter(const ModuleList& modules, const char* series, int firstCount,
                                                 int firstStride, int secondCount, int secondStride, int code)
{
    debugPrint("found %d x %s, striding %d [%d x %d], in %d * %s\n", firstCount, series, firstStride, secondCount,
               secondStride, modules.count, mSegments[0]);
    int first[8];
    // Looks the first name of the series up in each listed module. A module without it, or an
    // unused slot, gets -1, which resolve() reports as no parameter. The strides were measured in
    // the first module and are applied to all of them.
    for (int k = 0; k < 8; ++k)
        first[k] = k < modules.count ? mOwner.findParameterIndex(modules.modules[k], series) : -1;
    auto* p = new KT_ParamProperty(mOwner, {modules.count, firstCount, firstStride, secondCount, secondStride, 0, code},
                                   first);
    adoptAccessor(p);
    return p;
}

KTM_ObjectProperty* ParamKeyWords::parameterBySingleName(const ModuleList& modules, const char* s1, int code)
{
    if (!std::strcmp(s1, "Parameter@")) {
        auto* p = new KT_AnyParamProperty(mOwner, code, modules.count, modules.modules);
        adoptAccessor(p);
        return p;
    }
    // "Module@" has just the marker -1 and no real module to look a name up in, so apart from
    // Parameter@ nothing can be resolved.
    if (modules.any)
        return nullptr;
    if (endsWithAt(s1)) {
        debugPrint("found Object Param Array: %s\n", s1);
        char base[32], name[48];
        withoutAt(s1, base);
        int count = 0, first = -1, second = -1;
        // Tries Wave1, Wave2 and so on until the first gap. Wave1 at 40, Wave2 at 45 and Wave3 at
        // 50 give a count of 3 and a stride of 5; the stride comes from the first two, so the rest
        // must be evenly spaced.
        for (int k = 1; k <= kMaxSeries; ++k) {
            KT_STD::sprintv(name, sizeof name, "%s%d", base, k);
            const int index = mOwner.findParameterIndex(modules.modules[0], name);
            if (index < 1)
                break;
            if (k == 1)
                first = index;
            if (k == 2)
                second = index;
            ++count;
        }
        if (!count)
            return nullptr;
        // makeParameter needs the full name of the first member, since it repeats the lookup in
        // each module. With a single member, second is still -1, so the stride is set to 0 instead
        // of a difference.
        KT_STD::sprintv(name, sizeof name, "%s1", base);
        return makeParameter(modules, name, count, count > 1 ? second - first : 0, 0, 0, code);
    }
    if (mOwner.findParameterIndex(modules.modules[0], s1) < 0)
        return nullptr;
    return makeParameter(modules, s1, 1, 0, 0, 0, code);
}

KTM_ObjectProperty* ParamKeyWords::parameterByTwoNames(const ModuleList& modules, const char* s1, const char* s2,
                                                       int code, const char* wholeName)
{
    if (modules.any) {
        debugPrint(KT_LogLevel::warning, "Cannot directly access parameters of Module[]/n");
        return nullptr;
    }
    debugPrint("%s must be subparametized\n", wholeName);
    const bool at1 = endsWithAt(s1), at2 = endsWithAt(s2);
    char b1[32], b2[32], name[80];
    // The copies fit because splitName limits a segment to 31 characters. name and seriesName hold
    // two such texts, the numbers and the space.
    std::strcpy(b1, s1);
    std::strcpy(b2, s2);
    if (at1)
        withoutAt(s1, b1);
    if (at2)
        withoutAt(s2, b2);
    // Counts the members of a series whose k-th name the format builds; first and stride of the series.
    auto series = [&](const char* format, bool firstVaries, int* stride) {
        int count = 0, first = -1;
        *stride = 0;
        // For "Osc@.Level@" the first call walks Osc1 Level1, Osc2 Level1 and so on, the second
        // Osc1 Level1, Osc1 Level2 and so on. Each dimension is measured while the other stays at
        // 1.
        for (int k = 1; k <= kMaxSeries; ++k) {
            if (firstVaries)
                KT_STD::sprintv(name, sizeof name, format, b1, k, b2);
            else
                KT_STD::sprintv(name, sizeof name, format, b1, b2, k);
            const int index = mOwner.findParameterIndex(modules.modules[0], name);
            if (index < 1)
                break;
            if (k == 1)
                first = index;
            if (k == 2)
                *stride = index - first;
            ++count;
        }
        return count;
    };
    int firstCount = 0, firstStride = 0, secondCount = 0, secondStride = 0;
    char seriesName[80];
    // Both calls start from the same name, so a first series with members means the second has at
    // least one too.
    if (at1 && at2) {
        firstCount = series("%s%d %s1", true, &firstStride);
        secondCount = series("%s1 %s%d", false, &secondStride);
        KT_STD::sprintv(seriesName, sizeof seriesName, "%s1 %s1", b1, b2);
    } else if (at1) {
        firstCount = series("%s%d %s", true, &firstStride);
        KT_STD::sprintv(seriesName, sizeof seriesName, "%s1 %s", b1, b2);
    } else if (at2) {
        secondCount = series("%s %s%d", false, &secondStride);
        // The first dimension is fixed to one member, so resolve() skips index[1] and the script's
        // number is taken from index[2].
        firstCount = secondCount > 0 ? 1 : 0;
        KT_STD::sprintv(seriesName, sizeof seriesName, "%s %s1", b1, b2);
    } else {
        KT_STD::sprintv(seriesName, sizeof seriesName, "%s %s", b1, b2);
        firstCount = mOwner.findParameterIndex(modules.modules[0], seriesName) >= 1 ? 1 : 0;
    }
    if (firstCount < 1)
        return nullptr;
    return makeParameter(modules, seriesName, firstCount, firstStride, secondCount, secondStride, code);
}

ParamKeyWords::ModuleList ParamKeyWords::modulesOf(const char* s0, bool anyModule)
{
    ModuleList modules;
    // Checked ahead of the general "@" case, or the name would be looked up as Module1, Module2
    // and so on. findObjectFunction passes false and gets just that lookup.
    if (anyModule && !std::strcmp(s0, "Module@")) {
        debugPrint("found Object Array: %s\n", s0);
        modules.any = true;
        modules.count = 1;
        modules.modules[0] = -1;
    } else if (endsWithAt(s0)) {
        // A numbered series of modules: the name followed by 1, 2, ... up to the first gap.
        debugPrint("found Object Array: %s\n", s0);
        char base[32], text[48];
        withoutAt(s0, base);
        // Eight is the size of ModuleList::modules. The indices need not be neighbours, since each
        // one is stored by itself.
        for (int k = 1; k <= 8; ++k) {
            KT_STD::sprintv(text, sizeof text, "%s%d", base, k);
            const int index = mOwner.findModuleIndex(text);
            if (index < 1)
                break;
            modules.modules[modules.count++] = index;
        }
    } else {
        const int index = mOwner.findModuleIndex(s0);
        if (index >= 0) {
            modules.modules[0] = index;
            modules.count = 1;
        }
    }
    return modules;
}

KTM_ObjectProperty* ParamKeyWords::findObjectProperty(const char* name)
{
    const int n = splitDotted(name);
    if (n < 2)
        return nullptr;
    // s0 and s1 point into mSegments, so another split before the last use of them would change
    // their text.
    const char* s0 = mSegments[0];
    const char* s1 = mSegments[1];

    const ModuleList modules = modulesOf(s0, true);

    // Stands before the test for an empty module list, because "Global" normally matches no
    // module. Other words after Global fall through to the module lookup.
    if (!std::strcmp(s0, "Global")) {
        if (!std::strcmp(s1, "numModules") || !std::strcmp(s1, "numParameters")) {
            auto* p = new KT_GlobalProperty(mOwner, !std::strcmp(s1, "numModules") ? 0 : 1);
            adoptAccessor(p);
            return p;
        }
        if (!std::strcmp(s1, "Parameter@")) {
            int code = kValue;
            if (n == 3) {
                code = attributeCode(mSegments[2]);
                if (code < 0)
                    return nullptr;
            }
            const int first[8] = {0, -1, -1, -1, -1, -1, -1, -1};
            // The nonzero sixth number selects the global branch of resolve(), so the first array
            // and the strides are placeholders there.
            auto* p = new KT_ParamProperty(mOwner, {1, mOwner.getParameterCount(), 1, 0, 0, 1, code}, first);
            adoptAccessor(p);
            return p;
        }
    }
    if (modules.count == 0)
        return nullptr;

    if (n == 2) {
        // These three words win over a parameter of the same name in the module.
        if (!std::strcmp(s1, "id") || !std::strcmp(s1, "active") || !std::strcmp(s1, "numParameters")) {
            const int code = !std::strcmp(s1, "id") ? 1 : !std::strcmp(s1, "active") ? 0 : 2;
            auto* p = new KT_AnyModuleProperty(mOwner, code, modules.count, modules.modules);
            adoptAccessor(p);
            return p;
        }
        return parameterBySingleName(modules, s1, kValue);
    }
    if (n == 3) {
        debugPrint("woah, numStrings = %d\n", n);
        // An attribute word comes first: Delay.Time.min is the minimum of Time, while
        // Osc.Wave@.Level is a parameter with a two-part name. A second part called "min" or "id"
        // can therefore not be reached in this form.
        const int code = attributeCode(mSegments[2]);
        if (code >= 0)
            return parameterBySingleName(modules, s1, code);
        if (!std::strcmp(s1, "Parameter@"))
            return nullptr;
        return parameterByTwoNames(modules, s1, mSegments[2], kValue, name);
    }
    if (n == 4) {
        debugPrint("woah, numStrings == 4\n");
        if (modules.any || !std::strcmp(s1, "Parameter@")) {
            debugPrint(KT_LogLevel::warning, "Cannot directly access parameters of Module[] or Parameter[]/n");
            return nullptr;
        }
        // With four segments the middle two form the parameter name and the last has to be an
        // attribute, as in Synth.Osc@.Level@.max.
        const int code = attributeCode(mSegments[3]);
        if (code < 0)
            return nullptr;
        return parameterByTwoNames(modules, s1, mSegments[2], code, name);
    }
    debugPrint("woah, numStrings = %d\n", n);
    const int code = attributeCode(mSegments[2]);
    if (code >= 0)
        return parameterBySingleName(modules, s1, code);
    if (!std::strcmp(s1, "Parameter@"))
        return parameterBySingleName(modules, s1, kValue);
    return nullptr;
}

KT_AudioObjectMethod* ParamKeyWords::findObjectFunction(const char* name)
{
    const int n = splitDotted(name);
    if (n < 2)
        return nullptr;
    const ModuleList modules = modulesOf(mSegments[0], false);
    if (modules.count == 0)
        return nullptr;
    // The first module of the list decides whether the method exists; the loop below then records
    // all listed modules in the method object, at most eight.
    KT_AudioObjectMethod* method = mOwner.findMethod(modules.modules[0], mSegmentTexts + 1, n - 1);
    if (!method)
        return nullptr;
    for (int k = 0; k < modules.count; ++k) {
        const char* moduleName = mOwner.getModuleName(modules.modules[k]);
        debugPrint("Adding to KT_AudioObjectMethod: '%s'\n", moduleName ? moduleName : "");
        method->modules[k] = modules.modules[k];
    }
    method->moduleCount = modules.count;
    adoptAccessor(method);
    return method;
}

int ParamKeyWords::getReadPosition()
{
    return mOwner.getReadPosition();
}

void ParamKeyWords::setReadPosition(int position)
{
    mOwner.setReadPosition(position);
}

// "Parameter<n>" names a parameter by global index; otherwise the module's parameter of that long name.
int ParamKeyWords::parameterOfSegment(int module, const char* s1, bool* zero)
{
    *zero = false;
    static const char kPrefix[] = "Parameter";
    const size_t prefix = sizeof kPrefix - 1;
    // "Parameter12" gives 12 and ignores the module. "Parameter" alone or "Parameter2x" is looked
    // up as an ordinary name.
    if (!std::strncmp(s1, kPrefix, prefix) && s1[prefix]) {
        bool digits = true;
        for (const char* c = s1 + prefix; *c; ++c)
            digits = digits && *c >= '0' && *c <= '9';
        if (digits) {
            int n = 0;
            SScanf(s1 + prefix, "%d", &n);
            // A separate flag, so that callers can fail on Parameter0 without the message they
            // print for an unknown name.
            if (n == 0)
                *zero = true;
            return n;
        }
    }
    return mOwner.findParameterIndex(module, s1);
}

bool ParamKeyWords::getObjectValue(const char* name, float* out)
{
    // A null out counts as an unusable name, so the code below can write through it unchecked.
    const int n = out ? splitDotted(name) : 0;
    if (n < 2)
        return false;
    const char* s0 = mSegments[0];
    const char* s1 = mSegments[1];
    const int m = mOwner.findModuleIndex(s0);
    if (m < 0) {
        // Reached when no module has this name, so a real module called Modulator would take
        // precedence over the built-in word.
        if (std::strcmp(s0, "Modulator") != 0) {
            debugPrint(KT_LogLevel::error, "ERROR: No Module with that name: %s\n", s0);
            return false;
        }
        if (!std::strcmp(s1, "count")) {
            *out = float(mOwner.getNumModSources());
            return true;
        }
        const int source = n == 2 ? mOwner.findModSource(s1) : -1;
        if (source < 0) {
            KT_STD::consolePrintf("ERROR: No Modulator with that name: %s\n", s1);
            return false;
        }
        *out = float(source);
        return true;
    }
    if (!std::strcmp(s1, "id")) {
        *out = float(m);
        return true;
    }
    // Spelled with a capital N here, whereas findObjectProperty expects numParameters.
    if (!std::strcmp(s1, "NumParameters")) {
        *out = float(mOwner.getModuleNumParameters(m));
        return true;
    }
    bool zero = false;
    const int p = parameterOfSegment(m, s1, &zero);
    if (zero)
        return false;
    if (p < 1) {
        KT_STD::consolePuts("Couldn't find ParameterID");
        return false;
    }
    const KT_parameter* info = mOwner.getParamInfo(p);
    if (!info)
        return false;
    const int kind = info->kind();
    if (n == 2) {
        // These four kinds hold one plain number. A data parameter is read by its module from the
        // name segments, and the remaining kinds read as 0 yet still count as a success.
        if (kind == 0 || kind == 1 || kind == 2 || kind == 5)
            *out = mOwner.getParameterValue(p, false);
        else if (kind == KT_parameter::kKindData)
            return mOwner.readNamedValue(m, info->indexInModule, mSegmentTexts, n, out);
        else
            *out = 0.0f;
        return true;
    }
    const char* s2 = mSegments[2];
    // id and type are answered here even for data parameters. The words tested after the data
    // branch reach its module instead, so the order of these tests matters.
    if (!std::strcmp(s2, "id"))
        *out = float(p);
    else if (!std::strcmp(s2, "type"))
        *out = float(info->type);
    else if (kind == KT_parameter::kKindData)
        return mOwner.readNamedValue(m, info->indexInModule, mSegmentTexts, n, out);
    else if (!std::strcmp(s2, "min"))
        *out = info->min;
    else if (!std::strcmp(s2, "max"))
        *out = info->max;
    else if (!std::strcmp(s2, "isModSource"))
        *out = (info->flags & 0x100010u) == 0x10u ? 1.0f : 0.0f;
    else
        return false;
    return true;
}

bool ParamKeyWords::setObjectValue(const char* name, float value)
{
    const int n = splitDotted(name);
    if (n < 2)
        return false;
    const char* s0 = mSegments[0];
    const char* s1 = mSegments[1];
    const int m = mOwner.findModuleIndex(s0);
    bool zero = false;
    // An unknown module gives -1 without a parameter lookup, so a missing module and a missing
    // parameter end in the same message below.
    const int p = m >= 0 ? parameterOfSegment(m, s1, &zero) : -1;
    if (zero)
        return false;
    const KT_parameter* info = p >= 1 ? mOwner.getParamInfo(p) : nullptr;
    if (!info) {
        KT_STD::consolePrintf("ERROR: Can't find writable Parameter %s in Module %s\n", s1, s0);
        return false;
    }
    const int kind = info->kind();
    if (n == 2) {
        if (kind != 0 && kind != 1 && kind != 2 && kind != 5) {
            KT_STD::consolePrintf("ERROR: Can't write numerical value to  %s.%s\n", s0, s1);
            return false;
        }
        if (!finiteForParameter(value, *info))
            return false;
        // Kind 0 holds whole numbers, so the fraction is cut: 2.9 is stored as 2 and -2.9 as -2.
        if (kind == 0)
            value = float(KT_ScriptMath::toInt(value));
        mOwner.clearPendingMark(p);
        mOwner.setParameterValue(p, true, value, kScriptSampleRate);
        return true;
    }
    // Longer names can write to data parameters alone, and the pending mark is cleared after the
    // module has accepted the value.
    if (kind == KT_parameter::kKindData && mOwner.writeNamedValue(m, info->indexInModule, mSegmentTexts, n, value)) {
        mOwner.clearPendingMark(p);
        return true;
    }
    KT_STD::consolePrintf("ERROR: Can't write to %s.%s.%s\n", s0, s1, mSegments[2]);
    return false;
}

bool ParamKeyWords::callObjectMethod(const char* name, const float* arguments, int count)
{
    // Names without a dot, and null, belong to the base class; splitName below may then rely on a
    // non-null text.
    if (!name || !std::strchr(name, '.'))
        return KeyWordMan::callObjectMethod(name, arguments, count);
    const int n = splitName(name);
    const int m = n >= 3 ? mOwner.findModuleIndex(mSegments[0]) : -1;
    if (n < 3 || m < 0)
        return false;
    const int p = mOwner.findParameterIndex(m, mSegments[1]);
    if (p < 1) {
        KT_STD::consolePrintf("ERROR: Can't find method for %s in Module %s\n", mSegments[1], mSegments[0]);
        return false;
    }
    const KT_parameter* info = mOwner.getParamInfo(p);
    // A missing description, another kind and a module that declines the call all end in the two
    // messages below. The pending mark is cleared after a successful call.
    if (info && info->kind() == KT_parameter::kKindData &&
        mOwner.callNamedMethod(m, info->indexInModule, mSegmentTexts, n, arguments, count)) {
        mOwner.clearPendingMark(p);
        return true;
    }
    KT_STD::consolePrintf("ERROR: No method for %s.%s.%s\n", mSegments[0], mSegments[1], mSegments[2]);
    KT_STD::consolePrintf("ERROR: No method for %s.%s\n", mSegments[0], mSegments[1]);
    return false;
}
