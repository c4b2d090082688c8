/*
 * Edits the signed-in user's one bank account: the form is filled from the store's snapshot,
 * checked as it is typed, and sent to be saved or removed. The setters keep the raw input and emit
 * formChanged, from which QML reads canSave again. Saving and removing both go through send(),
 * which finds the path and method from the route and reports the result with errorChanged and
 * done. The snapshot, not a finished write, decides whether an account counts as saved.
 */
#include "squads/BankAccountViewModel.h"

#include "payments/VietQr.h"
#include "store/DetachedTask.h"
#include "store/RecordValues.h"

namespace rondevo {

using RecordValues::text;

namespace {

// A string_view need not end in a null character, so its length is passed along.
QString view(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

BankAccountViewModel::BankAccountViewModel(QObject* parent)
    : ScreenModel(parent) {
    // Saving is offered only while no write runs.
    connect(this, &ScreenModel::busyChanged, this, &BankAccountViewModel::formChanged);
}

QVariantList BankAccountViewModel::banks() {
    QVariantList list;
    for (const VietQrBank& bank : vietQrBanks())
        list.append(QVariantMap{{QStringLiteral("bin"), view(bank.bin)},
                                {QStringLiteral("name"), view(bank.shortName)}});
    return list;
}

void BankAccountViewModel::setBank(const QString& bin) {
    if (bin == bank_)
        return;
    bank_ = bin;
    emit formChanged();
}

void BankAccountViewModel::setAccountNumber(const QString& number) {
    if (number == accountNumber_)
        return;
    accountNumber_ = number;
    emit formChanged();
}

void BankAccountViewModel::setAccountName(const QString& name) {
    if (name == accountName_)
        return;
    accountName_ = name;
    emit formChanged();
}

// Derived on each call and never written back, so the field keeps what the user typed while the
// check and the request use this form.
QString BankAccountViewModel::printedName() const {
    return QString::fromStdString(vietQrAccountName(accountName_.toStdString()));
}

// Spaces around the number are allowed while typing; runSave() trims them the same way, so the
// number checked is the number sent.
bool BankAccountViewModel::numberValid() const {
    return isVietQrAccountNumber(accountNumber_.trimmed().toStdString());
}

bool BankAccountViewModel::canSave() const {
    // The printed name is what gets checked, so a typed name passes if its converted form does.
    return !busy() && vietQrBank(bank_.toStdString()) && numberValid() &&
           isVietQrAccountName(printedName().toStdString());
}

void BankAccountViewModel::rebuild() {
    const BankAccount* account =
        store() ? store()->squads().bankAccountOf(store()->userID().toStdString()) : nullptr;
    // Emits only when an account appears or disappears; a new number in an existing account does
    // not change saved_.
    if (saved_ != (account != nullptr)) {
        saved_ = account != nullptr;
        emit savedChanged();
    }
    // The form starts from what is saved, once: later snapshots do not overwrite typing.
    if (account && !filled_) {
        // Set only when an account was found, so one that first arrives in a later snapshot still
        // fills the form.
        filled_ = true;
        bank_ = text(account->bank);
        accountNumber_ = text(account->accountNumber);
        accountName_ = text(account->accountName);
        emit formChanged();
    }
}

void BankAccountViewModel::save() {
    runDetached(store(), runSave());
}

void BankAccountViewModel::remove() {
    runDetached(store(), runRemove());
}

// Checks again, because save() can be called whatever the button shows. The body is built before
// the wait, so typing during the write does not alter what is sent.
QCoro::Task<> BankAccountViewModel::runSave() {
    if (!canSave())
        co_return;
    const QJsonObject body{{QStringLiteral("bank"), bank_},
                           {QStringLiteral("accountNumber"), accountNumber_.trimmed()},
                           {QStringLiteral("accountName"), printedName()}};
    co_await send(api::Route::saveBankAccount, body);
}

QCoro::Task<> BankAccountViewModel::runRemove() {
    const QJsonObject nothing;
    co_await send(api::Route::removeBankAccount, nothing);
}

// Stops quietly without a store, during another write or with no user signed in, since the user's
// id is part of the path. Removing relies on these checks alone, as it does not look at the form.
QCoro::Task<> BankAccountViewModel::send(api::Route route, QJsonObject body) {
    const QPointer<AppState> store = this->store();
    if (!store || busy() || store->userID().isEmpty())
        co_return;
    const QString path = APIClient::path(route, {store->userID()});
    // The method comes from the endpoint table, so a route and its verb cannot drift apart between
    // saving and removing.
    const std::string_view verb = api::endpoint(route).method;
    const QByteArray method(verb.data(), qsizetype(verb.size()));
    const QPointer<BankAccountViewModel> alive(this);
    Operation operation = [store, path, method, body] { return store->mutate(path, method, body); };
    const bool sent = co_await write(std::move(operation), Failure::OnScreen);
    if (!sent)
        co_return;
    // An earlier error stays until a write succeeds; a failed one leaves before this and does not
    // emit done.
    error_.reset();
    emit errorChanged();
    emit done();
}

void BankAccountViewModel::showFailure(const std::exception& error) {
    error_ = messageOf(error);
    emit errorChanged();
}

} // namespace rondevo
