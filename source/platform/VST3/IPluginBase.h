#pragma once
// The common start of component and controller: initialise with the host's
// context, terminate before release.
#include "FUnknown.h"

namespace Steinberg {

class IPluginBase : public FUnknown {
public:
    /** Called once after creation with the host's context (its IHostApplication and more by queryInterface).
        On failure the host releases the object without calling terminate. [main] */
    virtual tresult initialize(FUnknown* context) = 0;
    /** Called once before the last release. [main] */
    virtual tresult terminate() = 0;

    VST3_DECLARE_IID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

} // namespace Steinberg
