#pragma once

// SMTP sinks for the tests, on a free port of 127.0.0.1, with the tests' certificate (or
// one nobody trusts) and one account.

#include "smtp_sink.h"

#include <QString>

#include <memory>

namespace SmtpTestSink {

inline const QString user = QStringLiteral("caixa@loja.example");
inline const QString password = QStringLiteral("Segredo-Do-Teste-8841");

std::unique_ptr<SmtpSink> start(SmtpSink::Mode mode, bool untrustedCertificate = false);

} // namespace SmtpTestSink
