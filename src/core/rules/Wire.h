#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace rondevo {

// Specialised for every enum that travels as a string: `list` pairs each value with its text.
// Every such enum has an `Other` value for a text this build does not know.
template <class E>
struct WireNames;

template <class E>
constexpr std::string_view wireName(E value) {
    const auto& list = WireNames<E>::list;
    const auto found = std::find_if(list.begin(), list.end(),
                                    [value](const auto& entry) { return entry.first == value; });
    return found == list.end() ? std::string_view() : found->second;
}

template <class E>
constexpr E fromWire(std::string_view text) {
    const auto& list = WireNames<E>::list;
    const auto found = std::find_if(list.begin(), list.end(),
                                    [text](const auto& entry) { return entry.second == text; });
    return found == list.end() ? E::Other : found->first;
}

// A field that travels as a string and is read as an enum. It keeps the text it was given, so a
// value from a newer peer is shown and written back exactly as it came, and reads as Other.
template <class E>
class Wire {
public:
    Wire() = default;
    // Not explicit: `meeting.status = MeetingStatus::Planning` reads as what it does.
    Wire(E value)
        : value_(value)
        , text_(wireName(value)) {}

    static Wire fromWire(std::string text) {
        Wire wire;
        wire.value_ = rondevo::fromWire<E>(text);
        wire.text_ = std::move(text);
        return wire;
    }

    E value() const { return value_; }
    const std::string& wire() const { return text_; }

    friend bool operator==(const Wire& wire, E value) { return wire.value_ == value; }
    friend bool operator==(const Wire& a, const Wire& b) { return a.text_ == b.text_; }

private:
    E value_ = E::Other;
    std::string text_;
};

} // namespace rondevo
