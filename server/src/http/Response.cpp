/*
 * Builds the JSON answers: each helper ends in json(), which keeps the struct's default content
 * type, the one that marks a failure as JSON when the router words it in another language.
 */
#include "http/Response.h"

#include "json/JsonWriter.h"

namespace rondevo::server {

Response Response::internalError(std::string cause) {
    Response response = error(500, "Internal server error");
    // The exception text stays out of the body.
    response.cause = std::move(cause);
    return response;
}

Response Response::json(int status, std::string body) {
    Response response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

Response Response::ok() {
    return json(200, R"({"ok":true})");
}

Response Response::error(int status, std::string_view message) {
    JsonWriter writer;
    writer.beginObject();
    writer.key("error");
    writer.string(message);
    writer.endObject();
    return json(status, writer.take());
}

} // namespace rondevo::server
