#pragma once
// One engine parameter as a VST 3 parameter object: its host description and
// the conversions between normalized and plain values and texts. Cheap enough
// to build on the stack for a single conversion (the audio thread does so).

#include "KT_parameter.h"
#include "Parameter.h"

class YzoParameter : public Steinberg::Vst::Parameter {
public:
    /** The description of record: id (automation id when automatable, else 100000 + engine index), steps,
        flags, unit (module + 1), default, titles; value at the default. [any] */
    explicit YzoParameter(const KT_parameter& record);

    /** minValue + range × v; a stepped parameter takes whole steps (logging a range that differs from its
        step count). [any] */
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
    /** (p - min) / range clamped to 0..1; 0 when the range is empty. [any] */
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;
    /** "%.2f" of the plain value. [main] */
    void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
    /** Reads a number as a plain value; false and v untouched when the text is not one. [main] */
    bool fromString(const Steinberg::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const override;
    /** Whether the description carries the can-automate flag. [any] */
    bool isAutomatable() const { return (mInfo.flags & Steinberg::Vst::ParameterInfo::kCanAutomate) != 0; }

    const KT_parameter& record() const { return mRecord; }

    /** The normalized form of a plain value of record (shared with the engine-side conversions). [any] */
    static double normalize(const KT_parameter& record, double plain);
    /** The plain value of a normalized one for record, without whole steps. [any] */
    static double denormalize(const KT_parameter& record, double normalized);

private:
    KT_parameter mRecord;
};
