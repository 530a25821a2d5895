#include "office/documents/editor/lines/document_line_actions.h"

#include "controls/delete_confirm_dialog.h"
#include "controls/search_pick_dialog.h"
#include "core/client/quenzor_action_id.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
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

DocumentLineActions::DocumentLineActions(DocumentFormDialogState *state, QWidget *editor)
    : QObject(editor)
    , m_state(state)
    , m_editor(editor)
{
}

QCoro::Task<void> DocumentLineActions::pickInlineProduct()
{
    if (m_productPickerOpen || !m_state) {
        co_return;
    }
    const QString text = m_state->field(actionKey("LinhaProduto")).trimmed();
    if (text.size() < 3) {
        SnackBar::show(m_editor, OfficeFailureText::localize(QStringLiteral("Digite pelo menos 3 caracteres."),
                                                             actionKey("INVALID_REQUEST")));
        co_return;
    }
    QPointer<DocumentLineActions> self(this);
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
        picked.reset();
    }
    if (!self) {
        co_return;
    }
    m_productPickerOpen = false;
    if (!picked || !m_state) {
        co_return;
    }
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
    QPointer<DocumentLineActions> self(this);
    QPointer<DocumentFormDialogState> state = m_state;
    if (!state) {
        co_return;
    }
    const QString number = state->field(actionKey("Documento")).trimmed();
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
    if (state->busy()) {
        co_return;
    }
    state->setBusy(true);
    state->setError(std::nullopt);
    const LineExecute execute = state->callbacks().execute;
    const auto executeChild = state->callbacks().executeChild;
    Row fields = DocumentLineRules::lineFields(number, line, create);
    QString action = create ? actionKey("Document.Line.Create") : actionKey("Document.Line.Update");
    QString baseline = DocumentKeptWrites::linesBaseline(state->lines());
    const bool fromCreator = create;
    std::exception_ptr failure;
    bool awaitingAnswer = false;
    try {
        if (const std::optional<QString> problem = DocumentLineRules::lineError(line, create)) {
            throw QuenzorException(*problem, actionKey("INVALID_REQUEST"));
        }
        if (create && m_pendingCreate) {
            if (m_pendingCreate->fields == fields) {
                baseline = m_pendingCreate->baseline; // the same create again, under its id
            } else {
                const auto corrected = co_await correctPending(number, fields, line);
                if (!self || !state) {
                    co_return;
                }
                if (!corrected) {
                    state->setBusy(false);
                    co_return;
                }
                action = corrected->first;
                fields = corrected->second;
                create = action.endsWith(u".Create");
            }
        }
        DocumentFormValues after = state->values();
        DocumentLineRules::storeLocally(after, DocumentLineRules::withVatRate(line, state->lookups().lists().vatRates),
                                        create);
        if (const std::optional<QString> below = DocumentPaymentCover::refusal(
                std::move(after), state->sections().section(actionKey("Document.Payment.Query")))) {
            throw QuenzorException(*below, actionKey("INVALID_REQUEST"));
        }
        requireCallback(bool(execute));
        awaitingAnswer = true;
        QCoro::Task<Rows> sending =
            create && executeChild ? executeChild(action, number, fields, baseline) : execute(action, number, fields);
        const Rows reply = co_await std::move(sending);
        if (!state) {
            co_return;
        }
        awaitingAnswer = false; // answered: what follows is about the answer, not a lost reply
        if (create && !DocumentLineRules::createConfirmed(reply)) {
            throw QuenzorException(QStringLiteral("A criação da linha não foi confirmada. Consulte as linhas antes de repetir."),
                                   actionKey("SERVICE_ERROR"));
        }
        if (self) {
            m_pendingCreate.reset();
        }
        if (fromCreator) {
            state->update([](DocumentFormValues &values) { DocumentLineRules::clearCreator(values); });
            state->forgetEdits(DocumentLineRules::creatorFields());
        }
        co_await state->reloadDocument();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!state) {
        co_return;
    }
    QString text = failure ? OfficeFailureText::describe(failure) : QString();
    if (failure && awaitingAnswer && QuenzorActionId::mayHaveBeenApplied(failure)) {
        // The document read again decides, by what was sent: the screen shows it as it now is,
        // so what a later FINALIZAR issues is what the clerk sees.
        const KeptWriteRule::Decision decision =
            co_await DocumentKeptWrites::decideLost(state, action, number, fields, baseline);
        if (!state) {
            co_return;
        }
        const QString said = DocumentKeptWrites::sentence(action, decision.finding);
        if (decision.finding == KeptWriteFinding::applied) {
            if (fromCreator) {
                state->update([](DocumentFormValues &values) { DocumentLineRules::clearCreator(values); });
                state->forgetEdits(DocumentLineRules::creatorFields());
            }
            failure = nullptr;
            if (self) {
                m_pendingCreate.reset();
                if (m_editor) {
                    SnackBar::show(m_editor, said);
                }
            }
        } else {
            if (create && self) {
                m_pendingCreate = PendingCreate{fields, baseline};
            }
            text += QLatin1Char(' ') + said;
        }
    }
    if (failure) {
        state->setError(text);
    }
    state->setBusy(false);
}

QCoro::Task<std::optional<std::pair<QString, Row>>> DocumentLineActions::correctPending(QString number, Row fields, Row line)
{
    QPointer<DocumentLineActions> self(this);
    QPointer<DocumentFormDialogState> state = m_state;
    const PendingCreate pending = *m_pendingCreate;
    const QString create = actionKey("Document.Line.Create");
    const KeptWriteRule::Decision decision =
        co_await DocumentKeptWrites::decideLost(state, create, number, pending.fields, pending.baseline);
    if (!self || !state) {
        co_return std::nullopt;
    }
    if (decision.finding == KeptWriteFinding::cannotTell) {
        state->setError(DocumentKeptWrites::sentence(create, decision.finding));
        co_return std::nullopt;
    }
    m_pendingCreate.reset();
    if (decision.finding == KeptWriteFinding::notApplied) {
        // It never arrived: the correction replaces it, under an id of its own.
        if (const auto settle = state->callbacks().confirmed) {
            settle(create, number, pending.fields);
        }
        co_return std::make_pair(create, fields);
    }
    // It arrived: the correction is a change of the line it made.
    const std::optional<Row> made = SentRows::made(
        pending.baseline, state->lines(), pending.fields, DocumentKeptWrites::lineShape(pending.fields));
    const QString key = actionKey("Numero_Linha_Documento");
    if (!made || made->value(key).trimmed().isEmpty()) {
        state->setError(DocumentKeptWrites::sentence(create, KeptWriteFinding::cannotTell));
        co_return std::nullopt;
    }
    line.insert(key, made->value(key).trimmed());
    co_return std::make_pair(actionKey("Document.Line.Update"), DocumentLineRules::lineFields(number, line, false));
}

QCoro::Task<void> DocumentLineActions::deleteLine(int index)
{
    QPointer<DocumentLineActions> self(this);
    QPointer<DocumentFormDialogState> state = m_state;
    if (!state || index < 0 || index >= state->lines().size()) {
        co_return;
    }
    const Row line = state->lines().at(index);
    // A line goes only after the user said so.
    const QString what = line.firstNonBlank({actionKey("Descricao"), actionKey("Referencia")}).trimmed();
    const QString question = what.isEmpty() ? QStringLiteral("Eliminar esta linha do documento?")
                                            : QStringLiteral("Eliminar a linha \u201c%1\u201d do documento?").arg(what);
    QCoro::Task<bool> asking = DeleteConfirmDialog::ask(m_editor, QStringLiteral("Eliminar linha"), question);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !state || index >= state->lines().size() || !(state->lines().at(index) == line)) {
        co_return;
    }
    const QString number = state->field(actionKey("Documento")).trimmed();
    if (number.isEmpty() || state->isNew()) {
        state->update([index](DocumentFormValues &values) {
            values.lines.removeAt(index);
            DocumentForm::recalculateTotals(values);
        });
        co_return;
    }
    const QString identifier = line.value(actionKey("Numero_Linha_Documento")).trimmed();
    if (identifier.isEmpty()) {
        state->setError(QStringLiteral("Não é possível eliminar: falta o identificador Numero_Linha_Documento."));
        co_return;
    }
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
        const KeptWriteRule::Decision decision =
            co_await DocumentKeptWrites::decideLost(state, action, number, fields, QString());
        if (!state) {
            co_return;
        }
        const QString said = DocumentKeptWrites::sentence(action, decision.finding);
        if (decision.finding == KeptWriteFinding::applied) {
            if (self && m_editor) {
                SnackBar::show(m_editor, said);
            }
            co_return;
        }
        text += QLatin1Char(' ') + said;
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
    args.productSearch = [lookup](QString text) -> QCoro::Task<Rows> { return lookup(actionKey("Catalog.Query"), std::move(text)); };
    const std::optional<Row> edited = co_await pickDocumentLine(m_editor, std::move(args));
    if (!self || !edited) {
        co_return;
    }
    Row changed = *edited;
    co_await saveLine(std::move(changed), false);
}
