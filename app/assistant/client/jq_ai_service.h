#pragma once

#include "assistant/client/jq_ai_response.h"
#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// What the operator chose for a question: the model, the topic and the program.
struct APP_EXPORT JqAiChoice
{
    QString model = QStringLiteral("medio");
    QString module = QStringLiteral("Geral");
    QString program = QStringLiteral("velmo");
};

// One rating of an answer.
struct APP_EXPORT JqAiRating
{
    QString answer;
    QString comment;
    bool liked = false;
    QString module;
    QString program;
    QString question;
    // The rating's request id, the same on every retry of it; empty gives a new one.
    QString comId;
};

// How long each wait of an exchange may last; tests shorten them.
struct APP_EXPORT JqAiLimits
{
    std::chrono::milliseconds headers{30000};
    std::chrono::milliseconds line{180000};
    std::chrono::milliseconds body{180000};
    std::chrono::milliseconds rating{30000};
    // A streamed answer ends within this, however often its lines come.
    std::chrono::milliseconds total{300000};
    // The most of an answer's bytes that are read and kept; a longer one is refused.
    qint64 maxBytes = 8 * 1024 * 1024;
};

// The client of the assistant (JSON over HTTPS, answers streamed as lines or sent whole) and
// of its rating job (SOAP). One HTTP client for the object's life; destroying the object
// aborts the requests in flight, so their tasks end with a failure instead of hanging.
class APP_EXPORT JqAiService
{
public:
    using StatusCallback = std::function<void(QString)>;

    explicit JqAiService(QUrl backendUri);
    ~JqAiService();
    JqAiService(const JqAiService &) = delete;
    JqAiService &operator=(const JqAiService &) = delete;

    // A streamed question; `onStatus` receives the progress texts in order.
    QCoro::Task<JqAiResponse> ask(QuenzorSession session, QString prompt, JqAiChoice choice,
                                  StatusCallback onStatus = {});
    QCoro::Task<void> clearHistory(QuenzorSession session, JqAiChoice choice);
    QCoro::Task<QStringList> topQuestions(QuenzorSession session, QString model);
    QCoro::Task<void> feedback(QuenzorSession session, JqAiRating rating);

    // The request's eleven keys in order; FormatError when the session lacks its id, company or user.
    Row payload(const QuenzorSession &session, const QString &prompt, const JqAiChoice &choice,
                bool command = false) const;
    // The rating's SOAP envelope, ComId from the clock.
    static QString feedbackEnvelope(const QuenzorSession &session, const JqAiRating &rating);

    static QString accessLevel(const QuenzorSession &session);
    static QString language(const QuenzorSession &session);
    static QStringList parseTopQuestions(const QString &html);
    static QString plainText(const QString &html);

    // https://<assistant host>:9000, no path.
    static QUrl defaultEndpoint();
    static QUrl feedbackEndpoint();
    static void setEndpointsForTesting(std::optional<QUrl> assistant, std::optional<QUrl> feedback);
    static JqAiLimits limits();
    static void setLimitsForTesting(std::optional<JqAiLimits> limits);

private:
    QCoro::Task<JqAiResponse> send(Row payload, bool stream, StatusCallback onStatus);
    QNetworkReply *post(const QUrl &url, QNetworkRequest request, QByteArray body);

    std::unique_ptr<QNetworkAccessManager> m_client;
    QUrl m_backendUri;
    QList<QPointer<QNetworkReply>> m_inFlight;
};
