#pragma once
// sampleDelay: a ring of T (a float, or a four-float vector whose lanes are
// processed together) with a power-of-two storage and an index mask. Every
// index is masked, so no distance ever leaves the storage; lowering the mask
// makes the ring use only the first mask + 1 elements.
#include <cstdint>
#include <cstring>

namespace KT_SampleDelayStorage {
/** A zeroed, 16-byte aligned tracked block of size elements of elementBytes each. [main, worker; never audio]
 * A size that is not a positive power of two fails the framework assertion; out of memory is the tracked
 * allocator's failure. */
void* allocate(int32_t size, int32_t elementBytes);
/** Frees a block from allocate. [main, worker; never audio] */
void release(void* buffer);
/** The mask resize(len) leads to: the smallest power of two above len, minus one; mask when len < 1, and mask
 * (with the log line "newmask %d - %d") when that exceeds the storage. [any] */
int32_t resizedMask(int32_t len, int32_t size, int32_t mask);
/** len, or mask with the log line "ALERT! sampleDelay::set(): inLen (%d) >= mask (%d)" when len > mask. [any] */
int32_t clampedLength(int32_t len, int32_t mask);
} // namespace KT_SampleDelayStorage

template <typename T>
class sampleDelay {
public:
    /** A zeroed ring of size elements (a power of two): length = mask = size - 1, write position 0.
     * [main, worker; never audio] A size that is not a power of two fails the framework assertion; out of memory is
     * the tracked allocator's failure; either way no ring exists. */
    explicit sampleDelay(int32_t size)
        : mBuffer(static_cast<T*>(KT_SampleDelayStorage::allocate(size, int32_t(sizeof(T)))))
        , mLength(size - 1)
        , mSize(size)
        , mMask(size - 1)
        , mWritePos(0)
        , mOwnsBuffer(true)
    {
    }

    /** Frees the storage when this ring owns it. [main, worker; never audio] */
    ~sampleDelay()
    {
        if (mOwnsBuffer && mBuffer)
            KT_SampleDelayStorage::release(mBuffer);
        mBuffer = nullptr;
    }

    /** Takes over other's storage and positions; other is left without storage. [main, worker] */
    sampleDelay(sampleDelay&& other) noexcept
        : mBuffer(other.mBuffer)
        , mLength(other.mLength)
        , mSize(other.mSize)
        , mMask(other.mMask)
        , mWritePos(other.mWritePos)
        , mOwnsBuffer(other.mOwnsBuffer)
    {
        other.mBuffer = nullptr;
        other.mOwnsBuffer = false;
    }
    sampleDelay(const sampleDelay&) = delete;
    sampleDelay& operator=(const sampleDelay&) = delete;
    sampleDelay& operator=(sampleDelay&&) = delete;

    /** Sets the mask to the smallest power of two above len, minus one; the storage never changes. [audio, any]
     * len < 1 changes nothing; a mask beyond the storage is logged and refused. */
    void resize(int32_t len) { mMask = KT_SampleDelayStorage::resizedMask(len, mSize, mMask); }

    /** Stores the nominal delay length. [audio, any] A length above the mask is logged and the mask stored. */
    void set(int32_t len) { mLength = KT_SampleDelayStorage::clampedLength(len, mMask); }

    /** Appends one element. [audio, any] */
    void write(const T& x)
    {
        mBuffer[mWritePos & mMask] = x;
        mWritePos = (mWritePos + 1) & mMask;
    }

    /** Appends n elements in order (the same as n single writes). [audio, any] n <= 0 does nothing. */
    void write(const T* values, int32_t n)
    {
        while (n > 0) {
            const int32_t pos = mWritePos & mMask;
            const int32_t room = mMask + 1 - pos;
            const int32_t chunk = n < room ? n : room;
            std::memcpy(static_cast<void*>(mBuffer + pos), values, sizeof(T) * size_t(chunk));
            values += chunk;
            n -= chunk;
            mWritePos = (pos + chunk) & mMask;
        }
    }

    /** The element d writes back (0 the newest). [audio, any] Any d stays inside the storage; meaningful for
     * 0 <= d < mask. */
    T read(int32_t d) const
    {
        const uint32_t index = (uint32_t(mWritePos) + uint32_t(mMask) - uint32_t(d)) & uint32_t(mMask);
        return mBuffer[index];
    }

    /** Linear interpolation between read(i) and read(i + 1), i the truncated distance, lane by lane.
     * [audio, any] As read(int32_t). */
    T read(double d) const
    {
        const int32_t i = int32_t(d);
        return interpolate(i, float(d - double(i)));
    }
    T read(float d) const
    {
        const int32_t i = int32_t(d);
        return interpolate(i, d - float(i));
    }

    /** Zeroes the elements at distances from .. to - 1 (read(d) then reads 0 there). [audio, any] */
    void clearDistances(int32_t from, int32_t to)
    {
        for (int32_t d = from; d < to; ++d)
            mBuffer[(uint32_t(mWritePos) + uint32_t(mMask) - uint32_t(d)) & uint32_t(mMask)] = T {};
    }

    /** Zeroes the storage elements with indices from .. to - 1 (clamped to the storage). [audio, any] */
    void clearStorage(int32_t from, int32_t to)
    {
        from = from < 0 ? 0 : from;
        to = to > mSize ? mSize : to;
        if (to > from)
            std::memset(static_cast<void*>(mBuffer + from), 0, sizeof(T) * size_t(to - from));
    }

    /** Zeroes all size elements; positions and length stay. [audio, any] */
    void clear() { std::memset(static_cast<void*>(mBuffer), 0, sizeof(T) * size_t(mSize)); }

    /** The storage, for a caller that writes elements at and after the write position itself and then moves it
     * on with advance. [audio, any] */
    T* data() { return mBuffer; }
    /** Moves the write position on by n elements written through data(). [audio, any] */
    void advance(int32_t n) { mWritePos = (mWritePos + n) & mMask; }

    int32_t length() const { return mLength; }
    int32_t size() const { return mSize; }
    int32_t mask() const { return mMask; }
    int32_t writePosition() const { return mWritePos; }
    const T* buffer() const { return mBuffer; }

private:
    T interpolate(int32_t i, float f) const
    {
        const T a = read(i);
        const T b = read(i + 1);
        return a + (b - a) * f;
    }

    T* mBuffer;
    int32_t mLength;
    int32_t mSize;
    int32_t mMask;
    int32_t mWritePos;
    bool mOwnsBuffer;
};
