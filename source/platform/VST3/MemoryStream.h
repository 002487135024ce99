#pragma once
// A growable byte stream in memory: what a host or a test hands a plug-in's
// state operations, and what the plug-in may use for its own buffers.
#include "FObject.h"
#include "IBStream.h"

#include <vector>

namespace Steinberg {

class MemoryStream : public FObject, public IBStream, public ISizeableStream {
public:
    /** An empty stream at position 0. */
    MemoryStream();
    /** A stream holding a copy of size bytes, at position 0. */
    MemoryStream(const void* data, int64 size);
    ~MemoryStream() override;

    /** Reads up to numBytes from the position (fewer at the end, 0 past it). kInvalidArgument for a negative
        count or a null buffer with a non-zero count. [any] */
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    /** Writes at the position, growing the stream (a gap after the end reads as zero bytes). kOutOfMemory
        when it cannot grow. [any] */
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    /** Moves the position; kInvalidArgument (position unchanged) for a negative result or unknown mode. [any] */
    tresult seek(int64 pos, int32 mode, int64* result) override;
    /** kInvalidArgument for null. [any] */
    tresult tell(int64* pos) override;
    tresult getStreamSize(int64& size) override;
    /** Cuts or extends (with zero bytes) the stream; the position stays. [any] */
    tresult setStreamSize(int64 size) override;

    const char* getData() const { return mData.data(); }
    int64 getSize() const { return static_cast<int64>(mData.size()); }

    /** Answers IBStream, ISizeableStream and FUnknown. [any] */
    tresult queryInterface(const TUID iid, void** obj) override;
    VST3_REFCOUNT_METHODS(FObject)
    VST3_OBJECT(MemoryStream, FObject)

private:
    std::vector<char> mData;
    int64 mPos = 0;
};

} // namespace Steinberg
