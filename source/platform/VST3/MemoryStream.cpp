#include "MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Steinberg {

MemoryStream::MemoryStream() = default;

MemoryStream::MemoryStream(const void* data, int64 size)
{
    if (data && size > 0)
        mData.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
}

MemoryStream::~MemoryStream() = default;

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead)
        *numBytesRead = 0;
    if (numBytes < 0 || (numBytes > 0 && !buffer))
        return kInvalidArgument;
    const int64 available = std::max<int64>(0, getSize() - mPos);
    const auto count = static_cast<int32>(std::min<int64>(numBytes, available));
    if (count > 0)
        std::memcpy(buffer, mData.data() + mPos, static_cast<size_t>(count));
    mPos += count;
    if (numBytesRead)
        *numBytesRead = count;
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten)
        *numBytesWritten = 0;
    if (numBytes < 0 || (numBytes > 0 && !buffer))
        return kInvalidArgument;
    const int64 end = mPos + numBytes;
    try {
        if (end > getSize())
            mData.resize(static_cast<size_t>(end));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (numBytes > 0)
        std::memcpy(mData.data() + mPos, buffer, static_cast<size_t>(numBytes));
    mPos = end;
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    int64 base = 0;
    switch (mode) {
    case kIBSeekSet:
        base = 0;
        break;
    case kIBSeekCur:
        base = mPos;
        break;
    case kIBSeekEnd:
        base = getSize();
        break;
    default:
        return kInvalidArgument;
    }
    if ((pos > 0 && base > std::numeric_limits<int32>::max() - pos) || base + pos < 0)
        return kInvalidArgument;
    mPos = base + pos;
    if (result)
        *result = mPos;
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = mPos;
    return kResultOk;
}

tresult MemoryStream::getStreamSize(int64& size)
{
    size = getSize();
    return kResultOk;
}

tresult MemoryStream::setStreamSize(int64 size)
{
    if (size < 0)
        return kInvalidArgument;
    try {
        mData.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return kResultOk;
}

tresult MemoryStream::queryInterface(const TUID iid, void** obj)
{
    if (queryAs<IBStream>(this, iid, obj) || queryAs<ISizeableStream>(this, iid, obj))
        return kResultOk;
    return FObject::queryInterface(iid, obj);
}

} // namespace Steinberg
