#include "NKS_Mapping.h"

#include "KT_Tags.h"

namespace {
std::string groupName(const KT_Tags::TagGroup* group) { return group ? group->name : "-"; }
} // namespace

void NKS_DefaultMapping::addType(int mapType, const std::string& category, const std::string& subCategory,
                                 const std::string& type, const std::string& subType, const KT_Tags::Description&)
{
    mRegistrations.push_back({ "addType", { std::to_string(mapType), category, subCategory, type, subType } });
}

void NKS_DefaultMapping::addFeatureMode(const std::string& feature, const std::string& mode,
                                        const KT_Tags::TagGroup* features)
{
    mRegistrations.push_back({ "addFeatureMode", { feature, mode, groupName(features) } });
}

void NKS_DefaultMapping::addCharacterMode(const std::string& character, const std::string& mode,
                                          const KT_Tags::TagGroup* characters)
{
    mRegistrations.push_back({ "addCharacterMode", { character, mode, groupName(characters) } });
}

void NKS_DefaultMapping::addCategoryMode(const std::string& category, const std::string& subCategory,
                                         const std::string& mode, const KT_Tags::Description&)
{
    mRegistrations.push_back({ "addCategoryMode", { category, subCategory, mode } });
}

void NKS_DefaultMapping::addPreDefinedType(const std::string& type, const std::string& subType)
{
    mRegistrations.push_back({ "addPreDefinedType", { type, subType } });
}

void NKS_DefaultMapping::addPreDefinedMode(const std::string& mode)
{
    mRegistrations.push_back({ "addPreDefinedMode", { mode } });
}
