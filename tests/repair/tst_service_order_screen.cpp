// The service-order sheet against the sample back end in-process (scripted replies only for
// faults): loading an order, saving it and reading it back, the tax-id search and the print
// handed to the print dialog as a one-page A4 PDF whose fields are labelled and secrets masked.
#include "outbox_test_support.h"
#include "core/client/quenzor_service.h"
#include "platform/plugins/plugin.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/unsaved_edits_guard.h"
#include "repair/order/service_order_html.h"
#include "repair/order/service_order_pattern.h"
#include "repair/order/service_order_screen.h"
#include "repair/order/service_order_sheet.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "office_backend_fixture.h"
#include "pdftotext_reader.h"
#include "sample_sign_in.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
struct OrderBench
{
    OrderBench()
    {
        plugins.install();
        backend.useSampleBackend();
        service = std::make_unique<QuenzorService>(&client, backend.url());
        session = officeSampleSession(&client, backend.url());
    }

    ServiceOrderScreen *open(const QString &repair)
    {
        screen = std::make_unique<ServiceOrderScreen>(service.get(), session, repair, false, [this] { ++backs; });
        screen->resize(1000, 900);
        screen->show();
        return screen.get();
    }

    QList<FakeBackend::Request> sent(const QString &operation) const
    {
        QList<FakeBackend::Request> out;
        for (const FakeBackend::Request &request : backend.requestsFor(QStringLiteral("KIVO"))) {
            if (request.field(QStringLiteral("Operation")) == operation) {
                out.append(request);
            }
        }
        return out;
    }

    QLineEdit *edit(const QString &field) const { return screen->sheet()->edits.value(field); }
    void click(const char *name) const
    {
        QTest::mouseClick(screen->findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    FakePlugins plugins;
    FakeBackend backend;
    QNetworkAccessManager client;
    std::unique_ptr<QuenzorService> service;
    QuenzorSession session;
    std::unique_ptr<ServiceOrderScreen> screen;
    int backs = 0;
};

// Notes which controls of the sheet are still shown when the PDF reaches the dialog.
class OrderWatchingPrinting : public FakePrinting
{
public:
    QPointer<ServiceOrderScreen> screen;
    QStringList shownWhilePrinting;
    QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override
    {
        if (screen) {
            ServiceOrderSheet *sheet = screen->sheet();
            const QList<QWidget *> controls{sheet->search, sheet->found, sheet->clearPattern,
                                            sheet->calendars.value(QStringLiteral("DataAbertura")),
                                            sheet->calendars.value(QStringLiteral("PrevisaoDiagnostico"))};
            for (QWidget *control : controls) {
                if (control->isVisibleTo(screen)) {
                    shownWhilePrinting.append(control->objectName());
                }
            }
        }
        return FakePrinting::printPdf(std::move(pdf), std::move(jobName));
    }
};

// A print dialog that fails.
class OrderFailingPrinting : public FakePrinting
{
public:
    QCoro::Task<bool> printPdf(QByteArray, QString) override
    {
        throw PluginError(QStringLiteral("no printing service"));
        co_return false;
    }
};

QStringList orderFoundKeys(const ServiceOrderScreen &screen)
{
    QStringList out;
    for (const Row &row : screen.results()) {
        out.append(row.value(QStringLiteral("Reparacao")));
    }
    return out;
}
} // namespace

class TestServiceOrderScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Nothing one test left unanswered reaches the next.
    void cleanup() { clearOutboxForTest(); }

    void aSampleOrderFillsTheSheet()
    {
        OrderBench bench;
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        QVERIFY(!screen->errorText());
        QCOMPARE(bench.edit(QStringLiteral("Nome"))->text(), QStringLiteral("Ana Martins"));
        QCOMPARE(bench.edit(QStringLiteral("Modelo"))->text(), QStringLiteral("iPhone 13"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"))
                    .match(bench.edit(QStringLiteral("DataAbertura"))->text())
                    .hasMatch());
        QVERIFY(screen->sheet()->counter->isChecked());
        const QString company = screen->draft().values.value(QStringLiteral("NomeEmpresa"));
        QVERIFY(!company.isEmpty());
        QVERIFY(screen->sheet()->conditions->text().contains(QStringLiteral("2. A ") + company + QStringLiteral(" não se")));
        QVERIFY(screen->sheet()->header->plainText().contains(company));
        QCOMPARE(bench.sent(QStringLiteral("Order.Read")).size(), 1);
        QCOMPARE(bench.sent(QStringLiteral("Order.Read")).first().field(QStringLiteral("Reparacao")), QStringLiteral("1003"));
    }

    void rowsOfAnotherCompanyOrRepairAreNotFound_data()
    {
        QTest::addColumn<QString>("repair");
        QTest::addColumn<QString>("company");
        QTest::newRow("other company") << "1003" << "y";
        QTest::newRow("other repair") << "1004" << "x";
    }
    void rowsOfAnotherCompanyOrRepairAreNotFound()
    {
        QFETCH(QString, repair);
        QFETCH(QString, company);
        OrderBench bench;
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        bench.backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), [&](const FakeBackend::Request &request) {
            if (request.field(QStringLiteral("Operation")) != u"Order.Read") {
                return bench.backend.useSampleBackend().handle(request);
            }
            return FakeBackend::rows({{{QStringLiteral("Reparacao"), repair}, {QStringLiteral("Empresa"), company},
                                       {QStringLiteral("Nome"), QStringLiteral("Outro")}}});
        });
        awaitTask(screen->load(QStringLiteral("1003")));
        QCOMPARE(screen->errorText().value_or(QString()), (QStringLiteral("Ordem de Serviço não encontrada.")));
        QCOMPARE(bench.edit(QStringLiteral("Nome"))->text(), QStringLiteral("Ana Martins"));
        QCOMPARE(screen->repair(), QStringLiteral("1003"));
    }

    void saveSendsTheFieldsAndTheyReadBack()
    {
        OrderBench bench;
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        bench.edit(QStringLiteral("PrevisaoDiagnostico"))->setText(QStringLiteral("1/2/2027"));
        bench.edit(QStringLiteral("IMEI"))->setText(QStringLiteral("356938035643809"));
        bench.edit(QStringLiteral("PinSIM"))->setText(QStringLiteral("4321"));
        bench.edit(QStringLiteral("Nome"))->setText(QStringLiteral("Não guardado"));
        QTest::mouseClick(screen->sheet()->carrier, Qt::LeftButton);
        QTest::mouseClick(screen->sheet()->pattern, Qt::LeftButton, {}, QPoint(14, 14));
        QTest::mouseClick(screen->sheet()->pattern, Qt::LeftButton, {}, QPoint(47, 47));
        bench.click("serviceOrderSave");
        QTRY_COMPARE(screen->noticeText().value_or(QString()), QStringLiteral("Ordem de Serviço guardada."));
        const QList<FakeBackend::Request> saves = bench.sent(QStringLiteral("Order.Save"));
        QCOMPARE(saves.size(), 1);
        QStringList sent;
        for (const char *name : {"Reparacao", "PrevisaoDiagnostico", "IMEI", "EntradaBalcao", "EntradaTransportadora",
                                 "PinSIM", "PadraoDesbloqueio", "CondicoesVersao"}) {
            sent.append(saves.first().field(QString::fromLatin1(name)));
        }
        QCOMPARE(sent, (QStringList{"1003", "2027-02-01", "356938035643809", "1", "1", "4321", "1-5", "ZKPM-2026-01"}));

        ServiceOrderScreen *again = bench.open(QStringLiteral("1003"));

        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        QCOMPARE(bench.edit(QStringLiteral("PrevisaoDiagnostico"))->text(), QStringLiteral("01/02/2027"));
        QCOMPARE(bench.edit(QStringLiteral("PinSIM"))->text(), QStringLiteral("4321"));
        QCOMPARE(bench.edit(QStringLiteral("Nome"))->text(), QStringLiteral("Ana Martins"));
        QVERIFY(again->sheet()->carrier->isChecked());
        QCOMPARE(again->sheet()->pattern->value(), QStringLiteral("1-5"));
    }

    // The reply of a save is lost and the clerk corrects a field before saving again: the retry
    // goes under the first id, and the sheet read afresh holds the correction.
    void anEditedSaveAfterALostReplyHoldsTheEdit()
    {
        OrderBench bench;
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        bench.edit(QStringLiteral("PinSIM"))->setText(QStringLiteral("1111"));
        // The first save's reply is lost after the back end applied it, whatever else is read.
        SampleBackend *sample = &bench.backend.useSampleBackend();
        auto saves = std::make_shared<int>(0);
        bench.backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), [sample, saves](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            reply.drop = request.field(QStringLiteral("Operation")) == u"Order.Save" && ++*saves == 1;
            return reply;
        });
        bench.click("serviceOrderSave");
        QTRY_VERIFY(screen->errorText().has_value());
        QVERIFY(!screen->isLoading());

        bench.edit(QStringLiteral("PinSIM"))->setText(QStringLiteral("2222"));
        bench.click("serviceOrderSave");
        QTRY_COMPARE(screen->noticeText().value_or(QString()), QStringLiteral("Ordem de Serviço guardada."));
        const QList<FakeBackend::Request> sent = bench.sent(QStringLiteral("Order.Save"));
        QVERIFY(sent.size() >= 2);
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
        const QRegularExpression form(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$"));
        for (const FakeBackend::Request &save : sent) {
            QVERIFY2(form.match(save.comId).hasMatch(), qPrintable(save.comId));
        }

        bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        QCOMPARE(bench.edit(QStringLiteral("PinSIM"))->text(), QStringLiteral("2222"));
    }

    // A save of the sheet left unanswered (applied with its reply lost, or never reached), maybe
    // followed by another program's save of the sheet; the clerk leaves, or the program starts
    // anew, and opens the sheet again. It is decided against the sheet as read: the sheet shows
    // what is stored (the kept save only while nobody saved over it), the clerk is told, and
    // "Guardar" says saved only of what the sheet then holds.
    void aKeptSaveIsDecidedOnTheSheetReadAgain_data()
    {
        QTest::addColumn<bool>("reached");
        QTest::addColumn<bool>("otherSave");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QString>("imei");        // shown on reopening
        QTest::addColumn<QString>("accessories"); // shown on reopening
        QTest::addColumn<QString>("notice");      // how the sentence begins
        QTest::addColumn<bool>("sentAsItself");   // Guardar confirms the kept save under its id
        const QString imei = QStringLiteral("356938035643809");
        const QString mine = QStringLiteral("Carregador e cabo");
        const QString theirs = QStringLiteral("Carregador e capa (outro balcao)");
        const QString done = QStringLiteral("A gravação desta folha que tinha ficado sem resposta ficou feita");
        const QString overIt = QStringLiteral("Uma gravação desta folha ficou sem resposta e, entretanto, a folha foi "
                                              "guardada de outra forma");
        QTest::newRow("applied, reply lost") << true << false << false << imei << mine << done << false;
        QTest::newRow("applied, reply lost, restart") << true << false << true << imei << mine << done << false;
        QTest::newRow("applied, then saved over") << true << true << false << imei << theirs << overIt << false;
        QTest::newRow("never reached")
            << false << false << false << imei << mine
            << QStringLiteral("Uma gravação desta folha ficou sem resposta e não está guardada") << true;
        QTest::newRow("never reached, saved over since") << false << true << true << QString() << theirs << overIt
                                                         << false;
    }

    void aKeptSaveIsDecidedOnTheSheetReadAgain()
    {
        QFETCH(bool, reached);
        QFETCH(bool, otherSave);
        QFETCH(bool, restart);
        QFETCH(QString, imei);
        QFETCH(QString, accessories);
        QFETCH(QString, notice);
        QFETCH(bool, sentAsItself);
        OrderBench bench;
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        bench.edit(QStringLiteral("Senha"))->clear();
        bench.edit(QStringLiteral("PinSIM"))->clear();
        bench.edit(QStringLiteral("IMEI"))->setText(QStringLiteral("356938035643809"));
        bench.edit(QStringLiteral("Acessorios"))->setText(QStringLiteral("Carregador e cabo"));
        SampleBackend *sample = &bench.backend.useSampleBackend();
        auto saves = std::make_shared<int>(0);
        bench.backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), [sample, saves, reached](const FakeBackend::Request &request) {
            const bool first = request.field(QStringLiteral("Operation")) == u"Order.Save" && ++*saves == 1;
            FakeBackend::Reply reply = first && !reached ? FakeBackend::Reply{} : sample->handle(request);
            reply.drop = first;
            return reply;
        });
        bench.click("serviceOrderSave");
        QTRY_VERIFY(screen->errorText().has_value());
        bench.screen.reset();
        if (otherSave) {
            const Row theirs{{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                             {QStringLiteral("Acessorios"), QStringLiteral("Carregador e capa (outro balcao)")}};
            QVERIFY(awaitTask(bench.service->kivo(bench.session, QStringLiteral("Order.Save"), theirs)).ok());
        }
        if (restart) {
            WriteOutbox::closeForTesting();
        }
        const qsizetype before = bench.sent(QStringLiteral("Order.Save")).size();

        screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        QCOMPARE(bench.sent(QStringLiteral("Order.Save")).size(), before); // nothing sent by itself
        QVERIFY2(screen->noticeText().value_or(QString()).startsWith(notice),
                 qPrintable(screen->noticeText().value_or(QString())));
        QCOMPARE(bench.edit(QStringLiteral("IMEI"))->text(), imei);
        QCOMPARE(bench.edit(QStringLiteral("Acessorios"))->text(), accessories);

        bench.click("serviceOrderSave");
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->errorText(), std::optional<QString>());
        QCOMPARE(screen->noticeText(), std::optional<QString>(QStringLiteral("Ordem de Serviço guardada.")));
        const QList<FakeBackend::Request> sent = bench.sent(QStringLiteral("Order.Save"));
        QCOMPARE(sent.size(), before + 1);
        QCOMPARE(sent.last().comId == sent.first().comId, sentAsItself);
        // "guardada" is true of what the sheet shows: the stored sheet reads the same.
        screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        QCOMPARE(screen->noticeText(), std::optional<QString>());
        QCOMPARE(bench.edit(QStringLiteral("IMEI"))->text(), imei);
        QCOMPARE(bench.edit(QStringLiteral("Acessorios"))->text(), accessories);
    }

    // A save carrying the device's password or PIN whose reply was lost is not kept on disk: the
    // outbox file holds neither, and the clerk reads that it was not kept.
    void aLostSaveWithThePinIsNotKeptInClear()
    {
        OrderBench bench;
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        bench.edit(QStringLiteral("Senha"))->setText(QStringLiteral("Segredo-7391"));
        bench.edit(QStringLiteral("PinSIM"))->setText(QStringLiteral("4826"));
        bench.backend.faultNext(QStringLiteral("KIVO.Order.Save"), FakeBackend::Fault::replyLost);
        bench.click("serviceOrderSave");
        QTRY_VERIFY(screen->errorText().has_value());
        QVERIFY2(screen->errorText()->contains(QStringLiteral("não ficam guardados no computador")),
                 qPrintable(*screen->errorText()));
        WriteOutbox::closeForTesting();
        QByteArray stored;
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile file(WriteOutbox::filePath() + suffix);
            if (file.open(QIODevice::ReadOnly)) {
                stored += file.readAll();
            }
        }
        QVERIFY(!stored.contains("Segredo-7391"));
        QVERIFY(!stored.contains("4826"));

        // Still open, the sheet sends it again as it went, under its id.
        bench.click("serviceOrderSave");
        QTRY_COMPARE(screen->noticeText().value_or(QString()), QStringLiteral("Ordem de Serviço guardada."));
        const QList<FakeBackend::Request> sent = bench.sent(QStringLiteral("Order.Save"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
    }

    void whatTheSheetShowsIsKeptOrReadOnly()
    {
        OrderBench bench;
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        for (const char *name : {"NumeroOrdem", "DataAbertura", "Nome", "Morada", "Contacto", "Email"}) {
            QVERIFY2(bench.edit(QString::fromLatin1(name))->isReadOnly(), name);
        }
        const QList<std::pair<QString, QString>> typed{
            {QStringLiteral("Tipo"), QStringLiteral("Smartphone")},   {QStringLiteral("Marca"), QStringLiteral("Apple Inc.")},
            {QStringLiteral("Modelo"), QStringLiteral("iPhone 13 mini")}, {QStringLiteral("NumeroSerie"), QStringLiteral("SN-77")},
            {QStringLiteral("Senha"), QStringLiteral("0000")},          {QStringLiteral("Acessorios"), QStringLiteral("Capa")},
            {QStringLiteral("EstadoGeral"), QStringLiteral("Riscos no ecrã")}};
        for (const auto &[field, text] : typed) {
            QVERIFY2(!bench.edit(field)->isReadOnly(), qPrintable(field));
            bench.edit(field)->setText(text);
        }
        screen->sheet()->description->setPlainText(QStringLiteral("Não carrega."));
        QVERIFY(screen->hasUnsavedEdits());
        bench.click("serviceOrderSave");
        QTRY_COMPARE(screen->noticeText().value_or(QString()), QStringLiteral("Ordem de Serviço guardada."));
        QVERIFY(!screen->hasUnsavedEdits());
        // Said beside the button that saved, not above the sheet out of view.
        auto *besideButtons = screen->findChild<QLabel *>(QStringLiteral("serviceOrderButtonsMessage"));
        QVERIFY(besideButtons->isVisibleTo(screen));
        QCOMPARE(besideButtons->text(), QStringLiteral("Ordem de Serviço guardada."));
        // A new edit makes "guardada" untrue: it goes.
        bench.edit(QStringLiteral("Marca"))->setText(QStringLiteral("Apple"));
        QVERIFY(!screen->noticeText().has_value());
        QVERIFY(!besideButtons->isVisibleTo(screen));

        bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        for (const auto &[field, text] : typed) {
            if (field != u"Marca") {
                QCOMPARE(bench.edit(field)->text(), text);
            }
        }
        QCOMPARE(bench.edit(QStringLiteral("Marca"))->text(), QStringLiteral("Apple Inc."));
        QCOMPARE(bench.screen->sheet()->description->toPlainText(), QStringLiteral("Não carrega."));
    }

    void leavingWithUnsavedEditsAsksFirst()
    {
        OrderBench bench;
        bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        bench.click("serviceOrderBack");
        QTRY_COMPARE(bench.backs, 1); // nothing edited: no question
        bench.edit(QStringLiteral("Marca"))->setText(QStringLiteral("Outra"));
        bench.click("serviceOrderBack");
        QCoreApplication::processEvents();
        QCOMPARE(bench.backs, 1); // asked, not left
    }

    void everyWayOutAsksTheEditorsQuestion_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Voltar ao KIVO") << QStringLiteral("serviceOrderBack");
        QTest::newRow("the back arrow") << QStringLiteral("posPageBack");
        QTest::newRow("Esc") << QStringLiteral("escape");
        QTest::newRow("another repair found") << QStringLiteral("found");
    }

    void everyWayOutAsksTheEditorsQuestion()
    {
        QFETCH(QString, way);
        OrderBench bench;
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        int closes = 0;
        screen->setOnClose([&closes] { ++closes; });
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        QListWidget *found = screen->sheet()->found;
        if (way == u"found") {
            bench.edit(QStringLiteral("NIF"))->setText(QStringLiteral("123456789"));
            bench.click("serviceOrderSearch");
            QTRY_COMPARE(found->count(), 2);
        }
        const auto left = [&] { return bench.backs + closes + (screen->repair() != u"1003" ? 1 : 0); };
        const auto leave = [&] {
            if (way == u"escape") {
                QTest::keyClick(bench.edit(QStringLiteral("Marca")), Qt::Key_Escape);
            } else if (way == u"found") {
                QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, found->visualItemRect(found->item(0)).center());
            } else {
                QTest::mouseClick(screen->findChild<QAbstractButton *>(way), Qt::LeftButton);
            }
        };
        const auto answer = [screen](const char *button) {
            QTRY_VERIFY(screen->guard()->question());
            QCOMPARE(screen->guard()->question()->text(), UnsavedEditsGuard::questionText);
            screen->guard()->question()->findChild<QPushButton *>(QLatin1String(button))->click();
        };
        bench.edit(QStringLiteral("Marca"))->setText(QStringLiteral("Outra"));
        QVERIFY(screen->hasUnsavedEdits());

        leave();
        answer("unsavedEditsKeep");
        QCoreApplication::processEvents();
        QCOMPARE(left(), 0);
        QCOMPARE(bench.edit(QStringLiteral("Marca"))->text(), QStringLiteral("Outra"));
        QVERIFY(screen->hasUnsavedEdits());

        leave();
        answer("unsavedEditsDiscard");
        QTRY_COMPARE(left(), 1);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->hasUnsavedEdits()); // given up: nothing left to ask about
        QVERIFY(bench.sent(QStringLiteral("Order.Save")).isEmpty());
    }

    void saveRefusesABadDateAndAMissingRepair()
    {
        OrderBench bench;
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        bench.edit(QStringLiteral("PrevisaoDiagnostico"))->setText(QStringLiteral("2026-12-31"));
        bench.click("serviceOrderSave");
        QVERIFY(screen->sheet()->diagnosisError->isVisibleTo(screen));
        QCOMPARE(bench.sent(QStringLiteral("Order.Save")).size(), 0);

        ServiceOrderScreen *empty = bench.open(QString());

        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        bench.click("serviceOrderSave");
        QCOMPARE(empty->errorText().value_or(QString()), (QStringLiteral("Abra uma reparação antes de guardar a Ordem de Serviço.")));
        QCOMPARE(bench.sent(QStringLiteral("Order.Save")).size(), 0);
        QCOMPARE(bench.sent(QStringLiteral("Order.Read")).size(), 1);
    }

    void searchByTaxId()
    {
        OrderBench bench;
        ServiceOrderScreen *screen = bench.open(QString());
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        bench.edit(QStringLiteral("NIF"))->setText(QStringLiteral(" 123.456-789 "));
        bench.click("serviceOrderSearch");
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(orderFoundKeys(*screen), (QStringList{"1011", "1003"}));
        QCOMPARE(screen->sheet()->found->count(), 2);
        QVERIFY(screen->sheet()->found->item(0)->text().startsWith(QStringLiteral("#1011  ")));
        QCOMPARE(bench.sent(QStringLiteral("Query")).first().field(QStringLiteral("Entidade")), QStringLiteral("C0001"));

        // A tap on a line opens that order and clears the list.
        QListWidget *found = screen->sheet()->found;
        QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, found->visualItemRect(found->item(1)).center());
        QTRY_COMPARE(screen->repair(), QStringLiteral("1003"));
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->results().isEmpty());

        bench.edit(QStringLiteral("NIF"))->setText(QStringLiteral("12"));
        bench.click("serviceOrderSearch");
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->noticeText().value_or(QString()), (QStringLiteral("Nenhuma reparação encontrada para este NIF.")));

        bench.edit(QStringLiteral("NIF"))->setText(QStringLiteral("245678901"));
        bench.click("serviceOrderSearch");
        QTRY_COMPARE(screen->repair(), QStringLiteral("1006"));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(bench.edit(QStringLiteral("Nome"))->text(), QStringLiteral("Diogo Ferreira"));
        QVERIFY(screen->results().isEmpty());
    }

    void aLongSearchListsTheTwentyHighest()
    {
        OrderBench bench;
        // A second customer record with Ana Martins's tax id, and 23 more repairs over both.
        QSqlQuery insert(bench.backend.useSampleBackend().database());
        QVERIFY(insert.exec(QStringLiteral(
            "INSERT INTO entities (company, code, name, tax_id, address, postal_code, city, country, email, phone, record) "
            "VALUES ('x', 'C0900', 'Ana Martins (loja)', '123456789', '', '', '', 'PT', '', '', '{}')")));
        QStringList numbers;
        for (int number = 2001; number <= 2023; ++number) {
            QVERIFY(insert.prepare(QStringLiteral(
                "INSERT INTO kivo_repairs (company, number, entity, equipment, brand, model, serial, state, started_at, "
                "due_on, record) VALUES ('x', ?, ?, 'Portátil', 'Lenovo', 'T14', '', 'ENT', '2026-01-05', '2026-01-09', '{}')")));
            insert.addBindValue(number);
            insert.addBindValue(number % 2 ? QStringLiteral("C0900") : QStringLiteral("C0001"));
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
            numbers.prepend(QString::number(number));
        }
        ServiceOrderScreen *screen = bench.open(QString());
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        bench.edit(QStringLiteral("NIF"))->setText(QStringLiteral("123456789"));
        bench.click("serviceOrderSearch");
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        QVERIFY(!screen->errorText());
        QCOMPARE(orderFoundKeys(*screen), numbers.mid(0, 20));
        QCOMPARE(screen->sheet()->found->count(), 20);
        QStringList searched;
        for (const FakeBackend::Request &request : bench.sent(QStringLiteral("Query"))) {
            searched.append(request.field(QStringLiteral("Entidade")));
        }
        searched.sort();
        QCOMPARE(searched, (QStringList{"C0001", "C0900"}));
    }

    void theCalendarButtonPicksADate()
    {
        OrderBench bench;
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        QLineEdit *field = bench.edit(QStringLiteral("PrevisaoDiagnostico"));
        field->setText(QStringLiteral("15/03/2027"));
        QToolButton *calendar = screen->sheet()->calendars.value(QStringLiteral("PrevisaoDiagnostico"));

        QTest::mouseClick(calendar, Qt::LeftButton);
        DatePickDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<DatePickDialog *>()) != nullptr && dialog->isVisible());
        QCOMPARE(dialog->calendar()->selectedDate(), QDate(2027, 3, 15));
        QCOMPARE(dialog->calendar()->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(dialog->calendar()->maximumDate(), QDate(2200, 1, 1));
        dialog->calendar()->setSelectedDate(QDate(2027, 4, 2));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("datePickOk")), Qt::LeftButton);
        QTRY_COMPARE(field->text(), QStringLiteral("02/04/2027"));
        QCOMPARE(screen->draft().text(QStringLiteral("PrevisaoDiagnostico")), QStringLiteral("02/04/2027"));
        QTRY_VERIFY(screen->findChild<DatePickDialog *>() == nullptr);

        // Cancelled, the field keeps its date.
        QTest::mouseClick(calendar, Qt::LeftButton);
        QTRY_VERIFY((dialog = screen->findChild<DatePickDialog *>()) != nullptr && dialog->isVisible());
        dialog->calendar()->setSelectedDate(QDate(2027, 5, 9));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("datePickCancel")), Qt::LeftButton);
        QTRY_VERIFY(screen->findChild<DatePickDialog *>() == nullptr);
        QCOMPARE(field->text(), QStringLiteral("02/04/2027"));
    }

    void printHandsOneA4PageToTheDialog_data()
    {
        QTest::addColumn<QString>("repair");
        QTest::addColumn<QString>("name");
        QTest::newRow("repair") << "1003" << "Ordem-Servico-1003.pdf";
        QTest::newRow("blank sheet") << "" << "Ordem-Servico-ficha.pdf";
    }
    void printHandsOneA4PageToTheDialog()
    {
        QFETCH(QString, repair);
        QFETCH(QString, name);
        OrderBench bench;
        ServiceOrderScreen *screen = bench.open(repair);
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        bench.click("serviceOrderPrint");
        QTRY_COMPARE(bench.plugins.printing->printed.size(), 1);
        QTRY_VERIFY(!screen->isPrinting());
        QCOMPARE(bench.plugins.printing->jobNames, QStringList{name});
        QVERIFY(screen->sheet()->search->isVisibleTo(screen)); // back after the print

        QBuffer buffer;
        buffer.setData(bench.plugins.printing->printed.first());
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QCOMPARE(document.status(), QPdfDocument::Status::Ready);
        QCOMPARE(document.pageCount(), 1);
        const QSizeF points = document.pagePointSize(0);
        QVERIFY2(qAbs(points.width() - 595.28) <= 0.5 && qAbs(points.height() - 841.89) <= 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(points.width()).arg(points.height())));
    }

    void theCaptureLeavesOutTheControls()
    {
        OrderBench bench;
        auto watching = std::make_shared<OrderWatchingPrinting>();
        bench.plugins.printing = watching;
        bench.plugins.install();
        ServiceOrderScreen *screen = bench.open(QString());
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        watching->screen = screen;
        bench.edit(QStringLiteral("NIF"))->setText(QStringLiteral("123456789"));
        bench.click("serviceOrderSearch");
        QTRY_COMPARE(screen->results().size(), 2);
        QVERIFY(screen->sheet()->found->isVisibleTo(screen));
        bench.click("serviceOrderPrint");
        QTRY_COMPARE(watching->printed.size(), 1);
        // What the print saw, the sheet just drawn into the image.
        QCOMPARE(watching->shownWhilePrinting, QStringList());
        QTRY_VERIFY(!screen->isPrinting());
        QVERIFY(screen->sheet()->found->isVisibleTo(screen));
    }

    void aFailedPrintGivesTheGenericError()
    {
        OrderBench bench;
        bench.plugins.printing = std::make_shared<OrderFailingPrinting>();
        bench.plugins.install();
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        awaitTask(screen->print());
        QCOMPARE(screen->errorText().value_or(QString()), (QStringLiteral("Não foi possível concluir a operação da Ordem de Serviço.")));
        QVERIFY(!screen->isPrinting());
    }

    void thePrintedSheetLabelsEveryFieldAndMasksSecrets()
    {
        OrderBench bench;
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        bench.edit(QStringLiteral("Senha"))->setText(QStringLiteral("abc123"));
        bench.edit(QStringLiteral("PinSIM"))->setText(QStringLiteral("4321"));
        Q_EMIT screen->sheet()->pattern->changed(QStringLiteral("1,5,9,6"));
        awaitTask(screen->print());
        QCOMPARE(bench.plugins.printing->printed.size(), 1);

        // Words as they stand on the page, one blank between them, whatever the columns.
        const QString text = pdfToText(bench.plugins.printing->printed.first()).simplified();
        for (const QString &label : {QStringLiteral("Nº Ordem"), QStringLiteral("Data de Abertura"), QStringLiteral("NIF"),
                                     QStringLiteral("Nome"), QStringLiteral("Morada"), QStringLiteral("Contacto"),
                                     QStringLiteral("Marca"), QStringLiteral("Modelo"), QStringLiteral("Nº Série"),
                                     QStringLiteral("IMEI"), QStringLiteral("Senha"), QStringLiteral("Pin SIM"),
                                     QStringLiteral("Padrão de Desbloqueio"), QStringLiteral("Acessórios"),
                                     QStringLiteral("Estado Geral"), QStringLiteral("Entrada"),
                                     QStringLiteral("DESCRIÇÃO DO CLIENTE"), QStringLiteral("CONDIÇÕES GERAIS"),
                                     QStringLiteral("ASSINATURA CLIENTE")}) {
            QVERIFY2(text.contains(label), qPrintable(label + QStringLiteral(" in: ") + text));
        }
        // Values print as text, each on its label's line.
        for (const QString &labelled : {QStringLiteral("Nome Ana Martins"), QStringLiteral("Modelo iPhone 13"),
                                        QStringLiteral("Entrada Balcão"), QStringLiteral("Senha ••••"),
                                        QStringLiteral("Pin SIM ••••"), QStringLiteral("Padrão de Desbloqueio ••••")}) {
            QVERIFY2(text.contains(labelled), qPrintable(labelled + QStringLiteral(" in: ") + text));
        }
        // The customer takes the sheet home: no secret on it.
        QVERIFY(!text.contains(QStringLiteral("abc123")));
        QVERIFY(!text.contains(QStringLiteral("4321")));
        QVERIFY(!text.contains(QStringLiteral("1,5,9,6")));
        QCOMPARE(text.count(QStringLiteral("••••")), 3);
    }
};

QTEST_MAIN(TestServiceOrderScreen)
#include "tst_service_order_screen.moc"
