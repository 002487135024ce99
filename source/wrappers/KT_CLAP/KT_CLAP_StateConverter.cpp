/*
 * Keeps all converter records in one file-wide list, which initStateConverters fills and
 * clearStateConverters empties; the factory callbacks only look things up in it. Each record owns
 * the strings its descriptor points into, and the converter given to the host is a member of that
 * same record. A conversion keeps nothing between calls: failures come back as false plus a text
 * in the host's error buffer. No lock guards the list, so filling and clearing must not overlap
 * with factory calls.
 */
#include "KT_CLAP_StateConverter.h"

#include "KT_CLAP_Entry.h"

#include "KT_PluginDefinition.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace KT_CLAP {

namespace {

constexpr uint64_t kPieceSize = 16384;

// Held by pointer so that the descriptor and converter addresses given to the host stay put when
// the vector moves its elements.
std::vector<std::unique_ptr<KT_CLAP_StateConverter>> gConverters;

std::string format(const char* pattern, const char* a, const char* b = "", const char* c = "")
{
    // Longer results are cut at 511 characters. Arguments the pattern does not use are ignored, so
    // "%s Converter" takes only a.
    char text[512];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

void destroyConverter(clap_plugin_state_converter_t*) noexcept {} // owned by the factory until deinit

bool fail(char* errorBuffer, size_t size, const char* message)
{
    // The text is cut to the buffer and terminated; without a buffer the caller still gets false.
    if (errorBuffer && size > 0)
        std::snprintf(errorBuffer, size, "%s", message);
    return false;
}

// Copies the source to the destination unchanged, in pieces of at most 16384 bytes.
bool copyState(const clap_istream_t* src, const clap_ostream_t* dst, char* errorBuffer, size_t errorSize)
{
    if (!src || !src->read || !dst || !dst->write)
        return fail(errorBuffer, errorSize, "no usable stream");
    std::vector<unsigned char> piece(kPieceSize);
    for (;;) {
        const int64_t got = src->read(src, piece.data(), kPieceSize);
        if (got == 0)
            return true;
        // A count above the requested size would send the write loop past the end of piece, so it
        // fails like a negative one.
        if (got < 0 || uint64_t(got) > kPieceSize)
            return fail(errorBuffer, errorSize, "the source state could not be read");
        uint64_t done = 0;
        // The destination may take less than it is offered: of 16384 bytes, a first write of 10000
        // leaves 6384 to offer from offset 10000.
        while (done < uint64_t(got)) {
            const uint64_t rest = uint64_t(got) - done;
            const int64_t written = dst->write(dst, piece.data() + done, rest);
            // Zero bytes written is a failure too, since the loop would otherwise never advance.
            if (written <= 0 || uint64_t(written) > rest)
                return fail(errorBuffer, errorSize, "the converted state could not be written");
            done += uint64_t(written);
        }
    }
}

bool convertState(clap_plugin_state_converter_t*, const clap_istream_t* src, const clap_ostream_t* dst,
                  char* errorBuffer, size_t errorSize) noexcept
{
    // Allocating the piece can throw, and an exception leaving a noexcept function ends the
    // process.
    try {
        return copyState(src, dst, errorBuffer, errorSize);
    } catch (...) {
        return fail(errorBuffer, errorSize, "out of memory");
    }
}

bool convertValue(clap_plugin_state_converter_t*, clap_id srcId, double srcValue, clap_id* dstId,
                  double* dstValue) noexcept
{
    // Whichever output is given gets filled, but only both together count as success.
    if (dstId)
        *dstId = srcId;
    if (dstValue)
        *dstValue = srcValue;
    return dstId && dstValue;
}

std::unique_ptr<KT_CLAP_StateConverter> createStateConverter(const ClapDescriptorEntry& entry, int32_t kind)
{
    const KT_PluginDefinition& definition = *entry.definition;
    auto record = std::make_unique<KT_CLAP_StateConverter>();
    record->kind = kind;
    const char* source = kind == 0 ? "vst2" : "vst3";
    // A definition named "Foo" gives "com.y-zo.converter.Foo.vst2->clap" for kind 0.
    record->converterId = format("com.y-zo.converter.%s.%s->%s", definition.name, source, "clap");
    record->converterName = format("%s Converter", definition.name);
    record->destinationId = entry.id;
    if (kind == 0) {
        char code[16];
        // Signed decimal: 0x41424344 becomes "1094861636". The longest form, "-2147483648", has 11
        // characters and fits.
        std::snprintf(code, sizeof code, "%d", int(definition.pluginCode));
        record->sourceId = code;
    } else {
        record->sourceId = classIdText(entry.classId);
    }
    clap_plugin_state_converter_descriptor_t& d = record->descriptor;
    d.clap_version = CLAP_VERSION_INIT;
    // The descriptor borrows these strings, so they must be final by now and stay unchanged while
    // the record lives. The definition's maker name and version text must outlive it as well.
    d.src_plugin_id = { source, record->sourceId.c_str() };
    d.dst_plugin_id = { "clap", record->destinationId.c_str() };
    d.id = record->converterId.c_str();
    d.name = record->converterName.c_str();
    d.vendor = definition.makerName;
    d.version = definition.version.text.c_str();
    d.description = "Official Converter";
    clap_plugin_state_converter_t& c = record->converter;
    c.desc = &record->descriptor;
    c.converter_data = record.get();
    c.destroy = destroyConverter;
    c.convert_state = convertState;
    c.convert_normalized_value = convertValue;
    c.convert_plain_value = convertValue;
    return record;
}

uint32_t factoryCount(const clap_plugin_state_converter_factory_t*) noexcept { return uint32_t(gConverters.size()); }

const clap_plugin_state_converter_descriptor_t* factoryDescriptor(const clap_plugin_state_converter_factory_t*,
                                                                  uint32_t index) noexcept
{
    return index < gConverters.size() ? &gConverters[index]->descriptor : nullptr;
}

clap_plugin_state_converter_t* factoryCreate(const clap_plugin_state_converter_factory_t*,
                                             const char* converterId) noexcept
{
    if (!converterId)
        return nullptr;
    // Ids are compared by content. Repeated requests get the same converter, not a new one, which
    // is why destroyConverter has nothing to free.
    for (auto& record : gConverters)
        if (record->converterId == converterId)
            return &record->converter;
    return nullptr;
}

const clap_plugin_state_converter_factory_t kFactory = { factoryCount, factoryDescriptor, factoryCreate };

} // namespace

std::string classIdText(const uint8_t b[16])
{
    // 32 digits, 4 dashes and 2 braces make 38 characters, 39 with the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

bool initStateConverters() noexcept
{
    try {
        // Starting from empty keeps a second call from listing the converters twice.
        gConverters.clear();
        const uint32_t count = countDefinitions();
        gConverters.reserve(2 * count);
        for (uint32_t i = 0; i < count; ++i) {
            const ClapDescriptorEntry* entry = descriptorEntry(i);
            // A definition without a descriptor entry gets no converters, so the factory's count
            // can be below twice the number of definitions.
            if (!entry)
                continue;
            gConverters.push_back(createStateConverter(*entry, 0));
            gConverters.push_back(createStateConverter(*entry, 1));
        }
        return true;
    } catch (...) {
        // A half-built list is dropped, so after a failure the factory offers no converters.
        gConverters.clear();
        return false;
    }
}

void clearStateConverters() noexcept { gConverters.clear(); }

const clap_plugin_state_converter_factory_t& stateConverterFactory() noexcept { return kFactory; }

} // namespace KT_CLAP
