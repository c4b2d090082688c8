/*
 * Plays a location manager from preset values. A new manager copies its platform's script and
 * joins the platform's list; requests then answer through the delegate before they return, or stay
 * open when nothing is preset.
 */
#include "location/ScriptedLocationManager.h"

#include <algorithm>

namespace rondevo {

ScriptedLocationManager::ScriptedLocationManager(ScriptedLocationPlatform* platform)
    : platform_(platform) {
    if (platform_) {
        status = platform_->status;
        answer = platform_->answer;
        answerError = platform_->answerError;
        platform_->managers.push_back(this);
    }
}

// Leaving the list keeps answerWith from writing to a destroyed manager.
ScriptedLocationManager::~ScriptedLocationManager() {
    if (platform_)
        std::erase(platform_->managers, this);
}

void ScriptedLocationManager::setStatus(LocationAuthorization newStatus) {
    // Stored before the delegate is told, because LocationService reads the status again inside
    // didChangeAuthorization.
    status = newStatus;
    if (delegate())
        delegate()->didChangeAuthorization();
}

void ScriptedLocationManager::deliver(const std::vector<Position>& positions) {
    if (delegate())
        delegate()->didUpdateLocations(positions);
}

void ScriptedLocationManager::fail(std::exception_ptr error) {
    if (delegate())
        delegate()->didFailWithError(std::move(error));
}

void ScriptedLocationManager::requestWhenInUseAuthorization() {
    ++authorizationRequests;
    if (promptAnswer)
        setStatus(*promptAnswer);
}

void ScriptedLocationManager::requestLocation() {
    ++locationRequests;
    // An error wins over a position when both are set.
    if (answerError)
        fail(answerError);
    else if (answer)
        deliver({*answer});
}

std::unique_ptr<LocationManager> ScriptedLocationPlatform::makeManager() {
    return std::make_unique<ScriptedLocationManager>(this);
}

// Changes the script of living and future managers but delivers nothing itself; the next
// requestLocation uses it.
void ScriptedLocationPlatform::answerWith(std::optional<Position> position,
                                          std::exception_ptr error) {
    answer = position;
    answerError = error;
    for (ScriptedLocationManager* manager : managers) {
        manager->answer = position;
        manager->answerError = error;
    }
}

} // namespace rondevo
