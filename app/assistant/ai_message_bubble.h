#pragma once

#include "assistant/ai_message.h"
#include "platform/app_export.h"

#include <QFrame>

class QLabel;
class QToolButton;
class QVBoxLayout;

// One bubble of the conversation, drawn from its message: the name line, the text (HTML in a
// closed rich-text view, else plain selectable text), the chart, the actions, the time line
// and the thank-you note. Actions that need the page are signals.
class APP_EXPORT AiMessageBubble : public QFrame
{
    Q_OBJECT
public:
    AiMessageBubble(const AiMessage &message, const QString &userName, QWidget *parent = nullptr);

    const AiMessage &message() const { return m_message; }
    // After a stored rating: the filled thumb and the note.
    void setRating(bool liked, const QString &thanksNote);

Q_SIGNALS:
    void putInField(const QString &text);
    void detailsRequested(const QString &title, const QString &text);
    void saveFileRequested();
    void rateRequested(bool liked);

private:
    void addActions(QVBoxLayout *layout, const AiMessageParts &parts);
    void showRating();

    AiMessage m_message;
    QToolButton *m_like = nullptr;
    QToolButton *m_dislike = nullptr;
    QLabel *m_thanks = nullptr;
};
