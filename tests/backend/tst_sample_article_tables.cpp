// The sample back end's data behind the article search and the table selector, read with
// the application's own services and readers.
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "pos/models/global_data.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/readers/pos_soap_rows.h"
#include "pos/sale/selector/classic_terminal_selector_data.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "sample_sign_in.h"

#include <QNetworkAccessManager>
#include <QTest>

using Statuses = QMap<QString, ClassicTableStatus>;

// Each test signs in for a GlobalData, makes a PosService call with it, unwraps the reply with
// text() and parses that with one of the point of sale's readers.
class TestSampleArticleTables : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    QNetworkAccessManager m_client;
    std::unique_ptr<FakeBackend> m_backend;

    GlobalData signIn(const QString &company = QStringLiteral("x"))
    {
        return signInToSample(&m_client, m_backend->url(), company);
    }

    // The first star reaches the finished task's result and the second the optional inside it, so
    // ok() has to be checked before either. A failed task and a reply without a value both come
    // out as an empty string.
    QString text(QCoro::Task<std::optional<QString>> task)
    {
        const auto reply = awaitTask(std::move(task));
        return reply.ok() && *reply.value ? **reply.value : QString();
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Qt Test calls this before every test function and again before each data row, so no row sees
    // what another one left in its back end.
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
    }
    void cleanup() { m_backend.reset(); }

    void theBarcodeArticleIsFound_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("by reference") << "div008";
        QTest::newRow("by EAN-13") << "4006381333931";
        QTest::newRow("by description") << "Caneta";
    }

    void theBarcodeArticleIsFound()
    {
        QFETCH(QString, query);
        const GlobalData data = signIn();
        // The lower-case "div008" has to find DIV008, and "Caneta" is just the first word of the
        // description, while the barcode is given in full.
        const QList<ProdutoPos> found = parseProdutosFromXml(text(PosService::searchProdutos(data, QString(), query)));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].referencia, QStringLiteral("DIV008"));
        QCOMPARE(found[0].descricao, QStringLiteral("Caneta esferográfica"));
        QCOMPARE(found[0].precoVenda, QStringLiteral("0.90"));
    }

    void likeWildcardsInTheQueryAreText()
    {
        const GlobalData data = signIn();
        // Read as a LIKE pattern, 4006%1 would match 4006381333931, with % standing for 38133393.
        // An empty list shows that the percent sign is compared as a plain character.
        QVERIFY(parseProdutosFromXml(text(PosService::searchProdutos(data, QString(), QStringLiteral("4006%1")))).isEmpty());
    }

    void openTablesHaveTotals()
    {
        const GlobalData data = signIn();
        // Lists compare in order, so the tables must come as 1, 2, 3 up to 20 and not in text
        // order 1, 10, 11.
        QStringList expectedTables;
        for (int table = 1; table <= 20; ++table) {
            expectedTables.append(QString::number(table));
        }
        QCOMPARE(classicTableNumbers(text(PosService::getPosTables(data))), expectedTables);
        // Amounts are in cents: 1210 is 12,10. Table 18 is listed with a total of 0, so an open
        // table needs no amount to appear.
        const Statuses statuses = classicOpenTableStatuses(text(PosService::getMesasAbertas(data)), QStringLiteral("FS"));
        // Table 0 is the counter, with its seeded ticket of 2,90.
        QCOMPARE(statuses, (Statuses{{QStringLiteral("0"), {290, true}},
                                     {QStringLiteral("11"), {1210, true}},
                                     {QStringLiteral("14"), {4440, true}},
                                     {QStringLiteral("18"), {0, true}}}));
        // The other company has none.
        QVERIFY(classicOpenTableStatuses(text(PosService::getMesasAbertas(signIn(QStringLiteral("LOJA2")))),
                                         QStringLiteral("FS"))
                    .isEmpty());
    }
};

QTEST_MAIN(TestSampleArticleTables)
#include "tst_sample_article_tables.moc"
