#pragma once
// The three message-pack chunks of an NKS sound file and the record that
// gathers them with the plug-in's state: the sound information 'NISI' (name,
// vendor, device type, bank chain, NKS types and modes), the controller
// assignments 'NICA' (pages of eight slots, each naming a parameter) and the
// plug-in identity 'PLID'. A chunk or a record belongs to one thread at a time.

#include "MsgPackChunk.h"

#include <memory>
#include <string>
#include <vector>

class KT_ControllerLayoutPage;

/** Keys of 'NISI'. */
class SoundInfoChunkProperty : public MsgPackKeyValuePairDefinition {
public:
    using MsgPackKeyValuePairDefinition::MsgPackKeyValuePairDefinition;
    void registerValues() override;
    static SoundInfoChunkProperty kAuthor, kName, kComment, kVendor, kDeviceType, kUUID, kUuid, kBankChain, kTypes,
        kModes;
};

/** Keys of one controller slot. */
class ParameterAssignmetChunkProperty : public MsgPackKeyValuePairDefinition {
public:
    using MsgPackKeyValuePairDefinition::MsgPackKeyValuePairDefinition;
    void registerValues() override;
    static ParameterAssignmetChunkProperty kId, kName, kSection, kAutoname, kVflag;
};

/** The key of 'NICA'. */
class ControllerAssignmetChunkProperty : public MsgPackKeyValuePairDefinition {
public:
    using MsgPackKeyValuePairDefinition::MsgPackKeyValuePairDefinition;
    void registerValues() override;
    static ControllerAssignmetChunkProperty kNi8;
};

/** The key of 'PLID': the plug-in's four-character id as an int. */
class PluginInfoChunkProperty : public MsgPackKeyValuePairDefinition {
public:
    using MsgPackKeyValuePairDefinition::MsgPackKeyValuePairDefinition;
    void registerValues() override;
    static PluginInfoChunkProperty kVSTMagic;
};

class SoundInfoChunk : public MsgPackChunk {
public:
    SoundInfoChunk();

    /** Validates first (nothing is written on failure), then the map of the keyed texts and the non-empty
        lists. [any] */
    size_t pack(std::stringstream& stream) override;
    /** Throws ValueNotSetException unless the bank chain's first entry is a non-empty text. [any] */
    bool validateState() override;
    MsgPackChunk* findSubChunk(const std::string&) override { return nullptr; }
    /** "bankchain", "modes" (lists of texts, every element kept) and "types" (lists of one or two texts);
        any other key is logged and refused. [any] */
    bool parseArrayValue(const std::string& keyName, const msgpack::object& value) override;

    /** Appends while the chain holds fewer than 3 entries. [any] */
    void addBankChainEntry(const std::string& text);
    /** Replaces entry index, or appends for any other index up to 2; IndexOutOfBoundsException above. [any] */
    void setBankChainEntry(const std::string& text, int index);
    void addMode(const std::string& text);
    void addType(const std::string& type);
    void addTypeWithSubType(const std::string& type, const std::string& subType);

    std::vector<std::string> bankChain;
    std::vector<std::vector<std::string>> types;
    std::vector<std::string> modes;
};

/** One controller slot; a new one is named "unassigned". */
class ParameterAssignmetChunk : public MsgPackChunk {
public:
    ParameterAssignmetChunk();

    size_t pack(std::stringstream& stream) override;
    bool validateState() override { return true; }
    MsgPackChunk* findSubChunk(const std::string&) override { return nullptr; }
    bool parseArrayValue(const std::string&, const msgpack::object&) override { return true; }
};

class ControllerAssignmentChunk : public MsgPackChunk {
public:
    using Page = std::vector<ParameterAssignmetChunk>;
    static constexpr int kSlotsPerPage = 8;

    ControllerAssignmentChunk();

    /** Validates first, then { "ni8": [pages of eight slot maps] }; a page read from a file with fewer
        slots is padded with "unassigned" ones. [any] */
    size_t pack(std::stringstream& stream) override;
    /** Throws ValueNotSetException "no pages!", a slot's missing name, or NotStandardConformException
        for one section name on neighbouring slots of a page. [any] */
    bool validateState() override;
    MsgPackChunk* findSubChunk(const std::string&) override { return nullptr; }
    /** "ni8": one page per inner array, its first eight maps as slots. [any] */
    bool parseArrayValue(const std::string& keyName, const msgpack::object& value) override;

    /** Appends a page of eight "unassigned" slots. [any] */
    void addPage();
    /** The slot to fill: IndexOutOfBoundsException for a page beyond the pages or an index of 8 or more
        (logged), std::out_of_range for a missing page or slot. [any] */
    ParameterAssignmetChunk& getSlot(int page, int index);

    /** Makes chunk anew from the controller layout: a page per layout page, a slot per layout parameter in
        order (its id, label and the section on the section's first described parameter; "unset" for a
        place without parameter). Throws from getSlot for a page of more than eight parameters. [any] */
    static void fromMapping(ControllerAssignmentChunk& chunk, const std::vector<KT_ControllerLayoutPage>& pages);

    std::vector<Page> pages;
};

class PluginInfoChunk : public MsgPackChunk {
public:
    PluginInfoChunk();

    size_t pack(std::stringstream& stream) override;
    /** Whether "VST.magic" is set. [any] */
    bool validateState() override;
    MsgPackChunk* findSubChunk(const std::string&) override { return nullptr; }
    bool parseArrayValue(const std::string&, const msgpack::object&) override { return false; }
};

/** The contents of one NKS file. */
class NKS_Data {
public:
    NKS_Data();
    virtual ~NKS_Data();
    NKS_Data(const NKS_Data& other);
    NKS_Data& operator=(const NKS_Data& other);
    NKS_Data(NKS_Data&&) noexcept;
    NKS_Data& operator=(NKS_Data&&) noexcept;

    /** The sound information's operations of the same names (they throw as those do). [any] */
    virtual void setSoundInfoString(const MsgPackKeyValuePairDefinition* key, const std::string& text);
    virtual void addBankChainEntry(const std::string& text);
    virtual void setBankChainEntry(const std::string& text, int index);
    virtual void addMode(const std::string& text);
    virtual void addType(const std::string& type);
    virtual void addTypeWithSubType(const std::string& type, const std::string& subType);
    /** Replaces the state by a copy of length bytes (none for 0). [any] */
    virtual void setPluginState(const void* bytes, size_t length);
    /** Replaces the state by length bytes for the caller to fill; returns them. [any] */
    virtual uint8_t* allocatePluginState(size_t length);

    SoundInfoChunk soundInfo;
    ControllerAssignmentChunk controllerAssignments;
    PluginInfoChunk pluginInfo;
    std::unique_ptr<uint8_t[]> pluginState;
    uint64_t pluginStateLength = 0;
};
