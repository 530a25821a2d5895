/*
 * Builds SOAP requests as text, hands them straight to a back end in the same process and reads
 * rows out of the parsed reply. The constructor signs in and keeps one session id, which send()
 * writes into each later request, so the calls above it depend on that sign-in. scalar() goes
 * round the requests and reads the stored tables directly. For seeded files, seed() has to run
 * before fresh(), which copies what it left.
 */
#include "sample_office_client.h"

#include "handlers/print_tokens.h"

#include <QFile>
#include <QSqlQuery>
#include <QUrl>
#include <QtGlobal>

#include <algorithm>

// The program ends when the database cannot be opened. A sign-in that brings no session for
// company "x" is not reported: session() then stays empty.
SampleOfficeClient::SampleOfficeClient(const QString &path, bool reset)
{
    m_backend.setLog([](const QString &) {});
    if (!m_backend.open(path, reset)) {
        qFatal("sample back end: %s", qPrintable(m_backend.errorString()));
    }
    const SoapReply access = m_backend.handle(parsedRequest(SoapReply::envelope(
        "<Access><Username>demo</Username><Password>demo</Password><IP>Mobile</IP><Programa>POS</Programa></Access>")));
    for (const SoapNode &row : replyRows(access, QStringLiteral("Session"))) {
        if (row.field(QStringLiteral("Empresa")) == u"x") {
            m_session = row.field(QStringLiteral("Sessao"));
        }
    }
}

QString SampleOfficeClient::fieldsXml(const SampleFieldList &fields)
{
    QString out;
    // Names go in as they are, so they must be valid element names; only values are escaped.
    // {"Nome", "A&B"} becomes <Nome>A&amp;B</Nome>.
    for (const auto &[name, value] : fields) {
        out += QLatin1Char('<') + name + QLatin1Char('>') + QString::fromUtf8(SoapReply::escape(value)) + QStringLiteral("</")
            + name + QLatin1Char('>');
    }
    return out;
}

SoapReply SampleOfficeClient::send(const QString &operation, const QString &action, const QString &query,
                                   const QString &fields, int page, const QString &comId)
{
    const QString id = comId.isEmpty() ? freshComId() : comId;
    // Only the query is escaped here. `fields` has to be well-formed XML already, which is what
    // fieldsXml() gives, and the element order is fixed: Action, Version, Query, Page, then the
    // fields.
    const QString xml = QLatin1Char('<') + operation + QStringLiteral("><Session>") + m_session
        + QStringLiteral("</Session><job><xml xmlns=\"\" ComId=\"") + id + QStringLiteral("\"><Action>") + action
        + QStringLiteral("</Action><Version>1.0</Version><Query>") + QString::fromUtf8(SoapReply::escape(query))
        + QStringLiteral("</Query><Page>") + QString::number(page) + QStringLiteral("</Page>") + fields
        + QStringLiteral("</xml></job></") + operation + QLatin1Char('>');
    return m_backend.handle(parsedRequest(SoapReply::envelope(xml.toUtf8())));
}

QList<SoapNode> SampleOfficeClient::rows(const QString &action, const QString &query, const SampleFieldList &fields,
                                         int page, const QString &rowName)
{
    return replyRows(send(QStringLiteral("JQ"), action, query, fieldsXml(fields), page), rowName);
}

QList<SoapNode> SampleOfficeClient::all(const QString &action, const QString &query, const SampleFieldList &fields)
{
    QList<SoapNode> out;
    // Pages count from 0 and the first empty one ends the list, so 25 rows in pages of 10 take
    // four requests. The action must answer a page past its end with no rows, or the loop goes on.
    for (int page = 0;; ++page) {
        const QList<SoapNode> found = rows(action, query, fields, page);
        if (found.isEmpty()) {
            return out;
        }
        out += found;
    }
}

QList<SoapNode> SampleOfficeClient::posRows(const QString &action, const QString &query)
{
    const SoapReply reply = send(QStringLiteral("Mob"), action, query);
    QList<SoapNode> out;
    // Parsed twice: the first parse turns the escaped rows back into plain XML text, and that
    // text, in an envelope of its own, is parsed again to get nodes.
    collectRows(parsedRequest(SoapReply::envelope(wholeText(parsedRequest(reply.body).job).toUtf8())).job,
                QStringLiteral("Table"), out);
    return out;
}

QString SampleOfficeClient::wholeText(const SoapNode &node)
{
    QString text = node.text;
    for (const SoapNode &child : node.children) {
        text += wholeText(child);
    }
    return text;
}

bool SampleOfficeClient::hasRow(const QList<SoapNode> &rows, const QString &key, const QString &value)
{
    return std::any_of(rows.cbegin(), rows.cend(), [&](const SoapNode &row) { return row.field(key) == value; });
}

QString SampleOfficeClient::scalar(const QString &sql) const
{
    QSqlQuery query(m_backend.database());
    return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
}

void SeededSampleFile::seed()
{
    // The client is local, so it is gone before fresh() copies the file it seeded.
    SampleOfficeClient seeding(seeded(), true);
}

QString SeededSampleFile::fresh() const
{
    // QFile::copy does not overwrite, so the previous working copy has to go first.
    QFile::remove(path());
    if (!QFile::copy(seeded(), path())) {
        qFatal("cannot copy the seeded database");
    }
    return path();
}

QByteArray SampleOfficeClient::printToken()
{
    // Encoded so that characters such as "+" or "/" survive in an address.
    return QUrl::toPercentEncoding(PrintTokens::issue(m_backend.database(), m_session, QStringLiteral("x")));
}
