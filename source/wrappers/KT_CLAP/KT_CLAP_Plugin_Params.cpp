// The CLAP plug-in's parameter model: the engine's published parameters in
// host order (the CLAP id is the published index), their descriptions, values
// and value texts, and the remote-control pages from the product's controller
// layout.
#include "KT_CLAP_Plugin.h"

#include "KT_AudioMan.h"
#include "KT_ControllerLayoutPage.h"
#include "KT_ModuleInfo.h"
#include "KT_NumberText.h"
#include "KT_ValueToString.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Both remote-control methods pass this same value and the same page size, so the count and the
// pages come from the same request.
constexpr int kRemoteControlsRequester = 0xBABE;

// The length stops at the array's size, so a name that fills its array without a terminator is not
// read past the end.
std::string cell(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Cuts the text to fit and always terminates it: "Cutoff" into 4 bytes becomes "Cut". The size
// must be at least 1, since size - 1 would wrap around at 0.
void copyText(char* to, size_t size, const std::string& text)
{
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// Both pointers lead into the vector of pages, which must outlive this record and stay unchanged.
struct NonEmptySection {
    const KT_ControllerLayoutPage* page;
    const KT_ControllerLayoutPageSection* section;
};

// Flattens the layout in page order, then section order. Pages with 2, 0 and 1 filled sections
// give three entries, and entry 2 belongs to the third page.
std::vector<NonEmptySection> nonEmptySections(const std::vector<KT_ControllerLayoutPage>& pages)
{
    std::vector<NonEmptySection> sections;
    for (size_t p = 0; p < pages.size(); ++p)
        for (const auto& section : pages[p].getSections())
            if (!section.getParameters().empty())
                sections.push_back({ &pages[p], &section });
    return sections;
}

} // namespace

// A negative count from the engine becomes 0, as the cast would otherwise turn it into a huge
// number of parameters.
uint32_t KT_CLAP_Plugin::paramsCount() const
{
    return audioMan ? uint32_t(std::max(audioMan->getNumParameters(true), 0)) : 0;
}

bool KT_CLAP_Plugin::paramsInfo(uint32_t paramIndex, clap_param_info_t* info) const
{
    // A parameter found here also proves that the engine exists, which the module lookup below
    // relies on.
    const KT_parameter* p = publishedParameter(paramIndex);
    if (!p || !info)
        return false;
    std::memset(info, 0, sizeof *info);
    info->id = clap_id(p->publishedIndex);
    info->cookie = nullptr;

    const std::string longName = cell(p->longName, sizeof p->longName);
    const std::string shortName = cell(p->shortName, sizeof p->shortName);
    std::string module;
    if (const KT_ModuleInfo* m = audioMan->getModuleInfo(p->moduleIndex))
        module = shortModuleName ? cell(m->shortNames, sizeof m->shortNames)
                                 : cell(m->displayName, sizeof m->displayName);
    // With prefixing on, module "Osc" and name "Pitch" give "Osc/Pitch"; a parameter without a
    // module name keeps its plain name.
    copyText(info->name, sizeof info->name,
             prefixParamNamesWithModule && !module.empty() ? module + "/" + longName : longName);
    copyText(info->module, sizeof info->module, module);

    const int kind = p->kind();
    uint32_t flags = 0;
    if (kind == KT_parameter::kKindInteger || kind == KT_parameter::kKindReference)
        flags |= CLAP_PARAM_IS_STEPPED;
    // A meter is the plug-in's output: the host reads it (a values rescan tells it to) and never sets it.
    if ((p->flags & KT_parameter::kLocked) || kind == KT_parameter::kKindMeter)
        flags |= CLAP_PARAM_IS_READONLY;
    // Compares the whole unprefixed name, ignoring case: "bypass" matches, "Filter Bypass" does
    // not.
    if (strcasecmp(longName.c_str(), "Bypass") == 0 || strcasecmp(shortName.c_str(), "Bypass") == 0)
        flags |= CLAP_PARAM_IS_BYPASS;
    // The flags nest: a parameter that is not automatable is never offered for modulation, and
    // per-key or per-channel modulation needs the general flag first.
    if (p->flags & KT_parameter::kAutomatable) {
        flags |= CLAP_PARAM_IS_AUTOMATABLE;
        if (p->flags2 & KT_parameter::kHostModulatable) {
            flags |= CLAP_PARAM_IS_MODULATABLE;
            if (p->flags2 & 0x40)
                flags |= CLAP_PARAM_IS_MODULATABLE_PER_KEY;
            if (p->flags2 & 0x80)
                flags |= CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL;
        }
    }
    info->flags = flags;
    // The range is given unscaled, and parameter values in the host's events go to the engine
    // unscaled too.
    info->min_value = double(p->min);
    info->max_value = double(p->max);
    info->default_value = double(p->defaultValue);
    return true;
}

bool KT_CLAP_Plugin::isValidParamId(clap_id paramId) const { return paramId < paramsCount(); }

int32_t KT_CLAP_Plugin::getParamIndexForParamId(clap_id paramId) const
{
    const KT_parameter* p = publishedParameter(paramId);
    return p ? p->publishedIndex : -1;
}

// The id is the published index, so it serves directly as the list position.
bool KT_CLAP_Plugin::getParamInfoForParamId(clap_id paramId, clap_param_info_t* info) const
{
    return paramsInfo(paramId, info);
}

bool KT_CLAP_Plugin::paramsValue(clap_id paramId, double* value)
{
    // hostValue dereferences the parameter without a check, so an unknown id has to stop here.
    const KT_parameter* p = publishedParameter(paramId);
    if (!p)
        return false;
    settleGuiEdits(); // the host reads what the editor shows
    *value = hostValue(int(paramId), true);
    return true;
}

bool KT_CLAP_Plugin::paramsValueToText(clap_id paramId, double value, char* display, uint32_t size)
{
    if (!display || size == 0)
        return false;
    const KT_parameter* p = publishedParameter(paramId);
    if (!p)
        return false;
    std::string text;
    if (p->kind() == KT_parameter::kKindData) {
        text = KT_STD::DecimalText(value, 2).c_str();
    } else {
        // The engine's text lookup takes the ParamID, not the host's id, which is only the
        // published position.
        const KT_ValueToString::Value typed = KT_ValueToString::Value::fromFloat(float(value));
        text = audioMan->getDisplayStringForValue(p->ParamID, &typed, 2).toString();
    }
    copyText(display, size, text);
    return true;
}

bool KT_CLAP_Plugin::paramsTextToValue(clap_id paramId, const char* display, double* value)
{
    if (!publishedParameter(paramId))
        return false;
    // Here the host's id goes in directly. Text that yields no value returns false and leaves the
    // caller's value untouched.
    const std::optional<float> found = audioMan->getValueForText(int(paramId), display, true, false);
    if (!found)
        return false;
    *value = double(*found);
    return true;
}

//---------------------------------------------------------------------- remote controls

uint32_t KT_CLAP_Plugin::remoteControlsCount() const
{
    if (!audioMan)
        return 0;
    std::vector<KT_ControllerLayoutPage> pages;
    audioMan->createControllerLayout(kRemoteControlsRequester, CLAP_REMOTE_CONTROLS_COUNT, pages);
    return uint32_t(nonEmptySections(pages).size());
}

bool KT_CLAP_Plugin::remoteControlsGet(uint32_t pageIndex, clap_remote_controls_page_t* page)
{
    if (!audioMan || !page)
        return false;
    // The layout is built anew for each call, and the sections below point into this vector.
    std::vector<KT_ControllerLayoutPage> pages;
    audioMan->createControllerLayout(kRemoteControlsRequester, CLAP_REMOTE_CONTROLS_COUNT, pages);
    const std::vector<NonEmptySection> sections = nonEmptySections(pages);
    if (pageIndex >= sections.size())
        return false;
    const NonEmptySection& chosen = sections[pageIndex];
    std::memset(page, 0, sizeof *page);
    // The names swap levels: the layout page's name becomes the CLAP section, and the layout
    // section's name becomes the CLAP page.
    copyText(page->section_name, sizeof page->section_name, chosen.page->getName());
    // Hosts tell pages apart by their id (and remember the user's choice by it); a layout page with several
    // sections gives several CLAP pages, so the id is the position among them, not the layout page's.
    page->page_id = clap_id(pageIndex);
    copyText(page->page_name, sizeof page->page_name, chosen.section->getName());
    const auto& controls = chosen.section->getParameters();
    // Every slot is written. A section with 3 controls fills slots 0 to 2 and marks the rest
    // invalid; controls beyond the last slot are left out. An unpublished parameter leaves its own
    // slot invalid, so later controls keep their positions.
    for (size_t k = 0; k < CLAP_REMOTE_CONTROLS_COUNT; ++k) {
        const KT_parameter* p = k < controls.size() ? controls[k].getParamInfo() : nullptr;
        page->param_ids[k] = p && p->publishedIndex >= 0 ? clap_id(p->publishedIndex) : CLAP_INVALID_ID;
    }
    page->is_for_preset = false;
    return true;
}
