#pragma once

#include "platform/app_export.h"
#include "settings/config_screen_texts.h"

#include <QFrame>
#include <QList>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The common box of a settings section: a heading over a column of fields. Each section
// edits one draft; the page compares drafts, the section only shows and changes its own.
class APP_EXPORT ConfigScreenSection : public QFrame
{
    Q_OBJECT
public:
    explicit ConfigScreenSection(const QString &objectName, QWidget *parent = nullptr);

    // Relabels every text in the page's language.
    virtual void retranslate(const ConfigScreenTexts &texts) = 0;

Q_SIGNALS:
    // The operator changed the draft.
    void edited();

protected:
    QVBoxLayout *body() const { return m_body; }
    void setHeading(const QString &text);
    // A row of exclusive choice buttons, one per object name; the section checks them.
    QList<QPushButton *> choiceRow(const QStringList &objectNames);
    QLabel *helpLabel();
    // Puts the item valued `value` in `box` without telling anyone.
    static void select(QComboBox *box, const QVariant &value);

private:
    QVBoxLayout *m_body = nullptr;
    QLabel *m_heading = nullptr;
};
