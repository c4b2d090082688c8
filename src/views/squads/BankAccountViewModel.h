#pragma once

#include "screen/ScreenModel.h"

#include <optional>

namespace rondevo {

namespace api {
enum class Route;
}

// Where the signed-in user takes transfers: a bank from the VietQR list, the account number
// and the name as the bank prints it. Squad-mates who owe the user a share are then offered a
// payment code. The form starts from the saved account, if any.
class BankAccountViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList banks READ banks CONSTANT)
    Q_PROPERTY(QString bank READ bank WRITE setBank NOTIFY formChanged)
    Q_PROPERTY(QString accountNumber READ accountNumber WRITE setAccountNumber NOTIFY formChanged)
    Q_PROPERTY(QString accountName READ accountName WRITE setAccountName NOTIFY formChanged)
    Q_PROPERTY(QString printedName READ printedName NOTIFY formChanged)
    Q_PROPERTY(bool numberValid READ numberValid NOTIFY formChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY formChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY savedChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit BankAccountViewModel(QObject* parent = nullptr);

    // {bin, name} in the published order.
    static QVariantList banks();
    QString bank() const { return bank_; }
    void setBank(const QString& bin);
    QString accountNumber() const { return accountNumber_; }
    void setAccountNumber(const QString& number);
    QString accountName() const { return accountName_; }
    void setAccountName(const QString& name);
    // The name as it is sent: upper case, without marks.
    QString printedName() const;
    bool numberValid() const;
    bool canSave() const;
    // The store's snapshot shows an account of the signed-in user.
    bool saved() const { return saved_; }
    bool hasError() const { return error_.has_value(); }
    QString error() const { return error_.value_or(QString()); }

    // Emits done() once stored and refreshed.
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();
    QCoro::Task<> runSave();
    QCoro::Task<> runRemove();

signals:
    void formChanged();
    void savedChanged();
    void errorChanged();
    void done();

protected:
    void rebuild() override;
    void showFailure(const std::exception& error) override;

private:
    QCoro::Task<> send(api::Route route, QJsonObject body);

    QString bank_;
    QString accountNumber_;
    QString accountName_;
    bool saved_ = false;
    bool filled_ = false;
    std::optional<QString> error_;
};

} // namespace rondevo
