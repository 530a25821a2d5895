#pragma once

#include "platform/app_export.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The question field (one to four lines; Enter sends, Shift+Enter breaks the line; a letter typed
// at the start of a sentence becomes a capital) and "Enviar".
class APP_EXPORT AiScreenQuestionRow : public QWidget
{
    Q_OBJECT
public:
    explicit AiScreenQuestionRow(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // While an answer is awaited "Enviar" is off (Enter still reaches the page, which ignores it).
    void setWaiting(bool waiting);

    QPlainTextEdit *field() const { return m_field; }
    QPushButton *sendButton() const { return m_send; }

Q_SIGNALS:
    void submitted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitLines();
    bool atSentenceStart() const;

    QPlainTextEdit *m_field = nullptr;
    QPushButton *m_send = nullptr;
};
