#pragma once
// The process-wide list of editor control types. Products add their own types
// through a hook that runs when the list is first made; the editor looks types
// up by name when it builds a skin.

#include <memory>
#include <string>
#include <vector>

class KT_GuiObject;

/** A control type as a product declares it: name, default size and creation function. */
struct KT_ControlTypeRecord {
    const char* name = "";
    int defaultWidth = 0;
    int defaultHeight = 0;
    /** Builds one control for the view manager passed in; null when it cannot. */
    KT_GuiObject* (*create)(void* viewManager) = nullptr;
};

class KT_View_ControlsRegistrar {
public:
    struct Entry {
        std::string name;
        int defaultWidth;
        int defaultHeight;
        KT_GuiObject* (*create)(void* viewManager);
        int instanceSize;
        int flag;
    };

    /** Adds a control type; a name already registered logs a warning and changes nothing. [main] */
    void registerControlType(const KT_ControlTypeRecord& type, int instanceSize, int flag);
    /** The entry of that name, or null. [main] */
    const Entry* findControlType(const char* name) const;
    int getNumControlTypes() const { return int(mEntries.size()); }

private:
    std::vector<Entry> mEntries;
};

using KT_ControlsRegistrarHook = void (*)(KT_View_ControlsRegistrar* registrar);

/** Remembers the product function that fills the registrar when it is first made (the last call wins).
    [main] */
void setControlsRegistrarCreateHook(KT_ControlsRegistrarHook hook);
/** The process-wide registrar, made on first use, when the hook (if any) fills it. [main] */
KT_View_ControlsRegistrar* getControlsRegistrar();
