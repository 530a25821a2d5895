// The small dialogs and the page the sale workspace opens: copy document, calculator and the
// review of a registered entry.
#include "core/texts/pos_text.h"
#include "platform/data/row.h"
#include "platform/ui/navigator.h"
#include "pos/sale/calculator/classic_multiplication.h"
#include "pos/sale/calculator/classic_multiplication_dialog.h"
#include "pos/sale/copy/copy_document_dialog.h"
#include "pos/sale/copy/copy_document_types.h"
#include "pos/sale/review/classic_entry_review_screen.h"

#include "fake_plugins.h"
#include "pos_test_environment.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <stdexcept>


namespace {
// State shared between a test and the loader it hands to the dialog. The loader reads it afresh on
// each call, so changing `types` or `fail` after the dialog is open decides what the next load
// gives.
struct TypesScript
{
    Row types;
    bool fail = false;
    int loads = 0;
};

// The script comes by value, so the coroutine frame holds its own reference. Nothing here
// suspends: the load has succeeded or failed by the time the call returns.
QCoro::Task<Row> scriptedTypes(std::shared_ptr<TypesScript> script)
{
    // Counted before the throw, so a failed load counts too: one failure and one good retry make
    // 2.
    ++script->loads;
    if (script->fail) {
        throw std::runtime_error("unreachable");
    }
    co_return script->types;
}

// Each call of the returned loader starts a new task on the same script, which is what lets the
// retry button load again.
CopyDocumentTypesLoader loaderOf(const std::shared_ptr<TypesScript> &script)
{
    return [script]() { return scriptedTypes(script); };
}

// `done` is apart from `value` because an empty value is a real answer: it means cancelled once
// `done` is true, and still open while it is false.
template <typename T>
struct Watch
{
    bool done = false;
    std::optional<T> value;
};

// Callers drop the returned task. That works because a QCoro task starts at once and goes on
// running after its Task object is gone. Both parameters are taken by value so that they live in
// the coroutine frame until the dialog answers.
template <typename T>
QCoro::Task<void> watch(QCoro::Task<std::optional<T>> task, std::shared_ptr<Watch<T>> out)
{
    out->value = co_await std::move(task);
    // Set last, so a test that sees `done` can read `value` straight away.
    out->done = true;
}

// Offers an invoice "FT" and a simplified invoice "FS".
std::shared_ptr<TypesScript> invoiceTypes()
{
    // The order of insertion matters: the tests pick index 1 of the combo box and expect "FS".
    auto script = std::make_shared<TypesScript>();
    script->types.insert(QStringLiteral("FT"), QStringLiteral("Fatura"));
    script->types.insert(QStringLiteral("FS"), QStringLiteral("Simplificada"));
    return script;
}

// Without a `type` the Tipo_Documento key is left out altogether, which is not the same as a key
// holding an empty text; the cases below tell the two apart.
Row typeRow(const QString &active, const QString &document, std::optional<QString> type, QString code,
            QString description)
{
    Row row;
    row.insert(QStringLiteral("Activo"), active);
    row.insert(QStringLiteral("Documento"), document);
    if (type) {
        row.insert(QStringLiteral("Tipo_Documento"), *type);
    }
    row.insert(QStringLiteral("Codigo"), code);
    row.insert(QStringLiteral("Descricao"), description);
    return row;
}
} // namespace

// Every test gets a new window and navigator from init(). Widgets are reached by object name, so
// those names are part of what the tests rely on.
class TestClassicSaleDialogs : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    std::unique_ptr<QWidget> m_window;
    // Set again by init() for each test. cleanup() destroys the window without clearing this
    // pointer or m_home, so neither may be used between the two.
    Navigator *m_navigator = nullptr;
    QWidget *m_home = nullptr;

    template <typename T>
    T *top() const
    {
        // Null when the topmost route is of another type, so a QVERIFY on the result also proves
        // that the right dialog opened.
        return qobject_cast<T *>(m_navigator->topRoute());
    }

    template <typename T>
    T *child(QWidget *root, const QString &name) const
    {
        // Searches the whole tree below `root` and gives null when no widget has both this name
        // and type T.
        return root->findChild<T *>(name);
    }

    // The copy dialog on `script`'s types, opened on the sale; its answer lands in `out`.
    CopyDocumentDialog *openCopyDialog(const std::shared_ptr<TypesScript> &script,
                                       std::shared_ptr<Watch<CopyDocumentRequest>> out) const
    {
        // The dialog's coroutine runs synchronously until it first waits, so the dialog is already
        // the top route when the next line asks for it.
        watch(showCopyDocumentDialog(m_home, loaderOf(script)), std::move(out));
        return top<CopyDocumentDialog>();
    }

private Q_SLOTS:
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 640);
        m_navigator = new Navigator(m_window.get());
        m_home = new QLabel(QStringLiteral("sale"));
        m_navigator->resetTo(m_home);
        // isVisible() is true only when all the ancestors are shown as well, so the checks on the
        // problem label need a shown window.
        m_window->show();
    }
    void cleanup() { m_window.reset(); }

    void typesFromRows_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("expected"); // code=description, in order
        // The second row has blanks around its fields, which must be trimmed before they are
        // compared and kept. In the first row Codigo "x" is ignored because Tipo_Documento is
        // filled.
        QTest::newRow("active document types listed")
            << Rows{typeRow("1", "0", QStringLiteral("FT"), "x", "Fatura"), typeRow(" 1 ", " 0 ", QStringLiteral(" FS "), "", " Simplificada ")}
            << QStringList{"FT=Fatura", "FS=Simplificada"};
        QTest::newRow("Activo true is not 1") << Rows{typeRow("true", "0", QStringLiteral("FT"), "", "Fatura")} << QStringList{};
        QTest::newRow("Documento 1 skipped") << Rows{typeRow("1", "1", QStringLiteral("VM"), "", "Consulta")} << QStringList{};
        // Codigo stands in only for an absent key: "GT" is listed, while the row with an empty
        // Tipo_Documento is dropped although it has "NC".
        QTest::newRow("Codigo only when Tipo_Documento missing")
            << Rows{typeRow("1", "0", std::nullopt, "GT", "Guia"), typeRow("1", "0", QStringLiteral(""), "NC", "Nota")}
            << QStringList{"GT=Guia"};
        QTest::newRow("blank description skipped") << Rows{typeRow("1", "0", QStringLiteral("FT"), "", "  ")} << QStringList{};
        // The second "FT" replaces the description but not the position, so "FT" still comes
        // before "FS".
        QTest::newRow("later duplicate keeps its place")
            << Rows{typeRow("1", "0", QStringLiteral("FT"), "", "Fatura"), typeRow("1", "0", QStringLiteral("FS"), "", "Simples"),
                    typeRow("1", "0", QStringLiteral("FT"), "", "Fatura nova")}
            << QStringList{"FT=Fatura nova", "FS=Simples"};
    }

    void typesFromRows()
    {
        QFETCH(Rows, rows);
        QFETCH(QStringList, expected);
        QStringList got;
        // Joining code and description into one text lets a single comparison check contents and
        // order.
        for (const auto &[code, description] : copyDocumentTypesFromRows(rows)) {
            got.append(code + QLatin1Char('=') + description);
        }
        QCOMPARE(got, expected);
    }

    void numberCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("digits then a letter") << "12a" << false;
        // One more than the largest signed 32-bit integer, which the "largest" row accepts.
        QTest::newRow("one past the largest") << "2147483648" << false;
        // Too large even for 64 bits, so a conversion that overflows must count as a refusal.
        QTest::newRow("far too long") << "99999999999999999999999" << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("largest") << "2147483647" << true;
        QTest::newRow("blanks around") << " 42 " << true;
    }

    void numberCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(isCopyDocumentNumber(text), accepted);
    }

    void copyConfirmsATrimmedRequest()
    {
        auto script = invoiceTypes();
        auto out = std::make_shared<Watch<CopyDocumentRequest>>();
        auto *dialog = openCopyDialog(script, out);
        QVERIFY(dialog);
        auto *confirm = child<QAbstractButton>(dialog, QStringLiteral("copy-document-confirm"));
        // Confirm is enabled on an empty form: what was filled in is checked on the click, not
        // before.
        QVERIFY(confirm->isEnabled());
        // Nothing filled in: every check speaks and the dialog stays.
        confirm->click();
        QCOMPARE(child<QLabel>(dialog, QStringLiteral("copy-document-type-error"))->text(), QStringLiteral("Selecionar tipo"));
        QCOMPARE(child<QLabel>(dialog, QStringLiteral("copy-document-series-error"))->text(), QStringLiteral("Indique a série"));
        QCOMPARE(child<QLabel>(dialog, QStringLiteral("copy-document-number-error"))->text(), QStringLiteral("Indique o número"));
        QVERIFY(!out->done);

        auto *box = child<QComboBox>(dialog, QStringLiteral("copy-document-type"));
        QCOMPARE(box->count(), 2);
        box->setCurrentIndex(1);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the signal is sent by hand.
        Q_EMIT box->activated(1);
        QTest::keyClicks(child<QLineEdit>(dialog, QStringLiteral("copy-document-series")), QStringLiteral(" A "));
        QTest::keyClicks(child<QLineEdit>(dialog, QStringLiteral("copy-document-number")), QStringLiteral(" 42 "));
        confirm->click();
        QTRY_VERIFY(out->done);
        QVERIFY(out->value);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(*out->value, (CopyDocumentRequest{QStringLiteral("FS"), QStringLiteral("A"), QStringLiteral("42")}));
    }

    void failingLoaderOffersRetry()
    {
        auto script = std::make_shared<TypesScript>();
        script->fail = true;
        auto out = std::make_shared<Watch<CopyDocumentRequest>>();
        auto *dialog = openCopyDialog(script, out);
        QVERIFY(dialog);
        // No waiting is needed: the scripted loader throws before it suspends, so the failure is
        // known as soon as the dialog is open.
        QVERIFY(dialog->hasFailed());
        auto *problem = child<QLabel>(dialog, QStringLiteral("copy-document-problem"));
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), PosText::of(nullptr).serverError());
        QVERIFY(!child<QAbstractButton>(dialog, QStringLiteral("copy-document-confirm"))->isEnabled());
        QVERIFY(!child<QComboBox>(dialog, QStringLiteral("copy-document-type"))->isEnabled());

        // The dialog's loader shares this script, so the change reaches it without a new loader.
        script->fail = false;
        script->types.insert(QStringLiteral("FT"), QStringLiteral("Fatura"));
        child<QAbstractButton>(dialog, QStringLiteral("copy-document-retry"))->click();
        QTRY_VERIFY(!dialog->hasFailed());
        QCOMPARE(script->loads, 2);
        QVERIFY(!problem->isVisible());
        QVERIFY(child<QAbstractButton>(dialog, QStringLiteral("copy-document-confirm"))->isEnabled());
    }

    void reloadDropsAVanishedChoiceAndEmptyDisablesConfirm()
    {
        auto script = invoiceTypes();
        auto out = std::make_shared<Watch<CopyDocumentRequest>>();
        auto *dialog = openCopyDialog(script, out);
        auto *box = child<QComboBox>(dialog, QStringLiteral("copy-document-type"));
        // Only the signal is sent and the box's own index is not set here; the dialog takes the
        // choice from the signal's argument.
        Q_EMIT box->activated(1);
        QCOMPARE(dialog->chosenType(), std::optional<QString>(QStringLiteral("FS")));

        auto *retry = child<QAbstractButton>(dialog, QStringLiteral("copy-document-retry"));
        // "FS" is no longer offered, so after the reload the choice must be gone and the box must
        // show no selection (-1), not slip to "FT".
        script->types = Row{{QStringLiteral("FT"), QStringLiteral("Fatura")}};
        retry->click();
        QTRY_COMPARE(script->loads, 2);
        QVERIFY(!dialog->chosenType());
        QCOMPARE(box->currentIndex(), -1);

        // A load that succeeds with nothing is not a failure, but it has its own message and
        // leaves nothing to confirm.
        script->types = Row();
        retry->click();
        QTRY_COMPARE(script->loads, 3);
        auto *problem = child<QLabel>(dialog, QStringLiteral("copy-document-problem"));
        QCOMPARE(problem->text(), QStringLiteral("Nenhum documento disponível."));
        QVERIFY(!child<QAbstractButton>(dialog, QStringLiteral("copy-document-confirm"))->isEnabled());

        child<QAbstractButton>(dialog, QStringLiteral("copy-document-cancel"))->click();
        QTRY_VERIFY(out->done);
        // Cancelling finishes the task with an empty answer.
        QVERIFY(!out->value);
    }

    void reloadKeepsAChoiceStillOffered()
    {
        auto script = invoiceTypes();
        auto out = std::make_shared<Watch<CopyDocumentRequest>>();
        auto *dialog = openCopyDialog(script, out);
        auto *box = child<QComboBox>(dialog, QStringLiteral("copy-document-type"));
        Q_EMIT box->activated(1);

        // "FS" is still offered while the entry beside it changes, so the choice must survive the
        // reload both in the dialog and in the box, whose item data holds the code.
        script->types = Row{{QStringLiteral("NC"), QStringLiteral("Nota de crédito")}, {QStringLiteral("FS"), QStringLiteral("Simplificada")}};
        child<QAbstractButton>(dialog, QStringLiteral("copy-document-retry"))->click();
        QTRY_COMPARE(script->loads, 2);
        QTRY_COMPARE(box->count(), 2);
        QCOMPARE(dialog->chosenType(), std::optional<QString>(QStringLiteral("FS")));
        QCOMPARE(box->currentData().toString(), QStringLiteral("FS"));
        child<QAbstractButton>(dialog, QStringLiteral("copy-document-cancel"))->click();
        QTRY_VERIFY(out->done);
    }

    void calculator_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("operand");
        QTest::newRow("2 x 3 =") << "2" << QStringList{"×", "3", "="} << "6" << "";
        // The 5 replaces the result 6 instead of being appended to it as 65.
        QTest::newRow("after = a digit starts anew") << "2" << QStringList{"×", "3", "=", "5"} << "5" << "";
        // 1,25 × 1,5 = 1,875, cut to 1,87; rounding would give 1,88.
        QTest::newRow("third decimal cut") << "1,25" << QStringList{"×", "1", ",", "5", "="} << "1,87" << "";
        // With no second number typed, the one on display serves as both factors: 1,5 × 1,5 =
        // 2,25.
        QTest::newRow("x then = squares") << "1,5" << QStringList{"×", "="} << "2,25" << "";
        QTest::newRow("= alone does nothing") << "7" << QStringList{"="} << "7" << "";
        QTest::newRow("operand line shows one decimal") << "2" << QStringList{"×"} << "2" << "2,0 ×";
        QTest::newRow("x keeps the number until the next key") << "2" << QStringList{"×", "4"} << "4" << "2,0 ×";
        QTest::newRow("C drops the operand") << "2" << QStringList{"×", "C"} << "0" << "";
        QTest::newRow("backspace") << "123" << QStringList{"⌫"} << "12" << "";
        // The seed's grouping dot is dropped and its third decimal is cut, so 12.345,678 becomes
        // 12345,67.
        QTest::newRow("seed keeps the keypad's rules") << "12.345,678" << QStringList{} << "12345,67" << "";
        // 99999 × 99999 = 9999800001 has ten digits and is refused: the typed number and the
        // pending operand both stay.
        QTest::newRow("product too long changes nothing")
            << "99999" << QStringList{"×", "9", "9", "9", "9", "9", "="} << "99999" << "99999,0 ×";
        QTest::newRow("product of nine digits kept")
            << "33333" << QStringList{"×", "3", "0", "0", "0", "="} << "99999000" << "";
    }

    void calculator()
    {
        QFETCH(QString, seed);
        QFETCH(QStringList, keys);
        QFETCH(QString, shown);
        QFETCH(QString, operand);
        ClassicMultiplication calculator(seed);
        for (const QString &key : keys) {
            calculator.press(key);
        }
        QCOMPARE(calculator.display(), shown);
        QCOMPARE(calculator.operandLine(), operand);
    }

    void calculatorDialogGivesTheValueOrNothing()
    {
        auto out = std::make_shared<Watch<QString>>();
        watch(showMultiplicationDialog(m_home, QStringLiteral("2")), out);
        auto *dialog = top<ClassicMultiplicationDialog>();
        QVERIFY(dialog);
        // The pattern matches the keypad's keys alone; the use and cancel buttons have no "key-"
        // in their names.
        QCOMPARE(dialog->findChildren<QAbstractButton *>(QRegularExpression(QStringLiteral("^multiplication-key-"))).size(), 15);
        for (const QString &key : {QStringLiteral("×"), QStringLiteral("3"), QStringLiteral("=")}) {
            child<QAbstractButton>(dialog, QStringLiteral("multiplication-key-") + key)->click();
        }
        QCOMPARE(child<QLabel>(dialog, QStringLiteral("multiplication-display"))->text(), QStringLiteral("6"));
        child<QAbstractButton>(dialog, QStringLiteral("multiplication-key-C"))->click();
        QCOMPARE(child<QLabel>(dialog, QStringLiteral("multiplication-display"))->text(), QStringLiteral("0"));
        child<QAbstractButton>(dialog, QStringLiteral("multiplication-use"))->click();
        QTRY_VERIFY(out->done);
        // After C the display reads 0 and the answer is an empty text, yet still an answer: the
        // optional holds a value, unlike after the cancel below.
        QCOMPARE(out->value, std::optional<QString>(QString()));

        auto cancelled = std::make_shared<Watch<QString>>();
        watch(showMultiplicationDialog(m_home, QStringLiteral("4")), cancelled);
        child<QAbstractButton>(top<ClassicMultiplicationDialog>(), QStringLiteral("multiplication-cancel"))->click();
        QTRY_VERIFY(cancelled->done);
        QVERIFY(!cancelled->value);
    }

    void entryReviewTitle_data()
    {
        QTest::addColumn<bool>("orderCard");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("title");
        QTest::newRow("table") << false << "12" << "Mesa 12 · Entrada registada";
        // The position is text, so the leading zeros of "0042" reach the title.
        QTest::newRow("order card") << true << "0042" << "Comanda 0042 · Entrada registada";
    }

    void entryReviewTitle()
    {
        QFETCH(bool, orderCard);
        QFETCH(QString, position);
        QFETCH(QString, title);
        ClassicEntryReviewRequest request;
        request.orderCard = orderCard;
        request.position = position;
        request.user = QStringLiteral("demo");
        request.lines = {ClassicTicketLine{QStringLiteral("R1"), QStringLiteral("Bica"), QString(), QStringLiteral("2"), 160}};
        auto done = std::make_shared<bool>(false);
        // The lambda captures nothing on purpose: it is a temporary destroyed at the end of this
        // statement, while its coroutine still waits for the page. Parameters are copied into the
        // coroutine frame, captures are not.
        [](QCoro::Task<void> task, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
            co_await std::move(task);
            *flag = true;
        }(ClassicEntryReviewScreen::open(m_home, request), done);
        auto *page = qobject_cast<ClassicEntryReviewScreen *>(m_navigator->currentPage());
        QVERIFY(page);
        QCOMPARE(child<QLabel>(page, QStringLiteral("entry-review-title"))->text(), title);
        QCOMPARE(child<QLabel>(page, QStringLiteral("entry-review-user"))->text(), QStringLiteral("demo"));
        child<QAbstractButton>(page, QStringLiteral("entry-review-new-entry"))->click();
        QTRY_VERIFY(*done);
        // The new-entry button both ends the open() task and brings the navigator back to the page
        // it started from.
        QCOMPARE(m_navigator->currentPage(), m_home);
    }
};

// Creates the QApplication that widgets need. The .moc include after it is required because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestClassicSaleDialogs)
#include "tst_classic_sale_dialogs.moc"
