#pragma once
// The keyword manager of the core parameter module: resolves dotted object names
// of the preset script (Delay.Time, Delay@.Time, Module@.Parameter@.min,
// Global.numModules) against the engine's modules and parameters.

#include "KT_PScript.h"

class KT_IScriptParams;

class ParamKeyWords : public KeyWordMan {
public:
    /** A keyword manager over the engine the owner describes; the owner outlives it. [main] */
    explicit ParamKeyWords(KT_IScriptParams& owner);
    ~ParamKeyWords() override;

    /** The accessor of a dotted name ("@" for bracketed indices); null when the name resolves to nothing.
        [reader] */
    KTM_ObjectProperty* findObjectProperty(const char* name) override;
    /** The method object of a dotted name; null when no module offers it. [reader] */
    KT_AudioObjectMethod* findObjectFunction(const char* name) override;
    /** The owner's read position in the preset text. [reader] */
    int getReadPosition() override;
    /** Moves the owner's read position in the preset text. [reader] */
    void setReadPosition(int position) override;
    /** Reads Module.Parameter, Module.Parameter.attribute, Module.id, Modulator.count and the like.
        [reader] False (out unchanged) when the name names nothing readable. */
    bool getObjectValue(const char* name, float* out) override;
    /** Writes Module.Parameter through the checked path. [reader] False when nothing was written (unknown
        name, unwritable kind, a value that is not a finite number). */
    bool setObjectValue(const char* name, float value) override;
    /** Calls Module.Parameter.method of a data parameter. [reader] False when there is no such method. */
    bool callObjectMethod(const char* name, const float* arguments, int count) override;

    /** Splits a dotted name into the segment texts; returns their count, or -1 (logged) for a segment of
        more than 31 characters. [reader] */
    int splitName(const char* name);
    /** Segment k of the last split name. [reader] */
    const char* segment(int k) const { return mSegments[k]; }

    KT_IScriptParams& owner() { return mOwner; }

private:
    struct ModuleList;
    int splitDotted(const char* name);
    ModuleList modulesOf(const char* s0, bool anyModule);
    KTM_ObjectProperty* parameterBySingleName(const ModuleList& modules, const char* s1, int code);
    KTM_ObjectProperty* parameterByTwoNames(const ModuleList& modules, const char* s1, const char* s2, int code,
                                            const char* wholeName);
    KTM_ObjectProperty* makeParameter(const ModuleList& modules, const char* series, int firstCount,
                                      int firstStride, int secondCount, int secondStride, int code);
    int parameterOfSegment(int module, const char* s1, bool* zero);

    KT_IScriptParams& mOwner;
    const char* mSegmentTexts[kSegments]; // the segments as the module hooks take them
};
