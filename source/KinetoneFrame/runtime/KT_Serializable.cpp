#include "KT_Serializable.h"

#include <bit>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

// The stored form is the machine's byte order, which is little-endian on every processor
// the system runs on; a big-endian port would have to swap here.
static_assert(std::endian::native == std::endian::little);

namespace {

template <typename T>
std::ostream& write4(std::ostream& out, T value)
{
    static_assert(sizeof(T) == 4);
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    return out.write(bytes, 4);
}

// Reads into a local first, so a stream that ends early leaves the target as it was.
template <typename T>
std::istream& read4(std::istream& in, T& value)
{
    static_assert(sizeof(T) == 4);
    char bytes[4];
    if (in.read(bytes, 4))
        std::memcpy(&value, bytes, 4);
    return in;
}

} // namespace

std::ostream& KT_Serializable::writeInt(std::ostream& out, int32_t value) { return write4(out, value); }
std::ostream& KT_Serializable::writeUInt(std::ostream& out, uint32_t value) { return write4(out, value); }
std::ostream& KT_Serializable::writeFloat(std::ostream& out, float value) { return write4(out, value); }

std::istream& KT_Serializable::readInt(std::istream& in, int32_t& value) { return read4(in, value); }
std::istream& KT_Serializable::readUInt(std::istream& in, uint32_t& value) { return read4(in, value); }
std::istream& KT_Serializable::readFloat(std::istream& in, float& value) { return read4(in, value); }

int KT_Serializable::streamSize(std::ostringstream& out)
{
    return static_cast<int>(out.view().size());
}
