#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class DocumentFormDialogState;
class DocumentFormInputs;
class DocumentLookupInput;
class DocumentSectionModel;
class DocumentTextInput;
class QLabel;
class QPushButton;

// "PAGAMENTOS": record a payment of the document ("Gravar" runs the document action, which
// checks and confirms it) and list the payments the back end holds.
class APP_EXPORT DocumentPaymentsSection : public QWidget
{
    Q_OBJECT
public:
    DocumentPaymentsSection(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent = nullptr);

    // "Conta": "Nenhuma" with an empty code, then the editor's accounts as they are.
    static QList<LookupValue> accountItems(const QList<LookupValue> &accounts);
    static DocumentLookupInput *paymentAccountLookup(DocumentFormDialogState *state, DocumentFormInputs *inputs,
                                                     QWidget *parent);
    // Why a payment amount is refused: not a number, more than two decimals or zero (a
    // negative amount undoes one recorded by mistake); none when it passes.
    static std::optional<QString> amountError(const QString &text, bool required);

    DocumentSectionModel *model() const { return m_model; }
    QPushButton *saveButton() const { return m_save; }
    DocumentLookupInput *accountLookup() const { return m_account; }
    QLabel *errorLabel() const { return m_error; }

private:
    void refresh();

    QPointer<DocumentFormDialogState> m_state;
    DocumentSectionModel *m_model = nullptr;
    QPushButton *m_save = nullptr;
    DocumentLookupInput *m_account = nullptr;
    DocumentTextInput *m_amount = nullptr;
    DocumentTextInput *m_date = nullptr;
    QLabel *m_error = nullptr;
    // A payment started here runs: its failure is shown under the fields.
    bool m_saving = false;
};
