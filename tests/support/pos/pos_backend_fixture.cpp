/*
 * Answers point-of-sale requests in two ways. The stateless installers echo what a request
 * carried, while PosWriteLedger registers write actions that change a State shared by its handlers
 * and the test. Every ledger handler passes through once, which runs its apply function for a new
 * ComId and replays the stored body for a known one. State changes therefore belong inside apply;
 * made outside it, they would be repeated on a retry.
 */
#include "pos_backend_fixture.h"

#include "office_backend_fixture.h"
#include "platform/data/xml_document.h"

#include <QRegularExpression>

namespace PosBackendFixture {

// installReads registers one handler per name listed here, so an action added to the list gets an
// echo reply as well. The spellings mix POS and Pos and are registered as written.
QStringList readActions()
{
    return {QStringLiteral("POS.Config"),    QStringLiteral("POS.Get"),
            QStringLiteral("POS.Lines"),     QStringLiteral("POS.Tables"),
            QStringLiteral("POS.ReadProduct"), QStringLiteral("Pos.Report"),
            QStringLiteral("ReadEntity"),    QStringLiteral("ReadAddress"),
            QStringLiteral("ReadDocumentEmailPayload"), QStringLiteral("POS.Email.Candidates"),
            QStringLiteral("Pos.IVA")};
}

Row requestFields(const FakeBackend::Request &request)
{
    return OfficeBackendFixture::requestFields(request);
}

// Walks the parser's flat element list, where parent and children are indices into that list. A
// body that does not parse gives an empty list, the same result as a request without such an
// element.
QStringList requestElementNames(const FakeBackend::Request &request)
{
    QStringList out;
    const auto document = XmlDocument::parseUtf8(request.body);
    if (!document) {
        return out;
    }
    const auto &elements = document->elements();
    for (const auto &element : elements) {
        // The parent index is tested first because it is used as a subscript, and an element
        // without a parent would index out of range. The search stops at the first match.
        if (element.localName == u"xml" && element.parent >= 0 && elements[element.parent].localName == u"job") {
            for (int child : element.children) {
                out.append(elements[child].localName);
            }
            break;
        }
    }
    return out;
}

QString comId(const FakeBackend::Request &request)
{
    // Matches the raw body text, so the form is strict: ComId must be the last attribute, preceded
    // at most by an empty xmlns. Any other layout yields an empty string, as captured does without
    // a match.
    static const QRegularExpression pattern(QStringLiteral("<xml(?: xmlns=\"\")? ComId=\"([^\"]*)\">"));
    return pattern.match(request.bodyText()).captured(1);
}

GlobalData restaurantData(const FakeBackend &backend, const QString &session, const QString &company)
{
    GlobalData data;
    data.empresa = company;
    data.sessao = session;
    data.descricao = QStringLiteral("Restaurante Demonstração");
    data.apiUrl = backend.url().toString();
    return data;
}

// The content is inserted unescaped, so callers must escape their values beforehand.
FakeBackend::Reply mobReply(const QByteArray &content)
{
    return FakeBackend::soap("<MobResponse xmlns=\"urn:fake\"><MobResult>" + content + "</MobResult></MobResponse>");
}

void installReads(FakeBackend &backend)
{
    for (const QString &action : readActions()) {
        backend.on(QStringLiteral("Mob"), action, [](const FakeBackend::Request &request) {
            const Row fields = requestFields(request);
            return mobReply("<Echo><Action>" + FakeBackend::escape(fields.value(QStringLiteral("Action")))
                            + "</Action><Version>" + FakeBackend::escape(fields.value(QStringLiteral("Version")))
                            + "</Version><Query>" + FakeBackend::escape(fields.value(QStringLiteral("Query")))
                            + "</Query></Echo>");
        });
    }
}

void installJq(FakeBackend &backend)
{
    // Registered without an action name; the reply's Action value comes from the request's own
    // fields.
    backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &request) {
        const Row fields = requestFields(request);
        return OfficeBackendFixture::rowsReply(
            {Row{{QStringLiteral("Action"), fields.value(QStringLiteral("Action"))},
                 {QStringLiteral("Query"), fields.value(QStringLiteral("Query"))}}});
    });
}

// The ComId is the sole key, whatever the action, so each separate write needs its own: a second
// action reusing one would get the first one's reply and never be applied. Only the body is
// stored; status, delay and drop are decided afresh for each request.
FakeBackend::Reply PosWriteLedger::once(const std::shared_ptr<State> &state, const FakeBackend::Request &request,
                                        const std::function<QByteArray()> &apply)
{
    const QString id = comId(request);
    if (!state->acknowledged.contains(id)) {
        state->acknowledged.insert(id, apply());
        state->applied[request.action] += 1;
    }
    FakeBackend::Reply reply{200, state->acknowledged.value(id)};
    reply.delayMs = state->replyDelayMs;
    // Runs after the write is stored, and counts repeats too. With loseNextReplies(1), the first
    // request is applied and its reply dropped; a retry with the same ComId then gets the stored
    // body, and applied stays at 1.
    if (state->dropAfterApplying > 0) {
        --state->dropAfterApplying;
        reply.drop = true;
    }
    return reply;
}

namespace {
QByteArray posLedgerElement(const QString &name, const QString &value)
{
    return '<' + name.toUtf8() + '>' + FakeBackend::escape(value) + "</" + name.toUtf8() + '>';
}

// Carried as escaped text inside the result element, as the back end does.
QByteArray posLedgerEscapedResult(const QByteArray &inner)
{
    // Values built with posLedgerElement are already escaped, so they end up escaped twice here;
    // replies made with mobReply carry them escaped once.
    return FakeBackend::envelope("<MobResponse xmlns=\"urn:fake\"><MobResult>" + FakeBackend::escape(QString::fromUtf8(inner))
                                 + "</MobResult></MobResponse>");
}
} // namespace

// Declared ahead because the constructor calls it before its definition below.
void installPartialClose(FakeBackend &backend, const std::shared_ptr<PosWriteLedger::State> &state);

PosWriteLedger::PosWriteLedger(FakeBackend &backend)
    : m_state(std::make_shared<State>())
{
    // Handlers capture this copy of the pointer and not the ledger itself, so they stay valid
    // after the ledger is destroyed.
    const std::shared_ptr<State> state = m_state;
    backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Entry"), [state](const FakeBackend::Request &request) {
        // The request is captured by reference, which holds because once calls apply before it
        // returns.
        return once(state, request, [state, &request] {
            const Row fields = requestFields(request);
            const QString table = fields.value(QStringLiteral("Table"));
            const QString operation = fields.value(QStringLiteral("Query"));
            QList<Row> &lines = state->entryLines[table];
            // Command R must be tested before the plain Insert, or the clearing request would be
            // added as a line.
            if (operation == u"Insert" && fields.value(QStringLiteral("Command")) == u"R") {
                lines.clear(); // removes every line
            } else if (operation == u"Insert") {
                ++state->lineCounter;
                lines.append(Row{{QStringLiteral("Numero_Linha"), QString::number(lines.size() + 1)},
                                 {QStringLiteral("Numero_Linha_Documento"), QString::number(state->lineCounter)},
                                 {QStringLiteral("Referencia"), fields.value(QStringLiteral("Reference"))},
                                 {QStringLiteral("Quantidade"), fields.value(QStringLiteral("Quantity"))}});
            }
            QByteArray linesXml;
            for (const Row &line : lines) {
                linesXml += "<Line>";
                for (const auto &[name, value] : line) {
                    linesXml += posLedgerElement(name, value);
                }
                linesXml += "</Line>";
            }
            // Cleared only after linesXml is built, so the commit reply still lists the lines it
            // took, and the table starts empty for the next entry.
            if (operation == u"Commit") {
                lines.clear();
            }
            return posLedgerEscapedResult("<PosEntry>" + posLedgerElement(QStringLiteral("Entry_Contract"), "1")
                                          + posLedgerElement(QStringLiteral("Status"), "OK")
                                          + posLedgerElement(QStringLiteral("ComId"), comId(request))
                                          + posLedgerElement(QStringLiteral("Entry_Operation"), operation)
                                          + posLedgerElement(QStringLiteral("Table"), table) + "<Lines>" + linesXml
                                          + "</Lines></PosEntry>");
        });
    });
    installPartialClose(backend, state);
    // Writes acknowledged with their ComId and ticket; a close issues one document.
    for (const QString &action : {QStringLiteral("POS.Insert"), QStringLiteral("Pos.Vat"),
                                  QStringLiteral("POS.Payment.Clear"), QStringLiteral("POS.Payment.Add"),
                                  QStringLiteral("POS.Close")}) {
        backend.on(QStringLiteral("Mob"), action, [state](const FakeBackend::Request &request) {
            return once(state, request, [state, &request] {
                const Row fields = requestFields(request);
                QByteArray issued;
                // Only a close advances the counter, which partial closes share, so their numbers
                // do not collide: a close followed by a partial close gives 901 and 902. A retried
                // ComId does not reach this code and keeps its number.
                if (request.action == u"POS.Close") {
                    ++state->issuedTickets;
                    issued = posLedgerElement(QStringLiteral("Talao_Emitido"), QStringLiteral("90%1").arg(state->issuedTickets));
                }
                return mobReply(posLedgerElement(QStringLiteral("Status"), QStringLiteral("OK"))
                                + posLedgerElement(QStringLiteral("ComId"), comId(request))
                                + posLedgerElement(QStringLiteral("Talao"), fields.value(QStringLiteral("Query")))
                                + issued)
                    .body;
            });
        });
    }
    // Copy opens a new ticket when asked to copy into "0"; join confirms its destination.
    for (const QString &action : {QStringLiteral("POS.Copy"), QStringLiteral("POS.Discount")}) {
        backend.on(QStringLiteral("Mob"), action, [state](const FakeBackend::Request &request) {
            return once(state, request, [&request] {
                const Row fields = requestFields(request);
                QString talao = fields.value(QStringLiteral("Query"));
                // Every copy into "0" answers with the same number, even under different ComIds. A
                // discount whose Query is "0" gets "0" back.
                if (request.action == u"POS.Copy" && talao == u"0") {
                    talao = QStringLiteral("58");
                }
                return mobReply(posLedgerElement(QStringLiteral("Status"), QStringLiteral("OK"))
                                + posLedgerElement(QStringLiteral("ComId"), comId(request))
                                + posLedgerElement(QStringLiteral("Talao"), talao))
                    .body;
            });
        });
    }
    backend.on(QStringLiteral("Mob"), QStringLiteral("POS.JoinTables"), [state](const FakeBackend::Request &request) {
        // This acknowledgement has its own shape, an OK element and the destination ticket,
        // without Status or ComId.
        return once(state, request, [&request] {
            const Row fields = requestFields(request);
            return mobReply(posLedgerElement(QStringLiteral("OK"), QStringLiteral("Ok"))
                            + posLedgerElement(QStringLiteral("Talao_Destino"),
                                               fields.value(QStringLiteral("DestinationTicket"))))
                .body;
        });
    });
    backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Command"), [state](const FakeBackend::Request &request) {
        return once(state, request, [state, &request] {
            const Row fields = requestFields(request);
            const QString card = fields.value(QStringLiteral("Table"));
            const QString operation = fields.value(QStringLiteral("Query"));
            QByteArray talao;
            // Registering replaces what the card held before, and only this operation returns a
            // Talao: card 12 gives T12.
            if (operation == u"Register") {
                state->cards.insert(card, Row{{QStringLiteral("Name"), fields.value(QStringLiteral("Name"))},
                                              {QStringLiteral("Phone"), fields.value(QStringLiteral("Phone"))}});
                talao = posLedgerElement(QStringLiteral("Talao"), QStringLiteral("T") + card);
            }
            // Read after the possible insert, so a Register reply shows the new name and phone. An
            // unknown card gives both as empty elements.
            const Row stored = state->cards.value(card);
            return posLedgerEscapedResult(
                "<PosCommand>" + posLedgerElement(QStringLiteral("Command_Contract"), "1")
                + posLedgerElement(QStringLiteral("Status"), "OK")
                + posLedgerElement(QStringLiteral("ComId"), comId(request))
                + posLedgerElement(QStringLiteral("Operation"), operation)
                + posLedgerElement(QStringLiteral("Table"), card) + talao
                + posLedgerElement(QStringLiteral("Name"), stored.value(QStringLiteral("Name")))
                + posLedgerElement(QStringLiteral("Phone"), stored.value(QStringLiteral("Phone"))) + "</PosCommand>");
        });
    });
}

// Uses the ledger's own State, so partial closes are counted in applied and obey the same drop and
// delay settings. The ticket named in the request is echoed as the remaining one.
void installPartialClose(FakeBackend &backend, const std::shared_ptr<PosWriteLedger::State> &state)
{
    backend.on(QStringLiteral("Mob"), QStringLiteral("POS.PartialClose"), [state](const FakeBackend::Request &request) {
        return PosWriteLedger::once(state, request, [state, &request] {
            const Row fields = requestFields(request);
            ++state->issuedTickets;
            return mobReply(posLedgerElement(QStringLiteral("Status"), QStringLiteral("OK"))
                            + posLedgerElement(QStringLiteral("ComId"), comId(request))
                            + posLedgerElement(QStringLiteral("Talao_Emitido"),
                                               QStringLiteral("90%1").arg(state->issuedTickets))
                            + posLedgerElement(QStringLiteral("Talao_Restante"), fields.value(QStringLiteral("Talao"))))
                .body;
        });
    });
}

} // namespace PosBackendFixture
