// The electronic fiscal documents of the sample back end: the point of sale's issued
// documents with their submission state, their customers, the e-mail mark and the summary
// descriptor of the print path.
#include "platform/plugins/linux/barcode_frame_decoder.h"
#include "sample_office_client.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
using FiscalFieldList = SampleFieldList;

// The fiscal actions take no query: their fields say what they want.
QList<SoapNode> fiscalRows(SampleOfficeClient &office, const QString &action, const FiscalFieldList &fields = {})
{
    return office.rows(action, {}, fields);
}

// The sample's issued documents are three days older than the database.
FiscalFieldList fiscalPeriod(const QString &entity, int fromDaysAgo = 4, int toDaysAgo = 0)
{
    // Both ends count back from today. The default, from 4 days ago until today, holds documents
    // three days old with a day to spare; 2 to 0 just misses them, and 0 to 0 is today alone.
    const QDate today = QDate::currentDate();
    return {{QStringLiteral("Entidade"), entity},
            {QStringLiteral("Inicio"), today.addDays(-fromDaysAgo).toString(Qt::ISODate)},
            {QStringLiteral("Fim"), today.addDays(-toDaysAgo).toString(Qt::ISODate)}};
}
// The till's documents among the rows: issued in last year's series "2025".
QList<SoapNode> tillRows(const QList<SoapNode> &rows)
{
    // Needed because the tests share one database: invoices closed in the office by other tests
    // are listed by the same queries. The order of the rows is kept, as tests pick documents by
    // position.
    QList<SoapNode> out;
    for (const SoapNode &row : rows) {
        // The blank before and the slash after tie the match to the series part of a number
        // written as in "FT A/1", so a running number containing 2025 does not count.
        if (row.field(QStringLiteral("Numero_Documento")).contains(QStringLiteral(" 2025/"))) {
            out.append(row);
        }
    }
    return out;
}

// A fiscal QR code's fields by name: "A:123*B:..." gives {"A": "123", "B": ...}.
QHash<QString, QString> qrFields(const QString &data)
{
    QHash<QString, QString> out;
    for (const QString &field : data.split(QLatin1Char('*'))) {
        // The name ends at the first colon and the value is all that follows, so a value with a
        // colon of its own stays whole. A name given twice would keep its last value.
        out.insert(field.section(QLatin1Char(':'), 0, 0), field.section(QLatin1Char(':'), 1));
    }
    return out;
}

// Rounds instead of cutting, since 2.30 times 100 is slightly under 230 as a binary fraction and
// would become 229. An empty text gives 0, so a field the code does not carry can be added like
// the others.
qint64 qrCents(const QString &amount)
{
    return qRound64(amount.toDouble() * 100);
}

// What a tax reader checks first: the bases and their VAT add up to the total, the VAT alone
// to the total VAT.
void verifyQrAddsUp(const QHash<QString, QString> &qr)
{
    qint64 bases = 0;
    qint64 taxes = 0;
    // I2 is the base at rate 0 and has no VAT field beside it, which is why there are four bases
    // and three taxes. Fields that are absent add nothing.
    for (const char *base : {"I2", "I3", "I5", "I7"}) {
        bases += qrCents(qr.value(QString::fromLatin1(base)));
    }
    for (const char *tax : {"I4", "I6", "I8"}) {
        taxes += qrCents(qr.value(QString::fromLatin1(tax)));
    }
    // A failed QCOMPARE returns from this helper, not from the test that called it. A caller with
    // more to do afterwards has to ask QTest::currentTestFailed().
    QCOMPARE(qr.value(QStringLiteral("I1")), QStringLiteral("PT"));
    QCOMPARE(taxes, qrCents(qr.value(QStringLiteral("N"))));
    // For 10,00 at 23 % and 5,00 at 6 % the bases make 15.00 and the taxes 2.60, so O must be
    // 17.60. Compared in cents, so no binary remainder can make equal sums differ.
    QCOMPARE(bases + taxes, qrCents(qr.value(QStringLiteral("O"))));
}

// The QR code printed on the first page of `pdf`, read at about 200 dpi.
QString printedQr(const QByteArray &pdf)
{
    // The buffer is declared before the document that reads from it, so it is destroyed after it.
    // It has to be open before load().
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // An A4 page, 210 × 297 mm, at 200 dots per inch.
    const QSize size(1654, 2339);
    QImage paper(size, QImage::Format_RGB32);
    // The rendered page can be transparent where nothing is printed. Without white paper under it,
    // the dark modules of the code would have no light ground to stand out from.
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, document.render(0, size));
    // Painting has to be finished before the picture is read below.
    painter.end();
    const QList<ScannedCode> codes = BarcodeFrameDecoder({BarcodeFormat::qrCode}).decode(BarcodeFrameDecoder::luminance(paper));
    // Gives an empty text when no code is found, so the caller's check fails with nothing to show
    // instead of reading past the end of the list.
    return codes.isEmpty() ? QString() : codes.constFirst().rawValue.value_or(QString());
}
} // namespace

// All tests work on one database, in the order they are declared, and what one marks or issues is
// there for the next. They keep apart by looking at the till's series alone, or at invoices they
// made themselves.
class TestSampleFiscalDocuments : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Declared after the directory, so it is destroyed first and the database is closed before its
    // folder is removed. It is made in initTestCase, once the directory is known to be valid.
    std::unique_ptr<SampleOfficeClient> m_office;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_office = std::make_unique<SampleOfficeClient>(m_dir.filePath(QStringLiteral("office.db")));
    }

    void theSixIssuedDocumentsCarryTheirSubmissionState()
    {
        // Other tests' invoices may fall in this period, so the till's six are picked out before
        // they are counted.
        const QList<SoapNode> rows = tillRows(fiscalRows(*m_office, QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("0"))));
        QCOMPARE(rows.size(), 6);
        QStringList states;
        for (const SoapNode &row : rows) {
            QVERIFY(row.field(QStringLiteral("Documento")).toLongLong() > 0);
            QVERIFY(!row.field(QStringLiteral("Nfe")).isEmpty());
            QVERIFY(row.field(QStringLiteral("Numero_Documento")).contains(QStringLiteral(" 2025/")));
            // Holds because this test runs before the one that marks documents for mail.
            QCOMPARE(row.field(QStringLiteral("Email")), QStringLiteral("0"));
            const QString state = row.field(QStringLiteral("Descricao"));
            states.append(state);
            const bool rejected = state == u"Rejeitado";
            // Here Erro belongs to the document and says that its submission was rejected. It does
            // not mean that the query failed, as it does in the refused request at the end of this
            // test.
            QCOMPARE(row.field(QStringLiteral("Erro")), rejected ? QStringLiteral("1") : QStringLiteral("0"));
            QCOMPARE(row.field(QStringLiteral("Erro_")).isEmpty(), !rejected);
            // Only a pending document lacks a sending date; a rejected one was sent, so it has
            // one.
            QCOMPARE(row.field(QStringLiteral("Data_Envio")).isEmpty(), state == u"Pendente");
        }
        // Four, one and one make the six, so no document can be in a state other than these three.
        QCOMPARE(states.count(QStringLiteral("Comunicado")), 4);
        QCOMPARE(states.count(QStringLiteral("Rejeitado")), 1);
        QCOMPARE(states.count(QStringLiteral("Pendente")), 1);

        // Outside the period, or of a customer without fiscal documents, nothing is listed.
        QCOMPARE(tillRows(fiscalRows(*m_office, QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("0"), 2, 0))).size(), 0);
        QCOMPARE(tillRows(fiscalRows(*m_office, QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("C0004")))).size(), 0);
        // "ontem" is not a date. It has to bring an error and not an empty list, which would look
        // like a period without documents.
        const QList<SoapNode> refused = fiscalRows(*m_office, 
            QStringLiteral("Fiscal.Query"),
            {{QStringLiteral("Entidade"), QStringLiteral("0")}, {QStringLiteral("Inicio"), QStringLiteral("ontem")},
             {QStringLiteral("Fim"), QStringLiteral("2026-01-01")}});
        QCOMPARE(refused.value(0).field(QStringLiteral("Erro")), QStringLiteral("1"));
    }

    void everyIssuedDocumentNamesItsCustomerCodesRepeating()
    {
        // The till's documents come first, one row each.
        const QList<SoapNode> rows = fiscalRows(*m_office, QStringLiteral("Fiscal.Entity.Query")).mid(0, 6);
        QCOMPARE(rows.size(), 6);
        // Counts the rows under entity "0".
        int finalConsumer = 0;
        for (const SoapNode &row : rows) {
            finalConsumer += row.field(QStringLiteral("Entidade")) == u"0" ? 1 : 0;
            QVERIFY(!row.field(QStringLiteral("Nome")).isEmpty());
        }
        // More than one row with the same code shows that the list gives a row per document and
        // does not fold them into one per customer.
        QVERIFY(finalConsumer > 1);
    }

    void markedDocumentsShowTheMailAndThePrintDescriptorNamesTheServer()
    {
        const QList<SoapNode> listed = tillRows(fiscalRows(*m_office, QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("0"))));
        QCOMPARE(listed.size(), 6);
        const QString second = listed.at(1).field(QStringLiteral("Documento"));
        const QString fifth = listed.at(4).field(QStringLiteral("Documento"));
        // Sent with the later document first, to show below that the order of the request does not
        // matter for marking.
        const FiscalFieldList chosen{{QStringLiteral("Documentos"), fifth + QLatin1Char(',') + second}};
        QCOMPARE(fiscalRows(*m_office, QStringLiteral("Fiscal.Email.Select"), chosen).value(0).field(QStringLiteral("Success")),
                 QStringLiteral("1"));
        const QList<SoapNode> after = tillRows(fiscalRows(*m_office, QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("0"))));
        QStringList marked;
        for (const SoapNode &row : after) {
            if (row.field(QStringLiteral("Email")) == u"1") {
                marked.append(row.field(QStringLiteral("Documento")));
            }
        }
        // The marks are collected in list order, so second comes before fifth. The exact
        // comparison also shows that no other till document was marked.
        QCOMPARE(marked, (QStringList{second, fifth}));

        // An id that does not exist, a list with one part that is not a number, and an empty list:
        // each is refused as a whole.
        for (const QString &wrong : {QStringLiteral("999999"), QStringLiteral("1,x"), QString()}) {
            QCOMPARE(fiscalRows(*m_office, QStringLiteral("Fiscal.Email.Select"), {{QStringLiteral("Documentos"), wrong}})
                         .value(0)
                         .field(QStringLiteral("Erro")),
                     QStringLiteral("1"));
        }

        const QList<SoapNode> descriptor = fiscalRows(*m_office, QStringLiteral("Fiscal.Print.Prepare"), chosen);
        QCOMPARE(descriptor.size(), 1);
        QCOMPARE(descriptor.at(0).field(QStringLiteral("Empresa")), QStringLiteral("x"));
        QVERIFY(!descriptor.at(0).field(QStringLiteral("Sessao")).isEmpty());
        QVERIFY(!descriptor.at(0).field(QStringLiteral("Relatorio")).isEmpty());
        // The descriptor leaves Documento empty. The chosen ids stay in the back end, stored under
        // the session, and the page finds them there.
        QVERIFY(descriptor.at(0).field(QStringLiteral("Documento")).isEmpty());
    }

    // The summary prints exactly the ticked documents, in the order they were sent, and no other.
    void printedSummaryHoldsExactlyTheTickedDocuments()
    {
        const QList<SoapNode> listed = tillRows(fiscalRows(*m_office, QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("0"))));
        QCOMPARE(listed.size(), 6);
        // The fourth document is ticked before the first, the reverse of the list, so a page
        // printed in list order would fail the last check.
        const QStringList ticked{listed.at(3).field(QStringLiteral("Documento")), listed.at(0).field(QStringLiteral("Documento"))};
        const QList<SoapNode> descriptor = fiscalRows(*m_office, QStringLiteral("Fiscal.Print.Prepare"),
                                                      {{QStringLiteral("Documentos"), ticked.join(QLatin1Char(','))}});
        QCOMPARE(descriptor.size(), 1);
        // The descriptor names the page with a print token, never the session itself.
        const QString token = descriptor.first().field(QStringLiteral("Sessao"));
        QVERIFY(!token.isEmpty() && token != m_office->session());
        // Follows the descriptor as the print path does: its token goes into the address in place
        // of a session.
        SoapRequest request;
        request.method = "GET";
        request.path = "/login.aspx?m=fiscal&s=" + token.toUtf8() + "&e=x&u=demo&p=PT&c=PT&r=R";
        const SoapReply reply = m_office->backend().handle(request);
        QCOMPARE(reply.status, 200);
        // The page's text is plain in the file; each number stands between two double blanks.
        const QString text = QString::fromLatin1(reply.body);
        // Gives the place of a document's number on the page, or -1 when it is not there. The
        // blanks on both sides keep a number ending in /1 from being found inside one ending in
        // /12.
        const auto at = [&text](const SoapNode &row) {
            return text.indexOf(QStringLiteral("  %1  ").arg(row.field(QStringLiteral("Numero_Documento"))));
        };
        QStringList printed;
        // Goes through all six till documents, not just the ticked two, so a document printed
        // without being asked for is counted as well.
        for (const SoapNode &row : listed) {
            if (at(row) >= 0) {
                printed << row.field(QStringLiteral("Documento"));
            }
        }
        QCOMPARE(printed.size(), 2);
        // The fourth document stands before the first, in the order they were sent.
        QVERIFY(at(listed.at(3)) >= 0 && at(listed.at(0)) > at(listed.at(3)));
    }
    // An invoice issued in the office carries an ATCUD once it is closed, and is listed, marked
    // and printed like a till's document; its draft is not.
    void officeDocumentsWithAnAtcudAreListed()
    {
        // Makes the same one-line invoice each time it is called. The two made below differ only
        // in that one is closed, so what the lists say about them depends on the closing alone.
        const auto create = [this] {
            return m_office->rows(QStringLiteral("Document.Create"), QString(),
                                  {{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                                   {QStringLiteral("Serie"), QStringLiteral("A")},
                                   {QStringLiteral("Entidade"), QStringLiteral("C0003")},
                                   {QStringLiteral("Data"), QDate::currentDate().toString(Qt::ISODate)},
                                   {QStringLiteral("Total_Linhas"), QStringLiteral("1")},
                                   {QStringLiteral("Referencia_1"), QStringLiteral("ART1")},
                                   {QStringLiteral("Descricao_1"), QStringLiteral("Artigo")},
                                   {QStringLiteral("Quantidade_1"), QStringLiteral("1")},
                                   {QStringLiteral("Preco_1"), QStringLiteral("10")},
                                   {QStringLiteral("IVA_1"), QStringLiteral("NOR")}})
                .value(0)
                .field(QStringLiteral("Documento"));
        };
        const QString closed = create();
        const QString draft = create();
        QVERIFY(!closed.isEmpty() && !draft.isEmpty());
        QCOMPARE(m_office->rows(QStringLiteral("Document.Close"), closed, {{QStringLiteral("Documento"), closed}})
                     .value(0)
                     .field(QStringLiteral("Fechado")),
                 QStringLiteral("1"));
        // Read after the close, since a draft has no number in the series yet.
        const QString number = m_office->scalar(QStringLiteral("SELECT number FROM office_documents WHERE id = %1").arg(closed));
        // The validation code belongs to the series, not to the document, and is the first half of
        // the ATCUD.
        const QString code = m_office->scalar(
            QStringLiteral("SELECT validation_code FROM series WHERE company = 'x' AND document_type = 'FT' AND series = 'A'"));
        QVERIFY(!code.isEmpty());

        // Gives an empty node when the document is not listed, so reading Documento from the
        // result as empty is the test for absence.
        const auto find = [](const QList<SoapNode> &rows, const QString &document) {
            for (const SoapNode &row : rows) {
                if (row.field(QStringLiteral("Documento")) == document) {
                    return row;
                }
            }
            return SoapNode{};
        };
        // The invoice is dated today, so a period of this one day is enough to find it.
        const QList<SoapNode> listed = fiscalRows(*m_office, QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("C0003"), 0, 0));
        const SoapNode row = find(listed, closed);
        QCOMPARE(row.field(QStringLiteral("Numero_Documento")), QStringLiteral("FT A/%1").arg(number));
        // The ATCUD is the series' validation code, a hyphen and the document's number.
        QCOMPARE(row.field(QStringLiteral("Nfe")), QStringLiteral("%1-%2").arg(code, number));
        // Closing issues the document but does not submit it, so it begins as pending.
        QCOMPARE(row.field(QStringLiteral("Descricao")), QStringLiteral("Pendente"));
        QCOMPARE(row.field(QStringLiteral("Email")), QStringLiteral("0"));
        // The draft has the same customer and date, so the missing close is the one reason for it
        // not to be listed.
        QVERIFY(find(listed, draft).field(QStringLiteral("Documento")).isEmpty());
        // Another customer's period does not name it.
        QVERIFY(find(fiscalRows(*m_office, QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("C0004"), 0, 0)), closed)
                    .field(QStringLiteral("Documento"))
                    .isEmpty());
        QVERIFY(SampleOfficeClient::hasRow(fiscalRows(*m_office, QStringLiteral("Fiscal.Entity.Query")),
                                           QStringLiteral("Entidade"), QStringLiteral("C0003")));

        QCOMPARE(fiscalRows(*m_office, QStringLiteral("Fiscal.Email.Select"), {{QStringLiteral("Documentos"), closed}})
                     .value(0)
                     .field(QStringLiteral("Success")),
                 QStringLiteral("1"));
        QCOMPARE(find(fiscalRows(*m_office, QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("C0003"), 0, 0)), closed)
                     .field(QStringLiteral("Email")),
                 QStringLiteral("1"));
        // The draft carries no ATCUD: it is no fiscal document.
        QCOMPARE(fiscalRows(*m_office, QStringLiteral("Fiscal.Email.Select"), {{QStringLiteral("Documentos"), draft}})
                     .value(0)
                     .field(QStringLiteral("Erro")),
                 QStringLiteral("1"));
        QCOMPARE(fiscalRows(*m_office, QStringLiteral("Fiscal.Print.Prepare"), {{QStringLiteral("Documentos"), closed}}).size(), 1);
        // The choice is stored by session and holds the id as sent. The tests before this one
        // prepared other choices in the same session, so finding this id alone shows that the new
        // choice took their place.
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT documents FROM fiscal_print_selections WHERE session = '%1'")
                                      .arg(m_office->session())),
                 closed);
    }

    // Each till document's QR code states the base and VAT of every rate its lines charge, in
    // the fields of that rate's class (6 %: I3/I4, 13 %: I5/I6, 23 %: I7/I8), and no other.
    void aTillDocumentsQrCodeCarriesEachRatesBaseAndTax()
    {
        // One value carries it all: documents are parted by '#', a document's QR text and its
        // rates by '|', and the rates by the comma that group_concat puts in. DISTINCT names a
        // rate once however many lines charge it.
        const QString rows = m_office->scalar(QStringLiteral(
            "SELECT group_concat(d.qr || '|' || (SELECT group_concat(DISTINCT l.tax_rate) FROM ticket_lines l "
            "WHERE l.ticket = d.ticket), '#') FROM documents d WHERE d.company = 'x'"));
        const QStringList documents = rows.split(QLatin1Char('#'));
        QCOMPARE(documents.size(), 6);
        // A rate of 0 has a base and no VAT field; each of the others has a pair.
        const QHash<QString, QStringList> fieldsOfRate{{QStringLiteral("0"), {QStringLiteral("I2")}},
                                                       {QStringLiteral("6"), {QStringLiteral("I3"), QStringLiteral("I4")}},
                                                       {QStringLiteral("13"), {QStringLiteral("I5"), QStringLiteral("I6")}},
                                                       {QStringLiteral("23"), {QStringLiteral("I7"), QStringLiteral("I8")}}};
        // Notes whether some ticket mixes rates. If none did, the loop could pass without having
        // tested a code with two pairs of fields.
        bool twoRates = false;
        for (const QString &document : documents) {
            const QHash<QString, QString> qr = qrFields(document.section(QLatin1Char('|'), 0, 0));
            const QStringList rates = document.section(QLatin1Char('|'), 1).split(QLatin1Char(','));
            twoRates |= rates.size() > 1;
            QStringList expected;
            for (const QString &rate : rates) {
                // A rate outside the table stops the test and is named. Without this check it
                // would add nothing to the expected fields and the cause would be hard to see.
                QVERIFY2(fieldsOfRate.contains(rate), qPrintable(rate));
                expected << fieldsOfRate.value(rate);
            }
            QStringList present;
            for (const QString &field : qr.keys()) {
                // I1 holds the tax region, "PT", and is there whatever the rates are, so it is
                // left out of the comparison.
                if (field.startsWith(u'I') && field != u"I1") {
                    present << field;
                }
            }
            // The keys of a hash come in no fixed order and the rates as the query gives them, so
            // both lists are sorted before they are compared.
            expected.sort();
            present.sort();
            QCOMPARE(present, expected);
            verifyQrAddsUp(qr);
            // The checks inside verifyQrAddsUp end only that helper, so the loop would go on.
            // Stopping here leaves the faulty document's QR text as the last thing reported.
            if (QTest::currentTestFailed()) {
                qWarning("QR: %s", qPrintable(document));
                return;
            }
        }
        QVERIFY(twoRates);
    }

    // An office invoice of 10,00 at 23 % and 5,00 at 6 %, closed and printed: its QR code
    // carries both rates' base and VAT beside the totals.
    void anOfficeInvoicesPrintedQrCodeCarriesEachRatesBaseAndTax()
    {
        const QString id = m_office
                               ->rows(QStringLiteral("Document.Create"), QString(),
                                      {{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                                       {QStringLiteral("Serie"), QStringLiteral("A")},
                                       {QStringLiteral("Entidade"), QStringLiteral("C0003")},
                                       {QStringLiteral("Data"), QDate::currentDate().toString(Qt::ISODate)},
                                       {QStringLiteral("Total_Linhas"), QStringLiteral("2")},
                                       {QStringLiteral("Referencia_1"), QStringLiteral("ART1")},
                                       {QStringLiteral("Descricao_1"), QStringLiteral("Artigo")},
                                       {QStringLiteral("Quantidade_1"), QStringLiteral("1")},
                                       {QStringLiteral("Preco_1"), QStringLiteral("10")},
                                       {QStringLiteral("IVA_1"), QStringLiteral("NOR")},
                                       {QStringLiteral("Referencia_2"), QStringLiteral("BEB001")},
                                       {QStringLiteral("Descricao_2"), QStringLiteral("Água")},
                                       {QStringLiteral("Quantidade_2"), QStringLiteral("5")},
                                       {QStringLiteral("Preco_2"), QStringLiteral("1")},
                                       {QStringLiteral("IVA_2"), QStringLiteral("RED")}})
                               .value(0)
                               .field(QStringLiteral("Documento"));
        QVERIFY(!id.isEmpty());
        QCOMPARE(m_office->rows(QStringLiteral("Document.Close"), id, {{QStringLiteral("Documento"), id}})
                     .value(0)
                     .field(QStringLiteral("Fechado")),
                 QStringLiteral("1"));
        SoapRequest request;
        request.method = "GET";
        // The address takes a print token of the session, and names the document by its id.
        request.path = "/print?s=" + m_office->printToken() + "&e=x&t=FT&d=" + id.toUtf8() + "&p=PT&c=PT&r=A4";
        const SoapReply reply = m_office->backend().handle(request);
        QCOMPARE(reply.status, 200);
        // The code is read back from the picture of the page, so this checks what a scanner would
        // see on paper and not merely the stored text.
        const QString data = printedQr(reply.body);
        // The fields are matched as one unbroken run between asterisks. That fixes their order and
        // shows that no I2, I5 or I6 stands among them for rates the invoice does not charge.
        QVERIFY2(data.contains(QStringLiteral("*I1:PT*I3:5.00*I4:0.30*I7:10.00*I8:2.30*N:2.60*O:17.60*")), qPrintable(data));
        verifyQrAddsUp(qrFields(data));
    }

    // The printed summary writes a total over a thousand grouped, as the screens do.
    void theSummaryGroupsThousands()
    {
        // The amount is chosen to bring the total over a thousand: 1176,11 plus 270,51 of VAT,
        // rounded from 270,5053, makes 1446,62.
        const QString id = m_office
                               ->rows(QStringLiteral("Document.Create"), QString(),
                                      {{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                                       {QStringLiteral("Serie"), QStringLiteral("A")},
                                       {QStringLiteral("Entidade"), QStringLiteral("C0003")},
                                       {QStringLiteral("Data"), QDate::currentDate().toString(Qt::ISODate)},
                                       {QStringLiteral("Total_Linhas"), QStringLiteral("1")},
                                       {QStringLiteral("Referencia_1"), QStringLiteral("ART1")},
                                       {QStringLiteral("Descricao_1"), QStringLiteral("Artigo")},
                                       {QStringLiteral("Quantidade_1"), QStringLiteral("1")},
                                       {QStringLiteral("Preco_1"), QStringLiteral("1176.11")},
                                       {QStringLiteral("IVA_1"), QStringLiteral("NOR")}})
                               .value(0)
                               .field(QStringLiteral("Documento"));
        QVERIFY(!id.isEmpty());
        // The summary takes documents with an ATCUD, which this invoice gets by being closed.
        QCOMPARE(m_office->rows(QStringLiteral("Document.Close"), id, {{QStringLiteral("Documento"), id}})
                     .value(0)
                     .field(QStringLiteral("Fechado")),
                 QStringLiteral("1"));
        const QList<SoapNode> descriptor =
            fiscalRows(*m_office, QStringLiteral("Fiscal.Print.Prepare"), {{QStringLiteral("Documentos"), id}});
        QCOMPARE(descriptor.size(), 1);
        SoapRequest request;
        request.method = "GET";
        // The summary's address carries no document id; the token leads to the choice that was
        // just prepared.
        request.path = "/login.aspx?m=fiscal&s=" + descriptor.first().field(QStringLiteral("Sessao")).toUtf8()
                       + "&e=x&u=demo&p=PT&c=PT&r=R";
        const SoapReply reply = m_office->backend().handle(request);
        QCOMPARE(reply.status, 200);
        // 1 176,11 and 23 %: 1 446,62 (the page's text is plain Latin-1 in the file).
        const QString text = QString::fromLatin1(reply.body);
        // The thousands are parted by a no-break space, which is a single byte in Latin-1 and
        // comes back as the same character through fromLatin1. An ordinary blank would not match.
        // On failure only the last 400 characters are shown.
        QVERIFY2(text.contains(QStringLiteral("1\u00A0446,62 EUR")), qPrintable(text.right(400)));
    }
};

QTEST_MAIN(TestSampleFiscalDocuments)
#include "tst_sample_fiscal_documents.moc"
