// The supplier-documents workspace against the sample back end: every document action under
// its supplier name, over the stored purchases, and a purchase made, listed and deleted.
#include "handler_registry.h"

#include "fake_backend.h"
#include "sample_office_client.h"

#include <QTest>

class TestSampleSupplierDocuments : public QObject
{
    Q_OBJECT

private:
    SeededSampleFile m_file;

private Q_SLOTS:
    void initTestCase()
    {
        FakeBackend::trustTestCertificateAuthority();
        m_file.seed();
    }

    void everyDocumentActionHasItsSupplierName()
    {
        SampleOfficeClient office(m_file.fresh());
        const HandlerRegistry &registry = office.backend().registry();
        const QStringList actions = registry.actions(QStringLiteral("JQ"), QStringLiteral("Document."));
        for (const QString &wanted : {QStringLiteral("Document.Read"), QStringLiteral("Document.Line.Query"),
                                      QStringLiteral("Document.Print.Query"), QStringLiteral("Document.Create"),
                                      QStringLiteral("Document.Delete"), QStringLiteral("Document.Update")}) {
            QVERIFY2(actions.contains(wanted), qPrintable(wanted));
        }
        for (const QString &action : actions) {
            if (action.startsWith(QLatin1String("Document.Search"))) {
                continue;
            }
            QVERIFY2(registry.knowsAction(QStringLiteral("JQ"), QStringLiteral("Supplier.") + action), qPrintable(action));
        }
    }

    void aStoredPurchaseOpensAndPrints()
    {
        SampleOfficeClient office(m_file.fresh());
        const SampleFieldList f0001{{QStringLiteral("Entidade"), QStringLiteral("F0001")}};
        const QList<SoapNode> listed = office.rows(QStringLiteral("Supplier.Document.Query"), {}, f0001);
        QVERIFY(!listed.isEmpty());
        const QString number = listed.first().field(QStringLiteral("Documento"));
        const QList<SoapNode> read = office.rows(QStringLiteral("Supplier.Document.Read"), number);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().field(QStringLiteral("Entidade")), QStringLiteral("F0001"));
        QVERIFY(read.first().field(QStringLiteral("Erro")) != u"1");
        for (const QString &action : {QStringLiteral("Supplier.Document.Line.Query"), QStringLiteral("Supplier.Document.Tax.Query"),
                                      QStringLiteral("Supplier.Document.Payment.Query"), QStringLiteral("Supplier.Document.File.Query")}) {
            for (const SoapNode &row : office.rows(action, number)) {
                QVERIFY2(row.field(QStringLiteral("Erro")) != u"1", qPrintable(action));
            }
        }
        const QList<SoapNode> print = office.rows(QStringLiteral("Supplier.Document.Print.Query"), number);
        QCOMPARE(print.size(), 1);
        QCOMPARE(print.first().field(QStringLiteral("Documento")), number);
        QCOMPARE(print.first().field(QStringLiteral("Relatorio")), QStringLiteral("documento"));
    }

    void aCreatedPurchaseIsListedOnceAndDeletes()
    {
        SampleOfficeClient office(m_file.fresh());
        const SampleFieldList f0002{{QStringLiteral("Entidade"), QStringLiteral("F0002")}};
        const int before = office.all(QStringLiteral("Supplier.Document.Query"), {}, f0002).size();
        const QString highest = office.scalar(QStringLiteral(
            "SELECT MAX(number) FROM office_documents WHERE company = 'x' AND side = 'F' AND document_type = 'FT' AND series = 'F'"));
        const QString salesNext =
            office.scalar(QStringLiteral("SELECT next_number FROM series WHERE company = 'x' AND document_type = 'FT' AND series = 'A'"));
        // The sales series the new-document form offers is not the purchase's numbering.
        const QString fields = SampleOfficeClient::fieldsXml({{QStringLiteral("Entidade"), QStringLiteral("F0002")},
                                                              {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                                                              {QStringLiteral("Serie"), QStringLiteral("A")}});
        const QString comId = office.freshComId();
        const QList<SoapNode> created =
            replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Supplier.Document.Create"), {}, fields, 0, comId));
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first().field(QStringLiteral("Erro")), QStringLiteral("0"));
        const QString number = created.first().field(QStringLiteral("Documento"));
        QCOMPARE(created.first().field(QStringLiteral("Numero_Visivel")),
                 QStringLiteral("FT F/%1").arg(highest.toInt() + 1));
        // The same request again is the same document.
        const QList<SoapNode> repeated =
            replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Supplier.Document.Create"), {}, fields, 0, comId));
        QCOMPARE(repeated.value(0).field(QStringLiteral("Documento")), number);

        const QList<SoapNode> after = office.all(QStringLiteral("Supplier.Document.Query"), {}, f0002);
        QCOMPARE(after.size(), before + 1);
        QVERIFY(SampleOfficeClient::hasRow(after, QStringLiteral("Documento"), number));
        QCOMPARE(office.scalar(QStringLiteral("SELECT next_number FROM series WHERE company = 'x' AND document_type = 'FT' AND series = 'A'")),
                 salesNext);
        // Not a sale: the customer side never lists it.
        QVERIFY(!SampleOfficeClient::hasRow(office.all(QStringLiteral("Document.Query"), {}, f0002), QStringLiteral("Documento"), number));
        QCOMPARE(office.rows(QStringLiteral("Supplier.Document.Read"), number).value(0).field(QStringLiteral("Entidade")),
                 QStringLiteral("F0002"));

        const QList<SoapNode> deleted = office.rows(QStringLiteral("Supplier.Document.Delete"), number);
        QCOMPARE(deleted.value(0).field(QStringLiteral("Eliminado")), QStringLiteral("1"));
        QCOMPARE(office.all(QStringLiteral("Supplier.Document.Query"), {}, f0002).size(), before);
    }

    // A purchase is cancelled as a sale is: with a reason, once, and the refusals in words.
    void aPurchaseCancelsLikeASale()
    {
        SampleOfficeClient office(m_file.fresh());
        const QString fields = SampleOfficeClient::fieldsXml({{QStringLiteral("Entidade"), QStringLiteral("F0002")},
                                                              {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")}});
        const QString number =
            replyRows(office.send(QStringLiteral("JQ"), QStringLiteral("Supplier.Document.Create"), {}, fields, 0,
                                  office.freshComId()))
                .value(0)
                .field(QStringLiteral("Documento"));
        QVERIFY(!number.isEmpty());
        const QString cancel = QStringLiteral("Supplier.Document.Cancel");
        const auto motivo = [](const QString &text) { return SampleFieldList{{QStringLiteral("Motivo"), text}}; };

        QCOMPARE(office.rows(cancel, number, motivo(QStringLiteral("ab"))).value(0).field(QStringLiteral("Erro_Texto")),
                 QStringLiteral("Indique um motivo de 5 a 50 caracteres (tem 2)."));
        QCOMPARE(office.rows(cancel, number, motivo(QStringLiteral("Fatura em duplicado")))
                     .value(0)
                     .field(QStringLiteral("Anulado")),
                 QStringLiteral("1"));
        QCOMPARE(office.scalar(QStringLiteral("SELECT annulled FROM office_documents WHERE id = %1").arg(number)),
                 QStringLiteral("1"));
        const QString again =
            office.rows(cancel, number, motivo(QStringLiteral("Outra vez"))).value(0).field(QStringLiteral("Erro_Texto"));
        QVERIFY2(again.contains(QStringLiteral("FT F/")) && again.contains(QStringLiteral("já está anulado")), qPrintable(again));

        // Each workspace cancels only its own side's documents.
        const QString sale = office.scalar(QStringLiteral(
            "SELECT MIN(id) FROM office_documents WHERE company = 'x' AND side = 'C' AND annulled = 0 AND system = 0"));
        QVERIFY(office.rows(cancel, sale, motivo(QStringLiteral("Engano no lado")))
                    .value(0)
                    .field(QStringLiteral("Erro_Texto"))
                    .contains(QStringLiteral("não existe")));
        QCOMPARE(office.scalar(QStringLiteral("SELECT annulled FROM office_documents WHERE id = %1").arg(sale)), QStringLiteral("0"));
        const QString otherPurchase = office.scalar(
            QStringLiteral("SELECT MIN(id) FROM office_documents WHERE company = 'x' AND side = 'F' AND annulled = 0"));
        QVERIFY(office.rows(QStringLiteral("Document.Cancel"), otherPurchase, motivo(QStringLiteral("Engano no lado")))
                    .value(0)
                    .field(QStringLiteral("Erro_Texto"))
                    .contains(QStringLiteral("não existe")));
    }
};

QTEST_MAIN(TestSampleSupplierDocuments)
#include "tst_sample_supplier_documents.moc"
