/*
 * Shows the instalments of a document with a form to generate them. The button hands the work to
 * the state's shared writes object, which reads the form fields, sends them and reloads the
 * instalment list; the table follows by listening for changes of that list's section. An empty
 * list is turned into one marker row, which the column functions recognise and show as a "none"
 * line, so the table needs no special case of its own.
 */
#include "office/documents/editor/sections/document_duplicata_section.h"

#include "core/numbers/office_number.h"
#include "office/documents/editor/sections/document_complement_writes.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_inputs.h"
#include "office/documents/editor/sections/document_section_model.h"
#include "office/documents/editor/sections/document_section_table.h"
#include "office/documents/editor/document_write_panel.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString duplicataKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// Marks the one row shown when there are no instalments.
QString duplicataNoneMark()
{
    // The leading control character keeps the mark apart from ordinary field names. A hex escape
    // takes in every hex digit that follows it, so the word after it must not begin with a digit
    // or a letter from a to f.
    return QStringLiteral("\x01none");
}

// Wraps a column's text function so that the marker row gives a dash before that function is
// called; the functions passed in can then assume a real instalment.
DocumentSectionModel::Column duplicataColumn(const QString &title, std::function<QString(const Row &)> text,
                                             bool numeric = false)
{
    return {title,
            [text = std::move(text)](const Row &row) {
                return row.contains(duplicataNoneMark()) ? QStringLiteral("—") : text(row);
            },
            numeric};
}
} // namespace

Rows DocumentDuplicataSection::shownRows(const Rows &duplicates)
{
    if (!duplicates.isEmpty()) {
        return duplicates;
    }
    // Only the presence of the key is tested, so its value "1" carries no meaning.
    return {Row{{duplicataNoneMark(), QStringLiteral("1")}}};
}

DocumentSectionModel *DocumentDuplicataSection::duplicateModel(QObject *parent)
{
    QList<DocumentSectionModel::Column> columns;
    // Built without duplicataColumn because this column shows "Sem duplicatas" on the marker row,
    // where the others show a dash. For a real row, the first non-blank of the four names is used.
    columns.append({QStringLiteral("#"),
                    [](const Row &row) {
                        return row.contains(duplicataNoneMark())
                            ? QStringLiteral("Sem duplicatas")
                            : row.firstNonBlank({duplicataKey("Sequencia"), duplicataKey("Duplicata"),
                                                 duplicataKey("Numero_Duplicata"), duplicataKey("Numero")});
                    },
                    false});
    columns.append(duplicataColumn(
        QStringLiteral("Valor"),
        [](const Row &row) { return OfficeNumber::decimalCell(row.value(duplicataKey("Valor")), 2); }, true));
    // The due date is taken from the first of these fields that is not blank, so a row with only
    // Data shows that date both here and in the last column.
    columns.append(duplicataColumn(QStringLiteral("Venc."), [](const Row &row) {
        return row.firstNonBlank({duplicataKey("Data_Vencimento"), duplicataKey("Vencimento"), duplicataKey("Data")});
    }));
    columns.append(duplicataColumn(QStringLiteral("Prot."),
                                   [](const Row &row) { return row.value(duplicataKey("Data_Protesto")); }));
    // A row without the field shows a dash, while a field that is present but empty stays empty.
    columns.append(duplicataColumn(QStringLiteral("Dia"), [](const Row &row) {
        return row.contains(duplicataKey("Dia")) ? row.value(duplicataKey("Dia")) : QStringLiteral("—");
    }));
    columns.append(duplicataColumn(QStringLiteral("Data"), [](const Row &row) { return row.value(duplicataKey("Data")); }));
    return new DocumentSectionModel(std::move(columns), parent);
}

DocumentDuplicataSection::DocumentDuplicataSection(DocumentFormDialogState *state, DocumentFormInputs *inputs,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("complementDuplicata"));
    using namespace DocumentWritePanel;
    using Keyboard = DocumentInputSpec::Keyboard;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceM);
    column->addWidget(heading(QStringLiteral("Gerar duplicata"), this));
    // Created before the row of inputs because it is handed to flowRow as the last item.
    m_create = writeButton(state, QStringLiteral("GERAR"), QStringLiteral("duplicateCreate"), 0, this);
    column->addWidget(flowRow(
        {inputs->dateInput({duplicataKey("Duplicata_Inicio"), QStringLiteral("Data início"), 150, false, false}, this),
         inputs->input({duplicataKey("Duplicata_Quantidade"), QStringLiteral("Quantidade"), 120, Keyboard::number}, this),
         inputs->input({duplicataKey("Duplicata_Espacamento"), QStringLiteral("Espaçamento dias"), 150, Keyboard::number},
                       this),
         inputs->input({duplicataKey("Duplicata_Protesto"), QStringLiteral("Protesto dias"), 130, Keyboard::number}, this),
         inputs->input({duplicataKey("Duplicata_Valor"), QStringLiteral("Valor"), 150, Keyboard::number}, this),
         inputs->input({duplicataKey("Duplicata_Emissao"), QStringLiteral("Local emissão"), 240}, this), m_create},
        this));
    // The task is run on the writes object and not on this section: that object belongs to the
    // state, so a tab closed in the middle of the request does not take the task's owner with it.
    connect(m_create, &QPushButton::clicked, this, [this] {
        if (m_state) {
            DocumentComplementWrites *writes = DocumentComplementWrites::of(m_state);
            TaskRunner::run(writes, writes->createDuplicate());
        }
    });
    column->addWidget(heading(QStringLiteral("Parcelas"), this));
    m_model = duplicateModel(this);
    auto *table = new DocumentSectionTable(m_model, this);
    table->setObjectName(QStringLiteral("duplicatesTable"));
    column->addWidget(table);
    // The signal covers every section of the state, so the name is compared first; createDuplicate
    // reloads under this same name.
    connect(state, &DocumentFormDialogState::sectionChanged, this, [this](const QString &action) {
        if (action == u"Document.Duplicate.Query") {
            refresh();
        }
    });
    // Fills the table with what the state already holds, or with the marker row, since no signal
    // may come after the section is built. The model must exist by now.
    refresh();
}

void DocumentDuplicataSection::refresh()
{
    // Once the state is gone, the table keeps the rows it last showed.
    if (m_state) {
        m_model->replaceAll(shownRows(m_state->sections().section(duplicataKey("Document.Duplicate.Query"))));
    }
}
