/*
 * Splits the document's tax rows between an external and an internal table. The constructor builds
 * both cards first, then listens to the dialog state and does a first refresh(). Each refresh()
 * reads the whole tax section again, sorts its rows with isInternal() and replaces the content of
 * both models. It also decides whether the lines saying there are no taxes are shown, which
 * depends on the section's errors as well as its rows.
 */
#include "office/documents/editor/sections/document_taxes_section.h"

#include "core/numbers/office_number.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_paper.h"
#include "office/documents/editor/sections/document_section_model.h"
#include "office/documents/editor/sections/document_section_table.h"
#include "platform/ui/kivo_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kTaxTablesGap = 18;

QString taxKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// The same key reads the section, filters sectionChanged and finds the load error, so the three
// cannot drift apart.
QString taxAction()
{
    return QStringLiteral("Document.Tax.Query");
}
} // namespace

bool DocumentTaxesSection::isInternal(const Row &tax)
{
    // A missing or empty flag, like any text other than these two, puts the tax in the external
    // table.
    const QString flag = tax.value(taxKey("Interno")).toLower();
    return flag == u"1" || flag == u"true";
}

DocumentSectionModel *DocumentTaxesSection::taxModel(QObject *parent)
{
    using Column = DocumentSectionModel::Column;
    // Makes a column's text function. The key and the number of places are captured by value
    // because the function outlives this call inside the model.
    const auto decimals = [](const char *field, int places) {
        const QString key = taxKey(field);
        return [key, places](const Row &row) { return OfficeNumber::decimalCell(row.value(key), places); };
    };
    QList<Column> columns = {
        {QStringLiteral("Imposto"),
         [](const Row &row) {
             // The test is whether the field exists, not whether it has text: an empty Descricao
             // is still shown instead of Impostos.
             return row.contains(taxKey("Descricao")) ? row.value(taxKey("Descricao")) : row.value(taxKey("Impostos"));
         },
         false},
        {QStringLiteral("Incidência"), decimals("Incidencia", 3), true},
        {QStringLiteral("Taxa %"), decimals("Taxa", 2), true},
        {QStringLiteral("Lei"), [](const Row &row) { return row.value(taxKey("Lei")); }, false},
        {QStringLiteral("Valor"), decimals("Valor", 4), true},
        {QStringLiteral("Valor Arred."),
         [](const Row &row) {
             // Without a rounded amount in the row, the plain Valor is shown to 2 places; the
             // column before it shows the same field to 4.
             const QString rounded = row.contains(taxKey("Valor_Arredondado")) ? row.value(taxKey("Valor_Arredondado"))
                                                                               : row.value(taxKey("Valor"));
             return OfficeNumber::decimalCell(rounded, 2);
         },
         true},
    };
    return new DocumentSectionModel(std::move(columns), parent);
}

DocumentTaxesSection::DocumentTaxesSection(DocumentFormDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("complementTaxes"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTaxTablesGap);
    // taxTable() also fills the model and label members, so both calls must come before the first
    // refresh(), which uses them unchecked.
    column->addWidget(taxTable(false, QStringLiteral("Impostos externos")));
    column->addWidget(taxTable(true, QStringLiteral("Impostos internos / retenções / outros")));
    connect(state, &DocumentFormDialogState::sectionChanged, this, [this](const QString &action) {
        if (action == taxAction()) {
            refresh();
        }
    });
    // An error can change the empty lines without any change in the rows, so it needs a refresh of
    // its own.
    connect(state, &DocumentFormDialogState::errorsChanged, this, &DocumentTaxesSection::refresh);
    refresh();
}

QWidget *DocumentTaxesSection::taxTable(bool internal, const QString &title)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceS);
    auto *heading = new QLabel(title, content);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);
    // Created without a parent; the table below takes ownership of it.
    DocumentSectionModel *model = taxModel();
    auto *table = new DocumentSectionTable(model, content);
    table->setObjectName(internal ? QStringLiteral("internalTaxes") : QStringLiteral("externalTaxes"));
    column->addWidget(table);
    auto *empty = new QLabel(QStringLiteral("Sem impostos registados neste documento."), content);
    empty->setObjectName(internal ? QStringLiteral("internalTaxesEmpty") : QStringLiteral("externalTaxesEmpty"));
    KivoStyle::setKind(empty, KivoStyle::Kind::help);
    column->addWidget(empty);
    (internal ? m_internal : m_external) = model;
    (internal ? m_internalEmpty : m_externalEmpty) = empty;
    return documentPaper(content, this);
}

void DocumentTaxesSection::refresh()
{
    if (!m_state) {
        return;
    }
    // One list feeds both tables, and rows keep their relative order within each.
    const Rows taxes = m_state->sections().section(taxAction());
    Rows external;
    Rows internal;
    for (const Row &tax : taxes) {
        (isInternal(tax) ? internal : external).append(tax);
    }
    m_external->replaceAll(external);
    m_internal->replaceAll(internal);
    const auto &errors = m_state->sections().sectionErrors();
    const bool failed
        = std::any_of(errors.cbegin(), errors.cend(), [](const auto &error) { return error.first == taxAction(); });
    // Both lines follow the whole list, not their own table: with two external taxes and no
    // internal one, neither line shows. After a failed load they stay hidden, since an empty list
    // then does not mean there are no taxes.
    const bool showEmpty = taxes.isEmpty() && !failed;
    m_externalEmpty->setVisible(showEmpty);
    m_internalEmpty->setVisible(showEmpty);
}
