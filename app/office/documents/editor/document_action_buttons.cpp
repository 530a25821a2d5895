/*
 * Adds the delete, cancel, close and A4 print buttons to the action bar and ties them to the
 * document actions of the dialog state. The constructor first gives the state a set of screen
 * functions, through which those actions can ask the user something, show a print or give a
 * notice, and only then makes the buttons. Clicks start tasks on the state, and refresh sets the
 * buttons from its busy, locked and cancelled values. Printing also has a flag of its own, held
 * until the print task ends or fails.
 */
#include "office/documents/editor/document_action_buttons.h"

#include "controls/confirm_question_dialog.h"

#include "platform/ui/snack_bar.h"

#include "office/documents/document_delete_text.h"
#include "office/documents/editor/document_action_bar.h"
#include "office/documents/editor/document_cancel_dialog.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/lines/document_line_texts.h"
#include "office/print/document_print.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QPushButton>

namespace {
QPushButton *documentBarButton(const QString &text, const char *name, KivoStyle::Kind kind)
{
    // Made without a parent; the bar's addButton gives it one.
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    KivoStyle::setKind(button, kind);
    return button;
}

// "Registar outro pagamento" or "Cancelar": a second payment is never guessed.
class SecondPaymentQuestion : public ConfirmQuestionDialog
{
public:
    using ConfirmQuestionDialog::ConfirmQuestionDialog;

    static QCoro::Task<bool> ask(QPointer<QWidget> context, QString text)
    {
        // The dialog belongs to the editor's top-level window, or has no parent when the editor is
        // already gone.
        auto *dialog = new SecondPaymentQuestion({QStringLiteral("secondPayment"), QStringLiteral("Outro pagamento"), text,
                                                  QStringLiteral("Registar outro pagamento"), QStringLiteral("Register")},
                                                 context ? context->window() : nullptr);
        return askWith(context.data(), dialog, false);
    }
};

// The preview of a print descriptor over `editor`, its e-mail recipients read through `query`.
QCoro::Task<void> showEditorPrint(QPointer<QWidget> editor, DocumentQuery query, Row descriptor)
{
    QCoro::Task<void> shown = openDocumentPrint(editor.data(), std::move(descriptor), std::move(query));
    co_await std::move(shown);
}
} // namespace

DocumentActionButtons::DocumentActionButtons(DocumentFormDialogState *state, DocumentActionBar *bar, QWidget *editor)
    : QObject(bar)
    , m_state(state)
{
    const WorkspaceEditorCallbacks &callbacks = state->callbacks();
    QPointer<QWidget> context(editor);
    DocumentActionScreen screen;
    screen.askCancelReason = [context]() { return DocumentCancelDialog::ask(context.data()); };
    // A copy, so the stored print function does not depend on the state's callbacks staying in
    // place.
    const DocumentQuery query = callbacks.lookup;
    // The lambda only calls the coroutine, whose by-value parameters live in its own frame, so a
    // running print does not depend on the lambda's captures.
    screen.showPrint = [context, query](Row descriptor) { return showEditorPrint(context, query, std::move(descriptor)); };
    screen.notify = [context](QString text) {
        // A notice that arrives after the editor has closed is dropped.
        if (context) {
            SnackBar::show(context, text);
        }
    };
    screen.askSecondPayment = [context](QString question) { return SecondPaymentQuestion::ask(context, std::move(question)); };
    // Set before the buttons exist, so no click can start an action that lacks these functions.
    state->setActionScreen(std::move(screen));

    // Decided once, here: without a remove callback there is no delete button, which is why
    // refresh tests m_delete.
    if (callbacks.remove) {
        m_delete = documentBarButton(documentDeleteText(QStringLiteral("delete"), documentEditorLanguage),
                                     "documentDelete", KivoStyle::Kind::outlinedButton);
        bar->addButton(m_delete);
        connect(m_delete, &QPushButton::clicked, this, [this] {
            if (m_state) {
                TaskRunner::run(m_state, m_state->actions().removeDocument());
            }
        });
    }
    // The order of the addButton calls is the order on the bar: after "VOLTAR" and "GRAVAR" come
    // delete if present, "ANULAR", "FINALIZAR" and "A4".
    m_cancel = documentBarButton(QStringLiteral("ANULAR"), "documentCancel", KivoStyle::Kind::outlinedButton);
    bar->addButton(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_state) {
            TaskRunner::run(m_state, m_state->actions().documentAction(QStringLiteral("Document.Cancel")));
        }
    });
    m_close = documentBarButton(QStringLiteral("FINALIZAR"), "documentClose", KivoStyle::Kind::filledButton);
    bar->addButton(m_close);
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_state) {
            TaskRunner::run(m_state, m_state->actions().documentAction(QStringLiteral("Document.Close")));
        }
    });
    m_print = documentBarButton(QStringLiteral("A4"), "documentPrintA4", KivoStyle::Kind::textButton);
    bar->addButton(m_print);
    connect(m_print, &QPushButton::clicked, this, &DocumentActionButtons::printA4);

    connect(state, &DocumentFormDialogState::busyChanged, this, &DocumentActionButtons::refresh);
    connect(state, &DocumentFormDialogState::fieldChanged, this, [this](const QString &name) {
        if (name == u"Estado") {
            refresh();
        }
    });
    // Must follow the addButton calls, because each of them shows its button; this is what hides
    // "A4" on a document that is not final.
    refresh();
}

void DocumentActionButtons::printA4()
{
    // A second click during a print, or a click while another action is busy, does nothing.
    if (!m_state || m_printing || m_state->busy()) {
        return;
    }
    m_printing = true;
    refresh();
    // The print may end after this object is destroyed, so its ending goes through a guarded
    // pointer.
    QPointer<DocumentActionButtons> self(this);
    const auto finished = [self] {
        if (self) {
            self->m_printing = false;
            self->refresh();
        }
    };
    // Success and failure share one ending; without the failure handler a failed print would leave
    // "A4" disabled.
    TaskRunner::run(this, m_state->actions().printDocument(), finished, [finished](std::exception_ptr) { finished(); });
}

void DocumentActionButtons::refresh()
{
    if (!m_state) {
        return;
    }
    const bool busy = m_state->busy();
    // Only a closed or a cancelled document is on paper; a cancelled one is read-only, and
    // neither can be deleted (the back end refuses it).
    const bool final = m_state->linesLocked();
    // With final true and cancelled false, in an idle state, delete is hidden, "ANULAR" is usable,
    // "FINALIZAR" is visible but disabled and "A4" is shown. With both true, "ANULAR" is hidden
    // too.
    const bool cancelled = m_state->cancelled();
    if (m_delete) {
        m_delete->setVisible(!final);
        m_delete->setEnabled(!busy);
    }
    m_cancel->setVisible(!cancelled);
    m_cancel->setEnabled(!busy);
    m_close->setEnabled(!busy && !final);
    m_print->setVisible(final);
    // The separate flag keeps "A4" disabled through a print even when the state does not report
    // busy.
    m_print->setEnabled(!busy && !m_printing);
}
