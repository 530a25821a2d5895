/*
 * Runs the writes of a document's complementary tabs as coroutines on one shared editor state:
 * instalments, whole-document commands, an attachment and seals. Values are read from the state's
 * form fields, packed into a row and sent through its execute callback, and a plain send is
 * followed by a reread of the matching list. The state's busy flag keeps the instalment,
 * attachment and seal writes from overlapping, so each sets it before its first suspension. A
 * suspended call can outlive the editor, which is why the state is held in a QPointer and tested
 * again before use after an await.
 */
#include "office/documents/editor/sections/document_complement_writes.h"

#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/numbers/office_number.h"
#include "core/client/quenzor_action_id.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_kept_writes.h"
#include "office/shell/office_file_rules.h"
#include "platform/plugins/file_chooser.h"
#include "platform/plugins/plugin_registry.h"

#include <QDate>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace {
// Upper limit accepted by wholeNumber. The messages below spell the same number out as text, so a
// change here has to be repeated in them.
constexpr int kWholeMax = 32767;

// Decodes as UTF-8 because the messages here carry accented letters; read as Latin-1, each of
// those letters would become two wrong characters.
QString writeText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A whole number from 0 to 32767 written with digits only, or none.
std::optional<int> wholeNumber(const QString &text)
{
    // Digits only, because toInt by itself also accepts a sign: "+5" and "-5" give none here,
    // while " 12 " is trimmed first and gives 12.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // Two limits meet here: 40000 converts but exceeds the maximum, while 99999999999 does not fit
    // an int and leaves ok false. Both give none.
    if (!ok || value > kWholeMax) {
        return std::nullopt;
    }
    return value;
}

// Both tests are needed: the pattern fixes the four-two-two digit shape, and QDate rejects days
// that do not exist, so 2024-02-30 passes the first and fails the second.
bool isIsoDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    const QString trimmed = text.trimmed();
    return form.match(trimmed).hasMatch() && QDate::fromString(trimmed, Qt::ISODate).isValid();
}

// The caller passes the lowest value because it differs by field: "Protesto dias" with 0 gives
// "Protesto dias: indique um inteiro entre 0 e 32767."
QString wholeMessage(const QString &label, int lowest)
{
    return label + writeText(": indique um inteiro entre ") + QString::number(lowest) + writeText(" e 32767.");
}

// Gives failures found on this side, such as a missing callback or an unconfirmed reply, the form
// of an exception, so they reach the user through the same handling as errors thrown by the call.
QuenzorException writeServiceError(const char *message)
{
    return QuenzorException(writeText(message), writeText("SERVICE_ERROR"));
}
} // namespace

// Being a child of the state, this object is deleted with it, and the chosen bytes go at the same
// time.
DocumentComplementWrites::DocumentComplementWrites(DocumentFormDialogState *state)
    : QObject(state)
    , m_state(state)
{
    setObjectName(QStringLiteral("documentComplementWrites"));
}

DocumentComplementWrites *DocumentComplementWrites::of(DocumentFormDialogState *state)
{
    if (!state) {
        return nullptr;
    }
    // The empty name matches any direct child of this type, so repeated calls for one state share
    // one object and therefore one chosen file.
    if (auto *found = state->findChild<DocumentComplementWrites *>(QString(), Qt::FindDirectChildrenOnly)) {
        return found;
    }
    return new DocumentComplementWrites(state);
}

std::optional<QString> DocumentComplementWrites::duplicateCheck(const DocumentFormValues &values)
{
    // Every check runs; the first message is the one shown.
    std::optional<QString> first;
    // Since only the first message is kept, the order of the checks is their priority: with
    // quantity 3, a valid date, spacing 0 and a blank protest, the spacing message is the one
    // returned.
    const auto fail = [&first](const QString &message) {
        if (!first) {
            first = message;
        }
    };
    const std::optional<int> quantity = wholeNumber(values.field(writeText("Duplicata_Quantidade")));
    if (!quantity) {
        fail(writeText("Indique uma quantidade inteira entre 0 e 32767."));
    }
    // An unreadable quantity leaves with its message and 0 leaves with none, so a quantity of 0
    // passes even when the other instalment fields are blank.
    if (!quantity || *quantity == 0) {
        return first;
    }
    if (!isIsoDate(values.field(writeText("Duplicata_Inicio")))) {
        fail(writeText("Indique uma data de início válida (AAAA-MM-DD)."));
    }
    const std::optional<int> spacing = wholeNumber(values.field(writeText("Duplicata_Espacamento")));
    // wholeNumber accepts 0, so the lower bound of 1 has to be tested here; the protest days below
    // may be 0.
    if (!spacing || *spacing < 1) {
        fail(wholeMessage(writeText("Espaçamento dias"), 1));
    }
    if (!wholeNumber(values.field(writeText("Duplicata_Protesto")))) {
        fail(wholeMessage(writeText("Protesto dias"), 0));
    }
    // Both bounds are inclusive and compared as exact decimals: with a total of 250, the values 1
    // and 250 pass, while 0.99 and 250.01 fail.
    const ExactDecimal value = OfficeNumber::editorNumber(values.field(writeText("Duplicata_Valor")));
    if (value < ExactDecimal(mpz_class(1), 0)) {
        fail(writeText("Indique o valor total das duplicatas (mínimo 1,00)."));
    } else if (value > OfficeNumber::editorNumber(values.field(writeText("Total")))) {
        fail(writeText("Indique um valor igual ou inferior ao total do documento."));
    }
    return first;
}

QString DocumentComplementWrites::fileType(const QString &fileName)
{
    // The media type its name says ("image/png", "text/plain"), as the list shows it; a name
    // that says none is plain bytes.
    return QMimeDatabase().mimeTypeForFile(fileName.trimmed(), QMimeDatabase::MatchExtension).name();
}

QString DocumentComplementWrites::paymentDescription(const QList<LookupValue> &methods, const QString &code)
{
    const auto found = std::find_if(methods.cbegin(), methods.cend(), [&code](const LookupValue &method) {
        return method.code.compare(code, Qt::CaseInsensitive) == 0;
    });
    return found == methods.cend() ? writeText("Sem descrição") : found->label;
}

QCoro::Task<void> DocumentComplementWrites::createDuplicate()
{
    // A local copy is needed because this object dies with the state: after an await the member
    // could be gone, while the copy in the coroutine frame simply reads as null.
    QPointer<DocumentFormDialogState> state = m_state;
    if (!state || state->busy()) {
        co_return;
    }
    const QString number = state->field(writeText("Documento")).trimmed();
    if (number.isEmpty()) {
        co_return;
    }
    if (const std::optional<QString> message = duplicateCheck(state->values())) {
        state->setError(*message);
        co_return;
    }
    // Taken before sending, so a later edit of the field cannot change the quantity the reply is
    // measured against.
    const int asked = wholeNumber(state->field(writeText("Duplicata_Quantidade"))).value_or(0);
    state->setError(std::nullopt);
    state->setBusy(true);
    Row fields{{writeText("Documento"), number}};
    for (const Row::Entry &entry : DocumentForm::values(state->values())) {
        fields.insert(entry.first, entry.second);
    }
    // Copied so that the callable stays alive in this frame while its call is suspended.
    const auto execute = state->callbacks().execute;
    std::exception_ptr failure;
    Rows reply;
    try {
        if (!execute) {
            throw writeServiceError("Não foi possível gerar as duplicatas.");
        }
        QCoro::Task<Rows> sending = execute(writeText("Document.Duplicate.Create"), number, fields);
        reply = co_await std::move(sending);
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the exception is only stored here and
        // reported after the list has been reread.
        failure = std::current_exception();
    }
    if (!state) {
        co_return;
    }
    // The list is read again whatever came back: it says what the back end holds now.
    co_await state->sections().loadSection(writeText("Document.Duplicate.Query"));
    if (!state) {
        co_return;
    }
    // One row must carry both this document's number and the quantity asked for: after asking for
    // 3, a Quantidade_Criada of 2, or one that does not read as a whole number, confirms nothing.
    const bool confirmed = std::any_of(reply.cbegin(), reply.cend(), [&number, asked](const Row &row) {
        return row.value(writeText("Documento")) == number
            && wholeNumber(row.value(writeText("Quantidade_Criada"))) == std::optional<int>(asked);
    });
    // A failure already caught keeps its own message; the reply is empty then, so testing only the
    // confirmation would replace it.
    if (!failure && !confirmed) {
        failure = std::make_exception_ptr(writeServiceError(
            "O servidor não confirmou a alteração das duplicatas. Consulte a lista antes de repetir."));
    }
    if (failure) {
        state->setError(OfficeFailureText::describe(failure));
    }
    state->setBusy(false);
}

QCoro::Task<void> DocumentComplementWrites::confirmCommand(QString action, QString title)
{
    QPointer<DocumentFormDialogState> state = m_state;
    if (!state) {
        co_return;
    }
    // Tested before the question, so nobody is asked to confirm a move or copy that has no
    // destination.
    const bool needsDestination = action == u"Document.Move" || action == u"Document.Copy";
    if (needsDestination && state->field(writeText("ComandoEntidadeDestino")).trimmed().isEmpty()) {
        state->setError(OfficeFailureText::localize(writeText("Selecione a entidade de destino."), writeText("INVALID_REQUEST")));
        co_return;
    }
    // Copied because setScreen could replace the member while the question is still open. With no
    // question to ask, the command is not run.
    const auto confirm = m_screen.confirm;
    if (!confirm) {
        co_return;
    }
    QCoro::Task<bool> asking = confirm(title);
    const bool yes = co_await std::move(asking);
    if (!state || !yes) {
        co_return;
    }
    co_await state->actions().documentAction(action);
}

QCoro::Task<void> DocumentComplementWrites::selectDocumentFile()
{
    // Members are used after the chooser returns, so this object has to be tested as well as the
    // state.
    QPointer<DocumentComplementWrites> self(this);
    std::optional<PickedFile> picked;
    std::exception_ptr failure;
    try {
        const QString title = writeText("Escolher ficheiro");
        const QStringList anyType;
        picked = co_await plugin<FileChooser>().openFile(title, anyType, OfficeFileRules::maxFileBytes);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_state) {
        co_return;
    }
    if (failure) {
        m_state->setError(OfficeFailureText::localize(writeText("Erro ao selecionar ficheiro: ")
                                                      + OfficeFailureText::describe(failure)));
        co_return;
    }
    // With nothing picked, the earlier choice stays as it was, bytes and fields alike; the chooser
    // failure above leaves it untouched too.
    if (!picked) {
        co_return;
    }
    // One size for every office file: a larger one is refused here, before anything is sent.
    if (!OfficeFileRules::acceptableSize(picked->byteCount()) || picked->bytes.size() != picked->byteCount()) {
        // A refused file also drops the earlier choice: bytes, name and type go together, so no
        // old name is left beside missing bytes. A reported count that differs from the bytes
        // received is refused in the same way.
        m_fileBytes.reset();
        m_state->update([](DocumentFormValues &values) {
            values.setField(writeText("Ficheiro_Nome"), QString());
            values.setField(writeText("Ficheiro_Tipo"), QString());
        });
        Q_EMIT fileBytesChanged();
        m_state->setError(OfficeFileRules::tooLargeText());
        co_return;
    }
    m_fileBytes = picked->bytes;
    const QString name = picked->name;
    m_state->update([&name](DocumentFormValues &values) {
        values.setField(writeText("Ficheiro_Nome"), name);
        values.setField(writeText("Ficheiro_Tipo"), fileType(name));
    });
    Q_EMIT fileBytesChanged();
}

QCoro::Task<void> DocumentComplementWrites::saveDocumentFile()
{
    QPointer<DocumentComplementWrites> self(this);
    QPointer<DocumentFormDialogState> state = m_state;
    if (!state || state->busy()) {
        co_return;
    }
    const QString number = state->field(writeText("Documento")).trimmed();
    if (number.isEmpty() || !m_fileBytes) {
        if (m_screen.notify) {
            m_screen.notify(writeText("Escolha primeiro o ficheiro a anexar."));
        }
        co_return;
    }
    if (!OfficeFileRules::acceptableSize(m_fileBytes->size())) {
        state->setError(OfficeFileRules::tooLargeText());
        co_return;
    }
    state->setBusy(true);
    // Built before the first suspension and reused unchanged for the kept-write check, the send
    // and the resend, so later edits do not alter it. Ficheiro_Tamanho counts the raw bytes, not
    // the Base64 text: a 3-byte file reports 3 and carries 4 characters.
    const Row fields{{writeText("Documento"), number},
                     {writeText("Ficheiro_Nome"), state->field(writeText("Ficheiro_Nome")).trimmed()},
                     {writeText("Ficheiro_Tipo"), state->field(writeText("Ficheiro_Tipo")).trimmed()},
                     {writeText("Ficheiro_Descricao"), state->field(writeText("Ficheiro_Descricao")).trimmed()},
                     {writeText("Ficheiro_Tamanho"), QString::number(m_fileBytes->size())},
                     {writeText("Ficheiro_Conteudo"), QString::fromLatin1(m_fileBytes->toBase64())}};
    const auto execute = state->callbacks().execute;
    const QString action = writeText("Document.File.Save");
    const QString listAction = writeText("Document.File.Query");
    // Every write of this document left without an answer goes first, as itself.
    const DocumentFormActions::KeptBefore before = co_await state->actions().keptWritesSettled(action, fields);
    if (!self || !state) {
        co_return;
    }
    // With done, the choice is emptied just as after a confirmed save and nothing more is sent.
    // Any other result except go also stops here, but keeps the file for another try.
    if (before == DocumentFormActions::KeptBefore::done) {
        fileAnswered();
    }
    if (before != DocumentFormActions::KeptBefore::go) {
        state->setBusy(false);
        co_return;
    }
    std::exception_ptr failure;
    try {
        if (!execute) {
            throw writeServiceError("O servidor não confirmou o ficheiro. Atualize a lista antes de repetir.");
        }
        const Rows reply = co_await execute(action, number, fields);
        if (!self || !state) {
            co_return;
        }
        // Success needs a row with a non-blank Ficheiro; an empty reply therefore throws and joins
        // the other failures in the catch below.
        const bool confirmed = std::any_of(reply.cbegin(), reply.cend(), [](const Row &row) {
            return !row.value(writeText("Ficheiro")).trimmed().isEmpty();
        });
        if (!confirmed) {
            throw writeServiceError("O servidor não confirmou o ficheiro. Atualize a lista antes de repetir.");
        }
        // Emptied as soon as the save is confirmed and ahead of the reread, because a failing
        // reread does not undo the stored file.
        fileAnswered();
        co_await state->sections().loadSection(listAction);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !state) {
        co_return;
    }
    QString said;
    // Only a failure that leaves the outcome open is settled by sending again; any other goes
    // straight to the error text, and the chosen file stays.
    if (failure && QuenzorActionId::mayHaveBeenApplied(failure)) {
        // Sent again at once under its id: its answer says whether the file is stored; the list
        // is then read only to show it.
        const KeptWriteRule::Answer answer = co_await DocumentKeptWrites::settleLost(state, action, number, fields);
        if (!self || !state) {
            co_return;
        }
        said = DocumentKeptWrites::sentence(answer);
        // Clearing the failure leads to the branch below that removes the error. Other answers
        // keep the failure, and their sentence is appended to its text.
        if (answer.answer == KeptWriteAnswer::applied) {
            failure = nullptr;
            fileAnswered();
            if (m_screen.notify) {
                m_screen.notify(said);
            }
        }
    }
    if (failure) {
        const QString text = OfficeFailureText::describe(failure) + (said.isEmpty() ? QString() : QLatin1Char(' ') + said);
        state->setError(OfficeFailureText::localize(writeText("Erro ao anexar ficheiro: ") + text));
    } else {
        // The file is stored and listed: an earlier sentence about a file no longer stands.
        state->setError(std::nullopt);
    }
    state->setBusy(false);
}

void DocumentComplementWrites::fileAnswered()
{
    // Bytes and fields are emptied before the signal goes out, so a listener that calls
    // fileBytes() already finds none.
    m_fileBytes.reset();
    if (m_state) {
        m_state->update([](DocumentFormValues &values) {
            for (const char *name : {"Ficheiro_Nome", "Ficheiro_Tipo", "Ficheiro_Descricao"}) {
                values.setField(writeText(name), QString());
            }
        });
    }
    Q_EMIT fileBytesChanged();
}

QCoro::Task<void> DocumentComplementWrites::saveSeal()
{
    QPointer<DocumentFormDialogState> state = m_state;
    if (!state || state->busy()) {
        co_return;
    }
    const QString number = state->field(writeText("Documento")).trimmed();
    const QString seal = state->field(writeText("Lacre_Numero")).trimmed();
    if (number.isEmpty() || seal.isEmpty()) {
        co_return;
    }
    state->setBusy(true);
    const Row fields{{writeText("Documento"), number}, {writeText("Lacres"), seal}};
    const auto execute = state->callbacks().execute;
    std::exception_ptr failure;
    try {
        if (!execute) {
            throw writeServiceError("Não foi possível gravar o lacre.");
        }
        QCoro::Task<Rows> sending = execute(writeText("Document.Seal.Save"), number, fields);
        // The returned rows are not examined: the save counts as done when the call does not
        // throw.
        co_await std::move(sending);
        if (!state) {
            co_return;
        }
        // Cleared only after the call succeeds, so a failure keeps the number for another try, and
        // before the reread, so a failing reread does not leave a saved seal ready to be sent
        // again.
        state->update([](DocumentFormValues &values) {
            values.setField(writeText("Lacre_Numero"), QString());
            values.setField(writeText("Lacre_Quantidade"), QString());
        });
        co_await state->sections().loadSection(writeText("Document.Seal.Query"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!state) {
        co_return;
    }
    if (failure) {
        state->setError(OfficeFailureText::describe(failure));
    }
    state->setBusy(false);
}
