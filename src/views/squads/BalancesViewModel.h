#pragma once

#include "money/Balances.h"
#include "screen/ScreenModel.h"

#include <QVariantList>

#include <optional>

namespace rondevo {

// Who owes whom in a squad, per currency, and the few transfers that settle it. The figures
// shown are the server's; until they arrive, and whenever they cannot be had, the app's own
// count from the snapshot. Both are kept, so the screen can tell when they disagree.
//
// From a transfer the payer opens one payment code for its whole amount (dong, to a payee
// with a bank account) and records the payment; the payee confirms or undoes it.
class BalancesViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString squadID READ squadID WRITE setSquadID NOTIFY squadIDChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY contentChanged)
    Q_PROPERTY(QVariantList payments READ payments NOTIFY contentChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY contentChanged)
    Q_PROPERTY(bool fromServer READ fromServer NOTIFY contentChanged)
    Q_PROPERTY(bool agrees READ agrees NOTIFY contentChanged)

public:
    explicit BalancesViewModel(QObject* parent = nullptr);
    ~BalancesViewModel() override;

    QString squadID() const { return squadID_; }
    void setSquadID(const QString& id);
    QString language() const { return language_; }
    void setLanguage(const QString& language);

    QString title() const;
    // One map per currency: currency, members [{userId, name, amount, net (-1, 0, 1)}],
    // transfers [{from, to, fromName, toName, amount, mine, toMe, canPayByCode}].
    QVariantList sections() const { return sections_; }
    // The squad's payments, newest first: {id, fromName, toName, amount, state (recorded,
    // confirmed, undone), canConfirm, canUndo}.
    QVariantList payments() const { return payments_; }
    bool isEmpty() const { return sections_.isEmpty(); }
    // The figures shown came from the server.
    bool fromServer() const { return server_.has_value(); }
    // The server's figures are what the app counts from its own snapshot.
    bool agrees() const { return !server_ || *server_ == own_; }

    // The figures the app counts from its snapshot.
    const SquadBalances& own() const { return own_; }

    // What the payment code for the signed-in user's transfer to `to` shows, as the bill's
    // code does (payload, bank, accountNumber, accountName, payee, amount); empty without one.
    Q_INVOKABLE QVariantMap payByCode(const QString& currency, const QString& to) const;
    Q_INVOKABLE void recordPayment(const QString& currency, const QString& to);
    Q_INVOKABLE void confirm(const QString& settlementId);
    Q_INVOKABLE void undo(const QString& settlementId);
    // Asks the server for its figures again.
    Q_INVOKABLE void reload();

    QCoro::Task<> runLoad();
    QCoro::Task<> runRecordPayment(QString currency, QString to);
    QCoro::Task<> runAnswer(QString settlementId, bool confirm);

signals:
    void squadIDChanged();
    void languageChanged();
    void contentChanged();

protected:
    void rebuild() override;

private:
    void publish();
    const TransferLine* transferTo(const QString& currency, const QString& to) const;
    QString money(double amount, const std::string& currency) const;

    QString squadID_;
    QString language_ = QStringLiteral("vi");
    std::optional<Squad> squad_;
    SquadBalances own_;
    std::optional<SquadBalances> server_;
    std::vector<Settlement> settlements_;
    QVariantList sections_;
    QVariantList payments_;
};

} // namespace rondevo
