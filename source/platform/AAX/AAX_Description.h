#pragma once
// The description interfaces the host library hands a plug-in during
// registration, and a recording implementation of them: the host's view of
// what a plug-in declared, effect by effect and component by component.

#include "AAX.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AAX_IPropertyMap {
public:
    virtual ~AAX_IPropertyMap() = default;
    /** Adds or replaces one property. [main] */
    virtual AAX_Result AddProperty(AAX_EProperty id, AAX_CPropertyValue value) = 0;
    /** The value of a property; false when absent. [main] */
    virtual bool GetProperty(AAX_EProperty id, AAX_CPropertyValue* value) const = 0;
};

class AAX_IComponentDescriptor {
public:
    virtual ~AAX_IComponentDescriptor() = default;
    /** Forgets everything declared so far. [main] */
    virtual AAX_Result Clear() = 0;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* ids, uint32_t count) = 0;
    virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize, AAX_EDataInPortType type) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                                   uint32_t channelMask) = 0;
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t size, uint32_t options) = 0;
    /** A new property map owned by the descriptor; null when none can be made. [main] */
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    /** Registers a native render procedure with its properties. [main] */
    virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties,
                                             void* initProc, void* backgroundProc, AAX_CTypeID* outProcID) = 0;
};

class AAX_IEffectDescriptor {
public:
    virtual ~AAX_IEffectDescriptor() = default;
    /** A new component descriptor owned by the effect; null when none can be made. [main] */
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(uint32_t category) = 0;
    /** Takes a copy of what the component descriptor holds now. [main] */
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddProcPtr(void* proc, AAX_CTypeID procID) = 0;
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddMeterDescription(AAX_CTypeID id, const char* name, AAX_IPropertyMap* properties) = 0;
};

class AAX_ICollection {
public:
    virtual ~AAX_ICollection() = default;
    /** A new effect descriptor owned by the collection; null when none can be made. [main] */
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    /** Adds the effect under its id. [main] */
    virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* effect) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
};

// Recording implementation ------------------------------------------------------------------------------

class AAX_RecordedPropertyMap : public AAX_IPropertyMap {
public:
    AAX_Result AddProperty(AAX_EProperty id, AAX_CPropertyValue value) override;
    bool GetProperty(AAX_EProperty id, AAX_CPropertyValue* value) const override;
    /** The properties in the order they were first added. */
    std::vector<std::pair<int32_t, int32_t>> properties;
};

struct AAX_RecordedField {
    std::string kind; // "audioIn", "audioOut", "bufferLength", "sideChainIn", "meters", "dataInPort", "midiNode", "privateData"
    AAX_CFieldIndex field = -1;
    int32_t a = 0; // packet size, node type, private size, meter count
    uint32_t b = 0; // port type, channel mask, options
    std::string name;
    std::vector<AAX_CTypeID> ids;
};

struct AAX_RecordedProcess {
    AAX_CProcessProc proc = nullptr;
    AAX_RecordedPropertyMap properties;
};

class AAX_RecordedComponent : public AAX_IComponentDescriptor {
public:
    AAX_Result Clear() override;
    AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
    AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
    AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
    AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* ids, uint32_t count) override;
    AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize, AAX_EDataInPortType type) override;
    AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                           uint32_t channelMask) override;
    AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t size, uint32_t options) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties, void* initProc,
                                     void* backgroundProc, AAX_CTypeID* outProcID) override;

    /** The declared field with that index, or null. */
    const AAX_RecordedField* findField(AAX_CFieldIndex field) const;

    std::vector<AAX_RecordedField> fields;
    std::vector<AAX_RecordedProcess> processes;

private:
    std::vector<std::unique_ptr<AAX_RecordedPropertyMap>> mMaps;
};

struct AAX_RecordedMeter {
    AAX_CTypeID id = 0;
    std::string name;
    AAX_RecordedPropertyMap properties;
};

class AAX_RecordedEffect : public AAX_IEffectDescriptor {
public:
    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddName(const char* name) override;
    AAX_Result AddCategory(uint32_t category) override;
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
    AAX_Result AddProcPtr(void* proc, AAX_CTypeID procID) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result AddMeterDescription(AAX_CTypeID id, const char* name, AAX_IPropertyMap* properties) override;

    /** The procedure registered under the id, or null. */
    void* procPtr(AAX_CTypeID procID) const;

    std::vector<std::string> names;
    uint32_t category = 0;
    std::vector<AAX_RecordedComponent> components; // copies taken at AddComponent
    std::map<AAX_CTypeID, void*> procs;
    std::vector<AAX_RecordedMeter> meters;
    bool failNewComponent = false; // a host refusing component descriptors
    bool failNewPropertyMap = false;

private:
    std::vector<std::unique_ptr<AAX_RecordedComponent>> mComponentDescriptors;
    std::vector<std::unique_ptr<AAX_RecordedPropertyMap>> mMaps;
};

class AAX_RecordedCollection : public AAX_ICollection {
public:
    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* effect) override;
    AAX_Result SetManufacturerName(const char* name) override;
    AAX_Result AddPackageName(const char* name) override;
    AAX_Result SetPackageVersion(uint32_t version) override;

    std::vector<std::pair<std::string, AAX_RecordedEffect*>> effects;
    std::string manufacturer;
    std::vector<std::string> packages;
    uint32_t packageVersion = 0;
    int descriptorsMade = 0;

private:
    std::vector<std::unique_ptr<AAX_RecordedEffect>> mDescriptors;
};
