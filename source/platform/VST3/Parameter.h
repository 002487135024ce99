#pragma once
// One controller parameter: its description, its normalized value and the
// conversions to plain values and texts, which subclasses replace.
#include "FObject.h"
#include "IEditController.h"
#include "IUnitInfo.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Steinberg::Vst {

class Parameter : public FObject {
public:
    /** An empty description, value 0. */
    Parameter();
    /** The description, value at its default. */
    explicit Parameter(const ParameterInfo& info);
    /** A description from its parts (texts cut to fit), value at its default. */
    Parameter(const TChar* title, ParamID tag, const TChar* units = nullptr, ParamValue defaultValueNormalized = 0.,
        int32 stepCount = 0, int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId,
        const TChar* shortTitle = nullptr);
    ~Parameter() override;

    virtual const ParameterInfo& getInfo() const { return mInfo; }
    virtual ParameterInfo& getInfo() { return mInfo; }
    virtual void setUnitID(UnitID id) { mInfo.unitId = id; }
    virtual UnitID getUnitID() { return mInfo.unitId; }
    ParamValue getNormalized() const { return mValueNormalized; }
    /** Sets the value, clamped to 0..1; answers whether it changed. [main] */
    virtual bool setNormalized(ParamValue v);
    /** Writes the plain value of v with the precision's number of decimals. [main] */
    virtual void toString(ParamValue valueNormalized, String128 string) const;
    /** Reads a number as a plain value; false and v untouched when the text is not one. [main] */
    virtual bool fromString(const TChar* string, ParamValue& valueNormalized) const;
    /** The plain value of a normalized one (here the same). [any] */
    virtual ParamValue toPlain(ParamValue valueNormalized) const;
    /** The normalized value of a plain one (here the same). [any] */
    virtual ParamValue toNormalized(ParamValue plainValue) const;
    virtual int32 getPrecision() const { return mPrecision; }
    virtual void setPrecision(int32 val) { mPrecision = val; }

    VST3_OBJECT(Parameter, FObject)

protected:
    ParameterInfo mInfo;
    ParamValue mValueNormalized = 0.;
    int32 mPrecision = 4;
};

/** The parameters of a controller, by index and by id; it holds one reference to each. */
class ParameterContainer {
public:
    ParameterContainer();
    ~ParameterContainer();
    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;

    /** Adds p, taking over the caller's reference; null, or an id already present, is refused (p released). */
    Parameter* addParameter(Parameter* p);
    /** Adds a Parameter of this description. */
    Parameter* addParameter(const ParameterInfo& info);
    int32 getParameterCount() const { return static_cast<int32>(mParams.size()); }
    /** The parameter at index, or null. */
    Parameter* getParameterByIndex(int32 index) const;
    /** The parameter of id, or null. */
    Parameter* getParameter(ParamID id) const;
    void removeAll();

private:
    std::vector<IPtr<Parameter>> mParams;
    std::unordered_map<ParamID, size_t> mById;
};

} // namespace Steinberg::Vst
