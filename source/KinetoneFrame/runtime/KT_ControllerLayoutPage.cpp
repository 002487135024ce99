/*
 * Builds a layout from the inside out: slots are copied into sections, and sections into pages. A
 * section must therefore be filled before it is added, as later changes to the caller's section
 * reach neither the page nor its count.
 */
#include "KT_ControllerLayoutPage.h"

#include "KT_Log.h"

#include <utility>

KT_ControllerLayoutParameter::KT_ControllerLayoutParameter(std::string& label, KT_parameter* info)
    : mLabel(std::move(label))
    , mInfo(info)
{
    // A moved-from string has unspecified contents; clearing it makes it surely empty.
    label.clear();
}

KT_ControllerLayoutParameter::KT_ControllerLayoutParameter(const char* label, KT_parameter* info)
    : mLabel(label ? label : "")
    , mInfo(info)
{
}

KT_ControllerLayoutPageSection::KT_ControllerLayoutPageSection(const std::string& name)
    : mName(name)
{
}

void KT_ControllerLayoutPageSection::addParameter(const KT_ControllerLayoutParameter& parameter)
{
    mParameters.push_back(parameter);
}

KT_ControllerLayoutPage::KT_ControllerLayoutPage(const std::string& name, int maxParameters)
    : mName(name)
    , mMaxParameterCount(maxParameters)
{
}

void KT_ControllerLayoutPage::addSection(const KT_ControllerLayoutPageSection& section)
{
    mSections.push_back(section);
    // Slots without a parameter count too: with a maximum of 8, sections of 5 and 4 slots give 9
    // and the warning.
    mParameterCount += static_cast<int>(section.getParameters().size());
    if (mParameterCount > mMaxParameterCount)
        debugPrint(KT_LogLevel::warning, "Warning!!! KT_ControllerLayoutPage::addSection: More parameters set than expected! Count=%d, Max=%d",
                   mParameterCount, mMaxParameterCount);
}
