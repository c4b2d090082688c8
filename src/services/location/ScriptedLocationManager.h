#pragma once

#include "location/LocationManager.h"

#include <optional>
#include <vector>

namespace rondevo {

class ScriptedLocationPlatform;

// The scripted double of the location manager: reports the status it is given, counts what it
// is asked, and answers only when the test says so — or at once with `answer`, when set.
class ScriptedLocationManager final : public LocationManager {
public:
    explicit ScriptedLocationManager(ScriptedLocationPlatform* platform = nullptr);
    ~ScriptedLocationManager() override;

    LocationAuthorization status = LocationAuthorization::AuthorizedWhenInUse;
    // When set, every requestLocation() delivers this at once (a position or an error).
    std::optional<Position> answer;
    std::exception_ptr answerError;
    // Where the user answers the permission prompt at once, when set.
    std::optional<LocationAuthorization> promptAnswer;

    int authorizationRequests = 0;
    int locationRequests = 0;
    int stops = 0;

    // What the platform would deliver, when the test says so.
    void setStatus(LocationAuthorization newStatus);
    void deliver(const std::vector<Position>& positions);
    void fail(std::exception_ptr error);

    LocationAuthorization authorizationStatus() const override { return status; }
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;
    void stopUpdatingLocation() override { ++stops; }

private:
    ScriptedLocationPlatform* platform_;
};

// Makes scripted managers that start from the platform's settings, and knows the live ones.
class ScriptedLocationPlatform final : public LocationPlatform {
public:
    LocationAuthorization status = LocationAuthorization::AuthorizedWhenInUse;
    std::optional<Position> answer;
    std::exception_ptr answerError;

    std::unique_ptr<LocationManager> makeManager() override;
    // Every manager made and not yet destroyed, oldest first.
    std::vector<ScriptedLocationManager*> managers;
    // Sets the answer of this platform and of every live manager.
    void answerWith(std::optional<Position> position, std::exception_ptr error = nullptr);
};

} // namespace rondevo
