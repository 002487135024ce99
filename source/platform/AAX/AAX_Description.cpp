#include "AAX_Description.h"

#include <cstdio>

namespace {
AAX_RecordedField field(const char* kind, AAX_CFieldIndex index, int32_t a = 0, uint32_t b = 0, const char* name = "")
{
    AAX_RecordedField entry;
    entry.kind = kind;
    entry.field = index;
    entry.a = a;
    entry.b = b;
    entry.name = name ? name : "";
    return entry;
}

void (*sAssertionHandler)(const char*, int, const char*) = nullptr;
}

void AAX_ReportAssertion(const char* file, int line, const char* text)
{
    if (sAssertionHandler) sAssertionHandler(file, line, text);
    else std::fprintf(stderr, "AAX assertion failed at %s:%d: %s\n", file ? file : "?", line, text ? text : "");
}

void AAX_SetAssertionHandler(void (*handler)(const char*, int, const char*))
{
    sAssertionHandler = handler;
}

AAX_Result AAX_RecordedPropertyMap::AddProperty(AAX_EProperty id, AAX_CPropertyValue value)
{
    for (auto& entry : properties) {
        if (entry.first == id) {
            entry.second = value;
            return AAX_SUCCESS;
        }
    }
    properties.emplace_back(id, value);
    return AAX_SUCCESS;
}

bool AAX_RecordedPropertyMap::GetProperty(AAX_EProperty id, AAX_CPropertyValue* value) const
{
    for (const auto& entry : properties) {
        if (entry.first == id) {
            if (value) *value = entry.second;
            return true;
        }
    }
    return false;
}

AAX_Result AAX_RecordedComponent::Clear()
{
    fields.clear();
    processes.clear();
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedComponent::AddAudioIn(AAX_CFieldIndex field)
{
    fields.push_back(::field("audioIn", field));
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedComponent::AddAudioOut(AAX_CFieldIndex field)
{
    fields.push_back(::field("audioOut", field));
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedComponent::AddAudioBufferLength(AAX_CFieldIndex field)
{
    fields.push_back(::field("bufferLength", field));
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedComponent::AddSideChainIn(AAX_CFieldIndex field)
{
    fields.push_back(::field("sideChainIn", field));
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedComponent::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* ids, uint32_t count)
{
    if (!ids && count) return AAX_ERROR_NULL_OBJECT;
    AAX_RecordedField entry = ::field("meters", field, int32_t(count));
    entry.ids.assign(ids, ids + count);
    fields.push_back(std::move(entry));
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedComponent::AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize, AAX_EDataInPortType type)
{
    fields.push_back(::field("dataInPort", field, int32_t(packetSize), uint32_t(type)));
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedComponent::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                                              uint32_t channelMask)
{
    fields.push_back(::field("midiNode", field, int32_t(type), channelMask, name));
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedComponent::AddPrivateData(AAX_CFieldIndex field, int32_t size, uint32_t options)
{
    fields.push_back(::field("privateData", field, size, options));
    return AAX_SUCCESS;
}

AAX_IPropertyMap* AAX_RecordedComponent::NewPropertyMap()
{
    mMaps.push_back(std::make_unique<AAX_RecordedPropertyMap>());
    return mMaps.back().get();
}

AAX_Result AAX_RecordedComponent::AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties,
                                                        void*, void*, AAX_CTypeID* outProcID)
{
    if (!proc) return AAX_ERROR_NULL_OBJECT;
    AAX_RecordedProcess entry;
    entry.proc = proc;
    if (auto* recorded = dynamic_cast<AAX_RecordedPropertyMap*>(properties)) entry.properties = *recorded;
    processes.push_back(std::move(entry));
    if (outProcID) *outProcID = AAX_CTypeID(processes.size());
    return AAX_SUCCESS;
}

const AAX_RecordedField* AAX_RecordedComponent::findField(AAX_CFieldIndex field) const
{
    for (const auto& entry : fields) {
        if (entry.field == field) return &entry;
    }
    return nullptr;
}

AAX_IComponentDescriptor* AAX_RecordedEffect::NewComponentDescriptor()
{
    if (failNewComponent) return nullptr;
    mComponentDescriptors.push_back(std::make_unique<AAX_RecordedComponent>());
    return mComponentDescriptors.back().get();
}

AAX_Result AAX_RecordedEffect::AddName(const char* name)
{
    names.emplace_back(name ? name : "");
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedEffect::AddCategory(uint32_t value)
{
    category |= value;
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedEffect::AddComponent(AAX_IComponentDescriptor* component)
{
    auto* recorded = dynamic_cast<AAX_RecordedComponent*>(component);
    if (!recorded) return AAX_ERROR_NULL_OBJECT;
    AAX_RecordedComponent copy;
    copy.fields = recorded->fields;
    copy.processes = recorded->processes;
    components.push_back(std::move(copy));
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedEffect::AddProcPtr(void* proc, AAX_CTypeID procID)
{
    if (!proc) return AAX_ERROR_NULL_OBJECT;
    procs[procID] = proc;
    return AAX_SUCCESS;
}

AAX_IPropertyMap* AAX_RecordedEffect::NewPropertyMap()
{
    if (failNewPropertyMap) return nullptr;
    mMaps.push_back(std::make_unique<AAX_RecordedPropertyMap>());
    return mMaps.back().get();
}

AAX_Result AAX_RecordedEffect::AddMeterDescription(AAX_CTypeID id, const char* name, AAX_IPropertyMap* properties)
{
    AAX_RecordedMeter meter;
    meter.id = id;
    meter.name = name ? name : "";
    if (auto* recorded = dynamic_cast<AAX_RecordedPropertyMap*>(properties)) meter.properties = *recorded;
    meters.push_back(std::move(meter));
    return AAX_SUCCESS;
}

void* AAX_RecordedEffect::procPtr(AAX_CTypeID procID) const
{
    auto found = procs.find(procID);
    return found == procs.end() ? nullptr : found->second;
}

AAX_IEffectDescriptor* AAX_RecordedCollection::NewDescriptor()
{
    ++descriptorsMade;
    mDescriptors.push_back(std::make_unique<AAX_RecordedEffect>());
    return mDescriptors.back().get();
}

AAX_Result AAX_RecordedCollection::AddEffect(const char* effectID, AAX_IEffectDescriptor* effect)
{
    auto* recorded = dynamic_cast<AAX_RecordedEffect*>(effect);
    if (!effectID || !recorded) return AAX_ERROR_NULL_OBJECT;
    effects.emplace_back(effectID, recorded);
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedCollection::SetManufacturerName(const char* name)
{
    manufacturer = name ? name : "";
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedCollection::AddPackageName(const char* name)
{
    packages.emplace_back(name ? name : "");
    return AAX_SUCCESS;
}

AAX_Result AAX_RecordedCollection::SetPackageVersion(uint32_t version)
{
    packageVersion = version;
    return AAX_SUCCESS;
}
