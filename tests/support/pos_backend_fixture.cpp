/*
 * Gives the fake back end echoing answers for point-of-sale requests and reads back what those
 * requests carried. An installed handler parses the incoming request into fields and returns some
 * of them in the reply, so a test can tell from the answer what was sent. Field parsing and row
 * replies are delegated to OfficeBackendFixture.
 */
#include "pos_backend_fixture.h"

#include "office_backend_fixture.h"
#include "platform/data/xml_document.h"

#include <QRegularExpression>

namespace PosBackendFixture {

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

// Names are listed apart from requestFields() so that order and repeats survive. There is no
// fallback to the SOAP body here: a request without an xml element directly inside job, or one
// that does not parse, gives an empty list.
QStringList requestElementNames(const FakeBackend::Request &request)
{
    QStringList out;
    const auto document = XmlDocument::parseUtf8(request.body);
    if (!document) {
        return out;
    }
    const auto &elements = document->elements();
    for (const auto &element : elements) {
        // The root has a negative parent, so that check must come before the parent is used as an
        // index.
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
    // Matched on the raw text, so ComId must follow directly after xml or after an empty xmlns,
    // and be the last attribute. With ComId="7" the result is 7; with no match captured(1) is
    // empty.
    static const QRegularExpression pattern(QStringLiteral("<xml(?: xmlns=\"\")? ComId=\"([^\"]*)\">"));
    return pattern.match(request.bodyText()).captured(1);
}

// The content is inserted as it is, so callers must escape plain values first.
FakeBackend::Reply mobReply(const QByteArray &content)
{
    return FakeBackend::soap("<MobResponse xmlns=\"urn:fake\"><MobResult>" + content + "</MobResult></MobResponse>");
}

void installReads(FakeBackend &backend)
{
    for (const QString &action : readActions()) {
        backend.on(QStringLiteral("Mob"), action, [](const FakeBackend::Request &request) {
            const Row fields = requestFields(request);
            // The echoed values are escaped because a query may itself hold markup, which would
            // otherwise become elements of the reply.
            return mobReply("<Echo><Action>" + FakeBackend::escape(fields.value(QStringLiteral("Action")))
                            + "</Action><Version>" + FakeBackend::escape(fields.value(QStringLiteral("Version")))
                            + "</Version><Query>" + FakeBackend::escape(fields.value(QStringLiteral("Query")))
                            + "</Query></Echo>");
        });
    }
}

void installJq(FakeBackend &backend)
{
    backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &request) {
        const Row fields = requestFields(request);
        return OfficeBackendFixture::rowsReply(
            {Row{{QStringLiteral("Action"), fields.value(QStringLiteral("Action"))},
                 {QStringLiteral("Query"), fields.value(QStringLiteral("Query"))}}});
    });
}

} // namespace PosBackendFixture
