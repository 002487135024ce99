#pragma once
// The audio preferences as closed sets of named values. Each preference is a
// class; each of its values is a singleton member object carrying the name
// stored in the preference file and an integer the engine uses. A preference's
// current value is a pointer to one member; members live until program exit
// at fixed addresses, so a member may be compared by identity (the engine
// tests the base-latency preference against BaseLatency::yes() that way).

#include "SmartEnum.h"

#include <memory>
#include <string>
#include <vector>

class AudioPrefEnum : public SmartEnum {
public:
    struct MemberSpec {
        std::string name;
        int value;
    };

    AudioPrefEnum(const std::string& name, int value);
    ~AudioPrefEnum() override;
    AudioPrefEnum(const AudioPrefEnum&) = default;
    AudioPrefEnum& operator=(const AudioPrefEnum&) = default;

    /** The sibling named exactly name (case-sensitive), or none. [any] */
    AudioPrefEnum* findByName(const char* name) override;

    /** The preference's key text, as in the preference file and the engine's preference messages. [any] */
    virtual std::string getPreferenceName() const = 0;

    /** The engine property the preference drives (1 base latency buffer, 4 MIDI controller smoothing), or -1. [any] */
    virtual int getEnginePropertyId() const = 0;

    /** The member's integer. */
    int value;

protected:
    /** Makes one member per spec, each already holding the whole list as its siblings. */
    template <class T>
    static std::vector<std::unique_ptr<T>> makeMembers(const std::vector<MemberSpec>& specs)
    {
        std::vector<std::unique_ptr<T>> list;
        for (const MemberSpec& spec : specs)
            list.push_back(std::unique_ptr<T>(new T(spec.name, spec.value)));
        for (auto& member : list) {
            for (auto& sibling : list)
                member->addValue(sibling.get());
            member->mFilled = true;
        }
        return list;
    }
};

/** What every preference class shares; Derived gives kKey, kEngineProperty and members(). */
template <class Derived>
class AudioPrefEnumOf : public AudioPrefEnum {
public:
    using AudioPrefEnum::AudioPrefEnum;

    void registerValues() override
    {
        for (auto& member : Derived::members())
            addValue(member.get());
    }
    std::string getPreferenceName() const override { return Derived::kKey; }
    int getEnginePropertyId() const override { return Derived::kEngineProperty; }

    /** The member at registration index (0 first). [any] Throws std::out_of_range beyond the last. */
    static Derived& member(size_t index) { return *Derived::members().at(index); }

    /** The member named exactly name, or none. [any] */
    static Derived* find(const char* name) { return static_cast<Derived*>(member(0).findByName(name)); }
};

/** A preference with a fixed list of members, Derived::kMembers. */
template <class Derived>
class FixedAudioPrefEnum : public AudioPrefEnumOf<Derived> {
public:
    using AudioPrefEnumOf<Derived>::AudioPrefEnumOf;

    /** Every member, in registration order; made on first use. [any] */
    static const std::vector<std::unique_ptr<Derived>>& members()
    {
        static const auto list = AudioPrefEnum::makeMembers<Derived>(Derived::kMembers);
        return list;
    }
};

/** A preference of the two members "NO" = 0 and "YES" = 1. */
template <class Derived>
class YesNoAudioPrefEnum : public FixedAudioPrefEnum<Derived> {
public:
    using FixedAudioPrefEnum<Derived>::FixedAudioPrefEnum;
    static inline const std::vector<AudioPrefEnum::MemberSpec> kMembers { { "NO", 0 }, { "YES", 1 } };
    static Derived& no() { return FixedAudioPrefEnum<Derived>::member(0); }
    static Derived& yes() { return FixedAudioPrefEnum<Derived>::member(1); }
};

/** A default-controller preference: "none" = 0, then each MIDI controller name = its number. */
template <class Derived>
class ControllerDefaultPrefEnum : public AudioPrefEnumOf<Derived> {
public:
    using AudioPrefEnumOf<Derived>::AudioPrefEnumOf;

    /** As AudioPrefEnum::findByName; "None", the controller menus' text for no controller, also finds "none". [any] */
    AudioPrefEnum* findByName(const char* name) override;

    /** Makes the 120 members once per process; later calls return at once. [any] */
    static void buildMembers() { members(); }

    /** Every member: index 0 "none", index n controller n. [any] */
    static const std::vector<std::unique_ptr<Derived>>& members()
    {
        static const auto list = AudioPrefEnum::makeMembers<Derived>(controllerMembers());
        return list;
    }

private:
    static std::vector<AudioPrefEnum::MemberSpec> controllerMembers();
};

// The preferences. Keys are the texts of the preference file and of the engine's messages.

class MidiControlSmoothing final : public FixedAudioPrefEnum<MidiControlSmoothing> {
public:
    using FixedAudioPrefEnum::FixedAudioPrefEnum;
    static constexpr char kKey[] = "SmoothMidiCtrls";
    static constexpr int kEngineProperty = 4;
    static inline const std::vector<MemberSpec> kMembers { { "OFF", 0 }, { "LIGHT", 1 }, { "SMOOTH", 2 } };
};

class OutputClipperThreshold final : public FixedAudioPrefEnum<OutputClipperThreshold> {
public:
    using FixedAudioPrefEnum::FixedAudioPrefEnum;
    static constexpr char kKey[] = "Output Clipper Threshold";
    static constexpr int kEngineProperty = -1;
    static inline const std::vector<MemberSpec> kMembers { { "-6 dB", 0 }, { "0 dB", 1 }, { "6 dB", 2 }, { "12 dB", 3 } };
};

class OutputClipperAlgorithm final : public FixedAudioPrefEnum<OutputClipperAlgorithm> {
public:
    using FixedAudioPrefEnum::FixedAudioPrefEnum;
    static constexpr char kKey[] = "Output Clipper Algorithm";
    static constexpr int kEngineProperty = -1;
    static inline const std::vector<MemberSpec> kMembers { { "Bypass", 0 }, { "Hard", 1 }, { "Medium", 2 }, { "Soft", 3 } };
};

class ControlADefaultCC final : public ControllerDefaultPrefEnum<ControlADefaultCC> {
public:
    using ControllerDefaultPrefEnum::ControllerDefaultPrefEnum;
    static constexpr char kKey[] = "Control A Default";
    static constexpr int kEngineProperty = -1;
};

class ControlBDefaultCC final : public ControllerDefaultPrefEnum<ControlBDefaultCC> {
public:
    using ControllerDefaultPrefEnum::ControllerDefaultPrefEnum;
    static constexpr char kKey[] = "Control B Default";
    static constexpr int kEngineProperty = -1;
};

class BaseLatency final : public YesNoAudioPrefEnum<BaseLatency> {
public:
    using YesNoAudioPrefEnum::YesNoAudioPrefEnum;
    static constexpr char kKey[] = "BaseLatencyBuffer16";
    static constexpr int kEngineProperty = 1;
};

class ShowAlternativeParameterValueStrings final : public FixedAudioPrefEnum<ShowAlternativeParameterValueStrings> {
public:
    using FixedAudioPrefEnum::FixedAudioPrefEnum;
    static constexpr char kKey[] = "Convert Units";
    static constexpr int kEngineProperty = -1;
    static inline const std::vector<MemberSpec> kMembers { { "off", 0 }, { "display both", 1 }, { "converted only", 2 } };
};

class PrefixParameterWithModuleName final : public YesNoAudioPrefEnum<PrefixParameterWithModuleName> {
public:
    using YesNoAudioPrefEnum::YesNoAudioPrefEnum;
    static constexpr char kKey[] = "PrefixParamNamesWithModule";
    static constexpr int kEngineProperty = -1;
};

class ShortModuleName final : public YesNoAudioPrefEnum<ShortModuleName> {
public:
    using YesNoAudioPrefEnum::YesNoAudioPrefEnum;
    static constexpr char kKey[] = "ShortModuleName";
    static constexpr int kEngineProperty = -1;
};

class XY_AutoSetup final : public FixedAudioPrefEnum<XY_AutoSetup> {
public:
    using FixedAudioPrefEnum::FixedAudioPrefEnum;
    static constexpr char kKey[] = "XY Auto Setup";
    static constexpr int kEngineProperty = -1;
    static inline const std::vector<MemberSpec> kMembers { { "never", 0 }, { "on load", 1 }, { "if empty", 2 } };
};

class NKS_AutoMap final : public YesNoAudioPrefEnum<NKS_AutoMap> {
public:
    using YesNoAudioPrefEnum::YesNoAudioPrefEnum;
    static constexpr char kKey[] = "NKS Auto Map";
    static constexpr int kEngineProperty = -1;
};

class NKS_ColourFit final : public YesNoAudioPrefEnum<NKS_ColourFit> {
public:
    using YesNoAudioPrefEnum::YesNoAudioPrefEnum;
    static constexpr char kKey[] = "NKS Colour Fit";
    static constexpr int kEngineProperty = -1;
};

class AutoTag_Features final : public FixedAudioPrefEnum<AutoTag_Features> {
public:
    using FixedAudioPrefEnum::FixedAudioPrefEnum;
    static constexpr char kKey[] = "Auto Tag Features";
    static constexpr int kEngineProperty = -1;
    static inline const std::vector<MemberSpec> kMembers { { "never", 0 }, { "on load", 1 }, { "if empty", 2 } };
};

class RT_LatencyCompensation final : public YesNoAudioPrefEnum<RT_LatencyCompensation> {
public:
    using YesNoAudioPrefEnum::YesNoAudioPrefEnum;
    static constexpr char kKey[] = "RT Latency Compensation";
    static constexpr int kEngineProperty = -1;
};

class Sequencer_AutoRootNote final : public YesNoAudioPrefEnum<Sequencer_AutoRootNote> {
public:
    using YesNoAudioPrefEnum::YesNoAudioPrefEnum;
    static constexpr char kKey[] = "SequencerAutoRoot";
    static constexpr int kEngineProperty = -1;
};

class HQ_On_By_Default final : public YesNoAudioPrefEnum<HQ_On_By_Default> {
public:
    using YesNoAudioPrefEnum::YesNoAudioPrefEnum;
    static constexpr char kKey[] = "HQ Default";
    static constexpr int kEngineProperty = -1;
};

class Sleepy_On_By_Default final : public YesNoAudioPrefEnum<Sleepy_On_By_Default> {
public:
    using YesNoAudioPrefEnum::YesNoAudioPrefEnum;
    static constexpr char kKey[] = "Sleepy Default";
    static constexpr int kEngineProperty = -1;
};

class Multicore_NumberOfThreads final : public FixedAudioPrefEnum<Multicore_NumberOfThreads> {
public:
    using FixedAudioPrefEnum::FixedAudioPrefEnum;
    static constexpr char kKey[] = "Number Of Threads";
    static constexpr int kEngineProperty = -1;
    static inline const std::vector<MemberSpec> kMembers { { "2", 2 }, { "3", 3 }, { "4", 4 }, { "5", 5 }, { "6", 6 }, { "7", 7 }, { "8", 8 } };
};

extern template class ControllerDefaultPrefEnum<ControlADefaultCC>;
extern template class ControllerDefaultPrefEnum<ControlBDefaultCC>;
