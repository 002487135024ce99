/*
 * Defines the key sets and chunk classes for sound info, controller assignments and plug-in info,
 * and the NKS_Data record that holds one of each beside the raw plug-in state. The keys are built
 * and registered while the program starts, and the chunks then use them by address. Single values
 * go through the base class, while the text lists and controller pages live in members that the
 * chunks parse, check and write themselves. Sound info and controller chunks validate before they
 * write, so invalid contents throw with nothing appended. fromMapping builds the controller pages
 * from a layout.
 */
#include "NKS_Chunks.h"

#include "KT_ControllerLayoutPage.h"
#include "KT_Log.h"
#include "KT_parameter.h"

#include <fmt/format.h>
#include <msgpack.hpp>

#include <cstring>
#include <stdexcept>

using Key = MsgPackKeyValuePairDefinition;

SoundInfoChunkProperty SoundInfoChunkProperty::kAuthor(Key::kString, "author", false);
SoundInfoChunkProperty SoundInfoChunkProperty::kName(Key::kString, "name", true);
SoundInfoChunkProperty SoundInfoChunkProperty::kComment(Key::kString, "comment", false);
SoundInfoChunkProperty SoundInfoChunkProperty::kVendor(Key::kString, "vendor", true);
SoundInfoChunkProperty SoundInfoChunkProperty::kDeviceType(Key::kString, "deviceType", true);
SoundInfoChunkProperty SoundInfoChunkProperty::kUUID(Key::kString, "UUID", false);
// Names are compared exactly, so "uuid" and "UUID" are two keys with separate values.
SoundInfoChunkProperty SoundInfoChunkProperty::kUuid(Key::kString, "uuid", false);
// doValidateState passes over array keys, so the requirement is enforced by validateState looking
// at bankChain.
SoundInfoChunkProperty SoundInfoChunkProperty::kBankChain(Key::kArray, "bankchain", true);
SoundInfoChunkProperty SoundInfoChunkProperty::kTypes(Key::kArray, "types", false);
SoundInfoChunkProperty SoundInfoChunkProperty::kModes(Key::kArray, "modes", false);

// Not required, because a slot without a parameter has no id.
ParameterAssignmetChunkProperty ParameterAssignmetChunkProperty::kId(Key::kInt, "id", false);
ParameterAssignmetChunkProperty ParameterAssignmetChunkProperty::kName(Key::kString, "name", true);
ParameterAssignmetChunkProperty ParameterAssignmetChunkProperty::kSection(Key::kString, "section", false);
ParameterAssignmetChunkProperty ParameterAssignmetChunkProperty::kAutoname(Key::kBool, "autoname", false);
ParameterAssignmetChunkProperty ParameterAssignmetChunkProperty::kVflag(Key::kBool, "vflag", false);

ControllerAssignmetChunkProperty ControllerAssignmetChunkProperty::kNi8(Key::kArray, "ni8", true);

PluginInfoChunkProperty PluginInfoChunkProperty::kVSTMagic(Key::kInt, "VST.magic", false);

// A key defined above but left out of this list is not part of the set: storing under it throws,
// and parseMap logs its name and skips it.
void SoundInfoChunkProperty::registerValues()
{
    for (SoundInfoChunkProperty* key :
         { &kAuthor, &kName, &kComment, &kVendor, &kDeviceType, &kUUID, &kUuid, &kBankChain, &kTypes, &kModes })
        addValue(key);
}

void ParameterAssignmetChunkProperty::registerValues()
{
    for (ParameterAssignmetChunkProperty* key : { &kId, &kName, &kSection, &kAutoname, &kVflag })
        addValue(key);
}

void ControllerAssignmetChunkProperty::registerValues()
{
    addValue(&kNi8);
}

void PluginInfoChunkProperty::registerValues()
{
    addValue(&kVSTMagic);
}

namespace {

// The key sets are filled here, while the program starts, so no two threads ever fill one at once. Each
// chunk class uses the first key of its set as the handle of the set.
const bool kKeySetsRegistered = [] {
    // Objects at namespace scope in one source file are initialized in the order of their
    // definitions, so the keys above are already built when this runs. Moving this block above
    // them would register unbuilt objects.
    SoundInfoChunkProperty::kAuthor.findByName(nullptr);
    ParameterAssignmetChunkProperty::kId.findByName(nullptr);
    ControllerAssignmetChunkProperty::kNi8.findByName(nullptr);
    PluginInfoChunkProperty::kVSTMagic.findByName(nullptr);
    return true;
}();

std::vector<std::string> textList(const msgpack::object& value)
{
    return value.as<std::vector<std::string>>(); // str or bin elements, else the library's type error
}

// A non-empty list of texts under its key.
void packTextList(std::stringstream& stream, const char* key, const std::vector<std::string>& list)
{
    // An empty list writes not even its key, so the map header must leave it out of the count as
    // well.
    if (list.empty())
        return;
    MsgPackWrite::string(stream, key);
    MsgPackWrite::arrayHeader(stream, uint32_t(list.size()));
    for (const std::string& entry : list)
        MsgPackWrite::string(stream, entry);
}

} // namespace

// ---- 'NISI'

SoundInfoChunk::SoundInfoChunk()
    : MsgPackChunk(&SoundInfoChunkProperty::kAuthor)
{
}

size_t SoundInfoChunk::pack(std::stringstream& stream)
{
    // Validation comes before the first byte, so a throw leaves the stream unchanged.
    doValidateState();
    const std::streampos before = stream.tellp();
    // The header goes out before the entries, so the count must match what follows. With name,
    // vendor and deviceType stored, bankChain and types filled and modes empty, it is 3 + 2 = 5.
    const uint32_t lists = uint32_t(!bankChain.empty()) + uint32_t(!types.empty()) + uint32_t(!modes.empty());
    MsgPackWrite::mapHeader(stream, uint32_t(values.size()) + lists);
    packValues(stream);
    packTextList(stream, "bankchain", bankChain);
    if (!types.empty()) {
        MsgPackWrite::string(stream, "types");
        MsgPackWrite::arrayHeader(stream, uint32_t(types.size()));
        for (const std::vector<std::string>& type : types) {
            // Each type is an array of its own: one element from addType, two from
            // addTypeWithSubType.
            MsgPackWrite::arrayHeader(stream, uint32_t(type.size()));
            for (const std::string& part : type)
                MsgPackWrite::string(stream, part);
        }
    }
    packTextList(stream, "modes", modes);
    return MsgPackWrite::grownBy(stream, before);
}

// Only the first bank chain entry has to hold text; later ones may be empty.
bool SoundInfoChunk::validateState()
{
    if (bankChain.empty() || bankChain.front().empty())
        throw ValueNotSetException("bankChain has to have at least one entry\n");
    return true;
}

// Entries go behind those the chunk already holds, so start from a fresh chunk to get the contents
// of one map alone.
bool SoundInfoChunk::parseArrayValue(const std::string& keyName, const msgpack::object& value)
{
    if (keyName == "bankchain") {
        for (std::string& entry : textList(value))
            bankChain.push_back(std::move(entry));
    } else if (keyName == "modes") {
        for (std::string& entry : textList(value))
            modes.push_back(std::move(entry));
    } else if (keyName == "types") {
        if (value.type != msgpack::type::ARRAY)
            throw msgpack::type_error();
        for (uint32_t i = 0; i < value.via.array.size; ++i) {
            const msgpack::object& inner = value.via.array.ptr[i];
            if (inner.type != msgpack::type::ARRAY)
                throw msgpack::type_error();
            std::vector<std::string> type;
            // Only a type and its subtype are kept: an inner array of three texts yields the first
            // two.
            for (uint32_t j = 0; j < inner.via.array.size && j < 2; ++j)
                type.push_back(inner.via.array.ptr[j].as<std::string>());
            types.push_back(std::move(type));
        }
    } else {
        // An array under a key declared as text also ends up here. parseMap carries on with the
        // next key after the false.
        debugPrint(KT_LogLevel::error, "Error: unexpected array, key %s", keyName.c_str());
        return false;
    }
    return true;
}

// The chain takes up to three entries this way; a further one is dropped without an error.
void SoundInfoChunk::addBankChainEntry(const std::string& text)
{
    if (bankChain.size() < 3)
        bankChain.push_back(text);
}

// Replaces an existing entry, otherwise appends. The text need not land at index: with one entry
// stored, index 2 puts it at position 1.
void SoundInfoChunk::setBankChainEntry(const std::string& text, int index)
{
    if (index > 2)
        throw IndexOutOfBoundsException("max index is 2");
    if (index >= 0 && size_t(index) < bankChain.size())
        bankChain[size_t(index)] = text;
    else
        bankChain.push_back(text);
}

void SoundInfoChunk::addMode(const std::string& text)
{
    modes.push_back(text);
}

void SoundInfoChunk::addType(const std::string& type)
{
    types.push_back({ type });
}

void SoundInfoChunk::addTypeWithSubType(const std::string& type, const std::string& subType)
{
    types.push_back({ type, subType });
}

// ---- controller slots and 'NICA'

ParameterAssignmetChunk::ParameterAssignmetChunk()
    : MsgPackChunk(&ParameterAssignmetChunkProperty::kId)
{
    // Gives each new slot the one key its set requires, so untouched slots pass validation. A slot
    // read from a map without a name keeps this one.
    setStringValue(&ParameterAssignmetChunkProperty::kName, "unassigned");
}

// Does no check of its own; the controller chunk validates each of its slots before packing them.
size_t ParameterAssignmetChunk::pack(std::stringstream& stream)
{
    const std::streampos before = stream.tellp();
    MsgPackWrite::mapHeader(stream, uint32_t(values.size()));
    packValues(stream);
    return MsgPackWrite::grownBy(stream, before);
}

ControllerAssignmentChunk::ControllerAssignmentChunk()
    : MsgPackChunk(&ControllerAssignmetChunkProperty::kNi8)
{
}

size_t ControllerAssignmentChunk::pack(std::stringstream& stream)
{
    doValidateState();
    const std::streampos before = stream.tellp();
    if (!pages.empty()) {
        MsgPackWrite::mapHeader(stream, 1);
        MsgPackWrite::string(stream, "ni8");
        MsgPackWrite::arrayHeader(stream, uint32_t(pages.size()));
        for (Page& page : pages) {
            MsgPackWrite::arrayHeader(stream, kSlotsPerPage);
            for (ParameterAssignmetChunk& slot : page)
                slot.pack(stream);
            // A page read from a file may hold fewer slots; the header promises eight maps.
            for (size_t i = page.size(); i < size_t(kSlotsPerPage); ++i)
                ParameterAssignmetChunk().pack(stream);
        }
    }
    return MsgPackWrite::grownBy(stream, before);
}

bool ControllerAssignmentChunk::validateState()
{
    if (pages.empty())
        throw ValueNotSetException("no pages!");
    for (Page& page : pages) {
        // Starts empty on each page, so a page may open with the section name the previous one
        // ended with.
        std::string section;
        for (ParameterAssignmetChunk& slot : page) {
            slot.doValidateState();
            // A slot without a section is skipped and leaves the remembered name in place. So "A",
            // none, "A" throws, while "A", "B", "A" passes.
            const Value* value = slot.findValue(&ParameterAssignmetChunkProperty::kSection);
            if (!value)
                continue;
            if (!section.empty() && section == value->stringValue) {
                std::string message = fmt::format("Two controllers with same section name \"{}\" next to each "
                                                  "other, on the same page. NI really doesn't like that.. Death by "
                                                  "snu snu!!",
                                                  section);
                // A long section name could make the message any length, so it is cut to 255
                // bytes.
                if (message.size() > 255)
                    message.resize(255);
                throw NotStandardConformException(message);
            }
            section = value->stringValue;
        }
    }
    return true;
}

bool ControllerAssignmentChunk::parseArrayValue(const std::string& keyName, const msgpack::object& value)
{
    if (keyName != "ni8")
        return true;
    if (value.type != msgpack::type::ARRAY)
        throw msgpack::type_error();
    for (uint32_t i = 0; i < value.via.array.size; ++i) {
        const msgpack::object& inner = value.via.array.ptr[i];
        if (inner.type != msgpack::type::ARRAY)
            throw msgpack::type_error();
        // The page is added before its slots are read, so an empty inner array still counts as a
        // page.
        pages.emplace_back();
        // Slots past the eighth are ignored. A shorter page stays short in memory and is filled up
        // only by pack.
        for (uint32_t j = 0; j < inner.via.array.size && j < uint32_t(kSlotsPerPage); ++j) {
            ParameterAssignmetChunk slot;
            // An element that is not a map throws the library's type error here.
            slot.parseMap(inner.via.array.ptr[j]);
            pages.back().push_back(std::move(slot));
        }
    }
    return true;
}

// Creates all eight slots at once, each named "unassigned", so getSlot can reach them and the page
// is valid before any is filled.
void ControllerAssignmentChunk::addPage()
{
    pages.emplace_back(size_t(kSlotsPerPage));
}

// Fails with two unrelated exception types. A page outside the existing ones or an index of 8 or
// more throws IndexOutOfBoundsException; a negative index, a chunk without pages or a slot missing
// from a short page throws std::out_of_range. With two pages, page 2 gives the first, and page 0
// with index -1 the second.
ParameterAssignmetChunk& ControllerAssignmentChunk::getSlot(int page, int index)
{
    if (!pages.empty() && (page < 0 || size_t(page) >= pages.size()))
        throw IndexOutOfBoundsException(
            fmt::format("Error: index {} out of bounds, only {} pages exist", page, pages.size()));
    if (index >= kSlotsPerPage) {
        debugPrint(KT_LogLevel::warning, "Too many param on page %d, param %d", page, index);
        throw IndexOutOfBoundsException(fmt::format("Error: index {} out of bounds, only 8 params exist", index));
    }
    if (pages.empty() || index < 0 || size_t(index) >= pages[size_t(page)].size())
        throw std::out_of_range("ControllerAssignmentChunk::getSlot");
    return pages[size_t(page)][size_t(index)];
}

void ControllerAssignmentChunk::fromMapping(ControllerAssignmentChunk& chunk,
                                            const std::vector<KT_ControllerLayoutPage>& layout)
{
    // Drops pages from an earlier mapping, since addPage only appends. An empty layout leaves no
    // pages, and pack then throws.
    chunk = ControllerAssignmentChunk();
    int pageNumber = 0;
    for (const KT_ControllerLayoutPage& page : layout) {
        chunk.addPage();
        // Counts across the sections of a page, so they lie one behind the other: after a section
        // of three parameters the next starts at slot 3. A ninth parameter makes getSlot throw,
        // and the pages built so far stay in chunk.
        int counter = 0;
        for (const KT_ControllerLayoutPageSection& section : page.getSections()) {
            // The section name goes only to the section's first slot that has a parameter.
            // Repeating it on the next slot would make validateState throw. If the first slot is
            // empty, the second carries the name.
            bool sectionPending = true;
            for (const KT_ControllerLayoutParameter& parameter : section.getParameters()) {
                ParameterAssignmetChunk& slot = chunk.getSlot(pageNumber, counter);
                if (const KT_parameter* info = parameter.getParamInfo()) {
                    slot.setIntValue(&ParameterAssignmetChunkProperty::kId, info->publishedIndex);
                    slot.setStringValue(&ParameterAssignmetChunkProperty::kName, parameter.getLabel());
                    if (sectionPending) {
                        slot.setStringValue(&ParameterAssignmetChunkProperty::kSection, section.getName());
                        sectionPending = false;
                    }
                    debugPrint("added %s to section %s on page %s", parameter.getLabel().c_str(),
                               section.getName().c_str(), page.getName().c_str());
                } else {
                    // An empty place still uses up a slot, so later parameters keep their
                    // positions. "unset" marks such a place, "unassigned" one the layout did not
                    // reach.
                    slot.setStringValue(&ParameterAssignmetChunkProperty::kName, "unset");
                    debugPrint("added empty controller slot section %s on page %s", section.getName().c_str(),
                               page.getName().c_str());
                }
                slot.setBoolValue(&ParameterAssignmetChunkProperty::kAutoname, false);
                slot.setBoolValue(&ParameterAssignmetChunkProperty::kVflag, false);
                ++counter;
            }
        }
        ++pageNumber;
    }
}

// ---- 'PLID'

PluginInfoChunk::PluginInfoChunk()
    : MsgPackChunk(&PluginInfoChunkProperty::kVSTMagic)
{
}

// Writes without validating: with no value stored the result is an empty map, the single byte
// 0x80.
size_t PluginInfoChunk::pack(std::stringstream& stream)
{
    const std::streampos before = stream.tellp();
    MsgPackWrite::mapHeader(stream, uint32_t(values.size()));
    packValues(stream);
    return MsgPackWrite::grownBy(stream, before);
}

// The key is not declared as required, so its absence shows as a false result from unpack and
// doValidateState, not as an exception.
bool PluginInfoChunk::validateState()
{
    return findValue(&PluginInfoChunkProperty::kVSTMagic) != nullptr;
}

// ---- the record

NKS_Data::NKS_Data() = default;
NKS_Data::~NKS_Data() = default;
NKS_Data::NKS_Data(NKS_Data&&) noexcept = default;
NKS_Data& NKS_Data::operator=(NKS_Data&&) noexcept = default;

NKS_Data::NKS_Data(const NKS_Data& other)
    : soundInfo(other.soundInfo)
    , controllerAssignments(other.controllerAssignments)
    , pluginInfo(other.pluginInfo)
{
    // The state block has a single owner and cannot be shared, so the copy gets its own bytes.
    setPluginState(other.pluginState.get(), size_t(other.pluginStateLength));
}

NKS_Data& NKS_Data::operator=(const NKS_Data& other)
{
    if (this != &other) {
        // The copy is finished before this record changes, so if allocating it throws, the old
        // contents remain.
        NKS_Data copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Only keys of the sound info set that hold text are accepted; others throw ValueTypeException.
void NKS_Data::setSoundInfoString(const MsgPackKeyValuePairDefinition* key, const std::string& text)
{
    soundInfo.setStringValue(key, text);
}

void NKS_Data::addBankChainEntry(const std::string& text)
{
    soundInfo.addBankChainEntry(text);
}

void NKS_Data::setBankChainEntry(const std::string& text, int index)
{
    soundInfo.setBankChainEntry(text, index);
}

void NKS_Data::addMode(const std::string& text)
{
    soundInfo.addMode(text);
}

void NKS_Data::addType(const std::string& type)
{
    soundInfo.addType(type);
}

void NKS_Data::addTypeWithSubType(const std::string& type, const std::string& subType)
{
    soundInfo.addTypeWithSubType(type, subType);
}

// bytes must not point into this record's own state, because that block is freed before the copy.
// With length 0 it is not read and may be null.
void NKS_Data::setPluginState(const void* bytes, size_t length)
{
    uint8_t* target = allocatePluginState(length);
    if (length > 0)
        std::memcpy(target, bytes, length);
}

// Returns uninitialized memory that the caller must fill completely, or null for length 0. The
// record keeps ownership, and the pointer ends with the next call.
uint8_t* NKS_Data::allocatePluginState(size_t length)
{
    // Freeing first avoids holding two large blocks at once. Length and pointer are cleared
    // together, so if the allocation throws, the record is left with a consistent empty state.
    pluginState.reset();
    pluginStateLength = 0;
    if (length > 0)
        pluginState = std::make_unique_for_overwrite<uint8_t[]>(length);
    pluginStateLength = length;
    return pluginState.get();
}
