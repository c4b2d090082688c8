#pragma once

#include "screen/GadgetRowModel.h"
#include "screen/ScreenModel.h"
#include "squads/SquadRows.h"

#include <optional>

namespace rondevo {

// The bill composer: title, total as typed, currency, who shares it, the live preview of the
// equal split, and posting the bill. The payer is the signed-in user. Who shares is set once,
// to every member, when the form opens (open()); the form coming back on screen keeps the
// switches as the user left them.
class BillComposerViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString squadID READ squadID WRITE setSquadID NOTIFY squadIDChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    Q_PROPERTY(QString total READ total WRITE setTotal NOTIFY formChanged)
    Q_PROPERTY(QString currency READ currency WRITE setCurrency NOTIFY formChanged)
    // Why the total as typed is no amount, in words for the person typing; empty when it is one
    // or when nothing is typed yet.
    Q_PROPERTY(QString totalProblem READ totalProblem NOTIFY formChanged)
    Q_PROPERTY(QStringList currencyChoices READ currencyChoices CONSTANT)
    Q_PROPERTY(QString payer READ payer NOTIFY formChanged)
    Q_PROPERTY(QString payerName READ payerName NOTIFY formChanged)
    Q_PROPERTY(QStringList selected READ selected NOTIFY formChanged)
    Q_PROPERTY(QAbstractListModel* members READ members CONSTANT)
    Q_PROPERTY(QAbstractListModel* shares READ shares CONSTANT)
    Q_PROPERTY(bool hasBill READ hasBill NOTIFY formChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY formChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasBankAccount READ hasBankAccount NOTIFY formChanged)

public:
    explicit BillComposerViewModel(QObject* parent = nullptr);

    QString squadID() const { return squadID_; }
    void setSquadID(const QString& id);
    QString language() const { return language_; }
    void setLanguage(const QString& language);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString total() const { return total_; }
    QString totalProblem() const;
    void setTotal(const QString& total);
    QString currency() const { return currency_; }
    void setCurrency(const QString& currency);
    static QStringList currencyChoices();

    QString payer() const { return payer_; }
    QString payerName() const;
    QStringList selected() const { return selected_; }
    // Roles: id, name, selected; in squad order.
    GadgetRowModel<BillMemberRow>* members() const { return members_; }
    // The preview, one row per share: id (the user id), name, amount (formatted).
    GadgetRowModel<BillShareRow>* shares() const { return shares_; }

    // The bill the form would post. None for a total that does not parse, is not positive or
    // comes to nothing in the currency's smallest unit, without selected members or payer.
    std::optional<Bill> bill() const;
    bool hasBill() const { return bill().has_value(); }
    // A bill, and a title that is more than spaces and tabs.
    bool canSubmit() const;
    bool hasError() const { return error_.has_value(); }
    QString error() const { return error_.value_or(QString()); }
    // The payer has saved where squad-mates can transfer their shares.
    bool hasBankAccount() const;

    // Everybody shares and the signed-in user pays: once, when the form opens.
    Q_INVOKABLE void open();
    Q_INVOKABLE void setMemberSelected(const QString& userId, bool selected);
    // "Share bill": emits posted() once the bill is in the refreshed snapshot.
    Q_INVOKABLE void submit();
    QCoro::Task<> runSubmit();

signals:
    void squadIDChanged();
    void languageChanged();
    void formChanged();
    void errorChanged();
    void posted();

protected:
    void rebuild() override;

protected:
    void showFailure(const std::exception& error) override;

private:
    std::optional<Squad> squad() const;
    std::string locale() const;
    void update();
    void setError(std::optional<QString> error);

    QString squadID_;
    QString language_ = QStringLiteral("vi");
    QString title_;
    QString total_;
    QString currency_ = QStringLiteral("VND");
    QString payer_;
    QStringList selected_;
    bool opened_ = false;
    GadgetRowModel<BillMemberRow>* members_;
    GadgetRowModel<BillShareRow>* shares_;
    std::optional<QString> error_;
};

} // namespace rondevo
