// The sale screen's commands against the sample back end in-process: the dispatch on the
// action keys, insert and delete by reference, the barcode, the copy of a document, the
// deletion of every line and the menu of further functions.
#include "controls/value_list_dialog.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/sale/cached_article_image.h"
#include "pos/sale/calculator/classic_multiplication_dialog.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_pos_screen_ticket_panel.h"
#include "pos/sale/classic_ticket_line_model.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/images/file_image_store.h"
#include "pos/sale/images/product_image_cache.h"

#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"
#include "sample_sale.h"
#include "scripted_command_pages.h"
#include "scripted_workspace_pages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using PosBackendFixture::requestFields;


namespace {

ClassicArticle tile(const QString &code)
{
    return {code, code, QStringLiteral("CAF"), std::nullopt};
}

// The pages both doubles script, the command pages over the position and review pages.
struct Pages
{
    ScriptedWorkspacePages base;
    ScriptedCommandPages commands;

    ClassicWorkspacePages pages() const { return commands.pages(base.pages()); }
};

QMessageBox *deleteQuestion(QWidget *workspace)
{
    return workspace->findChild<QMessageBox *>(QStringLiteral("delete-all-question"));
}

void clickOther(ValueListDialog *dialog, int row)
{
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("valueListItems"));
    QVERIFY(list && list->count() > row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

} // namespace

class TestClassicWorkspaceActions : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

    std::unique_ptr<ClassicWorkspace> make(SampleSale &sale, PosTerminal terminal, const Pages &pages,
                                           std::function<void()> onExit = {},
                                           std::function<QCoro::Task<void>()> onConfigure = {})
    {
        auto workspace = std::make_unique<ClassicWorkspace>(
            ClassicWorkspaceInputs{sale.data(), terminal, std::move(onExit), std::move(onConfigure), pages.pages(), {}});
        workspace->resize(970, 600);
        workspace->show();
        return workspace;
    }

    static void ready(ClassicWorkspace *workspace)
    {
        QTRY_VERIFY(!workspace->isBusy() && !workspace->terminal().categories().isEmpty());
    }

    static void act(ClassicWorkspace *workspace, const QString &key, const QString &typed = QString())
    {
        workspace->screen()->inputs().onAction(key, workspace->screen()->keypad(), typed);
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        PosLocaleController::useConfiguredCode(std::nullopt);
    }

    // Key x terminal kind x busy -> the page opened, the notice shown, or nothing at all.
    void dispatch_data()
    {
        QTest::addColumn<PosTerminal>("terminal");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("effect"); // a page of the doubles, "notice", or "" for nothing
        const PosTerminal waiter = PosTerminal::restaurante2;
        QTest::newRow("history opens its page") << PosTerminal::restaurante << false << "Histórico" << "history";
        QTest::newRow("reports open their page") << PosTerminal::restaurante << false << "Relatórios" << "report";
        QTest::newRow("article search") << PosTerminal::restaurante << false << "Artigos" << "search";
        QTest::newRow("barcode opens the scanner") << PosTerminal::balcao << false << "Ler código de barras" << "scanner";
        QTest::newRow("copy on a table") << PosTerminal::mesaZero << false << "Copiar" << "copy";
        QTest::newRow("unknown key") << PosTerminal::restaurante << false << "Transferir" << "notice";
        QTest::newRow("busy drops history") << PosTerminal::restaurante << true << "Histórico" << "";
        QTest::newRow("busy drops an unknown key") << PosTerminal::restaurante << true << "Transferir" << "";
        QTest::newRow("line tap") << PosTerminal::restaurante << false << "Selecionar:CAF001" << "";
        for (const char *key : {"Entidades", "Histórico", "Relatórios", "Copiar", "Quick"}) {
            QTest::addRow("waiter entry ignores %s", key) << waiter << false << QString::fromUtf8(key) << "";
        }
        QTest::newRow("varejo ignores Quick") << PosTerminal::varejo << false << "Quick" << "";
        QTest::newRow("varejo still searches articles") << PosTerminal::varejo << false << "Artigos" << "search";
    }

    void dispatch()
    {
        QFETCH(PosTerminal, terminal);
        QFETCH(bool, busy);
        QFETCH(QString, key);
        QFETCH(QString, effect);
        SampleSale sale(terminal == PosTerminal::balcao || terminal == PosTerminal::varejo ? QStringLiteral("LOJA2")
                                                                                           : QStringLiteral("x"));
        Pages pages;
        auto workspace = make(sale, terminal, pages);
        if (busy) {
            QVERIFY(workspace->isBusy()); // start-up still runs
        } else {
            ready(workspace.get());
            if (terminal == PosTerminal::restaurante || terminal == PosTerminal::mesaZero) {
                QTRY_VERIFY(!workspace->ticket().talao().isEmpty()); // the counter's open ticket
            }
        }
        const QString command = workspace->ticket().command();
        const QString talao = workspace->ticket().talao();
        const int rows = workspace->screen()->ticketPanel()->model()->rowCount();
        const int sent = int(sale.actions().size());
        act(workspace.get(), key);
        if (effect.isEmpty()) {
            // Nothing opens and nothing leaves, even once the start-up is over.
            QTRY_VERIFY(!workspace->isBusy());
            QCoreApplication::processEvents();
            QCOMPARE(pages.commands.calls().order, QStringList());
            QCOMPARE(pages.base.calls().order, QStringList());
            QVERIFY(!sale.actions().mid(busy ? 0 : sent).contains(QStringLiteral("POS.Insert")));
            if (!busy) {
                QCOMPARE(int(sale.actions().size()), sent);
                QCOMPARE(workspace->ticket().command(), command);
                QCOMPARE(workspace->ticket().talao(), talao);
                QCOMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), rows);
            }
            return;
        }
        QTRY_COMPARE(pages.commands.calls().order, QStringList{effect});
        if (effect == u"notice") {
            QCOMPARE(pages.commands.calls().noticeTitles, QStringList{key});
            QCOMPARE(pages.commands.calls().noticeTexts.first(),
                     QStringLiteral("Esta função mantém o botão original. A integração específica está pendente."));
        }
        if (effect == u"copy") {
            // The loader read the copyable types through the lookup.
            QTRY_COMPARE(pages.commands.calls().copyTypes.size(), 1);
            QVERIFY(pages.commands.calls().copyTypes.first().contains(QStringLiteral("FS")));
            QVERIFY(!pages.commands.calls().copyTypes.first().contains(QStringLiteral("VM")));
        }
    }

    // Without a notice page, the workspace's own message box heads its text with the title.
    void ownNoticeShowsTheTitle()
    {
        SampleSale sale;
        ClassicWorkspacePages pages = ScriptedWorkspacePages().pages();
        pages.notice = {};
        ClassicWorkspace workspace(ClassicWorkspaceInputs{sale.data(), PosTerminal::restaurante, {}, {}, pages, {}});
        workspace.resize(970, 600);
        workspace.show();
        ready(&workspace);
        act(&workspace, QStringLiteral("Transferir"));
        QTRY_VERIFY(workspace.findChild<QMessageBox *>(QStringLiteral("workspace-notice")));
        auto *box = workspace.findChild<QMessageBox *>(QStringLiteral("workspace-notice"));
        QCOMPARE(box->text(), QStringLiteral("Transferir"));
        QCOMPARE(box->informativeText(),
                 QStringLiteral("Esta função mantém o botão original. A integração específica está pendente."));
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!workspace.findChild<QMessageBox *>(QStringLiteral("workspace-notice")));
    }

    // "Entidades" and "Fechar" reach the customer and the close, not the fallback notice.
    void customerAndCloseAreReached_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("customer") << "Entidades";
        QTest::newRow("close") << "Fechar";
        QTest::newRow("quick close") << "Quick";
    }

    void customerAndCloseAreReached()
    {
        QFETCH(QString, key);
        SampleSale sale;
        Pages pages;
        auto workspace = make(sale, PosTerminal::restaurante, pages);
        ready(workspace.get());
        act(workspace.get(), key);
        QTRY_VERIFY(!pages.commands.calls().order.isEmpty() || !pages.base.calls().order.isEmpty()
                    || sale.actions().contains(QStringLiteral("POS.Close")));
        QVERIFY(!pages.commands.calls().noticeTitles.contains(key));
    }

    void closeOnOrderCardAdoptsTheTypedNumber()
    {
        SampleSale sale(QStringLiteral("LOJA2"));
        Pages pages;
        auto workspace = make(sale, PosTerminal::balcao, pages);
        ready(workspace.get());
        QCOMPARE(workspace->ticket().activeMesa(), QString());
        act(workspace.get(), QStringLiteral("Fechar"), QStringLiteral("15"));
        QCOMPARE(workspace->ticket().activeMesa(), QStringLiteral("15"));
        QCOMPARE(workspace->screen()->position(), QStringLiteral("15"));
        QVERIFY(!pages.commands.calls().noticeTitles.contains(QStringLiteral("Fechar")));
    }

    // What a typed reference does with each command key.
    void referenceCommands_data()
    {
        QTest::addColumn<QStringList>("keys"); // "tap" is a tile tap on CAF001
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("commandAfter");
        QTest::newRow("Eliminar then a tile deletes one, the next tap inserts")
            << QStringList{"Eliminar", "tap", "tap"} << "" << QStringList{"E:CAF001", "I:CAF001"} << "I";
        QTest::newRow("Eliminar alone stays armed") << QStringList{"Eliminar"} << "" << QStringList{} << "E";
        QTest::newRow("Eliminar with a reference deletes it once")
            << QStringList{"Eliminar", "tap"} << " CAF011 " << QStringList{"E:CAF011", "I:CAF001"} << "I";
        QTest::newRow("Inserir referência inserts it") << QStringList{"Inserir referência"} << "BEB001"
                                                       << QStringList{"I:BEB001"} << "I";
        QTest::newRow("Inserir disarms a delete") << QStringList{"Eliminar", "Inserir", "tap"} << ""
                                                  << QStringList{"I:CAF001"} << "I";
        QTest::newRow("Inserir referência without a reference") << QStringList{"Inserir referência"} << "  "
                                                                << QStringList{} << "I";
    }

    void referenceCommands()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, reference);
        QFETCH(QStringList, sent);
        QFETCH(QString, commandAfter);
        SampleSale sale;
        Pages pages;
        auto workspace = make(sale, PosTerminal::restaurante, pages);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        const QStringList before = sale.ticketLines(QStringLiteral("0"));
        QCOMPARE(before, (QStringList{"CAF001x2", "CAF011x1"}));
        ClassicKeypad *keypad = workspace->screen()->keypad();
        keypad->setReference(reference);
        for (const QString &key : keys) {
            if (key == u"tap") {
                workspace->screen()->inputs().onInsert(tile(QStringLiteral("CAF001")), keypad, QString());
            } else {
                act(workspace.get(), key);
            }
        }
        QCOMPARE(workspace->ticket().command(), commandAfter);
        QCOMPARE(workspace->screen()->inputs().command, commandAfter);
        QTRY_COMPARE(workspace->ticket().pendingRequests(), 0);
        QTRY_COMPARE(sale.inserts(), sent);
        QVERIFY(!workspace->message());
        if (sent == QStringList{"E:CAF001", "I:CAF001"}) {
            QCOMPARE(sale.ticketLines(QStringLiteral("0")), (QStringList{"CAF001x1", "CAF011x1", "CAF001x1"}));
        }
    }

    // A refused insert is shown, not dropped.
    void refusedReferenceIsShown()
    {
        SampleSale sale(QStringLiteral("LOJA2"));
        Pages pages;
        auto workspace = make(sale, PosTerminal::balcao, pages);
        ready(workspace.get());
        workspace->screen()->keypad()->setReference(QStringLiteral("CAF001"));
        act(workspace.get(), QStringLiteral("Inserir referência"), QStringLiteral("1234567"));
        const QString expected = QStringLiteral("Selecione a mesa ou comanda.");
        QTRY_COMPARE(workspace->message(), std::optional(expected));
        QCOMPARE(workspace->screen()->inputs().statusMessage, std::optional(expected));
        QCOMPARE(SnackBar::currentText(workspace.get()), expected);
        QCOMPARE(workspace->ticket().pendingRequests(), 0);
        QCOMPARE(workspace->screen()->keypad()->value(ClassicField::reference), QStringLiteral("CAF001"));
    }

    void barcode_data()
    {
        QTest::addColumn<std::optional<QString>>("scanned");
        QTest::addColumn<QString>("reply"); // "" the sample's, "none" no answer, "expired" a refused session
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("notice");
        const QString many = QStringLiteral("Vários artigos com este código de barras.");
        const QString none = QStringLiteral("Nenhum artigo com este código de barras.");
        QTest::newRow("one product is inserted") << std::optional<QString>(" 4006381333931 ") << "" << "I:DIV008" << "";
        QTest::newRow("two or more") << std::optional<QString>("CAF00") << "" << "" << many;
        QTest::newRow("none") << std::optional<QString>("0000000000017") << "" << "" << none;
        QTest::newRow("no answer") << std::optional<QString>("4006381333931") << "none" << "" << none;
        QTest::newRow("scanner closed") << std::optional<QString>() << "" << "" << "";
        QTest::newRow("blank read") << std::optional<QString>("   ") << "" << "" << "";
    }

    void barcode()
    {
        QFETCH(std::optional<QString>, scanned);
        QFETCH(QString, reply);
        QFETCH(QString, inserted);
        QFETCH(QString, notice);
        SampleSale sale;
        if (reply == u"none") {
            sale.backend.on(QStringLiteral("Mob"), QStringLiteral("POS.ReadProduct"), [](const FakeBackend::Request &) {
                return FakeBackend::Reply{500, QByteArray(), "text/plain"};
            });
        }
        Pages pages;
        pages.commands.answerScanner(scanned);
        auto workspace = make(sale, PosTerminal::restaurante, pages);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        act(workspace.get(), QStringLiteral("Ler código de barras"));
        QTRY_COMPARE(pages.commands.calls().order.value(0), QStringLiteral("scanner"));
        if (!notice.isEmpty()) {
            QTRY_COMPARE(pages.commands.calls().noticeTexts, QStringList{notice});
            QCOMPARE(pages.commands.calls().noticeTitles, QStringList{QStringLiteral("Código de barras")});
        }
        if (!inserted.isEmpty()) {
            QTRY_COMPARE(sale.inserts(), QStringList{inserted});
        }
        const int searches = scanned && !scanned->trimmed().isEmpty() ? 1 : 0;
        QTRY_COMPARE(int(sale.backend.requestsFor(QStringLiteral("POS.ReadProduct")).size()), searches);
        if (searches == 1) {
            QCOMPARE(requestFields(sale.backend.requestsFor(QStringLiteral("POS.ReadProduct")).first())
                         .value(QStringLiteral("Query")),
                     scanned->trimmed());
        }
        QTRY_COMPARE(workspace->ticket().pendingRequests(), 0);
        if (inserted.isEmpty()) {
            QCOMPARE(sale.inserts(), QStringList());
        }
        if (notice.isEmpty()) {
            QCOMPARE(pages.commands.calls().noticeTexts, QStringList());
        }
    }

    // A search that fails is shown in the status line and a snack bar.
    void failedBarcodeSearchIsShown()
    {
        SampleSale sale;
        Pages pages;
        pages.commands.answerScanner(QStringLiteral("4006381333931"));
        auto workspace = make(sale, PosTerminal::restaurante, pages);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        sale.backend.on(QStringLiteral("Mob"), QStringLiteral("POS.ReadProduct"), [](const FakeBackend::Request &) {
            return PosBackendFixture::mobReply("<Erro>Sessao expirada</Erro>");
        });
        act(workspace.get(), QStringLiteral("Ler código de barras"));
        QTRY_VERIFY(workspace->message().has_value());
        QVERIFY(!workspace->message()->isEmpty());
        QCOMPARE(SnackBar::currentText(workspace.get()), *workspace->message());
        QCOMPARE(sale.inserts(), QStringList());
        QCOMPARE(pages.commands.calls().noticeTexts, QStringList());
    }

    void copyWithoutPositionAsksForOne()
    {
        SampleSale sale(QStringLiteral("LOJA2"));
        Pages pages;
        auto workspace = make(sale, PosTerminal::balcao, pages);
        ready(workspace.get());
        act(workspace.get(), QStringLiteral("Copiar"));
        QTRY_COMPARE(pages.commands.calls().noticeTexts, QStringList{QStringLiteral("Selecione primeiro um talão aberto.")});
        QCOMPARE(pages.commands.calls().noticeTitles, QStringList{QStringLiteral("Copiar documento")});
        QCOMPARE(pages.commands.calls().order, QStringList{QStringLiteral("notice")});
        QVERIFY(!sale.actions().contains(QStringLiteral("POS.Copy")));
    }

    // On a position without an open ticket, the copy goes to "0" once the queued tap landed.
    void copyIntoANewTicketAfterTheQueue()
    {
        SampleSale sale;
        Pages pages;
        pages.commands.answerCopy(CopyDocumentRequest{QStringLiteral("FS"), QStringLiteral("2025"), QStringLiteral("11")});
        auto workspace = make(sale, PosTerminal::restaurante, pages);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        workspace->screen()->inputs().onPositionChanged(QStringLiteral("5"));
        QTRY_VERIFY(!workspace->isBusy() && workspace->ticket().activeMesa() == u"5");
        QCOMPARE(workspace->ticket().talao(), QString());
        // An empty table owes nothing: its subtotal and tax read 0,00, never blank.
        for (const char *name : {"ticket-subtotal", "ticket-tax"}) {
            auto *amount = workspace->screen()->findChild<ClassicLabel *>(QLatin1String(name));
            QVERIFY2(amount, name);
            QCOMPARE(amount->text(), QStringLiteral("0,00"));
        }
        sale.backend.clearRequests();
        workspace->screen()->inputs().onInsert(tile(QStringLiteral("PRA001")), workspace->screen()->keypad(), QString());
        act(workspace.get(), QStringLiteral("Copiar"));
        QVERIFY(workspace->isBusy()); // the drain
        QTRY_VERIFY(sale.actions().contains(QStringLiteral("POS.Copy")));
        QTRY_VERIFY(!workspace->isBusy());
        const QStringList actions = sale.actions();
        QVERIFY2(actions.indexOf(QStringLiteral("POS.Insert")) < actions.indexOf(QStringLiteral("POS.Copy")),
                 qPrintable(actions.join(u',')));
        const Row copy = requestFields(sale.backend.requestsFor(QStringLiteral("POS.Copy")).first());
        QCOMPARE(copy.value(QStringLiteral("Query")), QStringLiteral("0"));
        QCOMPARE(copy.value(QStringLiteral("Table")), QStringLiteral("5"));
        QCOMPARE(copy.value(QStringLiteral("Doc_Type")), QStringLiteral("FS"));
        QCOMPARE(copy.value(QStringLiteral("Serie")), QStringLiteral("2025"));
        QCOMPARE(copy.value(QStringLiteral("Number")), QStringLiteral("11"));
        // Then the ticket is read again and shows the copied lines after the tap.
        QVERIFY(actions.lastIndexOf(QStringLiteral("POS.Get")) > actions.indexOf(QStringLiteral("POS.Copy")));
        QCOMPARE(sale.ticketLines(QStringLiteral("5")),
                 (QStringList{"PRA001x1", "CAF001x2", "CAF011x2", "BEB001x1"}));
        QVERIFY(!workspace->ticket().talao().isEmpty());
        QCOMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 4);
        QVERIFY(!workspace->message());
    }

    // A refused copy shows the back end's own reason and leaves the ticket as it was.
    void refusedCopyIsShown()
    {
        SampleSale sale;
        Pages pages;
        pages.commands.answerCopy(CopyDocumentRequest{QStringLiteral("FS"), QStringLiteral("2025"), QStringLiteral("999")});
        auto workspace = make(sale, PosTerminal::restaurante, pages);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        act(workspace.get(), QStringLiteral("Copiar"));
        QTRY_VERIFY(workspace->message().has_value());
        QCOMPARE(*workspace->message(), QStringLiteral("O documento FS 2025/999 não existe."));
        QCOMPARE(SnackBar::currentText(workspace.get()), *workspace->message());
        QCOMPARE(sale.ticketLines(QStringLiteral("0")), (QStringList{"CAF001x2", "CAF011x1"}));
    }

    void deleteAllOnAnEmptyTicketAsksNothing()
    {
        SampleSale sale;
        Pages pages;
        auto workspace = make(sale, PosTerminal::restaurante, pages);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        workspace->screen()->inputs().onPositionChanged(QStringLiteral("5"));
        QTRY_VERIFY(!workspace->isBusy() && workspace->ticket().activeMesa() == u"5");
        const int sent = int(sale.actions().size());
        act(workspace.get(), QStringLiteral("Elim. tudo"));
        QVERIFY(!deleteQuestion(workspace.get()));
        QVERIFY(!workspace->isBusy());
        QCOMPARE(int(sale.actions().size()), sent);
    }

    void deleteAllNotConfirmedSendsNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancelar") << false;
        QTest::newRow("dismissed") << true;
    }

    void deleteAllNotConfirmedSendsNothing()
    {
        QFETCH(bool, escape);
        SampleSale sale;
        Pages pages;
        auto workspace = make(sale, PosTerminal::restaurante, pages);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        act(workspace.get(), QStringLiteral("Elim. tudo"));
        QTRY_VERIFY(deleteQuestion(workspace.get()));
        QMessageBox *box = deleteQuestion(workspace.get());
        QCOMPARE(box->windowTitle(), QStringLiteral("Eliminar todas as linhas?"));
        QCOMPARE(box->findChild<QPushButton *>(QStringLiteral("delete-all-cancel"))->text(), QStringLiteral("Cancelar"));
        QCOMPARE(box->findChild<QPushButton *>(QStringLiteral("delete-all-confirm"))->text(), QStringLiteral("Eliminar"));
        QTRY_VERIFY(box->isVisible());
        for (const QString &name : {QStringLiteral("delete-all-cancel"), QStringLiteral("delete-all-confirm")}) {
            QVERIFY(box->findChild<QPushButton *>(name)->height() >= 44); // a finger's size
        }
        if (escape) {
            box->reject();
        } else {
            QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("delete-all-cancel")), Qt::LeftButton);
        }
        QTRY_VERIFY(!deleteQuestion(workspace.get()));
        QCoreApplication::processEvents();
        QCOMPARE(sale.inserts(), QStringList());
        QCOMPARE(sale.ticketLines(QStringLiteral("0")), (QStringList{"CAF001x2", "CAF011x1"}));
        QVERIFY(!workspace->isBusy());
    }

    // Taps made before "Elim. tudo" reach the back end before the deletion, never after it.
    void deleteAllWaitsForQueuedTaps()
    {
        SampleSale sale;
        Pages pages;
        auto workspace = make(sale, PosTerminal::restaurante, pages);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        sale.backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Insert"), [&sale](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sale.sample->handle(request);
            reply.delayMs = 60;
            return reply;
        });
        ClassicKeypad *keypad = workspace->screen()->keypad();
        workspace->screen()->inputs().onInsert(tile(QStringLiteral("BEB001")), keypad, QString());
        workspace->screen()->inputs().onInsert(tile(QStringLiteral("BEB002")), keypad, QString());
        act(workspace.get(), QStringLiteral("Elim. tudo"));
        QVERIFY(workspace->isBusy());
        QTRY_VERIFY(deleteQuestion(workspace.get()));
        // Asked only once both taps were answered.
        QCOMPARE(workspace->ticket().pendingRequests(), 0);
        QCOMPARE(sale.ticketLines(QStringLiteral("0")), (QStringList{"CAF001x2", "CAF011x1", "BEB001x1", "BEB002x1"}));
        QTest::mouseClick(deleteQuestion(workspace.get())->findChild<QPushButton *>(QStringLiteral("delete-all-confirm")),
                          Qt::LeftButton);
        QTRY_COMPARE(sale.inserts(), (QStringList{"I:BEB001", "I:BEB002", "R:"}));
        const Row fields = requestFields(sale.backend.requestsFor(QStringLiteral("POS.Insert")).last());
        QCOMPARE(fields.value(QStringLiteral("Quantity")), QStringLiteral("0"));
        QCOMPARE(fields.value(QStringLiteral("Position")), QStringLiteral("00"));
        QTRY_VERIFY(!workspace->isBusy());
        QCOMPARE(sale.ticketLines(QStringLiteral("0")), QStringList());
        QCOMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 0);
        QVERIFY(!workspace->message());
    }

    void deleteAllOnAWaiterEntryTerminal()
    {
        SampleSale sale;
        Pages pages;
        auto workspace = make(sale, PosTerminal::restaurante2, pages);
        ready(workspace.get());
        workspace->screen()->inputs().onInsert(tile(QStringLiteral("CAF001")), workspace->screen()->keypad(), QString());
        QTRY_COMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 1);
        act(workspace.get(), QStringLiteral("Elim. tudo"));
        QTRY_VERIFY(deleteQuestion(workspace.get()));
        QTest::mouseClick(deleteQuestion(workspace.get())->findChild<QPushButton *>(QStringLiteral("delete-all-confirm")),
                          Qt::LeftButton);
        QTRY_COMPARE(sale.inserts(QStringLiteral("POS.Entry")), (QStringList{"I:CAF001", "R:"}));
        QTRY_COMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 0);
        QVERIFY(!sale.actions().contains(QStringLiteral("POS.Insert")));
    }

    void othersMenuOffersItsOptions()
    {
        SampleSale sale;
        Pages pages;
        int exits = 0;
        auto workspace = make(sale, PosTerminal::restaurante, pages, [&exits] { ++exits; });
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        act(workspace.get(), QStringLiteral("Outros"));
        QTRY_VERIFY(workspace->findChild<ValueListDialog *>());
        ValueListDialog *dialog = workspace->findChild<ValueListDialog *>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Outros"));
        QStringList keys;
        QStringList captions;
        for (const JqValueListItem &item : dialog->filteredItems()) {
            keys << item.value.toString();
            captions << item.label;
        }
        const QStringList expected{"Atualizar talão", "Renovar imagens", "Calculadora", "Configuração", "Sair"};
        QCOMPARE(keys, expected);
        QCOMPARE(captions, expected);
        // Rows a finger hits, and a list as tall as its rows: every one in view, no scrolling.
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("valueListItems"));
        QTRY_VERIFY(list->isVisible());
        for (int row = 0; row < list->count(); ++row) {
            const QRect rect = list->visualItemRect(list->item(row));
            QVERIFY2(rect.height() >= 44, qPrintable(QString::number(rect.height())));
            QVERIFY(list->viewport()->rect().contains(rect));
        }
        QVERIFY(list->height() < 44 * (list->count() + 3));
        // Dismissed: nothing happens.
        const int sent = int(sale.actions().size());
        dialog->reject();
        QTRY_VERIFY(!workspace->findChild<ValueListDialog *>());
        QCoreApplication::processEvents();
        QCOMPARE(exits, 0);
        QCOMPARE(int(sale.actions().size()), sent);
        QVERIFY(!workspace->isBusy());
    }

    void othersChoice_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("effect");
        QTest::newRow("refresh re-reads the ticket") << 0 << "read";
        QTest::newRow("configuration") << 3 << "configure";
        QTest::newRow("exit") << 4 << "exit";
    }

    void othersChoice()
    {
        QFETCH(int, row);
        QFETCH(QString, effect);
        SampleSale sale;
        Pages pages;
        QStringList calls;
        auto configure = [&calls]() -> QCoro::Task<void> {
            calls << QStringLiteral("configure");
            co_return;
        };
        auto workspace = make(sale, PosTerminal::restaurante, pages, [&calls] { calls << QStringLiteral("exit"); },
                              configure);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        sale.backend.clearRequests();
        act(workspace.get(), QStringLiteral("Outros"));
        QTRY_VERIFY(workspace->findChild<ValueListDialog *>());
        clickOther(workspace->findChild<ValueListDialog *>(), row);
        if (effect == u"read") {
            QTRY_VERIFY(sale.actions().contains(QStringLiteral("POS.Get")));
            QTRY_VERIFY(!workspace->isBusy());
            QCOMPARE(calls, QStringList());
            QCOMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 2);
        } else {
            QTRY_COMPARE(calls, QStringList{effect});
            QCOMPARE(sale.actions(), QStringList());
        }
    }

    // "Calculadora" opens seeded with the active field and presses its result into that field;
    // the "*" key keeps its own quantity-then-price behaviour.
    void calculatorPressesItsResultIntoTheActiveField_data()
    {
        QTest::addColumn<ClassicField>("field");
        QTest::addColumn<QString>("seed");
        QTest::newRow("quantity") << ClassicField::quantity << "2";
        QTest::newRow("price") << ClassicField::value << "4";
    }

    void calculatorPressesItsResultIntoTheActiveField()
    {
        QFETCH(ClassicField, field);
        QFETCH(QString, seed);
        SampleSale sale;
        Pages pages;
        QWidget window;
        Navigator navigator(&window);
        window.resize(970, 600);
        auto *workspace = new ClassicWorkspace(ClassicWorkspaceInputs{sale.data(), PosTerminal::restaurante, {}, {}, pages.pages(), {}});
        navigator.resetTo(workspace);
        window.show();
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        ClassicKeypad *keypad = workspace->screen()->keypad();
        keypad->select(field);
        keypad->press(seed);
        act(workspace, QStringLiteral("Outros"));
        QTRY_VERIFY(workspace->findChild<ValueListDialog *>());
        clickOther(workspace->findChild<ValueListDialog *>(), 2);
        ClassicMultiplicationDialog *calculator = nullptr;
        const auto findCalculator = [&window]() -> ClassicMultiplicationDialog * {
            if (auto *inside = window.findChild<ClassicMultiplicationDialog *>()) {
                return inside;
            }
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *found = qobject_cast<ClassicMultiplicationDialog *>(top); found && found->isVisible()) {
                    return found;
                }
            }
            return nullptr;
        };
        QTRY_VERIFY((calculator = findCalculator()) != nullptr);
        QCOMPARE(calculator->findChild<QLabel *>(QStringLiteral("multiplication-display"))->text(), seed);
        // Meanwhile another field gets the focus: the result still goes where the seed came from.
        keypad->select(field == ClassicField::quantity ? ClassicField::value : ClassicField::quantity);
        for (const QString &key : {QStringLiteral("×"), QStringLiteral("3"), QStringLiteral("=")}) {
            calculator->findChild<QAbstractButton *>(QStringLiteral("multiplication-key-") + key)->click();
        }
        calculator->findChild<QAbstractButton *>(QStringLiteral("multiplication-use"))->click();
        QTRY_COMPARE(keypad->value(field), QString::number(seed.toInt() * 3));
        QCOMPARE(keypad->active(), field);
        QVERIFY(sale.inserts().isEmpty());
    }

    void renewImagesEmptiesTheCacheAndKeepsTheTiles()
    {
        SampleSale sale;
        Pages pages;
        auto workspace = make(sale, PosTerminal::restaurante, pages);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        QList<CachedArticleImage *> images;
        QTRY_VERIFY((images = workspace->findChildren<CachedArticleImage *>()).size() > 0
                    && images.first()->status() == CachedArticleImage::Status::loaded);
        const QString folder = ProductImageCache::shared().store()->folder();
        QTRY_VERIFY(!QDir(folder).isEmpty(QDir::Files | QDir::NoDotAndDotDot));
        CachedArticleImage *first = images.first();
        act(workspace.get(), QStringLiteral("Outros"));
        QTRY_VERIFY(workspace->findChild<ValueListDialog *>());
        clickOther(workspace->findChild<ValueListDialog *>(), 1);
        const QString renewed = QStringLiteral("Imagens locais removidas. A tela vai descarregar novamente as imagens do servidor.");
        QTRY_COMPARE(SnackBar::currentText(workspace.get()), renewed);
        QVERIFY(QDir(folder).isEmpty(QDir::Files | QDir::NoDotAndDotDot));
        QVERIFY(workspace->findChildren<CachedArticleImage *>().contains(first));
        QCOMPARE(first->status(), CachedArticleImage::Status::loaded);
    }
};

QTEST_MAIN(TestClassicWorkspaceActions)
#include "tst_classic_workspace_actions.moc"
