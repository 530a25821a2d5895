#pragma once

#include "controls/jq_value_list.h"
#include "platform/app_export.h"

#include <QFrame>

class QLineEdit;
class SearchDateField;
struct ReceiptDraft;

// "Dados do recibo": the document type and series of the receipt, its two dates, the
// external reference and the notes. Texts go straight into the draft; choices are reported.
class APP_EXPORT ReceiptDocumentSection : public QFrame
{
    Q_OBJECT
public:
    // `draft` must outlive the section and hold the texts of its fields.
    explicit ReceiptDocumentSection(ReceiptDraft *draft, QWidget *parent = nullptr);

    void refresh();

    JqValueList *typeList() const { return m_type; }
    JqValueList *seriesList() const { return m_series; }
    SearchDateField *documentDate() const { return m_documentDate; }
    SearchDateField *paymentDate() const { return m_paymentDate; }
    QLineEdit *referenceField() const { return m_reference; }
    QLineEdit *notesField() const { return m_notes; }

Q_SIGNALS:
    void typeChosen(const QString &code);
    void seriesChosen(const QString &code);

private:
    ReceiptDraft *m_draft = nullptr;
    JqValueList::OnChanged m_onType;
    JqValueList::OnChanged m_onSeries;
    JqValueList *m_type = nullptr;
    JqValueList *m_series = nullptr;
    SearchDateField *m_documentDate = nullptr;
    SearchDateField *m_paymentDate = nullptr;
    QLineEdit *m_reference = nullptr;
    QLineEdit *m_notes = nullptr;
};
