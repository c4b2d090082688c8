/*
 * Turns what is typed into the bill form into an equal split, previews it live and posts it. The
 * form's setters store their value and call update(), which rebuilds the member and share rows
 * from the store's snapshot and emits formChanged. The preview, canSubmit() and the request all go
 * through bill(), so they apply the same rules to the same input. The squad id has to be set
 * before open(), which selects the members and names the payer. submit() then sends the bill,
 * refreshes the store and emits posted().
 */
#include "squads/BillComposerViewModel.h"

#include "money/Money.h"
#include "money/TypedAmount.h"
#include "store/DetachedTask.h"
#include "store/RecordValues.h"

namespace rondevo {

namespace {

// Refreshed before the form closes, so the bill is already in the conversation.
QCoro::Task<> postThenRefresh(QPointer<AppState> store, QString path, QByteArray body) {
    // An exception here leaves the coroutine before the refresh, so a failed post triggers no
    // reload. The store is checked again afterwards because the QPointer turns null if the store
    // was destroyed during the request.
    co_await store->authorized<OKResponse>(path, "POST", body);
    if (store)
        co_await store->refresh(false);
}

} // namespace

using RecordValues::text;

BillComposerViewModel::BillComposerViewModel(QObject* parent)
    : ScreenModel(parent)
    , members_(new GadgetRowModel<BillMemberRow>(this))
    , shares_(new GadgetRowModel<BillShareRow>(this)) {}

void BillComposerViewModel::setSquadID(const QString& id) {
    if (id == squadID_)
        return;
    squadID_ = id;
    emit squadIDChanged();
    update();
}

// The language decides with which separators the typed total is read, so the same text can become
// another amount or none at all. That is why the preview is recomputed and not just formatted
// again.
void BillComposerViewModel::setLanguage(const QString& language) {
    if (language == language_)
        return;
    language_ = language;
    emit languageChanged();
    update();
}

void BillComposerViewModel::setTitle(const QString& title) {
    if (title == title_)
        return;
    title_ = title;
    update();
}

void BillComposerViewModel::setTotal(const QString& total) {
    if (total == total_)
        return;
    total_ = total;
    update();
}

void BillComposerViewModel::setCurrency(const QString& currency) {
    if (currency == currency_)
        return;
    currency_ = currency;
    update();
}

QStringList BillComposerViewModel::currencyChoices() {
    return {QStringLiteral("VND"), QStringLiteral("USD"), QStringLiteral("JPY")};
}

QString BillComposerViewModel::payerName() const {
    return store() && !payer_.isEmpty() ? store()->name(payer_) : QString();
}

std::optional<Squad> BillComposerViewModel::squad() const {
    if (!store())
        return std::nullopt;
    const std::string id = squadID_.toStdString();
    for (const Squad& squad : store()->squads().squads)
        if (squad.id == id)
            return squad;
    return std::nullopt;
}

void BillComposerViewModel::open() {
    // Once per form: a selection the user made survives the form being covered and shown again.
    if (opened_)
        return;
    // Set even when no squad is found below, so the store and squadID_ must be in place before the
    // first call.
    opened_ = true;
    selected_.clear();
    if (const auto squad = this->squad())
        for (const std::string& member : squad->members)
            if (!selected_.contains(text(member)))
                selected_.append(text(member));
    payer_ = store() ? store()->userID() : QString();
    update();
}

void BillComposerViewModel::setMemberSelected(const QString& userId, bool selected) {
    // Comparing with the current state keeps an id from being added twice and makes a switch that
    // repeats its state cost nothing.
    if (selected == selected_.contains(userId))
        return;
    if (selected)
        selected_.append(userId);
    else
        selected_.removeAll(userId);
    update();
}

std::string BillComposerViewModel::locale() const {
    return language_ == QLatin1String("en") ? std::string("en_US") : language_.toStdString();
}

// None and Empty both give no message, although an empty field is no amount either; bill() turns
// that one down by itself. Both methods read the total with the same locale and currency, so they
// agree on what parses.
QString BillComposerViewModel::totalProblem() const {
    const std::string currency = currency_.toStdString();
    const TypedAmount typed = readTypedAmount(total_.toStdString(), locale(), currency);
    const AmountSeparators separators = amountSeparators(locale());
    switch (typed.problem) {
    case AmountProblem::None:
    case AmountProblem::Empty:
        return {};
    case AmountProblem::Malformed: {
        // An example in the interface language's own form, with decimals where the currency
        // has them: "1.250.000", "12,50", "1,250,000".
        const int decimals = currencyDecimals(currency);
        const QString grouping(QChar::fromLatin1(separators.grouping));
        // With a dot for grouping, a currency without decimals gives "1.250.000". With a comma as
        // decimal separator and two decimals, "12", "," and "55" make "12,55".
        const QString example = decimals == 0
                                    ? QStringLiteral("1") + grouping + QStringLiteral("250") +
                                          grouping + QStringLiteral("000")
                                    : QStringLiteral("12") + QChar::fromLatin1(separators.decimal) +
                                          QString(decimals, QChar(u'5'));
        return tr("Type the amount like %1.").arg(example);
    }
    case AmountProblem::TooManyDecimals:
        // Currencies without decimals get their own sentence, since "at most 0 decimals" would
        // read oddly.
        if (currencyDecimals(currency) == 0)
            return tr("%1 amounts are whole numbers, without decimals.").arg(currency_);
        return tr("%1 amounts have at most %2 decimals.")
            .arg(currency_)
            .arg(currencyDecimals(currency));
    }
    return {};
}

std::optional<Bill> BillComposerViewModel::bill() const {
    const std::optional<double> total =
        readTypedAmount(total_.toStdString(), locale(), currency_.toStdString()).value;
    const auto squad = this->squad();
    if (!total || !squad)
        return std::nullopt;
    // Shares go in squad order, whatever order the switches were turned on in.
    std::vector<std::string> members;
    // Looping over the squad's members also drops an id that is still in selected_ but no longer
    // belongs to the squad.
    for (const std::string& member : squad->members)
        if (selected_.contains(text(member)))
            members.push_back(member);
    std::optional<Bill> bill = Bill::equalSplit(
        title_.toStdString(), *total, currency_.toStdString(), payer_.toStdString(), members);
    // A total that rounds to nothing (0.004 dollars) splits into shares of nothing: no bill
    // anyone could pay, and one the server refuses.
    if (bill && bill->total <= 0)
        return std::nullopt;
    return bill;
}

// Looks only for spaces and tabs, so any other character, a line break included, counts as a
// title.
bool BillComposerViewModel::canSubmit() const {
    bool titled = false;
    for (const QChar c : title_)
        if (c != u' ' && c != u'\t')
            titled = true;
    return titled && hasBill();
}

bool BillComposerViewModel::hasBankAccount() const {
    return store() && !payer_.isEmpty() &&
           store()->squads().bankAccountOf(payer_.toStdString()) != nullptr;
}

void BillComposerViewModel::rebuild() {
    update();
}

// Recomputes both row lists from scratch. store() is used without a null check because squad() has
// a value only when there is a store, and bill() has one only when there is a squad.
void BillComposerViewModel::update() {
    const auto squad = this->squad();
    QList<BillMemberRow> memberRows;
    if (squad)
        for (const std::string& member : squad->members) {
            const QString id = text(member);
            // A member listed twice in the squad gets one row, since the id is what identifies a
            // row.
            if (std::any_of(memberRows.begin(), memberRows.end(),
                            [&](const BillMemberRow& row) { return row.id == id; }))
                continue;
            memberRows.append({id, store()->name(id), selected_.contains(id)});
        }
    members_->setRows(std::move(memberRows));

    QList<BillShareRow> shareRows;
    const std::string locale = this->locale();
    if (const auto bill = this->bill())
        for (const BillSplit& split : bill->splits)
            shareRows.append(
                {text(split.userId), store()->name(text(split.userId)),
                 QString::fromStdString(formatMoney(split.amount, bill->currency, locale))});
    shares_->setRows(std::move(shareRows));
    emit formChanged();
}

void BillComposerViewModel::submit() {
    runDetached(store(), runSubmit());
}

// The bill is computed and serialized before the first suspension, so typing during the request
// changes nothing in what is posted. canSubmit() adds the title check to the bill that was just
// built, and busy() turns away a second tap.
QCoro::Task<> BillComposerViewModel::runSubmit() {
    const QPointer<AppState> store = this->store();
    const std::optional<Bill> bill = this->bill();
    if (!store || !bill || !canSubmit() || busy())
        co_return;
    // The message of an earlier failure stays until this attempt has its own outcome.
    const QString path = APIClient::path(api::Route::postBill, {squadID_});
    const QByteArray body = QByteArray("{\"bill\":") + APIClient::body(*bill) + '}';
    Operation operation = [store, path, body] { return postThenRefresh(store, path, body); };
    const bool posted = co_await write(std::move(operation), Failure::OnScreen);
    if (posted)
        emit this->posted();
}

void BillComposerViewModel::showFailure(const std::exception& error) {
    setError(messageOf(error));
}

// An equal message emits nothing, so the same failure twice in a row leaves the shown text
// untouched.
void BillComposerViewModel::setError(std::optional<QString> error) {
    if (error == error_)
        return;
    error_ = std::move(error);
    emit errorChanged();
}

} // namespace rondevo
