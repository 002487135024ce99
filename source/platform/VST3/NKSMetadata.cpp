#include "NKSMetadata.h"

#include <msgpack.hpp>

#include <string>

namespace nks::metadata {

using namespace v1;

namespace {

constexpr std::uint32_t kVersion = 1;

Result fault(Result::Id id, std::string message) { return Result{id, std::move(message)}; }

Result check(const Metadata& m)
{
    for (const auto& [id, a] : m.parameterDescriptiveInfo) {
        const std::string where = "parameter " + std::to_string(id);
        if (a.type > parameter_descriptive_info::kDiscreteBipolar)
            return fault(Result::Id::InvalidType, where + ": type " + std::to_string(a.type));
        if (a.style > parameter_descriptive_info::kMaxStyle)
            return fault(Result::Id::InvalidStyle, where + ": style " + std::to_string(a.style));
        if (a.valueCount < 0 || (!a.displayValues.empty() && a.displayValues.size() != static_cast<size_t>(a.valueCount)))
            return fault(Result::Id::InvalidValueCount, where + ": " + std::to_string(a.displayValues.size())
                    + " display values for " + std::to_string(a.valueCount) + " values");
    }
    auto checkSection = [](const NKSSection& s) {
        for (const ParameterRef& r : s.parameters)
            if (r.id < -1)
                return fault(Result::Id::InvalidParameterRef, "section " + s.name + ": id " + std::to_string(r.id));
        return Result{};
    };
    for (const NKSSection& s : m.parameterNavigation.performanceMode)
        if (Result r = checkSection(s); r.id != Result::Id::Ok)
            return r;
    for (const NKSGroup& g : m.parameterNavigation.groups)
        for (const NKSSection& s : g.sections)
            if (Result r = checkSection(s); r.id != Result::Id::Ok)
                return r;
    return Result{};
}

using Packer = msgpack::packer<msgpack::sbuffer>;

void packSection(Packer& p, const NKSSection& s)
{
    p.pack_map(2);
    p.pack("name");
    p.pack(s.name);
    p.pack("parameters");
    p.pack_array(static_cast<uint32_t>(s.parameters.size()));
    for (const ParameterRef& r : s.parameters) {
        p.pack_map(2);
        p.pack("id");
        p.pack(r.id);
        p.pack("name");
        p.pack(r.name);
    }
}

// Reading: a map of text keys; unknown keys are skipped, missing ones keep defaults.
const msgpack::object* field(const msgpack::object& map, const char* key)
{
    if (map.type != msgpack::type::MAP)
        throw msgpack::type_error();
    for (uint32_t i = 0; i < map.via.map.size; ++i) {
        const msgpack::object_kv& kv = map.via.map.ptr[i];
        if (kv.key.type == msgpack::type::STR && kv.key.as<std::string>() == key)
            return &kv.val;
    }
    return nullptr;
}

template <class T>
void read(const msgpack::object& map, const char* key, T& out)
{
    if (const msgpack::object* o = field(map, key))
        out = o->as<T>();
}

NKSSection readSection(const msgpack::object& o)
{
    NKSSection s;
    read(o, "name", s.name);
    if (const msgpack::object* refs = field(o, "parameters"))
        for (const msgpack::object& r : refs->as<std::vector<msgpack::object>>()) {
            ParameterRef ref;
            read(r, "id", ref.id);
            read(r, "name", ref.name);
            s.parameters.push_back(std::move(ref));
        }
    return s;
}

} // namespace

Result serialize(const Metadata& m, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    Result result = check(m);
    if (result.id != Result::Id::Ok)
        return result;

    msgpack::sbuffer buffer;
    Packer p(buffer);
    p.pack_map(3);
    p.pack("version");
    p.pack(kVersion);
    p.pack("parameter_descriptive_info");
    p.pack_map(static_cast<uint32_t>(m.parameterDescriptiveInfo.size()));
    for (const auto& [id, a] : m.parameterDescriptiveInfo) {
        p.pack(id);
        p.pack_map(4);
        p.pack("type");
        p.pack(a.type);
        p.pack("style");
        p.pack(a.style);
        p.pack("value_count");
        p.pack(a.valueCount);
        p.pack("display_values");
        p.pack(a.displayValues);
    }
    p.pack("parameter_navigation");
    p.pack_map(2);
    p.pack("performance_mode");
    p.pack_array(static_cast<uint32_t>(m.parameterNavigation.performanceMode.size()));
    for (const NKSSection& s : m.parameterNavigation.performanceMode)
        packSection(p, s);
    p.pack("groups");
    p.pack_array(static_cast<uint32_t>(m.parameterNavigation.groups.size()));
    for (const NKSGroup& g : m.parameterNavigation.groups) {
        p.pack_map(2);
        p.pack("name");
        p.pack(g.name);
        p.pack("sections");
        p.pack_array(static_cast<uint32_t>(g.sections.size()));
        for (const NKSSection& s : g.sections)
            packSection(p, s);
    }
    bytes.assign(buffer.data(), buffer.data() + buffer.size());
    return result;
}

bool deserialize(const std::vector<std::uint8_t>& bytes, Metadata& metadata)
{
    try {
        msgpack::object_handle handle =
            msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const msgpack::object& root = handle.get();
        std::uint32_t version = 0;
        read(root, "version", version);
        if (version != kVersion)
            return false;
        Metadata m;
        if (const msgpack::object* info = field(root, "parameter_descriptive_info")) {
            if (info->type != msgpack::type::MAP)
                return false;
            for (uint32_t i = 0; i < info->via.map.size; ++i) {
                const msgpack::object_kv& kv = info->via.map.ptr[i];
                parameter_descriptive_info::Attributes a;
                read(kv.val, "type", a.type);
                read(kv.val, "style", a.style);
                read(kv.val, "value_count", a.valueCount);
                read(kv.val, "display_values", a.displayValues);
                m.parameterDescriptiveInfo[kv.key.as<std::uint32_t>()] = std::move(a);
            }
        }
        if (const msgpack::object* nav = field(root, "parameter_navigation")) {
            if (const msgpack::object* perf = field(*nav, "performance_mode"))
                for (const msgpack::object& s : perf->as<std::vector<msgpack::object>>())
                    m.parameterNavigation.performanceMode.push_back(readSection(s));
            if (const msgpack::object* groups = field(*nav, "groups"))
                for (const msgpack::object& g : groups->as<std::vector<msgpack::object>>()) {
                    NKSGroup group;
                    read(g, "name", group.name);
                    if (const msgpack::object* sections = field(g, "sections"))
                        for (const msgpack::object& s : sections->as<std::vector<msgpack::object>>())
                            group.sections.push_back(readSection(s));
                    m.parameterNavigation.groups.push_back(std::move(group));
                }
        }
        metadata = std::move(m);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace nks::metadata
