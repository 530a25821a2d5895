/*
 * Drives the payment page as a cashier would, by typing, clicking and answering dialogs, and
 * checks what it does with customers, tax ids, discounts and joined tables. PaymentHarness opens
 * the page against a fake back end, while a Workspace object answers the page's callbacks and
 * records what they were asked. A typical test builds both, sets how the callbacks answer, opens
 * the page, waits until the document series has settled and then acts. Most results arrive through
 * the event loop, so tests wait for a visible change or a running flag before they count calls.
 */
#include "core/texts/pos_locale_controller.h"
#include "platform/async/delay.h"
#include "platform/errors/state_error.h"
#include "platform/ui/field_sentence.h"
#include "pos/controls/classic/classic_canvas.h"

#include "fake_plugins.h"
#include "payment_screen_harness.h"
#include "pos_test_environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <chrono>

namespace {
// The page's general refusal of a discount, shown in the snack bar when percent and value are
// filled in together. Faults of a single field are said beside that field instead.
const QString discountRefused = QStringLiteral("Indique um desconto em % ou em valor (não ambos) num talão ligado ao servidor.");

// What the sale workspace's callbacks were asked, and how they answer.
struct Workspace
{
    int vatCalls = 0;
    // Set before the page asks. Any word other than "found" and "fail" is answered as "none".
    QString vatMode = QStringLiteral("none"); // "found", "none", "fail"
    // With 0 the lookup is answered without a pause; a longer time keeps it running while a test
    // types or asks again.
    int vatDelayMs = 0;
    // Percent and value of each call in order, noted before the answer, so a discount that fails
    // is recorded too.
    QList<std::pair<double, double>> discounts;
    bool discountFails = false;
    QList<QStringList> joins;
};

// Both parameters are taken by value because the coroutine can be suspended: references could
// dangle by the time it resumes, and the shared pointer keeps the Workspace alive until then.
QCoro::Task<std::optional<PosEntitySearchResult>> findVat(std::shared_ptr<Workspace> w, QString taxId)
{
    // Counted before the pause, so a lookup still under way is already included.
    ++w->vatCalls;
    if (w->vatDelayMs > 0) {
        co_await Async::delay(std::chrono::milliseconds(w->vatDelayMs));
    }
    if (w->vatMode == u"fail") {
        throw StateError(QStringLiteral("Pesquisa indisponível."));
    }
    if (w->vatMode == u"found") {
        // The tax id comes back with "PT " in front, which lets a test tell the customer's written
        // number from the digits typed in the field.
        co_return PosEntitySearchResult{QStringLiteral("321"), QStringLiteral("Ana Lopes"),
                                        QStringLiteral("PT ") + taxId, QStringLiteral("ana@example.pt")};
    }
    co_return std::nullopt;
}

// Answers with a fixed total of 2250 cents whatever was asked, so a display of 22,50 proves that
// the page took the workspace's ticket and didn't compute a discount itself. Inside the test class
// the slot of the same name hides this function; workspaceArgs reaches it because it stands
// outside the class.
QCoro::Task<ClassicPaymentTicket> discount(std::shared_ptr<Workspace> w, double percent, double value)
{
    w->discounts.append({percent, value});
    // The pause makes the discount span several turns of the event loop, as a server call would.
    co_await Async::delay(std::chrono::milliseconds(20));
    if (w->discountFails) {
        throw StateError(QStringLiteral("O talão mudou entretanto."));
    }
    co_return ClassicPaymentTicket{2250, {}};
}

QCoro::Task<ClassicPaymentTicket> joinTickets(std::shared_ptr<Workspace> w, QStringList tickets)
{
    w->joins.append(tickets);
    // A fixed total again, shown as 40,00, that differs from the sum of the tickets the join test
    // ticks and the one it pays.
    co_return ClassicPaymentTicket{4000, {}};
}

// Adds the three callbacks to the harness's own arguments. Each lambda holds its own share of the
// Workspace, so the page may call it for as long as it lives, and the test can still read the
// records through its pointer.
ClassicPaymentScreenArgs workspaceArgs(const PaymentHarness &h, const std::shared_ptr<Workspace> &w)
{
    ClassicPaymentScreenArgs args = h.args();
    args.onFindEntityByVat = [w](QString taxId) { return findVat(w, std::move(taxId)); };
    args.onApplyDiscount = [w](double percent, double value) { return discount(w, percent, value); };
    args.onJoinTables = [w](QStringList tickets) { return joinTickets(w, std::move(tickets)); };
    return args;
}

// Takes the arguments by value and returns the changed copy, so it can be wrapped around
// workspaceArgs.
ClassicPaymentScreenArgs withCustomer(ClassicPaymentScreenArgs args, const QString &code, const QString &name,
                                      const QString &taxId)
{
    args.customerAttached = true;
    args.entityCode = code;
    args.customerName = name;
    args.taxId = taxId;
    return args;
}

QLineEdit *taxField(const PaymentHarness &h)
{
    return h.page->findChild<QLineEdit *>(QStringLiteral("payment-tax-id-input"));
}

// A row as the fake back end lists an open ticket. The total has a decimal point here, while the
// dialog shows a comma.
Row openTicket(const char *table, const char *ticket, const char *total)
{
    return Row{{QStringLiteral("Mesa"), QString::fromUtf8(table)},
               {QStringLiteral("Talao"), QString::fromUtf8(ticket)},
               {QStringLiteral("Tipo_Documento"), QStringLiteral("FS")},
               {QStringLiteral("Total"), QString::fromUtf8(total)}};
}
} // namespace

class TestClassicPaymentCustomer : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        resetPosTestEnvironment(m_fakes);
        // The expected sentences are Portuguese, so the language is set again before every row;
        // refusalNamesTheLabelsNumber changes it.
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
    }

    void taxIdAtClose_data()
    {
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QStringList>("snacks");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("entityCode");
        QTest::addColumn<QString>("sentTaxId");

        // The workspace would find a customer here, so 0 calls shows that it wasn't asked. The
        // number is sent with its spaces, as typed.
        QTest::newRow("final consumer: accepted without a lookup")
            << "999 999 990" << "found" << "FS" << 0 << QStringList{} << true << "" << "999 999 990";
        // The weights 9 down to 2 on 12345678 give 156, which leaves 2 when divided by 11, so the
        // check digit is 11 - 2 = 9. A final 0 is therefore wrong, and 123456789 in the other rows
        // is right.
        QTest::newRow("wrong check digit: refused, nothing asked")
            << "123456780" << "found" << "FS" << 0 << QStringList{"NIF inválido."} << false << "" << "";
        // The snack is a notice and not a refusal: the close goes on with the typed number and no
        // customer code.
        QTest::newRow("no customer: simplified invoice goes on")
            << "123456789" << "none" << "FS" << 1 << QStringList{"NIF não validado ou cliente não encontrado."} << true
            << "" << "123456789";
        // The same empty lookup stops this document type, which can't be issued without a
        // customer.
        QTest::newRow("no customer: Fac/Rec needs one")
            << "123456789" << "none" << "RC" << 1
            << QStringList{"Cliente: Obrigatório"} << false << "" << "";
        QTest::newRow("customer found: its code and its written tax id")
            << "123456789" << "found" << "RC" << 1 << QStringList{} << true << "321" << "PT 123456789";
        // A failed lookup isn't the same as finding nobody: it stops even the simplified invoice,
        // which goes on without a customer two rows above.
        QTest::newRow("lookup fails") << "123456789" << "fail" << "FS" << 1
                                      << QStringList{"Não foi possível pesquisar entidades."} << false << "" << "";
    }

    void taxIdAtClose()
    {
        QFETCH(QString, taxId);
        QFETCH(QString, mode);
        QFETCH(QString, type);
        QFETCH(int, calls);
        QFETCH(QStringList, snacks);
        QFETCH(bool, closes);
        QFETCH(QString, entityCode);
        QFETCH(QString, sentTaxId);

        PaymentHarness h;
        auto w = std::make_shared<Workspace>();
        w->vatMode = mode;
        h.open(workspaceArgs(h, w));
        QTRY_VERIFY(h.seriesSettled());
        h.click(QStringLiteral("payment-doctype-") + type);
        // Waited for a second time because choosing a document type can start loading its series,
        // and closing before that is done would test something else.
        QTRY_VERIFY(h.seriesSettled());
        h.type(QStringLiteral("payment-tax-id-input"), taxId);
        h.click(QStringLiteral("payment-insert-close"));
        // Each expected sentence is waited for in turn; rows without one skip the loop.
        for (const QString &snack : std::as_const(snacks)) {
            QTRY_COMPARE(h.snack(), snack);
        }
        // The check has to be over before the calls are counted and the outcome is read.
        QTRY_VERIFY(!h.state()->customer().validatingTaxId());
        QCOMPARE(w->vatCalls, calls);
        if (!closes) {
            // Gives events already queued one more turn, so a close that was wrongly started has a
            // chance to show.
            QCoreApplication::processEvents();
            QVERIFY(!h.watch->done);
            return;
        }
        QTRY_VERIFY(h.watch->done);
        const auto request = h.request();
        QVERIFY(request);
        QCOMPARE(request->taxId, sentTaxId);
        QCOMPARE(request->entityCode, entityCode);
        QCOMPARE(request->documentType, type);
        // The name comes with the customer that was found; a tax id accepted without one sends an
        // empty name.
        QCOMPARE(request->customerName, entityCode.isEmpty() ? QString() : QStringLiteral("Ana Lopes"));
    }

    // The refusal names the number as the field's label does: the company's country chooses
    // the number, the language words it.
    void refusalNamesTheLabelsNumber_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("pt-BR at a Portuguese till") << "pt-BR" << "PT" << "NIF" << "NIF inválido.";
        QTest::newRow("de at a Portuguese till") << "de-DE" << "PT" << "USt-IdNr." << "Ungültige USt-IdNr.";
        QTest::newRow("de at a Brazilian till") << "de-DE" << "BR" << "CPF/CNPJ" << "CPF/CNPJ ist ungültig.";
    }

    void refusalNamesTheLabelsNumber()
    {
        QFETCH(QString, language);
        QFETCH(QString, country);
        QFETCH(QString, label);
        QFETCH(QString, refusal);
        // Set before the harness opens the page, so that the label and the refusal are worded in
        // the row's language.
        PosLocaleController::useConfiguredCode(language);
        PaymentHarness h;
        auto w = std::make_shared<Workspace>();
        ClassicPaymentScreenArgs args = workspaceArgs(h, w);
        args.companyCountry = country;
        h.open(args);
        QTRY_VERIFY(h.seriesSettled());
        QCOMPARE(taxField(h)->accessibleName(), label);
        // Not a tax number in any country, so refused before any lookup.
        h.type(QStringLiteral("payment-tax-id-input"), QStringLiteral("12#456"));
        h.click(QStringLiteral("payment-insert-close"));
        QTRY_COMPARE(h.snack(), refusal);
        QCOMPARE(w->vatCalls, 0);
        QVERIFY(!h.watch->done);
    }

    void textChangedDuringLookupStopsSilently()
    {
        PaymentHarness h;
        auto w = std::make_shared<Workspace>();
        w->vatMode = QStringLiteral("found");
        // Long enough for the Backspace below to arrive before the answer does.
        w->vatDelayMs = 150;
        h.open(workspaceArgs(h, w));
        QTRY_VERIFY(h.seriesSettled());
        h.type(QStringLiteral("payment-tax-id-input"), QStringLiteral("123456789"));
        QTest::keyClick(taxField(h), Qt::Key_Return);
        // The check must be seen running first. Without this the wait for its end could pass
        // before it had begun.
        QTRY_VERIFY(h.state()->customer().validatingTaxId());
        // Turns 123456789 into 12345678, so the answer on its way belongs to a number no longer in
        // the field.
        QTest::keyClick(taxField(h), Qt::Key_Backspace);
        QTRY_VERIFY(!h.state()->customer().validatingTaxId());
        // The workspace did find a customer, but for the old text, so the page must drop the
        // answer without attaching it or saying anything.
        QVERIFY(!h.state()->customer().customer());
        QCOMPARE(h.snack(), QString());
        QCOMPARE(h.state()->customer().validatedTaxId(), QString());
    }

    void twoCallersShareOneLookup()
    {
        PaymentHarness h;
        auto w = std::make_shared<Workspace>();
        w->vatDelayMs = 100;
        h.open(workspaceArgs(h, w));
        QTRY_VERIFY(h.seriesSettled());
        h.type(QStringLiteral("payment-tax-id-input"), QStringLiteral("123456789"));
        QTest::keyClick(taxField(h), Qt::Key_Return);
        taxField(h)->clearFocus(); // leaving the field asks again while the first check runs
        QTest::keyClick(taxField(h), Qt::Key_Return);
        QTRY_VERIFY(!h.state()->customer().validatingTaxId());
        // The later requests join the check already running instead of starting their own.
        QCOMPARE(w->vatCalls, 1);
        // The number counts as validated although the workspace found no customer, since the
        // default answer is "none".
        QCOMPARE(h.state()->customer().validatedTaxId(), QStringLiteral("123456789"));
    }

    void startingCustomer_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<bool>("customer");
        QTest::addColumn<QString>("shownTaxId");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<int>("calls");
        // The code, name and tax id of the generic customer are all dropped: the fields start
        // empty and the close asks for no lookup.
        QTest::newRow("generic customer named final consumer starts empty")
            << "99999990" << "Consumidor final" << "999999990" << false << "" << "" << 0;
        QTest::newRow("registered customer is known and accepted")
            << "321" << "Ana Lopes" << "123456789" << true << "123456789" << "Ana Lopes" << 0;
        // The name and tax id are kept as typed text, but with no customer behind them the number
        // goes through the lookup once.
        QTest::newRow("code 0 is no customer, its tax id is checked at close")
            << "0" << "Rui" << "123456789" << false << "123456789" << "Rui" << 1;
    }

    void startingCustomer()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, taxId);
        QFETCH(bool, customer);
        QFETCH(QString, shownTaxId);
        QFETCH(QString, shownName);
        QFETCH(int, calls);
        PaymentHarness h;
        auto w = std::make_shared<Workspace>();
        h.open(withCustomer(workspaceArgs(h, w), code, name, taxId));
        QTRY_VERIFY(h.seriesSettled());
        QCOMPARE(h.state()->customer().customer().has_value(), customer);
        QCOMPARE(h.state()->customer().taxId(), shownTaxId);
        QCOMPARE(h.state()->customer().customerName(), shownName);
        // The field to type a tax id in is shown just while no customer is attached.
        QCOMPARE(taxField(h)->isVisible(), !customer);
        h.click(QStringLiteral("payment-insert-close"));
        QTRY_VERIFY(h.watch->done);
        QCOMPARE(w->vatCalls, calls); // an accepted or empty tax id needs no check
    }

    // A long name takes a second line inside its box, never a clipped one.
    void longCustomerNameTakesTwoLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("secondLine");
        QTest::newRow("short") << "Ana Lopes" << false;
        QTest::newRow("long") << "Restaurante Marisqueira do Porto de Abrigo da Costa Nova, Lda" << true;
    }

    void longCustomerNameTakesTwoLines()
    {
        QFETCH(QString, name);
        QFETCH(bool, secondLine);
        PaymentHarness h;
        auto w = std::make_shared<Workspace>();
        h.open(withCustomer(workspaceArgs(h, w), QStringLiteral("321"), name, QStringLiteral("123456789")));
        QTRY_VERIFY(h.seriesSettled());
        auto *label = h.page->findChild<QWidget *>(QStringLiteral("payment-name-text"));
        QVERIFY(label && label->isVisible());
        const QImage image = label->grab().toImage();
        // Becomes the last pixel row with dark ink, as the scan runs from top to bottom and
        // overwrites it.
        int lowestInk = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Ink is a pixel more than half opaque and darker than middle grey, which leaves
                // out most of the soft edges of the letters. One such pixel settles the row, hence
                // the break.
                if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 128) {
                    lowestInk = y;
                    break;
                }
            }
        }
        // The second line's letters sit below one and a half lines of 14 px text.
        const double line = 14 * 1.15 * ClassicCanvas::scaleFor(label);
        QCOMPARE(lowestInk > 1.5 * line, secondLine);
    }

    void discount_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QString>("refusedField"); // says why beside it; "" for the page's snack
        QTest::addColumn<QString>("sentence");     // beside the field, when the test names it
        QTest::newRow("10 % alone") << "10" << "0" << true << "" << "";
        QTest::newRow("5,5 euros alone") << "0" << "5,5" << true << "" << "";
        QTest::newRow("percent and value together") << "10" << "5" << false << "" << "";
        // Zero in both boxes is a valid request and reaches the workspace as (0, 0), which is how
        // a discount given earlier is removed.
        QTest::newRow("nothing: the general discount taken away") << "0" << "0" << true << "" << "";
        QTest::newRow("150 %") << "150" << "0" << false << "discount-percent" << "";
        const QString above = QStringLiteral("O desconto em valor (%1) é maior do que o total do talão (25,00).");
        // One cent above the 25,00 of the harness's ticket, the smallest amount that is too much.
        QTest::newRow("more than the total") << "0" << "25,01" << false << "discount-value" << above.arg("25,01");
        QTest::newRow("grouped with points") << "0" << "1.234,50" << false << "discount-value"
                                             << above.arg(QStringLiteral("1\u00A0234,50"));
        // Point and comma swap roles compared with the row above, yet both are read as one
        // thousand two hundred and some. The sentence repeats the amount in one form, with a
        // no-break space between the thousands.
        QTest::newRow("grouped with commas") << "0" << "1,234.56" << false << "discount-value"
                                             << above.arg(QStringLiteral("1\u00A0234,56"));
        QTest::newRow("empty field") << "" << "0" << false << "discount-percent" << "";
        QTest::newRow("1,005 euros") << "0" << "1,005" << false << "discount-value" << "";
        QTest::newRow("12,345678 %") << "12,345678" << "0" << false << "discount-percent" << "";
    }

    void discount()
    {
        QFETCH(QString, percent);
        QFETCH(QString, value);
        QFETCH(bool, applied);
        QFETCH(QString, refusedField);
        QFETCH(QString, sentence);
        PaymentHarness h;
        auto w = std::make_shared<Workspace>();
        h.open(workspaceArgs(h, w));
        QTRY_VERIFY(h.seriesSettled());
        // A part is recorded first so that the test can see what happens to it: a refused discount
        // leaves it alone, an applied one clears it.
        runAndRecordPart(h);
        h.type(QStringLiteral("discount-percent"), percent);
        h.type(QStringLiteral("discount-value"), value);
        h.click(QStringLiteral("discount-execute"));
        if (!refusedField.isEmpty()) {
            // Read without waiting, since the field is judged at the click, before anything is
            // asked of the workspace.
            const QString said = FieldSentence::of(h.page->findChild<QWidget *>(refusedField));
            QVERIFY(!said.isEmpty());
            if (!sentence.isEmpty()) {
                QCOMPARE(said, sentence);
            }
            QCOMPARE(h.snack(), QString());
            QVERIFY(w->discounts.isEmpty());
            return;
        }
        if (!applied) {
            QTRY_COMPARE(h.snack(), discountRefused);
            QVERIFY(w->discounts.isEmpty());
            QCOMPARE(h.state()->paymentParts().size(), 1);
            return;
        }
        QTRY_COMPARE(w->discounts.size(), 1);
        // The call is recorded before the workspace pauses, so its being there doesn't mean that
        // the answer has come. Total, parts and boxes are right to read once the discount has
        // stopped running.
        QTRY_VERIFY(!h.state()->extras().discountRunning());
        QCOMPARE(w->discounts.constFirst().first, percent.replace(',', '.').toDouble());
        QCOMPARE(w->discounts.constFirst().second, value.replace(',', '.').toDouble());
        QCOMPARE(h.display(), QStringLiteral("22,50"));
        // The recorded 10,00 was paid towards the old total, so it doesn't survive the new one.
        QVERIFY(h.state()->paymentParts().isEmpty());
        // Applied: both boxes are back at "0", ready for another discount.
        QCOMPARE(h.page->findChild<QLineEdit *>(QStringLiteral("discount-percent"))->text(), QStringLiteral("0"));
        QCOMPARE(h.page->findChild<QLineEdit *>(QStringLiteral("discount-value"))->text(), QStringLiteral("0"));
        QVERIFY(h.page->canvas()->isVisible());
    }

    void failingDiscountShowsItsText()
    {
        PaymentHarness h;
        auto w = std::make_shared<Workspace>();
        w->discountFails = true;
        h.open(workspaceArgs(h, w));
        QTRY_VERIFY(h.seriesSettled());
        h.type(QStringLiteral("discount-percent"), QStringLiteral("10"));
        h.click(QStringLiteral("discount-execute"));
        QTRY_VERIFY(!h.state()->extras().discountRunning());
        // Looks for the failure's own words within the snack, which leaves the page free to put
        // others around them.
        QVERIFY2(h.snack().contains(QStringLiteral("O talão mudou entretanto.")), qPrintable(h.snack()));
        // A failed discount leaves the total as it was.
        QCOMPARE(h.display(), QStringLiteral("25,00"));
    }

    void joinTables()
    {
        PaymentHarness h;
        auto lookups = std::make_shared<PaymentBackendFixture::PaymentLookups>();
        // Listed out of table order and with T-100, the ticket being paid, among them, so that the
        // dialog has something to sort and to leave out.
        lookups->openTickets = {openTicket("7", "T-7", "12,50"), openTicket("3", "T-3", "4,00"),
                                openTicket("12", "T-100", "25,00")};
        PaymentBackendFixture::installOpenTickets(h.backend, lookups);
        auto w = std::make_shared<Workspace>();
        h.open(workspaceArgs(h, w));
        QTRY_VERIFY(h.seriesSettled());
        runAndRecordPart(h);
        h.click(QStringLiteral("payment-join"));
        QDialog *dialog = nullptr;
        // The assignment is repeated at every try until the dialog exists; its extra brackets mark
        // it as intended and not a mistyped comparison.
        QTRY_VERIFY((dialog = h.dialog<QDialog>(QStringLiteral("payment-join-dialog"))));
        const auto tables = dialog->findChildren<QCheckBox *>(QStringLiteral("payment-join-table"));
        QCOMPARE(tables.size(), 2); // this ticket is left out, tables in number order
        QCOMPARE(tables.at(0)->text(), QStringLiteral("Mesa 3\n4,00"));
        QCOMPARE(tables.at(1)->text(), QStringLiteral("Mesa 7\n12,50"));
        auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("payment-join-confirm"));
        // Nothing is ticked yet, and a join needs at least one other ticket.
        QVERIFY(!confirm->isEnabled());
        tables.at(1)->setChecked(true);
        tables.at(0)->setChecked(true);
        QVERIFY(confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(w->joins.size(), 1);
        // The tickets arrive as T-7, T-3, which isn't the order in which the dialog lists the
        // tables.
        QCOMPARE(w->joins.constFirst(), (QStringList{"T-7", "T-3"}));
        QTRY_VERIFY(!h.state()->extras().joinRunning());
        QCOMPARE(h.display(), QStringLiteral("40,00"));
        QVERIFY(h.state()->paymentParts().isEmpty());
    }

    void joinWithoutOtherTables()
    {
        PaymentHarness h;
        auto lookups = std::make_shared<PaymentBackendFixture::PaymentLookups>();
        lookups->openTickets = {openTicket("12", "T-100", "25,00")};
        PaymentBackendFixture::installOpenTickets(h.backend, lookups);
        auto w = std::make_shared<Workspace>();
        h.open(workspaceArgs(h, w));
        QTRY_VERIFY(h.seriesSettled());
        h.click(QStringLiteral("payment-join"));
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = h.dialog<QDialog>(QStringLiteral("payment-join-dialog"))));
        auto *none = dialog->findChild<QLabel *>(QStringLiteral("payment-join-none"));
        QVERIFY(none);
        QCOMPARE(none->text(), QStringLiteral("Não há outras mesas abertas."));
        // The button is there but can't be pressed, so cancelling is the way out.
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("payment-join-confirm"))->isEnabled());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("payment-join-cancel")), Qt::LeftButton);
        // Cancelling must end the join as well, not just close the dialog, and the workspace isn't
        // asked.
        QTRY_VERIFY(!h.state()->extras().joinRunning());
        QVERIFY(w->joins.isEmpty());
    }

    void joinFaultShowsTheServerAlert()
    {
        PaymentHarness h;
        auto lookups = std::make_shared<PaymentBackendFixture::PaymentLookups>();
        lookups->ticketsFault = true;
        PaymentBackendFixture::installOpenTickets(h.backend, lookups);
        auto w = std::make_shared<Workspace>();
        h.open(workspaceArgs(h, w));
        QTRY_VERIFY(h.seriesSettled());
        h.click(QStringLiteral("payment-join"));
        QMessageBox *alert = nullptr;
        QTRY_VERIFY((alert = h.dialog<QMessageBox>(QStringLiteral("payment-alert"))));
        QCOMPARE(alert->windowTitle(), QStringLiteral("Juntar mesas"));
        QCOMPARE(alert->text(), QStringLiteral("Erro ao processar resposta do servidor"));
        // The join counts as running for as long as the alert is open and ends when it is
        // dismissed.
        QVERIFY(h.state()->extras().joinRunning());
        QTest::mouseClick(alert->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!h.state()->extras().joinRunning());
        QVERIFY(w->joins.isEmpty());
    }

    void warehousesAndSellers()
    {
        PaymentHarness h;
        auto lookups = std::make_shared<PaymentBackendFixture::PaymentLookups>();
        // Four rows make two entries. A1 comes twice, once under each key, and the later
        // description wins; A2 has no description and shows its code; the row without a code is
        // left out.
        lookups->warehouses = {Row{{"Codigo", "A1"}, {"Descricao", "Loja"}}, Row{{"Codigo", "A2"}},
                               Row{{"Armazem", "A1"}, {"Descricao", "Loja nova"}}, Row{{"Descricao", "sem código"}}};
        // The value can come under either key. The repeated "2@Rita" is listed once.
        lookups->sellers = {Row{{"Valor", "2@Rita"}}, Row{{"Utilizador", "10@Ana"}}, Row{{"Valor", "2@Rita"}}};
        PaymentBackendFixture::installPaymentLookups(h.backend, lookups);
        auto w = std::make_shared<Workspace>();
        h.open(workspaceArgs(h, w));
        auto *warehouses = h.page->findChild<QComboBox *>(QStringLiteral("payment-warehouse"));
        auto *sellers = h.page->findChild<QComboBox *>(QStringLiteral("payment-seller"));
        QTRY_COMPARE(warehouses->count(), 2);
        QCOMPARE(warehouses->itemText(0), QStringLiteral("Loja nova"));
        QCOMPARE(warehouses->itemData(0).toString(), QStringLiteral("A1"));
        QCOMPARE(warehouses->itemText(1), QStringLiteral("A2"));
        QTRY_COMPARE(sellers->count(), 2);
        // The whole value is kept as the entry's data while the list shows the part before the @.
        // "10" stands before "2", the order of text and not of numbers.
        QCOMPARE(sellers->itemData(0).toString(), QStringLiteral("10@Ana"));
        QCOMPARE(sellers->itemText(0), QStringLiteral("10"));
        QCOMPARE(sellers->itemText(1), QStringLiteral("2"));
    }

private:
    // Types 10 and presses "Inserir/Fechar": one part of 10,00 is recorded.
    static void runAndRecordPart(PaymentHarness &h)
    {
        // 10,00 is less than the ticket's 25,00, so the button records a part and leaves the
        // payment open.
        h.click(QStringLiteral("payment-key-1"));
        h.click(QStringLiteral("payment-key-0"));
        h.click(QStringLiteral("payment-insert-close"));
        QTRY_COMPARE(h.state()->paymentParts().size(), 1);
    }
};

QTEST_MAIN(TestClassicPaymentCustomer)
#include "tst_classic_payment_customer.moc"
