/*
 * Wraps coroutines that produce a reply later, so that they can be passed around as an ordinary
 * Response. deferredResponse() stores the starter, thenDeferred() layers a step on top of it, and
 * answerOf() runs the chain. Both run through finished(), which turns exceptions into error
 * replies.
 */
#include "http/Deferred.h"

#include "http/HttpError.h"
#include "json/DecodeError.h"

#include <exception>

namespace rondevo::server {

namespace asio = boost::asio;

namespace {

// Takes the shared pointer by value so that the starter outlives each suspension. `inner` must not
// be null.
asio::awaitable<Response> finished(std::shared_ptr<const Deferred> inner,
                                   std::function<Response(Response)> then) {
    Response answer;
    try {
        answer = co_await inner->start();
    } catch (const HttpError& error) {
        answer = error.response();
    } catch (const DecodeError& error) {
        answer = Response::error(400, std::string("Invalid request body: ") + error.what());
    } catch (const std::exception& error) {
        answer = Response::internalError(error.what());
    }
    // A reply that defers again is not something a route gives.
    answer.deferred.reset();
    // Error replies pass through `then` too. It runs outside the try, so what it throws reaches
    // the awaiter; under answerOf() that is an outer finished(), which catches it.
    if (then)
        co_return then(std::move(answer));
    co_return answer;
}

} // namespace

Response deferredResponse(std::function<asio::awaitable<Response>()> start) {
    Response response;
    response.deferred = std::make_shared<const Deferred>(Deferred{std::move(start)});
    return response;
}

Response thenDeferred(Response deferred, std::function<Response(Response)> then) {
    // Plain parameters, not lambda captures: the coroutine frame keeps its own copies.
    return deferredResponse([inner = std::move(deferred.deferred), then = std::move(then)] {
        return finished(inner, then);
    });
}

asio::awaitable<Response> answerOf(std::shared_ptr<const Deferred> deferred) {
    return finished(std::move(deferred), {});
}

} // namespace rondevo::server
