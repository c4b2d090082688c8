#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace rondevo {

// The platform store refused an operation; `code` is its own numeric result code.
class CredentialStoreFailure : public std::exception {
public:
    explicit CredentialStoreFailure(int code)
        : code_(code) {}
    int code() const { return code_; }
    const char* what() const noexcept override { return "credential store failure"; }

private:
    int code_;
};

// One secret item per (service, account), kept by the platform's secure store.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The secret, or none when no item exists.
    virtual QCoro::Task<std::optional<QByteArray>> read(QString service, QString account) = 0;
    // Stores the secret, replacing an existing one.
    virtual QCoro::Task<> write(QString service, QString account, QByteArray secret) = 0;
    // Removes the item; removing a missing item succeeds.
    virtual QCoro::Task<> remove(QString service, QString account) = 0;
};

} // namespace rondevo
