/*
 * Owns a heap block of floats with a size fixed at construction, which tests can copy, fill and
 * index.
 */
#pragma once
// Zeroed float arrays on a 64-byte boundary for the transform tests.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

class AlignedFloats {
public:
    explicit AlignedFloats(std::size_t count)
        : mData(static_cast<float*>(::operator new[](count * sizeof(float), std::align_val_t { 64 })))
        , mCount(count)
    {
        std::memset(mData.get(), 0, count * sizeof(float));
    }
    AlignedFloats(const AlignedFloats& other)
        : AlignedFloats(other.mCount)
    {
        // The delegated constructor has already made a separate block of the same size, so the two
        // objects share no memory.
        std::memcpy(mData.get(), other.mData.get(), mCount * sizeof(float));
    }
    AlignedFloats(AlignedFloats&&) = default;
    float* data() { return mData.get(); }
    float& operator[](std::size_t i) { return mData.get()[i]; }
    std::size_t size() const { return mCount; }
    void fill(float v)
    {
        for (std::size_t i = 0; i < mCount; ++i)
            mData.get()[i] = v;
    }

private:
    // Memory from the aligned operator new[] must go back through the matching aligned operator
    // delete[], which the default deleter would not call.
    struct Free {
        void operator()(float* p) const { ::operator delete[](p, std::align_val_t { 64 }); }
    };
    std::unique_ptr<float[], Free> mData;
    std::size_t mCount;
};
