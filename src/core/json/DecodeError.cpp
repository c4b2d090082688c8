#include "json/DecodeError.h"

namespace rondevo {

namespace {

// Joins an outer step in front of the path already known: "a" + "b.c" gives "a.b.c", and
// "a" + "[3].c" gives "a[3].c".
std::string joined(std::string_view step, const std::string& path) {
    std::string result;
    result.reserve(step.size() + 1 + path.size());
    result.append(step);
    if (!path.empty() && path.front() != '[')
        result.push_back('.');
    result.append(path);
    return result;
}

} // namespace

DecodeError::DecodeError(std::string reason)
    : reason_(std::move(reason)) {
    updateMessage();
}

void DecodeError::prependKey(std::string_view key) {
    path_ = joined(key, path_);
    updateMessage();
}

void DecodeError::prependIndex(std::size_t index) {
    std::string step = "[";
    step.append(std::to_string(index));
    step.push_back(']');
    path_ = joined(step, path_);
    updateMessage();
}

void DecodeError::updateMessage() {
    message_.clear();
    if (!path_.empty()) {
        message_.append(path_);
        message_.append(": ");
    }
    message_.append(reason_);
}

} // namespace rondevo
