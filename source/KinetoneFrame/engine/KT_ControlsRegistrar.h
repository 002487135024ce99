#pragma once
// The process-wide registry of editor control types and of the value-to-text
// converters that controls look up by name. Products add their own types
// through a hook that runs whenever a registry is made; the view layer adds the
// framework's built-in types when an editor opens. One registry serves every
// editor of the process and goes away with the last one. Main thread only.

#include <cstdint>
#include <vector>

class KT_GuiObject;
class KT_ObjectHost;
namespace KT_ValueToString {
class Converter;
}

/** Makes one control for the view manager passed in, with bounds = four floats (x, y, width, height),
    not yet in any tree; null when it cannot. The view layer's creators cast the view manager back. */
using KT_ControlTypeCreator = KT_GuiObject* (*)(void* viewManager, const float* bounds);

/** A control type: as a template it is handed to registerControlType, which keeps its own copy. */
struct KT_ControlTypeRecord {
    char name[32] = {};
    float defaultWidth = 0;
    float defaultHeight = 0;
    /** Bits 0x3f00 choose the label a generated control gets; 0 for none. */
    uint32_t labelFlags = 0;
    KT_ControlTypeCreator creator = nullptr;
    /** The following record in registration order; null at the end. */
    KT_ControlTypeRecord* next = nullptr;
    int32_t instanceSize = 0;
    /** Where the UI editor's "create control" menu lists the type (0 first block ... 6 "UI Editor"). */
    int32_t menuGroup = 0;

    /** A template with the name (cut to 31 characters), size, label flags and creator. [any] */
    static KT_ControlTypeRecord make(const char* name, float width, float height, uint32_t labelFlags,
        KT_ControlTypeCreator creator);
};

class KT_View_ControlsRegistrar {
public:
    /** An empty registry with its own object host of 256 entries. [main] */
    KT_View_ControlsRegistrar();
    /** Frees the records, deletes the converters and the object host. [main] */
    virtual ~KT_View_ControlsRegistrar();
    KT_View_ControlsRegistrar(const KT_View_ControlsRegistrar&) = delete;
    KT_View_ControlsRegistrar& operator=(const KT_View_ControlsRegistrar&) = delete;

    /** Appends a copy of the template with the instance size and menu group; a name already registered
        (exact, case-sensitive) logs a warning and changes nothing. [main] */
    void registerControlType(const KT_ControlTypeRecord& type, int instanceSize, int menuGroup);
    /** The record of exactly that name; null with the warning "WARNING:  NO SUCH CONTROL TYPE INFO KNOWN:
        <name>" when there is none. [main] */
    KT_ControlTypeRecord* findControlTypeInfo(const char* name);
    /** The first record (walk on through next); null when empty. [main] */
    KT_ControlTypeRecord* getFirstControlType() const { return mFirst; }
    int getNumControlTypes() const;
    /** The instance size of the first record with that creator; 0 when none. [main] */
    int getInstanceSize(KT_ControlTypeCreator creator) const;

    /** Takes the converter over unless one of that name is registered: that logs a warning, and the
        converter is deleted (the caller handed it over either way). [main] */
    void registerValueToStringObject(KT_ValueToString::Converter* converter);
    /** The converter of exactly that name; null when none. [main] */
    const KT_ValueToString::Converter* findValueToStringObject(const char* name) const;
    /** The converters in registration order. [main] */
    std::vector<const KT_ValueToString::Converter*> getValueToStringObjects() const;

    KT_ObjectHost* getObjectHost() const { return mObjectHost; }

private:
    KT_ControlTypeRecord* mFirst = nullptr;
    KT_ControlTypeRecord* mLast = nullptr;
    KT_ObjectHost* mObjectHost = nullptr;
    std::vector<KT_ValueToString::Converter*> mConverters;
};

using KT_ControlsRegistrarHook = void (*)(KT_View_ControlsRegistrar* registrar);

/** Remembers the product function that fills every registry made from now on (the last call wins). [main] */
void setControlsRegistrarCreateHook(KT_ControlsRegistrarHook hook);
/** The process-wide registry; the first call after none existed makes it, counts it (logging
    "KT_View_ControlsRegistrar instanceCounter: <n>") and lets the hook fill it. [main] */
KT_View_ControlsRegistrar* getControlsRegistrar();
/** Deletes the process-wide registry; the next getControlsRegistrar makes a new one. [main] */
void destroyControlsRegistrar();
/** How many registries were made in this process. [main] */
int getControlsRegistrarCount();
