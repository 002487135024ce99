/*
 * Converts parameter values between the host's normalised numbers, the real values the effect uses
 * and display text. A parameter stores only the real value: normalised input passes through its
 * taper on the way in, and reading it normalised runs the taper backwards. Text is made by the
 * display delegate from a real value, so a normalised value goes through the taper first. Each
 * parameter keeps its own clones of both delegates, and the manager owns the parameters and finds
 * them by position or identifier.
 */
#pragma once
// Host parameters: taper delegates (normalised <-> real values), display
// delegates (values <-> text), the typed parameter and the parameter manager.

#include "AAX.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

template <typename T>
class AAX_ITaperDelegate {
public:
    virtual ~AAX_ITaperDelegate() = default;
    // Returns a new object that the caller must own; AAX_CParameter puts it straight into a
    // unique_ptr, which later deletes it through this base class and so needs the virtual
    // destructor.
    virtual AAX_ITaperDelegate* Clone() const = 0;
    virtual T ConstrainRealValue(T value) const = 0;
    virtual T NormalizedToReal(double normalized) const = 0;
    virtual double RealToNormalized(T real) const = 0;
};

/** Linear between min and max; precision rounds real values to a multiple (0: none). */
template <typename T>
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<T> {
public:
    AAX_CLinearTaperDelegate(T minValue, T maxValue, T precision = T(0))
        : mMin(minValue), mMax(maxValue), mPrecision(precision) {}
    AAX_ITaperDelegate<T>* Clone() const override { return new AAX_CLinearTaperDelegate(*this); }
    T ConstrainRealValue(T value) const override
    {
        // Rounding comes before the clamp because it can leave the range: with 0 to 10 and
        // precision 4, the value 10 becomes round(2.5) * 4 = 12 and is clamped back to 10. An end
        // of the range therefore stays reachable even when it is no multiple of the precision.
        if (mPrecision > T(0)) value = T(std::round(double(value) / double(mPrecision)) * double(mPrecision));
        // Ordering the ends here lets a taper run downwards, with min above max; std::clamp needs
        // its lower bound first.
        return std::clamp(value, std::min(mMin, mMax), std::max(mMin, mMax));
    }
    T NormalizedToReal(double normalized) const override
    {
        return ConstrainRealValue(T(double(mMin) + (double(mMax) - double(mMin)) * normalized));
    }
    double RealToNormalized(T real) const override
    {
        // A range of one value would divide by zero below.
        if (mMax == mMin) return 0.0;
        // Works for a downward range too: from 10 to 0, the real value 2.5 gives (2.5 - 10) / (0 -
        // 10) = 0.75.
        return (double(ConstrainRealValue(real)) - double(mMin)) / (double(mMax) - double(mMin));
    }
    T Precision() const { return mPrecision; }

private:
    T mMin, mMax, mPrecision;
};

/** Whole states from min to max. */
template <typename T>
class AAX_CStateTaperDelegate : public AAX_ITaperDelegate<T> {
public:
    AAX_CStateTaperDelegate(T minValue, T maxValue) : mMin(minValue), mMax(maxValue) {}
    AAX_ITaperDelegate<T>* Clone() const override { return new AAX_CStateTaperDelegate(*this); }
    // Unlike the linear taper, the ends are used as given, so min must not exceed max.
    T ConstrainRealValue(T value) const override { return std::clamp(value, mMin, mMax); }
    T NormalizedToReal(double normalized) const override
    {
        // Adding 0.5 before floor picks the nearest state, also below zero, where a plain
        // conversion would cut towards zero. With states 0 to 3, 0.5 gives floor(1.5 + 0.5) = 2,
        // which reads back as 2/3.
        return ConstrainRealValue(T(std::floor(double(mMin) + (double(mMax) - double(mMin)) * normalized + 0.5)));
    }
    double RealToNormalized(T real) const override
    {
        if (mMax == mMin) return 0.0;
        return (double(ConstrainRealValue(real)) - double(mMin)) / (double(mMax) - double(mMin));
    }

private:
    T mMin, mMax;
};

/** Two states: below 0.5 is false. */
template <typename T>
class AAX_CBinaryTaperDelegate : public AAX_ITaperDelegate<T> {
public:
    AAX_ITaperDelegate<T>* Clone() const override { return new AAX_CBinaryTaperDelegate(*this); }
    // Nothing is constrained, so a numeric T may hold a value other than 0 and 1; RealToNormalized
    // maps each nonzero value to 1.0.
    T ConstrainRealValue(T value) const override { return value; }
    T NormalizedToReal(double normalized) const override { return normalized >= 0.5; }
    double RealToNormalized(T real) const override { return real ? 1.0 : 0.0; }
};

template <typename T>
class AAX_IDisplayDelegate {
public:
    virtual ~AAX_IDisplayDelegate() = default;
    virtual AAX_IDisplayDelegate* Clone() const = 0;
    virtual bool ValueToString(T value, AAX_CString* text) const = 0;
    virtual bool ValueToString(T value, int32_t maxChars, AAX_CString* text) const = 0;
    // Both implementations below return false for text they cannot read and then leave *value
    // untouched.
    virtual bool StringToValue(const AAX_CString& text, T* value) const = 0;
};

/** A number with a fixed count of decimals; spacing blanks before the (empty) unit. */
template <typename T>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T> {
public:
    explicit AAX_CNumberDisplayDelegate(int32_t precision = 2, int32_t spacing = 0)
        : mPrecision(precision), mSpacing(spacing) {}
    AAX_IDisplayDelegate<T>* Clone() const override { return new AAX_CNumberDisplayDelegate(*this); }
    bool ValueToString(T value, AAX_CString* text) const override
    {
        char buffer[64];
        // The last conversion pads an empty string to the spacing width, which yields the blanks:
        // precision 1 and spacing 2 turn 3.14159 into "3.1" followed by two blanks. Longer output
        // is cut to fit the buffer.
        std::snprintf(buffer, sizeof buffer, "%.*f%*s", int(mPrecision), double(value), int(mSpacing), "");
        text->Set(buffer);
        return true;
    }
    bool ValueToString(T value, int32_t maxChars, AAX_CString* text) const override
    {
        ValueToString(value, text);
        // A limit of zero or less means no limit. The cut is by characters, without rounding
        // again: "12.50" limited to 3 becomes "12.".
        if (maxChars > 0 && text->Length() > uint32_t(maxChars)) text->Set(text->StdString().substr(0, maxChars).c_str());
        return true;
    }
    bool StringToValue(const AAX_CString& text, T* value) const override
    {
        char* end = nullptr;
        const double read = std::strtod(text.Get(), &end);
        // strtod leaves end at the start when it finds no number. Text after a number is ignored,
        // so "3.5 dB" reads as 3.5.
        if (end == text.Get()) return false;
        *value = T(read);
        return true;
    }

private:
    int32_t mPrecision, mSpacing;
};

/** Two texts, for false and true. */
template <typename T>
class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate<T> {
public:
    AAX_CBinaryDisplayDelegate(const char* falseText, const char* trueText) : mFalse(falseText), mTrue(trueText) {}
    AAX_IDisplayDelegate<T>* Clone() const override { return new AAX_CBinaryDisplayDelegate(*this); }
    bool ValueToString(T value, AAX_CString* text) const override
    {
        text->Set(value ? mTrue.c_str() : mFalse.c_str());
        return true;
    }
    bool ValueToString(T value, int32_t, AAX_CString* text) const override { return ValueToString(value, text); }
    bool StringToValue(const AAX_CString& text, T* value) const override
    {
        // The true text is tried first, so if both texts are equal they read back as true.
        if (text == mTrue.c_str()) *value = T(true);
        else if (text == mFalse.c_str()) *value = T(false);
        else return false;
        return true;
    }

private:
    std::string mFalse, mTrue;
};

/** A host parameter as the effect and the host see it. */
class AAX_IParameter {
public:
    virtual ~AAX_IParameter() = default;
    virtual const AAX_CString& Identifier() const = 0;
    virtual const AAX_CString& Name() const = 0;
    virtual bool Automatable() const = 0;
    virtual void SetNumberOfSteps(uint32_t steps) = 0;
    virtual uint32_t GetNumberOfSteps() const = 0;
    virtual void SetType(AAX_EParameterType type) = 0;
    virtual AAX_EParameterType GetType() const = 0;
    virtual double GetNormalizedValue() const = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    /** Takes a normalised value (the host's update). [main] */
    virtual void UpdateNormalizedValue(double value) = 0;
    virtual bool SetValueWithFloat(float value) = 0;
    virtual bool SetValueWithInt32(int32_t value) = 0;
    virtual bool GetValueAsBool(bool* value) const = 0;
    virtual bool GetValueAsFloat(float* value) const = 0;
    virtual bool GetValueAsInt32(int32_t* value) const = 0;
    /** The display text of the current value. [main] */
    virtual bool GetValueString(int32_t maxChars, AAX_CString* text) const = 0;
    /** The display text of a normalised value. [main] */
    virtual bool GetNormalizedValueString(double normalized, int32_t maxChars, AAX_CString* text) const = 0;
};

/** A typed parameter owning clones of its delegates. */
template <typename T>
class AAX_CParameter : public AAX_IParameter {
public:
    // The delegates are cloned, so the caller may pass temporaries. The default is constrained
    // like any other value: 12 on a linear taper from 0 to 10 is stored as 10.
    AAX_CParameter(const char* identifier, const AAX_CString& name, T defaultValue,
                   const AAX_ITaperDelegate<T>& taper, const AAX_IDisplayDelegate<T>& display, bool automatable)
        : mID(identifier), mName(name), mTaper(taper.Clone()), mDisplay(display.Clone()),
          mDefault(mTaper->ConstrainRealValue(defaultValue)), mValue(mDefault), mAutomatable(automatable) {}

    const AAX_CString& Identifier() const override { return mID; }
    const AAX_CString& Name() const override { return mName; }
    bool Automatable() const override { return mAutomatable; }
    void SetNumberOfSteps(uint32_t steps) override { mSteps = steps; }
    uint32_t GetNumberOfSteps() const override { return mSteps; }
    void SetType(AAX_EParameterType type) override { mType = type; }
    AAX_EParameterType GetType() const override { return mType; }
    double GetNormalizedValue() const override { return mTaper->RealToNormalized(mValue); }
    double GetNormalizedDefaultValue() const override { return mTaper->RealToNormalized(mDefault); }
    // The host may read back a different number than it sent: on a linear taper from 0 to 10 with
    // precision 0.5, 0.33 becomes 3.3, is rounded to 3.5 and reads back as 0.35.
    void UpdateNormalizedValue(double value) override { mValue = mTaper->NormalizedToReal(value); }
    bool SetValueWithFloat(float value) override
    {
        mValue = mTaper->ConstrainRealValue(T(value));
        return true;
    }
    bool SetValueWithInt32(int32_t value) override
    {
        mValue = mTaper->ConstrainRealValue(T(value));
        return true;
    }
    // Tests the real value against zero, not the normalised one against 0.5, so a range from 1 to
    // 2 reads as true throughout.
    bool GetValueAsBool(bool* value) const override
    {
        *value = mValue != T(0);
        return true;
    }
    bool GetValueAsFloat(float* value) const override
    {
        *value = float(mValue);
        return true;
    }
    // The conversion drops the fraction: 2.9 gives 2 and -1.7 gives -1.
    bool GetValueAsInt32(int32_t* value) const override
    {
        *value = int32_t(mValue);
        return true;
    }
    bool GetValueString(int32_t maxChars, AAX_CString* text) const override
    {
        return mDisplay->ValueToString(mValue, maxChars, text);
    }
    bool GetNormalizedValueString(double normalized, int32_t maxChars, AAX_CString* text) const override
    {
        // Formats any position without touching the stored value.
        return mDisplay->ValueToString(mTaper->NormalizedToReal(normalized), maxChars, text);
    }
    T GetValue() const { return mValue; }
    T GetDefaultValue() const { return mDefault; }
    const AAX_ITaperDelegate<T>& Taper() const { return *mTaper; }
    const AAX_IDisplayDelegate<T>& Display() const { return *mDisplay; }

private:
    AAX_CString mID, mName;
    // Must stay declared before mDefault: members are initialised in declaration order, and the
    // default is constrained through this taper.
    std::unique_ptr<AAX_ITaperDelegate<T>> mTaper;
    std::unique_ptr<AAX_IDisplayDelegate<T>> mDisplay;
    T mDefault, mValue;
    bool mAutomatable;
    // Only stored and handed back; rounding to steps is done by the taper, not by this count.
    uint32_t mSteps = 128;
    AAX_EParameterType mType = AAX_eParameterType_Continuous;
};

/** The instance's parameters, in the order they were added; owns them. */
class AAX_CParameterManager {
public:
    /** Takes ownership; a null parameter is ignored. [main] */
    void AddParameter(AAX_IParameter* parameter)
    {
        // The manager will delete the parameter, so it must come from new and be added only once.
        // Identifiers are not checked for duplicates.
        if (parameter) mParameters.emplace_back(parameter);
    }
    int32_t NumParameters() const { return int32_t(mParameters.size()); }
    /** The parameter at that position, or null. [any] */
    AAX_IParameter* GetParameter(int32_t index) const
    {
        // The sign is tested before the conversion to size_t, which would turn a negative index
        // into a huge one.
        return index >= 0 && index < NumParameters() ? mParameters[size_t(index)].get() : nullptr;
    }
    /** The parameter with that identifier, or null. [any] */
    AAX_IParameter* GetParameterByID(AAX_CParamID identifier) const
    {
        if (!identifier) return nullptr;
        for (const auto& parameter : mParameters) {
            // With duplicate identifiers the one added first is returned.
            if (parameter->Identifier() == identifier) return parameter.get();
        }
        return nullptr;
    }
    // Destroys the parameters, so pointers obtained from the getters above dangle afterwards.
    void RemoveAllParameters() { mParameters.clear(); }

private:
    std::vector<std::unique_ptr<AAX_IParameter>> mParameters;
};
