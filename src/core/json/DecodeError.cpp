#include "json/DecodeError.h"

namespace rondevo {

DecodeError::DecodeError(std::string reason) : reason_(std::move(reason)) { updateMessage(); }

void DecodeError::prependKey(std::string_view key) {
    std::string joined(key);
    if (!path_.empty() && path_.front() != '[')
        joined += '.';
    path_ = joined + path_;
    updateMessage();
}

void DecodeError::prependIndex(std::size_t index) {
    std::string joined = "[" + std::to_string(index) + "]";
    if (!path_.empty() && path_.front() != '[')
        joined += '.';
    path_ = joined + path_;
    updateMessage();
}

void DecodeError::updateMessage() {
    message_ = path_.empty() ? reason_ : path_ + ": " + reason_;
}

} // namespace rondevo
