/*
 * Backs a screen that lists a squad's members, offers friends to add and makes invitation links.
 * rebuild() derives both lists from the store's snapshot and the current squad id. Adding,
 * removing, leaving and inviting each start a run coroutine, which wraps its request in an
 * Operation and awaits write() on it. None of these edits the rows itself; they change when
 * rebuild() runs again. Code that resumes after a request reaches the model through a QPointer,
 * since the model may be destroyed meanwhile.
 */
#include "squads/SquadMembersViewModel.h"

#include "rules/SquadRules.h"
#include "store/DetachedTask.h"
#include "store/RecordValues.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace rondevo {

SquadMembersViewModel::SquadMembersViewModel(QObject* parent)
    : ScreenModel(parent)
    , members_(new GadgetRowModel<SquadRosterRow>(this))
    , candidates_(new GadgetRowModel<SquadCandidateRow>(this)) {}

void SquadMembersViewModel::setSquadID(const QString& id) {
    if (id == squadID_)
        return;
    squadID_ = id;
    // The link belongs to the previous squad, so it must go before the signals let the screen read
    // it under the new id.
    invitationLink_.clear();
    invitationExpiresAt_.clear();
    emit squadIDChanged();
    emit invitationChanged();
    // Until this runs, squad_ still holds the previous squad, so title() and the permission
    // getters lag behind squadIDChanged and settle with contentChanged.
    rebuild();
}

QString SquadMembersViewModel::title() const {
    return squad_ ? RecordValues::text(squad_->emoji) + u' ' + RecordValues::text(squad_->name)
                  : QString();
}

bool SquadMembersViewModel::isCreator() const {
    return squad_ && store() && isSquadCreator(*squad_, store()->userID().toStdString());
}

bool SquadMembersViewModel::canInvite() const {
    return squad_ && store() &&
           squadPermits(*squad_, store()->userID().toStdString(), SquadAction::Invite);
}

void SquadMembersViewModel::rebuild() {
    const AppState* store = this->store();
    const std::string me = store ? store->userID().toStdString() : std::string();
    // Cleared first, so a squad that is no longer in the snapshot ends with an empty title and two
    // empty lists.
    squad_.reset();
    if (store)
        for (const Squad& squad : store->squads().squads)
            if (squad.id == squadID_.toStdString()) {
                squad_ = squad;
                break;
            }

    QList<SquadRosterRow> rows;
    QList<SquadCandidateRow> candidates;
    // squad_ is set only from a non-null store, so the store needs no check of its own in this
    // block.
    if (squad_) {
        for (const std::string& id : squad_->members) {
            const QString member = RecordValues::text(id);
            // The values follow the field order of SquadRosterRow; its three adjacent bools would
            // swap without a compile error.
            rows.append({member, store->name(member), squad_->createdBy == id, id == me,
                         squadPermits(*squad_, me, SquadAction::RemoveMember, id)});
        }
        // No membership test is made here: whether a friend already in the squad is offered rests
        // on squadPermits alone.
        for (const Profile& friendProfile : store->data().friends)
            if (squadPermits(*squad_, me, SquadAction::AddMember, friendProfile.id))
                candidates.append(
                    {RecordValues::text(friendProfile.id), RecordValues::text(friendProfile.name)});
        std::sort(candidates.begin(), candidates.end(),
                  [](const SquadCandidateRow& a, const SquadCandidateRow& b) {
                      return QString::localeAwareCompare(a.name, b.name) < 0;
                  });
    }
    // Both models are filled before contentChanged, so its handlers see lists that match squad_.
    members_->setRows(std::move(rows));
    candidates_->setRows(std::move(candidates));
    emit contentChanged();
}

void SquadMembersViewModel::add(const QString& userId) {
    runDetached(store(), runAdd(userId));
}

void SquadMembersViewModel::remove(const QString& userId) {
    runDetached(store(), runRemove(userId));
}

void SquadMembersViewModel::leave() {
    runDetached(store(), runLeave());
}

void SquadMembersViewModel::invite() {
    runDetached(store(), runInvite());
}

// The id is taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<> SquadMembersViewModel::runAdd(QString userId) {
    const QPointer<AppState> store = this->store();
    const QString path = APIClient::path(api::Route::addSquadMember, {squadID_});
    const QJsonObject body{{QStringLiteral("userId"), userId}};
    Operation operation = [store, path, body] { return store->mutate(path, "POST", body); };
    co_await write(std::move(operation));
}

QCoro::Task<> SquadMembersViewModel::runRemove(QString userId) {
    const QPointer<AppState> store = this->store();
    const QString path = APIClient::path(api::Route::removeSquadMember, {squadID_, userId});
    Operation operation = [store, path] { return store->mutate(path, "DELETE", QJsonObject()); };
    co_await write(std::move(operation));
}

// Everything needed after the await is a parameter, copied into the coroutine's frame; captures of
// the calling lambda would last only as long as the lambda. If the request throws, left() is not
// emitted.
QCoro::Task<> SquadMembersViewModel::leaveSquad(QPointer<AppState> store,
                                                QPointer<SquadMembersViewModel> self,
                                                QString path) {
    co_await store->mutate(path, "POST", QJsonObject());
    if (self)
        emit self->left();
}

QCoro::Task<> SquadMembersViewModel::runLeave() {
    const QPointer<AppState> store = this->store();
    const QPointer<SquadMembersViewModel> self(this);
    const QString path = APIClient::path(api::Route::leaveSquad, {squadID_});
    Operation operation = [this, store, self, path] { return leaveSquad(store, self, path); };
    co_await write(std::move(operation));
}

QCoro::Task<> SquadMembersViewModel::makeInvitation(QPointer<AppState> store,
                                                    QPointer<SquadMembersViewModel> self,
                                                    QString path) {
    const QByteArray body = APIClient::json(QJsonObject());
    const SquadInvitationResponse reply =
        co_await store->authorized<SquadInvitationResponse>(path, "POST", body);
    if (!self)
        co_return;
    self->invitationLink_ = RecordValues::text(reply.link);
    self->invitationExpiresAt_ = RecordValues::text(reply.expiresAt);
    emit self->invitationChanged();
    // The link is stored and announced first, so it is available even without a clipboard;
    // invitationCopied follows only when there was one to write to.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(self->invitationLink_);
        emit self->invitationCopied();
    }
}

QCoro::Task<> SquadMembersViewModel::runInvite() {
    const QPointer<AppState> store = this->store();
    const QPointer<SquadMembersViewModel> self(this);
    const QString path = APIClient::path(api::Route::createSquadInvitation, {squadID_});
    Operation operation = [this, store, self, path] { return makeInvitation(store, self, path); };
    co_await write(std::move(operation));
}

} // namespace rondevo
