/*
 * Collects the fields of a new squad and has the store create it. The setters signal only real
 * changes. submit() starts runSubmit() detached, which checks the form itself, holds busy_ for the
 * length of the request and ends in created() or, unless it was cancelled, an error message.
 */
#include "squads/CreateSquadViewModel.h"

#include "store/DetachedTask.h"

namespace rondevo {

CreateSquadViewModel::CreateSquadViewModel(QObject* parent)
    : QObject(parent) {}

void CreateSquadViewModel::setStore(AppState* store) {
    if (store == store_)
        return;
    store_ = store;
    emit storeChanged();
}

void CreateSquadViewModel::setName(const QString& name) {
    if (name == name_)
        return;
    name_ = name;
    emit nameChanged();
}

void CreateSquadViewModel::setEmoji(const QString& emoji) {
    if (emoji == emoji_)
        return;
    emoji_ = emoji;
    emit emojiChanged();
}

void CreateSquadViewModel::setDescription(const QString& description) {
    if (description == description_)
        return;
    description_ = description;
    emit descriptionChanged();
}

void CreateSquadViewModel::setMembers(const QStringList& members) {
    QStringList unique = members;
    unique.removeDuplicates();
    // Compared after duplicates are dropped: with a, b held, setting a, b, a changes nothing and
    // emits nothing.
    if (unique == members_)
        return;
    members_ = unique;
    emit membersChanged();
}

QStringList CreateSquadViewModel::emojiChoices() {
    // U+FE0F after U+2615 asks for the emoji form of a character that also has a text form.
    return {QStringLiteral("🎉"), QStringLiteral("🍜"), QStringLiteral("\u2615\uFE0F"),
            QStringLiteral("🏃"), QStringLiteral("🎮"), QStringLiteral("💜")};
}

bool CreateSquadViewModel::canSubmit() const {
    // A name of only spaces and tabs is refused, and so is an empty one, for which the loop body
    // does not run.
    for (const QChar c : name_)
        if (c != u' ' && c != u'\t')
            return true;
    return false;
}

void CreateSquadViewModel::submit() {
    runDetached(store_, runSubmit());
}

QCoro::Task<> CreateSquadViewModel::runSubmit() {
    const QPointer<AppState> store = store_;
    if (!store || busy_ || !canSubmit())
        co_return;
    const QPointer<CreateSquadViewModel> alive(this);
    // The message of an earlier failure stays until this attempt has its own outcome.
    setBusy(true);
    // These copies live in the coroutine, so typing during the request does not change what is
    // being created.
    const QString name = name_, emoji = emoji_, description = description_;
    const QStringList members = members_;
    try {
        co_await store->createSquad(name, emoji, description, members);
        if (alive) {
            emit created();
            // A handler of created() may destroy the form, so it is checked again before busy_ is
            // cleared.
            if (alive)
                setBusy(false);
        }
    } catch (const std::exception& error) {
        // The request completes even when the sheet was cancelled; then nobody is told.
        if (alive) {
            if (!isCancellation(error))
                setError(messageOf(error));
            setBusy(false);
        }
    }
}

void CreateSquadViewModel::setBusy(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    emit busyChanged();
}

void CreateSquadViewModel::setError(std::optional<QString> error) {
    if (error == error_)
        return;
    error_ = std::move(error);
    emit errorChanged();
}

} // namespace rondevo
