// The sample back end's print server: a real PDF of what the address asks, only for a live
// session of the company it names.
#include "fake_backend.h"
#include "pdf_text.h"
#include "pdftotext_reader.h"
#include "sample_backend.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace {

SoapReply get(SampleBackend &sample, const QByteArray &path)
{
    SoapRequest request;
    request.method = "GET";
    request.path = path;
    return sample.handle(request);
}


QByteArray encoded(const QString &value)
{
    QByteArray text = QUrl::toPercentEncoding(value);
    return text.replace("%20", "+");
}

} // namespace

class TestSamplePrintServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QFAIL("pdftotext (poppler-utils) is missing: scripts/deps installs it");
        }
        m_session = m_backend.sampleSession(QStringLiteral("x"));
        m_otherSession = m_backend.sampleSession(QStringLiteral("LOJA2"));
    }

    // The hand-written PDF: every page reads back, in pdftotext and in the viewer's engine,
    // accents, euro and the characters PDF strings escape included.
    void writtenPdfReadsBack()
    {
        QList<PdfTextLine> lines{{QStringLiteral("Fatura (cópia) \\ 12,30 €"), true}};
        for (int i = 1; i <= 60; ++i) {
            lines.append({QStringLiteral("Linha %1 ação").arg(i)});
        }
        const QByteArray pdf = pdfTextDocument(QStringLiteral("Teste"), pdfTextPages(lines, 25));
        const QString text = pdfToText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Fatura (cópia) \\ 12,30 €")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Linha 60 ação")), qPrintable(text));
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QTRY_COMPARE(document.status(), QPdfDocument::Status::Ready);
        QCOMPARE(document.pageCount(), 3);
        QVERIFY(document.getAllText(2).text().contains(QStringLiteral("Linha 60")));
    }

    void onlyALiveSessionOfTheCompany_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("unknown session") << QByteArray("s=not-a-session&e=x&d=1");
        QTest::newRow("no session") << QByteArray("e=x&d=1");
        QTest::newRow("another company's session") << QByteArray("s=OTHER&e=x&d=1");
        QTest::newRow("statement, unknown session") << QByteArray("m=debt&s=nope&e=x&ent=C0001");
    }

    void onlyALiveSessionOfTheCompany()
    {
        QFETCH(QByteArray, query);
        query.replace("OTHER", m_otherSession.toUtf8());
        const SoapReply reply = get(m_backend.useSampleBackend(), "/print?" + query);
        QCOMPARE(reply.status, 403);
        QVERIFY(!reply.body.startsWith("%PDF"));
    }

    // A document of customer C0001: its number, customer and total in the PDF's text.
    void documentPdfNamesTheDocument()
    {
        QSqlQuery found(m_backend.useSampleBackend().database());
        QVERIFY(found.exec(QStringLiteral("SELECT id, document_type || ' ' || series || '/' || number, entity_name "
                                          "FROM office_documents WHERE company = 'x' AND entity = 'C0001' ORDER BY id LIMIT 1")));
        QVERIFY(found.next());
        const QString id = found.value(0).toString();
        const SoapReply reply = get(m_backend.useSampleBackend(),
                                    "/print?s=" + encoded(m_session) + "&e=x&t=FT&d=" + id.toUtf8()
                                        + "&p=PT&c=PT&r=" + encoded(QStringLiteral("Fatura A4")));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.contentType, QByteArray("application/pdf"));
        const QString text = pdfToText(reply.body);
        // Named by type, series and number; the internal id stays internal.
        QVERIFY2(text.contains(found.value(1).toString()), qPrintable(text));
        QVERIFY2(text.contains(found.value(2).toString()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Total:")), qPrintable(text));

        QBuffer buffer;
        buffer.setData(reply.body);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QTRY_COMPARE(document.status(), QPdfDocument::Status::Ready);
        QVERIFY(document.pageCount() >= 1);
        QVERIFY(document.getAllText(0).text().contains(found.value(1).toString()));
    }

    void unknownDocumentIsNotFound()
    {
        const SoapReply reply =
            get(m_backend.useSampleBackend(), "/print?s=" + encoded(m_session) + "&e=x&t=FT&d=999999999&p=PT&c=PT&r=A");
        QCOMPARE(reply.status, 404);
    }

    void statementAndFiscalForms_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("statement") << QByteArray("/print?m=debt&c=PT&s=SID&e=x&p=PT&u=demo&ent=C0001&i=2000-01-01"
                                                 "&f=2100-12-31&moeda=EUR&morada=1")
                                   << "Extrato de conta corrente";
        QTest::newRow("fiscal summary at /login.aspx")
            << QByteArray("/login.aspx?m=fiscal&s=SID&e=x&u=demo&p=PT&c=PT&r=R") << "Documentos fiscais";
    }

    void statementAndFiscalForms()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, shown);
        path.replace("SID", encoded(m_session));
        const SoapReply reply = get(m_backend.useSampleBackend(), path);
        QCOMPARE(reply.status, 200);
        const QString text = pdfToText(reply.body);
        QVERIFY2(text.contains(shown), qPrintable(text));
    }

    // Many lines run over several pages, and every page reads back.
    void longDocumentsTakeSeveralPages()
    {
        const SoapReply reply = get(m_backend.useSampleBackend(), "/print?m=debt&c=PT&s=" + encoded(m_session)
                                                                      + "&e=x&p=PT&u=demo&ent=C0001&i=2000-01-01"
                                                                        "&f=2100-12-31&moeda=EUR&morada=1");
        QBuffer buffer;
        buffer.setData(reply.body);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QTRY_COMPARE(document.status(), QPdfDocument::Status::Ready);
        QVERIFY(document.pageCount() >= 2);
    }

private:
    FakeBackend m_backend;
    QString m_session;
    QString m_otherSession;
};

QTEST_MAIN(TestSamplePrintServer)
#include "tst_sample_print_server.moc"
