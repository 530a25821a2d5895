// A customer's stored file is served only to a live session of the record's company: the
// address its files list gives carries a short-lived token of the session that read the list,
// never a lasting secret; without it, with another company's session or with a session that has
// ended, nothing is served.
#include "handlers/print_tokens.h"
#include "sample_office_client.h"

#include <QTest>
#include <QUrl>

namespace {
// Seeds the sample file once for the whole program, at the first call. The rows then take their
// own database from it through fresh(), so the session aged or added in one row is not seen by the
// next.
const SeededSampleFile &entityFileAccessSeeded()
{
    static SeededSampleFile file;
    // The initialiser of a static runs once; the comma drops the result of seed() and leaves true.
    static const bool seeded = (file.seed(), true);
    Q_UNUSED(seeded);
    return file;
}

// Hands the request straight to the back end with nothing but method and path, as a browser
// opening a link would. The right to the file must come from the path's own query.
SoapReply entityFileGet(SampleOfficeClient &office, const QByteArray &path)
{
    SoapRequest request;
    request.method = "GET";
    request.path = path;
    return office.backend().handle(request);
}
} // namespace

// One row for each kind of caller. The list is read first by a good session, so the address asked
// for is a real one in each case and only the proof after it differs.
class TstSampleEntityFileAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCustomersFileIsServedOnlyToItsCompanysLiveSession_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        QTest::newRow("the session that read the list") << QStringLiteral("own") << 200;
        QTest::newRow("no session at all") << QStringLiteral("none") << 403;
        QTest::newRow("a made-up token") << QStringLiteral("made-up") << 403;
        QTest::newRow("the raw session id") << QStringLiteral("session") << 403;
        // The token here belongs to a live session, so the answer is not 403; the record is just
        // not one of that company's, hence 404.
        QTest::newRow("another company's session") << QStringLiteral("other company") << 404;
        QTest::newRow("a session idle two days") << QStringLiteral("idle") << 403;
    }

    void aCustomersFileIsServedOnlyToItsCompanysLiveSession()
    {
        QFETCH(QString, who);
        QFETCH(int, status);
        SampleOfficeClient office(entityFileAccessSeeded().fresh());
        const QList<SoapNode> files = office.rows(QStringLiteral("Entity.File.Query"), QStringLiteral("C0001"));
        QString link;
        // Rows without an address are passed over, and the last one that has it is used. If none
        // has, the check of the path below fails on the empty link.
        for (const SoapNode &file : files) {
            if (!file.field(QStringLiteral("HL")).isEmpty()) {
                link = file.field(QStringLiteral("HL"));
            }
        }
        const QUrl address(link);
        QVERIFY2(address.path().startsWith(QStringLiteral("/entity-files/")), qPrintable(link));
        // What a browser's history keeps holds no session id.
        QVERIFY(!link.contains(office.session()));
        const QByteArray path = address.path().toUtf8();
        // "none" has no branch below: the bare path, without a query, is what it asks for.
        QByteArray asked = path;
        if (who == u"own") {
            // The fully encoded form keeps the percent signs of the query, so the token goes back
            // exactly as the list gave it.
            asked += '?' + address.query(QUrl::FullyEncoded).toUtf8();
        } else if (who == u"made-up") {
            asked += "?t=00000000-0000-0000-0000-000000000000";
        } else if (who == u"session") {
            asked += "?t=" + QUrl::toPercentEncoding(office.session());
        } else if (who == u"other company") {
            // The session must be stored before a token is issued for it. It is used just now,
            // which leaves the company as the one thing wrong with it.
            office.scalar(QStringLiteral("INSERT INTO sessions (id, user_name, company, language, last_used_at) "
                                         "VALUES ('loja2-session', 'demo', 'LOJA2', 'PT', CURRENT_TIMESTAMP)"));
            asked += "?t=" + QUrl::toPercentEncoding(PrintTokens::issue(office.backend().database(),
                                                                        QStringLiteral("loja2-session"),
                                                                        QStringLiteral("LOJA2")));
        } else if (who == u"idle") {
            // Ages the session after the list has given the address: the same link that works in
            // the "own" row must stop working once its session is too old. Both times are set
            // back, so neither can make it look recent.
            office.scalar(QStringLiteral("UPDATE sessions SET last_used_at = datetime('now', '-2 days'), "
                                         "created_at = datetime('now', '-2 days')"));
            asked += '?' + address.query(QUrl::FullyEncoded).toUtf8();
        }
        const SoapReply reply = entityFileGet(office, asked);
        QCOMPARE(reply.status, status);
        // Checked in both directions: a 200 must carry the PDF, and a refusal must not carry it
        // under another status.
        QCOMPARE(reply.body.startsWith("%PDF"), status == 200);
    }
};

QTEST_MAIN(TstSampleEntityFileAccess)
#include "tst_sample_entity_file_access.moc"
