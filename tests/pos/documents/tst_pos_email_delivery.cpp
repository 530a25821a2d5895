// Document e-mail: the back end's payload, the message and its sending over TLS to a real
// SMTP server on 127.0.0.1, read back as a mail program would.
#include "platform/errors/general_error.h"
#include "pos/documents/email/pos_document_email_payload.h"
#include "pos/documents/email/pos_email_delivery_service.h"
#include "pos/documents/email/smtp_mailer.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_invoice.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "mime_reader.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"
#include "smtp_test_sink.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

using PayloadFields = QList<std::pair<QString, QString>>;

// A complete row that the payload reader accepts and that selects STARTTLS. Tests start from it
// and change single fields through setField(). The company name holds accents, an ampersand and
// angle brackets, so the same value exercises escaping in XML, in mail headers and in the HTML
// body.
PayloadFields fullPayload(quint16 port)
{
    return {{QStringLiteral("SmtpHost"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("SmtpPort"), QString::number(port)},
            {QStringLiteral("SmtpUser"), SmtpTestSink::user},
            {QStringLiteral("SmtpPassword"), SmtpTestSink::password},
            {QStringLiteral("FromEmail"), QStringLiteral("faturas@padaria.example")},
            {QStringLiteral("SmtpSecure"), QStringLiteral("0")},
            {QStringLiteral("SmtpSecurity"), QStringLiteral("TLS")},
            {QStringLiteral("DocumentXml"), QStringLiteral("<Documento><Numero>12</Numero><Nome>Pão</Nome></Documento>")},
            {QStringLiteral("DocumentType"), QStringLiteral("FS")},
            {QStringLiteral("DocumentSeries"), QStringLiteral("A")},
            {QStringLiteral("DocumentNumber"), QStringLiteral("12")},
            {QStringLiteral("DocumentLabel"), QStringLiteral("Fatura simplificada FS A/12")},
            {QStringLiteral("CompanyName"), QStringLiteral("Padaria São João & <Filhos>")}};
}

// Replaces the first field of that name in place and appends it only when there is none, so the
// order of the row survives a change. The order matters to the row that puts an empty SmtpHost
// ahead of Host.
void setField(PayloadFields &fields, const QString &name, const QString &value)
{
    for (auto &field : fields) {
        if (field.first == name) {
            field.second = value;
            return;
        }
    }
    fields.append({name, value});
}

QByteArray rowXml(const PayloadFields &fields)
{
    return "<NewDataSet>" + SoapReply::record(fields, QStringLiteral("Table")) + "</NewDataSet>";
}

// `xml` as escaped text of the result, inside `levels - 1` further data sets each carried
// as escaped text of the one around it.
QByteArray embedded(QByteArray xml, int levels)
{
    // Starting at 1 makes `levels` count the escapings. With 1 the loop does not run and the row
    // is escaped once by the return; with 3 it is wrapped twice and ends up escaped three times.
    for (int i = 1; i < levels; ++i) {
        xml = "<NewDataSet><Dados>" + FakeBackend::escape(QString::fromUtf8(xml)) + "</Dados></NewDataSet>";
    }
    return FakeBackend::escape(QString::fromUtf8(xml));
}

// Gives the body the fake back end would send for `content`, as a string, so the parsing tests can
// call the reader directly without any HTTP request.
QString envelopeOf(const QByteArray &content)
{
    return QString::fromUtf8(PosBackendFixture::mobReply(content).body);
}

// An exception_ptr can only be inspected by rethrowing it. It must not be null, so callers check
// that the outcome failed before they come here. The GeneralError handler stands first because its
// message() is the text shown to the operator; something thrown that is neither type leaves this
// function.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const GeneralError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// Builds the same bytes on every call, so a test can send one copy and compare the received
// attachment with another.
QByteArray samplePdf()
{
    QByteArray pdf("%PDF-1.4\n");
    for (int i = 0; i < 3000; ++i) {
        // 37 is odd, so i * 37 % 256 runs through all 256 byte values before it repeats. 3000
        // bytes cover that cycle eleven times and a part more, which puts NUL, CR, LF and bytes
        // above 127 in the attachment and would expose a transfer that treats it as text.
        pdf.append(char(i * 37 % 256));
    }
    return pdf + "\n%%EOF\n";
}

} // namespace

// Tests in three layers: the payload and the texts derived from it, built in memory; whole
// sendings through send(), with the fake back end supplying the payload and an SMTP sink receiving
// the message; and the header encoding of SmtpMailer by itself. A sending test starts its sink
// first, because the payload has to carry the sink's port.
class TestPosEmailDelivery : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    // Rebuilt by init() for every test and every data row, so the requests it has recorded belong
    // to the current row alone.
    std::unique_ptr<FakeBackend> m_backend;

    // Usable only once init() has created the back end, whose address it reads. The language here
    // is PT while send() asks for ES, so the request shows which of the two was used.
    GlobalData data() const
    {
        GlobalData d;
        d.empresa = QStringLiteral("x");
        d.sessao = QStringLiteral("5e55-a0");
        d.lingua = QStringLiteral("PT");
        d.apiUrl = m_backend->url().toString();
        return d;
    }

    void answerPayload(const QByteArray &content)
    {
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("ReadDocumentEmailPayload"),
                      [content](const FakeBackend::Request &) { return PosBackendFixture::mobReply(content); });
    }

    // Runs the whole delivery and waits for it, returning success or the exception it ended with.
    // The default id is one the service accepts; failuresBeforeSending() passes others.
    TaskOutcome<Nothing> send(const QString &internalId = QStringLiteral("417"))
    {
        PosInvoice invoice;
        invoice.internalId = internalId;
        PosEmailAttachmentInput input;
        input.languageCode = QStringLiteral("ES");
        input.pdf = samplePdf();
        input.pdfFileName = QStringLiteral("pos_FS_A_12.pdf");
        // The blanks around the address are deliberate: sendsOneMessage() expects it without them
        // both in the SMTP envelope and in the To header.
        input.recipient = QStringLiteral(" cliente@exemplo.pt ");
        return awaitTask(PosEmailDeliveryService::sendInvoice(data(), invoice, input));
    }

private Q_SLOTS:
    // Runs once, before the first init(). The sending tests need the sink's ordinary certificate
    // to be accepted, while refusesUnsafeServers() still needs the untrusted one to be refused.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        resetPosTestEnvironment(m_fakes);
        m_backend = std::make_unique<FakeBackend>();
        // Bounds each sending, so a conversation that stalls fails its test instead of hanging the
        // run.
        SmtpMailer::setDeadlineForTesting(10s);
    }

    // Runs after a failed test as well, so the 400 ms deadline of
    // silentServerEndsWithinTheDeadline() cannot leak into other tests when a check there returns
    // early.
    void cleanup() { SmtpMailer::setDeadlineForTesting(std::nullopt); }

    // An empty `error` marks a row that must be read. For the others the host, port and TLS
    // columns are only fillers, because payload() compares nothing but the message once the reader
    // throws.
    void payload_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("implicitTls");
        // Port 465 is customary for implicit TLS, yet the plain row expects `implicitTls` to be
        // false. This pins that the mode comes from the two security fields and not from the port
        // number.
        PayloadFields base = fullPayload(465);
        // Changes a copy, so each row differs from the base in one field and the rows do not build
        // on each other.
        const auto with = [&base](const QString &name, const QString &value) {
            PayloadFields copy = base;
            setField(copy, name, value);
            return copy;
        };
        QTest::newRow("plain row") << envelopeOf(rowXml(base)) << "" << "127.0.0.1" << 465 << false;
        QTest::newRow("row escaped in the result") << envelopeOf(embedded(rowXml(base), 1)) << "" << "127.0.0.1"
                                                   << 465 << false;
        QTest::newRow("row two embedded documents deep")
            << envelopeOf(embedded(rowXml(base), 2)) << "" << "127.0.0.1" << 465 << false;
        // The limit lies between two and three escapings: the row before this one is still read,
        // while one level more gives the same error as a reply without any row.
        QTest::newRow("row three embedded documents deep is not read")
            << envelopeOf(embedded(rowXml(base), 3)) << "O servidor não devolveu os dados de envio." << "" << 0
            << false;
        // A Table whose only field is Host does not count as a payload row. The error is therefore
        // about missing data and not about a missing SMTP server.
        QTest::newRow("no row") << envelopeOf("<NewDataSet><Table><Host>h</Host></Table></NewDataSet>")
                                << "O servidor não devolveu os dados de envio." << "" << 0 << false;
        // SmtpHost stays in its place, emptied, and Host is appended at the end with a usable
        // value. The expected error shows that an empty SmtpHost is final and that the later Host
        // does not stand in for it.
        PayloadFields emptyHostFirst = with(QStringLiteral("SmtpHost"), QString());
        emptyHostFirst.append({QStringLiteral("Host"), QStringLiteral("smtp.example")});
        QTest::newRow("empty SmtpHost before Host") << envelopeOf(rowXml(emptyHostFirst)) << "Falta o servidor SMTP."
                                                    << "" << 0 << false;
        // An error element holding only blanks is ignored and the row after it is read. The next
        // row has text in the element, spelt Erro, and that text becomes the error although a
        // complete payload follows.
        QTest::newRow("blank Error element does not stop")
            << envelopeOf("<Error>  </Error>" + rowXml(base)) << "" << "127.0.0.1" << 465 << false;
        QTest::newRow("Error element stops before the rows")
            << envelopeOf("<Erro>Documento anulado.</Erro>" + rowXml(base)) << "Documento anulado." << "" << 0 << false;
        // An empty port falls back to 587, and so does one that is not a number, as in the next
        // row. Neither is reported as an error.
        QTest::newRow("port empty") << envelopeOf(rowXml(with(QStringLiteral("SmtpPort"), QString()))) << ""
                                    << "127.0.0.1" << 587 << false;
        QTest::newRow("port abc") << envelopeOf(rowXml(with(QStringLiteral("SmtpPort"), QStringLiteral("abc")))) << ""
                                  << "127.0.0.1" << 587 << false;
        // Implicit TLS needs both fields: the flag set and the security naming SSL. The blanks
        // around the 1 and the lower-case ssl must not matter.
        PayloadFields secureSsl = with(QStringLiteral("SmtpSecure"), QStringLiteral(" 1 "));
        setField(secureSsl, QStringLiteral("SmtpSecurity"), QStringLiteral("ssl"));
        QTest::newRow("secure 1 with ssl: implicit TLS") << envelopeOf(rowXml(secureSsl)) << "" << "127.0.0.1" << 465
                                                         << true;
        // The counterpart of the row above: the security still names SSL, but with the flag at 0
        // the result is STARTTLS.
        PayloadFields insecureSsl = with(QStringLiteral("SmtpSecure"), QStringLiteral("0"));
        setField(insecureSsl, QStringLiteral("SmtpSecurity"), QStringLiteral("SSL"));
        QTest::newRow("secure 0 with SSL: STARTTLS") << envelopeOf(rowXml(insecureSsl)) << "" << "127.0.0.1" << 465
                                                     << false;
        // With TLS as the security the result is STARTTLS whichever flag is sent: the base row has
        // 0 and this one has Sim.
        PayloadFields simTls = with(QStringLiteral("SmtpSecure"), QStringLiteral("Sim"));
        setField(simTls, QStringLiteral("SmtpSecurity"), QStringLiteral("TLS"));
        QTest::newRow("secure sim with TLS: STARTTLS") << envelopeOf(rowXml(simTls)) << "" << "127.0.0.1" << 465
                                                       << false;
        // A single blank counts as missing, just like the empty strings in the rows that follow.
        QTest::newRow("user missing") << envelopeOf(rowXml(with(QStringLiteral("SmtpUser"), QStringLiteral(" "))))
                                      << "Falta o utilizador SMTP." << "" << 0 << false;
        QTest::newRow("password missing") << envelopeOf(rowXml(with(QStringLiteral("SmtpPassword"), QString())))
                                          << "Falta a senha SMTP." << "" << 0 << false;
        QTest::newRow("sender missing") << envelopeOf(rowXml(with(QStringLiteral("FromEmail"), QString())))
                                        << "Falta o email do remetente." << "" << 0 << false;
        QTest::newRow("XML missing") << envelopeOf(rowXml(with(QStringLiteral("DocumentXml"), QString())))
                                     << "O servidor não devolveu o documento a enviar. Tente novamente." << "" << 0 << false;
        // The empty SmtpHost element is needed for the reader to take this as a payload row at
        // all; compare the "no row" case, which has only Host. As everything else is missing too,
        // the message fixes the host as the first field checked.
        PayloadFields nothing;
        nothing.append({QStringLiteral("SmtpHost"), QString()});
        QTest::newRow("everything missing: the host is named first")
            << envelopeOf(rowXml(nothing)) << "Falta o servidor SMTP." << "" << 0 << false;
    }

    // Success and failure share one body. A payload that is read must belong to a row without an
    // expected error, and a GeneralError must carry exactly the expected text. If a good row
    // throws, the comparison in the handler fails and shows the message.
    void payload()
    {
        QFETCH(QString, reply);
        QFETCH(QString, error);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, implicitTls);
        try {
            const PosDocumentEmailPayload payload = PosDocumentEmailPayload::fromSoapResponse(reply);
            QVERIFY2(error.isEmpty(), "read a payload that should fail");
            QCOMPARE(payload.smtpHost, host);
            QCOMPARE(payload.smtpPort, port);
            QCOMPARE(payload.usesImplicitTls(), implicitTls);
            QCOMPARE(payload.smtpUser, SmtpTestSink::user);
            QCOMPARE(payload.companyName, QStringLiteral("Padaria São João & <Filhos>"));
            QCOMPARE(payload.documentXml, QStringLiteral("<Documento><Numero>12</Numero><Nome>Pão</Nome></Documento>"));
        } catch (const GeneralError &e) {
            QCOMPARE(e.message(), error);
        }
    }

    void replyThatIsNotXmlFailsWithTheParserError()
    {
        try {
            PosDocumentEmailPayload::fromSoapResponse(QStringLiteral("Servidor em manutenção"));
            // QFAIL records the failure and returns without throwing, so the handler below cannot
            // mistake it for the expected error.
            QFAIL("read a payload from plain text");
        } catch (const GeneralError &e) {
            // Only the presence of a text is checked, because its wording belongs to the XML
            // parser.
            QVERIFY(!e.message().isEmpty());
        }
    }

    void subjectAndXmlName_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("xmlName");
        // Without a label the document is named by type, series and number, and the file name is
        // taken from the whole subject, company included. With a label, as in the next row, the
        // subject still gains the company but the file name uses the label alone.
        QTest::newRow("no label") << "" << "FS" << "A" << "12" << "Loja" << "FS A 12 - Loja" << "FS_A_12_-_Loja.xml";
        QTest::newRow("label") << "Fatura FS A/12" << "FS" << "A" << "12" << "Loja" << "Fatura FS A/12 - Loja"
                               << "Fatura_FS_A_12.xml";
        QTest::newRow("everything empty") << "" << "" << "" << "" << "" << "" << "documento.xml";
        // A type of one blank is skipped like an empty one, and the dash appears only between two
        // parts that exist: a lone company gives "Loja", not " - Loja".
        QTest::newRow("company alone") << "" << " " << "" << "" << "Loja" << "Loja" << "Loja.xml";
        QTest::newRow("no company") << "" << "FT" << "" << "7" << "" << "FT 7" << "FT_7.xml";
        // Each run of characters that the file name does not keep becomes one underscore. Here "º
        // " turns into the one before 1, " // çã" into the one before o, and the double underscore
        // shrinks to one. The subject keeps its text unchanged.
        QTest::newRow("accents and runs of signs") << "Fatura nº 1 // ção__x" << "" << "" << "" << ""
                                                   << "Fatura nº 1 // ção__x" << "Fatura_n_1_o_x.xml";
    }

    void subjectAndXmlName()
    {
        PosDocumentEmailPayload payload;
        QFETCH(QString, label);
        QFETCH(QString, type);
        QFETCH(QString, series);
        QFETCH(QString, number);
        QFETCH(QString, company);
        payload.documentLabel = label;
        payload.documentType = type;
        payload.documentSeries = series;
        payload.documentNumber = number;
        payload.companyName = company;
        // QTEST fetches the expected column by its name, which is why `subject` and `xmlName` are
        // not fetched above.
        QTEST(payload.subject(), "subject");
        QTEST(payload.xmlFileName(), "xmlName");
    }

    // The same issuer is expected twice, as typed in the plain body and with all five special
    // characters escaped in the HTML one. A company made of blanks is replaced by general wording,
    // so the sentence never ends without an issuer.
    void bodies_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("plainIssuer");
        QTest::addColumn<QString>("htmlIssuer");
        QTest::newRow("company with signs") << "A & \"B\" <C> d'E" << "A & \"B\" <C> d'E"
                                            << "A &amp; &quot;B&quot; &lt;C&gt; d&#39;E";
        QTest::newRow("no company") << "  " << "a empresa emissora" << "a empresa emissora";
    }

    void bodies()
    {
        QFETCH(QString, company);
        QFETCH(QString, plainIssuer);
        QFETCH(QString, htmlIssuer);
        PosDocumentEmailPayload payload;
        payload.documentLabel = QStringLiteral("FS A/1 <x>");
        payload.companyName = company;
        // The footer comes from the service, so its wording may change without touching this test;
        // only its placement is checked. For lines a and b the plain body ends in "a\nb\n", while
        // the HTML has a break between them and none after the last.
        const QStringList footer = PosEmailDeliveryService::emailFooterLines();
        QVERIFY(!footer.isEmpty());
        QString plain = "Segue em anexo o documento FS A/1 <x> emitido por " + plainIssuer
                        + ".\n\nEste envio é efetuado por conta da empresa emissora.\n\n";
        for (const QString &line : footer) {
            plain += line + "\n";
        }
        QCOMPARE(PosEmailDeliveryService::plainBody(payload), plain);
        QCOMPARE(PosEmailDeliveryService::htmlBody(payload),
                 "<p>Segue em anexo o documento FS A/1 &lt;x&gt; emitido por " + htmlIssuer
                     + ".</p>\n<p>Este envio é efetuado por conta da empresa emissora.</p>\n<p>\n"
                     + footer.join("<br>\n") + "\n</p>\n");
    }

    // The sink's mode and the two payload fields must agree in each row, since the client picks
    // its way of connecting from the fields alone.
    void sendsOneMessage_data()
    {
        QTest::addColumn<SmtpSink::Mode>("mode");
        QTest::addColumn<QString>("secure");
        QTest::addColumn<QString>("security");
        QTest::newRow("STARTTLS") << SmtpSink::Mode::StartTls << "0" << "TLS";
        QTest::newRow("implicit TLS") << SmtpSink::Mode::ImplicitTls << "1" << "ssl";
    }

    // Follows one document the whole way: the request to the back end, the SMTP envelope, the
    // headers, then each part of the message as a mail program would decode it.
    void sendsOneMessage()
    {
        QFETCH(SmtpSink::Mode, mode);
        QFETCH(QString, secure);
        QFETCH(QString, security);
        const auto sink = SmtpTestSink::start(mode);
        QVERIFY(sink->isListening());
        PayloadFields fields = fullPayload(sink->port());
        setField(fields, QStringLiteral("SmtpSecure"), secure);
        setField(fields, QStringLiteral("SmtpSecurity"), security);
        answerPayload(embedded(rowXml(fields), 1));

        const auto outcome = send();
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        // One document gives exactly one message to one recipient, and the address has lost the
        // blanks that send() put around it.
        QCOMPARE(sink->messages().size(), 1);
        QCOMPARE(sink->recipients(), QList<QByteArray>{"cliente@exemplo.pt"});

        const QList<FakeBackend::Request> asked = m_backend->requestsFor(QStringLiteral("ReadDocumentEmailPayload"));
        QCOMPARE(asked.size(), 1);
        const Row sent = PosBackendFixture::requestFields(asked.first());
        QCOMPARE(sent.value(QStringLiteral("Document")), QStringLiteral("417"));
        // ES comes from the attachment input and not from the session, whose language is PT.
        QCOMPARE(sent.value(QStringLiteral("Codigo_Lingua")), QStringLiteral("ES"));

        const MimePart message = MimeReader::parse(sink->messages().first());
        QCOMPARE(message.header("From"), QStringLiteral("Padaria São João & <Filhos> <faturas@padaria.example>"));
        QCOMPARE(message.header("To"), QStringLiteral("<cliente@exemplo.pt>"));
        QCOMPARE(message.header("Subject"), QStringLiteral("Fatura simplificada FS A/12 - Padaria São João & <Filhos>"));
        QVERIFY(!message.rawHeader("Date").isEmpty());
        QVERIFY(message.rawHeader("Message-ID").endsWith("@padaria.example>"));
        QCOMPARE(message.mimeType(), QByteArray("multipart/mixed"));
        QCOMPARE(message.parts.size(), 3);

        // The order of the parts is fixed: the bodies first, then the PDF, then the XML. Inside
        // the alternative part plain text precedes HTML, because mail programs prefer the last
        // form they can show.
        const MimePart &bodies = message.parts.at(0);
        QCOMPARE(bodies.mimeType(), QByteArray("multipart/alternative"));
        QCOMPARE(bodies.parts.size(), 2);
        // Only the label and the company are filled in, as the bodies depend on nothing else. The
        // expected text is produced by the service itself, so the two contains() checks below pin
        // the company literally and keep the comparison from merely agreeing with itself.
        PosDocumentEmailPayload payload;
        payload.documentLabel = QStringLiteral("Fatura simplificada FS A/12");
        payload.companyName = QStringLiteral("Padaria São João & <Filhos>");
        // SMTP carries every line ending as CRLF.
        const auto lines = [](QByteArray body) { return QString::fromUtf8(body.replace("\r\n", "\n")); };
        QCOMPARE(bodies.parts.at(0).mimeType(), QByteArray("text/plain"));
        QCOMPARE(lines(bodies.parts.at(0).body), PosEmailDeliveryService::plainBody(payload));
        QVERIFY(lines(bodies.parts.at(0).body).contains(QStringLiteral("emitido por Padaria São João & <Filhos>.")));
        QCOMPARE(bodies.parts.at(1).mimeType(), QByteArray("text/html"));
        QCOMPARE(lines(bodies.parts.at(1).body), PosEmailDeliveryService::htmlBody(payload));
        QVERIFY(lines(bodies.parts.at(1).body).contains(QStringLiteral("Padaria São João &amp; &lt;Filhos&gt;.")));

        const MimePart &pdf = message.parts.at(1);
        QCOMPARE(pdf.mimeType(), QByteArray("application/pdf"));
        QCOMPARE(pdf.fileName(), QStringLiteral("pos_FS_A_12.pdf"));
        // Compared byte for byte, without the line-ending conversion used for the bodies: an
        // attachment must arrive with its own CR and LF bytes unchanged.
        QCOMPARE(pdf.body, samplePdf());
        const MimePart &xml = message.parts.at(2);
        QCOMPARE(xml.mimeType(), QByteArray("application/xml"));
        QCOMPARE(xml.fileName(), QStringLiteral("Fatura_simplificada_FS_A_12.xml"));
        QCOMPARE(QString::fromUtf8(xml.body),
                 QStringLiteral("<Documento><Numero>12</Numero><Nome>Pão</Nome></Documento>"));
    }

    void refusesUnsafeServers_data()
    {
        QTest::addColumn<SmtpSink::Mode>("mode");
        QTest::addColumn<bool>("untrusted");
        QTest::addColumn<QString>("secure");
        QTest::newRow("server without STARTTLS") << SmtpSink::Mode::NoStartTls << false << "0";
        QTest::newRow("untrusted certificate, STARTTLS") << SmtpSink::Mode::StartTls << true << "0";
        QTest::newRow("untrusted certificate, implicit TLS") << SmtpSink::Mode::ImplicitTls << true << "1";
    }

    void refusesUnsafeServers()
    {
        QFETCH(SmtpSink::Mode, mode);
        QFETCH(bool, untrusted);
        QFETCH(QString, secure);
        const auto sink = SmtpTestSink::start(mode, untrusted);
        PayloadFields fields = fullPayload(sink->port());
        setField(fields, QStringLiteral("SmtpSecure"), secure);
        // Every row names SSL, so the `secure` column alone chooses the mode: 0 gives STARTTLS and
        // 1 gives implicit TLS.
        setField(fields, QStringLiteral("SmtpSecurity"), QStringLiteral("SSL"));
        answerPayload(rowXml(fields));
        const auto outcome = send();
        QVERIFY(!outcome.ok());
        // The error may reach the screen, so it must not quote the password that came with the
        // payload.
        QVERIFY(!errorText(outcome.error).contains(SmtpTestSink::password));
        QCOMPARE(sink->messages().size(), 0);
        QCOMPARE(sink->authAttempts(), 0); // the password never crossed
    }

    void refusedLoginNeverShowsThePassword()
    {
        const auto sink = SmtpTestSink::start(SmtpSink::Mode::StartTls);
        PayloadFields fields = fullPayload(sink->port());
        // The port makes the text distinctive, for example Senha-Errada-50123, so finding it in
        // the error could not be a coincidence.
        const QString wrong = QStringLiteral("Senha-Errada-%1").arg(sink->port());
        setField(fields, QStringLiteral("SmtpPassword"), wrong);
        answerPayload(rowXml(fields));
        const auto outcome = send();
        QVERIFY(!outcome.ok());
        // Proves that the conversation got as far as the login. Had it failed earlier, the missing
        // password in the error would show nothing.
        QVERIFY(sink->authAttempts() > 0);
        const QString text = errorText(outcome.error);
        QVERIFY(!text.isEmpty());
        QVERIFY2(!text.contains(wrong), qPrintable(text));
        QCOMPARE(sink->messages().size(), 0);
    }

    void silentServerEndsWithinTheDeadline()
    {
        // Listens but never writes, so the client connects and then waits for a greeting that does
        // not come. Only the deadline can end this.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        answerPayload(rowXml(fullPayload(silent.serverPort())));
        SmtpMailer::setDeadlineForTesting(400ms);
        QElapsedTimer clock;
        clock.start();
        const auto outcome = send();
        QVERIFY(!outcome.ok());
        // The bound lies well above the 400 ms deadline, to allow for a slow machine, and well
        // below the 10 s set by init(), so it also shows that the shorter deadline was the one
        // applied.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    // The `requests` column tells where the delivery stopped. An id that is not a number, or is
    // zero, is refused before anything is asked of the back end, so the reply in those rows is
    // never used.
    void failuresBeforeSending_data()
    {
        QTest::addColumn<QString>("internalId");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        QTest::newRow("no internal id") << "FS A/12" << QByteArray() << "Não foi possível identificar o documento no servidor para o enviar por email." << 0;
        QTest::newRow("zero internal id") << "0" << QByteArray() << "Não foi possível identificar o documento no servidor para o enviar por email." << 0;
        QTest::newRow("blank reply") << "417" << QByteArray("   ") << "O servidor não devolveu os dados de envio."
                                     << 1;
        QTest::newRow("back-end error") << "417" << QByteArray("<Error>Sem conta de email configurada.</Error>")
                                        << "Sem conta de email configurada." << 1;
    }

    void failuresBeforeSending()
    {
        QFETCH(QString, internalId);
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        QFETCH(int, requests);
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("ReadDocumentEmailPayload"),
                      [reply](const FakeBackend::Request &) {
                          // A blank reply is sent as the bare HTTP body. Wrapped by mobReply() it
                          // would be a valid envelope with an empty result, which is a different
                          // case.
                          return reply.trimmed().isEmpty() ? FakeBackend::Reply{200, reply}
                                                           : PosBackendFixture::mobReply(reply);
                      });
        const auto outcome = send(internalId);
        QVERIFY(!outcome.ok());
        QCOMPARE(errorText(outcome.error), error);
        // Counts requests of every kind, so a refused id must not cause any other call either.
        QCOMPARE(m_backend->requests().size(), requests);
    }

    void headerValuesStayOnOneLine()
    {
        const auto sink = SmtpTestSink::start(SmtpSink::Mode::StartTls);
        PayloadFields fields = fullPayload(sink->port());
        // The company goes into both From and Subject and the label into Subject, so a line break
        // kept in either would start a header of its own.
        setField(fields, QStringLiteral("CompanyName"), QStringLiteral("Loja\r\nBcc: intruso@mal.example"));
        setField(fields, QStringLiteral("DocumentLabel"), QStringLiteral("FS A/3\nX-Falso: 1"));
        answerPayload(rowXml(fields));
        const auto outcome = send();
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(sink->messages().size(), 1);
        const MimePart message = MimeReader::parse(sink->messages().first());
        QVERIFY(message.rawHeader("Bcc").isEmpty());
        QVERIFY(message.rawHeader("X-Falso").isEmpty());
        // The address inside the company name must not become a recipient of the envelope either.
        QCOMPARE(sink->recipients(), QList<QByteArray>{"cliente@exemplo.pt"});
        // Each line break becomes a single space, the CR LF pair as well as the lone LF, and the
        // rest of the text is kept.
        QCOMPARE(message.header("Subject"), QStringLiteral("FS A/3 X-Falso: 1 - Loja Bcc: intruso@mal.example"));
    }

    void headerEncoding()
    {
        QCOMPARE(SmtpMailer::headerText(QStringLiteral("Fatura FS A/1")), QByteArray("Fatura FS A/1"));
        // Forty ç take 80 bytes in UTF-8 and " fim" four more, which is 112 characters in base64.
        // That exceeds the 75 allowed for one encoded word, so the text has to be split, and no
        // split may fall inside a two-byte character.
        const QString longName = QString(40, u'ç') + QStringLiteral(" fim");
        const QByteArray encoded = SmtpMailer::headerText(longName);
        // Every piece must be an encoded word, including the one with " fim". White space between
        // two encoded words is dropped on decoding, so the space of the name survives only if it
        // is encoded itself.
        for (const QByteArray &word : encoded.split(' ')) {
            QVERIFY(word.startsWith("=?UTF-8?B?"));
            QVERIFY(word.size() <= 75);
        }
        QCOMPARE(MimeReader::decodeWords(encoded), longName);
        // Quotes inside the name are escaped with a backslash, since the name is itself quoted.
        // Without a name only the address in angle brackets remains, with no empty quotes before
        // it.
        QCOMPARE(SmtpMailer::mailbox(QStringLiteral("Loja \"X\""), QStringLiteral("a@b.example")),
                 QByteArray("\"Loja \\\"X\\\"\" <a@b.example>"));
        QCOMPARE(SmtpMailer::mailbox(QString(), QStringLiteral("a@b.example")), QByteArray("<a@b.example>"));
    }
};

QTEST_MAIN(TestPosEmailDelivery)
#include "tst_pos_email_delivery.moc"
