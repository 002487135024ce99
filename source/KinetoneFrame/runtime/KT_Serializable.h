#pragma once
// Records that write themselves to a byte stream and read themselves back.

#include <cstdint>
#include <iosfwd>

/** Base of serialisable records, with the 4-byte stream functions they are written with:
    every value is 4 bytes in little-endian order, with no length prefixes or separators. */
class KT_Serializable {
public:
    virtual ~KT_Serializable() = default;

    /** The length in bytes of the serialised form. [any] */
    virtual int getSerializedSize() const = 0;
    /** Writes the record. [any] Returns the stream; a failed write shows in its state. */
    virtual std::ostream& serialize(std::ostream& out) const = 0;
    /** Reads the record. [any] Returns the stream; a short or foreign record shows in its state. */
    virtual std::istream& deserialize(std::istream& in) = 0;

    /** Writes 4 bytes. [any] Returns the stream; failures show in its state. */
    static std::ostream& writeInt(std::ostream& out, int32_t value);
    static std::ostream& writeUInt(std::ostream& out, uint32_t value);
    static std::ostream& writeFloat(std::ostream& out, float value);

    /** Reads 4 bytes into value. [any] A stream that ends early is left failed and value is unchanged. */
    static std::istream& readInt(std::istream& in, int32_t& value);
    static std::istream& readUInt(std::istream& in, uint32_t& value);
    static std::istream& readFloat(std::istream& in, float& value);

    /** The number of bytes written into the string stream so far. [any] */
    static int streamSize(std::ostringstream& out);
};
