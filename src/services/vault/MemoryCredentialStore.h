#pragma once

#include "vault/CredentialStore.h"

#include <QMap>
#include <QPair>

#include <optional>

namespace rondevo {

// The scripted double of the secure store: items in memory, and failures on demand.
class MemoryCredentialStore final : public CredentialStore {
public:
    enum class Operation { Read, Write, Remove };

    QCoro::Task<std::optional<QByteArray>> read(QString service, QString account) override;
    QCoro::Task<> write(QString service, QString account, QByteArray secret) override;
    QCoro::Task<> remove(QString service, QString account) override;

    // Every later call of that operation fails with `code` until cleared with std::nullopt.
    void setFailure(Operation operation, std::optional<int> code);

    std::optional<QByteArray> item(const QString& service, const QString& account) const;
    void setItem(const QString& service, const QString& account, const QByteArray& secret);

private:
    void failIfAsked(Operation operation) const;

    QMap<QPair<QString, QString>, QByteArray> items_;
    QMap<Operation, int> failures_;
};

} // namespace rondevo
