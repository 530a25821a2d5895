#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentFormInputs;
class DocumentLineActions;
class DocumentLookupInput;
class DocumentTextInput;
class FieldSentenceLine;
class QPushButton;
class QTimer;
class QToolButton;

// The row that adds a line to the document: EAN, product (with its picker), description,
// quantity, price, discount and VAT code, then "CRIAR LINHA" and "LIMPAR". From 1100 pixels
// on it is one row whose product and description share the free width; narrower, it flows
// over several rows. Typing three characters in the product and pausing opens the picker.
// A line its rules refuse is not sent: why shows under the row, until the field is corrected.
class APP_EXPORT DocumentLineCreator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int oneRowWidth = 1100;
    static constexpr int gap = 8;
    static constexpr int narrowTextWidth = 300;
    static constexpr int searchDelayMs = 300;

    DocumentLineCreator(DocumentFormDialogState *state, DocumentFormInputs *inputs, DocumentLineActions *actions,
                        QWidget *parent = nullptr);

    DocumentTextInput *productInput() const { return m_product; }
    DocumentTextInput *descriptionInput() const { return m_description; }
    QToolButton *searchButton() const;
    QPushButton *createButton() const { return m_create; }
    QPushButton *clearButton() const { return m_clear; }
    // Pending while the product text waits for its pause; stops with the creator.
    QTimer *searchTimer() const { return m_searchTimer; }
    // What keeps the line from being sent, one sentence a line; empty when nothing does.
    QString sentence() const;
    FieldSentenceLine *sentenceLine() const { return m_sentence; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleSearch(const QString &text);
    void searchNow();
    void fitTexts();
    void followBusy();
    // The line's fields against their rules before "CRIAR LINHA" sends it; true when all pass.
    bool checkLine();
    // A refused field was changed: its sentence goes once it passes, or says what is still wrong.
    void recheck();
    void showProblems();

    QPointer<DocumentFormDialogState> m_state;
    QPointer<DocumentLineActions> m_actions;
    QList<QWidget *> m_fixed;
    DocumentTextInput *m_product = nullptr;
    DocumentTextInput *m_description = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_clear = nullptr;
    QTimer *m_searchTimer = nullptr;
    FieldSentenceLine *m_sentence = nullptr;
    Row m_problems; // each refused creator field and its sentence, in the row's order
};
