#pragma once
// The host wrapper's ear for meter changes: the core parameter module calls it
// from the audio thread when a polled meter value has changed.

class KT_ParameterChangeListener {
public:
    virtual ~KT_ParameterChangeListener() = default;
    /** A meter parameter changed to value. [audio] Must not allocate or block. */
    virtual void parameterChanged(int index, float value) = 0;
};
