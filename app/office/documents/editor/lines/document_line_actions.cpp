/*
 * Carries out what the user does to a document's lines: picking a product into the creator,
 * adding, changing, deleting and opening a line. On a new or unnumbered document the change stays
 * in the form's values. On a saved one it is checked against the payments, earlier unanswered
 * writes are settled, the write is sent, and the document is read again. When a reply is lost the
 * same write is settled under the same fields, and a create still unanswered is remembered so that
 * a later edit corrects it instead of making a second line.
 */
#include "office/documents/editor/lines/document_line_actions.h"

#include "controls/delete_confirm_dialog.h"
#include "controls/search_pick_dialog.h"
#include "core/client/quenzor_action_id.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/documents/editor/document_form_actions.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_kept_writes.h"
#include "office/documents/editor/lines/document_line_dialog.h"
#include "office/documents/editor/lines/document_line_rules.h"
#include "office/documents/editor/sections/document_payment_cover.h"
#include "platform/ui/snack_bar.h"

#include <exception>

namespace {
QString actionKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

using LineLookup = std::function<QCoro::Task<Rows>(QString, QString)>;
using LineExecute = std::function<QCoro::Task<Rows>(QString, QString, Row)>;

// The picker's columns: reference, description, price and stock under their several names.
QList<TableColumn> productColumns()
{
    return {
        TableColumn(QStringLiteral("Referência"), {actionKey("Referencia"), actionKey("Codigo")}),
        TableColumn(QStringLiteral("Descrição"), {actionKey("Descricao"), actionKey("Nome")}),
        TableColumn(QStringLiteral("Preço"), {actionKey("Preco_Mostrado"), actionKey("Preco"), actionKey("Preco_Venda"),
                                              actionKey("Valor")}),
        TableColumn(QStringLiteral("Existência"), {actionKey("Existencia_Mostrada"), actionKey("Existencia"),
                                                   QStringLiteral("Existências"), actionKey("Stock"),
                                                   actionKey("Quantidade_Stock")}),
    };
}

// The catalogue's answer with each price and stock written as the office writes numbers.
QCoro::Task<Rows> searchProducts(LineLookup lookup, QString query)
{
    // The lookup and the query are taken by value so that the coroutine's own frame holds them
    // across the co_await; the closure that started the search may be gone by then.
    if (!lookup) {
        throw QuenzorException(QStringLiteral("Não foi possível pesquisar."), actionKey("SERVICE_ERROR"));
    }
    Rows rows = co_await lookup(actionKey("Catalog.Query"), std::move(query));
    for (Row &row : rows) {
        row = DocumentLineRules::pickerRow(std::move(row));
    }
    co_return rows;
}


void requireCallback(bool present)
{
    if (!present) {
        throw QuenzorException(QStringLiteral("Não foi possível contactar o servidor."), actionKey("SERVICE_ERROR"));
    }
}
} // namespace

// The editor widget is the Qt parent and deletes this object with itself. A coroutine can outlive
// both, which is why those that use members after a co_await first test a QPointer to this.
DocumentLineActions::DocumentLineActions(DocumentFormDialogState *state, QWidget *editor)
    : QObject(editor)
    , m_state(state)
    , m_editor(editor)
{
}

QCoro::Task<void> DocumentLineActions::pickInlineProduct()
{
    // The flag stays up while the picker is open, so a second request cannot stack another one
    // over it.
    if (m_productPickerOpen || !m_state) {
        co_return;
    }
    const QString text = m_state->field(actionKey("LinhaProduto")).trimmed();
    // Counted after trimming, with the same minimum the picker is given below: "ab " has two
    // characters left and gets the hint instead of a picker.
    if (text.size() < 3) {
        SnackBar::show(m_editor, OfficeFailureText::localize(QStringLiteral("Digite pelo menos 3 caracteres."),
                                                             actionKey("INVALID_REQUEST")));
        co_return;
    }
    QPointer<DocumentLineActions> self(this);
    // Copied out of the state, so a search typed in the open picker does not reach through a state
    // that may have been destroyed.
    const LineLookup lookup = m_state->callbacks().lookup;
    SearchPickDialogArgs args;
    args.title = QStringLiteral("Pesquisar produto/serviço");
    args.searchLabel = QStringLiteral("Referência ou descrição");
    args.initialText = text;
    args.minimumCharacters = 3;
    args.search = [lookup](QString query) { return searchProducts(lookup, std::move(query)); };
    args.columns = productColumns();
    m_productPickerOpen = true;
    std::optional<Row> picked;
    try {
        picked = co_await pickSearchRow(m_editor, std::move(args));
    } catch (...) {
        // A picker that fails counts as nothing picked. Swallowing the exception here also lets
        // the flag below be lowered; otherwise the picker could not be opened again.
        picked.reset();
    }
    if (!self) {
        co_return;
    }
    m_productPickerOpen = false;
    if (!picked || !m_state) {
        co_return;
    }
    // Read after the picker closes, so the product is matched against the VAT codes held now and
    // not those from when it opened.
    const QList<LookupValue> vatCodes = m_state->lookups().lists().vatCodes;
    const Row product = *picked;
    m_state->update([&](DocumentFormValues &values) { DocumentLineRules::fillFromProduct(values, product, vatCodes); });
}

QCoro::Task<void> DocumentLineActions::createFromCreator()
{
    if (!m_state) {
        co_return;
    }
    Row line = DocumentLineRules::creatorLine(m_state->values());
    co_await saveLine(std::move(line), true);
}

void DocumentLineActions::clearLineInputs()
{
    if (m_state) {
        m_state->update([](DocumentFormValues &values) { DocumentLineRules::clearCreator(values); });
    }
}

QCoro::Task<void> DocumentLineActions::saveLine(Row line, bool create)
{
    // This object and the state can be destroyed separately during any wait, so each has its own
    // guard, tested again after a co_await before it is used.
    QPointer<DocumentLineActions> self(this);
    QPointer<DocumentFormDialogState> state = m_state;
    if (!state) {
        co_return;
    }
    const QString number = state->field(actionKey("Documento")).trimmed();
    // There is no saved document to write to yet, so the line goes into the form's values only.
    // The creator is emptied for a create; an update leaves whatever is typed there.
    if (number.isEmpty() || state->isNew()) {
        line = DocumentLineRules::withVatRate(std::move(line), state->lookups().lists().vatRates);
        state->update([&](DocumentFormValues &values) {
            DocumentLineRules::storeLocally(values, line, create);
            if (create) {
                DocumentLineRules::clearCreator(values);
            }
        });
        co_return;
    }
    // No co_await stands between this test and setBusy(true), so two saves started one after the
    // other cannot both get through. From there on, the ways out with a living editor must lower
    // the flag again.
    if (state->busy()) {
        co_return;
    }
    state->setBusy(true);
    state->setError(std::nullopt);
    const LineExecute execute = state->callbacks().execute;
    // These fields are built once and used for the settling, the sending and the remembering. The
    // comparison with a pending create depends on equal input giving equal fields.
    const Row fields = DocumentLineRules::lineFields(number, line, create);
    const QString action = create ? actionKey("Document.Line.Create") : actionKey("Document.Line.Update");
    const bool fromCreator = create;
    if (const std::optional<QString> problem = DocumentLineRules::lineError(line, create)) {
        // The problem is wrapped as an exception only so that it is worded the same way as a
        // server failure; nothing is thrown.
        state->setError(OfficeFailureText::describe(
            std::make_exception_ptr(QuenzorException(*problem, actionKey("INVALID_REQUEST")))));
        state->setBusy(false);
        co_return;
    }
    // A create is still unanswered and the creator now holds something else. Say quantity 2 was
    // sent and lost, and the user typed 3: sending 3 as a new create could leave two lines, so the
    // pending one is corrected. With 2 unchanged the fields are equal and the save goes on to the
    // settling below.
    if (create && m_pendingCreate && !(m_pendingCreate->fields == fields)) {
        co_await correctPending(number, line);
        if (state) {
            state->setBusy(false);
        }
        co_return;
    }
    // Every write of this document left without an answer goes first, as itself.
    const DocumentFormActions::KeptBefore before = co_await state->actions().keptWritesSettled(action, fields);
    if (!self || !state) {
        co_return;
    }
    // Done means this very write was among those settled, so it counts as answered and is not sent
    // again. Any result other than go ends the save here.
    if (before == DocumentFormActions::KeptBefore::done) {
        lineAnswered(fromCreator);
    }
    if (before != DocumentFormActions::KeptBefore::go) {
        state->setBusy(false);
        co_return;
    }
    std::exception_ptr failure;
    bool awaitingAnswer = false;
    try {
        // The change is tried on a copy of the values first. If the payments refuse the resulting
        // document, the exception is raised before anything is sent, and the form's own lines stay
        // as they were.
        DocumentFormValues after = state->values();
        DocumentLineRules::storeLocally(after, DocumentLineRules::withVatRate(line, state->lookups().lists().vatRates),
                                        create);
        if (const std::optional<QString> below = DocumentPaymentCover::refusal(
                std::move(after), state->sections().section(actionKey("Document.Payment.Query")))) {
            throw QuenzorException(*below, actionKey("INVALID_REQUEST"));
        }
        requireCallback(bool(execute));
        // Raised just before the send and lowered once a reply is in. An exception caught while it
        // is up came from the send itself; the refusal and the missing callback above are thrown
        // while it is still down.
        awaitingAnswer = true;
        const Rows reply = co_await execute(action, number, fields);
        if (!state) {
            co_return;
        }
        awaitingAnswer = false; // answered: what follows is about the answer, not a lost reply
        // A reply that does not confirm the create is reported as an error, but with the flag down
        // it is not settled as a lost one.
        if (create && !DocumentLineRules::createConfirmed(reply)) {
            throw QuenzorException(QStringLiteral("A criação da linha não foi confirmada. Consulte as linhas antes de repetir."),
                                   actionKey("SERVICE_ERROR"));
        }
        // Done before the reload: if reading the document then fails, the creator must not still
        // hold a line the server has already made.
        if (self) {
            lineAnswered(fromCreator);
        }
        co_await state->reloadDocument();
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the failure is kept and dealt
        // with after the block.
        failure = std::current_exception();
    }
    if (!state) {
        co_return;
    }
    QString text = failure ? OfficeFailureText::describe(failure) : QString();
    if (failure && awaitingAnswer && QuenzorActionId::mayHaveBeenApplied(failure)) {
        // Sent again at once, exactly as first sent, under its id: only its answer says whether
        // it was applied. The document is then read, so the screen shows it as it now is.
        const KeptWriteRule::Answer answer = co_await DocumentKeptWrites::settleLost(state, action, number, fields);
        if (!state) {
            co_return;
        }
        // The write got its answer but the document could not be read afterwards, so the lines on
        // screen may not show it. The state is told so.
        if (answer.readFailed && answer.answer != KeptWriteAnswer::unanswered) {
            state->markUnshown();
        }
        const QString said = DocumentKeptWrites::sentence(answer);
        // The lost write turned out to be applied, so the failure is dropped and the save ends
        // like one answered normally, with a snack bar and no error.
        if (answer.answer == KeptWriteAnswer::applied) {
            failure = nullptr;
            if (self) {
                lineAnswered(fromCreator);
                if (m_editor) {
                    SnackBar::show(m_editor, said);
                }
            }
        } else if (answer.answer == KeptWriteAnswer::refused) {
            text = said;
        } else {
            // Still no answer. Only a create is remembered, since it is the one that could add a
            // second line; the user sees the first failure followed by the settling's sentence.
            if (create && self) {
                m_pendingCreate = PendingCreate{fields};
            }
            text += QLatin1Char(' ') + said;
        }
    }
    if (failure) {
        state->setError(text);
    }
    state->setBusy(false);
}

void DocumentLineActions::lineAnswered(bool fromCreator)
{
    // Whatever was pending has its answer now. The creator is emptied only when the line came from
    // it, so changing an existing line does not wipe a new one being typed.
    m_pendingCreate.reset();
    if (fromCreator && m_state) {
        m_state->update([](DocumentFormValues &values) { DocumentLineRules::clearCreator(values); });
        m_state->forgetEdits(DocumentLineRules::creatorFields());
    }
}

QCoro::Task<void> DocumentLineActions::correctPending(QString number, Row line)
{
    QPointer<DocumentLineActions> self(this);
    QPointer<DocumentFormDialogState> state = m_state;
    const QString key = actionKey("Numero_Linha_Documento");
    KeptCreateCorrection correction;
    correction.createAction = actionKey("Document.Line.Create");
    correction.query = number;
    // The caller must have checked that a create is pending, as it is read here without a test.
    // The caller also raises the busy flag before this call and lowers it afterwards.
    correction.createFields = m_pendingCreate->fields;
    correction.changeAction = actionKey("Document.Line.Update");
    // The create goes with the fields first sent, while the new values are built as an update. The
    // two together describe one line, not two.
    correction.changeFields = DocumentLineRules::lineFields(number, line, false);
    correction.rowKeys = QStringList{key};
    const auto correct = state->callbacks().correctKeptCreate;
    KeptCorrectionAnswer answer;
    answer.notKept = true;
    std::exception_ptr failure;
    try {
        if (correct) {
            answer = co_await correct(std::move(correction));
        }
    } catch (...) {
        // The create was answered; the correction itself got no answer, or was refused.
        failure = std::current_exception();
        // Marking the create as applied steers the code past the unanswered and refused branches,
        // so the creator is emptied and the document read before the correction's own failure is
        // shown.
        answer.notKept = false;
        answer.create.answer = KeptWriteAnswer::applied;
    }
    if (!self || !state) {
        co_return;
    }
    // The pending create is kept on this way out, so the next save with different values comes
    // back to this correction.
    if (answer.create.answer == KeptWriteAnswer::unanswered && !answer.notKept) {
        // The correction waits for the create's answer: nothing else goes meanwhile.
        state->setError(DocumentKeptWrites::sentence(answer.create)
                        + QStringLiteral(" A correção da linha vai depois da resposta."));
        co_return;
    }
    m_pendingCreate.reset();
    // The create was refused, so there is no line to correct. The creator keeps what was typed and
    // the next save starts as a plain create.
    if (answer.create.answer == KeptWriteAnswer::refused) {
        state->setError(DocumentKeptWrites::sentence(answer.create));
        co_return;
    }
    // The line the create made is there: the creator no longer holds a line to make.
    lineAnswered(true);
    co_await state->reloadDocument();
    if (!self || !state) {
        co_return;
    }
    if (failure) {
        QString text = OfficeFailureText::describe(failure);
        // The correction may have reached the server even though its reply did not come, so the
        // message adds that it is unanswered.
        if (QuenzorActionId::mayHaveBeenApplied(failure)) {
            text += QLatin1Char(' ') + KeptWriteRule::unansweredText();
        }
        state->setError(QStringLiteral("A linha ficou gravada no documento, uma só vez; a correção não: ") + text);
        co_return;
    }
    if (answer.notKept || answer.rowUnnamed) {
        // The answer names no line: the correction is not laid on a guess.
        state->setError(QStringLiteral("A linha que tinha ficado sem resposta ficou gravada, mas o servidor não disse "
                                       "qual é: a correção não foi enviada. Confira as linhas do documento e altere-a "
                                       "aí."));
        co_return;
    }
    if (m_editor) {
        SnackBar::show(m_editor, QStringLiteral("A linha ficou gravada no documento com a correção: não foi criada "
                                                "duas vezes."));
    }
}

QCoro::Task<void> DocumentLineActions::deleteLine(int index)
{
    QPointer<DocumentLineActions> self(this);
    QPointer<DocumentFormDialogState> state = m_state;
    if (!state || index < 0 || index >= state->lines().size()) {
        co_return;
    }
    // A copy is kept to recognise the line after the question, because the list can change while
    // the dialog is open.
    const Row line = state->lines().at(index);
    // A line goes only after the user said so.
    const QString what = line.firstNonBlank({actionKey("Descricao"), actionKey("Referencia")}).trimmed();
    const QString question = what.isEmpty() ? QStringLiteral("Eliminar esta linha do documento?")
                                            : QStringLiteral("Eliminar a linha \u201c%1\u201d do documento?").arg(what);
    QCoro::Task<bool> asking = DeleteConfirmDialog::ask(m_editor, QStringLiteral("Eliminar linha"), question);
    const bool confirmed = co_await std::move(asking);
    // The index alone is not enough. If the user was asked about row 2 and a reload has since put
    // another line there, the rows differ and nothing is deleted.
    if (!confirmed || !state || index >= state->lines().size() || !(state->lines().at(index) == line)) {
        co_return;
    }
    const QString number = state->field(actionKey("Documento")).trimmed();
    // With no saved document there is no reload to bring new totals, so they are worked out again
    // here after the line is removed.
    if (number.isEmpty() || state->isNew()) {
        state->update([index](DocumentFormValues &values) {
            values.lines.removeAt(index);
            DocumentForm::recalculateTotals(values);
        });
        co_return;
    }
    // The server's identifier names the line to delete, not its position in the list, so without
    // one nothing can be sent.
    const QString identifier = line.value(actionKey("Numero_Linha_Documento")).trimmed();
    if (identifier.isEmpty()) {
        state->setError(QStringLiteral("Não é possível eliminar: falta o identificador Numero_Linha_Documento."));
        co_return;
    }
    // Removing a line changes what the payments are checked against, so the document without it is
    // tried on a copy before the request is made.
    DocumentFormValues after = state->values();
    after.lines.removeAt(index);
    if (const std::optional<QString> below = DocumentPaymentCover::refusal(
            std::move(after), state->sections().section(actionKey("Document.Payment.Query")))) {
        state->setError(*below);
        co_return;
    }
    const LineExecute execute = state->callbacks().execute;
    const Row fields = DocumentLineRules::deleteFields(number, identifier, line);
    const QString action = actionKey("Document.Line.Delete");
    // Tested only now because another write may have started while the question was on screen.
    if (state->busy()) {
        co_return;
    }
    state->setBusy(true);
    state->setError(std::nullopt);
    const DocumentFormActions::KeptBefore before = co_await state->actions().keptWritesSettled(action, fields);
    if (!state) {
        co_return;
    }
    state->setBusy(false);
    // Done means this same delete has already been settled, so sending it again would be a repeat;
    // the other results stop it as well.
    if (before != DocumentFormActions::KeptBefore::go) {
        co_return;
    }
    std::exception_ptr failure;
    try {
        requireCallback(bool(execute));
        co_await execute(action, number, fields);
        if (!state) {
            co_return;
        }
        co_await state->reloadDocument();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!state || !failure) {
        co_return;
    }
    QString text = OfficeFailureText::describe(failure);
    if (QuenzorActionId::mayHaveBeenApplied(failure)) {
        const KeptWriteRule::Answer answer = co_await DocumentKeptWrites::settleLost(state, action, number, fields);
        if (!state) {
            co_return;
        }
        if (answer.readFailed && answer.answer != KeptWriteAnswer::unanswered) {
            state->markUnshown();
        }
        const QString said = DocumentKeptWrites::sentence(answer);
        if (answer.answer == KeptWriteAnswer::applied) {
            if (self && m_editor) {
                SnackBar::show(m_editor, said);
            }
            co_return;
        }
        // A refusal is a final answer and replaces the first failure's text. Without an answer
        // both are shown, as the outcome is still open.
        text = answer.answer == KeptWriteAnswer::refused ? said : text + QLatin1Char(' ') + said;
    }
    state->setError(text);
}

QCoro::Task<void> DocumentLineActions::openLine(int index)
{
    QPointer<DocumentLineActions> self(this);
    QPointer<DocumentFormDialogState> state = m_state;
    if (!state || index < 0 || index >= state->lines().size()) {
        co_return;
    }
    const Row line = state->lines().at(index);
    const LineLookup lookup = state->callbacks().lookup;
    bool locked = false;
    std::exception_ptr failure;
    // The article is read before the dialog opens because it decides whether the description may
    // be edited. If the read fails or comes back empty, the error is shown and no dialog opens.
    try {
        requireCallback(bool(lookup));
        const QString reference = line.value(actionKey("Referencia"));
        const QString readAction = actionKey("Catalog.Read");
        const Rows article = co_await lookup(readAction, reference);
        if (article.isEmpty()) {
            throw QuenzorException(QStringLiteral("O servidor não devolveu a ficha do artigo."), actionKey("SERVICE_ERROR"));
        }
        locked = DocumentLineRules::descriptionLocked(line, article);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !state) {
        co_return;
    }
    if (failure) {
        state->setError(OfficeFailureText::describe(failure));
        co_return;
    }
    DocumentLineDialogArgs args;
    args.line = line;
    args.descriptionReadOnly = locked;
    args.vatCodes = state->lookups().lists().vatCodes;
    args.warehouses = state->lookups().lists().warehouses;
    // This closure only passes the call on and is not a coroutine itself, so its captured lookup
    // is not needed across a suspension of its own.
    args.productSearch = [lookup](QString text) -> QCoro::Task<Rows> { return lookup(actionKey("Catalog.Query"), std::move(text)); };
    const std::optional<Row> edited = co_await pickDocumentLine(m_editor, std::move(args));
    if (!self || !edited) {
        co_return;
    }
    Row changed = *edited;
    // No index is passed on: the save works from the row itself, and false marks it as a change to
    // an existing line, which leaves the creator alone.
    co_await saveLine(std::move(changed), false);
}
