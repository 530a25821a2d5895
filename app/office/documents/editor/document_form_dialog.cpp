/*
 * Builds the editor's widgets once around a state object it owns, then follows that state's
 * signals. A change of tab or of "Estado" goes to showView, which decides whether the view in the
 * body must be built again; a change of errors goes to refreshErrors, which writes the red lines
 * anew. The constructor's order matters: the state comes first because the other parts take it,
 * the line actions come before the first view that looks them up, and loading starts last, once
 * the signals are connected.
 */
#include "office/documents/editor/document_form_dialog.h"

#include "core/errors/office_failure_text.h"
#include "office/documents/editor/document_action_bar.h"
#include "office/documents/editor/document_action_buttons.h"
#include "office/documents/editor/document_company_header.h"
#include "office/documents/editor/sections/document_complement_view.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_inputs.h"
#include "office/documents/editor/lines/document_line_actions.h"
#include "office/documents/editor/lines/document_lines_section.h"
#include "office/documents/editor/document_main_view.h"
#include "office/documents/editor/document_new_form.h"
#include "office/documents/editor/document_summary_box.h"
#include "office/documents/editor/document_top_tabs.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/unsaved_edits_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QLabel *documentRedLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // The text can carry a message from elsewhere, so characters such as < are shown as they are
    // and not read as markup.
    label->setTextFormat(Qt::PlainText);
    KivoStyle::setKind(label, KivoStyle::Kind::errorText);
    return label;
}
} // namespace

DocumentFormDialog::DocumentFormDialog(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_state(new DocumentFormDialogState(std::move(row), isNew, std::move(callbacks), this))
{
    setObjectName(QStringLiteral("documentForm"));
    m_inputs = new DocumentFormInputs(m_state, this);
    QPointer<DocumentFormInputs> inputs(m_inputs);
    // The check is kept in the state, so it watches the inputs through a guarded pointer; once
    // they are gone there is nothing to validate and it passes.
    m_state->setInputCheck([inputs] { return !inputs || inputs->validateOnScreen(); });
    // The line writes and the product picker, shared by every "DOCUMENTOS" view shown.
    new DocumentLineActions(m_state, this);
    // VOLTAR, Esc and the window's close ask before typed changes are thrown away.
    QPointer<DocumentFormDialogState> guarded(m_state);
    // With the state gone there is nothing left to lose, so the guard is told there are no edits.
    auto *guard = new UnsavedEditsGuard(this, [guarded] { return guarded && guarded->hasUnsavedEdits(); });
    // Leaving goes through the host's close callback, which may be unset; then nothing is called.
    guard->setLeave([guarded] {
        if (guarded && guarded->callbacks().close) {
            guarded->callbacks().close();
        }
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto *page = new QWidget(scroll);
    auto *centring = new QHBoxLayout(page);
    centring->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("documentFormCard"));
    KivoStyle::setKind(card, KivoStyle::Kind::card);
    card->setMaximumWidth(maximumWidth);
    // The card alone has a stretch factor, so it grows first; what is left past its maximum is
    // shared by the two sides. With 1400 pixels between the margins the card takes 1240 and 80
    // stay free on each side.
    centring->addStretch();
    centring->addWidget(card, 1);
    centring->addStretch();
    scroll->setWidget(page);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
    column->setSpacing(KivoStyle::spaceM);

    m_actionBar = new DocumentActionBar(m_state, card);
    m_actionBar->setVisible(!m_state->isNew());
    // Delete, cancel, close and A4, and the screen those actions ask.
    new DocumentActionButtons(m_state, m_actionBar, this);
    column->addWidget(m_actionBar);

    // Its room is kept while no failure shows, so the form below never moves under a second click.
    auto *error = new FieldSentenceLine(card, 2);
    error->setTextFormat(Qt::PlainText);
    KivoStyle::setKind(error, KivoStyle::Kind::errorText);
    m_error = error;
    m_error->setObjectName(QStringLiteral("documentError"));
    column->addWidget(m_error);
    m_sectionErrors = new QWidget(card);
    m_sectionErrorsLayout = new QVBoxLayout(m_sectionErrors);
    m_sectionErrorsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_sectionErrors);

    m_body = new QWidget(card);
    m_body->setObjectName(QStringLiteral("documentBody"));
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);
    column->addStretch();
    // The first view is built here directly, as the signals that call showView later are not
    // connected yet.
    showView();

    connect(m_state, &DocumentFormDialogState::selectedTabChanged, this, &DocumentFormDialog::showView);
    // Queued: the view may be the one whose work changed the state.
    connect(
        m_state, &DocumentFormDialogState::fieldChanged, this,
        [this](const QString &name) {
            // "Estado" decides whether the lines are locked, the one value besides the tab that
            // can make the view out of date.
            if (name == u"Estado") {
                showView();
            }
        },
        Qt::QueuedConnection);
    connect(m_state, &DocumentFormDialogState::errorsChanged, this, &DocumentFormDialog::refreshErrors);
    // Brings the error widgets in step with the state before any signal, which also hides the
    // empty section box.
    refreshErrors();
    // Last, so that whatever the loads change, even at once, finds the slots above connected.
    m_state->open();
}

QWidget *DocumentFormDialog::actionBarSlot() const
{
    return m_actionBar;
}

DocumentCompanyHeader *DocumentFormDialog::companyHeader() const
{
    // Searched for at each call because showView deletes the view with everything in it; a pointer
    // kept across a change of tab would dangle.
    return m_view ? m_view->findChild<DocumentCompanyHeader *>() : nullptr;
}

DocumentSummaryBox *DocumentFormDialog::summaryBox() const
{
    return m_view ? m_view->findChild<DocumentSummaryBox *>() : nullptr;
}

void DocumentFormDialog::showView()
{
    const bool main = m_state->sections().selectedTab() == DocumentTopTabs::mainKey;
    // The complement view draws its header for the document's state: built again once the
    // document is closed or cancelled under it.
    const bool locked = m_state->linesLocked();
    // A new document keeps its first view. The main view stays while its tab is selected, whatever
    // the lock; the complement view stays only while the lock is the one it was built for. If
    // "Estado" becomes "Fechado" under it, locked is true against a stored false and the view is
    // rebuilt.
    if (m_view && (m_state->isNew() || (main == m_viewIsMain && (main || locked == m_viewLocked)))) {
        return;
    }
    // Only one view exists at a time, so only its inputs take part in the form's check.
    delete m_view;
    if (m_state->isNew()) {
        m_view = new DocumentNewForm(m_state, m_inputs, m_body);
    } else if (main) {
        auto *mainView = new DocumentMainView(m_state, m_inputs, m_body);
        // The line actions are a direct child of the dialog, made once in the constructor, so they
        // outlive each main view that is handed them.
        installDocumentLines(mainView, m_state, m_inputs, findChild<DocumentLineActions *>(QString(), Qt::FindDirectChildrenOnly));
        m_view = mainView;
    } else {
        m_view = new DocumentComplementView(m_state, m_inputs, m_body);
    }
    // What this view was built for, compared by the next call to tell whether it still fits.
    m_viewIsMain = main;
    m_viewLocked = locked;
    m_body->layout()->addWidget(m_view);
}

void DocumentFormDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The inputs get the whole editor's width, not the card's, which stops growing at its maximum.
    m_inputs->setScreenWidth(width());
}

void DocumentFormDialog::refreshErrors()
{
    const std::optional<QString> &error = m_state->error();
    // The state holds the failure as it was set; it is put into the screen's language only here,
    // and no error gives an empty text.
    m_error->setText(error ? OfficeFailureText::localize(*error) : QString());
    // Taking an item out of a layout does not delete its widget, so both are deleted; otherwise
    // the old lines would stay as children and errorLines would still report them.
    while (QLayoutItem *item = m_sectionErrorsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &[action, message] : m_state->sections().sectionErrors()) {
        auto *line = documentRedLine(action + QStringLiteral(": ") + message, m_sectionErrors);
        line->setObjectName(QStringLiteral("sectionError"));
        m_sectionErrorsLayout->addWidget(line);
    }
    // Hidden when no section failed, so an empty box takes no spacing in the column, unlike the
    // error line above, which keeps its room.
    m_sectionErrors->setVisible(!m_state->sections().sectionErrors().isEmpty());
}

QStringList DocumentFormDialog::errorLines() const
{
    QStringList lines;
    if (!m_error->text().isEmpty()) {
        lines << m_error->text();
    }
    // Read from the labels themselves, so the result is what the screen shows. Children are found
    // in the order they were made, which is the order of the section errors.
    for (const QLabel *line : m_sectionErrors->findChildren<QLabel *>(QStringLiteral("sectionError"))) {
        lines << line->text();
    }
    return lines;
}
