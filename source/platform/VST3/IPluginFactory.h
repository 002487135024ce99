#pragma once
// The factory a module hands out through GetPluginFactory: what the module
// offers (class information records) and how to create its classes.
#include "FUnknown.h"

namespace Steinberg {

/** The module's maker. 452 bytes. */
struct PFactoryInfo {
    enum FactoryFlags : int32 {
        kNoFlags = 0,
        kClassesDiscardable = 1,
        kLicenseCheck = 2,
        kComponentNonDiscardable = 8,
        kUnicode = 16,
    };
    static constexpr int32 kNameSize = 64;
    static constexpr int32 kURLSize = 256;
    static constexpr int32 kEmailSize = 128;

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;

    /** All fields empty or zero. */
    PFactoryInfo();
    /** The texts are cut to fit their fields. */
    PFactoryInfo(const char8* vendor, const char8* url, const char8* email, int32 flags);
};

/** One class of the module. 116 bytes. */
struct PClassInfo {
    static constexpr int32 kManyInstances = 0x7FFFFFFF;
    static constexpr int32 kCategorySize = 32;
    static constexpr int32 kNameSize = 64;

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];

    PClassInfo();
    PClassInfo(const TUID cid, int32 cardinality, const char8* category, const char8* name);
};

/** One class with its flags, sub-categories, vendor and versions. 440 bytes; the first 116 match PClassInfo. */
struct PClassInfo2 {
    static constexpr int32 kVendorSize = 64;
    static constexpr int32 kVersionSize = 64;
    static constexpr int32 kSubCategoriesSize = 128;

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];

    PClassInfo2();
    PClassInfo2(const TUID cid, int32 cardinality, const char8* category, const char8* name, uint32 classFlags,
        const char8* subCategories, const char8* vendor, const char8* version, const char8* sdkVersion);
};

/** PClassInfo2 with UTF-16 name, vendor and versions. 696 bytes. */
struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char16 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[PClassInfo2::kSubCategoriesSize];
    char16 vendor[PClassInfo2::kVendorSize];
    char16 version[PClassInfo2::kVersionSize];
    char16 sdkVersion[PClassInfo2::kVersionSize];

    PClassInfoW();
    /** The version 2 record with its texts widened byte by byte. */
    explicit PClassInfoW(const PClassInfo2& info);
};

/** Class flags of PClassInfo2. */
enum ComponentFlags : uint32 { kDistributable = 1, kSimpleModeSupported = 2 };

class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    /** Creates an instance of class cid and hands out its iid face (one reference for the caller). */
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;

    VST3_DECLARE_IID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

    VST3_DECLARE_IID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;

    VST3_DECLARE_IID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

/** The category of a processor component class. */
inline constexpr const char8* kVstAudioEffectClass = "Audio Module Class";
/** The category of a separate controller class. */
inline constexpr const char8* kVstComponentControllerClass = "Component Controller Class";

} // namespace Steinberg
