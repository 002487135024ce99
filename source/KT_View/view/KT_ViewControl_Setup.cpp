// The control's side of the setup script: the property records it writes and
// the PROPERTY records it applies; and the base of the control's menus.

#include "KT_Colour.h"
#include "KT_Console.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_NumberText.h"
#include "KT_ValueToString.h"
#include "KT_ViewControl.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <cstring>
#include <memory>

void KT_ViewControl::outputSetup(std::FILE* file)
{
    if (isDisposed())
        KT_STD::consolePrintf("%s OUTPUTTING DESPITE DISPOSEFLAG!!!!\n", getName());
    const char* type = getTypeName();
    if (!type || !*type) {
        KT_STD::consolePrintf("\n# unspecified control %s", getName());
        return;
    }
    if (!file)
        return;
    std::fprintf(file, "\n\nCONTROL type='%s' name='%s'", type, getName());
    std::fprintf(file, " bounds='%s %s %s %s'", KT_STD::DecimalText(getRelativeX(), 2).c_str(),
        KT_STD::DecimalText(getRelativeY(), 2).c_str(), KT_STD::DecimalText(mBounds.w, 2).c_str(),
        KT_STD::DecimalText(mBounds.h, 2).c_str());
    if (const KT_ViewControl* parent = parentControl())
        std::fprintf(file, " parent='%s'", parent->getName());
    std::fprintf(file, " layerMask='%x'", static_cast<unsigned>(mLayerMask));
    for (int i = 0; i < mNumColours; ++i)
        std::fprintf(file, "\nPROPERTY control='%s' name='colours' id='%d' value='%s'", getName(), i,
            mColours[i] ? mColours[i]->getName() : "none");
    for (int i = 0; i < mNumGraphics; ++i)
        std::fprintf(file, "\nPROPERTY control='%s' name='graphics' id='%d' value='%s'", getName(), i,
            mGraphics[i] ? mGraphics[i]->getName() : "none");
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    for (int i = 0; i < mNumPorts && vi; ++i) {
        const KT_ViewControlPort& port = mPorts[i];
        if (!port.parameter)
            continue;
        // The base parameter, not the one an offset switch reaches.
        const KT_parameter* base = vi->getParamInfo(port.parameter->ParamID - port.offset, false);
        if (!base)
            continue;
        const KT_ModuleInfo* module = vi->getModuleInfo(base->moduleIndex);
        std::fprintf(file, "\nPARAMETER control='%s' port='%s' module='%s' parameter='%s'", getName(),
            port.descriptor->name, module ? module->shortNames : "", base->shortName);
        if (port.converter)
            std::fprintf(file, " valuestring='%s'", port.converter->getName().c_str());
    }
}

void KT_ViewControl::outputSetupTree(std::FILE* file)
{
    for (KT_ViewControl* c = this; c; c = c->nextControl()) {
        if (!c->isMutable())
            continue;
        c->outputSetup(file);
        if (KT_ViewControl* child = c->firstChildControl())
            child->outputSetupTree(file);
    }
}

void KT_ViewControl::connectParameter(const char* port, const char* module, const char* parameter,
    const char* valueString)
{
    int index = -1;
    for (int i = 0; i < mNumPorts && index < 0; ++i)
        if (port && std::strcmp(mPorts[i].descriptor->name, port) == 0)
            index = i;
    if (index < 0) {
        debugPrint(KT_LogLevel::warning, "KT_ViewControl::connectParameter wrong port!\n");
        return;
    }
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    KT_parameter* target = vi && module && parameter ? vi->findParameter(module, parameter) : nullptr;
    if (!target) {
        debugPrint("KT_ViewControl::connectParameter no target -> '%s' '%s'!!!\n", module ? module : "",
            parameter ? parameter : "");
        return;
    }
    mPorts[index].converter = valueString && mView ? mView->findValueToStringObject(valueString) : nullptr;
    connectParameterPort(index, target);
}

void KT_ViewControl::outputProperties(std::FILE* file)
{
    if (!file)
        return;
    if (mPrototype)
        std::fprintf(file, "\nPROPERTY control='%s' name='prototype' id='0' value='%s'", getName(),
            mPrototype->getName());
    for (int i = 0; i < mNumListeners; ++i) {
        const KT_ViewControlPort* provider = mListeners[i];
        if (!provider || !provider->owner || !provider->descriptor)
            continue;
        std::fprintf(file, "\nLISTENER control='%s' port='%s' listento='%s' extport='%s'", getName(),
            mListenerDescriptors[i].name, provider->owner->getName(), provider->descriptor->name);
    }
    KT_View_Property::outputProperties(file, this, "PROPERTY", "control", getName(), 0);
}

void KT_ViewControl::outputPropertiesTree(std::FILE* file)
{
    // A control that may not change is left out with its subtree, not with its siblings.
    for (KT_ViewControl* c = this; c; c = c->nextControl()) {
        if (!c->isMutable())
            continue;
        c->outputProperties(file);
        if (KT_ViewControl* child = c->firstChildControl())
            child->outputPropertiesTree(file);
    }
}

void KT_ViewControl::setProperty(const char* name, int id, const char* value)
{
    if (!name)
        return;
    if (std::strcmp(name, "colours") == 0) {
        // The slot index comes from the file: one past the slots is ignored, never written.
        if (id < 0 || id >= mNumColours)
            return;
        setColour(value && std::strcmp(value, "none") != 0 && mView ? mView->findColour(value) : nullptr, id);
        return;
    }
    if (std::strcmp(name, "graphics") == 0) {
        if (id < 0 || id >= mNumGraphics)
            return;
        KT_Graphic* graphic
            = value && std::strcmp(value, "none") != 0 && mView ? mView->findGraphicInTheme(value) : nullptr;
        if (graphic)
            graphic->markUsed(this);
        setGraphic(graphic, id);
        return;
    }
    const std::unique_ptr<KT_View_Property[]> records(new KT_View_Property[KT_View_Property::kTableSize]);
    const int count = getProperties(records.get(), KT_View_Property::kTableSize);
    const char* text = value ? value : "";
    for (int i = 0; i < count; ++i) {
        KT_View_Property& r = records[i];
        if (std::strcmp(r.name, name) != 0 || !r.value)
            continue;
        switch (r.kind) {
        case KT_View_Property::kFloat:
            KT_STD::scanDecimal(text, *static_cast<float*>(r.value));
            continue;
        case KT_View_Property::kInt: {
            auto* target = static_cast<int32_t*>(r.value);
            if (r.itemNames) {
                const int32_t index = KT_View_Property::findEnumIndex(r.itemNames, text);
                *target = index < r.minimum || index > r.maximum ? static_cast<int32_t>(r.defaultValue) : index;
            } else {
                std::sscanf(text, "%d", target);
            }
            propertyChanged(name);
            return;
        }
        case KT_View_Property::kText:
            if (r.capacity > 0) {
                std::strncpy(static_cast<char*>(r.value), text, static_cast<size_t>(r.capacity) - 1);
                static_cast<char*>(r.value)[r.capacity - 1] = 0;
            }
            continue;
        case KT_View_Property::kBool:
            *static_cast<bool*>(r.value) = std::strcmp(text, "YES") == 0;
            propertyChanged(name);
            return;
        default: continue;
        }
    }
    if (isEditModeOn() && std::strcmp(name, "prototype") == 0) {
        const size_t length = value ? std::strlen(value) : 0;
        if (length >= 3) {
            KT_GuiObject* found = mView && mView->getRootControl()
                ? KT_GuiObject::findByName(mView->getRootControl(), value)
                : nullptr;
            if (auto* prototype = dynamic_cast<KT_ViewControl*>(found)) {
                setPrototype(prototype);
                return;
            }
        } else {
            debugPrint(KT_LogLevel::error, "ERROR: Control '%s' Property '%s' has of size %d", getName(), name, static_cast<int>(length));
        }
    }
    propertyChanged(name);
}

void KT_ViewControl::copySettingsTo(KT_ViewControl*) {}

void KT_ViewControl::toggleLock(bool lock)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    for (int port = 0; port < getNumPorts(); ++port) {
        KT_parameter* p = mPorts[port].parameter;
        if (!p) {
            debugPrint("Port %d empty", port);
            continue;
        }
        if (p->kind() == KT_parameter::kKindMeter
            || (p->flags
                & (KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu | KT_parameter::kKeptByPresets))) {
            debugPrint(KT_LogLevel::warning, "CAN NOT LOCK %s", p->longName);
            continue;
        }
        debugPrint("LOCKING %s", p->longName);
        if (vi)
            vi->lockParameter(p, lock);
    }
    invalidate();
}
