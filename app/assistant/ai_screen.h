#pragma once

#include "assistant/ai_message.h"
#include "assistant/client/jq_ai_service.h"
#include "core/client/write_outbox.h"
#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_session.h"
#include "platform/app_export.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

class AiMessageBubble;
class AiScreenQuestionRow;
class AiScreenSelectors;
class JqAiService;
class QLabel;
class QPropertyAnimation;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The assistant page: a conversation of questions and answers (text, HTML, SQL, sources,
// chart, file, time line) that the operator rates. One question or clear at a time; ratings,
// file saves and the selectors stay usable meanwhile. Nothing but an unanswered rating is kept
// between openings.
class APP_EXPORT AiScreen : public QWidget
{
    Q_OBJECT
public:
    AiScreen(QuenzorSession session, QUrl backendUri, QWidget *parent = nullptr);
    ~AiScreen() override;

    QList<AiMessage> messages() const;
    bool awaitingAnswer() const { return m_awaiting; }
    QString statusText() const { return m_statusText; }
    QString lastQuestion() const { return m_lastQuestion; }
    QStringList topQuestions() const { return m_topQuestions; }
    std::optional<QString> topQuestionError() const { return m_topQuestionError; }
    AiScreenSelectors *selectors() const { return m_selectors; }
    AiScreenQuestionRow *questionRow() const { return m_questionRow; }
    QList<AiMessageBubble *> bubbles() const;

private:
    struct Entry
    {
        quint64 id = 0;
        QPointer<QWidget> row;
        QPointer<AiMessageBubble> bubble;
    };

    QWidget *buildTitleBar();
    QWidget *buildConversation();
    JqAiService &service();
    void appendMessage(const AiMessage &message);
    void removeEntry(qsizetype index);
    qsizetype indexOf(quint64 id) const;
    void setAwaiting(bool awaiting);
    void showStatus(const QString &status);
    void refreshControls();

    QCoro::Task<void> _send();
    QCoro::Task<void> _clear();
    QCoro::Task<void> _feedback(quint64 id, bool liked);
    // The ratings an earlier page or run left unanswered, sent again as they were under their ids.
    QCoro::Task<void> _resendKeptRatings();
    QCoro::Task<void> _saveFile(quint64 id);
    QCoro::Task<void> _loadTopQuestions();
    QCoro::Task<void> _details(QString title, QString text);
    void _toBottom();
    void _error(std::exception_ptr error);

    const QuenzorSession m_session;
    // Each answer's rating left unanswered, as it went: rated again, it goes once more exactly
    // so under its id (a rating is stored once), and a different choice after it under its own.
    // One left unanswered outlives the page and a restart, in the assistant's own rows of the
    // outbox, and goes again when the page opens next.
    QHash<quint64, JqAiRating> m_heldRatings;
    WriteOutbox m_keptRatings;
    const QUrl m_backendUri;
    std::unique_ptr<JqAiService> m_ai;

    QList<Entry> m_entries;
    quint64 m_nextId = 1;
    QString m_lastQuestion;
    QString m_statusText;
    bool m_awaiting = false;
    QStringList m_topQuestions;
    std::optional<QString> m_topQuestionError;

    QToolButton *m_lastQuestionButton = nullptr;
    QToolButton *m_clearButton = nullptr;
    AiScreenSelectors *m_selectors = nullptr;
    QScrollArea *m_conversation = nullptr;
    QVBoxLayout *m_messagesLayout = nullptr;
    QWidget *m_waitingRow = nullptr;
    QLabel *m_waitingText = nullptr;
    QPropertyAnimation *m_scroll = nullptr;
    AiScreenQuestionRow *m_questionRow = nullptr;
};
