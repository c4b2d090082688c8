/*
 * Turns the store's state into what the root window shows and passes the window's events back to
 * the store. Nothing is copied: the getters read the store each time, and watch() maps its signals
 * to this object's own. Without a store the content is Loading and the actions do nothing. Slow
 * work such as restore, refresh and logout runs detached, so these calls return at once.
 */
#include "shell/RootViewModel.h"

#include "store/DetachedTask.h"

namespace rondevo {

RootViewModel::RootViewModel(QObject* parent)
    : ScreenModel(parent) {}

void RootViewModel::watch(AppState& store) {
    connect(&store, &AppState::restoringChanged, this, &RootViewModel::contentChanged);
    connect(&store, &AppState::sessionChanged, this, &RootViewModel::contentChanged);
    connect(&store, &AppState::errorChanged, this, &RootViewModel::alertChanged);
    connect(&store, &AppState::confirmLogoutChanged, this, &RootViewModel::confirmationChanged);
}

void RootViewModel::rebuild() {
    emit contentChanged();
    emit alertChanged();
    emit confirmationChanged();
}

RootViewModel::Content RootViewModel::content() const {
    // Restoring is tested before signedIn(), so the sign-in screen does not show while a stored
    // session is still being brought back.
    if (!store() || store()->restoring())
        return Loading;
    return store()->signedIn() ? Tabs : SignIn;
}

void RootViewModel::start() {
    if (!store() || started_)
        return;
    // Set before the work begins, so a second call during the restore does not start another.
    started_ = true;
    runDetached(store(), store()->restore());
}

void RootViewModel::setActive(bool active) {
    // The first value is where the app starts, not a change.
    const bool first = !active_.has_value();
    if (!first && *active_ == active)
        return;
    active_ = active;
    if (first || !store())
        return;
    store()->setForeground(active);
    // Coming to the front during a restore starts no refresh beside it.
    if (active && !store()->restoring())
        runDetached(store(), store()->refresh(false));
}

void RootViewModel::dismissAlert() {
    if (store())
        store()->clearError();
}

void RootViewModel::signOut() {
    if (!store())
        return;
    store()->setConfirmLogout(false);
    runDetached(store(), store()->logout());
}

void RootViewModel::cancelSignOut() {
    if (store())
        store()->setConfirmLogout(false);
}

} // namespace rondevo
