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
// the text being typed, the photo link, sending, and the per-message actions (reactions,
// marking one's share paid, the payment code for one's share). While `active` (the screen is
// shown) it reloads the squads every 5 seconds of the store's clock, skipping the reload while
// the app is in the background.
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

    // The reaction choices of the menu, in order.
    Q_INVOKABLE static QStringList reactionChoices();

    Q_INVOKABLE void send();
    Q_INVOKABLE void sendImage();
    Q_INVOKABLE void react(const QString& messageId, const QString& emoji);
    Q_INVOKABLE void markPaid(const QString& messageId);
    // What the payment code of the signed-in user's share of a bill shows: payload, bank,
    // accountNumber, accountName, amount; empty when there is no code to show.
    Q_INVOKABLE QVariantMap settlement(const QString& messageId) const;

    // The operations behind the buttons, for callers that wait. Failures go to the store's
    // error; the busy flags are cleared however they end.
    QCoro::Task<> runSend();
    QCoro::Task<> runSendImage();
    QCoro::Task<> runReact(QString messageId, QString emoji);
    QCoro::Task<> runMarkPaid(QString messageId);

signals:
    void squadIDChanged();
    void activeChanged();
    void languageChanged();
    void contentChanged();
    void textChanged();
    void imageURLChanged();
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

    QString squadID_;
    QString language_ = QStringLiteral("vi");
    std::optional<Squad> squad_;
    std::vector<SquadMessage> shown_;
    GadgetRowModel<SquadMemberRow>* members_;
    GadgetRowModel<SquadMessageRow>* messages_;
    QString text_;
    QString imageURL_;
    int shownCount_ = -1; // none yet: the first messages are jumped to without animation
    std::unique_ptr<Cancellation> loop_;
};

} // namespace rondevo
