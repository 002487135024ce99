#pragma once
// The module's factory: its maker's information, the classes registered with
// their creation functions, and instances created on the host's request.
#include "FUID.h"
#include "IPluginFactory.h"

#include <atomic>
#include <vector>

namespace Steinberg {

class CPluginFactory : public IPluginFactory3 {
public:
    /** Creates a new object with one reference for the caller (any of its faces), or null. */
    using CreateFunc = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    /** Clears gPluginFactory when it points here. */
    virtual ~CPluginFactory();
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    /** Registers a class; false for null arguments or a class id already registered. [main] */
    bool registerClass(const PClassInfo* info, CreateFunc createFunc, void* context = nullptr);
    bool registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context = nullptr);
    bool registerClass(const PClassInfoW* info, CreateFunc createFunc, void* context = nullptr);
    /** [main] */
    bool isClassRegistered(const FUID& cid) const;
    void removeAllClasses();

    /** Answers FUnknown and the three factory interfaces with one pointer. [any] */
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    /** Deletes the factory at 0. [any] */
    uint32 release() override;

    /** kInvalidArgument for null. [main] */
    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    /** kInvalidArgument for null or an index out of range. [main] */
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    /** Creates the class's object and hands out its iid face, dropping the creation reference.
        kNoInterface for an unknown class or interface; kInternalError (kOutOfMemory) when creation throws or
        gives nothing: no exception reaches the host. [main] */
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override;
    /** Host contexts are not used: kNotImplemented. [main] */
    tresult setHostContext(FUnknown* context) override;

private:
    struct ClassEntry {
        PClassInfo2 info2;
        PClassInfoW infoW;
        CreateFunc createFunc;
        void* context;
    };
    bool addEntry(const PClassInfo2& info2, const PClassInfoW& infoW, CreateFunc createFunc, void* context);
    const ClassEntry* entry(int32 index) const;

    std::atomic<uint32> mRefCount{1};
    PFactoryInfo mFactoryInfo;
    std::vector<ClassEntry> mClasses;
};

/** The module's one factory, null until created and again after it is destroyed. */
extern CPluginFactory* gPluginFactory;

} // namespace Steinberg
