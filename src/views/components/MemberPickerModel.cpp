/*
 * Builds the rows to pick from out of the store's users and the profiles found by e-mail, marking
 * those whose id is selected. A tap or a lookup that adds someone goes through edit(), which
 * stores the selection, rebuilds the rows and then tells the owner; a selection set by the owner
 * is not reported back. Found profiles are kept here, so they outlast a rebuild from new store
 * data.
 */
#include "components/MemberPickerModel.h"

#include "store/DetachedTask.h"
#include "store/RecordValues.h"

#include <QSet>

#include <algorithm>

namespace rondevo {

MemberPickerModel::MemberPickerModel(QObject* parent)
    : ScreenModel(parent)
    , candidates_(new GadgetRowModel<CandidateRow>(this)) {
    // canFind() depends on busy(), so a change of it must be passed on or bindings to canFind
    // would go stale.
    connect(this, &ScreenModel::busyChanged, this, &MemberPickerModel::canFindChanged);
}

void MemberPickerModel::watch(AppState& store) {
    connect(&store, &AppState::dataChanged, this, &MemberPickerModel::rebuild);
    connect(&store, &AppState::sessionChanged, this, &MemberPickerModel::rebuild);
}

void MemberPickerModel::setSelected(const QStringList& selected) {
    // An owner that answers selectionEdited() by setting the same list stops here, without another
    // signal or rebuild.
    if (selected == selected_)
        return;
    selected_ = selected;
    emit selectedChanged();
    rebuild();
}

void MemberPickerModel::setEmail(const QString& email) {
    if (email == email_)
        return;
    email_ = email;
    emit emailChanged();
    emit canFindChanged();
}

void MemberPickerModel::toggle(const QString& id) {
    QStringList selected = selected_;
    // removeAll() returns how many it removed, and 0 means the id was not picked. From [a, b],
    // toggling b leaves [a] and toggling c gives [a, b, c].
    if (!selected.removeAll(id))
        selected.append(id);
    edit(std::move(selected));
}

void MemberPickerModel::edit(QStringList selected) {
    setSelected(selected);
    emit selectionEdited(selected);
}

void MemberPickerModel::find() {
    runDetached(store(), runFind());
}

QCoro::Task<> MemberPickerModel::runFind() {
    const QPointer<AppState> store = this->store();
    if (!store || !canFind())
        co_return;
    const QString email = email_;
    Operation operation = [this, email] { return add(email); };
    const bool found = co_await write(std::move(operation), Failure::OnScreen);
    if (found)
        setError(std::nullopt);
}

QCoro::Task<> MemberPickerModel::add(QString email) {
    const QPointer<MemberPickerModel> alive(this);
    const QPointer<AppState> store = this->store();
    const Profile found = co_await store->lookup(email);
    // The model or the store may have been destroyed during the wait, so both are checked before
    // any member is used.
    if (!alive || !store)
        co_return;
    // The store answers a lookup of the user's own address with the user's profile.
    if (found.id == store->userID().toStdString())
        co_return;
    const bool listed = std::any_of(lookedUp_.begin(), lookedUp_.end(),
                                    [&](const Profile& profile) { return profile.id == found.id; });
    if (!listed)
        lookedUp_.push_back(found);
    const QString id = QString::fromStdString(found.id);
    if (!selected_.contains(id))
        edit(selected_ + QStringList{id});
    // edit() is skipped when the id was already selected, and the new profile would then have no
    // row without this call.
    rebuild();
}

void MemberPickerModel::showFailure(const std::exception& error) {
    setError(messageOf(error));
}

void MemberPickerModel::rebuild() {
    const AppData& data = store() ? store()->data() : AppData::empty;
    const std::string me = store() ? store()->userID().toStdString() : std::string();
    QList<CandidateRow> rows;
    QSet<QString> listed;
    // The first profile with an id wins, so a user in the store's data takes the place of a
    // looked-up copy.
    const auto add = [&](const Profile& profile) {
        const QString id = QString::fromStdString(profile.id);
        if (listed.contains(id))
            return;
        listed.insert(id);
        rows.append({id, QString::fromStdString(profile.name), RecordValues::profile(profile),
                     selected_.contains(id)});
    };
    for (const Profile& user : data.users)
        if (user.id != me)
            add(user);
    for (const Profile& profile : lookedUp_)
        add(profile);
    candidates_->setRows(std::move(rows));
}

void MemberPickerModel::setError(std::optional<QString> error) {
    if (error == error_)
        return;
    error_ = std::move(error);
    emit errorChanged();
}

} // namespace rondevo
