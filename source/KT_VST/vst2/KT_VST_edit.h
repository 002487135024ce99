#pragma once
// The product's VST 2 effect class, the instance factory and the body of the
// module's VST 2 entry points.

#include "KT_VST_base.h"

class KT_VST_Edit : public KT_VST_base {
public:
    /** See KT_VST_base. [main] */
    explicit KT_VST_Edit(audioMasterCallback audioMaster);
    ~KT_VST_Edit() override;
};

/** A new effect for the host; throws what construction throws. [main] */
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

/** The entry points' body: null for a missing host callback, for a host that answers the version query
    with 0 (before VST 2), and when the effect cannot be built; else the new effect's record. [main] Never
    throws. */
AEffect* KT_VST_pluginMain(audioMasterCallback audioMaster) noexcept;
