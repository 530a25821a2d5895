// The stock-movements tab against the sample back end in-process (offscreen, a fixed clock
// where dates matter): what starts a search and what drops its result, the columns a reply
// brings, numbers in the tab's language, paging, the tab's own texts, and a sale issued at
// the point of sale read back as a movement.
#include "controls/jq_value_list.h"
#include "core/client/quenzor_service.h"
#include "core/texts/pos_locale_controller.h"
#include "office/catalogue/panels/catalog_account_model.h"
#include "office/catalogue/panels/catalog_account_rules.h"
#include "office/catalogue/panels/catalog_current_account_panel.h"
#include "platform/seams.h"
#include "pos/models/pos_invoice_payment_part.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/pos_service.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "model_tester.h"
#include "office_backend_fixture.h"
#include "pos_test_environment.h"
#include "sample_sign_in.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {
struct AccountPanelBackend
{
    FakeBackend backend;
    SampleBackend &sample = backend.useSampleBackend();
    QNetworkAccessManager client;
    QuenzorService service{&client, backend.url()};
    QuenzorSession session = officeSampleSession(&client, backend.url());

    CatalogPanelInputs inputs(const QString &reference)
    {
        CatalogPanelInputs out;
        out.reference = reference;
        out.request = [this](QString action, QString query, Row fields) {
            return service.execute(session, std::move(action), std::move(query), 0, std::move(fields));
        };
        return out;
    }
    qsizetype queries() const { return backend.requestsFor(QStringLiteral("Catalog.CurrentAccount.Query")).size(); }
};

void accountLoseFocus(QLineEdit *field)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &out);
}

// Opens the tab on `reference` over every day the sample can hold, of `kind`.
std::unique_ptr<CatalogCurrentAccountPanel> accountPanelShowing(AccountPanelBackend &fixture, const QString &reference,
                                                                const QString &kind = QStringLiteral("conta"))
{
    auto panel = std::make_unique<CatalogCurrentAccountPanel>(8);
    attachModelTester(panel->model());
    panel->resize(1200, 600);
    panel->show();
    QSignalSpy ended(panel.get(), &CatalogCurrentAccountPanel::searchEnded);
    panel->setInputs(fixture.inputs(reference));
    if (!ended.wait(5000)) {
        qFatal("no first search of %s", qPrintable(reference));
    }
    panel->startField()->setText(QStringLiteral("1900-01-01"));
    panel->endField()->setText(QStringLiteral("2200-01-01"));
    if (kind != u"conta") {
        panel->chooseKind(kind);
    } else {
        panel->searchButton()->click();
    }
    if (!ended.wait(5000)) {
        qFatal("no search of %s", qPrintable(reference));
    }
    return panel;
}

QStringList accountColumn(const CatalogCurrentAccountPanel &panel, const QString &field)
{
    const int column = int(panel.model()->fields().indexOf(field));
    QStringList out;
    for (int row = 0; row < panel.model()->rowCount(); ++row) {
        out.append(panel.model()->index(row, column).data().toString());
    }
    return out;
}
} // namespace

class TestCatalogCurrentAccountPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT")); }
    void cleanup()
    {
        Clock::setForTesting({});
        PosLocaleController::useConfiguredCode(std::nullopt);
    }

    void thePeriodStartsThreeMonthsBack_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::newRow("end of May") << QDate(2025, 5, 31) << QDate(2025, 2, 28);
        QTest::newRow("leap year") << QDate(2024, 5, 31) << QDate(2024, 2, 29);
        QTest::newRow("across the year") << QDate(2025, 1, 15) << QDate(2024, 10, 15);
    }
    void thePeriodStartsThreeMonthsBack()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QCOMPARE(catalogAccountStart(today), start);
        const qint64 micros = QDateTime(today, QTime(9, 0)).toMSecsSinceEpoch() * 1000;
        Clock::setForTesting([micros] { return micros; });
        CatalogCurrentAccountPanel panel(8);
        QCOMPARE(panel.startField()->text(), start.toString(Qt::ISODate));
        QCOMPARE(panel.endField()->text(), today.toString(Qt::ISODate));
    }

    void typingDropsTheResultAndSendsNothing()
    {
        AccountPanelBackend fixture;
        auto panel = accountPanelShowing(fixture, QStringLiteral("CAF001"));
        QVERIFY(panel->model()->rowCount() > 0);
        const qsizetype sent = fixture.queries();
        QTest::keyClick(panel->referenceField(), Qt::Key_1);
        QVERIFY(panel->rows().isEmpty());
        QCOMPARE(panel->model()->rowCount(), 0);
        QCOMPARE(panel->messageLabel()->text(), QStringLiteral("Sem movimentos"));
        QTest::keyClick(panel->startField(), Qt::Key_Backspace);
        accountLoseFocus(panel->referenceField());
        QCOMPARE(fixture.queries(), sent);
        // A date that fails its check sends nothing either, and says why.
        accountLoseFocus(panel->startField());
        QCOMPARE(panel->startError()->text(), QStringLiteral("Indique uma data válida (aaaa-mm-dd)."));
        panel->startField()->setText(QStringLiteral("2025-2-3"));
        panel->searchButton()->click();
        QVERIFY(panel->startError()->isVisibleTo(panel.get()));
        QCOMPARE(fixture.queries(), sent);
    }

    void onlyAChangedDateFieldSearchesWhenLeft()
    {
        AccountPanelBackend fixture;
        auto panel = accountPanelShowing(fixture, QStringLiteral("CAF001"));
        const qsizetype sent = fixture.queries();
        accountLoseFocus(panel->startField());
        accountLoseFocus(panel->endField());
        QCOMPARE(fixture.queries(), sent);
        QSignalSpy ended(panel.get(), &CatalogCurrentAccountPanel::searchEnded);
        panel->endField()->setText(QStringLiteral("2100-01-01"));
        accountLoseFocus(panel->endField());
        QVERIFY(ended.wait(5000));
        QCOMPARE(fixture.queries(), sent + 1);
        const Row fields = OfficeBackendFixture::requestFields(
            fixture.backend.requestsFor(QStringLiteral("Catalog.CurrentAccount.Query")).constLast());
        QCOMPARE(fields.value(QStringLiteral("Referencia")), QStringLiteral("CAF001"));
        QCOMPARE(fields.value(QStringLiteral("Movimento")), QStringLiteral("conta"));
        QCOMPARE(fields.value(QStringLiteral("Inicio")), QStringLiteral("1900-01-01"));
        QCOMPARE(fields.value(QStringLiteral("Fim")), QStringLiteral("2100-01-01"));
        accountLoseFocus(panel->endField());
        QCOMPARE(fixture.queries(), sent + 1);
    }

    void theReplyBringsItsOwnColumnsButNeverTheHiddenOnes()
    {
        AccountPanelBackend fixture;
        auto panel = accountPanelShowing(fixture, QStringLiteral("CAF001"));
        const QStringList fields = panel->model()->fields();
        const QStringList kindColumns = CatalogAccountRules::kind(QStringLiteral("conta")).columns;
        QCOMPARE(fields.mid(0, kindColumns.size()), kindColumns);
        QCOMPARE(fields.mid(kindColumns.size()), QStringList{"Lote"});
        QVERIFY(panel->rows().first().contains(QStringLiteral("Sistema")));
        QVERIFY(panel->rows().first().contains(QStringLiteral("Numero_LInha_Documento")));
        QCOMPARE(panel->model()->titles().mid(0, 2), (QStringList{"Entidade", "Nome"}));
        QCOMPARE(panel->model()->titles().constLast(), QStringLiteral("Lote"));
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Conta corrente"));
    }

    void numbersShowInTheTabsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouped, Portuguese") << "pt-PT" << "Entrada" << "1.234,5" << "1\u00A0234,5";
        QTest::newRow("a thousand, Portuguese") << "pt-PT" << "Entrada" << "1.200,0" << "1\u00A0200";
        QTest::newRow("grouped, Brazilian setting") << "pt-BR" << "Entrada" << "1.234,5" << "1\u00A0234,5";
        QTest::newRow("grouped, English") << "en" << "Entrada" << "1.234,5" << "1,234.5";
        QTest::newRow("a point alone is the decimal mark") << "en" << "Saida" << "1.234" << "1.234";
        QTest::newRow("whole, no decimals") << "pt-PT" << "Existencias" << "12,000" << "12";
        // A price is an amount: two decimals, as every office amount.
        QTest::newRow("a unit price") << "pt-PT" << "Preco_Linha" << "3.2" << "3,20";
        QTest::newRow("a whole unit price") << "pt-PT" << "Preco_Linha" << "12,000" << "12,00";
        QTest::newRow("a grouped last purchase price") << "pt-PT" << "Preco_Ultima_Compra" << "1.234,5" << "1\u00A0234,50";
        QTest::newRow("a unit price, English") << "en" << "Preco_Linha" << "3,2" << "3.20";
        QTest::newRow("a price that is not a number") << "pt-PT" << "Preco_Linha" << "n/d" << "n/d";
        QTest::newRow("at most three decimals") << "en" << "Quantidade" << "0,12345" << "0.123";
        QTest::newRow("not a number") << "pt-PT" << "Entrada" << "abc" << "abc";
        QTest::newRow("not a numeric field") << "en" << "Armazem" << "1.234,5" << "1.234,5";
        QTest::newRow("date and time") << "pt-PT" << "Data_Documento" << "2025-03-07T10:15:30.000" << "2025-03-07 10:15:30";
        QTest::newRow("date alone") << "pt-PT" << "Data" << "2025-03-07xyz" << "2025-03-07";
        QTest::newRow("Chinese falls back on its own marks") << "zh-Hans" << "Entrada" << "1234,5" << "1,234.5";
    }
    void numbersShowInTheTabsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        PosLocaleController::useConfiguredCode(language);
        CatalogCurrentAccountPanel panel(8);
        QCOMPARE(panel.display(field, value), shown);
    }

    void numericColumnsSortByTheirNumbers()
    {
        const Rows rows{Row{{"Entrada", "1.234,5"}, {"Tipo", "a"}}, Row{{"Entrada", "999"}, {"Tipo", "b"}},
                        Row{{"Entrada", "abc"}, {"Tipo", "c"}}, Row{{"Entrada", "12,5"}, {"Tipo", "d"}},
                        Row{{"Entrada", "0"}, {"Tipo", "e"}}};
        auto order = [](const Rows &sorted) {
            QString out;
            for (const Row &row : sorted) {
                out += row.value(QStringLiteral("Tipo"));
            }
            return out;
        };
        QCOMPARE(order(CatalogAccountRules::sorted(rows, QStringLiteral("Entrada"), true)), QStringLiteral("cedba"));
        QCOMPARE(order(CatalogAccountRules::sorted(rows, QStringLiteral("Entrada"), false)), QStringLiteral("abdce"));
        QCOMPARE(order(CatalogAccountRules::sorted(rows, QStringLiteral("Tipo"), false)), QStringLiteral("edcba"));

        // On the sample: the largest purchase read back whole, not as 1,7.
        AccountPanelBackend fixture;
        auto panel = accountPanelShowing(fixture, QStringLiteral("CAF001"));
        panel->sortBy(QStringLiteral("Entrada"));
        panel->sortBy(QStringLiteral("Entrada"));
        QCOMPARE(accountColumn(*panel, QStringLiteral("Entrada")).first(), QStringLiteral("1\u00A0700"));
        QCOMPARE(panel->pageIndex(), 0);
        panel->sortBy(QStringLiteral("Data_Documento"));
        const QStringList dates = accountColumn(*panel, QStringLiteral("Data_Documento"));
        QVERIFY(std::is_sorted(dates.cbegin(), dates.cend()));
    }

    void thePagerReadsPageOfPages()
    {
        AccountPanelBackend fixture;
        auto panel = accountPanelShowing(fixture, QStringLiteral("CAF001"), QStringLiteral("final_mes"));
        QCOMPARE(panel->rows().size(), 23);
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Fim do mês"));
        panel->choosePageSize(5);
        QCOMPARE(panel->pageLabel()->text(), QStringLiteral("1 / 5"));
        QVERIFY(!panel->previousButton()->isEnabled());
        panel->nextButton()->click();
        QCOMPARE(panel->pageLabel()->text(), QStringLiteral("2 / 5"));
        panel->goToPage(4);
        QCOMPARE(panel->model()->rowCount(), 3);
        QVERIFY(!panel->nextButton()->isEnabled());
        panel->choosePageSize(-1);
        QCOMPARE(panel->pageLabel()->text(), QStringLiteral("1 / 1"));
        QCOMPARE(panel->model()->rowCount(), 23);
        panel->choosePageSize(QVariant());
        QCOMPARE(panel->pageLabel()->text(), QStringLiteral("1 / 3"));
        panel->clear();
        QCOMPARE(panel->pageLabel()->text(), QStringLiteral("1 / 1"));
        QVERIFY(!panel->previousButton()->isEnabled());
        QVERIFY(!panel->nextButton()->isEnabled());
    }

    void theTabSpeaksItsOwnTable_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("Portuguese") << "pt-PT" << "Pesquisar" << "Conta corrente" << "Tipo" << "Referência não indicada.";
        QTest::newRow("Brazilian is Portuguese") << "pt-BR" << "Pesquisar" << "Conta corrente" << "Tipo"
                                                 << "Referência não indicada.";
        QTest::newRow("French") << "fr" << "Rechercher" << "Compte courant" << "Type" << "Indiquez une référence.";
        QTest::newRow("Spanish") << "es" << "Buscar" << "Cuenta corriente" << "Tipo" << "Indique una referencia.";
        QTest::newRow("German") << "de" << "Suchen" << "Kontokorrent" << "Belegart" << "Artikelnummer eingeben.";
        QTest::newRow("Chinese: English") << "zh-Hans" << "Search" << "Current account" << "Type" << "Enter a reference.";
    }
    void theTabSpeaksItsOwnTable()
    {
        QFETCH(QString, language);
        QFETCH(QString, search);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, message);
        PosLocaleController::useConfiguredCode(language);
        AccountPanelBackend fixture;
        CatalogCurrentAccountPanel panel(8);
        panel.show();
        panel.setInputs(fixture.inputs(QString()));
        QCOMPARE(panel.searchButton()->text(), search);
        QCOMPARE(panel.kindList()->displayedText(), kind);
        QCOMPARE(panel.model()->titles().value(panel.model()->fields().indexOf(QStringLiteral("Tipo_Documento"))), title);
        QVERIFY(awaitTask(panel.search()).ok());
        QCOMPARE(panel.referenceError()->text(), message);
        QCOMPARE(fixture.queries(), 0);
    }

    void aReplyOvertakenByTypingIsDropped()
    {
        AccountPanelBackend fixture;
        auto panel = accountPanelShowing(fixture, QStringLiteral("CAF001"));
        fixture.backend.delayReplies(300);
        QSignalSpy ended(panel.get(), &CatalogCurrentAccountPanel::searchEnded);
        panel->searchButton()->click();
        QVERIFY(panel->isBusy());
        QVERIFY(!panel->searchButton()->isEnabled());
        QTest::keyClick(panel->referenceField(), Qt::Key_Backspace);
        QVERIFY(!panel->isBusy());
        QVERIFY(panel->searchButton()->isEnabled());
        QVERIFY(ended.wait(5000));
        QVERIFY(panel->rows().isEmpty());
        QCOMPARE(panel->errorText(), QString());
    }

    void aSaleAtThePointOfSaleIsAMovement()
    {
        FakePlugins fakes;
        resetPosTestEnvironment(fakes);
        AccountPanelBackend fixture;
        const GlobalData data = signInToSample(&fixture.client, fixture.backend.url());
        const auto inserted = awaitTask(PosService::insertPOS(QStringLiteral("I"), data, QStringLiteral("7"), QStringLiteral("00"),
                                                              3, QStringLiteral("CAF001"), QStringLiteral("1.0")));
        ClassicPosRepository::requireNoFault(inserted.value.value_or(std::nullopt));
        const auto header = awaitTask(PosService::getMesaTalao(data, QStringLiteral("7"), false));
        const std::optional<Row> open = ClassicPosRepository::openTicket(
            ClassicPosRepository::rows(header.value->value_or(QString())), QStringLiteral("7"), QStringLiteral("FS"));
        QVERIFY(open);
        const QString ticket = open->value(QStringLiteral("Talao"));
        PosInvoicePaymentPart part;
        part.paymentType = QStringLiteral("N");
        part.method = QStringLiteral("Dinheiro");
        part.amount = QStringLiteral("2.40");
        awaitTask(PosService::addTalaoPaymentPOS(data, part, ticket));
        const auto closed = awaitTask(PosService::closePOS(QStringLiteral("2.40"), QString(), data, QStringLiteral("FS"), QString(),
                                                           QString(), QString(), QString(), QStringLiteral("N"), QString(),
                                                           QString(), QStringLiteral("A"), ticket));
        ClassicPosRepository::requireNoFault(closed.value.value_or(std::nullopt));

        auto panel = accountPanelShowing(fixture, QStringLiteral("CAF001"));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        bool found = false;
        for (const Row &row : panel->rows()) {
            if (row.value(QStringLiteral("Sistema")) == u"TPV" && row.value(QStringLiteral("Saida")) == u"3,0"
                && row.value(QStringLiteral("Data_Documento")).startsWith(today)) {
                found = true;
                QCOMPARE(panel->display(QStringLiteral("Saida"), row.value(QStringLiteral("Saida"))), QStringLiteral("3"));
            }
        }
        QVERIFY(found);
    }
};

QTEST_MAIN(TestCatalogCurrentAccountPanel)
#include "tst_catalog_current_account_panel.moc"
