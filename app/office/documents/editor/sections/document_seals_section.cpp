/*
 * Lets the user create a seal for a document and lists the seals held for it. Creating goes
 * through the document's complement writes, reading again goes through the form state's sections.
 * Neither click fills the table: the rows are copied from the state when it reports a change of
 * "Document.Seal.Query", the same name the reload asks for.
 */
#include "office/documents/editor/sections/document_seals_section.h"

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
QString sealsKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// Binds one row key to one column. The lambda owns its copy of the key, since the model calls it
// after this function has returned.
DocumentSectionModel::Column sealsColumn(const QString &title, const char *field, bool numeric = false)
{
    const QString key = sealsKey(field);
    return {title, [key](const Row &row) { return row.value(key); }, numeric};
}
} // namespace

DocumentSealsSection::DocumentSealsSection(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("complementSeals"));
    using namespace DocumentWritePanel;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceM);
    column->addWidget(heading(QStringLiteral("Lacres"), this));
    m_create = writeButton(state, QStringLiteral("CRIAR"), QStringLiteral("sealCreate"), 130, this);
    m_refresh = writeButton(state, QStringLiteral("ATUALIZAR"), QStringLiteral("sealsRefresh"), 140, this, false);
    column->addWidget(
        flowRow({inputs->input({sealsKey("Lacre_Numero"), QStringLiteral("Número do lacre"), 220}, this), m_create, m_refresh},
                this));
    // The writes object is fetched at the click and only after the state is known to exist, so no
    // pointer to it has to be kept in step with the state.
    connect(m_create, &QPushButton::clicked, this, [this] {
        if (m_state) {
            DocumentComplementWrites *writes = DocumentComplementWrites::of(m_state);
            TaskRunner::run(writes, writes->saveSeal());
        }
    });
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (m_state) {
            TaskRunner::run(m_state, m_state->sections().loadSection(sealsKey("Document.Seal.Query")));
        }
    });
    // The first argument is the title on screen and the second the key in the row; a key that
    // differs from the row's would leave the column blank. Weights and measures are marked
    // numeric, while the seal number is treated as text.
    m_model = new DocumentSectionModel(
        {sealsColumn(QStringLiteral("Lacre"), "Lacres"), sealsColumn(QStringLiteral("Peso líquido"), "Peso_Liquido", true),
         sealsColumn(QStringLiteral("Peso bruto"), "Peso_Bruto", true), sealsColumn(QStringLiteral("Altura"), "Altura", true),
         sealsColumn(QStringLiteral("Comprimento"), "Comprimento", true),
         sealsColumn(QStringLiteral("Largura"), "Largura", true), sealsColumn(QStringLiteral("Data"), "Data"),
         sealsColumn(QStringLiteral("Utilizador"), "UserID")},
        this);
    auto *table = new DocumentSectionTable(m_model, this);
    table->setObjectName(QStringLiteral("sealsTable"));
    column->addWidget(table);
    // Captures only this, so it can be copied into the connection below. That connection has the
    // section as its context and ends with it, which keeps the captured pointer valid.
    const auto refresh = [this] {
        if (m_state) {
            m_model->replaceAll(m_state->sections().section(sealsKey("Document.Seal.Query")));
        }
    };
    // Other sections report through the same signal, so the name is checked before the rows are
    // replaced.
    connect(state, &DocumentFormDialogState::sectionChanged, this, [refresh](const QString &action) {
        if (action == u"Document.Seal.Query") {
            refresh();
        }
    });
    // Fills the table from what the state already holds, because a section loaded before this
    // widget existed sends no new signal.
    refresh();
}
