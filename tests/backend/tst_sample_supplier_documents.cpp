// The supplier-documents workspace against the sample back end: every document action under
// its supplier name, over the stored purchases, and a purchase made, listed and deleted.
#include "handler_registry.h"

#include "fake_backend.h"
#include "sample_office_client.h"

#include <QSqlQuery>
#include <QTest>

// Drives the sample back end through SampleOfficeClient and compares its replies with the rows it
// keeps. initTestCase seeds the shared m_file, and each test then opens its own client on
// m_file.fresh(). Purchases and sales share the office_documents table and differ by side, 'F'
// against 'C', so several tests also check that the other side is left alone. A document's
// Documento field is its row id, which Create returns and Read, Close, Cancel, Delete and the
// print page take; its number within a series comes only with closing.
class TestSampleSupplierDocuments : public QObject
{
    Q_OBJECT

private:
    SeededSampleFile m_file;

private Q_SLOTS:
    // Qt Test runs this once before the first test function, so the seeding is done by the time a
    // test calls fresh().
    void initTestCase()
    {
        FakeBackend::trustTestCertificateAuthority();
        m_file.seed();
    }

    // Works from the registry itself rather than a fixed list, so a new Document action without a
    // supplier twin fails here without this test being edited.
    void everyDocumentActionHasItsSupplierName()
    {
        SampleOfficeClient office(m_file.fresh());
        const HandlerRegistry &registry = office.backend().registry();
        const QStringList actions = registry.actions(QStringLiteral("JQ"), QStringLiteral("Document."));
        // These six must be present first: with an empty or shortened action list, the loop below
        // would pass without having checked them.
        for (const QString &wanted : {QStringLiteral("Document.Read"), QStringLiteral("Document.Line.Query"),
                                      QStringLiteral("Document.Print.Query"), QStringLiteral("Document.Create"),
                                      QStringLiteral("Document.Delete"), QStringLiteral("Document.Update")}) {
            QVERIFY2(actions.contains(wanted), qPrintable(wanted));
        }
        for (const QString &action : actions) {
            // No supplier name is asked of the search actions, so they are left out before the
            // check.
            if (action.startsWith(QLatin1String("Document.Search"))) {
                continue;
            }
            // The prefix goes in front of the whole name: Document.Line.Query must also be known
            // as Supplier.Document.Line.Query. A failure prints the sales name that has no twin.
            QVERIFY2(registry.knowsAction(QStringLiteral("JQ"), QStringLiteral("Supplier.") + action), qPrintable(action));
        }
    }

    // Takes the id from the list filtered on one supplier and passes that same id to each further
    // query, so the listing, the reading and the printing must agree on what identifies a
    // purchase.
    void aStoredPurchaseOpensAndPrints()
    {
        SampleOfficeClient office(m_file.fresh());
        const SampleFieldList f0001{{QStringLiteral("Entidade"), QStringLiteral("F0001")}};
        const QList<SoapNode> listed = office.rows(QStringLiteral("Supplier.Document.Query"), {}, f0001);
        // Must come before first(), which may not be called on an empty list.
        QVERIFY(!listed.isEmpty());
        const QString number = listed.first().field(QStringLiteral("Documento"));
        const QList<SoapNode> read = office.rows(QStringLiteral("Supplier.Document.Read"), number);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().field(QStringLiteral("Entidade")), QStringLiteral("F0001"));
        // A refusal arrives as an ordinary row with Erro set to 1, so a row count of one does not
        // yet mean the purchase was read.
        QVERIFY(read.first().field(QStringLiteral("Erro")) != u"1");
        for (const QString &action : {QStringLiteral("Supplier.Document.Line.Query"), QStringLiteral("Supplier.Document.Tax.Query"),
                                      QStringLiteral("Supplier.Document.Payment.Query"), QStringLiteral("Supplier.Document.File.Query")}) {
            // Only rows that come back are judged. A purchase with no payments or files gives no
            // rows and passes, while a refused query shows up as a row with Erro 1.
            for (const SoapNode &row : office.rows(action, number)) {
                QVERIFY2(row.field(QStringLiteral("Erro")) != u"1", qPrintable(action));
            }
        }
        const QList<SoapNode> print = office.rows(QStringLiteral("Supplier.Document.Print.Query"), number);
        QCOMPARE(print.size(), 1);
        QCOMPARE(print.first().field(QStringLiteral("Documento")), number);
        QCOMPARE(print.first().field(QStringLiteral("Relatorio")), QStringLiteral("documento"));
    }

    // Follows the supplier's purchase count through the test: one more after the first draft,
    // unchanged by the repeated request, two more with the second draft, and back to one more
    // after the deletion.
    void aCreatedPurchaseIsListedOnceAndDeletes()
    {
        SampleOfficeClient office(m_file.fresh());
        const SampleFieldList f0002{{QStringLiteral("Entidade"), QStringLiteral("F0002")}};
        // The later counts are relative to this one, so the test does not depend on how many
        // purchases the seed gives F0002.
        const int before = office.all(QStringLiteral("Supplier.Document.Query"), {}, f0002).size();
        // Both numbers are read before anything is created. The purchase numbering is taken from
        // the documents of side F, the sales numbering from the series table, and only the first
        // may move.
        const QString highest = office.scalar(QStringLiteral(
            "SELECT MAX(number) FROM office_documents WHERE company = 'x' AND side = 'F' AND document_type = 'FT' AND series = 'A'"));
        const QString salesNext =
            office.scalar(QStringLiteral("SELECT next_number FROM series WHERE company = 'x' AND document_type = 'FT' AND series = 'A'"));
        // The purchase is stored in the series the form offers, a draft named as a sale's draft
        // is, and numbered among the purchases once closed: the sales series' own numbering is
        // left alone.
        const QString fields = SampleOfficeClient::fieldsXml({{QStringLiteral("Entidade"), QStringLiteral("F0002")},
                                                              {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                                                              {QStringLiteral("Serie"), QStringLiteral("A")}});
        // Kept in a variable because the repeated request must carry the same id; the second draft
        // further down gets a new one and so becomes a document of its own.
        const QString comId = office.freshComId();
        const QList<SoapNode> created =
            replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Supplier.Document.Create"), {}, fields, 0, comId));
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first().field(QStringLiteral("Erro")), QStringLiteral("0"));
        const QString number = created.first().field(QStringLiteral("Documento"));
        // A draft has no series number yet, so its visible name carries its id: a draft with id 57
        // reads "FT A (rascunho 57)".
        QCOMPARE(created.first().field(QStringLiteral("Numero_Visivel")),
                 QStringLiteral("FT A (rascunho %1)").arg(created.first().field(QStringLiteral("Documento"))));
        // The same request again is the same document.
        const QList<SoapNode> repeated =
            replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Supplier.Document.Create"), {}, fields, 0, comId));
        // value(0) gives an empty node when there is no row, so a missing reply fails the
        // comparison instead of reading past the list.
        QCOMPARE(repeated.value(0).field(QStringLiteral("Documento")), number);

        const QList<SoapNode> after = office.all(QStringLiteral("Supplier.Document.Query"), {}, f0002);
        // One more and not two, although Create was sent twice.
        QCOMPARE(after.size(), before + 1);
        QVERIFY(SampleOfficeClient::hasRow(after, QStringLiteral("Documento"), number));
        QCOMPARE(office.scalar(QStringLiteral("SELECT next_number FROM series WHERE company = 'x' AND document_type = 'FT' AND series = 'A'")),
                 salesNext);
        // Not a sale: the customer side never lists it.
        QVERIFY(!SampleOfficeClient::hasRow(office.all(QStringLiteral("Document.Query"), {}, f0002), QStringLiteral("Documento"), number));
        // The supplier sent in the fields must come back from the stored document, not just from
        // the reply to Create.
        QCOMPARE(office.rows(QStringLiteral("Supplier.Document.Read"), number).value(0).field(QStringLiteral("Entidade")),
                 QStringLiteral("F0002"));

        // A second draft, closed: it takes the next purchase number, the sales series still untouched.
        const QString closing = replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Supplier.Document.Create"), {},
                                                      fields, 0, office.freshComId()))
                                    .value(0)
                                    .field(QStringLiteral("Documento"));
        // Only the second draft is closed. The first stays a draft so that the deletion below has
        // one to remove.
        QCOMPARE(office.rows(QStringLiteral("Supplier.Document.Close"), closing, {{QStringLiteral("Documento"), closing}})
                     .value(0)
                     .field(QStringLiteral("Fechado")),
                 QStringLiteral("1"));
        // The row is found by id, since Documento is the id and not the number. With 12 as the
        // highest purchase number before, the closed one must read "FT A/13". The first draft is
        // still there at this point, so a result of 14 would mean that drafts use up numbers.
        QCOMPARE(office.scalar(QStringLiteral("SELECT document_type || ' ' || series || '/' || number FROM office_documents "
                                              "WHERE id = %1")
                                   .arg(closing)),
                 QStringLiteral("FT A/%1").arg(highest.toInt() + 1));
        QCOMPARE(office.scalar(QStringLiteral("SELECT next_number FROM series WHERE company = 'x' AND document_type = 'FT' AND series = 'A'")),
                 salesNext);

        // Deletes the first draft by its id. The count goes from two above the start to one above
        // it, the closed purchase being the one that remains.
        const QList<SoapNode> deleted = office.rows(QStringLiteral("Supplier.Document.Delete"), number);
        QCOMPARE(deleted.value(0).field(QStringLiteral("Eliminado")), QStringLiteral("1"));
        // The draft is gone; the closed purchase stays.
        QCOMPARE(office.all(QStringLiteral("Supplier.Document.Query"), {}, f0002).size(), before + 1);
    }

    // A purchase is cancelled as a sale is: with a reason, once, and the refusals in words.
    void aPurchaseCancelsLikeASale()
    {
        SampleOfficeClient office(m_file.fresh());
        // No Serie is sent here. The refusal checked further down names the draft "FT A", so an
        // invoice without a series is expected to land in series A.
        const QString fields = SampleOfficeClient::fieldsXml({{QStringLiteral("Entidade"), QStringLiteral("F0002")},
                                                              {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")}});
        const QString number =
            replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Supplier.Document.Create"), {}, fields, 0,
                                  office.freshComId()))
                .value(0)
                .field(QStringLiteral("Documento"));
        // An empty id would make the cancellations below fail for a reason that has nothing to do
        // with cancelling.
        QVERIFY(!number.isEmpty());
        const QString cancel = QStringLiteral("Supplier.Document.Cancel");
        // Wraps a reason as the single field that both cancel actions take.
        const auto motivo = [](const QString &text) { return SampleFieldList{{QStringLiteral("Motivo"), text}}; };

        // Two characters are below the minimum of five, and the refusal quotes the length it
        // counted. It must leave the purchase as it was, because the next call, with a reason of
        // 19 characters, has to succeed on the same id.
        QCOMPARE(office.rows(cancel, number, motivo(QStringLiteral("ab"))).value(0).field(QStringLiteral("Erro_Texto")),
                 QStringLiteral("Indique um motivo de 5 a 50 caracteres (tem 2)."));
        QCOMPARE(office.rows(cancel, number, motivo(QStringLiteral("Fatura em duplicado")))
                     .value(0)
                     .field(QStringLiteral("Anulado")),
                 QStringLiteral("1"));
        // Reads the stored flag as well, so a reply that says Anulado without changing the row
        // would fail.
        QCOMPARE(office.scalar(QStringLiteral("SELECT annulled FROM office_documents WHERE id = %1").arg(number)),
                 QStringLiteral("1"));
        // "Outra vez" has nine characters and passes the length rule, which leaves the earlier
        // cancellation as the ground for refusing.
        const QString again =
            office.rows(cancel, number, motivo(QStringLiteral("Outra vez"))).value(0).field(QStringLiteral("Erro_Texto"));
        // Named as a sale's draft is.
        QVERIFY2(again.contains(QStringLiteral("FT A (rascunho %1)").arg(number)) && again.contains(QStringLiteral("já está anulado")),
                 qPrintable(again));

        // Each workspace cancels only its own side's documents.
        const QString sale = office.scalar(QStringLiteral(
            "SELECT MIN(id) FROM office_documents WHERE company = 'x' AND side = 'C' AND annulled = 0 AND system = 0"));
        // The chosen sale is not annulled and the reason is long enough, so the refusal must come
        // from the side. It is worded as a document that does not exist.
        QVERIFY(office.rows(cancel, sale, motivo(QStringLiteral("Engano no lado")))
                    .value(0)
                    .field(QStringLiteral("Erro_Texto"))
                    .contains(QStringLiteral("não existe")));
        // The refusal must also leave the sale's row untouched.
        QCOMPARE(office.scalar(QStringLiteral("SELECT annulled FROM office_documents WHERE id = %1").arg(sale)), QStringLiteral("0"));
        // The purchase cancelled above is excluded by annulled = 0; otherwise the refusal could be
        // for that instead of the side.
        const QString otherPurchase = office.scalar(
            QStringLiteral("SELECT MIN(id) FROM office_documents WHERE company = 'x' AND side = 'F' AND annulled = 0"));
        QVERIFY(office.rows(QStringLiteral("Document.Cancel"), otherPurchase, motivo(QStringLiteral("Engano no lado")))
                    .value(0)
                    .field(QStringLiteral("Erro_Texto"))
                    .contains(QStringLiteral("não existe")));
    }
    // A purchase is stored in a series the editor offers for its type, and read back under
    // that series' name: the sales series of an invoice or credit note, the purchases' own
    // series of a receipt note. A series not offered is refused; no purchase prints an ATCUD.
    void aPurchaseIsStoredInAnOfferedSeries_data()
    {
        QTest::addColumn<QString>("type");
        // An empty value still sends the Serie field, with no text in it, and the back end must
        // then pick the series by the document's type.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("invoice, series chosen") << "FT" << "E" << "E";
        QTest::newRow("invoice, no series chosen") << "FT" << "" << "A";
        QTest::newRow("credit note") << "NC" << "A" << "A";
        // The same missing choice gives F for a receipt note and A for an invoice.
        QTest::newRow("receipt note") << "GR" << "" << "F";
        // F exists, as the row above shows, but is not offered for an invoice, so it is refused
        // just like the unknown Z.
        QTest::newRow("invoice in the purchases' series") << "FT" << "F" << "";
        QTest::newRow("unknown series") << "FT" << "Z" << "";
    }

    void aPurchaseIsStoredInAnOfferedSeries()
    {
        QFETCH(QString, type);
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        SampleOfficeClient office(m_file.fresh());
        // Used in both outcomes: a refused series must be absent from this list, and a stored one
        // must be in it with a description.
        const QList<SoapNode> offered = office.rows(QStringLiteral("Lookup.DocumentSeries"), type);
        const QString fields = SampleOfficeClient::fieldsXml({{QStringLiteral("Entidade"), QStringLiteral("F0002")},
                                                              {QStringLiteral("Tipo_Documento"), type},
                                                              {QStringLiteral("Serie"), chosen}});
        const SoapNode created = replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Supplier.Document.Create"), {},
                                                       fields, 0, office.freshComId()))
                                     .value(0);
        const QString number = created.field(QStringLiteral("Documento"));
        if (stored.isEmpty()) {
            QVERIFY2(created.field(QStringLiteral("Erro_Texto")).contains(QStringLiteral("não existe")),
                     qPrintable(created.field(QStringLiteral("Erro_Texto"))));
            // Ties the refusal to the list the editor shows: what Create turns down must not have
            // been offered.
            QVERIFY(!SampleOfficeClient::hasRow(offered, QStringLiteral("Serie"), chosen));
            // Ends this data row only; nothing was stored that could be read or printed.
            return;
        }
        QVERIFY2(!number.isEmpty(), qPrintable(created.field(QStringLiteral("Erro_Texto"))));
        QCOMPARE(office.rows(QStringLiteral("Supplier.Document.Read"), number).value(0).field(QStringLiteral("Serie")), stored);
        // Points into offered, which is not changed while the pointer is in use. It stays null
        // when no row carries the stored series, and the check after the loop catches that before
        // it is followed.
        const SoapNode *named = nullptr;
        for (const SoapNode &row : offered) {
            named = row.field(QStringLiteral("Serie")) == stored ? &row : named;
        }
        QVERIFY2(named, qPrintable(stored));
        QVERIFY(!named->field(QStringLiteral("Descricao")).trimmed().isEmpty());
        // Closed first, so that the page printed below is that of a closed purchase and not of a
        // draft.
        office.rows(QStringLiteral("Supplier.Document.Close"), number, {{QStringLiteral("Documento"), number}});
        // The page is asked for with a plain GET handed straight to the back end, with the print
        // token and the document's id in the query string.
        SoapRequest request;
        request.method = "GET";
        request.path = "/print?s=" + office.printToken() + "&e=x&d=" + number.toUtf8();
        const SoapReply page = office.backend().handle(request);
        // Checked before the body, since an error page would not contain ATCUD either and would
        // let the last check pass.
        QCOMPARE(page.status, 200);
        QVERIFY(!page.body.contains("ATCUD"));
    }

    // Every stored purchase is in a series its type offers.
    void storedPurchasesAreInOfferedSeries()
    {
        SampleOfficeClient office(m_file.fresh());
        // Reads the database directly, because the question spans the purchases of all suppliers.
        // DISTINCT leaves one series lookup per pair of type and series.
        QSqlQuery query(office.backend().database());
        QVERIFY(query.exec(QStringLiteral("SELECT DISTINCT document_type, series FROM office_documents WHERE company = 'x' "
                                          "AND side = 'F'")));
        int pairs = 0;
        while (query.next()) {
            ++pairs;
            const QString type = query.value(0).toString();
            const QString series = query.value(1).toString();
            QVERIFY2(SampleOfficeClient::hasRow(office.rows(QStringLiteral("Lookup.DocumentSeries"), type),
                                                QStringLiteral("Serie"), series),
                     qPrintable(type + QLatin1Char(' ') + series));
        }
        // Without a minimum, a seed holding no purchases would pass with the loop never entered.
        QVERIFY(pairs >= 3);
    }
};

// Provides main() and runs the private slots as tests. The moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSampleSupplierDocuments)
#include "tst_sample_supplier_documents.moc"
