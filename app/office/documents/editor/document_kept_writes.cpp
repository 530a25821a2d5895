#include "office/documents/editor/document_kept_writes.h"
#include "core/client/quenzor_service.h"

#include "core/errors/quenzor_exception.h"
#include "office/documents/editor/document_form_dialog_state.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
QString keyText(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

const QString linesKey = keyText("Numero_Linha_Documento");
const QString paymentsRead = keyText("Document.Payment.Query");
const QString filesRead = keyText("Document.File.Query");

// An amount as the lists write it and as it was sent ("1,00", "1.00", "-1.00" on a credit
// note) compare alike; a date by its day; a code without case.
QString comparable(const QString &column, const QString &value)
{
    const QString text = value.trimmed();
    if (column.startsWith(u"Data")) {
        return text.left(10);
    }
    if (column == u"Referencia" || column == u"Tipo_Pagamento") {
        return text.toUpper();
    }
    bool number = false;
    const double amount = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
    return number ? QString::number(std::abs(amount), 'f', 4) : text;
}

Row sentFields(const OutboxWrite &write)
{
    const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(write.request);
    return request ? request->fields : Row();
}

bool flagTrue(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    return lower == u"1" || lower == u"true";
}

QuenzorException unread()
{
    return QuenzorException(keyText("CONNECTION"), keyText("CONNECTION"));
}

// The header and lines read into the editor; a read that applied nothing failed.
QCoro::Task<Rows> readDocument(QPointer<DocumentFormDialogState> state, bool header)
{
    if (!state) {
        throw unread();
    }
    const int before = state->rereadsApplied();
    co_await state->reloadDocument();
    if (!state || state->rereadsApplied() == before) {
        throw unread();
    }
    co_return header ? Rows{state->lastReread()} : state->lines();
}

QCoro::Task<Rows> readSection(QPointer<DocumentFormDialogState> state, QString action)
{
    if (!state) {
        throw unread();
    }
    co_await state->sections().loadSection(action);
    if (!state) {
        throw unread();
    }
    const auto &errors = state->sections().sectionErrors();
    if (std::any_of(errors.begin(), errors.end(), [&action](const auto &entry) { return entry.first == action; })) {
        throw unread();
    }
    co_return state->sections().section(action);
}

QCoro::Task<Rows> readNothing()
{
    co_return Rows();
}

KeptWriteFinding recognise(const OutboxWrite &write, const Rows &rows)
{
    const QString action = DocumentKeptWrites::plainAction(write.action);
    const Row sent = sentFields(write);
    if (action == u"Document.Line.Create") {
        return SentRows::find(write.baseline, rows, sent, DocumentKeptWrites::lineShape(sent));
    }
    if (action == u"Document.Line.Update") {
        return DocumentKeptWrites::lineChange(rows, sent);
    }
    if (action == u"Document.Line.Delete") {
        return DocumentKeptWrites::lineDelete(rows, sent);
    }
    if (action == u"Document.Payment.Save") {
        return SentRows::find(write.baseline, rows, sent, DocumentKeptWrites::paymentShape(sent));
    }
    if (action == u"Document.File.Save") {
        return SentRows::find(write.baseline, rows, sent, DocumentKeptWrites::fileShape());
    }
    if (action == u"Document.Close" && !rows.isEmpty()) {
        const Row &header = rows.constFirst();
        const bool closed = flagTrue(header.value(keyText("Fechado"))) || header.value(keyText("Estado")) == u"Fechado";
        return closed ? KeptWriteFinding::applied : KeptWriteFinding::notApplied;
    }
    return KeptWriteFinding::cannotTell;
}
// The area when a host keeps the writes: another clerk's payment of the same amount, made after
// this one went, reads just like it, so a row alike proves nothing; the payment is then asked
// again under its id. None alike still says it is not there.
KeptWriteRule::Area keptArea(DocumentFormDialogState *state)
{
    KeptWriteRule::Area out = DocumentKeptWrites::area(state);
    out.recognise = [](const OutboxWrite &write, const Rows &rows) {
        const KeptWriteFinding found = recognise(write, rows);
        const bool payment = DocumentKeptWrites::plainAction(write.action) == u"Document.Payment.Save";
        return payment && found == KeptWriteFinding::applied ? KeptWriteFinding::cannotTell : found;
    };
    return out;
}

// A payment the rows cannot tell, on a document read well: sent again as itself, under its id,
// the back end answers what it kept when it has it and records it once when it has not. An
// answer settles it; no answer leaves the decision as it was.
QCoro::Task<KeptWriteRule::Decision> confirmByItsId(QPointer<DocumentFormDialogState> state,
                                                     KeptWriteRule::Decision decision)
{
    const bool payment = DocumentKeptWrites::plainAction(decision.write.action) == u"Document.Payment.Save";
    if (!state || !payment || decision.readFailed || decision.finding != KeptWriteFinding::cannotTell
        || !state->callbacks().executeChild) {
        co_return decision;
    }
    const std::optional<OutboxWrite::OfficeRequest> sent = OutboxWrite::readOfficeRequest(decision.write.request);
    if (!sent) {
        co_return decision;
    }
    try {
        co_await state->callbacks().executeChild(DocumentKeptWrites::plainAction(decision.write.action), sent->query,
                                                 sent->fields, decision.write.baseline);
    } catch (...) {
        co_return decision;
    }
    decision.finding = KeptWriteFinding::applied;
    decision.sentence = KeptWriteRule::sentenceFor(decision.finding);
    if (state) {
        co_await state->sections().loadSection(paymentsRead);
    }
    co_return decision;
}
} // namespace

namespace DocumentKeptWrites {

QString plainAction(const QString &action)
{
    return QuenzorService::withoutSide(action);
}

bool told(const QString &action)
{
    const QString plain = plainAction(action);
    return plain.startsWith(u"Document.Line.") || plain == u"Document.Payment.Save" || plain == u"Document.File.Save"
        || plain == u"Document.Close";
}

KeptWriteRule::Area area(DocumentFormDialogState *state)
{
    QPointer<DocumentFormDialogState> held(state);
    KeptWriteRule::Area out;
    out.read = [held](OutboxWrite write) -> QCoro::Task<Rows> {
        const QString action = plainAction(write.action);
        if (action.startsWith(u"Document.Line.")) {
            return readDocument(held, false);
        }
        if (action == u"Document.Close") {
            return readDocument(held, true);
        }
        if (action == u"Document.Payment.Save") {
            return readSection(held, paymentsRead);
        }
        if (action == u"Document.File.Save") {
            return readSection(held, filesRead);
        }
        return readNothing();
    };
    out.recognise = recognise;
    return out;
}

QString linesBaseline(const Rows &lines)
{
    return SentRows::baselineOf(lines, {linesKey});
}

QString paymentsBaseline(const Rows &payments)
{
    return SentRows::baselineOf(payments, {keyText("Numero")});
}

QString filesBaseline(const Rows &files)
{
    return SentRows::baselineOf(files, {keyText("Ficheiro")});
}

SentRowShape lineShape(const Row &sent)
{
    SentRowShape shape;
    shape.keyColumns = {linesKey};
    shape.sentToColumn = SentRows::filledPairs(sent, {{keyText("Referencia"), keyText("Referencia")},
                                          {keyText("Quantidade"), keyText("Quantidade")},
                                          {keyText("Preco"), keyText("Preco")},
                                          {keyText("Desconto"), keyText("Desconto")}});
    shape.comparable = comparable;
    return shape;
}

SentRowShape paymentShape(const Row &sent)
{
    SentRowShape shape;
    shape.keyColumns = {keyText("Numero")};
    shape.sentToColumn = SentRows::filledPairs(sent, {{keyText("Pagamento_Valor"), keyText("Valor")},
                                          {keyText("Pagamento_Forma"), keyText("Tipo_Pagamento")},
                                          {keyText("Pagamento_Data"), keyText("Data_Pagamento")},
                                          {keyText("Pagamento_Numero_Deposito"), keyText("Numero_Deposito")}});
    shape.comparable = comparable;
    return shape;
}

SentRowShape fileShape()
{
    SentRowShape shape;
    shape.keyColumns = {keyText("Ficheiro")};
    shape.sentToColumn = {{keyText("Ficheiro_Nome"), keyText("Nome_Ficheiro")},
                          {keyText("Ficheiro_Tamanho"), keyText("Tamanho_Ficheiro")}};
    shape.comparable = comparable;
    return shape;
}

KeptWriteFinding lineChange(const Rows &lines, const Row &sent)
{
    const QString number = sent.value(linesKey).trimmed();
    const SentRowShape shape = lineShape(sent);
    for (const Row &line : lines) {
        if (line.value(linesKey).trimmed() != number) {
            continue;
        }
        for (const auto &[field, column] : shape.sentToColumn) {
            if (comparable(column, sent.value(field)) != comparable(column, line.value(column))) {
                return KeptWriteFinding::notApplied;
            }
        }
        return KeptWriteFinding::applied;
    }
    return KeptWriteFinding::cannotTell;
}

KeptWriteFinding lineDelete(const Rows &lines, const Row &sent)
{
    const QString number = sent.value(linesKey).trimmed();
    const bool there = std::any_of(lines.cbegin(), lines.cend(),
                                   [&number](const Row &line) { return line.value(linesKey).trimmed() == number; });
    return there ? KeptWriteFinding::notApplied : KeptWriteFinding::applied;
}

QCoro::Task<KeptWriteRule::Decision> decideLost(QPointer<DocumentFormDialogState> state, QString action,
                                                QString number, Row fields, QString baseline)
{
    KeptWriteRule::Decision decision;
    decision.readFailed = true;
    if (!state) {
        co_return decision;
    }
    const auto decide = state->callbacks().decide;
    if (decide) {
        decision = co_await decide(action, number, fields, baseline, keptArea(state));
        co_return co_await confirmByItsId(state, std::move(decision));
    }
    // No host keeps it: the same reading, with the rows known before it here.
    OutboxWrite write{QString(), action, QString(), OutboxWrite::officeRequest(number, fields), QString(), 0, baseline};
    decision.write = write;
    const KeptWriteRule::Area reading = area(state);
    try {
        decision.record = co_await reading.read(write);
        decision.readFailed = false;
        decision.finding = reading.recognise(write, decision.record);
    } catch (...) {
        decision.finding = KeptWriteFinding::cannotTell;
    }
    if (decision.finding == KeptWriteFinding::applied && state && state->callbacks().confirmed) {
        state->callbacks().confirmed(action, number, fields);
    }
    co_return decision;
}

QCoro::Task<QList<KeptWriteRule::Decision>> decideBefore(QPointer<DocumentFormDialogState> state, QString number)
{
    QList<KeptWriteRule::Decision> open;
    if (!state || !state->callbacks().decideRecord || number.trimmed().isEmpty()) {
        co_return open;
    }
    const QList<KeptWriteRule::Decision> decisions = co_await state->callbacks().decideRecord(number, keptArea(state));
    for (const KeptWriteRule::Decision &decision : decisions) {
        if (!state) {
            co_return open;
        }
        if (told(decision.write.action)) {
            open.append(co_await confirmByItsId(state, decision));
        }
    }
    co_return open;
}

QString sentence(const QString &action, KeptWriteFinding finding)
{
    const QString plain = plainAction(action);
    const bool applied = finding == KeptWriteFinding::applied;
    const bool absent = finding == KeptWriteFinding::notApplied;
    if (plain == u"Document.Line.Create") {
        return applied ? QStringLiteral("A linha ficou gravada no documento: não foi criada duas vezes.")
            : absent   ? QStringLiteral("A linha não aparece no documento: carregue em criar de novo para a enviar, "
                                        "sem a repetir.")
                       : QStringLiteral("Não é possível saber se a linha ficou gravada: confira as linhas do documento "
                                        "antes de a criar de novo.");
    }
    if (plain == u"Document.Line.Update") {
        return applied ? QStringLiteral("A alteração da linha ficou gravada: o documento mostra-a como está agora.")
            : absent   ? QStringLiteral("A alteração da linha não ficou gravada: o documento mostra a linha como está. "
                                        "Altere-a de novo para a enviar, sem a repetir.")
                       : QStringLiteral("Não é possível saber se a alteração da linha ficou gravada: confira as linhas "
                                        "do documento antes de o finalizar.");
    }
    if (plain == u"Document.Line.Delete") {
        return applied ? QStringLiteral("A linha foi eliminada.")
            : absent   ? QStringLiteral("A linha continua no documento: elimine-a de novo para enviar o pedido, sem o "
                                        "repetir.")
                       : KeptWriteRule::cannotTellText();
    }
    if (plain == u"Document.Payment.Save") {
        return applied ? QStringLiteral("O pagamento ficou registado.")
            : absent   ? QStringLiteral("O pagamento não aparece nos movimentos gravados: grave-o de novo para o "
                                        "enviar, sem o repetir.")
                       : QStringLiteral("Não é possível saber se o pagamento ficou registado. Não repita o pagamento "
                                        "sem consultar os movimentos gravados.");
    }
    if (plain == u"Document.File.Save") {
        return applied ? QStringLiteral("O ficheiro ficou anexado ao documento, uma só vez.")
            : absent   ? QStringLiteral("O ficheiro não aparece no documento: anexe-o de novo para o enviar, sem o "
                                        "repetir.")
                       : QStringLiteral("Não é possível saber se o ficheiro ficou anexado: confira a lista de "
                                        "ficheiros antes de o anexar de novo.");
    }
    if (plain == u"Document.Close") {
        return applied ? QStringLiteral("O documento ficou finalizado com o envio que não teve resposta: não foi "
                                        "finalizado duas vezes.")
            : absent   ? QStringLiteral("O documento não ficou finalizado: pode finalizá-lo de novo, sem o repetir.")
                       : KeptWriteRule::cannotTellText();
    }
    return KeptWriteRule::sentenceFor(finding);
}

} // namespace DocumentKeptWrites
