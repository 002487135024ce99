#pragma once
// The root of every VST 3 interface: an abstract class of pure virtual
// functions without data and without destructor (a virtual destructor would
// add two vtable slots and shift every later one), reached through the vtable
// pointer at offset 0. Slots 0 to 2 are queryInterface, addRef, release.
#include "VST3Types.h"

#include <cstring>
#include <utility>

#define VST3_IID_BYTE(word, shift) static_cast<char>((static_cast<::Steinberg::uint32>(word) >> (shift)) & 0xFFu)
#define VST3_IID_WORD(word) \
    VST3_IID_BYTE(word, 24), VST3_IID_BYTE(word, 16), VST3_IID_BYTE(word, 8), VST3_IID_BYTE(word, 0)
/** Declares the interface's identifier `iid` from its four words, in Linux byte order. */
#define VST3_DECLARE_IID(w1, w2, w3, w4) \
    static constexpr ::Steinberg::TUID iid = {VST3_IID_WORD(w1), VST3_IID_WORD(w2), VST3_IID_WORD(w3), VST3_IID_WORD(w4)}

namespace Steinberg {

namespace FUnknownPrivate {
/** Whether two 16-byte identifiers are equal. [any] */
inline bool iidEqual(const void* a, const void* b) { return std::memcmp(a, b, sizeof(TUID)) == 0; }
} // namespace FUnknownPrivate

class FUnknown {
public:
    /** Stores the requested interface of this object in obj and adds a reference (kResultOk); otherwise sets
        obj to null and answers kNoInterface. [any] */
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    /** Adds a reference; answers the new count. [any] */
    virtual uint32 addRef() = 0;
    /** Drops a reference, deleting the object at 0; answers the new count. [any] */
    virtual uint32 release() = 0;

    VST3_DECLARE_IID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

/** Hands out this object's I face when iid names I: stores it in obj, adds a reference and answers true. [any] */
template <class I, class T>
bool queryAs(T* self, const TUID iid, void** obj)
{
    if (!FUnknownPrivate::iidEqual(iid, I::iid))
        return false;
    I* face = static_cast<I*>(self);
    face->addRef();
    *obj = face;
    return true;
}

/** A counted reference to an interface: adds one when it takes a pointer (unless adopted), releases it when
    dropped. */
template <class I>
class IPtr {
public:
    IPtr() = default;
    IPtr(I* ptr, bool addRef = true) : mPtr(ptr)
    {
        if (mPtr && addRef)
            mPtr->addRef();
    }
    IPtr(const IPtr& other) : IPtr(other.mPtr) {}
    IPtr(IPtr&& other) noexcept : mPtr(std::exchange(other.mPtr, nullptr)) {}
    ~IPtr()
    {
        if (mPtr)
            mPtr->release();
    }
    IPtr& operator=(const IPtr& other)
    {
        IPtr copy(other);
        std::swap(mPtr, copy.mPtr);
        return *this;
    }
    IPtr& operator=(IPtr&& other) noexcept
    {
        IPtr moved(std::move(other));
        std::swap(mPtr, moved.mPtr);
        return *this;
    }
    IPtr& operator=(I* ptr) { return *this = IPtr(ptr); }

    I* get() const { return mPtr; }
    I* operator->() const { return mPtr; }
    operator I*() const { return mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }
    /** Gives up the reference without releasing it. */
    I* take() { return std::exchange(mPtr, nullptr); }

private:
    I* mPtr = nullptr;
};

/** Adopts a pointer whose reference the caller already owns (fresh objects, queryInterface results). */
template <class I>
IPtr<I> owned(I* ptr)
{
    return IPtr<I>(ptr, false);
}

/** The I face of an object, asked for with queryInterface; empty when the object is null or lacks it. */
template <class I>
class FUnknownPtr : public IPtr<I> {
public:
    explicit FUnknownPtr(FUnknown* unknown)
    {
        void* obj = nullptr;
        if (unknown && unknown->queryInterface(I::iid, &obj) == kResultOk && obj)
            IPtr<I>::operator=(owned(static_cast<I*>(obj)));
    }
};

} // namespace Steinberg
