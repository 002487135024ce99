/*
 * Keeps a list of registered classes and creates their objects when the host asks by class id. The
 * three registerClass overloads each bring their record into a narrow and a wide form and pass
 * both to addEntry, which refuses duplicates. The host then walks the list by index through the
 * getClassInfo calls and passes a class id to createInstance, which runs the stored creation
 * function. The factory counts its own references, starting at one for its creator, and deletes
 * itself when the last is released.
 */
#include "CPluginFactory.h"

#include "VST3Strings.h"

#include <cstring>
#include <new>

namespace Steinberg {

CPluginFactory* gPluginFactory = nullptr;

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : mFactoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
    // Compared first so that destroying another factory instance does not clear the pointer to the
    // one still in use.
    if (gPluginFactory == this)
        gPluginFactory = nullptr;
}

bool CPluginFactory::addEntry(const PClassInfo2& info2, const PClassInfoW& infoW, CreateFunc createFunc, void* context)
{
    // Class ids stay unique in the list, which lets createInstance treat a match as the only one.
    if (!createFunc || isClassRegistered(FUID(info2.cid)))
        return false;
    mClasses.push_back(ClassEntry{info2, infoW, createFunc, context});
    return true;
}

bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunc createFunc, void* context)
{
    if (!info)
        return false;
    // This record has no flags, subcategories, vendor or versions, so they are filled with 0 and
    // empty strings.
    PClassInfo2 info2(info->cid, info->cardinality, info->category, info->name, 0, "", "", "", "");
    return addEntry(info2, PClassInfoW(info2), createFunc, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context)
{
    if (!info)
        return false;
    return addEntry(*info, PClassInfoW(*info), createFunc, context);
}

bool CPluginFactory::registerClass(const PClassInfoW* info, CreateFunc createFunc, void* context)
{
    if (!info)
        return false;
    // Here the wide record is the source: the narrow copy is built field by field, each text
    // limited to its field's size, while the original is stored unchanged for getClassInfoUnicode.
    PClassInfo2 info2;
    std::memcpy(info2.cid, info->cid, sizeof(TUID));
    info2.cardinality = info->cardinality;
    strncpy8(info2.category, info->category, PClassInfo::kCategorySize);
    str16ToStr8(info2.name, info->name, PClassInfo::kNameSize);
    info2.classFlags = info->classFlags;
    strncpy8(info2.subCategories, info->subCategories, PClassInfo2::kSubCategoriesSize);
    str16ToStr8(info2.vendor, info->vendor, PClassInfo2::kVendorSize);
    str16ToStr8(info2.version, info->version, PClassInfo2::kVersionSize);
    str16ToStr8(info2.sdkVersion, info->sdkVersion, PClassInfo2::kVersionSize);
    return addEntry(info2, *info, createFunc, context);
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    for (const ClassEntry& e : mClasses)
        if (cid == e.info2.cid)
            return true;
    return false;
}

void CPluginFactory::removeAllClasses() { mClasses.clear(); }

const CPluginFactory::ClassEntry* CPluginFactory::entry(int32 index) const
{
    if (index < 0 || index >= static_cast<int32>(mClasses.size()))
        return nullptr;
    // The pointer goes into the vector, so it is valid only until a class is added or the list is
    // cleared.
    return &mClasses[static_cast<size_t>(index)];
}

tresult CPluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (queryAs<IPluginFactory3>(this, iid, obj) || queryAs<IPluginFactory2>(this, iid, obj)
        || queryAs<IPluginFactory>(this, iid, obj) || queryAs<FUnknown>(this, iid, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32 CPluginFactory::addRef() { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 CPluginFactory::release()
{
    // fetch_sub returns the value before the subtraction: with one reference left it gives 1 and
    // count becomes 0. The count is held in a local because no member may be read after the
    // delete. Acquire-release ordering makes other threads' earlier writes to the factory visible
    // before it is destroyed.
    const uint32 count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    *info = mFactoryInfo;
    return kResultOk;
}

int32 CPluginFactory::countClasses() { return static_cast<int32>(mClasses.size()); }

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const ClassEntry* e = entry(index);
    if (!e || !info)
        return kInvalidArgument;
    *info = PClassInfo(e->info2.cid, e->info2.cardinality, e->info2.category, e->info2.name);
    return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const ClassEntry* e = entry(index);
    if (!e || !info)
        return kInvalidArgument;
    *info = e->info2;
    return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const ClassEntry* e = entry(index);
    if (!e || !info)
        return kInvalidArgument;
    *info = e->infoW;
    return kResultOk;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid)
        return kInvalidArgument;
    const ClassEntry* found = nullptr;
    // Both ids are raw 16-byte values rather than text, so they are compared as bytes and not as
    // strings.
    for (const ClassEntry& e : mClasses)
        if (FUnknownPrivate::iidEqual(e.info2.cid, cid))
            found = &e;
    if (!found)
        return kNoInterface;

    FUnknown* instance = nullptr;
    try {
        instance = found->createFunc(found->context);
    } catch (const std::bad_alloc&) {
        // Has to come before the catch-all, which would otherwise report a lack of memory as
        // kInternalError.
        return kOutOfMemory;
    } catch (...) {
        return kInternalError;
    }
    if (!instance)
        return kInternalError;
    // The host gets its own reference to the face it asked for; the creation
    // reference goes, so an unknown iid destroys the object again.
    const tresult result = instance->queryInterface(iid, obj);
    // Must follow queryInterface: released earlier, the only reference would be gone and the
    // object destroyed before the host got its own.
    instance->release();
    if (result != kResultOk)
        *obj = nullptr;
    return result;
}

tresult CPluginFactory::setHostContext(FUnknown*) { return kNotImplemented; }

} // namespace Steinberg
