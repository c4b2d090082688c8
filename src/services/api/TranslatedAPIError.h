#pragma once

#include "api/APIError.h"

namespace rondevo {

// An APIError whose message the server worded in the interface language: it keeps the
// server's English text as the key the app recognises the message by.
class TranslatedAPIError : public APIError {
public:
    TranslatedAPIError(int status, QString message, QString key)
        : APIError(status, std::move(message))
        , key_(std::move(key)) {}

    const QString& key() const { return key_; }

    // What to recognise a server message by, whatever language it was shown in: the key of a
    // translated message, otherwise the message itself.
    static const QString& keyOf(const APIError& error) {
        const auto* translated = dynamic_cast<const TranslatedAPIError*>(&error);
        return translated ? translated->key_ : error.message();
    }

private:
    QString key_;
};

} // namespace rondevo
