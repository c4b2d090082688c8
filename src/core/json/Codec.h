#pragma once

// The record codecs' machinery. Internal to rondevo_core: it brings in simdjson, which the
// public headers keep out of their users' builds.
//
// A record lists its fields once, as `Fields<T>::list`; decoding and encoding both walk that
// list. A member of type std::optional<X> is an optional field, anything else is required.

#include "json/DecodeError.h"
#include "json/JsonWriter.h"
#include "rules/Wire.h"

#include <simdjson.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace rondevo {
struct JSONValue;
}

namespace rondevo::json {

using Element = simdjson::dom::element;

template <class Record, class Member>
struct Field {
    std::string_view name;
    Member Record::*member;
};

template <class Record, class Member>
constexpr Field<Record, Member> field(std::string_view name, Member Record::*member) {
    return {name, member};
}

template <class T>
struct Fields; // specialised for every record: static constexpr std::tuple list{field(...), ...};

template <class T>
concept Record = requires {
    Fields<T>::list;
};

template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

// Parses any JSON text with this thread's parser. The element stays valid until the thread's
// next parse. Throws DecodeError for text that is not JSON.
Element parse(std::string_view bytes);

void read(Element element, std::string& out);
void read(Element element, double& out);
void read(Element element, std::int64_t& out);
void read(Element element, bool& out);
void read(Element element, JSONValue& out);
template <class E>
void read(Element element, Wire<E>& out);
template <class T>
void read(Element element, std::vector<T>& out);
template <class V>
void read(Element element, std::map<std::string, V>& out);
template <Record T>
void read(Element element, T& out);

void write(JsonWriter& writer, const std::string& value);
void write(JsonWriter& writer, double value);
void write(JsonWriter& writer, std::int64_t value);
void write(JsonWriter& writer, bool value);
void write(JsonWriter& writer, const JSONValue& value);
template <class E>
void write(JsonWriter& writer, const Wire<E>& value);
template <class T>
void write(JsonWriter& writer, const std::vector<T>& values);
template <class V>
void write(JsonWriter& writer, const std::map<std::string, V>& values);
template <Record T>
void write(JsonWriter& writer, const T& record);

template <class T>
T decode(std::string_view bytes) {
    T out{};
    read(parse(bytes), out);
    return out;
}

template <class T>
std::string encode(const T& value) {
    JsonWriter writer;
    write(writer, value);
    return writer.take();
}

namespace detail {

template <class T, class M>
void readField(const Field<T, M>& field, Element value, T& out) {
    try {
        auto& member = out.*(field.member);
        if constexpr (isOptional<M>) {
            if (value.is_null())
                member.reset(); // null and a missing key both mean absent
            else
                read(value, member.emplace());
        } else {
            read(value, member);
        }
    } catch (DecodeError& error) {
        error.prependKey(field.name);
        throw;
    }
}

// Per record: the field names in declaration order, and a reader per field, so that a key is
// matched at run time and its member decoded through one indirect call.
template <class T>
struct FieldTable {
    static constexpr auto& fields = Fields<T>::list;
    static constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
    using Reader = void (*)(Element, T&);

    template <std::size_t... I>
    static constexpr auto namesOf(std::index_sequence<I...>) {
        return std::array<std::string_view, count>{std::get<I>(fields).name...};
    }
    template <std::size_t... I>
    static constexpr auto readersOf(std::index_sequence<I...>) {
        return std::array<Reader, count>{
            [](Element value, T& out) { readField(std::get<I>(fields), value, out); }...};
    }

    static constexpr auto names = namesOf(std::make_index_sequence<count>{});
    static constexpr auto readers = readersOf(std::make_index_sequence<count>{});

    // Keys usually arrive in declaration order, so the field after the last match is tried
    // first; anything else falls back to a scan. Returns count for keys the record ignores.
    static std::size_t indexOf(std::string_view key, std::size_t hint) {
        if (hint < count && names[hint] == key)
            return hint;
        for (std::size_t index = 0; index < count; ++index)
            if (names[index] == key)
                return index;
        return count;
    }
};

template <class T, class M>
void requireField(const Field<T, M>& field, bool present) {
    if constexpr (!isOptional<M>) {
        if (!present) {
            DecodeError error("missing");
            error.prependKey(field.name);
            throw error;
        }
    }
}

// Reports the first required field, in declaration order, that never appeared.
template <class Tuple, std::size_t... I>
void requirePresent(const Tuple& fields, std::uint64_t seen, std::index_sequence<I...>) {
    (requireField(std::get<I>(fields), (seen >> I) & 1), ...);
}

template <class T, class M>
void writeField(JsonWriter& writer, const Field<T, M>& field, const T& record) {
    const auto& member = record.*(field.member);
    if constexpr (isOptional<M>) {
        if (!member)
            return; // absent optionals are left out, never written as null
        writer.key(field.name);
        write(writer, *member);
    } else {
        writer.key(field.name);
        write(writer, member);
    }
}

} // namespace detail

// Any string is taken: a value this build does not know reads as Other and keeps its text.
template <class E>
void read(Element element, Wire<E>& out) {
    std::string text;
    read(element, text);
    out = Wire<E>::fromWire(std::move(text));
}

template <class T>
void read(Element element, std::vector<T>& out) {
    simdjson::dom::array array;
    if (element.get(array))
        throw DecodeError("expected array");
    out.clear();
    out.reserve(array.size());
    std::size_t index = 0;
    for (Element item : array) {
        try {
            read(item, out.emplace_back());
        } catch (DecodeError& error) {
            error.prependIndex(index);
            throw;
        }
        ++index;
    }
}

template <class V>
void read(Element element, std::map<std::string, V>& out) {
    simdjson::dom::object object;
    if (element.get(object))
        throw DecodeError("expected object");
    out.clear();
    for (auto [key, value] : object) {
        try {
            read(value, out[std::string(key)]); // a repeated key keeps its last value
        } catch (DecodeError& error) {
            error.prependKey(key);
            throw;
        }
    }
}

template <Record T>
void read(Element element, T& out) {
    using Table = detail::FieldTable<T>;
    static_assert(Table::count <= 64, "the presence mask holds 64 fields");
    simdjson::dom::object object;
    if (element.get(object))
        throw DecodeError("expected object");

    std::uint64_t seen = 0;
    std::size_t hint = 0;
    for (auto [key, value] : object) {
        const std::size_t index = Table::indexOf(key, hint);
        if (index == Table::count)
            continue; // keys a record does not list are ignored
        Table::readers[index](value, out);
        seen |= std::uint64_t{1} << index;
        hint = index + 1;
    }
    detail::requirePresent(Table::fields, seen, std::make_index_sequence<Table::count>{});
}

template <class E>
void write(JsonWriter& writer, const Wire<E>& value) {
    write(writer, value.wire());
}

template <class T>
void write(JsonWriter& writer, const std::vector<T>& values) {
    writer.beginArray();
    for (const auto& value : values)
        write(writer, value);
    writer.endArray();
}

template <class V>
void write(JsonWriter& writer, const std::map<std::string, V>& values) {
    writer.beginObject();
    for (const auto& [key, value] : values) {
        writer.key(key);
        write(writer, value);
    }
    writer.endObject();
}

template <Record T>
void write(JsonWriter& writer, const T& record) {
    writer.beginObject();
    std::apply([&](const auto&... field) { (detail::writeField(writer, field, record), ...); },
               Fields<T>::list);
    writer.endObject();
}

// Defines T::fromJson and T::toJson for a record with a Fields<T> list.
#define RONDEVO_JSON_RECORD(Type)                                                                  \
    Type Type::fromJson(std::string_view json) {                                                   \
        return ::rondevo::json::decode<Type>(json);                                                \
    }                                                                                              \
    std::string Type::toJson() const {                                                             \
        return ::rondevo::json::encode(*this);                                                     \
    }

} // namespace rondevo::json
