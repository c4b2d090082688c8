#pragma once

#include "http/Response.h"

// clang-format off
// Boost 1.74's awaitable.hpp uses std::exchange without including <utility> itself.
#include <utility>
// clang-format on

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>

namespace rondevo::server {

// The answer of a route that waits on another service (the geocoder, an identity provider).
// The connection awaits it on its own strand, so the worker threads go on serving every other
// connection meanwhile; the route's wait itself must not block a thread either.
struct Deferred {
    // Started once, on the connection's executor. May throw what a handler may throw.
    std::function<boost::asio::awaitable<Response>()> start;
};

// A response the connection completes by awaiting `start` (whatever else it holds is unused).
Response deferredResponse(std::function<boost::asio::awaitable<Response>()> start);

// The same answer, with `then` applied once it is there: for the steps that follow every route
// (the wording of refusals, remembering the reply of a repeatable request).
Response thenDeferred(Response deferred, std::function<Response(Response)> then);

// Awaits the answer. What the route throws becomes the error reply, as Router does for a
// handler that answers at once.
boost::asio::awaitable<Response> answerOf(std::shared_ptr<const Deferred> deferred);

} // namespace rondevo::server
