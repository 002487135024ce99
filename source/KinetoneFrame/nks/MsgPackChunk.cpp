/*
 * Stores, checks, reads and writes message-pack maps whose keys come from a fixed, typed set. The
 * setters, also used by parseMap, go through entryFor, which compares keys by address and keeps
 * one entry per key in values. unpack decodes the bytes, passes the result to parseMap and ends
 * with doValidateState. packValues writes the entries back without a header, so a subclass first
 * writes one with the matching count. Arrays stay out of values: the subclass reads, checks and
 * writes them itself.
 */
#include "MsgPackChunk.h"

#include "KT_Log.h"

#include <fmt/format.h>
#include <msgpack.hpp>

#include <map>

namespace {

// The packer writes through the string stream's write().
using Packer = msgpack::packer<std::stringstream>;

// The pattern uses fmt's {} fields. fmt::runtime puts its check off until the call, so a malformed
// pattern throws here instead of failing the build. The key must not be null.
std::string printfKey(const char* pattern, const MsgPackKeyValuePairDefinition* key)
{
    return fmt::format(fmt::runtime(pattern), key->getName());
}

} // namespace

MsgPackKeyValuePairDefinition::MsgPackKeyValuePairDefinition(int32_t type, const char* name, bool isRequired)
    : SmartEnum(name)
    , valueType(type)
    , required(isRequired)
{
}

MsgPackKeyValuePairDefinition::~MsgPackKeyValuePairDefinition() = default;

const MsgPackKeyValuePairDefinition* MsgPackKeyValuePairDefinition::findKey(const std::string& name)
{
    findByName(nullptr); // fills the list when a set was not registered yet
    // The downcast relies on registerValues adding only key definitions to a set.
    for (const SmartEnum* member : getMembers())
        if (member->getName() == name)
            return static_cast<const MsgPackKeyValuePairDefinition*>(member);
    return nullptr;
}

std::vector<const MsgPackKeyValuePairDefinition*> MsgPackKeyValuePairDefinition::keys()
{
    findByName(nullptr);
    std::vector<const MsgPackKeyValuePairDefinition*> out;
    for (const SmartEnum* member : getMembers())
        out.push_back(static_cast<const MsgPackKeyValuePairDefinition*>(member));
    return out;
}

// The type is checked before the write, so a refused call leaves the entry as it was. key must
// already be set; entryFor does that before handing an entry out. The other setters work the same
// way.
void MsgPackChunk::Value::setIntValue(int32_t value)
{
    if (key->valueType != MsgPackKeyValuePairDefinition::kInt)
        throw ValueTypeException(printfKey("Error: setIntValue \"{}\" is not a int property ", key));
    intValue = value;
}

void MsgPackChunk::Value::setBoolValue(bool value)
{
    if (key->valueType != MsgPackKeyValuePairDefinition::kBool)
        throw ValueTypeException(printfKey("Error: setBoolValue \"{}\" is not a bool property ", key));
    boolValue = value;
}

void MsgPackChunk::Value::setFloatValue(float value)
{
    if (key->valueType != MsgPackKeyValuePairDefinition::kFloat)
        throw ValueTypeException(printfKey("Error: setFloatValue \"{}\" is not a float property ", key));
    floatValue = value;
}

void MsgPackChunk::Value::setStringValue(const std::string& value)
{
    if (key->valueType != MsgPackKeyValuePairDefinition::kString)
        throw ValueTypeException(printfKey("Error: setStringValue \"{}\" is not a string property ", key));
    stringValue = value;
}

std::string MsgPackChunk::Value::getStringValue() const
{
    if (key->valueType != MsgPackKeyValuePairDefinition::kString)
        throw ValueTypeException(printfKey("Error: getStringValue \"{}\" is not a string property ", key));
    return stringValue;
}

// A map entry is two objects in a row, name then value, and counts as one in the map header.
void MsgPackChunk::Value::pack(std::stringstream& stream) const
{
    Packer packer(stream);
    switch (key->valueType) {
    case MsgPackKeyValuePairDefinition::kInt:
        MsgPackWrite::string(stream, key->getName());
        packer.pack_int32(intValue);
        break;
    case MsgPackKeyValuePairDefinition::kBool:
        MsgPackWrite::string(stream, key->getName());
        if (boolValue)
            packer.pack_true();
        else
            packer.pack_false();
        break;
    case MsgPackKeyValuePairDefinition::kFloat:
        // The library writes a whole number as the smallest integer form, anything else as float32.
        MsgPackWrite::string(stream, key->getName());
        packer.pack_float(floatValue);
        break;
    case MsgPackKeyValuePairDefinition::kString:
        MsgPackWrite::string(stream, key->getName());
        MsgPackWrite::string(stream, stringValue);
        break;
    default:
        break;
    }
}

// Keeps the pointer without owning it, so the key must outlive the chunk; a copied chunk shares
// the same set.
MsgPackChunk::MsgPackChunk(MsgPackKeyValuePairDefinition* set)
    : keySet(set)
{
}

MsgPackChunk::~MsgPackChunk() = default;

// Finds the key's entry or appends an empty one, and tells through created which it was. The
// reference points into values and holds only until another entry is added.
MsgPackChunk::Value& MsgPackChunk::entryFor(const MsgPackKeyValuePairDefinition* key, bool& created)
{
    if (!key)
        throw ValueTypeException("def = NULL");
    created = false;
    // A key that already has an entry was checked against the set when that entry was made, so the
    // search of the set is needed only for a new one.
    for (Value& value : values)
        if (value.key == key)
            return value;
    bool known = false;
    for (const MsgPackKeyValuePairDefinition* member : keySet->keys())
        known = known || member == key;
    if (!known)
        throw ValueTypeException(printfKey("def key \"{}\" not known", key));
    created = true;
    Value fresh;
    fresh.key = key;
    values.push_back(std::move(fresh));
    return values.back();
}

namespace {

// Runs the typed setter on the entry; a new entry whose setter refuses the value is taken back.
template <typename Set>
void storeValue(std::vector<MsgPackChunk::Value>& values, MsgPackChunk::Value& entry, bool created, Set set)
{
    try {
        set(entry);
    } catch (...) {
        // entryFor appended the new entry last and nothing was added since, so pop_back removes
        // exactly that one. An entry that existed before stays, with its old value.
        if (created)
            values.pop_back();
        throw;
    }
}

} // namespace

// The typed setters share one path: find or add the entry, then let the entry check the type. A
// bool key passed here gets a new entry, the entry throws, and storeValue takes it back. No setter
// accepts an array key, so values.size() equals the number of pairs packValues writes.
void MsgPackChunk::setIntValue(const MsgPackKeyValuePairDefinition* key, int32_t value)
{
    bool created = false;
    Value& entry = entryFor(key, created);
    storeValue(values, entry, created, [&](Value& v) { v.setIntValue(value); });
}

void MsgPackChunk::setBoolValue(const MsgPackKeyValuePairDefinition* key, bool value)
{
    bool created = false;
    Value& entry = entryFor(key, created);
    storeValue(values, entry, created, [&](Value& v) { v.setBoolValue(value); });
}

void MsgPackChunk::setFloatValue(const MsgPackKeyValuePairDefinition* key, float value)
{
    bool created = false;
    Value& entry = entryFor(key, created);
    storeValue(values, entry, created, [&](Value& v) { v.setFloatValue(value); });
}

void MsgPackChunk::setStringValue(const MsgPackKeyValuePairDefinition* key, const std::string& value)
{
    bool created = false;
    Value& entry = entryFor(key, created);
    storeValue(values, entry, created, [&](Value& v) { v.setStringValue(value); });
}

// The pointer leads into values, so storing a further key may invalidate it.
const MsgPackChunk::Value* MsgPackChunk::findValue(const MsgPackKeyValuePairDefinition* key) const
{
    for (const Value& value : values)
        if (value.key == key)
            return &value;
    return nullptr;
}

std::string MsgPackChunk::getStringProperty(const MsgPackKeyValuePairDefinition* key) const
{
    const Value* value = findValue(key);
    if (!value)
        throw ValueNotSetException(key ? fmt::format("Error: property \"{}\" is not set", key->getName())
                                       : std::string("def = NULL"));
    // A key that is set but holds another type throws ValueTypeException from here.
    return value->getStringValue();
}

bool MsgPackChunk::parseMap(const msgpack::object& object)
{
    // std::map visits the keys in byte order; the library's conversion lets a repeated key's later value win.
    const auto entries = object.as<std::map<std::string, msgpack::object>>();
    for (const auto& [name, value] : entries) {
        const MsgPackKeyValuePairDefinition* key = keySet->findKey(name);
        if (!key) {
            debugPrint(KT_LogLevel::error, "Error! MsgPackChunk::parseMap couldn't find definition for key \"%s\"\n", name.c_str());
            continue;
        }
        switch (value.type) {
        case msgpack::type::BOOLEAN:
            // A value whose type differs from the declared one is passed over without a message,
            // and the key keeps what it had.
            if (key->valueType == MsgPackKeyValuePairDefinition::kBool)
                setBoolValue(key, value.via.boolean);
            break;
        case msgpack::type::POSITIVE_INTEGER:
        case msgpack::type::NEGATIVE_INTEGER: {
            // The conversion comes before the look at the key's type, so 2147483648 throws even
            // under a text key.
            const int32_t number = value.as<int32_t>(); // outside int32: the library's type error
            if (key->valueType == MsgPackKeyValuePairDefinition::kInt)
                setIntValue(key, number);
            break;
        }
        case msgpack::type::FLOAT64:
            if (key->valueType == MsgPackKeyValuePairDefinition::kFloat)
                setFloatValue(key, float(value.via.f64));
            break;
        case msgpack::type::STR:
        case msgpack::type::BIN:
            // as<std::string> makes a copy, which is needed because the parsed object may only
            // point into the caller's buffer.
            if (key->valueType == MsgPackKeyValuePairDefinition::kString)
                setStringValue(key, value.as<std::string>());
            break;
        case msgpack::type::ARRAY:
            // The subclass decides by name; the declared type is not compared here, and a false
            // result does not end the pass.
            parseArrayValue(name, value);
            break;
        case msgpack::type::MAP:
            if (MsgPackChunk* sub = findSubChunk(name)) {
                (void)sub;
                if (!parseMap(value))
                    return false;
                break;
            }
            debugPrint(KT_LogLevel::error, "Error! no subchunk defined for key %s", name.c_str());
            return false;
        default:
            debugPrint(KT_LogLevel::warning, "can't find property with matching type for name %s\n", name.c_str());
            break;
        }
    }
    return true;
}

bool MsgPackChunk::unpack(const void* bytes, size_t offset, size_t length)
{
    // Strings and binaries reference the caller's bytes instead of being copied into the zone.
    const auto reference = [](msgpack::type::object_type, std::size_t, void*) { return true; };
    // The limits stop the decoder before oversized contents are built: a map of 65 entries throws,
    // one of 64 passes.
    const msgpack::unpack_limit limits(kUnpackLimits.array, kUnpackLimits.map, kUnpackLimits.str,
                                       kUnpackLimits.bin, kUnpackLimits.ext, kUnpackLimits.depth);
    // Declared outside the try block because the handle owns the memory the object lives in, and
    // parseMap reads it further down.
    msgpack::object_handle handle;
    msgpack::object nil;
    const msgpack::object* object = &nil;
    if (bytes && length > 0) {
        try {
            std::size_t used = 0;
            // length counts from offset, not from bytes: offset 4 and length 10 read bytes 4 to
            // 13. Errors other than too few bytes go on to the caller.
            handle = msgpack::unpack(static_cast<const char*>(bytes) + offset, length, used, reference, nullptr,
                                     limits);
            object = &handle.get();
        } catch (const msgpack::insufficient_bytes&) {
            // No complete object: nil, which parseMap refuses with the library's type error.
        }
    }
    parseMap(*object);
    return doValidateState();
}

bool MsgPackChunk::doValidateState()
{
    for (const MsgPackKeyValuePairDefinition* key : keySet->keys()) {
        // Array keys have no entry in values, so a required one is left to the subclass's
        // validateState.
        if (key->required && key->valueType != MsgPackKeyValuePairDefinition::kArray && !findValue(key))
            throw ValueNotSetException(
                fmt::format("Error! doValidateState missing required property \"{}\"\n\n", key->getName()));
    }
    return validateState();
}

// Going through the key set rather than values makes the output independent of the order in which
// the setters were called.
size_t MsgPackChunk::packValues(std::stringstream& stream)
{
    const std::streampos before = stream.tellp();
    for (const MsgPackKeyValuePairDefinition* key : keySet->keys())
        if (const Value* value = findValue(key))
            value->pack(stream);
    return MsgPackWrite::grownBy(stream, before);
}

namespace MsgPackWrite {

// The caller must follow with exactly this many name and value pairs, or a reader takes the wrong
// bytes for entries. Three entries give the single byte 0x83.
void mapHeader(std::stringstream& stream, uint32_t entries)
{
    Packer(stream).pack_map(entries);
}

// As with the map header, the count is a promise: 8 elements give 0x98 and eight objects must
// follow.
void arrayHeader(std::stringstream& stream, uint32_t elements)
{
    Packer(stream).pack_array(elements);
}

// Text goes out as its length and then its bytes: "name" becomes 0xa4 and four characters.
void string(std::stringstream& stream, const std::string& text)
{
    Packer(stream).pack(text); // throws the library's container-size error beyond 32-bit lengths
}

size_t grownBy(std::stringstream& stream, std::streampos before)
{
    const std::streampos after = stream.tellp();
    // tellp returns -1 on a failed stream, and the count is then 0 instead of a meaningless
    // difference. From 10 to 34 it is 24.
    if (before < 0 || after < 0)
        return 0;
    return size_t(after - before);
}

} // namespace MsgPackWrite
