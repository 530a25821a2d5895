#pragma once

#include "platform/plugins/secure_storage.h"

// Secrets in the desktop keyring (Secret Service) through qtkeychain. A missing or locked
// keyring is an error; nothing is ever stored in plain text.
class APP_EXPORT KeychainSecureStorage : public SecureStorage
{
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("Quenzor Kivo"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};
