// The sample back end's print server: a real PDF of what the address asks, only for a live
// session of the company it names.
#include "fake_backend.h"
#include "pdf_text.h"
#include "platform/plugins/linux/barcode_frame_decoder.h"
#include "pdftotext_reader.h"
#include "handlers/print_tokens.h"
#include "sample_backend.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace {

// Hands a GET straight to the back end's handler, with no network in between, so the reply is
// there when the call returns. The path takes the query string along; headers and body stay unset.
SoapReply get(SampleBackend &sample, const QByteArray &path)
{
    SoapRequest request;
    request.method = "GET";
    request.path = path;
    return sample.handle(request);
}


// Encodes a query value the way forms do, with a plus for a blank: "Fatura A4" becomes
// "Fatura+A4". A real plus sign is already "%2B" by then, so the two cannot be confused.
QByteArray encoded(const QString &value)
{
    QByteArray text = QUrl::toPercentEncoding(value);
    return text.replace("%20", "+");
}

// Opens a PDF from memory. load() does not take over the buffer, which must live as long as the
// document, so both are given the same parent. Callers wait for the Ready status before they use
// the pages.
QPdfDocument *loaded(const QByteArray &pdf, QObject *parent)
{
    auto *buffer = new QBuffer(parent);
    buffer->setData(pdf);
    buffer->open(QIODevice::ReadOnly);
    auto *document = new QPdfDocument(parent);
    document->load(buffer);
    return document;
}

// The QR codes a reader finds on a page printed at about 200 dpi on white paper.
QList<ScannedCode> qrCodesOn(QPdfDocument *document, int page = 0)
{
    const QSize size(1654, 2339);
    // The rendered page can have a transparent background. Painting it over white gives the
    // decoder the light ground that a QR code needs around its dark modules.
    QImage paper(size, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, document->render(page, size));
    // Painting has to end before the image is read for its brightness values.
    painter.end();
    return BarcodeFrameDecoder({BarcodeFormat::qrCode}).decode(BarcodeFrameDecoder::luminance(paper));
}

} // namespace

// Asks the print addresses for PDFs and reads them back with two independent readers, pdftotext
// and Qt's PDF engine, plus a barcode decoder for the QR codes. One back end and two sessions,
// made in initTestCase(), serve all tests, so whatever a test changes in the database is still
// there for the next one. Each address carries a print token issued for a session, not the session
// id.
class TestSamplePrintServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here keeps the tests from running at all, so the missing tool is named once
        // and does not show up as many unreadable texts.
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
        // One heading and 60 numbered lines make 61, and at 25 to a page that is 25 + 25 + 11,
        // hence three pages. The heading holds parentheses and a backslash, which have a meaning
        // of their own in PDF strings.
        QList<PdfTextLine> lines{{QStringLiteral("Fatura (cópia) \\ 12,30 €"), true}};
        for (int i = 1; i <= 60; ++i) {
            lines.append({QStringLiteral("Linha %1 ação").arg(i)});
        }
        const QByteArray pdf = pdfTextDocument(QStringLiteral("Teste"), pdfTextPages(lines, 25));
        const QString text = pdfToText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Fatura (cópia) \\ 12,30 €")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Linha 60 ação")), qPrintable(text));
        // Declared before the document, so it is destroyed after it; the document reads from this
        // buffer.
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QTRY_COMPARE(document.status(), QPdfDocument::Status::Ready);
        QCOMPARE(document.pageCount(), 3);
        QVERIFY(document.getAllText(2).text().contains(QStringLiteral("Linha 60")));
    }

    // The words in capitals are placeholders that the test replaces with real values. Each row
    // breaks one condition, and all of them must get the same 403.
    void onlyALiveSessionOfTheCompany_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("unknown session") << QByteArray("s=not-a-session&e=x&d=1");
        QTest::newRow("no session") << QByteArray("e=x&d=1");
        QTest::newRow("another company's session") << QByteArray("s=OTHER&e=x&d=1");
        QTest::newRow("statement, unknown session") << QByteArray("m=debt&s=nope&e=x&ent=C0001");
        // The session is live and of the right company, but its id is not a print token and must
        // not work as one.
        QTest::newRow("the session id itself") << QByteArray("s=SESSION&e=x&d=1");
        QTest::newRow("an expired token") << QByteArray("s=EXPIRED&e=x&d=1");
        QTest::newRow("a token of an idle session") << QByteArray("s=IDLE&e=x&d=1");
    }

    void onlyALiveSessionOfTheCompany()
    {
        QFETCH(QByteArray, query);
        SampleBackend &sample = m_backend.useSampleBackend();
        // A valid token, but issued for LOJA2, while the address asks for company x.
        query.replace("OTHER", printToken(m_otherSession, QStringLiteral("LOJA2")));
        query.replace("SESSION", m_session.toUtf8());
        if (query.contains("EXPIRED")) {
            // The token is issued in the normal way and its expiry then set one second into the
            // past, so nothing but the expiry can be the reason for the refusal.
            const QByteArray token = printToken(m_session);
            QSqlQuery(sample.database())
                .exec(QStringLiteral("UPDATE print_tokens SET expires_at = datetime('now', '-1 seconds') WHERE token = '%1'")
                          .arg(QString::fromUtf8(token)));
            query.replace("EXPIRED", token);
        }
        if (query.contains("IDLE")) {
            // A session of its own is aged here. Ageing the shared one would make the later tests
            // fail.
            const QString idle = m_backend.sampleSession(QStringLiteral("x"));
            const QByteArray token = printToken(idle);
            // Moves both the creation and the last use back two days. The token is new and not
            // expired itself; it is refused because of its session.
            QSqlQuery(sample.database())
                .exec(QStringLiteral("UPDATE sessions SET created_at = datetime('now', '-2 days'), last_used_at = "
                                     "datetime('now', '-2 days') WHERE id = '%1'")
                          .arg(idle));
            query.replace("IDLE", token);
        }
        const SoapReply reply = get(m_backend.useSampleBackend(), "/print?" + query);
        QCOMPARE(reply.status, 403);
        // The status alone would not show a document sent along with the refusal, so the body is
        // checked too.
        QVERIFY(!reply.body.startsWith("%PDF"));
    }

    // A numbered document of customer C0001: its number, customer and total in the PDF's text
    // (a draft is named by its draft name).
    void documentPdfNamesTheDocument()
    {
        // number > 0 leaves out the drafts, and the order by id makes every run pick the same
        // document.
        QSqlQuery found(m_backend.useSampleBackend().database());
        QVERIFY(found.exec(QStringLiteral("SELECT id, document_type || ' ' || series || '/' || number, entity_name "
                                          "FROM office_documents WHERE company = 'x' AND entity = 'C0001' AND number > 0 "
                                          "ORDER BY id LIMIT 1")));
        QVERIFY(found.next());
        const QString id = found.value(0).toString();
        const SoapReply reply = get(m_backend.useSampleBackend(),
                                    "/print?s=" + printToken(m_session) + "&e=x&t=FT&d=" + id.toUtf8()
                                        + "&p=PT&c=PT&r=" + encoded(QStringLiteral("Fatura A4")));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.contentType, QByteArray("application/pdf"));
        const QString text = pdfToText(reply.body);
        // Named by type, series and number; the internal id stays internal.
        QVERIFY2(text.contains(found.value(1).toString()), qPrintable(text));
        QVERIFY2(text.contains(found.value(2).toString()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Total:")), qPrintable(text));

        // The same bytes once more through Qt's engine: text that only one of the two readers
        // understands would fail here.
        QBuffer buffer;
        buffer.setData(reply.body);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QTRY_COMPARE(document.status(), QPdfDocument::Status::Ready);
        QVERIFY(document.pageCount() >= 1);
        QVERIFY(document.getAllText(0).text().contains(found.value(1).toString()));
    }

    // A closed invoice of a series with its ATCUD carries the QR code a reader checks it by;
    // an open one carries none.
    void closedFiscalDocumentCarriesItsQrCode()
    {
        // Picks a document that is not annulled, did not come from the point of sale, and belongs
        // to a series with a validation code. Closed ones sort first, and the check of column 4
        // makes sure that one was found. Column 2 joins the validation code and the number with a
        // hyphen, the form that the QR code is compared with below.
        QSqlQuery found(m_backend.useSampleBackend().database());
        QVERIFY(found.exec(QStringLiteral(
            "SELECT d.id, d.document_type || ' ' || d.series || '/' || d.number, s.validation_code || '-' || d.number, "
            "c.tax_id, d.closed FROM office_documents d JOIN series s ON s.company = d.company AND "
            "s.document_type = d.document_type AND s.series = d.series JOIN companies c ON c.code = d.company "
            "WHERE d.company = 'x' AND d.pos_document IS NULL AND s.validation_code <> '' AND d.annulled = 0 "
            "ORDER BY d.closed DESC, d.id")));
        QVERIFY(found.next());
        QCOMPARE(found.value(4).toInt(), 1);
        const SoapReply reply = get(m_backend.useSampleBackend(), "/print?s=" + printToken(m_session) + "&e=x&t=FT&d="
                                                                      + found.value(0).toString().toUtf8() + "&p=PT&c=PT&r=A4");
        QCOMPARE(reply.status, 200);
        QPdfDocument *document = loaded(reply.body, this);
        QTRY_COMPARE(document->status(), QPdfDocument::Status::Ready);
        const QList<ScannedCode> codes = qrCodesOn(document);
        QCOMPARE(codes.size(), 1);
        const QString qr = codes.constFirst().rawValue.value_or(QString());
        // The code opens with the company's own tax number, and the closing "*B:" makes sure that
        // the number ends there.
        QVERIFY2(qr.startsWith(QStringLiteral("A:") + found.value(3).toString() + QStringLiteral("*B:")), qPrintable(qr));
        // The document number and the validation code must stand next to each other in fields G
        // and H. The separators on both sides rule out a match with a longer number, such as 12
        // where 1 is meant.
        QVERIFY2(qr.contains(QStringLiteral("*G:") + found.value(1).toString() + QStringLiteral("*H:")
                             + found.value(2).toString() + u'*'),
                 qPrintable(qr));
        QVERIFY2(qr.contains(QStringLiteral("*E:N*")), qPrintable(qr));

        // The same document reopened for changes prints no code.
        QSqlQuery reopen(m_backend.useSampleBackend().database());
        QVERIFY(reopen.exec(QStringLiteral("UPDATE office_documents SET closed = 0 WHERE id = ") + found.value(0).toString()));
        const SoapReply open = get(m_backend.useSampleBackend(), "/print?s=" + printToken(m_session) + "&e=x&t=FT&d="
                                                                     + found.value(0).toString().toUtf8() + "&p=PT&c=PT&r=A4");
        QPdfDocument *openDocument = loaded(open.body, this);
        QTRY_COMPARE(openDocument->status(), QPdfDocument::Status::Ready);
        QVERIFY(qrCodesOn(openDocument).isEmpty());
        // Closes the document again, because the later tests work on the same database.
        QVERIFY(reopen.exec(QStringLiteral("UPDATE office_documents SET closed = 1 WHERE id = ") + found.value(0).toString()));
    }

    // A code that would run past the foot of a full page goes whole onto a page of its own.
    void aQrCodeIsNeverCutByThePageFoot_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pages");
        QTest::newRow("room under the lines") << 10 << 1;
        QTest::newRow("a full page") << 46 << 2;
    }
    void aQrCodeIsNeverCutByThePageFoot()
    {
        QFETCH(int, lines);
        QFETCH(int, pages);
        QList<PdfTextLine> text;
        for (int i = 0; i < lines; ++i) {
            text.append({QStringLiteral("Linha %1").arg(i)});
        }
        const QString data = QStringLiteral("A:123456789*B:999999990*C:PT*D:FT");
        QPdfDocument *document = loaded(pdfTextDocument(QStringLiteral("QR"), pdfTextPages(text), data), this);
        QTRY_COMPARE(document->status(), QPdfDocument::Status::Ready);
        QCOMPARE(document->pageCount(), pages);
        // The code is expected on the last page: index 0 for one page, index 1 for two. A code cut
        // at the foot would not decode.
        const QList<ScannedCode> codes = qrCodesOn(document, pages - 1);
        QCOMPARE(codes.size(), 1);
        QCOMPARE(codes.constFirst().rawValue.value_or(QString()), data);
    }

    // The token is valid, so the request gets past the session check and the answer is 404 rather
    // than 403.
    void unknownDocumentIsNotFound()
    {
        const SoapReply reply =
            get(m_backend.useSampleBackend(), "/print?s=" + printToken(m_session) + "&e=x&t=FT&d=999999999&p=PT&c=PT&r=A");
        QCOMPARE(reply.status, 404);
    }

    // SID is replaced by a token when the test runs. The statement's dates span a whole century so
    // that the sample entries fall inside them, and the second row uses another path with the kind
    // of form in m.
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
        path.replace("SID", printToken(m_session));
        const SoapReply reply = get(m_backend.useSampleBackend(), path);
        QCOMPARE(reply.status, 200);
        const QString text = pdfToText(reply.body);
        QVERIFY2(text.contains(shown), qPrintable(text));
    }

    // Many lines run over several pages, and every page reads back.
    void longDocumentsTakeSeveralPages()
    {
        const SoapReply reply = get(m_backend.useSampleBackend(), "/print?m=debt&c=PT&s=" + printToken(m_session)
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
    // A print token of `session`, as the descriptors hand them out for the address.
    QByteArray printToken(const QString &session, const QString &company = QStringLiteral("x"))
    {
        // The token is stored in the database of the back end that later answers the address.
        // Without a second argument it is for company x, which the addresses name as e=x.
        return PrintTokens::issue(m_backend.useSampleBackend().database(), session, company).toUtf8();
    }

    // Lives as long as the test object, and the sessions below belong to it.
    FakeBackend m_backend;
    QString m_session;
    QString m_otherSession;
};

// Supplies main() and the application object whose event loop runs while a test waits for a
// document to become ready.
QTEST_MAIN(TestSamplePrintServer)
#include "tst_sample_print_server.moc"
