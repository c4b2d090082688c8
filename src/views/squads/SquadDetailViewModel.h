#pragma once

#include "screen/GadgetRowModel.h"
#include "screen/ScreenModel.h"
#include "squads/ConversationRows.h"
#include "squads/SquadRows.h"

#include <QSet>

#include <memory>
#include <optional>

namespace rondevo {

class Cancellation;

// A squad's conversation: the squad and its messages looked up in the store on every change,
// the text being typed (a new message, a reply, or an edit of one's own), the photo link,
// sending, and the per-message actions (reactions, marking one's share paid, the payment code
// for one's share, deleting one's own). While `active` (the screen is shown) it reloads the
// squads every 5 seconds of the store's clock, skipping the reload while the app is in the
// background and polling only as a safety net while the store's push channel is open, and
// marks the conversation read whenever its newest message is in view.
//
// The list follows new messages only while the reader is at the newest (`atNewest`, which the
// list reports); a reader scrolled up into the history stays where they are and is told how
// many messages arrived below (`newBelow`) until they jump down or scroll there.
class SquadDetailViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString squadID READ squadID WRITE setSquadID NOTIFY squadIDChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool available READ available NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QStringList memberIDs READ memberIDs NOTIFY contentChanged)
    Q_PROPERTY(QAbstractListModel* members READ members CONSTANT)
    Q_PROPERTY(QAbstractListModel* messages READ messages CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY contentChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString imageURL READ imageURL WRITE setImageURL NOTIFY imageURLChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY textChanged)
    Q_PROPERTY(bool atNewest READ atNewest WRITE setAtNewest NOTIFY atNewestChanged)
    Q_PROPERTY(int newBelow READ newBelow NOTIFY newBelowChanged)
    Q_PROPERTY(QString newBelowText READ newBelowText NOTIFY newBelowChanged)
    Q_PROPERTY(QString replyID READ replyID NOTIFY composeChanged)
    Q_PROPERTY(QString replyAuthor READ replyAuthor NOTIFY composeChanged)
    Q_PROPERTY(QString replyExcerpt READ replyExcerpt NOTIFY composeChanged)
    Q_PROPERTY(QString editingID READ editingID NOTIFY composeChanged)

public:
    static constexpr std::chrono::seconds reloadPeriod{5};

    explicit SquadDetailViewModel(QObject* parent = nullptr);
    ~SquadDetailViewModel() override;

    QString squadID() const { return squadID_; }
    void setSquadID(const QString& id);
    // The reload loop runs while this is true.
    bool active() const { return loop_ != nullptr; }
    void setActive(bool active);
    // The interface language ("vi", "en"), which amounts and times are written in.
    QString language() const { return language_; }
    void setLanguage(const QString& language);

    bool available() const { return squad_.has_value(); }
    // Emoji, a blank, the name; " Squad" when the snapshot has no such squad.
    QString title() const;
    QStringList memberIDs() const;
    // Roles: id, name.
    GadgetRowModel<SquadMemberRow>* members() const { return members_; }
    // In the snapshot's order, one row per message.
    GadgetRowModel<SquadMessageRow>* messages() const { return messages_; }
    bool isEmpty() const { return messages_->count() == 0; }

    QString text() const { return text_; }
    void setText(const QString& text);
    QString imageURL() const { return imageURL_; }
    void setImageURL(const QString& url);
    // Not while sending, nor for a message of only white space and line breaks.
    bool canSend() const { return !busy() && !text_.trimmed().isEmpty(); }

    // Whether the newest message is in view; the list sets it as the reader scrolls.
    bool atNewest() const { return atNewest_; }
    void setAtNewest(bool atNewest);
    // Messages of others that arrived below while the reader was up in the history.
    int newBelow() const { return newBelow_; }
    // "3 new messages", what the jump button says; empty with none.
    QString newBelowText() const;

    // The message the text answers, while replying: its id, author and quoted start.
    QString replyID() const { return replyID_; }
    QString replyAuthor() const { return replyAuthor_; }
    QString replyExcerpt() const { return replyExcerpt_; }
    // The message the text replaces, while editing one's own.
    QString editingID() const { return editingID_; }

    // The reaction choices of the menu, in order.
    Q_INVOKABLE static QStringList reactionChoices();

    Q_INVOKABLE void send();
    Q_INVOKABLE void sendImage();
    Q_INVOKABLE void react(const QString& messageId, const QString& emoji);
    Q_INVOKABLE void markPaid(const QString& messageId);
    // Scrolls to the newest message and forgets the count of new ones.
    Q_INVOKABLE void showNewest();
    // The row of a message, -1 when it is not in the conversation (a reply's original).
    Q_INVOKABLE int indexOf(const QString& messageId) const;
    // Starts a reply to the message; sending then answers it.
    Q_INVOKABLE void startReply(const QString& messageId);
    // Puts one's own text in the field for editing, while it may still change.
    Q_INVOKABLE void startEdit(const QString& messageId);
    // Ends a reply or an edit without sending; an edit's text leaves the field.
    Q_INVOKABLE void cancelCompose();
    Q_INVOKABLE void deleteMessage(const QString& messageId);
    // What the payment code of the signed-in user's share of a bill shows: payload, bank,
    // accountNumber, accountName, amount; empty when there is no code to show.
    Q_INVOKABLE QVariantMap settlement(const QString& messageId) const;

    // The operations behind the buttons, for callers that wait. Failures go to the store's
    // error; the busy flags are cleared however they end.
    QCoro::Task<> runSend();
    QCoro::Task<> runSendImage();
    QCoro::Task<> runReact(QString messageId, QString emoji);
    QCoro::Task<> runMarkPaid(QString messageId);
    QCoro::Task<> runDelete(QString messageId);

signals:
    void squadIDChanged();
    void activeChanged();
    void languageChanged();
    void contentChanged();
    void textChanged();
    void imageURLChanged();
    void atNewestChanged();
    void newBelowChanged();
    void composeChanged();
    // The list should show its last message: at once the first time, animated afterwards.
    void jumpToNewest(bool animated);

protected:
    void rebuild() override;

private:
    QCoro::Task<> sendText();
    QCoro::Task<> runRowWrite(QString messageId, QString path, QByteArray method, QJsonObject body);
    QString money(double amount, const std::string& currency) const;
    // "Paid 50.000 ₫ to Minh", with the payee's answer once there is one.
    QString settlementText(const AppState& store, const std::string& settlementId) const;
    QString timeOfDay(const std::string& timestamp) const;
    QString dayOf(const std::string& timestamp) const;
    const SquadMessage* shownMessage(const QString& messageId) const;
    Instant now() const;
    void setNewBelow(int count);
    void clearCompose();
    // Follows the rows that arrived: down to them at the newest, a count of them otherwise.
    void followNewMessages();
    void markReadIfShown();

    QString squadID_;
    QString language_ = QStringLiteral("vi");
    std::optional<Squad> squad_;
    std::vector<SquadMessage> shown_;
    GadgetRowModel<SquadMemberRow>* members_;
    GadgetRowModel<SquadMessageRow>* messages_;
    QString text_;
    QString imageURL_;
    int shownCount_ = -1; // none yet: the first messages are jumped to without animation
    bool atNewest_ = true;
    int newBelow_ = 0;
    std::string lastSeen_;      // the newest message the reader had in view
    std::string readRequested_; // the last message a read marker was sent for
    QString replyID_;
    QString replyAuthor_;
    QString replyExcerpt_;
    QString editingID_;
    std::unique_ptr<Cancellation> loop_;
};

} // namespace rondevo
