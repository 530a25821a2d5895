// Start-up of the classic sale workspace and what one tap sends: the terminal's configuration
// and table count, the position read or typed, the keypad's quantity, price and discount as the
// insert carries them, refusals in the chosen language, the ticket's customer, and the close and
// payment pages it hands on to.

#include "core/settings/app_config.h"
#include "core/settings/config_service.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/classic/classic_button.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_pos_screen_ticket_panel.h"
#include "pos/sale/classic_ticket_customer.h"
#include "pos/sale/classic_ticket_line_model.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/payment/classic_payment_screen.h"

#include "await_task.h"
#include "classic_workspace_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

using PosBackendFixture::mobReply;
using PosBackendFixture::requestFields;

// The tests that need a running sale build their own SaleBackend and a workspace through make().
// Start-up runs on after make() returns, so they first wait until the workspace is idle and its
// ticket or categories are loaded; a tap before that would meet a half-configured terminal. Taps
// then go through the callbacks in screen()->inputs(), and the outcome is read from message(),
// pendingRequests() or the requests the backend recorded.
class TestClassicWorkspace : public QObject, private ClassicWorkspaceFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Qt Test calls init() before each test function and again before each data row, so a language
    // or setting left by one row goes through reset() before the next.
    void init() { reset(); }

    void tableCount_data()
    {
        // Each row is a configuration as the terminal reads it, with the table count expected from
        // it. A value that is no positive number counts as absent, and 10 is the count when no key
        // gives a usable one.
        QTest::addColumn<Row>("row");
        QTest::addColumn<int>("tables");
        QTest::newRow("zero passes on to the next key")
            << Row{{QStringLiteral("Numero_Mesas"), QStringLiteral("0")}, {QStringLiteral("Mesas"), QStringLiteral("25")}} << 25;
        // The accented spelling of the key is accepted too, and the blanks around the number do no
        // harm: " 1200 " is read as 1200, then limited to 999.
        QTest::newRow("capped at 999") << Row{{QStringLiteral("Número_Mesas"), QStringLiteral(" 1200 ")}} << 999;
        QTest::newRow("unreadable passes on") << Row{{QStringLiteral("Numero_Mesas"), QStringLiteral("doze")},
                                                     {QStringLiteral("POS.Mesas"), QStringLiteral("7")}} << 7;
        // No other key follows here, so passing over -3 ends at the default of 10.
        QTest::newRow("negative passes on") << Row{{QStringLiteral("POS_Mesas"), QStringLiteral("-3")}} << 10;
        QTest::newRow("no key") << Row{{QStringLiteral("Tipo_Documento"), QStringLiteral("VD")}} << 10;
    }

    void tableCount()
    {
        QFETCH(Row, row);
        QFETCH(int, tables);
        QCOMPARE(ClassicTerminal::readNumeroMesas(row), tables);
    }

    // Covers a whole normal start: stored language, configuration, the open ticket of table 0,
    // then categories and the articles of the first one.
    void restaurantStartsOnTableZeroInTheStoredLanguage()
    {
        AppConfig config;
        config.speechLocale = QStringLiteral("en-GB");
        // The save is awaited before the workspace is built, so the language is already stored
        // when start-up looks for it.
        QVERIFY(awaitTask(ConfigService::save(config)).ok());
        SaleBackend sale;
        auto workspace = make(sale, PosTerminal::restaurante);
        // The sample's counter (table 0) holds an open ticket of two lines.
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        QCOMPARE(workspace->ticket().activeMesa(), QStringLiteral("0"));
        QCOMPARE(workspace->terminal().documentType(), QStringLiteral("FS"));
        // 20 differs from the fallback of 10, which shows that the count came from the
        // configuration.
        QCOMPARE(workspace->terminal().tableCount(), 20);
        QVERIFY(workspace->terminal().accessTime().has_value());
        QCOMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 2);
        QCOMPARE(workspace->terminal().categories().size(), 11);
        QCOMPARE(workspace->terminal().articles().size(), 14); // the first category's
        // The active table is "0" on the ticket, while the screen shows positions padded to two
        // digits.
        QCOMPARE(workspace->screen()->position(), QStringLiteral("00"));
        const QString english = PosText::fromCode(QStringLiteral("en-GB")).ui(QStringLiteral("insert"));
        // Guards the label check below: if the English and Portuguese texts were equal, a screen
        // that ignored the stored language would pass as well.
        QVERIFY(english != QStringLiteral("Inserir"));
        QCOMPARE(workspace->screen()->findChild<ClassicButton *>(QStringLiteral("command-insert"))->label(), english);
        QVERIFY(!workspace->message());

        // Another language picked in the settings while the sale is open shows on return.
        PosLocaleController::useConfiguredCode(QStringLiteral("de-DE"));
        // Compared without waiting, so the button must already carry the new text when
        // useConfiguredCode() returns; the workspace is not rebuilt.
        QCOMPARE(workspace->screen()->findChild<ClassicButton *>(QStringLiteral("command-insert"))->label(),
                 PosText::fromCode(QStringLiteral("de-DE")).ui(QStringLiteral("insert")));
    }

    // An order-card terminal has no table to start on. Until a card number is given there is no
    // ticket to read, so start-up ends with the categories loaded and no position.
    void orderCardTerminalStartsWithoutPosition()
    {
        SaleBackend sale(QStringLiteral("LOJA2"));
        auto workspace = make(sale, PosTerminal::balcao);
        // Waits for the categories and not for a ticket number, which would never come here.
        QTRY_VERIFY(!workspace->isBusy() && !workspace->terminal().categories().isEmpty());
        QCOMPARE(workspace->ticket().activeMesa(), QString());
        // Neither the ticket nor its lines may be asked for while no card is chosen.
        QVERIFY(!sale.actions().contains(QStringLiteral("POS.Get")));
        QVERIFY(!sale.actions().contains(QStringLiteral("POS.Lines")));
        QCOMPARE(workspace->screen()->inputs().positionKind, QStringLiteral("Comanda"));
        QVERIFY(workspace->screen()->findChild<QLineEdit *>(QStringLiteral("command-position-input"))->isVisible());
    }

    void blankConfigurationStopsStartUp()
    {
        SaleBackend sale;
        sale.blankConfig();
        auto workspace = make(sale, PosTerminal::restaurante);
        const QString expected = QStringLiteral("Não foi possível ler a configuração do terminal no servidor.");
        // The configuration is read asynchronously, so the message has to be waited for. The
        // checks after it need no wait: the same text must by then be in the screen's inputs and
        // in the snack bar, and the workspace must be idle again.
        QTRY_COMPARE(workspace->message(), std::optional(expected));
        QVERIFY(!workspace->isBusy());
        QCOMPARE(workspace->screen()->inputs().statusMessage, std::optional(expected));
        QCOMPARE(SnackBar::currentText(workspace.get()), expected);
        // Start-up ends at the unreadable configuration and must not go on to this request.
        QVERIFY(!sale.actions().contains(QStringLiteral("POS.XML")));
    }

    // The sale screen's own refusals read in the language chosen, never in Portuguese.
    void refusalsReadInTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("orderCard"); // true: no table chosen; false: quantity 0
        QTest::addColumn<QString>("key");
        // Two refusals in three languages give six rows. The last column is the key of the text,
        // so the test looks the wording up and holds no translations itself.
        for (const char *language : {"de-DE", "ga-IE", "pt-BR"}) {
            QTest::newRow(QByteArray("no table, ") + language) << language << true << "chooseTableOrCommand";
            QTest::newRow(QByteArray("quantity 0, ") + language) << language << false << "quantityWholePositive";
        }
    }

    void refusalsReadInTheChosenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, orderCard);
        QFETCH(QString, key);
        // Chosen before the workspace is made, so the whole start-up already runs in this
        // language.
        PosLocaleController::useConfiguredCode(language);
        SaleBackend sale(orderCard ? QStringLiteral("LOJA2") : QStringLiteral("x"));
        auto workspace = make(sale, orderCard ? PosTerminal::balcao : PosTerminal::restaurante);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->terminal().categories().isEmpty());
        // A keypad apart from the screen's own: onInsert reads the one it is handed.
        ClassicKeypad keypad;
        if (!orderCard) {
            // With a ticket open on the table, the quantity is the only thing left to refuse.
            QTRY_VERIFY(!workspace->ticket().talao().isEmpty());
            keypad.select(ClassicField::quantity);
            keypad.press(QStringLiteral("0"));
        }
        // The seven digits are too long for a card number, so the order-card terminal still has no
        // position. The restaurant passes "00", its valid table, and is stopped by the quantity 0.
        workspace->screen()->inputs().onInsert(article(QStringLiteral("CAF001")), &keypad,
                                               orderCard ? QStringLiteral("1234567") : QStringLiteral("00"));
        const QString expected = PosText::fromCode(language).ui(key);
        // The expected text must differ from the Portuguese one, or a refusal left in Portuguese
        // would go unnoticed. Brazilian Portuguese is exempt because its wording may be the same.
        QVERIFY(expected != PosText::fromCode(QStringLiteral("pt")).ui(key) || language == u"pt-BR");
        // No wait: the refusal is given inside the tap itself, before anything is queued.
        QCOMPARE(workspace->message(), std::optional(expected));
        QCOMPARE(workspace->ticket().pendingRequests(), 0);
    }

    void insertReadsTheKeypad_data()
    {
        // The first three columns are keys pressed one by one; the last three are the fields
        // expected in the request, left empty where the insert is refused.
        QTest::addColumn<QStringList>("quantityKeys");
        QTest::addColumn<QStringList>("valueKeys");
        QTest::addColumn<QStringList>("discountKeys");
        QTest::addColumn<QString>("refusal"); // empty: queued
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        const QString wholeOnly = QStringLiteral("Indique uma quantidade inteira maior do que zero.");
        QTest::newRow("2,5 refused") << QStringList{"2", ",", "5"} << QStringList{} << QStringList{} << wholeOnly << "" << "" << "";
        QTest::newRow("0 refused") << QStringList{"0"} << QStringList{} << QStringList{} << wholeOnly << "" << "" << "";
        // With nothing typed, the insert still carries all three fields: quantity 1, price 0 and
        // discount 0.
        QTest::newRow("empty is one") << QStringList{} << QStringList{} << QStringList{} << "" << "1" << "0" << "0";
        // The keypad types a decimal comma and the request carries a point. The price is filled up
        // to two decimals, 3,5 becoming 3.50, while the discount keeps the digits typed, 10,5
        // becoming 10.5.
        QTest::newRow("price with two decimals, discount with a point")
            << QStringList{"3"} << QStringList{"3", ",", "5"} << QStringList{"1", "0", ",", "5"} << "" << "3" << "3.50" << "10.5";
    }

    void insertReadsTheKeypad()
    {
        QFETCH(QStringList, quantityKeys);
        QFETCH(QStringList, valueKeys);
        QFETCH(QStringList, discountKeys);
        QFETCH(QString, refusal);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        SaleBackend sale;
        auto workspace = make(sale, PosTerminal::restaurante);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        ClassicKeypad *keypad = workspace->screen()->keypad();
        const std::pair<ClassicField, QStringList> entries[] = {
            {ClassicField::quantity, quantityKeys}, {ClassicField::value, valueKeys}, {ClassicField::discount, discountKeys}};
        for (const auto &[field, keys] : entries) {
            // Keys go to the selected field, so each field is selected before its own are pressed.
            // An empty list selects the field and leaves it blank.
            keypad->select(field);
            for (const QString &key : keys) {
                keypad->press(key);
            }
        }
        // Taken before the tap, because an accepted insert clears the quantity.
        const QString typedQuantity = keypad->value(ClassicField::quantity);
        // Through the screen, as a tile tap.
        workspace->screen()->inputs().onInsert(article(QStringLiteral("CAF001")), keypad, QStringLiteral("00"));
        if (!refusal.isEmpty()) {
            QCOMPARE(workspace->message(), std::optional(refusal));
            QCOMPARE(workspace->ticket().pendingRequests(), 0);
            // After a refusal the keypad still holds what was typed, so the cashier can correct
            // it.
            QCOMPARE(keypad->value(ClassicField::quantity), typedQuantity);
            return;
        }
        // An accepted insert empties the quantity at once, before the request is seen by the
        // backend, so the next tap does not repeat it.
        QCOMPARE(keypad->value(ClassicField::quantity), QString());
        // Sending follows the tap asynchronously; exactly one request must arrive for one tap.
        QTRY_COMPARE(sale.backend.requestsFor(QStringLiteral("POS.Insert")).size(), 1);
        const Row fields = requestFields(sale.backend.requestsFor(QStringLiteral("POS.Insert")).first());
        QCOMPARE(fields.value(QStringLiteral("Quantity")), quantity);
        QCOMPARE(fields.value(QStringLiteral("Price")), price);
        QCOMPARE(fields.value(QStringLiteral("Discount")), discount);
    }

    void orderCardTapAdoptsTheTypedNumber_data()
    {
        // An empty position means that the number is refused and the ticket stays without a card.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("position");
        QTest::newRow("0042 adopted") << "0042" << "0042";
        QTest::newRow("seven digits refused") << "1234567" << "";
    }

    void orderCardTapAdoptsTheTypedNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, position);
        SaleBackend sale(QStringLiteral("LOJA2"));
        auto workspace = make(sale, PosTerminal::balcao);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->terminal().categories().isEmpty());
        ClassicKeypad keypad;
        // The typed number is handed over with the tap, and no card was opened beforehand: the
        // insert itself has to make it the active position.
        workspace->screen()->inputs().onInsert(article(QStringLiteral("CAF001")), &keypad, typed);
        QCOMPARE(workspace->ticket().activeMesa(), position);
        if (position.isEmpty()) {
            QCOMPARE(workspace->message(), std::optional(QStringLiteral("Selecione a mesa ou comanda.")));
            QCOMPARE(workspace->ticket().pendingRequests(), 0);
        } else {
            QTRY_COMPARE(sale.backend.requestsFor(QStringLiteral("POS.Insert")).size(), 1);
            const Row fields = requestFields(sale.backend.requestsFor(QStringLiteral("POS.Insert")).first());
            // The ticket keeps the number as typed, "0042", but the request drops the leading
            // zeros and sends 42.
            QCOMPARE(fields.value(QStringLiteral("Table")), QStringLiteral("42")); // the service's table form
            QCOMPARE(fields.value(QStringLiteral("Position")), QStringLiteral("-1"));
        }
    }

    // Emptied by hand, the card box names no card: the next article asks for one and goes onto
    // no card, least of all the one the box named before. Card 0 is a card, told apart from none.
    void anEmptiedCardBoxLeavesTheCard_data()
    {
        // What is typed and what the box shows can differ: card 0 is shown as "00", while 101
        // already has two digits or more and stays as it is.
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("shown");
        QTest::newRow("card 101") << "101" << "101";
        QTest::newRow("card 0") << "0" << "00";
    }

    void anEmptiedCardBoxLeavesTheCard()
    {
        QFETCH(QString, card);
        QFETCH(QString, shown);
        SaleBackend sale(QStringLiteral("LOJA2"));
        auto workspace = make(sale, PosTerminal::balcao);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->terminal().categories().isEmpty());
        // No card is an absent optional, not an empty or zero text. That difference is what keeps
        // card 0 apart from no card.
        QCOMPARE(workspace->screen()->inputs().positionText, std::optional<QString>());
        auto *box = workspace->screen()->findChild<QLineEdit *>(QStringLiteral("command-position-input"));
        QTest::keyClicks(box, card);
        // The number becomes the active card on Return.
        QTest::keyClick(box, Qt::Key_Return);
        // The ticket holds the plain number, "0" for card 0; only the text on the screen is
        // padded.
        QTRY_COMPARE(workspace->ticket().activeMesa(), card);
        QTRY_VERIFY(!workspace->isBusy());
        QCOMPARE(workspace->screen()->inputs().positionText, std::optional<QString>(shown));
        QCOMPARE(box->text(), shown);

        box->selectAll();
        // The selected text goes in one keystroke and no Return follows: emptying the box is
        // enough to leave the card.
        QTest::keyClick(box, Qt::Key_Backspace);
        // Once the card is left, the ticket, the inputs and the box must agree that there is none.
        // If one of them kept the old number, the next article could still go onto that card.
        QTRY_COMPARE(workspace->ticket().activeMesa(), QString());
        QTRY_VERIFY(!workspace->isBusy());
        QCOMPARE(workspace->screen()->inputs().positionText, std::optional<QString>());
        QCOMPARE(box->text(), QString());

        // The next article tapped, as the screen hands it on: asked for a card, nothing sent.
        ClassicKeypad keypad;
        // Passes the screen's own position, as a tile tap does, so a number left over there would
        // show up as an insert.
        workspace->screen()->inputs().onInsert(article(QStringLiteral("CAF001")), &keypad, workspace->screen()->position());
        QCOMPARE(workspace->message(), std::optional(QStringLiteral("Selecione a mesa ou comanda.")));
        QCOMPARE(workspace->ticket().pendingRequests(), 0);
        // Counts from the start of the test, which is valid because no earlier step inserts
        // anything.
        QCOMPARE(sale.backend.requestsFor(QStringLiteral("POS.Insert")).size(), 0);
    }

    void ticketCustomer_data()
    {
        // attached is the customer before the ticket is read, ticketRow what the read brings, and
        // expected and vat what must hold afterwards.
        QTest::addColumn<std::optional<PosEntitySearchResult>>("attached");
        QTest::addColumn<Row>("ticketRow");
        QTest::addColumn<std::optional<PosEntitySearchResult>>("expected");
        QTest::addColumn<QString>("vat");
        const PosEntitySearchResult coded{QStringLiteral("C7"), QStringLiteral("Rui"), QStringLiteral("123456789"),
                                          QStringLiteral("rui@example.pt")};
        // The general code on the ticket does not push out C7, who was attached by the cashier's
        // side. The empty vat of this row is not compared, since the customer stays unchanged.
        QTest::newRow("final consumer keeps a coded customer")
            << std::optional(coded) << Row{{QStringLiteral("Entidade"), QStringLiteral("99999990")}} << std::optional(coded)
            << "";
        // The code is also accepted under Cliente, not only under Entidade. Without a name on the
        // ticket, the customer is named "Consumidor final" and has no tax number.
        QTest::newRow("code without name is the final consumer")
            << std::optional<PosEntitySearchResult>() << Row{{QStringLiteral("Cliente"), QStringLiteral("C12")}}
            << std::optional(PosEntitySearchResult{QStringLiteral("C12"), QStringLiteral("Consumidor final"), QString(), QString()})
            << "";
        // Name and tax number come from the ticket, so "Rui" becomes "Rui S.". The ticket row has
        // no e-mail, and the attached customer's is kept only because both have the code C7.
        QTest::newRow("same code lends the e-mail")
            << std::optional(coded)
            << Row{{QStringLiteral("Entidade"), QStringLiteral("C7")}, {QStringLiteral("Nome"), QStringLiteral("Rui S.")},
                   {QStringLiteral("NIF"), QStringLiteral("123456789")}}
            << std::optional(PosEntitySearchResult{QStringLiteral("C7"), QStringLiteral("Rui S."), QStringLiteral("123456789"),
                                                   QStringLiteral("rui@example.pt")})
            << "123456789";
        // A row holding just a ticket number yields no customer and an empty tax number.
        QTest::newRow("nothing on the ticket detaches")
            << std::optional<PosEntitySearchResult>() << Row{{QStringLiteral("Talao"), QStringLiteral("57")}}
            << std::optional<PosEntitySearchResult>() << "";
    }

    void ticketCustomer()
    {
        QFETCH(std::optional<PosEntitySearchResult>, attached);
        QFETCH(Row, ticketRow);
        QFETCH(std::optional<PosEntitySearchResult>, expected);
        QFETCH(QString, vat);
        ClassicTicketCustomer current;
        current.customer = attached;
        current.vat = attached ? attached->taxId : QString();
        // applied() gives back the new state, so it can be tested with plain values, without a
        // backend or workspace.
        const ClassicTicketCustomer next = current.applied(ticketRow, {}, QStringLiteral("PT"));
        QCOMPARE(next.customer, expected);
        // The tax number is compared unless an attached customer came through unchanged. The
        // e-mail row is compared, because its name changes and expected then differs from
        // attached.
        if (!(attached && expected == attached)) {
            QCOMPARE(next.vat, vat);
        }
    }

    void newTicketNumberDetachesTheCustomer()
    {
        SaleBackend sale;
        auto workspace = make(sale, PosTerminal::restaurante);
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        // Attached to the ticket now open; it must not pass to the ticket that replaces it.
        workspace->customer().setCustomer(
            PosEntitySearchResult{QStringLiteral("C7"), QStringLiteral("Rui"), QStringLiteral("123"), {}},
            QStringLiteral("123"));
        // The table's ticket closed elsewhere and a new one opened: scripted, as the sample
        // never renumbers a ticket under a running sale.
        sale.backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Get"), [](const FakeBackend::Request &request) {
            const QString query = requestFields(request).value(QStringLiteral("Query"));
            // A query with a leading minus asks for the table's ticket: "-0" is table 0, and
            // mid(1) gives the number back as Mesa. Other queries ask for the ticket's lines.
            if (query.startsWith(u'-')) {
                return mobReply("<Table>" + element(QStringLiteral("Mesa"), query.mid(1))
                                + element(QStringLiteral("Talao"), QStringLiteral("58"))
                                + element(QStringLiteral("Tipo_Documento"), QStringLiteral("FS")) + "</Table>");
            }
            // The lines name ticket 58 as well, so both reads agree on the new number.
            return mobReply("<Table>" + element(QStringLiteral("Numero_Linha"), QStringLiteral("1"))
                            + element(QStringLiteral("Referencia"), QStringLiteral("CAF001"))
                            + element(QStringLiteral("Quantidade"), QStringLiteral("1"))
                            + element(QStringLiteral("Valor_Linha_Total"), QStringLiteral("0,80"))
                            + element(QStringLiteral("Talao"), QStringLiteral("58")) + "</Table>");
        });
        ClassicKeypad keypad;
        // The insert makes the sale read its ticket again, which is how it learns of number 58.
        workspace->ticket().insert(article(QStringLiteral("CAF001")), &keypad, QString());
        QTRY_COMPARE_WITH_TIMEOUT(workspace->ticket().talao(), QStringLiteral("58"), 3000);
        // Checked without a further wait: once the new number is visible the old customer must be
        // gone, or the new ticket could be closed in that name.
        QVERIFY(!workspace->customer().customer().customer);
        QCOMPARE(workspace->customer().customer().vat, QString());
    }


    void chosenPositionIsRead()
    {
        SaleBackend sale;
        ScriptedWorkspacePages pages;
        // The scripted answer is set before the workspace takes the pages, so the position page
        // can reply as soon as it opens.
        pages.answerPosition(QStringLiteral("7"));
        auto workspace = make(sale, PosTerminal::restaurante, pages.pages());
        QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
        // Start-up has already read table 0. Clearing the record makes the first POS.Get found
        // below the one for the chosen table.
        sale.backend.clearRequests();
        QTest::mouseClick(workspace->screen()->findChild<QWidget *>(QStringLiteral("choose-position")), Qt::LeftButton);
        QTRY_COMPARE(workspace->ticket().activeMesa(), QStringLiteral("7"));
        QCOMPARE(pages.calls().positions.size(), 1);
        // The selector is offered the configured number of tables, not the default of 10.
        QCOMPARE(pages.calls().positions.first().tableCount, 20);
        QTRY_VERIFY(!workspace->isBusy());
        QCOMPARE(requestFields(sale.backend.requestsFor(QStringLiteral("POS.Get")).first()).value(QStringLiteral("Query")),
                 QStringLiteral("-7"));
        // Shown padded to two digits, though the ticket holds "7" and the query sends "-7".
        QCOMPARE(workspace->screen()->position(), QStringLiteral("07"));
    }

    // In this terminal mode "Fechar" takes the entered lines to a review page, then clears the
    // entry and asks for the next position.
    void waiterEntryIsRegisteredThenTheSelectorOpens()
    {
        SaleBackend sale;
        ScriptedWorkspacePages pages;
        auto workspace = make(sale, PosTerminal::restaurante2, pages.pages());
        QTRY_VERIFY(!workspace->isBusy() && !workspace->terminal().categories().isEmpty());
        ClassicKeypad keypad;
        workspace->ticket().insert(article(QStringLiteral("CAF001")), &keypad, QString());
        QTRY_COMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 1);
        QVERIFY(!workspace->screen()->inputs().ticketPanel.isNull());

        workspace->screen()->inputs().onAction(QStringLiteral("Fechar"), &keypad, QStringLiteral("00"));
        // The order is compared as a whole, so a selector opened before the review, or a second
        // page of either kind, fails.
        QTRY_COMPARE(pages.calls().order, (QStringList{QStringLiteral("review"), QStringLiteral("position")}));
        QCOMPARE(pages.calls().reviews.first().lines.size(), 1);
        QCOMPARE(pages.calls().reviews.first().position, QStringLiteral("0"));
        // The review received the line, and afterwards neither lines nor table may remain, or the
        // next entry would add to the one just registered.
        QCOMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 0);
        QCOMPARE(workspace->ticket().activeMesa(), QString());
        QVERIFY(sale.backend.requestsFor(QStringLiteral("POS.Entry")).size() >= 2);
    }

    // Uses the real payment page rather than a scripted one, to check that it is pushed on the
    // navigator and that its result comes back to the caller.
    void defaultPaymentEntryPushesThePaymentScreen()
    {
        SaleBackend sale;
        QWidget window;
        window.resize(1000, 640);
        Navigator navigator(&window);
        // Any widget on the navigator will do as the page's caller; a label spares the test a
        // whole sale screen.
        auto *owner = new QLabel(QStringLiteral("sale"));
        navigator.resetTo(owner);
        window.show();
        const ClassicWorkspacePages pages = defaultClassicWorkspacePages();
        QVERIFY(pages.paymentPage);

        ClassicPaymentScreenArgs args;
        args.ticket = QStringLiteral("1001");
        args.session = sale.data();
        args.totalCents = 290;
        args.position = QStringLiteral("0");
        args.documentType = QStringLiteral("FS");
        // Two optionals, one inside the other: the outer is empty until the page has answered, the
        // inner is empty when it closed without a request. The shared pointer keeps the place
        // alive for as long as the coroutine may write to it.
        auto answer = std::make_shared<std::optional<std::optional<ClassicPaymentRequest>>>();
        // Captures nothing and takes its arguments by value: a coroutine keeps its parameters in
        // its own frame, whereas captures would stay in the lambda object and could be gone when
        // it resumes.
        auto open = [](ClassicWorkspacePages::PaymentPage page, QWidget *from, ClassicPaymentScreenArgs given,
                       std::shared_ptr<std::optional<std::optional<ClassicPaymentRequest>>> out) -> QCoro::Task<void> {
            *out = co_await page(from, std::move(given));
        };
        TaskRunner::run(&window, open(pages.paymentPage, owner, args, answer));
        QTRY_VERIFY(qobject_cast<ClassicPaymentScreen *>(navigator.topRoute()));
        ClassicPaymentRequest request;
        request.paymentType = QStringLiteral("NU");
        request.documentType = QStringLiteral("FS");
        request.amount = QStringLiteral("2.90");
        // The value given to popRoute is what the waiting page call returns, so it must hold a
        // ClassicPaymentRequest.
        navigator.popRoute(navigator.topRoute(), QVariant::fromValue(request));
        QTRY_VERIFY(answer->has_value());
        // The first star opens the shared pointer, the second the outer optional; what is compared
        // is the page's own answer.
        QCOMPARE(**answer, std::optional(request));

        // "Voltar": the page goes without a request.
        answer->reset();
        // The reset just above empties the outer optional, not the shared pointer. Without it the
        // wait below would end at once on the first answer.
        TaskRunner::run(&window, open(pages.paymentPage, owner, args, answer));
        QTRY_VERIFY(qobject_cast<ClassicPaymentScreen *>(navigator.topRoute()));
        navigator.popRoute(navigator.topRoute());
        QTRY_VERIFY(answer->has_value());
        // The outer optional is filled and the inner one empty: the page did answer, and the
        // answer is that nothing is to be paid.
        QCOMPARE(**answer, std::nullopt);
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_MAIN(TestClassicWorkspace)
#include "tst_classic_workspace.moc"
