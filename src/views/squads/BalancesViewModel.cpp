/*
 * Shows a squad's balances from two sources: the app's own count, made from the store's snapshot,
 * and the server's figures once they arrive. rebuild() recounts, publishes at once and asks the
 * server when needed; runLoad() brings the answer back and publishes again. publish() turns
 * whichever figures apply into the lists QML reads. transferTo() searches those same figures, so a
 * payment code or a recorded payment carries the amount of the plan on screen. Payments are
 * written through the store, not into the lists here.
 */
#include "squads/BalancesViewModel.h"

#include "api/APIError.h"
#include "api/Endpoints.h"
#include "money/Money.h"
#include "payments/VietQr.h"
#include "store/DetachedTask.h"
#include "store/RecordValues.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace rondevo {

namespace {

QString qs(const std::string& value) {
    return RecordValues::text(value);
}

// Only "en" is given a region; another language, such as the default "vi", passes through
// unchanged.
std::string icuLocale(const QString& language) {
    return language == QLatin1String("en") ? "en_US" : language.toStdString();
}

// The arguments are taken by value because they must live in the coroutine's frame across the
// wait. The caller has to pass a live store, as it is used before any check here; the screen may
// be gone by the time the answer comes, so it is tested afterwards.
QCoro::Task<> fetchBalances(QPointer<AppState> store, QPointer<BalancesViewModel> screen,
                            QString path, std::function<void(SquadBalances)> apply) {
    try {
        SquadBalances balances = co_await store->authorized<SquadBalances>(path, "GET");
        if (screen)
            apply(std::move(balances));
    } catch (const APIError&) {
        // The app's own count stays on screen; the next change of the snapshot asks again.
    }
}

} // namespace

BalancesViewModel::BalancesViewModel(QObject* parent)
    : ScreenModel(parent) {}

BalancesViewModel::~BalancesViewModel() {
    close();
}

void BalancesViewModel::setSquadID(const QString& id) {
    if (id == squadID_)
        return;
    squadID_ = id;
    // These figures belong to the squad just left. Clearing them makes publish() fall back to the
    // app's count, and makes rebuild() treat the state as changed, so it asks the server even if
    // both counts are equal.
    server_.reset();
    emit squadIDChanged();
    rebuild();
}

void BalancesViewModel::setLanguage(const QString& language) {
    if (language == language_)
        return;
    language_ = language;
    emit languageChanged();
    // Amounts are stored as formatted text, so they have to be made again in the new language. The
    // figures themselves do not change, so no recount or request is needed.
    publish();
}

QString BalancesViewModel::title() const {
    return squad_ ? qs(squad_->emoji) + u' ' + qs(squad_->name) : tr("Balances");
}

void BalancesViewModel::rebuild() {
    const AppState* store = this->store();
    // Starts from nothing each time: if the squad has left the snapshot, the title returns to the
    // plain word and the own count has no currencies.
    squad_.reset();
    settlements_.clear();
    SquadBalances own{squadID_.toStdString(), {}};
    if (store) {
        const SquadData& data = store->squads();
        for (const Squad& squad : data.squads)
            if (squad.id == squadID_.toStdString())
                squad_ = squad;
        // Settlements may be absent from the snapshot; they then count as an empty list.
        for (const Settlement& settlement : data.settlements.value_or(std::vector<Settlement>{}))
            if (settlement.squadId == squadID_.toStdString())
                settlements_.push_back(settlement);
        if (squad_)
            own = toSquadBalances(squad_->id, squadLedgers(*squad_, data.messages, settlements_));
    }
    // A missing server answer also counts as a change, so a request that failed is tried again at
    // the next rebuild even when the count is the same. Once an answer is held, an equal count
    // sends nothing. The comparison must come before own_ is overwritten.
    const bool changed = own != own_ || !server_;
    own_ = std::move(own);
    // Published before the request, so the screen does not wait for the network. Server figures
    // already held stay in use until a new answer replaces them, and agrees() compares them with
    // the new count meanwhile.
    publish();
    // The server is asked again whenever what the app counts changes: a new bill, a payment.
    if (changed && store && squad_ && !store->userID().isEmpty())
        reload();
}

void BalancesViewModel::reload() {
    runDetached(store(), runLoad());
}

QCoro::Task<> BalancesViewModel::runLoad() {
    const QPointer<AppState> store = this->store();
    if (!store || squadID_.isEmpty())
        co_return;
    const QPointer<BalancesViewModel> screen(this);
    // A copy of the squad asked about, since squadID_ can change during the wait.
    const QString squadId = squadID_;
    const QString path = APIClient::path(api::Route::squadBalances, {squadId});
    // Named before the co_await: g++ 12 destroys a lambda made inside one twice.
    std::function<void(SquadBalances)> apply = [screen, squadId](SquadBalances balances) {
        // Drops a late answer for another squad: if A is requested and the user moves to B before
        // it arrives, A's figures must not appear under B.
        if (!screen || screen->squadID_ != squadId)
            return;
        screen->server_ = std::move(balances);
        screen->publish();
    };
    co_await fetchBalances(store, screen, path, std::move(apply));
}

// Rebuilds both lists from the figures in force, then swaps them in and emits one signal, so QML
// does not see new sections beside old payments. Names and amounts are resolved to text here; a
// change of either needs another publish().
void BalancesViewModel::publish() {
    const AppState* store = this->store();
    const std::string me = store ? store->userID().toStdString() : std::string();
    const auto name = [store](const std::string& id) {
        return store ? store->name(qs(id)) : qs(id);
    };
    const SquadBalances& shown = server_ ? *server_ : own_;
    QVariantList sections;
    for (const CurrencyBalances& section : shown.currencies) {
        QVariantList members, transfers;
        // The amount is shown without its sign, which travels separately in net: a net of -50000
        // gives the text for 50000 and net -1, and 0 gives net 0.
        for (const BalanceLine& line : section.balances)
            members.append(
                QVariantMap{{QStringLiteral("userId"), qs(line.userId)},
                            {QStringLiteral("name"), name(line.userId)},
                            {QStringLiteral("amount"), money(std::abs(line.net), section.currency)},
                            {QStringLiteral("net"), line.net > 0   ? 1
                                                    : line.net < 0 ? -1
                                                                   : 0}});
        for (const TransferLine& line : section.transfers) {
            // Only the payer's own transfers can offer a code. payByCode() looks the transfer up
            // in the figures rather than in sections_, so it can be called while that list is
            // still being built.
            const bool mine = line.from == me;
            transfers.append(
                QVariantMap{{QStringLiteral("from"), qs(line.from)},
                            {QStringLiteral("to"), qs(line.to)},
                            {QStringLiteral("fromName"), name(line.from)},
                            {QStringLiteral("toName"), name(line.to)},
                            {QStringLiteral("amount"), money(line.amount, section.currency)},
                            {QStringLiteral("mine"), mine},
                            {QStringLiteral("toMe"), line.to == me},
                            {QStringLiteral("canPayByCode"),
                             mine && !payByCode(qs(section.currency), qs(line.to)).isEmpty()}});
        }
        sections.append(QVariantMap{{QStringLiteral("currency"), qs(section.currency)},
                                    {QStringLiteral("members"), members},
                                    {QStringLiteral("transfers"), transfers}});
    }
    QVariantList payments;
    // Walks the snapshot's order backwards, so the last settlement comes first on screen.
    for (auto it = settlements_.rbegin(); it != settlements_.rend(); ++it) {
        // Confirming and undoing are offered to the payee alone: confirming only while the payment
        // is Recorded, undoing while it still counts.
        const bool toMe = it->to == me;
        payments.append(QVariantMap{
            {QStringLiteral("id"), qs(it->id)},
            {QStringLiteral("fromName"), name(it->from)},
            {QStringLiteral("toName"), name(it->to)},
            {QStringLiteral("amount"), money(it->amount, it->currency)},
            {QStringLiteral("state"), qs(it->state.wire())},
            {QStringLiteral("canConfirm"), toMe && it->state == SettlementState::Recorded},
            {QStringLiteral("canUndo"), toMe && it->counts()}});
    }
    sections_ = std::move(sections);
    payments_ = std::move(payments);
    emit contentChanged();
}

// The result points into server_ or own_, so it is valid only until either is replaced. Use it at
// once and do not keep it across a co_await. Null means that the user owes nothing to that person
// in that currency under the figures shown.
const TransferLine* BalancesViewModel::transferTo(const QString& currency,
                                                  const QString& to) const {
    const AppState* store = this->store();
    if (!store)
        return nullptr;
    const std::string me = store->userID().toStdString();
    const SquadBalances& shown = server_ ? *server_ : own_;
    for (const CurrencyBalances& section : shown.currencies)
        if (section.currency == currency.toStdString())
            for (const TransferLine& line : section.transfers)
                if (line.from == me && line.to == to.toStdString())
                    return &line;
    return nullptr;
}

QVariantMap BalancesViewModel::payByCode(const QString& currency, const QString& to) const {
    // A transfer found here also proves there is a store, which the lines below use without a
    // check. The amount is tested before it is rounded: 0.6 is refused, although it would round to
    // 1.
    const TransferLine* transfer = transferTo(currency, to);
    // Transfers by code are in dong, of at least one dong.
    if (!transfer || currency != QLatin1String("VND") || transfer->amount < 1)
        return {};
    const BankAccount* account = store()->squads().bankAccountOf(to.toStdString());
    const VietQrBank* bank = account ? vietQrBank(account->bank) : nullptr;
    // Covers three cases with one empty result: the payee has no account, its bank is not in the
    // table, or the number has the wrong form.
    if (!bank || !isVietQrAccountNumber(account->accountNumber))
        return {};
    const std::string note = tr("Settle up").toStdString();
    // The code carries whole dong, so 120000.4 becomes 120000; the amount shown beside it is
    // formatted from the unrounded figure.
    const std::string payload = vietQrPayload(
        {account->bank, account->accountNumber, std::llround(transfer->amount), note});
    return {{QStringLiteral("payload"), QString::fromStdString(payload)},
            {QStringLiteral("bank"),
             QString::fromUtf8(bank->shortName.data(), qsizetype(bank->shortName.size()))},
            {QStringLiteral("accountNumber"), qs(account->accountNumber)},
            {QStringLiteral("accountName"), qs(account->accountName)},
            {QStringLiteral("payee"), store()->name(to)},
            {QStringLiteral("amount"), money(transfer->amount, "VND")}};
}

void BalancesViewModel::recordPayment(const QString& currency, const QString& to) {
    runDetached(store(), runRecordPayment(currency, to));
}

void BalancesViewModel::confirm(const QString& settlementId) {
    runDetached(store(), runAnswer(settlementId, true));
}

void BalancesViewModel::undo(const QString& settlementId) {
    runDetached(store(), runAnswer(settlementId, false));
}

// The strings are copies because the coroutine can outlive the caller's references. The amount is
// looked up here and not passed in, so if the plan has changed and the transfer is gone, nothing
// is sent.
QCoro::Task<> BalancesViewModel::runRecordPayment(QString currency, QString to) {
    const QPointer<AppState> store = this->store();
    const TransferLine* transfer = transferTo(currency, to);
    if (!store || !transfer)
        co_return;
    // The whole transfer the plan shows, as the code asked for it.
    const QJsonObject body{{QStringLiteral("to"), to},
                           {QStringLiteral("currency"), currency},
                           {QStringLiteral("amount"), transfer->amount}};
    const QString path = APIClient::path(api::Route::recordSettlement, {squadID_});
    Operation operation = [store, path, body] { return store->mutate(path, "POST", body); };
    co_await write(std::move(operation));
}

// Confirming and undoing differ only in the route; both send an empty body, as the settlement's id
// is in the path.
QCoro::Task<> BalancesViewModel::runAnswer(QString settlementId, bool confirm) {
    const QPointer<AppState> store = this->store();
    if (!store)
        co_return;
    const QString path = APIClient::path(
        confirm ? api::Route::confirmSettlement : api::Route::undoSettlement, {settlementId});
    Operation operation = [store, path] { return store->mutate(path, "PATCH", QJsonObject()); };
    co_await writeRow(settlementId, std::move(operation));
}

QString BalancesViewModel::money(double amount, const std::string& currency) const {
    return QString::fromStdString(formatMoney(amount, currency, icuLocale(language_)));
}

} // namespace rondevo
