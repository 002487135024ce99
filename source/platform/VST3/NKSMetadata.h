#pragma once
// The NKS metadata record a plug-in hands an NKS host (parameter kinds,
// styles and value names; pages of parameters), its check and its encoding
// into the bytes written to the host's stream.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nks::metadata {

namespace v1 {

namespace parameter_descriptive_info {

/** Parameter kinds. */
enum Type : std::uint8_t {
    kContinuous = 0,
    kContinuousBipolar = 1,
    kToggle = 2,
    kDiscrete = 3,
    kDiscreteBipolar = 4,
};
/** The highest display style a host knows. */
inline constexpr std::uint8_t kMaxStyle = 7;

struct Attributes {
    std::uint8_t type = kContinuous;
    std::uint8_t style = 0;
    /** The number of values of a stepped parameter, 0 for a continuous one. */
    std::int32_t valueCount = 0;
    /** One text per value, or none. */
    std::vector<std::string> displayValues;

    bool operator==(const Attributes&) const = default;
};

} // namespace parameter_descriptive_info

/** Attributes by VST 3 parameter id. */
using ParameterDescriptiveInfo = std::map<std::uint32_t, parameter_descriptive_info::Attributes>;

/** One slot of a page: a parameter id (-1 for an empty slot) and the name shown. */
struct ParameterRef {
    std::int32_t id = -1;
    std::string name;
    bool operator==(const ParameterRef&) const = default;
};

struct NKSSection {
    std::string name;
    std::vector<ParameterRef> parameters;
    bool operator==(const NKSSection&) const = default;
};

struct NKSGroup {
    std::string name;
    std::vector<NKSSection> sections;
    bool operator==(const NKSGroup&) const = default;
};

struct ParameterNavigation {
    std::vector<NKSSection> performanceMode;
    std::vector<NKSGroup> groups;
    bool operator==(const ParameterNavigation&) const = default;
};

/** The whole record, version 1. */
struct Metadata {
    ParameterDescriptiveInfo parameterDescriptiveInfo;
    ParameterNavigation parameterNavigation;
    bool operator==(const Metadata&) const = default;
};

} // namespace v1

struct Result {
    enum class Id {
        Ok,
        /** A type above kDiscreteBipolar. */
        InvalidType,
        /** A style above kMaxStyle. */
        InvalidStyle,
        /** A negative value count, or display values neither absent nor one per value. */
        InvalidValueCount,
        /** A page slot with an id below -1. */
        InvalidParameterRef,
    };
    Id id = Id::Ok;
    /** What was wrong and where, empty when Ok. */
    std::string message;
};

/** Checks the record and encodes it as MessagePack (layout in the README) into bytes; on a failed check the
    bytes are left empty and the result names the fault. [any] */
Result serialize(const v1::Metadata& metadata, std::vector<std::uint8_t>& bytes);

/** Decodes bytes written by serialize; false (record unchanged) for anything else. [any] */
bool deserialize(const std::vector<std::uint8_t>& bytes, v1::Metadata& metadata);

} // namespace nks::metadata
