// The catalogue item editor speaks its own language (Portuguese), whatever the session's: the
// stock tab, a panel given no request, and the failures of a read, another tab's read and the save.
#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_locale_controller.h"
#include "office/catalogue/panels/catalog_current_account_panel.h"
#include "office/catalogue/catalog_form_dialog.h"
#include "office/catalogue/panels/catalog_panel_kit.h"
#include "platform/seams.h"

#include "await_task.h"
#include "catalog_host_double.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestCatalogFormLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { DeviceLocale::setForTesting(QStringLiteral("pt-PT")); }
    void cleanup()
    {
        DeviceLocale::setForTesting(QString());
        PosLocaleController::followDevice();
    }

    void theStockTabSpeaksTheEditorsLanguage_data()
    {
        QTest::addColumn<QString>("session");
        QTest::newRow("English company") << QStringLiteral("GB");
        QTest::newRow("German") << QStringLiteral("DE");
        QTest::newRow("French") << QStringLiteral("FR");
        QTest::newRow("Portuguese") << QStringLiteral("PT");
    }

    void theStockTabSpeaksTheEditorsLanguage()
    {
        QFETCH(QString, session);
        PosLocaleController::useAccessLanguageCode(session);
        auto host = std::make_shared<CatalogHostDouble>();
        CatalogFormDialog dialog(Row{{"Referencia", "CAF001"}}, false, catalogDoubleCallbacks(host));
        dialog.show();
        dialog.selectTab(CatalogItemTabs::currentAccount);
        auto *panel = qobject_cast<CatalogCurrentAccountPanel *>(dialog.panel(CatalogItemTabs::currentAccount));
        QVERIFY(panel);
        const QStringList portuguese{CatalogFormDialog::language, QStringLiteral("Pesquisar"), QStringLiteral("Anterior"),
                                     QStringLiteral("Conta corrente"), QStringLiteral("Conta corrente")};
        QCOMPARE(catalogStockTexts(panel), portuguese);
        QCOMPARE(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogBackButton"))->text(), QStringLiteral("VOLTAR"));
        // A language chosen while the editor is open changes neither.
        PosLocaleController::useConfiguredCode(QStringLiteral("es"));
        QCOMPARE(catalogStockTexts(panel), portuguese);
    }

    // A failure is worded in the editor's language too, whatever the session's (company LOJA2
    // signs in in English): the stock tab's search, another tab's read and the save.
    // A panel given no way to read or write says so in the editor's language, not in the words
    // of the failure nor as the panel's fallback line.
    void aPanelWithoutItsRequestSaysSoInTheEditorsLanguage()
    {
        PosLocaleController::useAccessLanguageCode(QStringLiteral("GB"));
        const auto read = awaitTask(CatalogPanelKit::readRows({}, QStringLiteral("Item.Price.Query"), QStringLiteral("CAF001"), {}));
        QVERIFY(read.ok());
        QVERIFY(!read.value->rows);
        QCOMPARE(CatalogPanelKit::failureText(read.value->failure, QStringLiteral("fallback")),
                 QStringLiteral("Não é possível ler estes dados nesta versão."));
        const auto write = awaitTask(
            CatalogPanelKit::sendWrite({}, QStringLiteral("Item.Price.Create"), QStringLiteral("CAF001"), {}, QStringLiteral("fallback")));
        QVERIFY(write.ok());
        QCOMPARE(*write.value, std::optional<QString>(QStringLiteral("Não é possível gravar esta alteração nesta versão.")));
        PosLocaleController::followDevice();
    }

    void aFailureSpeaksTheEditorsLanguage_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        const QString unreachable = QStringLiteral("Sem ligação ao servidor. Verifique a rede e tente novamente.");
        // A sentence the client wrote in Portuguese is shown as written in a Portuguese screen.
        const QString invalid = QStringLiteral("Indique a referência.");
        QTest::newRow("no server, English company")
            << QStringLiteral("GB") << QStringLiteral("CONNECTION") << unreachable;
        QTest::newRow("no server, German") << QStringLiteral("DE") << QStringLiteral("CONNECTION") << unreachable;
        QTest::newRow("a request refused, English company")
            << QStringLiteral("GB") << QStringLiteral("INVALID_REQUEST") << invalid;
        QTest::newRow("a request refused, French")
            << QStringLiteral("FR") << QStringLiteral("INVALID_REQUEST") << invalid;
    }

    void aFailureSpeaksTheEditorsLanguage()
    {
        QFETCH(QString, session);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        PosLocaleController::useAccessLanguageCode(session);
        auto host = std::make_shared<CatalogHostDouble>();
        WorkspaceEditorCallbacks callbacks = catalogDoubleCallbacks(host);
        callbacks.execute = [code](QString, QString, Row) -> QCoro::Task<Rows> {
            throw QuenzorException(QStringLiteral("Indique a referência."), code);
            co_return Rows();
        };
        CatalogFormDialog dialog(Row{{"Referencia", "CAF001"}, {"Descricao", "Café expresso"}, {"Preco_Venda", "0.80"}},
                                 false, callbacks);
        dialog.show();
        dialog.selectTab(CatalogItemTabs::currentAccount);
        auto *panel = qobject_cast<CatalogCurrentAccountPanel *>(dialog.panel(CatalogItemTabs::currentAccount));
        QVERIFY(panel);
        QTRY_COMPARE(panel->messageLabel()->text(), expected);
        QCOMPARE(panel->errorText(), expected);
        QCOMPARE(panel->searchButton()->text(), QStringLiteral("Pesquisar"));
        // A language chosen while the editor is open changes neither.
        PosLocaleController::useConfiguredCode(QStringLiteral("es"));
        QCOMPARE(panel->messageLabel()->text(), expected);

        dialog.selectTab(CatalogItemTabs::prices);
        auto *prices = dialog.panel(CatalogItemTabs::prices)->findChild<CatalogPanelKit *>();
        QVERIFY(prices);
        QTRY_COMPARE(prices->errorText(), expected);

        host->failure = QuenzorException(QStringLiteral("Indique a referência."), code);
        dialog.selectTab(CatalogItemTabs::ficha);
        auto *price = catalogPart<QLineEdit>(&dialog, QStringLiteral("field_Preco_Venda"));
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("1,25"));
        QTest::mouseClick(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton")), Qt::LeftButton);
        auto *failure = catalogPart<QLabel>(&dialog, QStringLiteral("catalogSaveFailure"));
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->text(), expected);
    }
};

QTEST_MAIN(TestCatalogFormLanguage)
#include "tst_catalog_form_language.moc"
