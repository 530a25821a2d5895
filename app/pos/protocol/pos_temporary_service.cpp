/*
 * Carries out one waiter entry as a single exchange of a strict XML contract. The read, insert and
 * commit calls differ only in the values they hand to the shared request step, which creates the
 * identifier, normalizes the table, builds the envelope, posts it at most twice and checks the
 * reply. The same identifier, table and operation go into the envelope and into that check, which
 * ties a reply to its request. No state is kept between calls, and failures reach the caller as
 * exceptions.
 */
#include "pos/protocol/pos_temporary_service.h"

#include "core/client/quenzor_config.h"
#include "core/errors/keyed_error.h"
#include "platform/argument_error.h"
#include "platform/async/deadline.h"
#include "platform/errors/format_error.h"
#include "pos/protocol/pos_contract_inspector.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/shared_functions.h"

namespace {
// C0 controls other than tab, line feed and carriage return: XML 1.0 holds them in no form,
// not even as a reference, so they are left out.
bool posTemporaryDroppedControl(char16_t c)
{
    return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F);
}

// Allowed in XML 1.0, but written as references so that they survive any reader.
bool posTemporaryEscapedControl(char16_t c)
{
    // 0x85, the next-line character, lies in the gap between the two ranges and is written as it
    // stands.
    return (c >= 0x7F && c <= 0x84) || (c >= 0x86 && c <= 0x9F);
}
} // namespace

// Works on one UTF-16 unit at a time, so surrogate pairs pass through unchanged. Input is taken as
// raw text: "a<b" becomes "a&lt;b", while an already escaped "&amp;" becomes "&amp;amp;", so a
// value must be escaped exactly once.
QString PosTemporaryService::escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'&') {
            out += QStringLiteral("&amp;");
        } else if (c == u'<') {
            // A lone ">" is legal in XML text and stays: "a>b" is unchanged, but "a]]>b" becomes
            // "a]]&gt;b".
            out += QStringLiteral("&lt;");
        } else if (c == u'>' && i >= 2 && text.at(i - 1) == u']' && text.at(i - 2) == u']') {
            out += QStringLiteral("&gt;"); // only the ">" that ends "]]>"
        } else if (posTemporaryDroppedControl(c)) {
            continue;
        } else if (posTemporaryEscapedControl(c)) {
            out += QStringLiteral("&#x") + QString::number(c, 16).toUpper() + QLatin1Char(';');
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString PosTemporaryService::escapeAttribute(const QString &text)
{
    // Quotes are replaced after the other escapes; the other way round, the ampersand of "&quot;"
    // would itself be escaped.
    return escapeText(text).replace(QLatin1Char('"'), QStringLiteral("&quot;"));
}

// Values are escaped here, but element names are written as given, so callers must pass valid XML
// names. The list order is the order in the envelope, and a repeated name gives a repeated
// element.
QString PosTemporaryService::contractEnvelope(const QString &sessionId, const QString &comId,
                                              const QList<std::pair<QString, QString>> &elements)
{
    QString out = QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                 "<soap:Body><Mob xmlns=\"")
        + escapeAttribute(QuenzorConfig::serviceNamespace()) + QStringLiteral("\"><Session>") + escapeText(sessionId)
        + QStringLiteral("</Session><job><xml ComId=\"") + escapeAttribute(comId) + QStringLiteral("\">");
    for (const auto &[name, value] : elements) {
        out += QLatin1Char('<') + name + QLatin1Char('>') + escapeText(value) + QStringLiteral("</") + name
            + QLatin1Char('>');
    }
    return out + QStringLiteral("</xml></job></Mob></soap:Body></soap:Envelope>");
}

// Gives the one spelling of a table number that is both sent and expected back: " 007 " becomes
// "7" and "000" becomes "0".
QString PosTemporaryService::normalizeTable(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The empty case needs its own test, because the digit loop would accept a text without
    // characters. The limit of six digits also keeps the later conversion within the range of int.
    bool ok = !trimmed.isEmpty() && trimmed.size() <= 6;
    for (const QChar c : trimmed) {
        // Compares with the ASCII digits, so digits of other scripts are refused.
        ok = ok && c >= u'0' && c <= u'9';
    }
    if (!ok) {
        throw KeyedError<FormatError>(QStringLiteral("tableCommandSixDigits"));
    }
    return QString::number(trimmed.toInt());
}

// All argument checks come before any text is written. The table is taken as given, since the
// request step has already normalized it.
QString PosTemporaryService::buildEnvelope(const QString &sessionId, const QString &comId, const QString &operation,
                                           const QString &company, const QString &user, const QString &table,
                                           const QString &command, const QString &reference, int quantity,
                                           const QString &price, const QString &discount, const QString &position)
{
    if (operation != u"Read" && operation != u"Insert" && operation != u"Commit") {
        throw ArgumentError(QStringLiteral("Operação POS.Entry desconhecida."), QStringLiteral("operation"), operation);
    }
    // Only an insert has its command and quantity checked; a read or commit passes fixed values
    // for both.
    if (operation == u"Insert") {
        if (command != u"I" && command != u"E" && command != u"R") {
            throw ArgumentError(QStringLiteral("Comando POS.Entry desconhecido."), QStringLiteral("command"), command);
        }
        // Command "R" is exempt from the range, so its quantity is written whatever it is.
        if (command != u"R" && (quantity < 1 || quantity > 999999)) {
            throw ArgumentError(QStringLiteral("Quantidade POS.Entry fora do intervalo 1 a 999999."),
                                QStringLiteral("quantity"), QString::number(quantity));
        }
    }
    // The quantity is a whole number written with three decimals, so 3 is sent as "3.000". The
    // identifier travels twice: as RequestId here and as the ComId attribute that the envelope
    // adds.
    const QList<std::pair<QString, QString>> elements{
        {QStringLiteral("Action"), QStringLiteral("POS.Entry")},
        {QStringLiteral("Version"), QStringLiteral("1.0")},
        {QStringLiteral("Query"), operation},
        {QStringLiteral("Empresa"), company},
        {QStringLiteral("User"), user},
        {QStringLiteral("Table"), table},
        {QStringLiteral("Command"), command},
        {QStringLiteral("Reference"), reference.trimmed()},
        {QStringLiteral("Quantity"), QString::number(quantity) + QStringLiteral(".000")},
        {QStringLiteral("Price"), price},
        {QStringLiteral("Discount"), discount},
        {QStringLiteral("Position"), position},
        {QStringLiteral("RequestId"), comId},
    };
    return contractEnvelope(sessionId, comId, elements);
}

PosTemporaryService::Sender PosTemporaryService::senderFor(const GlobalData &session)
{
    // The endpoint is looked up once, when the sender is made, so a repeat goes to the same place
    // as the first attempt. The lambda holds its own copy and does not depend on the session
    // staying alive.
    const std::optional<QUrl> endpoint = PosService::apiOverride(session);
    // Not a coroutine: the task it returns owns copies of everything it needs.
    return [endpoint](QString envelope) {
        return SharedFunctions::soapPost(PosService::soapAction(), std::move(envelope), endpoint);
    };
}

// Both parameters are taken by value because the coroutine still needs them after it has been
// suspended.
QCoro::Task<std::optional<QString>> PosTemporaryService::postWithSingleRetry(QString envelope, Sender sender)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<QString> reply;
        try {
            // The sender gets a copy, which leaves the envelope intact for a second attempt.
            reply = co_await sender(envelope);
        } catch (const Async::DeadlineExceeded &) {
            reply.reset(); // a time-out is no answer; any other error ends the operation
        }
        // Any reply that is present ends the loop, even an empty text, which is left for the
        // parser to refuse. Only a missing reply or a time-out leads to the second attempt.
        if (reply) {
            co_return reply;
        }
    }
    co_return std::nullopt;
}

// Accepts a reply only as a whole: one failed check throws, and no partial result is returned.
PosTemporaryResult PosTemporaryService::parseResponse(const QString &reply, const QString &requestId,
                                                      const QString &table, const QString &operation)
{
    // A request left unanswered twice arrives here as an empty text, so it ends in the same error
    // as a blank reply.
    if (reply.trimmed().isEmpty()) {
        throw KeyedError<FormatError>(QStringLiteral("entryNotConfirmed"));
    }
    const QList<PosContractElement> found = PosContractInspector::collect(
        reply, QStringLiteral("PosEntry"),
        {QStringLiteral("Resposta POS.Entry demasiado aninhada."), QStringLiteral("entryServerError")});
    // Several entries are refused just like none, since it would be unclear which one answers the
    // request.
    if (found.size() != 1) {
        throw FormatError(QStringLiteral("O servidor não confirmou o contrato POS.Entry."));
    }
    const PosContractElement &entry = found.constFirst();
    // These are exact text comparisons: for table "7", a reply that names "007" does not match.
    if (entry.childText(QStringLiteral("Entry_Contract")) != u"1" || entry.childText(QStringLiteral("Status")) != u"OK"
        || entry.childText(QStringLiteral("ComId")) != requestId
        || entry.childText(QStringLiteral("Entry_Operation")) != operation
        || entry.childText(QStringLiteral("Table")) != table) {
        throw FormatError(QStringLiteral("A confirmação POS.Entry não corresponde ao pedido."));
    }
    // The list element must be there even when the table has no lines; an empty list is valid and
    // gives a result without records.
    const std::optional<PosContractElement> lines = entry.child(QStringLiteral("Lines"));
    if (!lines) {
        throw FormatError(QStringLiteral("Resposta POS.Entry sem lista de linhas."));
    }
    PosTemporaryResult result;
    result.operation = operation;
    for (const PosContractElement &line : lines->children(QStringLiteral("Line"))) {
        const Row record = line.childTexts();
        // A line needs both its reference and its document line number; without either, the whole
        // reply is refused.
        if (record.value(QStringLiteral("Referencia")).isEmpty()
            || record.value(QStringLiteral("Numero_Linha_Documento")).isEmpty()) {
            throw FormatError(QStringLiteral("Resposta POS.Entry contém uma linha inválida."));
        }
        result.records.append(record);
    }
    return result;
}

// Being a coroutine, it reports errors through its task, so they appear when the caller awaits it,
// including those found before sending.
QCoro::Task<PosTemporaryResult> PosTemporaryService::request(GlobalData session, QString operation, QString table,
                                                             QString position, QString command, int quantity,
                                                             QString reference, QString price, QString discount)
{
    const QString requestId = PosService::newComId(session);
    // Comes before the envelope is built, so an invalid table stops the operation with nothing
    // sent.
    const QString normalized = normalizeTable(table);
    const QString envelope = buildEnvelope(session.sessao, requestId, operation, session.empresa, session.utilizador,
                                           normalized, command, reference, quantity, price, discount, position);
    const Sender sender = senderFor(session);
    const std::optional<QString> reply = co_await postWithSingleRetry(envelope, sender);
    const QString text = reply.value_or(QString());
    co_return parseResponse(text, requestId, normalized, operation);
}

// Command "I", quantity 1, the empty reference and the zero amounts only fill elements that the
// envelope always contains.
QCoro::Task<PosTemporaryResult> PosTemporaryService::readTemporary(GlobalData session, QString table, QString position)
{
    co_return co_await request(std::move(session), QStringLiteral("Read"), std::move(table), std::move(position),
                               QStringLiteral("I"), 1, QString(), QStringLiteral("0"), QStringLiteral("0"));
}

// The command and quantity are checked while the envelope is built, so a wrong value throws before
// anything is posted.
QCoro::Task<PosTemporaryResult> PosTemporaryService::insertTemporary(QString command, GlobalData session, QString table,
                                                                     QString position, int quantity, QString reference,
                                                                     QString price, QString discount)
{
    co_return co_await request(std::move(session), QStringLiteral("Insert"), std::move(table), std::move(position),
                               std::move(command), quantity, std::move(reference), std::move(price),
                               std::move(discount));
}

// Sends the same fixed values as a read; only the operation differs. No lines are passed in, just
// the table and position.
QCoro::Task<PosTemporaryResult> PosTemporaryService::commitTemporary(GlobalData session, QString table,
                                                                     QString position)
{
    co_return co_await request(std::move(session), QStringLiteral("Commit"), std::move(table), std::move(position),
                               QStringLiteral("I"), 1, QString(), QStringLiteral("0"), QStringLiteral("0"));
}
