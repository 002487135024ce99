#pragma once
// The base of the helper objects: an FUnknown with an atomic reference count
// (addRef and release may come from the main and the audio thread at once)
// and a run-time class test by name.
#include "FUnknown.h"

#include <atomic>

namespace Steinberg {

using FClassID = const char*;

class FObject : public FUnknown {
public:
    FObject() = default;
    /** A copy is a new object with its own count of 1. */
    FObject(const FObject&) {}
    FObject& operator=(const FObject&) { return *this; }
    virtual ~FObject() = default;

    /** Answers FUnknown with this object. [any] */
    tresult queryInterface(const TUID iid, void** obj) override;
    /** [any] */
    uint32 addRef() override;
    /** Deletes the object when the count reaches 0. [any] */
    uint32 release() override;
    /** The current count. [any] */
    uint32 getRefCount() const { return mRefCount.load(std::memory_order_relaxed); }

    static FClassID getFClassID() { return "FObject"; }
    /** The run-time class name. [any] */
    virtual FClassID isA() const { return getFClassID(); }
    /** Whether the object's class is named s, or (askBaseClass) one of its bases is. [any] */
    virtual bool isTypeOf(FClassID s, bool askBaseClass = true) const;
    /** Compares two class names. [any] */
    static bool classIDsEqual(FClassID a, FClassID b);

private:
    std::atomic<uint32> mRefCount{1};
};

} // namespace Steinberg

/** Declares a helper class's run-time class name and its base for isA and isTypeOf. */
#define VST3_OBJECT(ClassName, BaseClass)                                                          \
    static ::Steinberg::FClassID getFClassID() { return #ClassName; }                              \
    ::Steinberg::FClassID isA() const override { return getFClassID(); }                           \
    bool isTypeOf(::Steinberg::FClassID s, bool askBaseClass = true) const override               \
    {                                                                                              \
        return ::Steinberg::FObject::classIDsEqual(s, #ClassName)                                  \
            || (askBaseClass && BaseClass::isTypeOf(s, true));                                     \
    }

/** Makes one addRef and release serve every interface base of a class (they forward to BaseClass). */
#define VST3_REFCOUNT_METHODS(BaseClass)                                                           \
    ::Steinberg::uint32 addRef() override { return BaseClass::addRef(); }                          \
    ::Steinberg::uint32 release() override { return BaseClass::release(); }
