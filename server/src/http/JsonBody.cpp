/*
 * Parses a request body once into a simdjson document and answers typed lookups by field name from
 * it. The constructor accepts nothing but a JSON object at the root, and the getters share one
 * lookup for missing fields. Bad input surfaces as an HttpError with status 400 that names the
 * field.
 */
#include "http/JsonBody.h"

#include "http/HttpError.h"

#include <simdjson.h>

#include <cmath>

namespace rondevo::server {

struct JsonBody::Impl {
    // Owns the memory that the object and its elements point into, so it must live as long as they
    // do and not parse again.
    simdjson::dom::parser parser;
    simdjson::dom::object object;

    simdjson::dom::element member(std::string_view field, std::string_view expected) const {
        simdjson::dom::element value;
        if (object.at_key(field).get(value))
            throw HttpError(400, std::string(field) + " must be " + std::string(expected));
        return value;
    }
};

JsonBody::JsonBody(std::string_view body)
    : impl_(std::make_unique<Impl>()) {
    simdjson::dom::element root;
    // A body such as [1] parses but fails the second test, since its root is an array.
    if (impl_->parser.parse(body.data(), body.size()).get(root) || root.get(impl_->object))
        throw HttpError(400, "Request body must be a JSON object");
}

// Defined here because deleting Impl needs its complete type.
JsonBody::~JsonBody() = default;

bool JsonBody::has(std::string_view field) const {
    simdjson::dom::element value;
    // An explicit null counts as absent, so {"a": null} gives false.
    return !impl_->object.at_key(field).get(value) && !value.is_null();
}

std::string JsonBody::text(std::string_view field) const {
    std::string_view value;
    if (impl_->member(field, "a text").get(value))
        throw HttpError(400, std::string(field) + " must be a text");
    // Copied, because the view points into the parser's memory.
    return std::string(value);
}

double JsonBody::number(std::string_view field) const {
    double value = 0;
    // Whole numbers pass too: 3 is read as 3.0.
    if (impl_->member(field, "a number").get(value) || !std::isfinite(value))
        throw HttpError(400, std::string(field) + " must be a number");
    return value;
}

bool JsonBody::boolean(std::string_view field) const {
    bool value = false;
    if (impl_->member(field, "true or false").get(value))
        throw HttpError(400, std::string(field) + " must be true or false");
    return value;
}

std::vector<std::string> JsonBody::texts(std::string_view field) const {
    const std::string message = std::string(field) + " must be a list of texts";
    simdjson::dom::array array;
    if (impl_->member(field, "a list of texts").get(array))
        throw HttpError(400, message);
    std::vector<std::string> values;
    for (simdjson::dom::element item : array) {
        std::string_view value;
        // One item of another type rejects the whole list; an empty list gives an empty vector.
        if (item.get(value))
            throw HttpError(400, message);
        values.emplace_back(value);
    }
    return values;
}

std::string JsonBody::raw(std::string_view field) const {
    // Takes a value of whatever type, null included, and writes it back as JSON without
    // whitespace: { "a": 1 } becomes {"a":1}.
    return simdjson::minify(impl_->member(field, "present"));
}

} // namespace rondevo::server
