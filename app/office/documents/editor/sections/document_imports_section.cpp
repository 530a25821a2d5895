/*
 * Lists a document's import records in a read-only table with a button that reads them again. A
 * press only starts the load; the table and the line saying there are no records are both updated
 * in refresh(), which runs at construction, when the state reports this section changed, and when
 * its errors change. The line depends on two things, the rows and the recorded read errors, so
 * both signals are needed to keep it right.
 */
#include "office/documents/editor/sections/document_imports_section.h"

#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/sections/document_section_model.h"
#include "office/documents/editor/sections/document_section_table.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The single name behind the load, the change filter, the row lookup and the error lookup; the
// four must agree or the table would miss its own reads.
QString importAction()
{
    return QStringLiteral("Document.Import.Query");
}

DocumentSectionModel::Column importColumn(const QString &title, const char *field, bool numeric = false)
{
    const QString key = QString::fromLatin1(field);
    return {title, [key](const Row &row) { return row.value(key); }, numeric};
}
} // namespace

DocumentImportsSection::DocumentImportsSection(DocumentFormDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("complementImports"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceS);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Registos de importação/exportação"), this);
    KivoStyle::setKind(title, KivoStyle::Kind::heading);
    top->addWidget(title);
    top->addStretch();
    m_refresh = new QPushButton(QStringLiteral("ATUALIZAR"), this);
    m_refresh->setObjectName(QStringLiteral("importsRefresh"));
    KivoStyle::setKind(m_refresh, KivoStyle::Kind::textButton);
    // The state is held weakly, so a press after it has been destroyed does nothing.
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (m_state) {
            TaskRunner::run(m_state, m_state->sections().loadSection(importAction()));
        }
    });
    top->addWidget(m_refresh);
    column->addLayout(top);

    m_model = new DocumentSectionModel({importColumn(QStringLiteral("DI"), "DI"),
                                        importColumn(QStringLiteral("Data DI"), "DI_Data"),
                                        importColumn(QStringLiteral("Desembaraço"), "Data_Desembaraco"),
                                        importColumn(QStringLiteral("Estado"), "Estado_Desembaraco"),
                                        importColumn(QStringLiteral("Valor aduaneiro"), "Valor_Aduaneiro", true)});
    auto *table = new DocumentSectionTable(m_model, this);
    table->setObjectName(QStringLiteral("importsTable"));
    column->addWidget(table);
    m_empty = new QLabel(QStringLiteral("Sem registos de importação neste documento."), this);
    m_empty->setObjectName(QStringLiteral("importsEmpty"));
    KivoStyle::setKind(m_empty, KivoStyle::Kind::help);
    column->addWidget(m_empty);

    connect(state, &DocumentFormDialogState::sectionChanged, this, [this](const QString &action) {
        if (action == importAction()) {
            refresh();
        }
    });
    // Errors have their own signal: recording or clearing one can change whether the empty line
    // may show even when the rows stay the same.
    connect(state, &DocumentFormDialogState::errorsChanged, this, &DocumentImportsSection::refresh);
    refresh();
}

void DocumentImportsSection::refresh()
{
    if (!m_state) {
        return;
    }
    const Rows imports = m_state->sections().section(importAction());
    m_model->replaceAll(imports);
    const auto &errors = m_state->sections().sectionErrors();
    // Each error entry is a pair whose first part is the action that failed; errors of other
    // sections do not count here.
    const bool failed
        = std::any_of(errors.cbegin(), errors.cend(), [](const auto &error) { return error.first == importAction(); });
    // No rows proves nothing after a failed read. Zero rows without an error shows the line, zero
    // rows with an error hides it, and two rows hide it either way.
    m_empty->setVisible(imports.isEmpty() && !failed);
}
