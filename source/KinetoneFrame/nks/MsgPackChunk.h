#pragma once
// Chunks whose contents travel as message-pack maps with a fixed, typed key
// vocabulary: every key is declared once (value type, required or not), and a
// chunk stores, validates and writes values only for the keys of its set.
// Reading tolerates what it does not know (undeclared keys, values of another
// type); only the message-pack library's own errors and the limits below stop it.

#include "KT_Exception.h"
#include "SmartEnum.h"

#include <msgpack/object_fwd_decl.hpp>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// The NKS layer's exceptions, each with the message it was built from.
class ValueTypeException : public KT_Exception {
public:
    using KT_Exception::KT_Exception;
};
class ValueNotSetException : public KT_Exception {
public:
    using KT_Exception::KT_Exception;
};
class IndexOutOfBoundsException : public KT_Exception {
public:
    using KT_Exception::KT_Exception;
};
class NotStandardConformException : public KT_Exception {
public:
    using KT_Exception::KT_Exception;
};
class NullPointerException : public KT_Exception {
public:
    using KT_Exception::KT_Exception;
};
class FormatException : public KT_Exception {
public:
    using KT_Exception::KT_Exception;
};

/** One declared message-pack key. The members of a key set are static instances of one subclass; each
    subclass registers its set eagerly when its instances are built, so lookups never fill the list
    concurrently. */
class MsgPackKeyValuePairDefinition : public SmartEnum {
public:
    enum ValueType : int32_t { kInt = 0, kBool = 1, kFloat = 2, kString = 3, kArray = 4 };

    MsgPackKeyValuePairDefinition(int32_t valueType, const char* name, bool required);
    ~MsgPackKeyValuePairDefinition() override;

    /** The key of this set named name, or null. [any] */
    const MsgPackKeyValuePairDefinition* findKey(const std::string& name);
    /** Every key of this set, in the set's order. [any] */
    std::vector<const MsgPackKeyValuePairDefinition*> keys();

    const int32_t valueType;
    const bool required;
};

class MsgPackChunk {
public:
    /** One entry: its key and the field of the key's value type. */
    struct Value {
        const MsgPackKeyValuePairDefinition* key = nullptr;
        float floatValue = 0.0f;
        int32_t intValue = 0;
        bool boolValue = false;
        std::string stringValue;

        /** Each setter throws ValueTypeException when the key holds another value type. [any] */
        void setIntValue(int32_t value);
        void setBoolValue(bool value);
        void setFloatValue(float value);
        void setStringValue(const std::string& value);
        std::string getStringValue() const;
        /** Appends the key's name and the value (nothing for an array key). [any] */
        void pack(std::stringstream& stream) const;
    };

    /** A chunk of the set keySet belongs to (any member serves). */
    explicit MsgPackChunk(MsgPackKeyValuePairDefinition* keySet);
    virtual ~MsgPackChunk();
    MsgPackChunk(const MsgPackChunk&) = default;
    MsgPackChunk& operator=(const MsgPackChunk&) = default;

    /** Appends the chunk's map; returns the bytes appended. Throws what validation throws. [any] */
    virtual size_t pack(std::stringstream& stream) = 0;
    /** The chunk's own rules beyond the required keys. [any] */
    virtual bool validateState() = 0;
    /** The chunk that takes a nested map under the key, or null. [any] */
    virtual MsgPackChunk* findSubChunk(const std::string& keyName) = 0;
    /** Takes an array value found under the key. Throws the message-pack library's type error for arrays
        of the wrong shape. [any] */
    virtual bool parseArrayValue(const std::string& keyName, const msgpack::object& value) = 0;

    /** Store a value for a key of the set: ValueTypeException for a null key ("def = NULL"), a key of
        another set ("def key \"…\" not known") or a key of another value type; nothing is added then. [any] */
    void setIntValue(const MsgPackKeyValuePairDefinition* key, int32_t value);
    void setBoolValue(const MsgPackKeyValuePairDefinition* key, bool value);
    void setFloatValue(const MsgPackKeyValuePairDefinition* key, float value);
    void setStringValue(const MsgPackKeyValuePairDefinition* key, const std::string& value);
    /** The string stored for key; ValueNotSetException when there is none. [any] */
    std::string getStringProperty(const MsgPackKeyValuePairDefinition* key) const;
    /** The entry for key, or null. [any] */
    const Value* findValue(const MsgPackKeyValuePairDefinition* key) const;

    /** Reads a map's entries (keys in byte order, the later of a repeated key winning). Throws the library's
        type error for a non-map, a non-text key or an integer outside int32; false when a nested map has
        no sub-chunk (the rest unread). [any] */
    bool parseMap(const msgpack::object& object);
    /** Reads the first message-pack map of the bytes (none complete: nil, which parseMap refuses) and
        validates. Sizes are limited to what the chunks carry (kUnpackLimits); larger ones throw the
        library's size errors. [any] */
    bool unpack(const void* bytes, size_t offset, size_t length);
    /** Checks the required keys (ValueNotSetException), then validateState. [any] */
    bool doValidateState();
    /** Appends the entries in key-set order without a map header; returns the bytes appended. [any] */
    size_t packValues(std::stringstream& stream);

    const std::vector<Value>& getValues() const { return values; }

    /** Limits of one chunk's message pack: elements per array, entries per map, bytes per text, nesting. */
    struct UnpackLimits {
        size_t array, map, str, bin, ext, depth;
    };
    static constexpr UnpackLimits kUnpackLimits { 4096, 64, 1 << 20, 1 << 20, 1 << 20, 8 };

protected:
    Value& entryFor(const MsgPackKeyValuePairDefinition* key, bool& created);

    MsgPackKeyValuePairDefinition* keySet;
    std::vector<Value> values;
};

/** Appends a message-pack header or string in its smallest form (used by the chunk classes). */
namespace MsgPackWrite {
void mapHeader(std::stringstream& stream, uint32_t entries);
void arrayHeader(std::stringstream& stream, uint32_t elements);
void string(std::stringstream& stream, const std::string& text);
size_t grownBy(std::stringstream& stream, std::streampos before);
} // namespace MsgPackWrite
