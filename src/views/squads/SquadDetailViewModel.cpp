/*
 * Shows one squad's conversation and sends what the user does in it. rebuild() turns the store's
 * snapshot into member and message rows and keeps the matching messages in shown_, which replies,
 * edits, payment codes and read markers look up afterwards. Actions run as detached coroutines
 * that write through the store, and the rows follow when rebuild() runs on the new snapshot. While
 * the screen is active, a cancellable loop reloads the squads. The scroll position reported
 * through setAtNewest() decides whether new messages are followed and marked read or only counted.
 */
#include "squads/SquadDetailViewModel.h"

#include "components/Keyboard.h"
#include "components/LocalDates.h"
#include "money/Money.h"
#include "payments/VietQr.h"
#include "rules/MessageRules.h"
#include "store/DetachedTask.h"
#include "store/RecordValues.h"
#include "time/DateTools.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace rondevo {

namespace {

// The model's own text() is the message being typed.
QString qs(const std::string& value) {
    return RecordValues::text(value);
}

// Reloads the squads every period until cancelled, only while the app is in the foreground;
// while the server pushes its changes, only as often as the store's safety poll. It holds
// nothing of the screen, which may be gone by the time a reload returns.
QCoro::Task<> reloadLoop(QPointer<AppState> store, QPointer<Cancellation> cancellation) {
    try {
        std::optional<Instant> last;
        for (;;) {
            if (!store || !cancellation || cancellation->isCancelled())
                co_return;
            // The time is taken before the refresh, so the interval is measured from the start of
            // one reload to the next and a slow answer does not stretch it.
            if (store->foreground() && store->pollDue(last)) {
                last = store->clock().now();
                co_await store->refresh(false);
            }
            // Asked again because the screen may have been left during the refresh. The
            // cancellation is then already destroyed and its QPointer null, and sleeping on it
            // would keep the loop going.
            if (!store || !cancellation || cancellation->isCancelled())
                co_return;
            co_await store->clock().sleep(SquadDetailViewModel::reloadPeriod, cancellation);
        }
    } catch (const std::exception&) {
        // A cancelled sleep ends the loop; a refresh reports its own failures and never throws.
    }
}

std::string icuLocale(const QString& language) {
    return language == QLatin1String("en") ? "en_US" : language.toStdString();
}

// The result points into bill.splits and lasts only as long as that bill does; null means the user
// has no share in it.
const BillSplit* shareOf(const Bill& bill, const std::string& userId) {
    const auto found = std::find_if(bill.splits.begin(), bill.splits.end(),
                                    [&](const BillSplit& split) { return split.userId == userId; });
    return found == bill.splits.end() ? nullptr : &*found;
}

// An image message whose content is not a strictly valid https link is no photo here, and
// rebuild() shows it as plain text. QUrl lower-cases the scheme, so "HTTPS" passes too.
bool isPhotoLink(const SquadMessage& message) {
    if (message.type != "image")
        return false;
    const QUrl url(qs(message.content), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https");
}

// Everything is taken by value because the coroutine's frame must outlive the caller and perhaps
// the screen. An exception from mutate() skips the clearing, so a link that could not be sent
// stays in the field for another try.
QCoro::Task<> postImage(QPointer<AppState> store, QPointer<SquadDetailViewModel> screen,
                        QString link, QString target) {
    const QJsonObject body{{QStringLiteral("imageUrl"), link}};
    co_await store->mutate(target, "POST", body);
    if (screen)
        screen->setImageURL(QString());
}

} // namespace

SquadDetailViewModel::SquadDetailViewModel(QObject* parent)
    : ScreenModel(parent)
    , members_(new GadgetRowModel<SquadMemberRow>(this))
    , messages_(new GadgetRowModel<SquadMessageRow>(this)) {
    connect(this, &ScreenModel::busyChanged, this, &SquadDetailViewModel::textChanged); // canSend
}

// Cancels the reload loop, which would otherwise sleep on after the screen is gone.
SquadDetailViewModel::~SquadDetailViewModel() {
    setActive(false);
}

void SquadDetailViewModel::setSquadID(const QString& id) {
    if (id == squadID_)
        return;
    squadID_ = id;
    // The count of -1 makes followNewMessages() treat the next rebuild as an opening. Without it,
    // going from a squad with 12 messages to another with 12 would look like no change, and the
    // newest message would not be brought into view.
    shownCount_ = -1;
    lastSeen_.clear();
    readRequested_.clear();
    newBelow_ = 0;
    clearCompose();
    emit squadIDChanged();
    rebuild();
}

void SquadDetailViewModel::setActive(bool active) {
    if (active == this->active())
        return;
    if (active) {
        loop_ = std::make_unique<Cancellation>();
        // A QCoro task starts running at the call and goes on when its Task object is dropped, so
        // nothing has to be kept but loop_, through which it is stopped.
        auto running = reloadLoop(store(), loop_.get());
        Q_UNUSED(running);
        markReadIfShown();
    } else {
        // Wakes the sleeping loop, which ends at once; one caught mid-reload ends after it.
        std::unique_ptr<Cancellation> loop = std::move(loop_);
        // loop_ is already empty at this point, so code woken by the cancellation no longer finds
        // a running loop. The object itself is destroyed at the end of this block.
        loop->cancel();
    }
    emit activeChanged();
}

void SquadDetailViewModel::setLanguage(const QString& language) {
    if (language == language_)
        return;
    language_ = language;
    emit languageChanged();
    rebuild();
}

QString SquadDetailViewModel::title() const {
    if (!squad_)
        return QStringLiteral(" ") + tr("Squad");
    return qs(squad_->emoji) + u' ' + qs(squad_->name);
}

QStringList SquadDetailViewModel::memberIDs() const {
    QStringList ids;
    if (squad_)
        for (const std::string& id : squad_->members)
            ids.append(qs(id));
    return ids;
}

// Rebuilds everything from the snapshot on each call. The order matters: squad_ is set before
// memberIDs() reads it, shown_ is filled before anything looks a message up, and the rows are in
// place before the scroll and read marker are worked out from them.
void SquadDetailViewModel::rebuild() {
    const AppState* store = this->store();
    // The message loop below uses store without a null check. It relies on SquadData::empty
    // holding no messages when there is no store.
    const SquadData& data = store ? store->squads() : SquadData::empty;
    const std::string id = squadID_.toStdString();
    const std::string me = store ? store->userID().toStdString() : std::string();

    squad_.reset();
    for (const Squad& squad : data.squads)
        if (squad.id == id) {
            squad_ = squad;
            break;
        }

    QList<SquadMemberRow> memberRows;
    for (const QString& member : memberIDs())
        memberRows.append({member, store ? store->name(member) : member});
    members_->setRows(std::move(memberRows));

    shown_.clear();
    QList<SquadMessageRow> rows;
    const Instant now = this->now();
    QString previousDay;
    for (const SquadMessage& message : data.messages) {
        if (message.squadId != id)
            continue;
        // Has to come before settlement() further down, which finds the bill by searching shown_.
        // Messages and rows are added in step, so both keep the same order.
        shown_.push_back(message);
        const QString messageId = qs(message.id);
        SquadMessageRow row;
        row.id = messageId;
        row.author = store->name(qs(message.userId));
        row.mine = message.userId == me;
        row.time = timeOfDay(message.timestamp);
        row.content = qs(message.content);
        row.busy = rowBusy(messageId);
        row.day = dayOf(message.timestamp);
        // Two messages of Monday and one of Tuesday give true, false, true. One with an unreadable
        // timestamp starts no day and leaves previousDay alone, so a Monday message after it does
        // not get a second separator.
        row.startsDay = !row.day.isEmpty() && row.day != previousDay;
        if (!row.day.isEmpty())
            previousDay = row.day;
        row.edited = message.editedAt.has_value();
        // Judged at the moment of the rebuild. The time allowed for a change can run out while the
        // row is on screen, so startEdit() asks again.
        row.canChange = messageChangeRefusal(message, me, now) == MessageRefusal::None;
        if (message.replyTo) {
            const MessageQuote& quote = *message.replyTo;
            row.replyId = qs(quote.id);
            row.replyAuthor = store->name(qs(quote.userId));
            row.replyExcerpt = quote.deleted           ? tr("Message deleted")
                               : quote.type == "image" ? tr("Photo")
                                                       : qs(quote.excerpt);
        }
        // Stops before reactions and bill are read, so a deleted message offers no payment. It
        // stays in shown_, which lets followNewMessages() still find it as the last one seen.
        if (message.isDeleted()) {
            row.kind = QStringLiteral("deleted");
            row.deleted = true;
            row.content = tr("Message deleted");
            rows.append(std::move(row));
            continue;
        }

        // A message without a reactions field is treated as one with an empty list.
        for (const Reaction& reaction : message.reactions.value_or(std::vector<Reaction>{})) {
            const bool mine = std::find(reaction.userIds.begin(), reaction.userIds.end(), me) !=
                              reaction.userIds.end();
            row.reactions.append(
                QVariantMap{{QStringLiteral("emoji"), qs(reaction.emoji)},
                            {QStringLiteral("label"),
                             qs(reaction.emoji) + u' ' + QString::number(reaction.userIds.size())},
                            {QStringLiteral("count"), int(reaction.userIds.size())},
                            {QStringLiteral("mine"), mine}});
        }

        // A bill shows as a bill whatever its type says.
        if (message.bill) {
            const Bill& bill = *message.bill;
            row.kind = QStringLiteral("bill");
            row.billTitle = qs(bill.title);
            row.billTotal = money(bill.total, bill.currency);
            row.billPaidBy = store->name(qs(bill.paidBy));
            for (const BillSplit& split : bill.splits)
                row.splits.append(
                    QVariantMap{{QStringLiteral("userId"), qs(split.userId)},
                                {QStringLiteral("name"), store->name(qs(split.userId))},
                                {QStringLiteral("amount"), money(split.amount, bill.currency)},
                                {QStringLiteral("paid"), split.paid}});
            // No share and a paid share both leave canMarkPaid false. canSettle is stricter, as
            // settlement() also needs a usable bank account of the payer.
            const BillSplit* mine = shareOf(bill, me);
            row.canMarkPaid = mine && !mine->paid;
            const QVariantMap settle = settlement(messageId);
            row.canSettle = !settle.isEmpty();
            row.settleAmount = settle.value(QStringLiteral("amount")).toString();
        } else if (message.type == "settlement") {
            row.kind = QStringLiteral("settlement");
            // The content of such a message is the id of a settlement, so it is replaced by a
            // sentence about that payment.
            row.content = settlementText(*store, message.content);
        } else {
            row.kind = isPhotoLink(message) ? QStringLiteral("image") : QStringLiteral("text");
        }
        rows.append(std::move(row));
    }
    messages_->setRows(std::move(rows));
    emit contentChanged();
    // A reply or an edit whose message went (deleted meanwhile) ends with it.
    const auto gone = [this](const QString& messageId) {
        const SquadMessage* message = shownMessage(messageId);
        return !message || message->isDeleted();
    };
    // Only the reply or edit state ends here; clearCompose() leaves the typed text in the field.
    if ((!replyID_.isEmpty() && gone(replyID_)) || (!editingID_.isEmpty() && gone(editingID_)))
        clearCompose();
    if (store && !squadID_.isEmpty())
        followNewMessages();
    markReadIfShown();
}

void SquadDetailViewModel::followNewMessages() {
    // The newest message comes into view when the screen opens and, while the reader is at the
    // newest, whenever the count changes; a reaction or a paid mark changes no count and
    // leaves the scroll alone. Up in the history the reader stays put and is told what came.
    const int count = messages_->count();
    if (count == shownCount_)
        return;
    // Covers both -1, a squad just opened, and 0, a conversation that was empty until now.
    const bool first = shownCount_ <= 0;
    shownCount_ = count;
    if (count == 0)
        return;
    const std::string me = store()->userID().toStdString();
    // One's own message just sent is followed wherever the reader was.
    if (first || atNewest_ || shown_.back().userId == me) {
        lastSeen_ = shown_.back().id;
        setNewBelow(0);
        emit jumpToNewest(!first);
        return;
    }
    // Counts what came after lastSeen_, leaving out the user's own and deleted messages. With
    // messages 1 to 5, number 2 last seen and number 4 the user's own, 3 and 5 are counted. past
    // is updated after the test so that the last seen message is not counted itself.
    int below = 0;
    bool past = false;
    for (const SquadMessage& message : shown_) {
        if (past && message.userId != me && !message.isDeleted())
            ++below;
        past = past || message.id == lastSeen_;
    }
    setNewBelow(below);
}

// Called after every rebuild, on activation and on reaching the newest message, so it has to be
// cheap to repeat. Nothing counts as read unless the screen is active and the reader is at the
// end.
void SquadDetailViewModel::markReadIfShown() {
    AppState* store = this->store();
    if (!store || !active() || !atNewest_)
        return;
    // The marker names a stored message; a payment shown among them is none.
    const auto stored = std::find_if(shown_.rbegin(), shown_.rend(),
                                     [](const SquadMessage& m) { return m.type != "settlement"; });
    if (stored == shown_.rend())
        return;
    const std::string& newest = stored->id;
    const ReadMarker* marker = store->squads().readMarkerOf(squadID_.toStdString());
    // readRequested_ covers the time until the new marker shows up in the snapshot; the rebuilds
    // in between would otherwise send the same request again.
    if ((marker && marker->messageId == newest) || readRequested_ == newest)
        return;
    // Recorded before the request starts, so a rebuild it causes already finds it. newest refers
    // into shown_, which a rebuild clears, so the body takes its own copy of the id first.
    readRequested_ = newest;
    const QString target = APIClient::path(api::Route::markSquadRead, {squadID_});
    const QJsonObject body{{QStringLiteral("messageId"), qs(newest)}};
    runDetached(store, store->mutate(target, "PUT", body));
}

void SquadDetailViewModel::setAtNewest(bool atNewest) {
    if (atNewest == atNewest_)
        return;
    atNewest_ = atNewest;
    emit atNewestChanged();
    // Leaving the end changes only the flag: lastSeen_ keeps the message that was newest while the
    // reader was there, and counting starts from it.
    if (atNewest) {
        if (!shown_.empty())
            lastSeen_ = shown_.back().id;
        setNewBelow(0);
        markReadIfShown();
    }
}

void SquadDetailViewModel::setNewBelow(int count) {
    if (count == newBelow_)
        return;
    newBelow_ = count;
    emit newBelowChanged();
}

QString SquadDetailViewModel::newBelowText() const {
    // The third argument fills %n, and the loaded translation picks the plural form for it.
    return newBelow_ > 0 ? tr("%n new messages", nullptr, newBelow_) : QString();
}

// Asks the view to scroll but leaves atNewest_ alone; that flag changes when setAtNewest() reports
// the new position.
void SquadDetailViewModel::showNewest() {
    if (shown_.empty())
        return;
    lastSeen_ = shown_.back().id;
    setNewBelow(0);
    emit jumpToNewest(true);
}

int SquadDetailViewModel::indexOf(const QString& messageId) const {
    return messages_->indexOf(messageId);
}

// Points into shown_, so the result must not be kept across a rebuild or a suspension.
const SquadMessage* SquadDetailViewModel::shownMessage(const QString& messageId) const {
    const std::string id = messageId.toStdString();
    const auto found = std::find_if(shown_.begin(), shown_.end(),
                                    [&](const SquadMessage& message) { return message.id == id; });
    return found == shown_.end() ? nullptr : &*found;
}

Instant SquadDetailViewModel::now() const {
    return store() ? store()->clock().now() : currentInstant();
}

// Needs the row for the author's display name and the stored message for its type and text, so
// both must be found.
void SquadDetailViewModel::startReply(const QString& messageId) {
    const int index = messages_->indexOf(messageId);
    const SquadMessage* message = shownMessage(messageId);
    if (index < 0 || !message || message->isDeleted())
        return;
    const QVariantMap row = messages_->get(index);
    // During an edit the field holds the old message's text, which must not go out as a reply. A
    // new message already begun is kept and becomes the reply. The test has to precede the
    // clearing of editingID_.
    if (!editingID_.isEmpty())
        setText(QString());
    editingID_.clear();
    replyID_ = messageId;
    replyAuthor_ = row.value(QStringLiteral("author")).toString();
    replyExcerpt_ = message->type == "image"
                        ? tr("Photo")
                        : qs(quoteExcerpt(message->bill ? message->bill->title : message->content));
    emit composeChanged();
}

// A reply and an edit exclude each other, so the reply is dropped here as startReply() drops the
// edit. Whatever was in the field is replaced by the message's text.
void SquadDetailViewModel::startEdit(const QString& messageId) {
    const SquadMessage* message = shownMessage(messageId);
    if (!message || !store() ||
        messageChangeRefusal(*message, store()->userID().toStdString(), now()) !=
            MessageRefusal::None)
        return;
    replyID_.clear();
    replyAuthor_.clear();
    replyExcerpt_.clear();
    editingID_ = messageId;
    setText(qs(message->content));
    emit composeChanged();
}

// Text typed for a reply is the user's draft and stays as a plain message; the text of an edit is
// removed with it.
void SquadDetailViewModel::cancelCompose() {
    if (!editingID_.isEmpty())
        setText(QString());
    clearCompose();
}

void SquadDetailViewModel::clearCompose() {
    if (replyID_.isEmpty() && editingID_.isEmpty())
        return;
    replyID_.clear();
    replyAuthor_.clear();
    replyExcerpt_.clear();
    editingID_.clear();
    emit composeChanged();
}

// Gathers what the payment sheet shows, the code's payload included. An empty map means no code
// can be offered, and rebuild() takes canSettle from exactly that.
QVariantMap SquadDetailViewModel::settlement(const QString& messageId) const {
    const AppState* store = this->store();
    if (!store)
        return {};
    const std::string me = store->userID().toStdString();
    const auto message = std::find_if(shown_.begin(), shown_.end(), [&](const SquadMessage& m) {
        return m.id == messageId.toStdString();
    });
    if (message == shown_.end() || !message->bill)
        return {};
    const Bill& bill = *message->bill;
    // Transfers by code are in dong, between two people, for a share still owed.
    const BillSplit* share = shareOf(bill, me);
    // An amount is encoded in whole dong: a share of 0.4 would round to a transfer of 0, so
    // anything under 1 is turned down.
    if (bill.currency != "VND" || bill.paidBy == me || !share || share->paid || share->amount < 1)
        return {};
    const BankAccount* account = store->squads().bankAccountOf(bill.paidBy);
    // The saved bank must be one vietQrBank() knows and the number must pass the format check, or
    // no payload is built.
    const VietQrBank* bank = account ? vietQrBank(account->bank) : nullptr;
    if (!bank || !isVietQrAccountNumber(account->accountNumber))
        return {};
    const std::string payload = vietQrPayload(
        {account->bank, account->accountNumber, std::llround(share->amount), bill.title});
    return {{QStringLiteral("payload"), QString::fromStdString(payload)},
            {QStringLiteral("bank"),
             QString::fromUtf8(bank->shortName.data(), qsizetype(bank->shortName.size()))},
            {QStringLiteral("accountNumber"), qs(account->accountNumber)},
            {QStringLiteral("accountName"), qs(account->accountName)},
            {QStringLiteral("payee"), store->name(qs(bill.paidBy))},
            {QStringLiteral("amount"), money(share->amount, bill.currency)}};
}

QString SquadDetailViewModel::settlementText(const AppState& store,
                                             const std::string& settlementId) const {
    // The conditional yields a temporary vector, a copy or an empty one, which the reference keeps
    // alive to the end of the function; found points into it.
    const std::vector<Settlement>& settlements =
        store.squads().settlements ? *store.squads().settlements : std::vector<Settlement>{};
    const auto found = std::find_if(settlements.begin(), settlements.end(),
                                    [&](const Settlement& s) { return s.id == settlementId; });
    // The message can be shown without its settlement record in the snapshot and then gets the
    // bare word. A state other than confirmed or undone adds nothing to the sentence.
    if (found == settlements.end())
        return tr("Payment");
    const QString paid =
        tr("Paid %1 to %2").arg(money(found->amount, found->currency), store.name(qs(found->to)));
    if (found->state == SettlementState::Confirmed)
        return paid + QStringLiteral(" · ") + tr("confirmed");
    if (found->state == SettlementState::Undone)
        return paid + QStringLiteral(" · ") + tr("undone");
    return paid;
}

QString SquadDetailViewModel::money(double amount, const std::string& currency) const {
    return QString::fromStdString(formatMoney(amount, currency, icuLocale(language_)));
}

QString SquadDetailViewModel::timeOfDay(const std::string& timestamp) const {
    const std::optional<Instant> instant = DateTools::isoDate(timestamp);
    if (!instant)
        return {};
    // Vietnam's wall clock, 24-hour in both languages, as the meetings' times are, so that a
    // message's time and the day above it agree wherever the device is.
    return QString::fromStdString(DateTools::time(*instant));
}

QString SquadDetailViewModel::dayOf(const std::string& timestamp) const {
    const std::optional<Instant> instant = DateTools::isoDate(timestamp);
    if (!instant)
        return {};
    const std::string day = DateTools::date(*instant);
    const Instant now = this->now();
    if (day == DateTools::date(now))
        return tr("Today");
    // Vietnam has no clock changes, so 24 hours back is the previous calendar day. At 00:30 on 5
    // January this gives 4 January, and a message sent 40 minutes ago at 23:50 reads "Yesterday".
    // The label is fixed until the next rebuild.
    if (day == DateTools::date(now - std::chrono::hours(24)))
        return tr("Yesterday");
    const QString language = language_ == QLatin1String("en") ? QStringLiteral("en_US") : language_;
    return LocalDates::longDay(QString::fromStdString(day), language);
}

void SquadDetailViewModel::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    emit textChanged();
}

void SquadDetailViewModel::setImageURL(const QString& url) {
    if (url == imageURL_)
        return;
    imageURL_ = url;
    emit imageURLChanged();
}

QStringList SquadDetailViewModel::reactionChoices() {
    return {QStringLiteral("👍"), QStringLiteral("\u2764\uFE0F"), QStringLiteral("😂"),
            QStringLiteral("🎉"), QStringLiteral("🔥")};
}

// Starts the coroutine without waiting for it; runSend() is the form a caller can await. The other
// actions are paired the same way.
void SquadDetailViewModel::send() {
    runDetached(store(), runSend());
}

void SquadDetailViewModel::sendImage() {
    runDetached(store(), runSendImage());
}

void SquadDetailViewModel::react(const QString& messageId, const QString& emoji) {
    runDetached(store(), runReact(messageId, emoji));
}

void SquadDetailViewModel::markPaid(const QString& messageId) {
    runDetached(store(), runMarkPaid(messageId));
}

QCoro::Task<> SquadDetailViewModel::runSend() {
    const QPointer<AppState> store = this->store();
    if (!store || !canSend())
        co_return;
    Operation operation = [this] { return sendText(); };
    co_await write(std::move(operation));
}

// Suspends twice, for the keyboard and for the request, and the screen may be gone after either.
// alive is therefore tested before members are touched again.
QCoro::Task<> SquadDetailViewModel::sendText() {
    const QPointer<SquadDetailViewModel> alive(this);
    const QPointer<AppState> store = this->store();
    co_await Keyboard::dismiss();
    if (!alive || !store)
        co_return;
    // What was in the field once the keyboard closed is what is sent, blanks and all.
    const QString sent = text_;
    // The reply or edit is remembered with the text, since the user may start another one while
    // the request runs.
    const QString editing = editingID_;
    const QString replying = replyID_;
    // g++ 12 cannot take a braced list inside co_await: the body is built first.
    QJsonObject body{{QStringLiteral("content"), sent}};
    // An edit goes to the message's own route and carries only the content; replyTo is added for
    // new messages alone.
    if (!editing.isEmpty()) {
        const QString target = APIClient::path(api::Route::editMessage, {editing});
        co_await store->mutate(target, "PATCH", body);
    } else {
        if (!replying.isEmpty())
            body.insert(QStringLiteral("replyTo"), replying);
        const QString target = APIClient::path(api::Route::postText, {squadID_});
        co_await store->mutate(target, "POST", body);
    }
    if (!alive)
        co_return;
    // Text typed while the message was on its way stays in the field, and so does the reply
    // or edit it belongs to.
    if (text_ == sent) {
        // If "ok" was sent and the field now reads "ok then", nothing is cleared. If the text is
        // the same but another reply was begun meanwhile, the field is emptied and that reply
        // stays.
        setText(QString());
        if (editingID_ == editing && replyID_ == replying)
            clearCompose();
    }
}

QCoro::Task<> SquadDetailViewModel::runSendImage() {
    const QPointer<AppState> store = this->store();
    if (!store || busy())
        co_return;
    const QPointer<SquadDetailViewModel> alive(this);
    // The link is copied now, so the request carries what the field held at the tap.
    const QString link = imageURL_;
    const QString target = APIClient::path(api::Route::postImage, {squadID_});
    Operation operation = [store, alive, link, target] {
        return postImage(store, alive, link, target);
    };
    co_await write(std::move(operation));
}

// The parameters are values, not references: the caller's strings may be gone when the coroutine
// resumes after a suspension.
QCoro::Task<> SquadDetailViewModel::runReact(QString messageId, QString emoji) {
    const QJsonObject body{{QStringLiteral("emoji"), emoji}};
    const QString path = APIClient::path(api::Route::react, {messageId}); // g++ 12
    co_await runRowWrite(messageId, path, "POST", body);
}

QCoro::Task<> SquadDetailViewModel::runMarkPaid(QString messageId) {
    const QString path = APIClient::path(api::Route::markBillPaid, {messageId}); // g++ 12
    co_await runRowWrite(messageId, path, "PATCH", QJsonObject());
}

void SquadDetailViewModel::deleteMessage(const QString& messageId) {
    runDetached(store(), runDelete(messageId));
}

QCoro::Task<> SquadDetailViewModel::runDelete(QString messageId) {
    const QString path = APIClient::path(api::Route::deleteMessage, {messageId}); // g++ 12
    co_await runRowWrite(messageId, path, "DELETE", QJsonObject());
}

// Shared by reactions, paid marks and deletions, which differ in route, method and body. The
// operation captures the store and not the screen, so it does not depend on the screen still being
// there. The id given to writeRow() is the one rebuild() asks rowBusy() about.
QCoro::Task<> SquadDetailViewModel::runRowWrite(QString messageId, QString target,
                                                QByteArray method, QJsonObject body) {
    const QPointer<AppState> store = this->store();
    // Each message has its own busy flag: a reaction on one leaves the others free.
    Operation operation = [store, target, method, body] {
        return store->mutate(target, method, body);
    };
    co_await writeRow(messageId, std::move(operation));
}

} // namespace rondevo
