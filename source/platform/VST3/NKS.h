#pragma once
// The NKS interfaces a plug-in's component offers to NKS hosts, and the
// host's NKS interface. Only the identifiers and the operations' meaning are
// known; parameter types and names are this layer's choice (see README).
#include "FUnknown.h"

namespace Steinberg {
class IBStream;
}

namespace nks {

using Steinberg::int32;
using Steinberg::int64;
using Steinberg::tresult;
using Steinberg::uint32;
using Steinberg::uint64;

/** The selector of INKS1Plugin::query: a two-letter tag in the high 16 bits, a property number in the low. */
constexpr uint32 makeSelector(char a, char b, uint32 property)
{
    return (static_cast<uint32>(static_cast<unsigned char>(a)) << 24)
        | (static_cast<uint32>(static_cast<unsigned char>(b)) << 16) | (property & 0xFFFFu);
}
/** Tags: read a property, describe it, write it. */
inline constexpr uint32 kTagRead = makeSelector('N', 'I', 0);
inline constexpr uint32 kTagDescribe = makeSelector('N', 'i', 0);
inline constexpr uint32 kTagWrite = makeSelector('n', 'i', 0);

/** What a describe request writes: the property's size and whether it is supported. 16 bytes. */
struct PropertyDescription {
    uint64 size;
    bool supported;
};

/** A small property exchange with the host (NKS version, view mode). */
class INKS1Plugin : public Steinberg::FUnknown {
public:
    /** Answers a read, describe or write request for one property (selector from makeSelector); data may be
        null. 1 when answered, 0 otherwise. [main] */
    virtual int64 query(uint32 selector, uint64 size, void* data) = 0;

    VST3_DECLARE_IID(0x4E93AF45, 0xA4904C68, 0xBF41B535, 0x443028AE);
};

/** The plug-in's parameter metadata for NKS hosts. */
class INKSMetadataPlugin : public Steinberg::FUnknown {
public:
    /** Writes the encoded metadata to the stream; kResultFalse without a stream or when it cannot be
        encoded. [main] */
    virtual tresult writeMetadata(Steinberg::IBStream* stream) = 0;

    VST3_DECLARE_IID(0x5F2E1675, 0x46C24B61, 0x87684487, 0x53E4FD07);
};

/** The host's NKS interface, asked for on the host context. */
class INKSHost : public Steinberg::FUnknown {
public:
    /** Sends one message (identifier, size bytes of data) to the host. [main] */
    virtual tresult send(uint32 id, uint32 size, const void* data) = 0;

    VST3_DECLARE_IID(0x66CE0222, 0xEF124867, 0xA29B88E1, 0xF6565E61);
};

} // namespace nks
