#include "IPluginFactory.h"

#include "VST3Strings.h"

#include <cstring>

namespace Steinberg {

PFactoryInfo::PFactoryInfo() { std::memset(this, 0, sizeof(*this)); }

PFactoryInfo::PFactoryInfo(const char8* vendor_, const char8* url_, const char8* email_, int32 flags_)
    : PFactoryInfo()
{
    strncpy8(vendor, vendor_, kNameSize);
    strncpy8(url, url_, kURLSize);
    strncpy8(email, email_, kEmailSize);
    flags = flags_;
}

PClassInfo::PClassInfo() { std::memset(this, 0, sizeof(*this)); }

PClassInfo::PClassInfo(const TUID cid_, int32 cardinality_, const char8* category_, const char8* name_)
    : PClassInfo()
{
    std::memcpy(cid, cid_, sizeof(TUID));
    cardinality = cardinality_;
    strncpy8(category, category_, kCategorySize);
    strncpy8(name, name_, kNameSize);
}

PClassInfo2::PClassInfo2() { std::memset(this, 0, sizeof(*this)); }

PClassInfo2::PClassInfo2(const TUID cid_, int32 cardinality_, const char8* category_, const char8* name_,
    uint32 classFlags_, const char8* subCategories_, const char8* vendor_, const char8* version_,
    const char8* sdkVersion_)
    : PClassInfo2()
{
    std::memcpy(cid, cid_, sizeof(TUID));
    cardinality = cardinality_;
    strncpy8(category, category_, PClassInfo::kCategorySize);
    strncpy8(name, name_, PClassInfo::kNameSize);
    classFlags = classFlags_;
    strncpy8(subCategories, subCategories_, kSubCategoriesSize);
    strncpy8(vendor, vendor_, kVendorSize);
    strncpy8(version, version_, kVersionSize);
    strncpy8(sdkVersion, sdkVersion_, kVersionSize);
}

PClassInfoW::PClassInfoW() { std::memset(this, 0, sizeof(*this)); }

PClassInfoW::PClassInfoW(const PClassInfo2& info) : PClassInfoW()
{
    std::memcpy(cid, info.cid, sizeof(TUID));
    cardinality = info.cardinality;
    strncpy8(category, info.category, PClassInfo::kCategorySize);
    str8ToStr16(name, info.name, PClassInfo::kNameSize);
    classFlags = info.classFlags;
    strncpy8(subCategories, info.subCategories, PClassInfo2::kSubCategoriesSize);
    str8ToStr16(vendor, info.vendor, PClassInfo2::kVendorSize);
    str8ToStr16(version, info.version, PClassInfo2::kVersionSize);
    str8ToStr16(sdkVersion, info.sdkVersion, PClassInfo2::kVersionSize);
}

} // namespace Steinberg
