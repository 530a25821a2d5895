/*
 * Builds the block of the receipt form that holds document type, series, dates, reference and
 * notes, and keeps it in step with the shared ReceiptDraft. Text fields are handed pointers to
 * entries of the draft's `texts` map, while a picked type or series leaves only as a signal, so
 * the code that handles the signal has to store the code in the draft. `refresh()` carries state
 * the other way, from the draft to the widgets. Nothing here watches the draft, so `refresh()` has
 * to be called after its flags, lookups or chosen codes change.
 */
#include "office/finance/debts/receipt_document_section.h"

#include "controls/search_date_field.h"
#include "office/finance/debts/receipt_draft.h"
#include "office/finance/debts/receipt_section_parts.h"
#include "platform/ui/kivo_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// An invalid variant, meaning no value, becomes an empty code, so the signals carry a plain string
// either way.
QString receiptChosenCode(const QVariant &value)
{
    return value.isValid() ? value.toString() : QString();
}
} // namespace

// `draft` is dereferenced during construction and so must not be null. `texts[...]` adds an empty
// text where the name is missing, and the address handed out stays good until that entry is erased
// or the whole map is replaced.
ReceiptDocumentSection::ReceiptDocumentSection(ReceiptDraft *draft, QWidget *parent)
    : QFrame(parent)
    , m_draft(draft)
{
    setObjectName(QStringLiteral("receiptDocumentSection"));
    // Both handlers must be set before the closing `refresh()`, which passes them on to the lists.
    m_onType = [this](const QVariant &value) { Q_EMIT typeChosen(receiptChosenCode(value)); };
    m_onSeries = [this](const QVariant &value) { Q_EMIT seriesChosen(receiptChosenCode(value)); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceS);
    column->addWidget(ReceiptSectionParts::title(QStringLiteral("1"), QStringLiteral("Dados do recibo"),
                                                 QStringLiteral("Documento que será emitido"), this));

    auto *first = new QHBoxLayout;
    const JqValueList::Options plain{false, {}};
    m_type = new JqValueList(JqFieldDecoration{QStringLiteral("Tipo de documento"), {}, {}, {}, true}, QVariant(), {},
                             {}, plain, this);
    m_type->setObjectName(QStringLiteral("receiptType"));
    // The row's stretch factors are 140, 55, 100 and 100, 395 together, so the type list gets
    // about 35% of the width as long as minimum sizes allow it.
    first->addWidget(m_type, 140);
    m_series = new JqValueList(JqFieldDecoration{QStringLiteral("Série"), {}, {}, {}, true}, QVariant(), {}, {}, plain,
                               this);
    m_series->setObjectName(QStringLiteral("receiptSeries"));
    first->addWidget(m_series, 55);
    const auto dateField = [this, first](const char *name, const QString &label, const char *objectName) {
        auto *box = new QWidget(this);
        auto *stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto *caption = new QLabel(label, box);
        KivoStyle::setKind(caption, KivoStyle::Kind::help);
        stack->addWidget(caption);
        auto *field = new SearchDateField(&m_draft->texts[QLatin1String(name)], label, box);
        field->setObjectName(QLatin1String(objectName));
        field->setBounds(QDate(1900, 1, 1), QDate(2100, 1, 1));
        stack->addWidget(field);
        // With an alignment given, the box keeps its own height at the bottom of the row instead
        // of being stretched to the row's height.
        first->addWidget(box, 100, Qt::AlignBottom);
        return field;
    };
    m_documentDate = dateField("Data_Documento", QStringLiteral("Data do documento"), "receiptDocumentDate");
    m_paymentDate = dateField("Data_Pagamento", QStringLiteral("Data do pagamento"), "receiptPaymentDate");
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->addWidget(ReceiptSectionParts::textField(QStringLiteral("Referência externa"),
                                                     &m_draft->texts[QStringLiteral("Referencia_Externa")], 25,
                                                     "receiptReference", this, &m_reference),
                      1);
    second->addWidget(ReceiptSectionParts::textField(QStringLiteral("Observações"),
                                                     &m_draft->texts[QStringLiteral("Observacoes")], 2000,
                                                     "receiptNotes", this, &m_notes),
                      1);
    column->addLayout(second);
    // Comes last because it touches all six fields created above.
    refresh();
}

void ReceiptDocumentSection::refresh()
{
    const ReceiptDraft &d = *m_draft;
    // A receipt that may be made already is sent again only as it was sent.
    const bool open = !d.busy && !d.createUnanswered;
    ReceiptSectionParts::showList(m_type, d.entries(QStringLiteral("Type")), d.documentType, open, m_onType);
    // The series entries are filtered by `documentType`, so a newly chosen type must be in the
    // draft before this runs, or the series of the earlier type are listed.
    ReceiptSectionParts::showList(m_series, d.entries(QStringLiteral("Series")), d.series, open, m_onSeries);
    m_documentDate->setEnabled(open);
    m_paymentDate->setEnabled(open);
    m_reference->setEnabled(open);
    m_notes->setEnabled(open);
}
