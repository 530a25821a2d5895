// The sample back end's value lists of the payment page, read in-process with the page's own
// reader.
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "pos/models/global_data.h"
#include "pos/protocol/pos_jq_entity_service.h"
#include "pos/sale/payment/classic_payment_screen.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "sample_sign_in.h"

#include <QNetworkAccessManager>
#include <QTest>

// Checks each payment page value list against fixed expected values. For every data row, init
// starts a fresh sample back end, values() signs in, reads one list through PosJqEntityService and
// parses the reply with ClassicPaymentScreen, and lists() compares one field of the result.
// Signing in needs the back end's address, so it works only between init and cleanup.
class TestSamplePaymentLookups : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    QNetworkAccessManager m_client;
    std::unique_ptr<FakeBackend> m_backend;

    GlobalData signIn() { return signInToSample(&m_client, m_backend->url()); }

    // Returns one field from each row, in reply order and with duplicates kept. Every call signs
    // in anew, so no session carries over between reads.
    QStringList values(const QString &list, const QString &query, const QString &field)
    {
        const auto reply = awaitTask(PosJqEntityService::readLookup(list, signIn(), query));
        QStringList out;
        // The reply holds an optional inside an optional; value_or flattens them, so a reply
        // without a value reaches the reader as nullopt.
        for (const Row &row : ClassicPaymentScreen::lookupRows(reply.value.value_or(std::nullopt))) {
            out.append(row.value(field));
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Qt Test runs this before each data row, not once per test function.
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
    }
    void cleanup() { m_backend.reset(); }

    void lists_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");
        // The padded lower-case code must still find the series: " fs " gives A and B, while DB
        // below gives A alone.
        QTest::newRow("simplified invoices have two series") << "Lookup.DocumentSeries" << " fs " << "Serie"
                                                             << QStringList{"A", "B"};
        QTest::newRow("credit notes have one") << "Lookup.DocumentSeries" << "DB" << "Serie" << QStringList{"A"};
        QTest::newRow("invoice-receipts have one") << "Lookup.DocumentSeries" << "RC" << "Serie" << QStringList{"A"};
        QTest::newRow("delivery notes have none") << "Lookup.DocumentSeries" << "TL" << "Serie" << QStringList{};
        QTest::newRow("table previews have none") << "Lookup.DocumentSeries" << "VM" << "Serie" << QStringList{};
        QTest::newRow("warehouses by code") << "Lookup.Warehouse" << "" << "Codigo" << QStringList{"A1", "A2"};
        QTest::newRow("sellers as code@name") << "Soap_Jq.Ver_Vendedores" << "" << "Valor"
                                              << QStringList{"1@Demonstração", "2@Marta Silva", "3@João Pereira"};
    }

    void lists()
    {
        QFETCH(QString, list);
        QFETCH(QString, query);
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        // Compares whole lists, so a changed order or an extra entry fails as well.
        QCOMPARE(values(list, query, field), expected);
    }
};

QTEST_MAIN(TestSamplePaymentLookups)
#include "tst_sample_payment_lookups.moc"
