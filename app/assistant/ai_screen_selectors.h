#pragma once

#include "assistant/client/jq_ai_service.h"
#include "platform/app_export.h"

#include <QStringList>
#include <QWidget>

class QComboBox;

// The selector bar: the assistant's name, "Modelo", "Programa" and "Tema" (the last two only
// at access level "0"), and the frequent questions. Choosing only changes the choice; a
// frequent question is handed to the page, which puts it into the question field.
class APP_EXPORT AiScreenSelectors : public QWidget
{
    Q_OBJECT
public:
    explicit AiScreenSelectors(const QString &accessLevel, QWidget *parent = nullptr);

    // The model, topic and program shown now.
    JqAiChoice choice() const;
    void setTopQuestions(const QStringList &questions);
    // The list could not be read: labelled with `text`, disabled.
    void setTopQuestionError(const QString &text);

    QComboBox *models() const { return m_models; }
    QComboBox *programs() const { return m_programs; }
    QComboBox *topics() const { return m_topics; }
    QComboBox *topQuestions() const { return m_questions; }

Q_SIGNALS:
    void questionChosen(const QString &question);

private:
    QComboBox *m_models = nullptr;
    QComboBox *m_programs = nullptr;
    QComboBox *m_topics = nullptr;
    QComboBox *m_questions = nullptr;
};
