/*
 * Builds the form for a document not yet created, with inputs bound to the shared state. The form
 * keeps no values of its own: the inputs edit the state, and the create button runs the state's
 * save action on what it holds. Choosing a document type also starts a new read of the series.
 * Both buttons are off while the state is busy, so a second save cannot be started from here
 * during the first.
 */
#include "office/documents/editor/document_new_form.h"

#include "office/documents/editor/document_company_header.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_inputs.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kCreateButtonWidth = 160;

QString newFormKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

DocumentLookupSpec newFormLookup(const char *field, const QString &label, int width,
                                 std::function<QList<LookupValue>()> values)
{
    // What is not set here keeps its default: editable, the current code added to the list, and
    // nothing run after a choice.
    DocumentLookupSpec spec;
    spec.field = newFormKey(field);
    spec.label = label;
    spec.width = width;
    spec.values = std::move(values);
    return spec;
}
} // namespace

DocumentNewForm::DocumentNewForm(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("documentNewForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceM);

    m_back = new QPushButton(QStringLiteral("DOCUMENTOS"), this);
    m_back->setObjectName(QStringLiteral("newDocumentBack"));
    KivoStyle::setKind(m_back, KivoStyle::Kind::outlinedButton);
    connect(m_back, &QPushButton::clicked, this, [this] {
        // Closing happens only inside the function given to leaveFrom, so the guard comes before
        // it. The state and the callback are tested there, at the time of closing, and not at the
        // click.
        UnsavedEditsGuard::leaveFrom(this, [this] {
            if (m_state && m_state->callbacks().close) {
                m_state->callbacks().close();
            }
        });
    });
    column->addWidget(m_back, 0, Qt::AlignRight);

    auto *top = new QHBoxLayout;
    top->setAlignment(Qt::AlignTop);
    top->setSpacing(KivoStyle::spaceL);
    top->addWidget(new DocumentCompanyHeader(state, this), 1);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::VLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Mid);
    top->addWidget(rule);
    // Only the caption depends on the side; the field edited is "Nome" for both.
    const QString party = state->callbacks().supplierSide ? QStringLiteral("Fornecedor") : QStringLiteral("Cliente");
    top->addWidget(inputs->input({newFormKey("Nome"), party, 0, DocumentInputSpec::Keyboard::text, 1, true}, this), 1,
                   Qt::AlignTop);
    column->addLayout(top);

    // The list functions below are called long after the constructor, so they hold a guarded
    // pointer and offer an empty list once the state is gone. They fetch the list at each call
    // because it may still be empty or be replaced later.
    QPointer<DocumentFormDialogState> guard(state);
    auto *choices = new QWidget(this);
    auto *choicesFlow = new FlowLayout(KivoStyle::spaceM, KivoStyle::spaceM, FlowLayout::Placement::left, choices);
    choicesFlow->addWidget(inputs->lookup(newFormLookup("Moeda", QStringLiteral("Moeda"), 250, [guard] {
        return guard ? guard->lookups().lists().currencies : QList<LookupValue>{};
    }),
                                          choices));
    DocumentLookupSpec type = newFormLookup("Tipo", QStringLiteral("Tipo de documento"), 320, [guard] {
        return guard ? guard->lookups().lists().documentTypes : QList<LookupValue>{};
    });
    // A failed series read leaves the list and the series as they were, silently.
    type.onChangedExtra = [guard] {
        // Runs after the lookup has put the chosen type in the field, so the reload starts from
        // the new type and not the previous one.
        if (guard) {
            TaskRunner::run<void>(guard, guard->lookups().reloadSeriesForType(), [] {}, [](std::exception_ptr) {});
        }
    };
    choicesFlow->addWidget(inputs->lookup(type, choices));
    choicesFlow->addWidget(inputs->lookup(newFormLookup("Serie", QStringLiteral("Série"), 180, [guard] {
        return guard ? guard->lookups().lists().series : QList<LookupValue>{};
    }),
                                          choices));
    choicesFlow->addWidget(inputs->dateInput({newFormKey("Data"), QStringLiteral("Data documento"), 170, false, true}, choices));
    column->addWidget(choices);

    auto *details = new QWidget(this);
    auto *detailsFlow = new FlowLayout(KivoStyle::spaceM, KivoStyle::spaceM, FlowLayout::Placement::left, details);
    detailsFlow->addWidget(inputs->percentInput(
        {newFormKey("DescontoGeral1"), QStringLiteral("Desconto geral 1 (%)"), 150, DocumentInputSpec::Keyboard::number},
        details));
    detailsFlow->addWidget(inputs->percentInput(
        {newFormKey("DescontoGeral2"), QStringLiteral("Desconto geral 2 (%)"), 150, DocumentInputSpec::Keyboard::number},
        details));
    detailsFlow->addWidget(inputs->input({newFormKey("Referencia"), QStringLiteral("Referência externa"), 220}, details));
    detailsFlow->addWidget(
        inputs->input({newFormKey("Observacoes"), QStringLiteral("Observações"), 330, DocumentInputSpec::Keyboard::text, 2},
                      details));
    m_create = new QPushButton(QStringLiteral("CRIAR DOCUMENTO"), details);
    m_create->setObjectName(QStringLiteral("createDocument"));
    KivoStyle::setKind(m_create, KivoStyle::Kind::filledButton);
    // At least 160 wide: the label is never cut in a larger type.
    m_create->setFixedHeight(KivoStyle::largeButtonHeight);
    m_create->setMinimumWidth(kCreateButtonWidth);
    connect(m_create, &QPushButton::clicked, this, [this] {
        if (m_state) {
            TaskRunner::run(m_state, m_state->actions().save());
        }
    });
    // The button is the last item of the same flow as the inputs, so it wraps to the next row with
    // them when the form is narrow.
    detailsFlow->addWidget(m_create);
    column->addWidget(details);
    // Takes up the spare height, which keeps the rows together at the top.
    column->addStretch();

    // The signal tells only of later changes, so refresh is also called once by hand to set the
    // buttons for a state that is already busy.
    connect(state, &DocumentFormDialogState::busyChanged, this, &DocumentNewForm::refresh);
    refresh();
}

void DocumentNewForm::refresh()
{
    // A deleted state counts as not idle, which leaves both buttons off.
    const bool idle = m_state && !m_state->busy();
    m_back->setEnabled(idle);
    m_create->setEnabled(idle);
}
