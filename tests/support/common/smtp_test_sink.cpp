/*
 * Builds an SMTP sink around a certificate and key read from the test resources.
 */
#include "smtp_test_sink.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace {
QByteArray resource(const QString &path)
{
    // A file that cannot be opened gives an empty array, so no error shows at this point.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

namespace SmtpTestSink {

std::unique_ptr<SmtpSink> start(SmtpSink::Mode mode, bool untrustedCertificate)
{
    // Certificate and key share the prefix, so both come from one pair.
    const QString prefix = untrustedCertificate ? QStringLiteral(":/test-certs/untrusted_server")
                                                : QStringLiteral(":/test-certs/server");
    QSslCertificate certificate(resource(prefix + QStringLiteral(".pem")), QSsl::Pem);
    QSslKey key(resource(prefix + QStringLiteral(".key")), QSsl::Rsa, QSsl::Pem);
    return std::make_unique<SmtpSink>(mode, std::move(certificate), std::move(key),
                                      SmtpSink::Account{user, password});
}

} // namespace SmtpTestSink
