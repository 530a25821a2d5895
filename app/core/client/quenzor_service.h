#pragma once

#include "core/client/quenzor_company.h"
#include "core/client/quenzor_config.h"
#include "core/client/quenzor_reply_reader.h"
#include "core/client/quenzor_session.h"
#include "core/errors/quenzor_exception.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/data/xml_document.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The office client of the back end's SOAP 1.1 service. Every request travels as one
// envelope; replies come back as rows, failures as QuenzorException.
// The object and its HTTP client must outlive every request started on it.
class APP_EXPORT QuenzorService
{
public:
    // `client` is shared and never closed by this object; null gives this object a client of its own.
    explicit QuenzorService(QNetworkAccessManager *client, QUrl api = QuenzorConfig::api(),
                            bool supplierDocuments = false);
    ~QuenzorService();
    QuenzorService(const QuenzorService &) = delete;
    QuenzorService &operator=(const QuenzorService &) = delete;

    QNetworkAccessManager *client() const { return m_client; }
    QUrl endpoint() const { return m_endpoint; }
    // Applies to requests posted from now on.
    void setEndpoint(QUrl endpoint) { m_endpoint = std::move(endpoint); }
    bool supplierDocuments() const { return m_supplierDocuments; }
    // `action` as the customer side names it: a supplier-documents action without its side.
    static QString withoutSide(const QString &action);
    int requestCounter() const { return m_requestCounter; }

    // General requests (operation JQ). A write passes the request id of its user action
    // (QuenzorActionId), the same on every retry of that action, so the back end applies it
    // once; a read passes none and each request gets a fresh one.
    QCoro::Task<Rows> execute(QuenzorSession session, QString action, QString query = QString(), int page = 0,
                              Row fields = Row(), bool includeEmptyFields = false, QString comId = QString());
    QCoro::Task<Rows> query(QuenzorSession session, QString action, QString query, int page = 0);

    // Sign-in and companies.
    QCoro::Task<QList<QuenzorSession>> loginSessions(QString user, QString password);
    QCoro::Task<QuenzorSession> login();
    QCoro::Task<QList<QuenzorCompany>> companies(QuenzorSession session);
    QCoro::Task<QuenzorSession> selectCompany(QuenzorSession session, QString companyCode);

    // `comId` as for execute(). The reply's rows name the entity saved ("Entidade").
    QCoro::Task<Rows> saveEntity(QuenzorSession session, Row fields, bool isNew, QString comId = QString());
    // Service-module request: one row list per result set. `comId` as for execute().
    QCoro::Task<QList<Rows>> kivo(QuenzorSession session, QString operation, Row fields = Row(),
                                  QString comId = QString());

    // What a write that got no answer says: it may have been applied, and saving again under
    // its id will not apply it twice.
    static QString unansweredWriteText();
    // Whether `failure` is a write whose answer was lost and which the outbox keeps to send
    // again (worded by unansweredWrite): leaving its form then loses nothing.
    static bool isKeptWrite(const QuenzorException &failure);

    // Escaped for XML text and attributes; C0 controls other than tab, line feed and carriage
    // return are dropped (XML 1.0 cannot hold them, not even as references).
    static QString xmlText(const QString &text);
    // True when `name` can be written as an unprefixed element name.
    static bool isElementName(const QString &name);
    static Rows rows(const XmlDocument &document, const QString &name);
    static bool hasMinimumEntitySearch(const QString &text);

    // Total time allowed for one exchange (30 s); tests may shorten it. nullopt restores it.
    static std::chrono::milliseconds deadline();
    // The deadline of a request of `bytes`: a large upload also gets the time a slow line
    // (32 KB/s) takes to carry it, so a file is not cut off, and then sent again, for its size.
    static std::chrono::milliseconds deadlineFor(qsizetype bytes);
    static void setDeadlineForTesting(std::optional<std::chrono::milliseconds> deadline);

private:
    QCoro::Task<Rows> send(QuenzorSession session, QString action, QString query, int page, QString fieldsXml,
                           bool fiscalStatus, QString comId = QString());
    struct Exchange
    {
        int status = 0;
        QByteArray bytes;
    };
    // Posts one envelope; throws for the transport, the deadline and plain HTTP.
    QCoro::Task<Exchange> exchange(QString operation, QString body);
    // The reply's rules, whichever way it was read: unread, a fault, then the HTTP status.
    static void checkReply(const QString &operation, int status, bool read, const std::optional<QString> &fault);
    QCoro::Task<XmlDocument> post(QString operation, QString body);
    // The records `wanted` names, taken as the reply streams by: no whole document is built.
    QCoro::Task<QuenzorReply> postForRows(QString operation, QString body, std::function<bool(QStringView)> wanted);
    // A write's (`comId` given) lost answer, worded as unanswered write; else `failure` itself.
    static QuenzorException unansweredWrite(const QuenzorException &failure, const QString &comId);
    // `given` when an action's id was passed, else a fresh one.
    QString nextComId(const QString &given = QString());
    static QString jobHeader(const QString &sessionId, const QString &comId);
    QString contractAction(const QString &action) const;
    static bool validAction(const QString &action);
    // From the text of the fault's faultstring.
    static QuenzorException faultError(const QString &faultString);
    static void checkErrors(const Rows &rows, bool fiscalStatus = false);
    // At sign-in the language falls back to "Lingua", then "PT"; after a company switch
    // to the previous session's language.
    static QuenzorSession sessionFromRow(const Row &row, const QString &fallbackUser, bool atSignIn,
                                         const QString &fallbackLanguage);

    std::unique_ptr<QNetworkAccessManager> m_ownClient;
    QNetworkAccessManager *m_client = nullptr;
    QUrl m_endpoint;
    int m_requestCounter = 0;
    bool m_supplierDocuments = false;
};
