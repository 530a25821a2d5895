/*
 * Builds canned replies for the office requests and installs them as handlers on a fake back end.
 * A handler reads the request's fields with requestFields(), picks the matching data and wraps it
 * with the row helpers into a SOAP reply. The handlers capture their data by value because they
 * run long after the install call has returned. They keep no state between requests, so a saved
 * entity does not show up in a later answer.
 */
#include "office_backend_fixture.h"

#include "platform/data/xml_document.h"

#include <QRegularExpression>

namespace OfficeBackendFixture {

namespace {
// Values are escaped but names are not, so keys and the row name must be valid XML element names.
QByteArray rowXml(const Row &row, const QString &rowName)
{
    const QByteArray name = rowName.toUtf8();
    QByteArray out = '<' + name + '>';
    for (const auto &[key, value] : row) {
        out += '<' + key.toUtf8() + '>' + FakeBackend::escape(value) + "</" + key.toUtf8() + '>';
    }
    return out + "</" + name + '>';
}
} // namespace

Row requestFields(const FakeBackend::Request &request)
{
    Row out;
    const auto document = XmlDocument::parseUtf8(request.body);
    if (!document) {
        return out;
    }
    // Two request shapes are read: the first xml element directly inside job and, failing that,
    // the first child of the SOAP Body. In the second shape the parameters of the operation itself
    // become the fields.
    int holder = -1;
    const auto &elements = document->elements();
    for (int i = 0; i < elements.size(); ++i) {
        const int parent = elements[i].parent;
        if (elements[i].localName == u"xml" && parent >= 0 && elements[parent].localName == u"job") {
            holder = i;
            break;
        }
    }
    if (holder < 0) {
        const int body = document->firstElement(QStringLiteral("Body"));
        // A missing or empty Body gives an empty row, just like a request that does not parse.
        if (body < 0 || elements[body].children.isEmpty()) {
            return out;
        }
        holder = elements[body].children.constFirst();
    }
    // Only direct children become fields; a nested child contributes its inner text.
    for (int child : elements[holder].children) {
        out.insert(elements[child].localName, document->innerText(child));
    }
    return out;
}

QString comId(const FakeBackend::Request &request)
{
    // Expects the empty xmlns to be present and directly before ComId; any other form gives an
    // empty string.
    static const QRegularExpression pattern(QStringLiteral("<xml xmlns=\"\" ComId=\"([^\"]*)\">"));
    return pattern.match(request.bodyText()).captured(1);
}

FakeBackend::Reply rowsReply(const QList<Row> &rows, const QString &rowName)
{
    QByteArray content;
    for (const Row &row : rows) {
        content += rowXml(row, rowName);
    }
    return FakeBackend::soap("<JQResponse><JQResult>" + content + "</JQResult></JQResponse>");
}

// The sets are written one after another with no wrapper, and only the row's element name tells
// them apart. A set without rows therefore leaves no trace in the reply.
FakeBackend::Reply resultSetsReply(const QList<std::pair<QString, QList<Row>>> &sets)
{
    QByteArray content;
    for (const auto &[name, rows] : sets) {
        for (const Row &row : rows) {
            content += rowXml(row, name);
        }
    }
    return FakeBackend::soap("<JQResponse><JQResult>" + content + "</JQResult></JQResponse>");
}

void installAccess(FakeBackend &backend, QList<OfficeAccount> accounts)
{
    backend.on(QStringLiteral("Access"), QString(), [accounts](const FakeBackend::Request &request) {
        const Row fields = requestFields(request);
        for (const OfficeAccount &account : accounts) {
            // The user name is trimmed and the password is not: " demo " signs in as demo, but a
            // password with an added space fails. Both comparisons respect case, and the first
            // matching account wins.
            if (account.user == fields.value(QStringLiteral("Username")).trimmed()
                && account.password == fields.value(QStringLiteral("Password"))) {
                QByteArray content;
                for (const Row &row : account.sessions) {
                    content += rowXml(row, QStringLiteral("Session"));
                }
                return FakeBackend::soap("<AccessResponse><AccessResult>" + content + "</AccessResult></AccessResponse>");
            }
        }
        // A failed sign-in is an empty result, not a SOAP fault, so callers must look at the
        // content.
        return FakeBackend::soap("<AccessResponse><AccessResult/></AccessResponse>");
    });
}

void installCompanyList(FakeBackend &backend, QList<Row> companies)
{
    backend.on(QStringLiteral("JQ"), QStringLiteral("Company.List"),
               [companies](const FakeBackend::Request &) { return rowsReply(companies); });
}

void installCompanySelect(FakeBackend &backend, QList<Row> sessions)
{
    backend.on(QStringLiteral("JQ"), QStringLiteral("Company.Select"), [sessions](const FakeBackend::Request &request) {
        // Both sides are lowered, so a query of "ACME" finds rows whose Empresa is "Acme".
        const QString wanted = requestFields(request).value(QStringLiteral("Query")).toLower();
        QList<Row> matching;
        for (const Row &row : sessions) {
            if (row.value(QStringLiteral("Empresa")).toLower() == wanted) {
                matching.append(row);
            }
        }
        // Every matching session is returned; with none the reply is a valid one without rows.
        return rowsReply(matching);
    });
}

void installEntitySave(FakeBackend &backend, QString newCode)
{
    // Answers with the same code whatever was sent, so two creates in one test get equal codes.
    backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Create"), [newCode](const FakeBackend::Request &) {
        return rowsReply({Row{{QStringLiteral("Erro"), QStringLiteral("0")}, {QStringLiteral("Entidade"), newCode}}});
    });
    // An update names the entity in Query, and the reply returns that code as Entidade with Erro
    // 0.
    backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Update"), [](const FakeBackend::Request &request) {
        return rowsReply({Row{{QStringLiteral("Erro"), QStringLiteral("0")},
                              {QStringLiteral("Entidade"), requestFields(request).value(QStringLiteral("Query"))}}});
    });
}

void installKivo(FakeBackend &backend, QList<std::pair<QString, QList<std::pair<QString, QList<Row>>>>> operations)
{
    backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), [operations](const FakeBackend::Request &request) {
        const QString operation = requestFields(request).value(QStringLiteral("Operation"));
        // The first entry with the operation's name answers, so a later duplicate is not reached.
        for (const auto &[name, sets] : operations) {
            if (name == operation) {
                return resultSetsReply(sets);
            }
        }
        // An operation the test did not list becomes a fault, so an unexpected call is not
        // mistaken for an empty result.
        return FakeBackend::fault(QStringLiteral("ACTION_UNKNOWN"));
    });
}

} // namespace OfficeBackendFixture
