#include "shell/RootViewModel.h"

#include "store/DetachedTask.h"

namespace rondevo {

RootViewModel::RootViewModel(QObject* parent)
    : QObject(parent) {}

void RootViewModel::setStore(AppState* store) {
    if (store == store_)
        return;
    if (store_)
        store_->disconnect(this);
    store_ = store;
    if (store_) {
        connect(store_, &AppState::restoringChanged, this, &RootViewModel::contentChanged);
        connect(store_, &AppState::sessionChanged, this, &RootViewModel::contentChanged);
        connect(store_, &AppState::errorChanged, this, &RootViewModel::alertChanged);
        connect(store_, &AppState::confirmLogoutChanged, this, &RootViewModel::confirmationChanged);
    }
    emit storeChanged();
    emit contentChanged();
    emit alertChanged();
    emit confirmationChanged();
}

RootViewModel::Content RootViewModel::content() const {
    if (!store_ || store_->restoring())
        return Loading;
    return store_->signedIn() ? Tabs : SignIn;
}

void RootViewModel::start() {
    if (!store_ || started_)
        return;
    started_ = true;
    runDetached(store_, store_->restore());
}

void RootViewModel::setActive(bool active) {
    // The first value is where the app starts, not a change.
    const bool first = !active_.has_value();
    if (!first && *active_ == active)
        return;
    active_ = active;
    if (first || !store_)
        return;
    store_->setForeground(active);
    if (active && !store_->restoring())
        runDetached(store_, store_->refresh(false));
}

void RootViewModel::dismissAlert() {
    if (store_)
        store_->clearError();
}

void RootViewModel::signOut() {
    if (!store_)
        return;
    store_->setConfirmLogout(false);
    runDetached(store_, store_->logout());
}

void RootViewModel::cancelSignOut() {
    if (store_)
        store_->setConfirmLogout(false);
}

} // namespace rondevo
