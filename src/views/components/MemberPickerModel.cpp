/*
 * Merges the store's users and the profiles found by e-mail into one list of rows, each flagged as
 * picked or not. Changes to the store, the selection or the found profiles end in rebuild(), which
 * makes the whole list anew. A selection from the owner enters through setSelected(), while one
 * made here goes through edit(), which also reports it back. The lookup is a coroutine that checks
 * a guarded pointer after its wait, because the model may be gone by then.
 */
#include "components/MemberPickerModel.h"

#include "store/DetachedTask.h"
#include "store/RecordValues.h"

#include <QSet>

#include <algorithm>

namespace rondevo {

MemberPickerModel::MemberPickerModel(QObject* parent)
    : QObject(parent)
    , candidates_(new RowListModel({"id", "name", "profile", "selected"}, this)) {}

void MemberPickerModel::setStore(AppState* store) {
    if (store == store_)
        return;
    // Otherwise changes in the old store would go on rebuilding this list.
    if (store_)
        store_->disconnect(this);
    store_ = store;
    if (store_) {
        connect(store_, &AppState::dataChanged, this, &MemberPickerModel::rebuild);
        connect(store_, &AppState::sessionChanged, this, &MemberPickerModel::rebuild);
    }
    emit storeChanged();
    rebuild();
}

void MemberPickerModel::setSelected(const QStringList& selected) {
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
    // removeAll() returns how many it removed, and zero means the person was not picked. With a
    // and b picked, toggling b leaves a, and toggling it again appends b.
    if (!selected.removeAll(id))
        selected.append(id);
    edit(std::move(selected));
}

void MemberPickerModel::edit(QStringList selected) {
    // Stored before it is reported, so an owner that writes the same list back meets the equality
    // check in setSelected() and the round ends there.
    setSelected(selected);
    emit selectionEdited(selected);
}

void MemberPickerModel::find() {
    runDetached(store_, runFind());
}

QCoro::Task<> MemberPickerModel::runFind() {
    const QPointer<AppState> store = store_;
    if (!store || !canFind())
        co_return;
    const QPointer<MemberPickerModel> alive(this);
    setBusy(true);
    // A copy held by the coroutine, since the user may type another address during the wait.
    const QString email = email_;
    try {
        const Profile found = co_await store->lookup(email);
        if (!alive)
            co_return;
        // The store answers a lookup of the user's own address with the user's profile.
        if (found.id != store->userID().toStdString()) {
            const bool listed =
                std::any_of(lookedUp_.begin(), lookedUp_.end(),
                            [&](const Profile& profile) { return profile.id == found.id; });
            if (!listed)
                lookedUp_.push_back(found);
            const QString id = QString::fromStdString(found.id);
            if (!selected_.contains(id))
                edit(selected_ + QStringList{id});
            // edit() has already rebuilt the rows when it ran; this call covers a person who was
            // picked before but not yet listed.
            rebuild();
        }
        setError(std::nullopt);
    } catch (const std::exception& failure) {
        if (!alive)
            co_return;
        if (!isCancellation(failure))
            setError(messageOf(failure));
    }
    setBusy(false);
}

void MemberPickerModel::rebuild() {
    const AppData& data = store_ ? store_->data() : AppData::empty;
    const std::string me = store_ ? store_->userID().toStdString() : std::string();
    QList<QVariantMap> rows;
    QSet<QString> listed;
    const auto add = [&](const Profile& profile) {
        const QString id = QString::fromStdString(profile.id);
        // The first entry wins: someone both in the snapshot and found by e-mail appears once, in
        // the snapshot's place and with its profile.
        if (listed.contains(id))
            return;
        listed.insert(id);
        rows.append({{QStringLiteral("id"), id},
                     {QStringLiteral("name"), QString::fromStdString(profile.name)},
                     {QStringLiteral("profile"), RecordValues::profile(profile)},
                     {QStringLiteral("selected"), selected_.contains(id)}});
    };
    for (const Profile& user : data.users)
        if (user.id != me)
            add(user);
    for (const Profile& profile : lookedUp_)
        add(profile);
    candidates_->setRows(std::move(rows));
}

void MemberPickerModel::setBusy(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    emit busyChanged();
    emit canFindChanged();
}

void MemberPickerModel::setError(std::optional<QString> error) {
    if (error == error_)
        return;
    error_ = std::move(error);
    emit errorChanged();
}

} // namespace rondevo
