// The office records of the sample back end: customers, categories, articles and documents
// as stored state, written through their actions and read back by their lists and reads.
#include "models/quenzor_session.h"
#include "services/quenzor_exception.h"
#include "services/quenzor_service.h"

#include "await_task.h"
#include "fake_backend.h"
#include "handlers/debt_sample_data.h"
#include "handlers/office_document_lines.h"
#include "handlers/office_document_rows.h"
#include "sample_backend.h"

#include "soap_test_rows.h"

#include <QDate>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
// A reply's whole text, its children's included: the point of sale's rows sit below the job.
QString allText(const SoapNode &node)
{
    QString text = node.text;
    for (const SoapNode &child : node.children) {
        text += allText(child);
    }
    return text;
}

using OfficeFieldList = QList<std::pair<QString, QString>>;

QString fieldsXml(const OfficeFieldList &fields)
{
    QString out;
    for (const auto &[name, value] : fields) {
        out += QLatin1Char('<') + name + QLatin1Char('>') + QString::fromUtf8(SoapReply::escape(value)) + QStringLiteral("</")
            + name + QLatin1Char('>');
    }
    return out;
}

// The sample back end on a file of its own, spoken to with raw requests.
class Office
{
public:
    explicit Office(const QString &path, bool reset = false)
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

    // One request; `fields` is the XML after Page, `comId` empty for a fresh one.
    SoapReply send(const QString &operation, const QString &action, const QString &query, const QString &fields = {},
                   int page = 0, const QString &comId = {})
    {
        const QString id = comId.isEmpty() ? QStringLiteral("t-%1").arg(++m_comIds) : comId;
        const QString xml = QLatin1Char('<') + operation + QStringLiteral("><Session>") + m_session
            + QStringLiteral("</Session><job><xml xmlns=\"\" ComId=\"") + id + QStringLiteral("\"><Action>") + action
            + QStringLiteral("</Action><Version>1.0</Version><Query>") + QString::fromUtf8(SoapReply::escape(query))
            + QStringLiteral("</Query><Page>") + QString::number(page) + QStringLiteral("</Page>") + fields
            + QStringLiteral("</xml></job></") + operation + QLatin1Char('>');
        return m_backend.handle(parsedRequest(SoapReply::envelope(xml.toUtf8())));
    }

    QList<SoapNode> rows(const QString &action, const QString &query, const OfficeFieldList &fields = {}, int page = 0)
    {
        return replyRows(send(QStringLiteral("JQ"), action, query, fieldsXml(fields), page));
    }

    // Every row of a list over all its pages.
    QList<SoapNode> all(const QString &action, const QString &query, const OfficeFieldList &fields = {})
    {
        QList<SoapNode> out;
        for (int page = 0;; ++page) {
            const QList<SoapNode> found = rows(action, query, fields, page);
            if (found.isEmpty()) {
                return out;
            }
            out += found;
        }
    }

    QString scalar(const QString &sql) const
    {
        QSqlQuery query(m_backend.database());
        return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }

    SampleBackend &backend() { return m_backend; }

private:
    SampleBackend m_backend;
    QString m_session;
    int m_comIds = 0;
};

bool listed(const QList<SoapNode> &rows, const QString &key, const QString &value)
{
    return std::any_of(rows.cbegin(), rows.cend(), [&](const SoapNode &row) { return row.field(key) == value; });
}

// What a refused write must leave as it was.
const QString storedState = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM office_documents) || '/' || (SELECT SUM(next_number) FROM series) || '/' || "
    "(SELECT COUNT(*) FROM entities) || '/' || (SELECT group_concat(id || changed_at || record || entity || total_cents) "
    "FROM office_documents WHERE company = 'x' AND entity IN ('C0001', 'C0002'))");

// The first document of "x" matching `where`: its number and change stamp.
std::pair<QString, QString> documentWhere(const Office &office, const QString &where)
{
    const QString sql = QStringLiteral("SELECT id || '|' || changed_at FROM office_documents WHERE company = 'x' AND ")
        + where + QStringLiteral(" ORDER BY id LIMIT 1");
    const QStringList parts = office.scalar(sql).split(QLatin1Char('|'));
    return {parts.value(0), parts.value(1)};
}

enum class Record { customer, document, updatedDocument };

// Writes one record through its action; its code.
QString write(Office &office, Record record)
{
    if (record == Record::customer) {
        return replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Entity.Create"), QStringLiteral("0"),
                                     QStringLiteral("<EntidadeFicha><Nome>Rita Lopes</Nome>"
                                                    "<Contribuinte>256789012</Contribuinte></EntidadeFicha>")))
            .value(0)
            .field(QStringLiteral("Entidade"));
    }
    const QString number = office
                               .rows(QStringLiteral("Document.Create"), {},
                                     {{QStringLiteral("Tipo"), QStringLiteral("FT")},
                                      {QStringLiteral("Entidade"), QStringLiteral("C0002")},
                                      {QStringLiteral("Data"), QDate::currentDate().toString(Qt::ISODate)},
                                      {QStringLiteral("Total"), QStringLiteral("12,30")},
                                      {QStringLiteral("Observacoes"), QStringLiteral("Entregar de manhã")}})
                               .value(0)
                               .field(QStringLiteral("Documento"));
    if (record == Record::updatedDocument) {
        // An empty field empties the stored value; one left out keeps it.
        office.rows(QStringLiteral("Document.Update"), number,
                    {{QStringLiteral("Observacoes"), QStringLiteral("Entregar à tarde")},
                     {QStringLiteral("Moeda"), QString()},
                     {QStringLiteral("Total"), QStringLiteral("20.00")}});
    }
    return number;
}
} // namespace


class TestSampleOfficeRecords : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    QString path() const { return m_folder.filePath(QStringLiteral("office.sqlite")); }
    QString seeded() const { return m_folder.filePath(QStringLiteral("seeded.sqlite")); }

    // A new sample database at path(): a copy of one seeded once, which is quicker than seeding.
    QString fresh() const
    {
        QFile::remove(path());
        if (!QFile::copy(seeded(), path())) {
            qFatal("cannot copy the seeded database");
        }
        return path();
    }

private Q_SLOTS:
    void initTestCase()
    {
        FakeBackend::trustTestCertificateAuthority();
        Office seed(seeded(), true);
    }

    void writtenRecordIsListedReadAndKept_data()
    {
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

    void writtenRecordIsListedReadAndKept()
    {
        QFETCH(Record, record);
        QFETCH(QString, listAction);
        QFETCH(QString, readAction);
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const OfficeFieldList listFields = record == Record::customer
            ? OfficeFieldList{}
            : OfficeFieldList{{QStringLiteral("Entidade"), QStringLiteral("C0002")}};
        const QString listQuery = record == Record::customer ? QStringLiteral("Rita") : QString();
        QString code;
        for (const bool reopened : {false, true}) {
            Office office(path(), !reopened);
            if (!reopened) {
                code = write(office, record);
                QVERIFY(!code.isEmpty());
            }
            QVERIFY2(listed(office.rows(listAction, listQuery, listFields), key, code), qPrintable(code));
            const SoapNode read = office.rows(readAction, code).value(0);
            QCOMPARE(read.field(key), code);
            QCOMPARE(read.field(field), expected);
            if (record == Record::updatedDocument) {
                QCOMPARE(read.field(QStringLiteral("Moeda")), QString());
                QCOMPARE(read.field(QStringLiteral("Valor_Total")), QStringLiteral("20.00"));
                QCOMPARE(read.field(QStringLiteral("Entidade")), QStringLiteral("C0002"));
            } else if (record == Record::document) {
                QCOMPARE(read.field(QStringLiteral("Valor_Total")), QStringLiteral("12.30"));
                QCOMPARE(read.field(QStringLiteral("Nome")), QStringLiteral("Bruno Costa Unipessoal Lda."));
                QCOMPARE(read.field(QStringLiteral("Fechado")), QStringLiteral("0"));
            }
        }
        Office reset(path(), true);
        QVERIFY(reset.rows(readAction, code).isEmpty());
    }

    // The lines of a save replace the stored ones; the totals are their sums in whole cents,
    // each tax taken on the line's unrounded base, whatever totals the save carried.
    void savedLinesReplaceTheStoredLines()
    {
        const QString number = [this] {
            Office office(fresh());
            return documentWhere(office, QStringLiteral("entity = 'C0001' AND closed = 0 AND line_count = 3")).first;
        }();
        QVERIFY(!number.isEmpty());
        {
            Office office(path());
            const OfficeFieldList save{{QStringLiteral("Total"), QStringLiteral("999")},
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
            QCOMPARE(office.rows(QStringLiteral("Document.Update"), number, save).value(0).field(QStringLiteral("Erro")),
                     QStringLiteral("0"));
        }
        Office reopened(path());
        const QList<SoapNode> lines = reopened.rows(QStringLiteral("Document.Line.Query"), number);
        QCOMPARE(lines.size(), 2);
        // 3 × 1.60 less 10 % = 4.32 + 0.9936 tax; 0.5 × 33.33 = 16.665 + 0.9999 tax.
        QCOMPARE(lines.at(0).field(QStringLiteral("Referencia")), QStringLiteral("BEB004"));
        QCOMPARE(lines.at(0).field(QStringLiteral("Total_Linha")), QStringLiteral("5.31"));
        QCOMPARE(lines.at(1).field(QStringLiteral("Valor_Total")), QStringLiteral("16.67"));
        QCOMPARE(lines.at(1).field(QStringLiteral("Total_Linha")), QStringLiteral("17.67"));
        const SoapNode read = reopened.rows(QStringLiteral("Document.Read"), number).value(0);
        QCOMPARE(read.field(QStringLiteral("Valor_Total")), QStringLiteral("22.98"));
        QCOMPARE(read.field(QStringLiteral("Valor_Debito")), QStringLiteral("20.99"));
        QCOMPARE(read.field(QStringLiteral("Valor_Impostos")), QStringLiteral("1.99"));
        // Lines live in their table, not again among the header's kept values.
        QVERIFY(!read.has(QStringLiteral("Referencia_1")));
        QCOMPARE(read.field(QStringLiteral("Total_Linhas")), QStringLiteral("2"));

        // A save without lines empties them, and the totals with them.
        reopened.rows(QStringLiteral("Document.Update"), number, {{QStringLiteral("Total_Linhas"), QStringLiteral("0")}});
        QVERIFY(reopened.rows(QStringLiteral("Document.Line.Query"), number).isEmpty());
        QCOMPARE(reopened.rows(QStringLiteral("Document.Read"), number).value(0).field(QStringLiteral("Valor_Total")),
                 QStringLiteral("0.00"));
    }

    void newCustomerCodesFollowTheHighest()
    {
        Office office(fresh());
        QCOMPARE(write(office, Record::customer), QStringLiteral("C0301"));
        QCOMPARE(write(office, Record::customer), QStringLiteral("C0302"));
    }

    void refusedWriteIsAnErrorRowAndWritesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target"); // which document the query names, as an SQL condition
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("code");
        const QString open = QStringLiteral("closed = 0 AND entity = 'C0001'");
        QTest::newRow("create without a type") << "Document.Create" << "" << "<Entidade>C0001</Entidade>"
                                               << "Erro_Documento";
        QTest::newRow("create in a series that does not exist") << "Document.Create" << ""
                                                                << "<Tipo>FT</Tipo><Serie>ZZ</Serie>" << "Erro_Serie";
        QTest::newRow("create with an unreadable total") << "Document.Create" << ""
                                                         << "<Tipo>FT</Tipo><Total>doze</Total>" << "Erro_Documento";
        QTest::newRow("create for an unknown customer") << "Document.Create" << ""
                                                        << "<Tipo>FT</Tipo><Entidade>C9999</Entidade>"
                                                        << "Erro_Documento";
        QTest::newRow("update of a closed document") << "Document.Update" << "closed = 1 AND annulled = 0 AND entity = 'C0001'"
                                                     << "<Observacoes>x</Observacoes>" << "Erro_Documento_Fechado";
        QTest::newRow("update of an annulled document") << "Document.Update" << "annulled = 1 AND entity = 'C0001'"
                                                        << "<Observacoes>x</Observacoes>" << "Erro_Documento_Fechado";
        QTest::newRow("update with a date that is none") << "Document.Update" << open << "<Data>31-02-2026</Data>"
                                                         << "Erro_Documento";
        QTest::newRow("update of a document that does not exist") << "Document.Update" << ""
                                                                  << "<Observacoes>x</Observacoes>" << "Erro_Documento";
        QTest::newRow("update with a line quantity that does not read")
            << "Document.Update" << open
            << "<Total_Linhas>1</Total_Linhas><Referencia_1>X</Referencia_1><Quantidade_1>dois</Quantidade_1>"
            << "Erro_Documento";
        QTest::newRow("update with a line VAT code that does not exist")
            << "Document.Update" << open << "<Total_Linhas>1</Total_Linhas><Quantidade_1>1</Quantidade_1><IVA_1>XYZ</IVA_1>"
            << "Erro_Documento";
        QTest::newRow("customer without a name") << "Entity.Create" << ""
                                                 << "<EntidadeFicha><Contribuinte>1</Contribuinte></EntidadeFicha>"
                                                 << "Erro_Entidade";
    }

    void refusedWriteIsAnErrorRowAndWritesNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(QString, fields);
        QFETCH(QString, code);
        Office office(fresh());
        const QString number = target.isEmpty() ? QString() : documentWhere(office, target).first;
        const QString before = office.scalar(storedState);
        const QList<SoapNode> rows = replyRows(office.send(QStringLiteral("JQ"), action, number.isEmpty() ? QStringLiteral("0") : number, fields));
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
        const QString openWithoutLines = QStringLiteral("closed = 0 AND line_count = 0");
        QTest::newRow("confirmed with its stamp") << openWithoutLines << "stored" << "";
        QTest::newRow("confirmed without a stamp") << openWithoutLines << "none" << "";
        QTest::newRow("not found") << "" << "none" << "DOCUMENT_DELETE_NOT_FOUND";
        QTest::newRow("closed") << "closed = 1 AND annulled = 0 AND line_count = 0" << "stored" << "DOCUMENT_DELETE_CLOSED";
        QTest::newRow("annulled") << "annulled = 1" << "stored" << "DOCUMENT_DELETE_CLOSED";
        QTest::newRow("issued at the point of sale") << "pos_document IS NOT NULL" << "stored" << "DOCUMENT_DELETE_CLOSED";
        QTest::newRow("with lines") << "closed = 0 AND line_count > 0" << "stored" << "DOCUMENT_DELETE_HAS_LINES";
        QTest::newRow("changed since it was read") << openWithoutLines << "stale" << "DOCUMENT_DELETE_CHANGED";
    }

    void documentDelete()
    {
        QFETCH(QString, target);
        QFETCH(QString, stamp);
        QFETCH(QString, code);
        Office office(fresh());
        const auto [number, stored] = target.isEmpty() ? std::pair<QString, QString>{QStringLiteral("987654321"), QString()}
                                                        : documentWhere(office, target);
        QVERIFY(!number.isEmpty());
        OfficeFieldList fields{{QStringLiteral("Documento"), number}};
        if (stamp == u"stored") {
            fields.append({QStringLiteral("Data_Alteracao"), stored});
        } else if (stamp == u"stale") {
            fields.append({QStringLiteral("Data_Alteracao"), QStringLiteral("2020-01-01 10:00:00")});
        }
        const QString before = office.scalar(storedState);
        const QList<SoapNode> rows = office.rows(QStringLiteral("Document.Delete"), number, fields);
        QCOMPARE(rows.size(), 1);
        if (code.isEmpty()) {
            QCOMPARE(rows.first().field(QStringLiteral("Documento")), number);
            QCOMPARE(rows.first().field(QStringLiteral("Eliminado")), QStringLiteral("1"));
            QVERIFY(office.rows(QStringLiteral("Document.Read"), number).isEmpty());
            return;
        }
        QCOMPARE(rows.first().field(QStringLiteral("Codigo_Erro")), code);
        QVERIFY(!rows.first().field(QStringLiteral("Erro_Texto")).isEmpty());
        QCOMPARE(office.scalar(storedState), before);
        if (!target.isEmpty()) {
            QCOMPARE(office.rows(QStringLiteral("Document.Read"), number).value(0).field(QStringLiteral("Documento")), number);
        }
    }

    void repeatedDeleteGetsTheStoredReply()
    {
        Office office(fresh());
        const QString number = documentWhere(office, QStringLiteral("closed = 0 AND line_count = 0")).first;
        const QString fields = fieldsXml({{QStringLiteral("Documento"), number}});
        const SoapReply first = office.send(QStringLiteral("JQ"), QStringLiteral("Document.Delete"), number, fields, 0,
                                            QStringLiteral("del-1"));
        const SoapReply repeat = office.send(QStringLiteral("JQ"), QStringLiteral("Document.Delete"), number, fields, 0,
                                             QStringLiteral("del-1"));
        QCOMPARE(replyRows(first).value(0).field(QStringLiteral("Eliminado")), QStringLiteral("1"));
        QCOMPARE(repeat.body, first.body);
        // A new request for the same document finds it gone.
        QCOMPARE(office.rows(QStringLiteral("Document.Delete"), number, {{QStringLiteral("Documento"), number}})
                     .value(0)
                     .field(QStringLiteral("Codigo_Erro")),
                 QStringLiteral("DOCUMENT_DELETE_NOT_FOUND"));
    }

    void entityReadAnswersEveryListedCustomer()
    {
        Office office(fresh());
        const QList<SoapNode> listed = office.all(QStringLiteral("Entity.Query"), {}, {{QStringLiteral("Limite"), QStringLiteral("100")}});
        QCOMPARE(listed.value(0).field(QStringLiteral("Total")).toInt(), int(listed.size()));
        QVERIFY2(listed.size() >= 300, qPrintable(QString::number(listed.size())));
        QVERIFY(::listed(listed, QStringLiteral("Entidade"), QStringLiteral("C0300")));
        QVERIFY(::listed(listed, QStringLiteral("Entidade"), QStringLiteral("F0001")));
        for (const SoapNode &row : listed) {
            const QString code = row.field(QStringLiteral("Entidade"));
            QVERIFY(!row.field(QStringLiteral("Tipo_Entidade")).isEmpty());
            QVERIFY(!row.field(QStringLiteral("Pais")).isEmpty());
            const SoapNode read = office.rows(QStringLiteral("Entity.Read"), code).value(0);
            QVERIFY2(read.field(QStringLiteral("Entidade")) == code, qPrintable(code));
            QCOMPARE(read.field(QStringLiteral("Nome")), row.field(QStringLiteral("Nome")));
        }
        // The query looks at code, name and tax id alike.
        const QList<SoapNode> byTaxId = office.rows(QStringLiteral("Entity.Query"), QStringLiteral("503004006"));
        QCOMPARE(byTaxId.size(), 1);
        QCOMPARE(byTaxId.first().field(QStringLiteral("Entidade")), QStringLiteral("C0002"));
        QCOMPARE(office.rows(QStringLiteral("Entity.Query"), QStringLiteral("F000")).value(0).field(QStringLiteral("Tipo_Entidade")),
                 QStringLiteral("S"));
    }

    void catalogueIsThePointOfSalesArticles()
    {
        Office office(fresh());
        QHash<QString, QString> posPrices;
        const SoapReply posCatalog = office.send(QStringLiteral("Mob"), QStringLiteral("POS.Catalog"), {});
        // The point of sale's rows travel escaped inside the result.
        QList<SoapNode> posRows;
        collectRows(parsedRequest(SoapReply::envelope(allText(parsedRequest(posCatalog.body).job).toUtf8())).job, QStringLiteral("Table"), posRows);
        for (const SoapNode &row : posRows) {
            posPrices.insert(row.field(QStringLiteral("Referencia")), row.field(QStringLiteral("Preco_Venda")));
        }
        QVERIFY(posPrices.size() > 100);
        const QList<SoapNode> office20 = office.rows(QStringLiteral("Catalog.Query"), {});
        QCOMPARE(office20.size(), 20);
        const QList<SoapNode> catalogue = office.all(QStringLiteral("Catalog.Query"), {});
        QCOMPARE(catalogue.size(), posPrices.size() + 1);
        QCOMPARE(catalogue.first().field(QStringLiteral("Total")).toInt(), int(catalogue.size()));
        for (const SoapNode &row : catalogue) {
            const QString reference = row.field(QStringLiteral("Referencia"));
            if (row.field(QStringLiteral("Activo")) == u"0") {
                // Withdrawn from sale: the office lists it, the point of sale does not offer it.
                QVERIFY2(!posPrices.contains(reference), qPrintable(reference));
                continue;
            }
            QVERIFY2(posPrices.value(reference) == row.field(QStringLiteral("Preco_Venda")), qPrintable(reference));
        }
        const QList<SoapNode> wines = office.rows(QStringLiteral("Catalog.Query"), {}, {{QStringLiteral("Categoria"), QStringLiteral("VIN")}});
        QCOMPARE(wines.first().field(QStringLiteral("Total")), QStringLiteral("28"));
        QVERIFY(std::all_of(wines.cbegin(), wines.cend(),
                            [](const SoapNode &row) { return row.field(QStringLiteral("Categoria")) == u"VIN"; }));
        const QList<SoapNode> byBarcode = office.rows(QStringLiteral("Catalog.Query"), QStringLiteral("4006381333931"));
        QCOMPARE(byBarcode.size(), 1);
        QCOMPARE(byBarcode.first().field(QStringLiteral("Referencia")), QStringLiteral("DIV008"));
        const QList<SoapNode> one = office.rows(QStringLiteral("Catalog.Query"), {}, {{QStringLiteral("Referencia"), QStringLiteral("CAF001")}});
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().field(QStringLiteral("Preco_Venda")), QStringLiteral("0.80"));
    }

    void categoriesCarryParentsAndFlags()
    {
        Office office(fresh());
        const QList<SoapNode> categories = office.all(QStringLiteral("Category.Query"), {});
        QCOMPARE(categories.size(), 12);
        auto find = [&categories](const QString &code) {
            for (const SoapNode &row : categories) {
                if (row.field(QStringLiteral("Categoria")) == code) {
                    return row;
                }
            }
            return SoapNode{};
        };
        QCOMPARE(find(QStringLiteral("VIN")).field(QStringLiteral("Pai")), QStringLiteral("BEB"));
        QCOMPARE(find(QStringLiteral("GEL")).field(QStringLiteral("Pai")), QStringLiteral("SOB"));
        QCOMPARE(find(QStringLiteral("BEB")).field(QStringLiteral("Pai")), QString());
        QCOMPARE(find(QStringLiteral("NAT")).field(QStringLiteral("Activo")), QStringLiteral("0"));
        QCOMPARE(find(QStringLiteral("BEB")).field(QStringLiteral("Activo")), QStringLiteral("1"));
        QCOMPARE(find(QStringLiteral("BEB")).field(QStringLiteral("POS")), QStringLiteral("1"));
        const QList<SoapNode> limited = office.rows(QStringLiteral("Category.Query"), {}, {{QStringLiteral("Limite"), QStringLiteral("5")}});
        QCOMPARE(limited.size(), 5);
        QCOMPARE(limited.first().field(QStringLiteral("Total")), QStringLiteral("12"));
        QCOMPARE(limited.first().field(QStringLiteral("Categoria")), QStringLiteral("BEB"));

        const QString layout = allText(parsedRequest(office.send(QStringLiteral("Mob"), QStringLiteral("POS.XML"), {}).body).job);
        QVERIFY(layout.contains(QStringLiteral("Codigo=\"VIN\"")));
        QVERIFY(!layout.contains(QStringLiteral("Codigo=\"NAT\"")));
        QVERIFY(!layout.contains(QStringLiteral("DIV012")));
    }

    void pointOfSaleDocumentsAreOfficeDocuments()
    {
        Office office(fresh());
        const QList<SoapNode> found = office.rows(QStringLiteral("Document.Query"), QStringLiteral("FS 2025/11"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().field(QStringLiteral("Numero_Visivel")), QStringLiteral("FS 2025/11"));
        QCOMPARE(found.first().field(QStringLiteral("Fechado")), QStringLiteral("1"));
        // Dated three days before the database was created, the day the test made it.
        QCOMPARE(found.first().field(QStringLiteral("Data")),
                 QDate::currentDate().addDays(-3).toString(Qt::ISODate));
        QVERIFY(found.first().field(QStringLiteral("Documento")).toLongLong() > 0);
    }

    void documentPagesCountTheWholeList()
    {
        Office office(fresh());
        const OfficeFieldList c0007{{QStringLiteral("Entidade"), QStringLiteral("C0007")}};
        const QList<SoapNode> first = office.rows(QStringLiteral("Document.Query"), {}, c0007);
        QCOMPARE(first.size(), 50);
        QCOMPARE(first.first().field(QStringLiteral("Total")), QStringLiteral("12000"));
        const QList<SoapNode> last = office.rows(QStringLiteral("Document.Query"), {}, c0007, 239);
        QCOMPARE(last.size(), 50);
        QVERIFY(office.rows(QStringLiteral("Document.Query"), {}, c0007, 240).isEmpty());
        // Newest first, across pages.
        QVERIFY(first.last().field(QStringLiteral("Data")) >= last.first().field(QStringLiteral("Data")));
        QCOMPARE(office.rows(QStringLiteral("Supplier.Document.Query"), {}).value(0).field(QStringLiteral("Entidade")),
                 QStringLiteral("F0001"));
    }

    void theDocumentsModulesFiltersNarrowTheLists()
    {
        Office office(fresh());
        const auto codesOf = [](const QList<SoapNode> &rows, const QString &key) {
            QStringList codes;
            for (const SoapNode &row : rows) {
                codes.append(row.field(key));
            }
            return codes;
        };
        // Without the module's flags every type is answered, the table preview too.
        const QStringList every = codesOf(office.rows(QStringLiteral("Lookup.DocumentType"), {}), QStringLiteral("Tipo_Documento"));
        QVERIFY(every.contains(QStringLiteral("VM")) && every.contains(QStringLiteral("FT")));
        const OfficeFieldList flags{{QStringLiteral("Empresa"), QStringLiteral("x")},
                                    {QStringLiteral("Cliente"), QStringLiteral("1")},
                                    {QStringLiteral("Activo"), QStringLiteral("1")},
                                    {QStringLiteral("Recibo"), QStringLiteral("0")}};
        const QList<SoapNode> offered = office.rows(QStringLiteral("Lookup.DocumentType"), {}, flags);
        QCOMPARE(codesOf(offered, QStringLiteral("Tipo_Documento")).size(), every.size() - 1);
        QVERIFY(!listed(offered, QStringLiteral("Tipo_Documento"), QStringLiteral("VM")));
        for (const SoapNode &row : offered) {
            QCOMPARE(row.field(QStringLiteral("Cliente")), QStringLiteral("1"));
            QCOMPARE(row.field(QStringLiteral("Recibo")), QStringLiteral("0"));
            QCOMPARE(row.field(QStringLiteral("Empresa")), QStringLiteral("x"));
        }

        // Customers with open documents, by code: C0007 has only closed ones.
        const QList<SoapNode> open = office.rows(QStringLiteral("Document.OpenEntity.Query"), {});
        QCOMPARE(codesOf(open, QStringLiteral("Entidade")).mid(0, 5),
                 (QStringList{"C0001", "C0002", "C0003", "C0004", "C0005"}));
        QVERIFY(!listed(open, QStringLiteral("Entidade"), QStringLiteral("C0007")));
        QCOMPARE(codesOf(office.rows(QStringLiteral("Document.OpenEntity.Query"), QStringLiteral("ana mar")), QStringLiteral("Nome")),
                 QStringList{QStringLiteral("Ana Martins")});
        QVERIFY(office.rows(QStringLiteral("Document.OpenEntity.Query"), QStringLiteral("%_")).isEmpty());

        // The list by customer and type (any case); "<Todos>" is every customer.
        const OfficeFieldList invoices{{QStringLiteral("Entidade"), QStringLiteral("C0001")},
                                       {QStringLiteral("Tipo_Documento"), QStringLiteral("ft")}};
        const QList<SoapNode> c0001 = office.all(QStringLiteral("Document.Query"), {}, invoices);
        QVERIFY(c0001.size() > 10);
        const QStringList types = codesOf(c0001, QStringLiteral("Tipo_Documento"));
        QCOMPARE(QSet<QString>(types.cbegin(), types.cend()), QSet<QString>{QStringLiteral("FT")});
        const OfficeFieldList everyone{{QStringLiteral("Entidade"), QStringLiteral("<Todos>")}};
        QCOMPARE(office.rows(QStringLiteral("Document.Query"), {}, everyone).value(0).field(QStringLiteral("Total")),
                 office.rows(QStringLiteral("Document.Query"), {}).value(0).field(QStringLiteral("Total")));

        // The supplier side: three suppliers with open purchases, their types without receipts.
        QCOMPARE(codesOf(office.rows(QStringLiteral("Supplier.Document.OpenEntity.Query"), {}), QStringLiteral("Entidade")),
                 (QStringList{"F0001", "F0002", "F0003"}));
        const OfficeFieldList noReceipts{{QStringLiteral("Cliente"), QStringLiteral("1")}, {QStringLiteral("Recibo"), QStringLiteral("0")}};
        const QList<SoapNode> supplierTypes = office.rows(QStringLiteral("Supplier.Lookup.DocumentType"), {}, noReceipts);
        QCOMPARE(codesOf(supplierTypes, QStringLiteral("Tipo_Documento")), (QStringList{"FT", "NC", "GR"}));
        QCOMPARE(supplierTypes.constFirst().field(QStringLiteral("Cliente")), QString());
        const OfficeFieldList f0002{{QStringLiteral("Entidade"), QStringLiteral("F0002")}};
        const QList<SoapNode> purchases = office.all(QStringLiteral("Supplier.Document.Query"), {}, f0002);
        QCOMPARE(purchases.size(), 6);
        QCOMPARE(purchases.constFirst().field(QStringLiteral("Cliente")), QStringLiteral("Papelaria Central, Lda."));
    }

    void valueListsAnswerInTheOfficesRowForm_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("codeField");
        QTest::newRow("countries") << "Lookup.Country" << "" << "Pais";
        QTest::newRow("activities") << "Lookup.Activity" << "" << "Actividade";
        QTest::newRow("entity types") << "Lookup.EntityType" << "" << "Tipo_Entidade";
        QTest::newRow("price types") << "Lookup.PriceType" << "" << "Tipo_Preco";
        QTest::newRow("payment terms") << "Lookup.PaymentTerm" << "" << "Prazo_Pagamento";
        QTest::newRow("vat codes") << "Lookup.Vat" << "" << "Codigo_Iva_Empresa";
        QTest::newRow("entity zones") << "Lookup.EntityZone" << "" << "Zona";
        QTest::newRow("states of Portugal") << "Lookup.State" << "PT" << "Estado";
        QTest::newRow("cities of Lisbon") << "Lookup.City" << "PT|11" << "Municipio";
        QTest::newRow("series of invoices") << "Lookup.DocumentSeries" << "FT" << "Serie";
        QTest::newRow("warehouses") << "Lookup.Warehouse" << "" << "Codigo";
        QTest::newRow("sellers") << "Lookup.Seller" << "" << "Codigo";
    }

    void valueListsAnswerInTheOfficesRowForm()
    {
        QFETCH(QString, action);
        QFETCH(QString, query);
        QFETCH(QString, codeField);
        FakeBackend backend;
        backend.useSampleBackend();
        QNetworkAccessManager client;
        QuenzorService service(&client, backend.url());
        QuenzorSession session;
        session.sessionId = backend.sampleSession(QStringLiteral("x"));
        session.company = QStringLiteral("x");
        const auto reply = awaitTask(service.query(session, action, query));
        QVERIFY2(reply.ok(), reply.what().c_str());
        QVERIFY(!reply.value->isEmpty());
        for (const Row &row : *reply.value) {
            QVERIFY2(!row.value(codeField).trimmed().isEmpty(), qPrintable(action));
            if (action == u"Lookup.Seller") {
                QVERIFY(!row.value(QStringLiteral("Utilizador")).isEmpty());
                QVERIFY(!row.value(QStringLiteral("Nome")).isEmpty());
                QCOMPARE(row.value(QStringLiteral("Valor")),
                         row.value(QStringLiteral("Codigo")) + QLatin1Char('@') + row.value(QStringLiteral("Nome")));
            }
        }
    }

    void sampleDatesMoveWithTheCreationDay()
    {
        Office office(fresh());
        QSqlDatabase db = office.backend().database();
        const QDate created = OfficeDocumentRows::createdOn(db);
        QCOMPARE(created, QDate::currentDate());
        const QString seeded = QStringLiteral(
            "SELECT group_concat(company || side || document_type || series || number || entity || total_cents || closed "
            "|| annulled || settled || line_count || '@' || julianday(issued_on) || '/' || julianday(due_on) || '/' "
            "|| julianday(changed_at), ';') FROM (SELECT * FROM office_documents WHERE pos_document IS NULL ORDER BY id)");
        const QString first = office.scalar(seeded);
        QVERIFY(first.count(QLatin1Char(';')) >= 2 * 12400);
        QCOMPARE(recentDocumentsMissing(office, created), QStringList());

        runSql(db, QStringLiteral("DELETE FROM office_documents WHERE pos_document IS NULL"));
        OfficeDocumentRows::seedDocuments(db, created.addDays(40));
        OfficeDocumentLines::seed(db, created.addDays(40));
        OfficeDocumentRows::seedSupplierPurchases(db, created.addDays(40));
        DebtSampleData::seed(db, created.addDays(40));
        QCOMPARE(shifted(office.scalar(seeded), 0), shifted(first, 40));
        QCOMPARE(recentDocumentsMissing(office, created.addDays(40)), QStringList());
    }

private:
    // The seed's texts with every julian day moved by `days`.
    static QString shifted(const QString &text, int days)
    {
        QStringList documents = text.split(QLatin1Char(';'));
        for (QString &document : documents) {
            QStringList dates = document.section(QLatin1Char('@'), 1).split(QLatin1Char('/'));
            for (QString &day : dates) {
                day = QString::number(day.toDouble() + days, 'f', 6);
            }
            document = document.section(QLatin1Char('@'), 0, 0) + QLatin1Char('@') + dates.join(QLatin1Char('/'));
        }
        return documents.join(QLatin1Char(';'));
    }

    // The full customers (per company) without documents in the 90 days up to `day`.
    static QStringList recentDocumentsMissing(const Office &office, const QDate &day)
    {
        QStringList missing;
        for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
            for (int c = 1; c <= 5; ++c) {
                const QString entity = QStringLiteral("C%1").arg(c, 4, 10, QLatin1Char('0'));
                const QString sql = QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = '%1' AND "
                                                   "entity = '%2' AND issued_on > '%3' AND issued_on <= '%4'")
                                        .arg(company, entity, day.addDays(-90).toString(Qt::ISODate),
                                             day.toString(Qt::ISODate));
                if (office.scalar(sql).toInt() < 3) {
                    missing.append(company + QLatin1Char('/') + entity);
                }
            }
        }
        return missing;
    }
};

QTEST_MAIN(TestSampleOfficeRecords)
#include "tst_sample_office_records.moc"
