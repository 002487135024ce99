#pragma once
// The argument list of the framework's printf and scan engine: a fixed array
// of 64-bit words, filled once per call and read in order by the engine. It is
// a plain value, passed by value, never on the heap.
//
// The typed front ends (debugPrint, KT_STD::sprintv, SScanf) record what kind
// of value each slot holds, so a format that asks for more arguments than were
// given, or for a text where a number was given, is caught when it is read
// rather than reading stray memory. Lists collected from a C va_list carry no
// kinds and are read as the format says.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

class KT_String;

struct KT_PrintArgs {
    static constexpr int kMaxArgs = 100;

    enum class Kind : uint8_t {
        Untyped,    // collected from a va_list: read as the format says
        Int,        // any integer, stored as 64 bits; %d reads the low half
        Double,
        Null,       // nullptr
        Chars,      // char* / const char*: a text to print, or a %c target
        SizedChars, // a %s target with its capacity in the next slot
        Size,       // the capacity of the slot before
        String,     // KT_String*
        Floats,     // float*: %v source, %f target
        Ints,       // int* / unsigned*: %d %u %x target
        Pointer,    // any other pointer
    };

    uint64_t slots[kMaxArgs];
    Kind kinds[kMaxArgs];
    int readPos = 0;
    int count = 0;

    /** Next slot as a 32-bit int (a double is truncated). [any] Throws "Error in getNextInt" when none is left or it is not a number. */
    int getNextInt();
    /** Next slot as a double. [any] Throws "Error in getNextDouble" when none is left or it is not a number. */
    double getNextDouble();
    /** Next slot as a pointer of any kind. [any] Throws "Error in getNextPtr" when none is left or it is not a pointer. */
    void* getNextPtr();
    /** Next slot as a pointer of the given kind (untyped and null slots pass). [any] Throws "Error in getNextPtr" otherwise. */
    void* getNextPtr(Kind wanted);
    /** Next %s target and its capacity (0 when unknown: an untyped list). [any] Throws "Error in getNextPtr" for an unsized char*. */
    char* getNextTextTarget(size_t& capacity);

    // Typed filling; each call is ignored once the list is full.
    void addInt(int64_t v) { put(Kind::Int, uint64_t(v)); }
    void addDouble(double v)
    {
        uint64_t w;
        std::memcpy(&w, &v, sizeof w);
        put(Kind::Double, w);
    }
    void addPtr(Kind k, const void* p) { put(k, uint64_t(reinterpret_cast<uintptr_t>(p))); }
    void addSizedText(char* p, size_t size)
    {
        if (count + 2 > kMaxArgs) {
            count = kMaxArgs;
            return;
        }
        addPtr(Kind::SizedChars, p);
        put(Kind::Size, uint64_t(size));
    }
    void addUntyped(uint64_t w) { put(Kind::Untyped, w); }

private:
    Kind nextKind(const char* exhausted) const;
    void put(Kind k, uint64_t w)
    {
        if (count >= kMaxArgs)
            return;
        kinds[count] = k;
        slots[count++] = w;
    }
};

/** A %s target of SScanf that is not an array: the buffer and its size in bytes (terminator included). */
struct KT_ScanText {
    char* text;
    size_t size;
};

namespace KT_STD::detail {

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
void addPrintArg(KT_PrintArgs& list, const T& value)
{
    using D = std::decay_t<T>;
    using K = KT_PrintArgs::Kind;
    if constexpr (std::is_same_v<D, std::nullptr_t>) {
        list.addPtr(K::Null, nullptr);
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        list.addInt(static_cast<int64_t>(value));
    } else if constexpr (std::is_floating_point_v<D>) {
        list.addDouble(static_cast<double>(value));
    } else if constexpr (std::is_pointer_v<D>) {
        using P = std::remove_cv_t<std::remove_pointer_t<D>>;
        if constexpr (std::is_same_v<P, char> || std::is_same_v<P, signed char> || std::is_same_v<P, unsigned char>)
            list.addPtr(K::Chars, value);
        else if constexpr (std::is_same_v<P, KT_String>)
            list.addPtr(K::String, value);
        else if constexpr (std::is_same_v<P, float>)
            list.addPtr(K::Floats, value);
        else if constexpr (std::is_same_v<P, int> || std::is_same_v<P, unsigned>)
            list.addPtr(K::Ints, value);
        else if constexpr (std::is_function_v<P>)
            static_assert(kAlwaysFalse<T>, "a function cannot be printed");
        else
            list.addPtr(K::Pointer, value);
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        static_assert(kAlwaysFalse<T>, "pass text as const char* (.c_str())");
    } else {
        static_assert(kAlwaysFalse<T>, "this type cannot be passed to the framework's printf engine");
    }
}

template <class T>
void addScanTarget(KT_PrintArgs& list, T&& target)
{
    using R = std::remove_reference_t<T>;
    using K = KT_PrintArgs::Kind;
    if constexpr (std::is_array_v<R> && std::is_same_v<std::remove_extent_t<R>, char>) {
        list.addSizedText(target, sizeof(R));
    } else if constexpr (std::is_same_v<std::remove_cv_t<R>, KT_ScanText>) {
        list.addSizedText(target.text, target.size);
    } else if constexpr (std::is_same_v<std::decay_t<R>, std::nullptr_t>) {
        list.addPtr(K::Null, nullptr);
    } else if constexpr (std::is_pointer_v<std::decay_t<R>>) {
        using P = std::remove_pointer_t<std::decay_t<R>>;
        static_assert(!std::is_const_v<P>, "a scan target must be writable");
        if constexpr (std::is_same_v<P, char>)
            list.addPtr(K::Chars, target);
        else if constexpr (std::is_same_v<P, float>)
            list.addPtr(K::Floats, target);
        else if constexpr (std::is_same_v<P, int> || std::is_same_v<P, unsigned>)
            list.addPtr(K::Ints, target);
        else if constexpr (std::is_same_v<P, KT_String>)
            list.addPtr(K::String, target);
        else
            static_assert(kAlwaysFalse<T>, "scan targets are int*, unsigned*, float*, char* or a char array");
    } else {
        static_assert(kAlwaysFalse<T>, "scan targets are pointers or char arrays");
    }
}

template <class... A>
void fillPrintArgs(KT_PrintArgs& list, const A&... args)
{
    static_assert(sizeof...(A) <= KT_PrintArgs::kMaxArgs, "at most 100 arguments");
    (addPrintArg(list, args), ...);
}

} // namespace KT_STD::detail
