// The office's lists and reads of the sample back end: customers, articles, categories,
// documents and value lists as the stored state answers them.
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"

#include "await_task.h"
#include "fake_backend.h"
#include "sample_office_client.h"

#include <QNetworkAccessManager>
#include <QSet>
#include <QTest>

// The sample data is seeded once, and each test that uses a SampleOfficeClient opens the file that
// fresh() gives it. These tests compare lists with each other, such as the office's articles with
// those of the point of sale, and with fixed counts and codes, which hold only for this sample
// data. The last test takes another way, through the client's own service and a FakeBackend.
class TestSampleOfficeLists : public QObject
{
    Q_OBJECT

private:
    // Has to be seeded before fresh() is of use; Qt Test runs initTestCase ahead of the test
    // functions, which keeps that order.
    SeededSampleFile m_file;

    QString fresh() const { return m_file.fresh(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Done once for the whole run, before valueListsAnswerInTheOfficesRowForm makes its first
        // connection to the fake back end.
        FakeBackend::trustTestCertificateAuthority();
        m_file.seed();
    }

    void entityReadAnswersEveryListedCustomer()
    {
        SampleOfficeClient office(fresh());
        // With a limit of 100 and at least 300 entries expected, all() has to fetch several pages
        // and put them together.
        const QList<SoapNode> listed = office.all(QStringLiteral("Entity.Query"), {}, {{QStringLiteral("Limite"), QStringLiteral("100")}});
        // Total stands in the row itself and counts the whole list, not the page, so it matches
        // only if no page was lost or fetched twice. The cast gives both sides the same type,
        // which QCOMPARE asks for.
        QCOMPARE(listed.value(0).field(QStringLiteral("Total")).toInt(), int(listed.size()));
        QVERIFY2(listed.size() >= 300, qPrintable(QString::number(listed.size())));
        // C0300 and F0001 show that one list holds customers and suppliers together; the type
        // tells them apart, as the last check of this test does for a supplier.
        QVERIFY(SampleOfficeClient::hasRow(listed, QStringLiteral("Entidade"), QStringLiteral("C0300")));
        QVERIFY(SampleOfficeClient::hasRow(listed, QStringLiteral("Entidade"), QStringLiteral("F0001")));
        for (const SoapNode &row : listed) {
            const QString code = row.field(QStringLiteral("Entidade"));
            QVERIFY(!row.field(QStringLiteral("Tipo_Entidade")).isEmpty());
            QVERIFY(!row.field(QStringLiteral("Pais")).isEmpty());
            // Each listed code is read on its own, so this loop sends one request for every row,
            // and a list entry without a readable record behind it is named by its code.
            const SoapNode read = office.rows(QStringLiteral("Entity.Read"), code).value(0);
            QVERIFY2(read.field(QStringLiteral("Entidade")) == code, qPrintable(code));
            QCOMPARE(read.field(QStringLiteral("Nome")), row.field(QStringLiteral("Nome")));
        }
        // The query looks at code, name and tax id alike.
        const QList<SoapNode> byTaxId = office.rows(QStringLiteral("Entity.Query"), QStringLiteral("503004006"));
        QCOMPARE(byTaxId.size(), 1);
        QCOMPARE(byTaxId.first().field(QStringLiteral("Entidade")), QStringLiteral("C0002"));
        // Part of a code is enough for the query: F000 finds the suppliers F0001 and following,
        // whose type is S.
        QCOMPARE(office.rows(QStringLiteral("Entity.Query"), QStringLiteral("F000")).value(0).field(QStringLiteral("Tipo_Entidade")),
                 QStringLiteral("S"));
    }

    void catalogueIsThePointOfSalesArticles()
    {
        SampleOfficeClient office(fresh());
        // Reference to price as the point of sale offers it, used below as the measure for the
        // office's list.
        QHash<QString, QString> posPrices;
        const SoapReply posCatalog = office.send(QStringLiteral("Mob"), QStringLiteral("POS.Catalog"), {});
        // The point of sale's rows travel escaped inside the result.
        QList<SoapNode> posRows;
        // Two passes are needed: the outer reply is parsed and its text taken, which undoes the
        // escaping, then that text is wrapped in a new envelope so that it can be parsed once more
        // and its Table rows collected.
        collectRows(parsedRequest(SoapReply::envelope(SampleOfficeClient::wholeText(parsedRequest(posCatalog.body).job).toUtf8())).job, QStringLiteral("Table"), posRows);
        for (const SoapNode &row : posRows) {
            posPrices.insert(row.field(QStringLiteral("Referencia")), row.field(QStringLiteral("Preco_Venda")));
        }
        // Without this an empty answer from the point of sale would leave nothing to compare the
        // office's prices with.
        QVERIFY(posPrices.size() > 100);
        // A request that names no limit is answered with 20 rows; all() below goes on through the
        // remaining pages.
        const QList<SoapNode> office20 = office.rows(QStringLiteral("Catalog.Query"), {});
        QCOMPARE(office20.size(), 20);
        const QList<SoapNode> catalogue = office.all(QStringLiteral("Catalog.Query"), {});
        // The office lists exactly one article more than the point of sale, the one withdrawn from
        // sale, which the loop below recognises by Activo 0.
        QCOMPARE(catalogue.size(), posPrices.size() + 1);
        QCOMPARE(catalogue.first().field(QStringLiteral("Total")).toInt(), int(catalogue.size()));
        for (const SoapNode &row : catalogue) {
            const QString reference = row.field(QStringLiteral("Referencia"));
            if (row.field(QStringLiteral("Activo")) == u"0") {
                // Withdrawn from sale: the office lists it, the point of sale does not offer it.
                QVERIFY2(!posPrices.contains(reference), qPrintable(reference));
                continue;
            }
            // value() gives an empty text for an unknown reference, so this line checks both that
            // the article is offered and that its price is the same, digit for digit.
            QVERIFY2(posPrices.value(reference) == row.field(QStringLiteral("Preco_Venda")), qPrintable(reference));
        }
        // Total counts the 28 articles that pass the filter, while rows() brings only one page of
        // them; the check of the category covers the rows of that page.
        const QList<SoapNode> wines = office.rows(QStringLiteral("Catalog.Query"), {}, {{QStringLiteral("Categoria"), QStringLiteral("VIN")}});
        QCOMPARE(wines.first().field(QStringLiteral("Total")), QStringLiteral("28"));
        QVERIFY(std::all_of(wines.cbegin(), wines.cend(),
                            [](const SoapNode &row) { return row.field(QStringLiteral("Categoria")) == u"VIN"; }));
        // A barcode given as the search text finds its article, although the row is known by
        // another reference.
        const QList<SoapNode> byBarcode = office.rows(QStringLiteral("Catalog.Query"), QStringLiteral("4006381333931"));
        QCOMPARE(byBarcode.size(), 1);
        QCOMPARE(byBarcode.first().field(QStringLiteral("Referencia")), QStringLiteral("DIV008"));
        // The reference sent as a field of its own is a filter and gives a single article, whereas
        // the text in the query is a search.
        const QList<SoapNode> one = office.rows(QStringLiteral("Catalog.Query"), {}, {{QStringLiteral("Referencia"), QStringLiteral("CAF001")}});
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().field(QStringLiteral("Preco_Venda")), QStringLiteral("0.80"));
    }

    void categoriesCarryParentsAndFlags()
    {
        SampleOfficeClient office(fresh());
        const QList<SoapNode> categories = office.all(QStringLiteral("Category.Query"), {});
        QCOMPARE(categories.size(), 12);
        // Gives a copy of the matching row, or an empty node when the code is not listed. An empty
        // node has an empty Pai as well, so the later checks of BEB's Activo and POS are what show
        // that its row exists.
        auto find = [&categories](const QString &code) {
            for (const SoapNode &row : categories) {
                if (row.field(QStringLiteral("Categoria")) == code) {
                    return row;
                }
            }
            return SoapNode{};
        };
        // VIN lies below BEB and GEL below SOB, while BEB is at the top and so has no parent.
        QCOMPARE(find(QStringLiteral("VIN")).field(QStringLiteral("Pai")), QStringLiteral("BEB"));
        QCOMPARE(find(QStringLiteral("GEL")).field(QStringLiteral("Pai")), QStringLiteral("SOB"));
        QCOMPARE(find(QStringLiteral("BEB")).field(QStringLiteral("Pai")), QString());
        // NAT is switched off but still listed by the office; the layout checked at the end of
        // this test must leave it out.
        QCOMPARE(find(QStringLiteral("NAT")).field(QStringLiteral("Activo")), QStringLiteral("0"));
        QCOMPARE(find(QStringLiteral("BEB")).field(QStringLiteral("Activo")), QStringLiteral("1"));
        QCOMPARE(find(QStringLiteral("BEB")).field(QStringLiteral("POS")), QStringLiteral("1"));
        // The limit cuts the rows to 5 but not Total, which stays at 12, so a caller can tell that
        // there is more to fetch.
        const QList<SoapNode> limited = office.rows(QStringLiteral("Category.Query"), {}, {{QStringLiteral("Limite"), QStringLiteral("5")}});
        QCOMPARE(limited.size(), 5);
        QCOMPARE(limited.first().field(QStringLiteral("Total")), QStringLiteral("12"));
        QCOMPARE(limited.first().field(QStringLiteral("Categoria")), QStringLiteral("BEB"));

        // The layout of the point of sale is markup carried as text, so categories are looked for
        // by their attribute: the active VIN must be there, the inactive NAT must not.
        const QString layout = SampleOfficeClient::wholeText(parsedRequest(office.send(QStringLiteral("Mob"), QStringLiteral("POS.XML"), {}).body).job);
        QVERIFY(layout.contains(QStringLiteral("Codigo=\"VIN\"")));
        QVERIFY(!layout.contains(QStringLiteral("Codigo=\"NAT\"")));
        QVERIFY(!layout.contains(QStringLiteral("DIV012")));
    }

    void pointOfSaleDocumentsAreOfficeDocuments()
    {
        SampleOfficeClient office(fresh());
        // The full visible number used as search text must lead to this one document and to no
        // other.
        const QList<SoapNode> found = office.rows(QStringLiteral("Document.Query"), QStringLiteral("FS 2025/11"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().field(QStringLiteral("Numero_Visivel")), QStringLiteral("FS 2025/11"));
        QCOMPARE(found.first().field(QStringLiteral("Fechado")), QStringLiteral("1"));
        // Dated three days before the database was created, the day the test made it.
        QCOMPARE(found.first().field(QStringLiteral("Data")),
                 QDate::currentDate().addDays(-3).toString(Qt::ISODate));
        // toLongLong() gives 0 for an empty or non-numeric text, so a value above 0 also shows
        // that the document has a real number as its key.
        QVERIFY(found.first().field(QStringLiteral("Documento")).toLongLong() > 0);
    }

    void documentPagesCountTheWholeList()
    {
        SampleOfficeClient office(fresh());
        const SampleFieldList c0007{{QStringLiteral("Entidade"), QStringLiteral("C0007")}};
        const QList<SoapNode> first = office.rows(QStringLiteral("Document.Query"), {}, c0007);
        // Without a limit the document list answers 50 rows at a time, unlike the article list
        // with its 20.
        QCOMPARE(first.size(), 50);
        QCOMPARE(first.first().field(QStringLiteral("Total")), QStringLiteral("12000"));
        // Pages are counted from 0: 12000 documents at 50 a page make 240 pages, so 239 is the
        // last one and still full, and page 240 is past the end and must be empty instead of an
        // error.
        const QList<SoapNode> last = office.rows(QStringLiteral("Document.Query"), {}, c0007, 239);
        QCOMPARE(last.size(), 50);
        QVERIFY(office.rows(QStringLiteral("Document.Query"), {}, c0007, 240).isEmpty());
        // Newest first, across pages.
        QVERIFY(first.last().field(QStringLiteral("Data")) >= last.first().field(QStringLiteral("Data")));
        // Purchases are reached through an action of their own, and their Entidade is a supplier's
        // code.
        QCOMPARE(office.rows(QStringLiteral("Supplier.Document.Query"), {}).value(0).field(QStringLiteral("Entidade")),
                 QStringLiteral("F0001"));
    }

    void theDocumentsModulesFiltersNarrowTheLists()
    {
        SampleOfficeClient office(fresh());
        // Keeps the order and any repeats of the rows, so comparing its result with a fixed list
        // checks the sorting too.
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
        // These are the filters as the documents module sends them: types for customers, active,
        // and not receipts.
        const SampleFieldList flags{{QStringLiteral("Empresa"), QStringLiteral("x")},
                                    {QStringLiteral("Cliente"), QStringLiteral("1")},
                                    {QStringLiteral("Activo"), QStringLiteral("1")},
                                    {QStringLiteral("Recibo"), QStringLiteral("0")}};
        const QList<SoapNode> offered = office.rows(QStringLiteral("Lookup.DocumentType"), {}, flags);
        // The flags must remove exactly one type from the full list, and the next line shows that
        // it is VM.
        QCOMPARE(codesOf(offered, QStringLiteral("Tipo_Documento")).size(), every.size() - 1);
        QVERIFY(!SampleOfficeClient::hasRow(offered, QStringLiteral("Tipo_Documento"), QStringLiteral("VM")));
        for (const SoapNode &row : offered) {
            // The rows carry the requested flags back as fields, and the company as it was sent.
            QCOMPARE(row.field(QStringLiteral("Cliente")), QStringLiteral("1"));
            QCOMPARE(row.field(QStringLiteral("Recibo")), QStringLiteral("0"));
            QCOMPARE(row.field(QStringLiteral("Empresa")), QStringLiteral("x"));
        }

        // Customers with open documents, by code: C0007 has only closed ones.
        const QList<SoapNode> open = office.rows(QStringLiteral("Document.OpenEntity.Query"), {});
        // Only the first five codes are compared, which is enough to show the order by code
        // without fixing the length of the list.
        QCOMPARE(codesOf(open, QStringLiteral("Entidade")).mid(0, 5),
                 (QStringList{"C0001", "C0002", "C0003", "C0004", "C0005"}));
        QVERIFY(!SampleOfficeClient::hasRow(open, QStringLiteral("Entidade"), QStringLiteral("C0007")));
        // The search takes a part of the name and ignores case: "ana mar" leaves only Ana Martins.
        QCOMPARE(codesOf(office.rows(QStringLiteral("Document.OpenEntity.Query"), QStringLiteral("ana mar")), QStringLiteral("Nome")),
                 QStringList{QStringLiteral("Ana Martins")});
        // In an SQL LIKE pattern % and _ are wildcards, and "%_" would match every name that is
        // not empty. An empty answer shows that they are searched for as plain characters.
        QVERIFY(office.rows(QStringLiteral("Document.OpenEntity.Query"), QStringLiteral("%_")).isEmpty());

        // The list by customer and type (any case); "<Todos>" is every customer.
        const SampleFieldList invoices{{QStringLiteral("Entidade"), QStringLiteral("C0001")},
                                       {QStringLiteral("Tipo_Documento"), QStringLiteral("ft")}};
        const QList<SoapNode> c0001 = office.all(QStringLiteral("Document.Query"), {}, invoices);
        QVERIFY(c0001.size() > 10);
        const QStringList types = codesOf(c0001, QStringLiteral("Tipo_Documento"));
        // The set holds each type once, so it equals {FT} only when there are rows and all of them
        // are of that type.
        QCOMPARE(QSet<QString>(types.cbegin(), types.cend()), QSet<QString>{QStringLiteral("FT")});
        const SampleFieldList everyone{{QStringLiteral("Entidade"), QStringLiteral("<Todos>")}};
        // The two totals are compared, not the rows, because the list runs to thousands of
        // documents and rows() brings one page.
        QCOMPARE(office.rows(QStringLiteral("Document.Query"), {}, everyone).value(0).field(QStringLiteral("Total")),
                 office.rows(QStringLiteral("Document.Query"), {}).value(0).field(QStringLiteral("Total")));

        // The supplier side: three suppliers with open purchases, their types without receipts.
        QCOMPARE(codesOf(office.rows(QStringLiteral("Supplier.Document.OpenEntity.Query"), {}), QStringLiteral("Entidade")),
                 (QStringList{"F0001", "F0002", "F0003"}));
        // Cliente is sent here as well, but the supplier's rows do not carry it back, which the
        // check two steps below expects.
        const SampleFieldList noReceipts{{QStringLiteral("Cliente"), QStringLiteral("1")}, {QStringLiteral("Recibo"), QStringLiteral("0")}};
        const QList<SoapNode> supplierTypes = office.rows(QStringLiteral("Supplier.Lookup.DocumentType"), {}, noReceipts);
        QCOMPARE(codesOf(supplierTypes, QStringLiteral("Tipo_Documento")), (QStringList{"FT", "NC", "GR"}));
        QCOMPARE(supplierTypes.constFirst().field(QStringLiteral("Cliente")), QString());
        const SampleFieldList f0002{{QStringLiteral("Entidade"), QStringLiteral("F0002")}};
        const QList<SoapNode> purchases = office.all(QStringLiteral("Supplier.Document.Query"), {}, f0002);
        QCOMPARE(purchases.size(), 6);
        // In the purchases the field Cliente holds the name of the supplier, so the same column
        // serves both kinds of document.
        QCOMPARE(purchases.constFirst().field(QStringLiteral("Cliente")), QStringLiteral("Papelaria Central, Lda."));
    }

    void valueListsAnswerInTheOfficesRowForm_data()
    {
        // The codeField is the field that has to be filled in every row of the answer; each list
        // names its code differently.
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
        // The query has two parts joined by "|": the country PT, as in the row above, and the code
        // 11 within it.
        QTest::newRow("cities of Lisbon") << "Lookup.City" << "PT|11" << "Municipio";
        // The query is a document type, and this list is checked further for descriptions that
        // differ from each other.
        QTest::newRow("series of invoices") << "Lookup.DocumentSeries" << "FT" << "Serie";
        QTest::newRow("warehouses") << "Lookup.Warehouse" << "" << "Codigo";
        QTest::newRow("sellers") << "Lookup.Seller" << "" << "Codigo";
    }

    void valueListsAnswerInTheOfficesRowForm()
    {
        QFETCH(QString, action);
        QFETCH(QString, query);
        QFETCH(QString, codeField);
        // This test goes the whole way of the real client, from QuenzorService over the network to
        // the back end's address. The objects are destroyed in reverse order, so the service ends
        // before the network manager it points to, and the back end goes last.
        FakeBackend backend;
        backend.useSampleBackend();
        QNetworkAccessManager client;
        QuenzorService service(&client, backend.url());
        QuenzorSession session;
        // The session id comes from the same back end that answers the queries, and it is asked
        // for the same company x that the session then names.
        session.sessionId = backend.sampleSession(QStringLiteral("x"));
        session.company = QStringLiteral("x");
        const auto reply = awaitTask(service.query(session, action, query));
        // Has to come before reply.value is used below; on a failure the message says what went
        // wrong.
        QVERIFY2(reply.ok(), reply.what().c_str());
        // The loop below would pass without checking a single row if the list were empty.
        QVERIFY(!reply.value->isEmpty());
        QSet<QString> descriptions;
        for (const Row &row : *reply.value) {
            // A code made only of blanks counts as missing.
            QVERIFY2(!row.value(codeField).trimmed().isEmpty(), qPrintable(action));
            if (action == u"Lookup.DocumentSeries") {
                // Each series its own description, so that two are never told apart by code alone.
                const QString description = row.value(QStringLiteral("Descricao")).trimmed();
                QVERIFY(!description.isEmpty());
                // The check must come before the insert, or each description would find itself in
                // the set.
                QVERIFY2(!descriptions.contains(description), qPrintable(description));
                descriptions.insert(description);
            }
            if (action == u"Lookup.Seller") {
                QVERIFY(!row.value(QStringLiteral("Utilizador")).isEmpty());
                QVERIFY(!row.value(QStringLiteral("Nome")).isEmpty());
                // Valor joins code and name with @, so a Codigo of 7 with the Nome Ana would have
                // to give 7@Ana.
                QCOMPARE(row.value(QStringLiteral("Valor")),
                         row.value(QStringLiteral("Codigo")) + QLatin1Char('@') + row.value(QStringLiteral("Nome")));
            }
        }
    }
};

// The macro also creates the application object, which the network manager of the last test needs
// for its event loop.
QTEST_MAIN(TestSampleOfficeLists)
#include "tst_sample_office_lists.moc"
