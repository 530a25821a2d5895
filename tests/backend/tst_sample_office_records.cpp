// The office records of the sample back end: customers, categories, articles and documents
// as stored state, written through their actions and read back by their lists and reads.
#include "handler_context.h"
#include "handlers/debt_sample_data.h"
#include "handlers/office_document_lines.h"
#include "handlers/office_document_rows.h"
#include "sample_office_client.h"

#include <QDate>
#include <QTest>

#include <functional>

namespace {
// What a refused write must leave as it was.
const QString storedState = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM office_documents) || '/' || (SELECT SUM(next_number) FROM series) || '/' || "
    "(SELECT COUNT(*) FROM entities) || '/' || (SELECT group_concat(id || changed_at || record || entity || total_cents) "
    "FROM office_documents WHERE company = 'x' AND entity IN ('C0001', 'C0002'))");

// The first document of "x" matching `where`: its number and change stamp.
std::pair<QString, QString> documentWhere(const SampleOfficeClient &office, const QString &where)
{
    // The condition is joined in as plain SQL after an AND, so one containing OR would need its
    // own brackets to stay within company 'x'. Ordering by id makes the pick repeatable when
    // several documents match.
    const QString sql = QStringLiteral("SELECT id || '|' || changed_at FROM office_documents WHERE company = 'x' AND ")
        + where + QStringLiteral(" ORDER BY id LIMIT 1");
    const QStringList parts = office.scalar(sql).split(QLatin1Char('|'));
    // Taking the parts with value() rather than at() means an empty query result gives two empty
    // strings instead of an index out of range. Callers that need a document check that the number
    // is not empty.
    return {parts.value(0), parts.value(1)};
}

// The kinds of write that share one test body. An updated document is a created one with a second
// action on top, so it goes through the same steps in write() as a plain document.
enum class Record { customer, document, updatedDocument };

// Writes one record through its action; its code.
QString write(SampleOfficeClient &office, Record record)
{
    // The customer goes as hand-written XML because its fields sit inside an EntidadeFicha
    // element, while the document actions below take a flat list of fields. The reply's first row
    // carries the code the back end gave it.
    if (record == Record::customer) {
        return replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Entity.Create"), QStringLiteral("0"),
                                     QStringLiteral("<EntidadeFicha><Nome>Rita Lopes</Nome>"
                                                    "<Contribuinte>256789010</Contribuinte></EntidadeFicha>")))
            .value(0)
            .field(QStringLiteral("Entidade"));
    }
    // The document is sent with a total of 12,30 but no lines. The reading test expects 0.00 back,
    // so this total is there to be ignored, not stored.
    const QString number = office
                               .rows(QStringLiteral("Document.Create"), {},
                                     {{QStringLiteral("Tipo"), QStringLiteral("FT")},
                                      {QStringLiteral("Entidade"), QStringLiteral("C0002")},
                                      {QStringLiteral("Data"), QDate::currentDate().toString(Qt::ISODate)},
                                      {QStringLiteral("Total"), QStringLiteral("12,30")},
                                      {QStringLiteral("Observacoes"), QStringLiteral("Entregar de manhã")}})
                               .value(0)
                               .field(QStringLiteral("Documento"));
    // The update sends three fields and leaves out Entidade, so one save covers all three
    // outcomes: Observacoes is replaced, Moeda is emptied, and the customer C0002 must survive
    // untouched.
    if (record == Record::updatedDocument) {
        // An empty field empties the stored value; one left out keeps it.
        office.rows(QStringLiteral("Document.Update"), number,
                    {{QStringLiteral("Observacoes"), QStringLiteral("Entregar à tarde")},
                     {QStringLiteral("Moeda"), QString()},
                     {QStringLiteral("Total"), QStringLiteral("20.00")}});
    }
    // The reply to the update is not examined here. A refused update would show up in the caller,
    // which compares the fields it reads back with the new values.
    return number;
}
} // namespace


// Each test works on the one database file held by the class and talks to it through its own
// SampleOfficeClient. A test that needs the seeded state starts from fresh(); one that must see
// what was already written opens path() again. Expected codes and numbers, such as C0301, rely on
// that distinction.
class TestSampleOfficeRecords : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and seeded once, so no test may count on what an earlier one left in the
    // file.
    SeededSampleFile m_file;

    QString path() const { return m_file.path(); }
    // Meant for the first client of a test. The code tests each call it and each expect C0301 as
    // the first new customer, which holds only if earlier writes are gone; later clients of the
    // same test use path() instead.
    QString fresh() const { return m_file.fresh(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs initTestCase once, before the first test function, so the seeded file is
        // there before any client is opened on it.
        m_file.seed();
    }

    void writtenRecordIsListedReadAndKept_data()
    {
        // The values streamed into each row below must follow the order and types of these
        // columns, and QFETCH must use the same names. Plain string literals are stored as
        // QString, so they fit the QString columns.
        QTest::addColumn<Record>("record");
        QTest::addColumn<QString>("listAction");
        QTest::addColumn<QString>("readAction");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("customer created") << Record::customer << "Entity.Query" << "Entity.Read" << "Entidade" << "Nome"
                                          << "Rita Lopes";
        QTest::newRow("document created") << Record::document << "Document.Query" << "Document.Read" << "Documento"
                                          << "Observacoes" << "Entregar de manhã";
        QTest::newRow("document updated") << Record::updatedDocument << "Document.Query" << "Document.Read"
                                          << "Documento" << "Observacoes" << "Entregar à tarde";
    }

    // Writes a record once, then checks the same list and read twice: through the client that
    // wrote it, and through a second client opened on the same file. The second pass shows that
    // the record was stored and not just held in memory.
    void writtenRecordIsListedReadAndKept()
    {
        QFETCH(Record, record);
        QFETCH(QString, listAction);
        QFETCH(QString, readAction);
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // Documents are listed by their customer, C0002, the one write() uses. Customers have no
        // such filter and are searched by the text "Rita" instead, which is part of the name that
        // write() gives them.
        const SampleFieldList listFields = record == Record::customer
            ? SampleFieldList{}
            : SampleFieldList{{QStringLiteral("Entidade"), QStringLiteral("C0002")}};
        const QString listQuery = record == Record::customer ? QStringLiteral("Rita") : QString();
        // Declared outside the loop because the code obtained in the first pass is what the second
        // pass, and the final check after the reset, look for.
        QString code;
        for (const bool reopened : {false, true}) {
            // The second argument asks for a reset. It is true in the first pass, to start clean,
            // and false in the second, or the record just written would be lost. The client lives
            // for one pass, so the first is destroyed before the file is opened again.
            SampleOfficeClient office(path(), !reopened);
            if (!reopened) {
                code = write(office, record);
                QVERIFY(!code.isEmpty());
            }
            // The record must be found in the list by its key before it is read alone; on failure
            // the message shows the code that was missing.
            QVERIFY2(SampleOfficeClient::hasRow(office.rows(listAction, listQuery, listFields), key, code), qPrintable(code));
            const SoapNode read = office.rows(readAction, code).value(0);
            QCOMPARE(read.field(key), code);
            QCOMPARE(read.field(field), expected);
            if (record == Record::updatedDocument) {
                // An empty Moeda was sent, so it must read back empty rather than keep an earlier
                // value.
                QCOMPARE(read.field(QStringLiteral("Moeda")), QString());
                // The back end works the totals out from the lines (none here), whatever total is sent.
                QCOMPARE(read.field(QStringLiteral("Valor_Total")), QStringLiteral("0.00"));
                // The update did not send the customer, so the value from the creation must still
                // be there.
                QCOMPARE(read.field(QStringLiteral("Entidade")), QStringLiteral("C0002"));
            } else if (record == Record::document) {
                // Besides the recomputed total, a new document shows the customer's name, although
                // only the code C0002 was sent, and it starts open.
                QCOMPARE(read.field(QStringLiteral("Valor_Total")), QStringLiteral("0.00"));
                QCOMPARE(read.field(QStringLiteral("Nome")), QStringLiteral("Bruno Costa Unipessoal Lda."));
                QCOMPARE(read.field(QStringLiteral("Fechado")), QStringLiteral("0"));
            }
        }
        // Opening with a reset removes what the test wrote. Reading the old code then gives no
        // rows at all, not an error row.
        SampleOfficeClient reset(path(), true);
        QVERIFY(reset.rows(readAction, code).isEmpty());
    }

    // The lines of a save replace the stored ones; the totals are their sums in whole cents,
    // each tax taken on the line's unrounded base, whatever totals the save carried.
    void savedLinesReplaceTheStoredLines()
    {
        // The lookup runs in a lambda so that its client is gone before the next one opens the
        // file. An open document with three lines is chosen on purpose: the save carries two, so a
        // stored line left behind would be noticed in the count.
        const QString number = [this] {
            SampleOfficeClient office(fresh());
            return documentWhere(office, QStringLiteral("entity = 'C0001' AND closed = 0 AND line_count = 3")).first;
        }();
        QVERIFY(!number.isEmpty());
        {
            // The block ends this client's life before the file is reopened, so the checks below
            // read what was stored.
            SampleOfficeClient office(path());
            // Lines travel flat, each field carrying the line's position as a suffix, with
            // Total_Linhas giving how many there are. The values mix decimal comma and decimal
            // point, the second discount is empty and counts as none, and the total of 999 must
            // have no effect.
            const SampleFieldList save{{QStringLiteral("Total"), QStringLiteral("999")},
                                 {QStringLiteral("Total_Linhas"), QStringLiteral("2")},
                                 {QStringLiteral("Referencia_1"), QStringLiteral("BEB004")},
                                 {QStringLiteral("Quantidade_1"), QStringLiteral("3")},
                                 {QStringLiteral("Preco_1"), QStringLiteral("1,60")},
                                 {QStringLiteral("Desconto_1"), QStringLiteral("10")},
                                 {QStringLiteral("IVA_1"), QStringLiteral("NOR")},
                                 {QStringLiteral("Referencia_2"), QStringLiteral("SRV001")},
                                 {QStringLiteral("Quantidade_2"), QStringLiteral("0.5")},
                                 {QStringLiteral("Preco_2"), QStringLiteral("33.33")},
                                 {QStringLiteral("Desconto_2"), QString()},
                                 {QStringLiteral("IVA_2"), QStringLiteral("RED")}};
            // A save that succeeds answers with a row whose Erro is 0; a refused one would have 1
            // there.
            QCOMPARE(office.rows(QStringLiteral("Document.Update"), number, save).value(0).field(QStringLiteral("Erro")),
                     QStringLiteral("0"));
        }
        SampleOfficeClient reopened(path());
        const QList<SoapNode> lines = reopened.rows(QStringLiteral("Document.Line.Query"), number);
        // Two and not five or three: the saved lines take the place of the stored ones and are
        // neither added to them nor merged by position.
        QCOMPARE(lines.size(), 2);
        // 3 × 1.60 less 10 % = 4.32 + 0.9936 tax; 0.5 × 33.33 = 16.665 + 0.9999 tax.
        QCOMPARE(lines.at(0).field(QStringLiteral("Referencia")), QStringLiteral("BEB004"));
        // The base is 4.32 and the tax at 23 % is 0.9936, which rounds to 0.99; together they make
        // 5.31.
        QCOMPARE(lines.at(0).field(QStringLiteral("Total_Linha")), QStringLiteral("5.31"));
        // The base of 16.665 lies exactly between two cents and is expected to go up to 16.67.
        QCOMPARE(lines.at(1).field(QStringLiteral("Valor_Total")), QStringLiteral("16.67"));
        // The line total adds the rounded parts: 16.67 plus 1.00 of tax (0.9999 rounded) is 17.67.
        // Rounding the exact sum, 17.6649, would give 17.66, so the order of rounding and adding
        // matters here.
        QCOMPARE(lines.at(1).field(QStringLiteral("Total_Linha")), QStringLiteral("17.67"));
        const SoapNode read = reopened.rows(QStringLiteral("Document.Read"), number).value(0);
        // The three document totals add the lines' rounded cents: 5.31 + 17.67 = 22.98 in all,
        // 4.32 + 16.67 = 20.99 before tax and 0.99 + 1.00 = 1.99 of tax. The last two add up to
        // the first, with no stray cent.
        QCOMPARE(read.field(QStringLiteral("Valor_Total")), QStringLiteral("22.98"));
        QCOMPARE(read.field(QStringLiteral("Valor_Debito")), QStringLiteral("20.99"));
        QCOMPARE(read.field(QStringLiteral("Valor_Impostos")), QStringLiteral("1.99"));
        // Lines live in their table, not again among the header's kept values.
        QVERIFY(!read.has(QStringLiteral("Referencia_1")));
        // The number of lines still reads from the header, unlike the fields of the lines
        // themselves.
        QCOMPARE(read.field(QStringLiteral("Total_Linhas")), QStringLiteral("2"));

        // A save without lines empties them, and the totals with them.
        reopened.rows(QStringLiteral("Document.Update"), number, {{QStringLiteral("Total_Linhas"), QStringLiteral("0")}});
        // With Total_Linhas at 0 the save removes both lines. This differs from leaving fields
        // out, which keeps their values.
        QVERIFY(reopened.rows(QStringLiteral("Document.Line.Query"), number).isEmpty());
        QCOMPARE(reopened.rows(QStringLiteral("Document.Read"), number).value(0).field(QStringLiteral("Valor_Total")),
                 QStringLiteral("0.00"));
    }

    // The first code follows the highest seeded customer and the second follows the one just
    // created, so the highest code is looked up anew for each customer. Both calls send the same
    // name and tax id, and both must succeed: a repeated customer is a new record.
    void newCustomerCodesFollowTheHighest()
    {
        SampleOfficeClient office(fresh());
        QCOMPARE(write(office, Record::customer), QStringLiteral("C0301"));
        QCOMPARE(write(office, Record::customer), QStringLiteral("C0302"));
    }

    void newSupplierCodesFollowTheHighestSupplier_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("supplier") << "S" << "F0004" << "F0005";
        // The type is accepted in either case; a lower-case "s" must still lead to a supplier code
        // and not fall back to the customer numbering.
        QTest::newRow("supplier in lower case") << "s" << "F0004" << "F0005";
        QTest::newRow("customer") << "C" << "C0301" << "C0302";
    }

    // Suppliers and customers are numbered apart, each with its own letter. If the supplier code
    // were taken from the highest code of all entities, it would not come out as F0004.
    void newSupplierCodesFollowTheHighestSupplier()
    {
        QFETCH(QString, type);
        QFETCH(QString, first);
        QFETCH(QString, second);
        SampleOfficeClient office(fresh());
        // Each call creates another entity with the same name, differing only in the code it
        // receives, so calling it twice shows the numbering move on by one.
        const auto create = [&office, &type] {
            return replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Entity.Create"), QStringLiteral("0"),
                                         QStringLiteral("<EntidadeFicha><Nome>Adega Nova</Nome><Tipo_Entidade>%1</Tipo_Entidade>"
                                                        "</EntidadeFicha>")
                                             .arg(type)))
                .value(0)
                .field(QStringLiteral("Entidade"));
        };
        // The order matters: the second code is right only because the first entity is already
        // stored.
        QCOMPARE(create(), first);
        QCOMPARE(create(), second);
    }

    void refusedWriteIsAnErrorRowAndWritesNothing_data()
    {
        // An empty target means that no stored document is named: the action is a create, or an
        // update aimed at a document that does not exist.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target"); // which document the query names, as an SQL condition
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("code");
        // Shared by the updates that must fail because of a field. The document itself is open, so
        // its being closed cannot be the reason for the refusal.
        const QString open = QStringLiteral("closed = 0 AND entity = 'C0001'");
        QTest::newRow("create without a type") << "Document.Create" << "" << "<Entidade>C0001</Entidade>"
                                               << "Erro_Documento";
        QTest::newRow("create in a series that does not exist") << "Document.Create" << ""
                                                                << "<Tipo>FT</Tipo><Serie>ZZ</Serie>" << "Erro_Serie";
        QTest::newRow("create with an unreadable general discount")
            << "Document.Create" << "" << "<Tipo>FT</Tipo><Desconto_Geral1>doze</Desconto_Geral1>" << "Erro_Desconto";
        QTest::newRow("create for an unknown customer") << "Document.Create" << ""
                                                        << "<Tipo>FT</Tipo><Entidade>C9999</Entidade>"
                                                        << "Erro_Documento";
        // The condition leaves out annulled documents so that this row tests closing alone;
        // annulled ones have the next row, and both give the same code.
        QTest::newRow("update of a closed document") << "Document.Update" << "closed = 1 AND annulled = 0 AND entity = 'C0001'"
                                                     << "<Observacoes>x</Observacoes>" << "Erro_Documento_Fechado";
        QTest::newRow("update of an annulled document") << "Document.Update" << "annulled = 1 AND entity = 'C0001'"
                                                        << "<Observacoes>x</Observacoes>" << "Erro_Documento_Fechado";
        QTest::newRow("update with a date that is none") << "Document.Update" << open << "<Data>31-02-2026</Data>"
                                                         << "Erro_Documento";
        QTest::newRow("update of a document that does not exist") << "Document.Update" << ""
                                                                  << "<Observacoes>x</Observacoes>" << "Erro_Documento";
        // A quantity written as a word refuses the whole save; it is not taken as zero, and the
        // stored lines stay.
        QTest::newRow("update with a line quantity that does not read")
            << "Document.Update" << open
            << "<Total_Linhas>1</Total_Linhas><Referencia_1>X</Referencia_1><Quantidade_1>dois</Quantidade_1>"
            << "Erro_Documento";
        QTest::newRow("update with a line VAT code that does not exist")
            << "Document.Update" << open << "<Total_Linhas>1</Total_Linhas><Quantidade_1>1</Quantidade_1><IVA_1>XYZ</IVA_1>"
            << "Erro_Documento";
        // The tax id here is a single digit, yet the expected code is the one for the missing
        // name.
        QTest::newRow("customer without a name") << "Entity.Create" << ""
                                                 << "<EntidadeFicha><Contribuinte>1</Contribuinte></EntidadeFicha>"
                                                 << "Erro_Entidade";
        // The Portuguese tax number ends in a modulo 11 check digit. For 12345678 the weights 9
        // down to 2 give 156, which leaves 2, so the last digit has to be 11 - 2 = 9 and the 0
        // here is wrong. The number used in write(), 256789010, passes: its sum of 220 leaves 0,
        // which calls for a final 0.
        QTest::newRow("tax id failing its check digit")
            << "Entity.Create" << "" << "<EntidadeFicha><Nome>F</Nome><Contribuinte>123456780</Contribuinte></EntidadeFicha>"
            << "Erro_Valor";
        QTest::newRow("discount over a hundred")
            << "Entity.Create" << "" << "<EntidadeFicha><Nome>F</Nome><Desconto1>150</Desconto1></EntidadeFicha>"
            << "Erro_Valor";
        QTest::newRow("credit limit in letters")
            << "Entity.Create" << "" << "<EntidadeFicha><Nome>F</Nome><Limite_Credito>abc</Limite_Credito></EntidadeFicha>"
            << "Erro_Valor";
    }

    // Sends one write that must be refused and compares the stored state before and after it. The
    // fields go as raw XML, since some rows nest them inside EntidadeFicha.
    void refusedWriteIsAnErrorRowAndWritesNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(QString, fields);
        QFETCH(QString, code);
        SampleOfficeClient office(fresh());
        const QString number = target.isEmpty() ? QString() : documentWhere(office, target).first;
        // Taken after the lookup and just before the write. The text holds the counts of documents
        // and entities, the sum of the next numbers of all series and the details of the documents
        // of C0001 and C0002, so a used-up number or a half-made save changes it even when no
        // record was added.
        const QString before = office.scalar(storedState);
        const QList<SoapNode> rows = replyRows(office.send(QStringLiteral("JQ"), action, number.isEmpty() ? QStringLiteral("0") : number, fields));
        // A refusal is an ordinary reply with exactly one row: Erro is 1, the code names the
        // reason and the text explains it. The wording is left free; it only has to be there.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().field(QStringLiteral("Erro")), QStringLiteral("1"));
        QCOMPARE(rows.first().field(QStringLiteral("Codigo_Erro")), code);
        QVERIFY(!rows.first().field(QStringLiteral("Erro_Texto")).isEmpty());
        QCOMPARE(office.scalar(storedState), before);
    }

    void documentDelete_data()
    {
        QTest::addColumn<QString>("target"); // SQL condition on the document, empty: one that does not exist
        QTest::addColumn<QString>("stamp");  // "stored", "stale" or "none"
        QTest::addColumn<QString>("code");   // empty: confirmed
        // Used for the deletes that should succeed and for the stale one, so that the stamp is the
        // only thing that differs between them.
        const QString openWithoutLines = QStringLiteral("closed = 0 AND line_count = 0");
        QTest::newRow("confirmed with its stamp") << openWithoutLines << "stored" << "";
        QTest::newRow("confirmed without a stamp") << openWithoutLines << "none" << "";
        QTest::newRow("not found") << "" << "none" << "DOCUMENT_DELETE_NOT_FOUND";
        // Closed, annulled and point of sale documents share one error code. This condition
        // excludes the other two kinds, so the refusal can only come from the document being
        // closed.
        QTest::newRow("closed") << "closed = 1 AND annulled = 0 AND pos_document IS NULL" << "stored"
                                << "DOCUMENT_DELETE_CLOSED";
        QTest::newRow("annulled") << "annulled = 1" << "stored" << "DOCUMENT_DELETE_CLOSED";
        QTest::newRow("issued at the point of sale") << "pos_document IS NOT NULL" << "stored" << "DOCUMENT_DELETE_CLOSED";
        QTest::newRow("a draft with lines") << "closed = 0 AND annulled = 0 AND line_count > 0" << "stored" << "";
        QTest::newRow("changed since it was read") << openWithoutLines << "stale" << "DOCUMENT_DELETE_CHANGED";
    }

    void documentDelete()
    {
        QFETCH(QString, target);
        QFETCH(QString, stamp);
        QFETCH(QString, code);
        SampleOfficeClient office(fresh());
        // With no target the number is a made-up id that the seed is expected not to contain, and
        // there is no stamp to go with it.
        const auto [number, stored] = target.isEmpty() ? std::pair<QString, QString>{QStringLiteral("987654321"), QString()}
                                                        : documentWhere(office, target);
        QVERIFY(!number.isEmpty());
        SampleFieldList fields{{QStringLiteral("Documento"), number}};
        // A stamp of "none" adds no field at all. The delete then goes through without comparing
        // stamps, so the check for changes applies only when the caller sends one.
        if (stamp == u"stored") {
            fields.append({QStringLiteral("Data_Alteracao"), stored});
        } else if (stamp == u"stale") {
            // A fixed old stamp that does not match the stored one, as if the document had been
            // changed after the caller read it.
            fields.append({QStringLiteral("Data_Alteracao"), QStringLiteral("2020-01-01 10:00:00")});
        }
        const QString before = office.scalar(storedState);
        const QList<SoapNode> rows = office.rows(QStringLiteral("Document.Delete"), number, fields);
        QCOMPARE(rows.size(), 1);
        if (code.isEmpty()) {
            // A confirmed delete names the document it removed, after which reading it gives no
            // rows.
            QCOMPARE(rows.first().field(QStringLiteral("Documento")), number);
            QCOMPARE(rows.first().field(QStringLiteral("Eliminado")), QStringLiteral("1"));
            QVERIFY(office.rows(QStringLiteral("Document.Read"), number).isEmpty());
            // The lines must go with their document. This says something for the draft with lines;
            // the other confirmed rows have none to begin with.
            QCOMPARE(office.scalar(QStringLiteral("SELECT COUNT(*) FROM office_document_lines WHERE document = ") + number),
                     QStringLiteral("0"));
            // The checks below are for refusals and expect an unchanged state, which a successful
            // delete has just altered.
            return;
        }
        QCOMPARE(rows.first().field(QStringLiteral("Codigo_Erro")), code);
        QVERIFY(!rows.first().field(QStringLiteral("Erro_Texto")).isEmpty());
        QCOMPARE(office.scalar(storedState), before);
        // After a refusal the document must still be readable. The row without a target has no
        // document to read.
        if (!target.isEmpty()) {
            QCOMPARE(office.rows(QStringLiteral("Document.Read"), number).value(0).field(QStringLiteral("Documento")), number);
        }
    }

    // A draft can be deleted whatever it holds, lines included, unless money was recorded on it
    // and not given back. A draft takes its number in the series only when it is closed, so
    // deleting drafts in any order leaves the series without a gap.
    void aDraftGoesWithItsLinesAndIsNumberedWhenClosed()
    {
        // The steps below depend on each other: each expected number counts on from `next` by the
        // documents closed so far, so moving a close or a delete changes what follows.
        SampleOfficeClient office(fresh());
        const auto create = [&office] {
            return office
                .rows(QStringLiteral("Document.Create"), {},
                      {{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                       {QStringLiteral("Serie"), QStringLiteral("A")},
                       {QStringLiteral("Entidade"), QStringLiteral("C0002")}})
                .value(0);
        };
        // Gives the error code of the added line, so an empty string means that it was accepted.
        const auto addLine = [&office](const QString &document) {
            return office
                .rows(QStringLiteral("Document.Line.Create"), document,
                      {{QStringLiteral("Documento"), document},
                       {QStringLiteral("Referencia"), QStringLiteral("CAF001")},
                       {QStringLiteral("Quantidade"), QStringLiteral("2")},
                       {QStringLiteral("Preco"), QStringLiteral("0.80")},
                       {QStringLiteral("IVA"), QStringLiteral("INT")}})
                .value(0)
                .field(QStringLiteral("Codigo_Erro"));
        };
        // Turns the reply into one word, either "deleted" or the code of the refusal, so that a
        // failed comparison shows the reason.
        const auto remove = [&office](const QString &document) {
            const SoapNode row =
                office.rows(QStringLiteral("Document.Delete"), document, {{QStringLiteral("Documento"), document}}).value(0);
            return row.field(QStringLiteral("Eliminado")) == u"1" ? QStringLiteral("deleted") : row.field(QStringLiteral("Codigo_Erro"));
        };
        // Reads the document again after closing it, since the visible number changes from the
        // draft's name to the real one at that moment. A refused close would leave the draft's
        // name and fail the comparison.
        const auto close = [&office](const QString &document) {
            office.rows(QStringLiteral("Document.Close"), document, {{QStringLiteral("Documento"), document}});
            return office.rows(QStringLiteral("Document.Read"), document).value(0).field(QStringLiteral("Numero_Visivel"));
        };
        const QString nextNumber =
            QStringLiteral("SELECT next_number FROM series WHERE company = 'x' AND document_type = 'FT' AND series = 'A'");
        // Kept from before any draft exists; the later expectations are offsets from it, so the
        // test does not depend on how many documents the seed made.
        const int next = office.scalar(nextNumber).toInt();

        const SoapNode first = create();
        const SoapNode second = create();
        const SoapNode third = create();
        const QString firstNumber = first.field(QStringLiteral("Documento"));
        const QString secondNumber = second.field(QStringLiteral("Documento"));
        const QString thirdNumber = third.field(QStringLiteral("Documento"));
        QVERIFY(!firstNumber.isEmpty() && !secondNumber.isEmpty() && !thirdNumber.isEmpty());
        // Until it is closed a draft is named by its own id, which no other deletion changes.
        QCOMPARE(second.field(QStringLiteral("Numero_Visivel")), QStringLiteral("FT A (rascunho %1)").arg(secondNumber));
        // Three drafts exist by now and the series has not moved.
        QCOMPARE(office.scalar(nextNumber).toInt(), next);
        QCOMPARE(addLine(firstNumber), QString());
        // The count kept on the document follows the line just added to the lines table.
        QCOMPARE(office.scalar(QStringLiteral("SELECT line_count FROM office_documents WHERE id = ") + firstNumber), QStringLiteral("1"));

        // The oldest and the newest go, in that order; the one between is closed after them.
        QCOMPARE(remove(firstNumber), QStringLiteral("deleted"));
        // Checked in the table itself, since the document can no longer be asked for its lines.
        QCOMPARE(office.scalar(QStringLiteral("SELECT COUNT(*) FROM office_document_lines WHERE document = ") + firstNumber),
                 QStringLiteral("0"));
        QCOMPARE(remove(thirdNumber), QStringLiteral("deleted"));
        QCOMPARE(addLine(secondNumber), QString());
        // If `next` were 10, this document would become FT A/10 although it was the second of
        // three drafts: the deleted ones took no number with them.
        QCOMPARE(close(secondNumber), QStringLiteral("FT A/%1").arg(next));
        const SoapNode later = create();
        QCOMPARE(addLine(later.field(QStringLiteral("Documento"))), QString());
        // The next one closed gets the number right after, 11 in the same example, and the series
        // then stands at 12.
        QCOMPARE(close(later.field(QStringLiteral("Documento"))), QStringLiteral("FT A/%1").arg(next + 1));
        QCOMPARE(office.scalar(nextNumber).toInt(), next + 2);

        // A draft numbered when it was made (by an older version) and the newest of its series
        // gives its number back.
        const SoapNode numbered = create();
        const QString numberedId = numbered.field(QStringLiteral("Documento"));
        // Both updates are needed to imitate such a draft: it holds next + 2, and the series
        // already points past it at next + 3. Only then is it the newest of its series, whose
        // number can be given back.
        office.scalar(QStringLiteral("UPDATE office_documents SET number = %1 WHERE id = %2").arg(next + 2).arg(numberedId));
        office.scalar(QStringLiteral("UPDATE series SET next_number = %1 WHERE company = 'x' AND document_type = 'FT' "
                                     "AND series = 'A'")
                          .arg(next + 3));
        QCOMPARE(remove(numberedId), QStringLiteral("deleted"));
        // The series steps back by one, so the next document to be closed takes the freed number
        // and no gap is left.
        QCOMPARE(office.scalar(nextNumber).toInt(), next + 2);

        const SoapNode replacement = create();
        const QString replacementNumber = replacement.field(QStringLiteral("Documento"));
        // Money recorded on a draft holds it until it is given back.
        QCOMPARE(addLine(replacementNumber), QString());
        // Records a payment on the draft and gives its Gravado field, which is 1 when it was
        // saved. A negative amount gives money back.
        const auto pay = [&office, &replacementNumber](const QString &amount) {
            return office
                .rows(QStringLiteral("Document.Payment.Save"), replacementNumber,
                      {{QStringLiteral("Documento"), replacementNumber},
                       {QStringLiteral("Pagamento_Data"), QDate::currentDate().toString(Qt::ISODate)},
                       {QStringLiteral("Pagamento_Forma"), QStringLiteral("NU")},
                       {QStringLiteral("Pagamento_Valor"), amount}})
                .value(0)
                .field(QStringLiteral("Gravado"));
        };
        QCOMPARE(pay(QStringLiteral("1.00")), QStringLiteral("1"));
        QCOMPARE(remove(replacementNumber), QStringLiteral("DOCUMENT_DELETE_HAS_PAYMENTS"));
        // The refused delete must leave the document in place, or the payment would belong to
        // nothing.
        QCOMPARE(office.scalar(QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE id = ") + replacementNumber),
                 QStringLiteral("1"));
        // The two payments now add up to zero. It is the balance that holds a draft, not the
        // existence of payment rows, so the delete is allowed.
        QCOMPARE(pay(QStringLiteral("-1.00")), QStringLiteral("1"));
        QCOMPARE(remove(replacementNumber), QStringLiteral("deleted"));
        // Both rows, the payment and its return, are removed along with the document.
        QCOMPARE(office.scalar(QStringLiteral("SELECT COUNT(*) FROM office_document_payments WHERE document = ") + replacementNumber),
                 QStringLiteral("0"));
    }

    // Sends the same delete twice with the same key, "del-1". The second must be answered from the
    // stored reply: run again, it would find no document and report an error to a caller whose
    // delete had in fact worked.
    void repeatedDeleteGetsTheStoredReply()
    {
        SampleOfficeClient office(fresh());
        const QString number = documentWhere(office, QStringLiteral("closed = 0 AND line_count = 0")).first;
        const QString fields = SampleOfficeClient::fieldsXml({{QStringLiteral("Documento"), number}});
        const SoapReply first = office.send(QStringLiteral("JQ"), QStringLiteral("Document.Delete"), number, fields, 0,
                                            QStringLiteral("del-1"));
        const SoapReply repeat = office.send(QStringLiteral("JQ"), QStringLiteral("Document.Delete"), number, fields, 0,
                                             QStringLiteral("del-1"));
        QCOMPARE(replyRows(first).value(0).field(QStringLiteral("Eliminado")), QStringLiteral("1"));
        // The whole body is compared, so the repeat has to be the same text and not just another
        // confirmation.
        QCOMPARE(repeat.body, first.body);
        // A new request for the same document finds it gone.
        QCOMPARE(office.rows(QStringLiteral("Document.Delete"), number, {{QStringLiteral("Documento"), number}})
                     .value(0)
                     .field(QStringLiteral("Codigo_Erro")),
                 QStringLiteral("DOCUMENT_DELETE_NOT_FOUND"));
    }

    // As a real series: the numbers of the seeded documents follow their dates, run from 1 with
    // no gap, and the series goes on after the last.
    void seededSeriesAreNumberedInDateOrderWithoutGaps()
    {
        // LAG puts the date of the preceding number beside each document, within its own company,
        // side, type and series. The first of each group has NULL there, and comparing with NULL
        // is not true, so it is never counted.
        SampleOfficeClient office(fresh());
        // Dates never go back from one number to the next of its series (a pairwise join of
        // every document would say the same, in minutes).
        QCOMPARE(office.scalar(QStringLiteral(
                     "SELECT COUNT(*) FROM (SELECT issued_on, LAG(issued_on) OVER (PARTITION BY company, side, "
                     "document_type, series ORDER BY number) AS before FROM office_documents "
                     "WHERE series IN ('E', 'S', 'F') AND number > 0) WHERE before > issued_on")),
                 QStringLiteral("0"));
        // When the numbers are positive and do not repeat, the highest equals the count only if
        // they run from 1 without a gap: 1, 2, 4 has a highest of 4 but a count of 3.
        QCOMPARE(office.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT MAX(number) AS highest, COUNT(*) AS made "
                                              "FROM office_documents WHERE series IN ('E', 'S') AND number > 0 "
                                              "GROUP BY company, side, document_type, series) WHERE highest <> made")),
                 QStringLiteral("0"));
        // The next number of each E series must be one more than its highest document. A series
        // without documents gives NULL here and is not counted.
        QCOMPARE(office.scalar(QStringLiteral("SELECT COUNT(*) FROM series s WHERE s.series = 'E' AND s.next_number <> "
                                              "(SELECT MAX(d.number) + 1 FROM office_documents d WHERE d.company = s.company "
                                              "AND d.side = 'C' AND d.document_type = s.document_type AND d.series = 'E')")),
                 QStringLiteral("0"));
        // Without any E series the check above would count zero and pass on nothing, so their
        // existence is confirmed.
        QVERIFY(office.scalar(QStringLiteral("SELECT COUNT(*) FROM series WHERE series = 'E'")).toInt() > 0);
    }

    // Compares two seedings, one for today and one for 40 days later. They must hold the same
    // documents in the same order, with every date moved by exactly those 40 days.
    void sampleDatesMoveWithTheCreationDay()
    {
        SampleOfficeClient office(fresh());
        QSqlDatabase db = office.backend().database();
        const QDate created = OfficeDocumentRows::createdOn(db);
        QCOMPARE(created, QDate::currentDate());
        // Each document becomes one text, with what must stay the same before the '@' and its
        // three dates after it. julianday() turns the dates into plain numbers of days, which
        // shifted() can add to. Documents from the point of sale are left out, as they are not
        // seeded again below.
        const QString seeded = QStringLiteral(
            "SELECT group_concat(company || side || document_type || series || number || entity || total_cents || closed "
            "|| annulled || settled || line_count || '@' || julianday(issued_on) || '/' || julianday(due_on) || '/' "
            "|| julianday(changed_at), ';') FROM (SELECT * FROM office_documents WHERE pos_document IS NULL ORDER BY id)");
        const QString first = office.scalar(seeded);
        // There is one separator fewer than there are documents, so this asks for at least 24801
        // of them. It keeps the later comparison from passing on two empty or very short texts.
        QVERIFY(first.count(QLatin1Char(';')) >= 2 * 12400);
        QCOMPARE(recentDocumentsMissing(office, created), QStringList());

        // Removes the same set of documents that the query above describes; those from the point
        // of sale stay.
        runSql(db, QStringLiteral("DELETE FROM office_documents WHERE pos_document IS NULL"));
        // All four seeders are given the same day. One left on the old day would produce dates
        // that do not fit the others.
        OfficeDocumentRows::seedDocuments(db, created.addDays(40));
        OfficeDocumentLines::seed(db, created.addDays(40));
        OfficeDocumentRows::seedSupplierPurchases(db, created.addDays(40));
        DebtSampleData::seed(db, created.addDays(40));
        // The new text also goes through shifted(), with 0 days, so that both sides are written
        // with the same six decimals. Compared directly, equal dates could still differ as text.
        QCOMPARE(shifted(office.scalar(seeded), 0), shifted(first, 40));
        QCOMPARE(recentDocumentsMissing(office, created.addDays(40)), QStringList());
    }

private:
    // The seed's texts with every julian day moved by `days`.
    static QString shifted(const QString &text, int days)
    {
        // Relies on ';', '@' and '/' being used only as the separators that the query puts in.
        QStringList documents = text.split(QLatin1Char(';'));
        for (QString &document : documents) {
            QStringList dates = document.section(QLatin1Char('@'), 1).split(QLatin1Char('/'));
            for (QString &day : dates) {
                // Six decimals of a day are under a tenth of a second, fine enough for the change
                // stamps and coarse enough to hide rounding in the last binary digits. A day of
                // 2460000.5 moved by 40 becomes 2460040.500000.
                day = QString::number(day.toDouble() + days, 'f', 6);
            }
            document = document.section(QLatin1Char('@'), 0, 0) + QLatin1Char('@') + dates.join(QLatin1Char('/'));
        }
        return documents.join(QLatin1Char(';'));
    }

    // The full customers (per company) without documents in the 90 days up to `day`.
    static QStringList recentDocumentsMissing(const SampleOfficeClient &office, const QDate &day)
    {
        // Gives names instead of a count, so that a failed comparison with the empty list shows
        // which customers fell short, for example LOJA2/C0003.
        QStringList missing;
        for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
            for (int c = 1; c <= 5; ++c) {
                // Pads the number to four digits, so 1 becomes C0001, the form in which the codes
                // are stored.
                const QString entity = QStringLiteral("C%1").arg(c, 4, 10, QLatin1Char('0'));
                // The window leaves out its first day and includes the last, which makes exactly
                // 90 days. ISO dates sort as text in date order, so plain string comparison works.
                const QString sql = QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = '%1' AND "
                                                   "entity = '%2' AND issued_on > '%3' AND issued_on <= '%4'")
                                        .arg(company, entity, day.addDays(-90).toString(Qt::ISODate),
                                             day.toString(Qt::ISODate));
                // The bar is three documents within the window; a customer with one or two is
                // reported as well.
                if (office.scalar(sql).toInt() < 3) {
                    missing.append(company + QLatin1Char('/') + entity);
                }
            }
        }
        return missing;
    }
};

// Supplies main() and runs the private slots as tests. The include after it is needed because the
// Q_OBJECT class is defined in this source file, so its generated code has to be compiled here,
// after the class.
QTEST_MAIN(TestSampleOfficeRecords)
#include "tst_sample_office_records.moc"
