/*
 * Holds the fields of the create-squad form and sends them as one request. The setters store a
 * value and signal only real changes. submit() starts runSubmit(), which copies the fields, lets
 * the store create the squad and emits created() on success; a failure ends up in error_ through
 * showFailure().
 */
#include "squads/CreateSquadViewModel.h"

#include "store/DetachedTask.h"

namespace rondevo {

CreateSquadViewModel::CreateSquadViewModel(QObject* parent)
    : ScreenModel(parent) {}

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

// Duplicates go before the comparison: a list of a, b, a becomes a, b, and if that is what the
// form already holds, nothing is signalled.
void CreateSquadViewModel::setMembers(const QStringList& members) {
    QStringList unique = members;
    unique.removeDuplicates();
    if (unique == members_)
        return;
    members_ = unique;
    emit membersChanged();
}

QStringList CreateSquadViewModel::emojiChoices() {
    return {QStringLiteral("🎉"), QStringLiteral("🍜"), QStringLiteral("\u2615\uFE0F"),
            QStringLiteral("🏃"), QStringLiteral("🎮"), QStringLiteral("💜")};
}

bool CreateSquadViewModel::canSubmit() const {
    for (const QChar c : name_)
        if (c != u' ' && c != u'\t')
            return true;
    return false;
}

void CreateSquadViewModel::submit() {
    runDetached(store(), runSubmit());
}

QCoro::Task<> CreateSquadViewModel::runSubmit() {
    const QPointer<AppState> store = this->store();
    if (!store || busy() || !canSubmit())
        co_return;
    // The message of an earlier failure stays until this attempt has its own outcome.
    const QString name = name_, emoji = emoji_, description = description_;
    // The fields are copied, and the operation captures the copies and the store but not this
    // form, so later typing cannot alter the request.
    const QStringList members = members_;
    // The request completes even when the sheet was cancelled; then nobody is told.
    Operation operation = [store, name, emoji, description, members] {
        return store->createSquad(name, emoji, description, members);
    };
    const bool done = co_await write(std::move(operation), Failure::OnScreen);
    if (done)
        emit created();
}

void CreateSquadViewModel::showFailure(const std::exception& error) {
    setError(messageOf(error));
}

// Signals only when the message differs from the one already shown.
void CreateSquadViewModel::setError(std::optional<QString> error) {
    if (error == error_)
        return;
    error_ = std::move(error);
    emit errorChanged();
}

} // namespace rondevo
