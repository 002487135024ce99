#pragma once
// The host's byte stream for state: read, write, seek and tell on one shared
// position. A short read answers kResultOk with fewer bytes read.
#include "FUnknown.h"

namespace Steinberg {

class IBStream : public FUnknown {
public:
    enum IStreamSeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

    /** Reads up to numBytes; numBytesRead (may be null) gets the count read. */
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    /** Writes numBytes; numBytesWritten (may be null) gets the count written. */
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    /** Moves the position (mode: IStreamSeekMode); result (may be null) gets the new position. */
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* pos) = 0;

    VST3_DECLARE_IID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

class ISizeableStream : public FUnknown {
public:
    virtual tresult getStreamSize(int64& size) = 0;
    virtual tresult setStreamSize(int64 size) = 0;

    VST3_DECLARE_IID(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F);
};

} // namespace Steinberg
