#pragma once

#include "platform/app_export.h"
#include "pos/models/entity_tax_id_result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>

namespace Async {
template <typename T>
class SharedOutcome;
}

// Checks a customer's tax id: locally (form and, where the country publishes one, the check
// digit) and, for EU countries, against the EU's VIES checkVat service.
class APP_EXPORT EntityTaxIdService
{
public:
    enum class LocalCheck { valid, invalid, noRule };

    static constexpr std::chrono::milliseconds defaultTimeout{10000};
    static constexpr const char *envelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
    static constexpr const char *typesNamespace = "urn:ec.europa.eu:taxud:vies:services:checkVat:types";

    EntityTaxIdService();
    ~EntityTaxIdService();
    EntityTaxIdService(const EntityTaxIdService &) = delete;
    EntityTaxIdService &operator=(const EntityTaxIdService &) = delete;

    // Trimmed and upper-cased; "GR" becomes "EL", as VIES names Greece.
    static QString countryCode(const QString &country);
    // The form that is compared and sent: no spaces, ".", "-", "/" nor country prefix.
    static QString normalize(const QString &country, const QString &taxId);
    // Callers treat only `invalid` as a failure; a blank tax id is valid.
    static LocalCheck locallyValid(const QString &country, const QString &taxId);
    static bool inEuSet(const QString &countryCode);

    // Never fails: every problem of the look-up ends as `unavailable`.
    QCoro::Task<EntityTaxIdResult> validate(QString country, QString taxId);

    QUrl endpoint() const;
    void setEndpoint(QUrl endpoint);
    void setTimeout(std::chrono::milliseconds timeout);

    static QByteArray requestBody(const QString &countryCode, const QString &number);

private:
    struct State;
    static QCoro::Task<void> runCheck(std::shared_ptr<State> state, QString key, QString countryCode,
                                      QString number,
                                      std::shared_ptr<Async::SharedOutcome<EntityTaxIdResult>> pending);
    static QCoro::Task<EntityTaxIdResult> request(QUrl endpoint, std::chrono::milliseconds timeout,
                                                  QString countryCode, QString number);

    std::shared_ptr<State> m_state;
};
