#pragma once
// What the effect parameters call on the registered in-process editor: the
// editor's view interface implements it and registers itself through the
// k_ViewInterface custom data.

class KT_AAX_ViewLink {
public:
    virtual ~KT_AAX_ViewLink() = default;
    /** An engine parameter without a host parameter changed: update its controls. [the caller's thread] */
    virtual void extern_setParameter(int index, float value, bool published) = 0;
    /** All values changed (a preset or program was loaded). [the caller's thread] */
    virtual void presentPresetChanged() = 0;
};
