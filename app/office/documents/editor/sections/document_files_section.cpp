/*
 * Builds the panel for attaching one file to a document and listing the files held for it. The
 * choose and add buttons hand their work to the document's complement writes, while the refresh
 * button reloads the file section through the form state. The table is not touched by the buttons:
 * its rows are copied from the state when the state reports that the file section changed. One
 * action name, "Document.File.Query", therefore ties the reload, the change filter and the row
 * lookup together.
 */
#include "office/documents/editor/sections/document_files_section.h"

#include "office/documents/editor/sections/document_complement_writes.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_inputs.h"
#include "office/documents/editor/sections/document_section_model.h"
#include "office/documents/editor/sections/document_section_table.h"
#include "office/documents/editor/document_write_panel.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString filesKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// The key is converted once and captured by value, because the lambda stays in the model long
// after this function and its arguments are gone.
DocumentSectionModel::Column filesColumn(const QString &title, const char *field, bool numeric = false)
{
    const QString key = filesKey(field);
    return {title, [key](const Row &row) { return row.value(key); }, numeric};
}
} // namespace

// Needs no section or state, so the columns can be built on their own; the model starts without
// rows and belongs to the given parent. The second argument of each column is the row key it
// reads, the title is only what the user sees.
DocumentSectionModel *DocumentFilesSection::fileModel(QObject *parent)
{
    return new DocumentSectionModel({filesColumn(QStringLiteral("Nome"), "Nome_Ficheiro"),
                                     filesColumn(QStringLiteral("Descrição"), "Descricao"),
                                     filesColumn(QStringLiteral("Tipo"), "Tipo_Ficheiro"),
                                     filesColumn(QStringLiteral("Tamanho"), "Tamanho_Ficheiro", true),
                                     filesColumn(QStringLiteral("Data"), "Data"),
                                     filesColumn(QStringLiteral("Utilizador"), "UserID")},
                                    parent);
}

DocumentFilesSection::DocumentFilesSection(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("complementFiles"));
    using namespace DocumentWritePanel;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceM);
    column->addWidget(heading(QStringLiteral("Ficheiros do documento"), this));

    m_choose = writeButton(state, QStringLiteral("ESCOLHER"), QStringLiteral("fileChoose"), 160, this, false);
    m_choose->setIcon(QIcon::fromTheme(QStringLiteral("mail-attachment")));
    m_add = writeButton(state, QStringLiteral("ADICIONAR"), QStringLiteral("fileAdd"), 0, this);
    m_refresh = writeButton(state, QStringLiteral("ATUALIZAR"), QStringLiteral("filesRefresh"), 0, this, false);
    column->addWidget(flowRow(
        {m_choose,
         inputs->input({filesKey("Ficheiro_Nome"), QStringLiteral("Nome do ficheiro"), 260,
                        DocumentInputSpec::Keyboard::text, 1, true},
                       this),
         inputs->input({filesKey("Ficheiro_Tipo"), QStringLiteral("Tipo"), 190, DocumentInputSpec::Keyboard::text, 1, true},
                       this),
         inputs->input({filesKey("Ficheiro_Descricao"), QStringLiteral("Descrição"), 360}, this), m_add, m_refresh},
        this));
    // Looks the writes up at each click instead of keeping a pointer. The result is null once the
    // state is gone, and both callers below then do nothing.
    const auto writes = [this]() -> DocumentComplementWrites * {
        return m_state ? DocumentComplementWrites::of(m_state) : nullptr;
    };
    connect(m_choose, &QPushButton::clicked, this, [writes] {
        if (DocumentComplementWrites *w = writes()) {
            TaskRunner::run(w, w->selectDocumentFile());
        }
    });
    connect(m_add, &QPushButton::clicked, this, [writes] {
        if (DocumentComplementWrites *w = writes()) {
            TaskRunner::run(w, w->saveDocumentFile());
        }
    });
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (m_state) {
            TaskRunner::run(m_state, m_state->sections().loadSection(filesKey("Document.File.Query")));
        }
    });

    // Owned by this widget, so the raw pointer handed out by model() is good only as long as the
    // section lives.
    m_model = fileModel(this);
    auto *table = new DocumentSectionTable(m_model, this);
    table->setObjectName(QStringLiteral("filesTable"));
    column->addWidget(table);
    const auto refresh = [this] {
        if (m_state) {
            m_model->replaceAll(m_state->sections().section(filesKey("Document.File.Query")));
        }
    };
    // The signal carries the action name of whichever section changed, so other sections' loads
    // must not cause a refill here.
    connect(state, &DocumentFormDialogState::sectionChanged, this, [refresh](const QString &action) {
        if (action == u"Document.File.Query") {
            refresh();
        }
    });
    // Shows rows the state may already hold; without this first fill they would stay unseen until
    // the next change signal.
    refresh();
}
