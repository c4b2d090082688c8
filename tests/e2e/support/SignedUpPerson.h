#pragma once

// A person with the app against the real server: their own device (vault, clock, network) and
// store, signed up through the server's development outbox.

#include "config/ApiConfiguration.h"
#include "support/Await.h"
#include "support/PlatformDoubles.h"
#include "support/RunningServer.h"

#include <QDateTime>
#include <QJsonObject>

#include <memory>

namespace rondevo::test {

struct Person {
    std::unique_ptr<PlatformDoubles> device = std::make_unique<PlatformDoubles>();
    std::unique_ptr<AppState> store;
    QString email;

    QString id() const { return store->userID(); }
};

// Signs up as `name` with a fresh address that starts with `tag`, and signs in with the code
// the server mailed; null when either step is refused.
inline std::unique_ptr<Person> signUp(const RunningServer& server, const QString& name,
                                      const QString& tag) {
    auto person = std::make_unique<Person>();
    person->device->clock.setNow(currentInstant());
    person->store = std::make_unique<AppState>(ApiConfiguration::fromText(server.baseUrl),
                                               person->device->platform());
    person->email =
        tag + "-" + QString::number(QDateTime::currentMSecsSinceEpoch()) + "@rondevo.test";
    const QJsonObject signup{
        {"fullName", name}, {"email", person->email}, {"password", "correct horse"}};
    if (!await(person->store->authAction("/api/auth/signup", signup)).value)
        return nullptr;
    const QString code = mailedCode(person->device->network, server.baseUrl, person->email);
    if (!await(person->store->verify(person->email, code)).value)
        return nullptr;
    return person;
}

} // namespace rondevo::test
