// The contract dialog against the sample back end in-process: its look-up lists one at a
// time, a failing list, the checks, a failed save that keeps the input, and no way to close
// it while a save runs, and the question before typed values are thrown away.
#include "core/client/quenzor_service.h"
#include "platform/ui/elided_combo_box.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_contract_dialog.h"

#include "core/client/write_outbox.h"

#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "sample_office_window.h"
#include "sample_sign_in.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <QScopeGuard>

#include <functional>
#include <memory>

namespace {
// The contract Bench::open uses unless a test brings its own. Only "Estado" and "Descricao" are
// required, so a save with those two filled passes the checks. Four of its names have look-up
// lists: Estado, SLA, Atendente and Entidade, which is why many tests wait for four look-ups.
const char *const repairContract = R"({"fields": [
    {"name": "Reparacao", "label": "Reparação"},
    {"name": "Estado", "label": "Estado", "required": true},
    {"name": "SLA", "label": "Prazo"},
    {"name": "Atendente", "label": "Atendente"},
    {"name": "Entidade", "label": "Cliente"},
    {"name": "Descricao", "label": "Equipamento", "required": true},
    {"name": "Garantia", "label": "Garantia"},
    {"name": "Preco", "label": "Preço", "type": "money"}]})";

// "Criar documento" on a repair: the series names every type it serves.
const char *const documentContract = R"({"fields": [
    {"name": "Tipo_Documento", "label": "Tipo de documento", "required": true},
    {"name": "Serie_Documento", "label": "Série", "required": true}]})";

// Puts an empty page on the navigator of the sample window, opens the dialog over it and reads
// back what the backend received. A test may script one operation before open(); the rest is
// answered by the sample backend. The requests are recorded by the backend, while the count of
// finished dialogs is shared by all benches.
struct Bench : SampleOfficeWindow
{
    // open() takes the navigator's current page as the dialog's context, so a page must be there
    // first. The window has to be shown, because the tests check isVisible() and click at window
    // positions.
    Bench()
    {
        auto *page = new QWidget;
        navigator->resetTo(page);
        window->show();
    }

    // Builds the arguments, starts the dialog without waiting for it to end, and then finds it by
    // its object name. "Reparacao" is hidden in every dialog opened here, whatever contract is
    // passed. The result is null when no dialog came up, which callers check with QVERIFY.
    KivoContractDialog *open(Row values, const char *contract = repairContract)
    {
        KivoContractDialogArgs args;
        args.service = service.get();
        args.session = session;
        args.operation = QStringLiteral("Create");
        args.title = QStringLiteral("Nova reparação");
        args.contract = KivoContract::fromJson(QJsonDocument::fromJson(contract).object());
        args.values = std::move(values);
        args.hidden = {QStringLiteral("Reparacao")};
        // The arguments are handed over as parameters and the lambda captures nothing: a coroutine
        // keeps its parameters in its own frame, whereas captures live in the lambda object, which
        // is gone once this statement ends and the dialog is still open. closed() can be called
        // without a capture because it is static.
        TaskRunner::run(navigator, [](QWidget *context, KivoContractDialogArgs a) -> QCoro::Task<void> {
            co_await KivoContractDialog::open(context, std::move(a));
            ++closed();
        }(navigator->currentPage(), std::move(args)));
        // Looked up with no event processing in between, so the coroutine has to run as far as
        // creating the dialog before run() returns.
        dialog = window->findChild<KivoContractDialog *>(QStringLiteral("kivoContractDialog"));
        return dialog;
    }

    // A click on the dimmed window beside the dialog, as the platform delivers it.
    void clickOutside() const
    {
        // The click goes to the native window handle and not to a widget, so Qt itself decides
        // which widget or filter receives it. The point near the corner has to lie outside the
        // dialog, which outsideClickClosesAnIdleDialog checks.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
        QCoreApplication::processEvents();
    }

    // Counts the dialogs whose open() has returned, over the whole program run and without a
    // reset. Tests therefore note the value at their start and compare with that plus one, never
    // with a fixed number.
    static int &closed()
    {
        static int count = 0;
        return count;
    }

    // Lists the look-ups in the order the backend received them, repeats included, so a list asked
    // for twice would show up as well.
    QStringList lookups() const
    {
        QStringList out;
        for (const FakeBackend::Request &request : backend.requestsFor(QStringLiteral("KIVO"))) {
            if (request.field(QStringLiteral("Operation")) == u"Lookup") {
                out.append(request.field(QStringLiteral("Lookup")));
            }
        }
        return out;
    }

    // Counts the requests for one operation. Zero "Create" requests after a click on save means
    // the dialog refused the values before anything went out.
    int sent(const QString &operation) const
    {
        int count = 0;
        for (const FakeBackend::Request &request : backend.requestsFor(QStringLiteral("KIVO"))) {
            count += request.field(QStringLiteral("Operation")) == operation ? 1 : 0;
        }
        return count;
    }

    // Takes over the "KIVO" entry but passes only the named operation to the script; any other
    // operation still gets the sample backend's answer. Scripting "Create" therefore leaves the
    // look-up lists working.
    void script(const QString &operation, std::function<FakeBackend::Reply(const FakeBackend::Request &)> script)
    {
        backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), [this, operation, script](const FakeBackend::Request &r) {
            return r.field(QStringLiteral("Operation")) == operation ? script(r) : backend.useSampleBackend().handle(r);
        });
    }

    // QPointer turns null when the dialog is deleted, so the bench keeps no dangling pointer after
    // a close.
    QPointer<KivoContractDialog> dialog;
};

// A reply that arrives normally but reports a failure: "Erro" set to 1 marks it, and "Erro_Texto"
// is the sentence the dialog is expected to show word for word.
FakeBackend::Reply errorRow(const QString &text)
{
    return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Erro"), QStringLiteral("1")},
                                                {QStringLiteral("Erro_Texto"), text},
                                                {QStringLiteral("Codigo_Erro"), QStringLiteral("Erro_Teste")}}});
}
} // namespace

class TestKivoContractDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void lookupsLoadInOrderAndAFailureLetsTheOthersLoad()
    {
        Bench bench;
        // Only the "SLA" list fails. The others go to the sample backend, so anything missing from
        // them would be a consequence of that failure.
        bench.script(QStringLiteral("Lookup"), [&bench](const FakeBackend::Request &request) {
            return request.field(QStringLiteral("Lookup")) == u"SLA" ? errorRow(QStringLiteral("Prazos indisponíveis."))
                                                                      : bench.backend.useSampleBackend().handle(request);
        });
        KivoContractDialog *dialog = bench.open(Row{{QStringLiteral("Estado"), QStringLiteral("DIA")}});
        QVERIFY(dialog);
        // Hidden look-ups are asked too; the set's order, not the contract's.
        QTRY_COMPARE(bench.lookups(), (QStringList{"Estado", "SLA", "Atendente", "Entidade"}));
        auto *customers = dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Entidade"));
        // QTRY_VERIFY keeps the event loop running until the condition holds or its time is up.
        // "Entidade" is the last list asked for, so once it has entries the earlier ones have been
        // answered too.
        QTRY_VERIFY(customers->count() > 1);
        // The sentence from the failed list must outlast the successful ones that followed it; a
        // later success does not clear it.
        QCOMPARE(dialog->errorText(), std::optional<QString>(QStringLiteral("Prazos indisponíveis.")));
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("kivoField_SLA"))->count(), 0);
        auto *states = dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Estado"));
        // The value given at opening is a code. It can only be selected once the list has arrived,
        // and the box then shows the description while its data stays the code.
        QCOMPARE(states->currentData().toString(), QStringLiteral("DIA"));
        QCOMPARE(states->currentText(), QStringLiteral("Em diagnóstico"));
        // "Atendente" is in the contract and not in the hidden names that open() sets, so the
        // dialog leaves it out by itself. "Reparacao" below is missing because it was hidden.
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("kivoField_Atendente")));
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("kivoField_Reparacao")));
    }

    void aLongSeriesShowsWhatFitsAndReadsWholeInItsTooltip()
    {
        Bench bench;
        const QString longSeries = QStringLiteral("A (DB, FR, FS, FT, GE, GT, NC, ND, OR, PF, RC, RG, TD, VD)");
        bench.script(QStringLiteral("Lookup"), [&bench, longSeries](const FakeBackend::Request &request) {
            // The scripted list has one series with the long description under code "A", the same
            // code the dialog is opened with, so the long text becomes the current one without a
            // choice.
            return request.field(QStringLiteral("Lookup")) == u"Serie_Documento"
                ? OfficeBackendFixture::rowsReply(
                      {Row{{QStringLiteral("Codigo"), QStringLiteral("A")}, {QStringLiteral("Descricao"), longSeries}}})
                : bench.backend.useSampleBackend().handle(request);
        });
        KivoContractDialog *dialog = bench.open(Row{{QStringLiteral("Serie_Documento"), QStringLiteral("A")}}, documentContract);
        QVERIFY(dialog);
        auto *series = dialog->findChild<ElidedComboBox *>(QStringLiteral("kivoField_Serie_Documento"));
        QVERIFY(series);
        // The index stays at -1 until the list has come in and the opening value has been matched
        // to it.
        QTRY_VERIFY(series->currentIndex() >= 0);
        const QString whole = series->currentText();
        QCOMPARE(whole, longSeries);
        // A precondition for the checks after it: the full text must really be wider than the box,
        // or nothing would be cut and they would prove nothing.
        QVERIFY(series->fontMetrics().horizontalAdvance(whole) > series->width());
        QCOMPARE(series->toolTip(), whole);
        // The entry carries the full text as well, so it can be read in the open list and not just
        // on the closed box.
        QCOMPARE(series->itemData(series->currentIndex(), Qt::ToolTipRole).toString(), whole);
        // Cut where it stops fitting, and marked so: never a text that just ends mid-word.
        const QString shown = series->shownText();
        // U+2026 is the single ellipsis character. With that one character chopped off, the rest
        // must be a true beginning of the full text, for example "A (DB, FR" of "A (DB, FR, FS,
        // …".
        QVERIFY2(shown.endsWith(QChar(0x2026)) && whole.startsWith(shown.chopped(1)), qPrintable(shown));
        QVERIFY(series->fontMetrics().horizontalAdvance(shown) < series->width());
        // The box is measured in the dialog's coordinates: a long entry must not widen it past the
        // dialog's edge.
        QVERIFY(dialog->rect().contains(QRect(series->mapTo(dialog, QPoint()), series->size())));
    }

    void requiredLookupOutsideTheCodesIsRefused()
    {
        Bench bench;
        KivoContractDialog *dialog =
            bench.open(Row{{QStringLiteral("Estado"), QStringLiteral("XYZ")}, {QStringLiteral("Descricao"), QStringLiteral("Portátil")}});
        // This wait only shows that the requests were sent. The next one waits for the last list
        // to be filled, so the click on save meets a settled form.
        QTRY_COMPARE(bench.lookups().size(), 4);
        QTRY_VERIFY(dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Entidade"))->count() > 0);
        // "XYZ" is not among the codes, so nothing is selected. The value is neither added to the
        // list nor replaced by the first entry.
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Estado"))->currentIndex(), -1);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        auto *message = dialog->findChild<QLabel *>(QStringLiteral("kivoMessage_Estado"));
        QCOMPARE(message->text(), QStringLiteral("Obrigatório"));
        QVERIFY(message->isVisible());
        // "Descricao" was given a value, so its message label exists but stays hidden; only the
        // field at fault gets a sentence.
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("kivoMessage_Descricao"))->isVisible());
        QCOMPARE(bench.sent(QStringLiteral("Create")), 0);
    }

    // Uses a contract of its own with one date and one amount, so two fields can be wrong at the
    // same time while both required ones are already filled.
    void aWrongValueIsRefusedAtItsFieldAndItsSentenceGoesOnceMended()
    {
        Bench bench;
        KivoContractDialog *dialog = bench.open(Row{{QStringLiteral("Estado"), QStringLiteral("ENT")},
                                                    {QStringLiteral("Descricao"), QStringLiteral("Portátil")}},
                                                R"({"fields": [
            {"name": "Estado", "label": "Estado", "required": true},
            {"name": "Descricao", "label": "Equipamento", "required": true},
            {"name": "Data_Fim", "label": "Previsão", "type": "datetime"},
            {"name": "Preco", "label": "Preço", "type": "money"}]})");
        QTRY_VERIFY(dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Estado"))->count() > 0);
        auto *price = dialog->findChild<QLineEdit *>(QStringLiteral("kivoField_Preco"));
        auto *day = dialog->findChild<QLineEdit *>(QStringLiteral("kivoField_Data_Fim"));
        // The characters are sent as key events, so the field's own input handling sees them as it
        // would a person's typing. An amount of -10 is a readable number that breaks a rule, while
        // month 13 makes the date impossible.
        QTest::keyClicks(price, QStringLiteral("-10"));
        QTest::keyClicks(day, QStringLiteral("2026-13-45"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        auto *priceMessage = dialog->findChild<QLabel *>(QStringLiteral("kivoMessage_Preco"));
        auto *dayMessage = dialog->findChild<QLabel *>(QStringLiteral("kivoMessage_Data_Fim"));
        QCOMPARE(priceMessage->text(), QStringLiteral("O valor não pode ser negativo."));
        QCOMPARE(dayMessage->text(), QStringLiteral("Esta data não existe."));
        // Both sentences show after a single click: the checks do not stop at the first wrong
        // field.
        QVERIFY(priceMessage->isVisible() && dayMessage->isVisible());
        QCOMPARE(bench.sent(QStringLiteral("Create")), 0);
        // Mended, its sentence goes at once; the other stays until it is mended too.
        price->clear();
        QTest::keyClicks(price, QStringLiteral("10"));
        // There is no second click on save in between; the change of the field alone takes the
        // sentence away.
        QVERIFY(!priceMessage->isVisible());
        QVERIFY(dayMessage->isVisible());
    }

    void failedSaveKeepsTheInputAndCannotBeClosedWhileSaving()
    {
        Bench bench;
        QList<FakeBackend::Request> creates;
        bench.script(QStringLiteral("Create"), [&creates](const FakeBackend::Request &request) {
            creates.append(request);
            FakeBackend::Reply reply;
            // A held reply stays with the backend until releaseHeld(), which keeps the dialog in
            // its saving state for as long as the checks below need it.
            reply.hold = true;
            return reply;
        });
        const int closedBefore = Bench::closed();
        // Two required fields, one given here and one typed below. The "1" for "Garantia" has to
        // tick the check box, and "Reparacao" has no field at all yet must reach the request.
        KivoContractDialog *dialog = bench.open(Row{{QStringLiteral("Estado"), QStringLiteral("ENT")},
                                                    {QStringLiteral("Reparacao"), QStringLiteral("1003")},
                                                    {QStringLiteral("Garantia"), QStringLiteral("1")}});
        QTRY_COMPARE(bench.lookups().size(), 4);
        QTRY_VERIFY(dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Entidade"))->count() > 0);
        auto *equipment = dialog->findChild<QLineEdit *>(QStringLiteral("kivoField_Descricao"));
        QTest::keyClicks(equipment, QStringLiteral("Portatil HP"));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("kivoField_Preco")), QStringLiteral("12,5"));
        QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("kivoField_Garantia"))->isChecked());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        // Asked without a wait: the click itself must put the dialog into the saving state, or a
        // second click could start another save.
        QVERIFY(dialog->isSaving());
        // Once one reply is held, the request has certainly arrived, so reading the first entry of
        // the list below is allowed.
        QTRY_COMPARE(bench.backend.heldCount(), 1);
        const FakeBackend::Request create = creates.constFirst();
        QCOMPARE(create.field(QStringLiteral("Reparacao")), QStringLiteral("1003")); // hidden, sent
        // Typed with a decimal comma as "12,5", sent with a point. The text goes out normalised,
        // not as it stands in the field.
        QCOMPARE(create.field(QStringLiteral("Preco")), QStringLiteral("12.5"));
        QCOMPARE(create.field(QStringLiteral("Garantia")), QStringLiteral("true"));
        QVERIFY(!create.job.has(QStringLiteral("SLA"))); // empty: not sent

        // Esc, the close icon and the window's close all leave it open while saving.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->findChild<QToolButton *>(QStringLiteral("kivoContractClose"))->isEnabled());
        // click() on a disabled button does nothing, so this covers the icon only. The direct
        // calls to close() and reject() pass the buttons by, and there the dialog itself has to
        // refuse.
        dialog->findChild<QToolButton *>(QStringLiteral("kivoContractClose"))->click();
        dialog->close();
        dialog->reject();
        bench.clickOutside();
        QVERIFY(dialog->isVisible());
        // The window being visible is not enough: the coroutine waiting on open() must not have
        // returned either.
        QCOMPARE(Bench::closed(), closedBefore);
        QVERIFY(!equipment->isEnabled());

        // Lets the held request end with a refusal from the server, which takes the dialog from
        // saving to its error state.
        bench.backend.releaseHeld(errorRow(QStringLiteral("Cliente em falta.")));
        QTRY_VERIFY(!dialog->isSaving());
        QCOMPARE(dialog->errorText(), std::optional<QString>(QStringLiteral("Cliente em falta.")));
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("kivoContractError"))->isVisible());
        // The typed text is still there after the refusal and the field can be edited again, so
        // the save can be corrected and repeated without retyping.
        QCOMPARE(equipment->text(), QStringLiteral("Portatil HP"));
        QVERIFY(equipment->isEnabled());
        QVERIFY(dialog->isVisible());
        // Idle again, Esc asks first (the typed values are still there), then closes it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        // The question may come up only after further events, hence the wait before its button is
        // looked for.
        QTRY_VERIFY(dialog->guard()->question());
        dialog->guard()->question()->findChild<QPushButton *>(QStringLiteral("unsavedEditsDiscard"))->click();
        QTRY_COMPARE(Bench::closed(), closedBefore + 1);
    }

    // "outside" and "escape" are words that the leave step below understands; the other two are
    // the object names of the buttons to click.
    void everyWayOutAsksBeforeTypedValuesAreLost_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("click beside it") << QStringLiteral("outside");
        QTest::newRow("Esc") << QStringLiteral("escape");
        QTest::newRow("Cancelar") << QStringLiteral("kivoContractCancel");
        QTest::newRow("close icon") << QStringLiteral("kivoContractClose");
    }

    // Takes each way out twice. The first time the question is answered with keep and everything
    // must stay as it was; the second time with discard, and the dialog must end without sending a
    // save.
    void everyWayOutAsksBeforeTypedValuesAreLost()
    {
        QFETCH(QString, way);
        Bench bench;
        const int closedBefore = Bench::closed();
        KivoContractDialog *dialog = bench.open(Row{{QStringLiteral("Estado"), QStringLiteral("ENT")}});
        QVERIFY(dialog);
        QTRY_COMPARE(bench.lookups().size(), 4);
        auto *equipment = dialog->findChild<QLineEdit *>(QStringLiteral("kivoField_Descricao"));
        QTest::keyClicks(equipment, QStringLiteral("Impressora"));
        // A name that is neither of the two words is used directly as an object name, so another
        // button can be covered by adding a data row alone.
        const auto leave = [&bench, dialog, way] {
            if (way == u"outside") {
                bench.clickOutside();
            } else if (way == u"escape") {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                dialog->findChild<QAbstractButton *>(way)->click();
            }
        };
        leave();
        QTRY_VERIFY(dialog->guard()->question());
        QCOMPARE(dialog->guard()->question()->text(), UnsavedEditsGuard::questionText);
        dialog->guard()->question()->findChild<QPushButton *>(QStringLiteral("unsavedEditsKeep"))->click();
        QTRY_VERIFY(!dialog->guard()->question());
        // Gives a close that was merely postponed the chance to happen, so the check that the
        // dialog is still visible means something.
        QCoreApplication::processEvents();
        QVERIFY(dialog->isVisible());
        QCOMPARE(equipment->text(), QStringLiteral("Impressora"));
        QCOMPARE(Bench::closed(), closedBefore);

        leave();
        // The question has to come back on the second attempt: choosing keep once must not count
        // as an answer for later.
        QTRY_VERIFY(dialog->guard()->question());
        dialog->guard()->question()->findChild<QPushButton *>(QStringLiteral("unsavedEditsDiscard"))->click();
        QTRY_COMPARE(Bench::closed(), closedBefore + 1);
        QCOMPARE(bench.sent(QStringLiteral("Create")), 0);
    }

    // Edits are judged by comparing values, not by remembering that a key was pressed. "X"
    // followed by Backspace gives the empty text the field started with, so there is nothing to
    // lose and nothing to ask.
    void valuesTypedBackAsTheyWereLeaveWithoutAQuestion()
    {
        Bench bench;
        const int closedBefore = Bench::closed();
        KivoContractDialog *dialog = bench.open(Row{{QStringLiteral("Estado"), QStringLiteral("ENT")}});
        QVERIFY(dialog);
        QTRY_COMPARE(bench.lookups().size(), 4);
        auto *equipment = dialog->findChild<QLineEdit *>(QStringLiteral("kivoField_Descricao"));
        QTest::keyClicks(equipment, QStringLiteral("X"));
        QVERIFY(dialog->hasEdits());
        QTest::keyClick(equipment, Qt::Key_Backspace);
        QVERIFY(!dialog->hasEdits());
        // The click alone must be enough. A question coming up here would keep the dialog open,
        // and the count below would never rise.
        bench.clickOutside();
        QTRY_COMPARE(Bench::closed(), closedBefore + 1);
    }

    void outsideClickClosesAnIdleDialog()
    {
        Bench bench;
        const int closedBefore = Bench::closed();
        KivoContractDialog *dialog = bench.open(Row{{QStringLiteral("Estado"), QStringLiteral("ENT")}});
        QVERIFY(dialog);
        QTRY_COMPARE(bench.lookups().size(), 4);
        // Checks the point that clickOutside() uses. If the dialog grew to cover it, the click
        // would land inside and the tests for leaving would fail for the wrong reason.
        QVERIFY(!dialog->geometry().contains(QPoint(4, 4)));
        bench.clickOutside();
        QTRY_COMPARE(Bench::closed(), closedBefore + 1);
        QCOMPARE(bench.sent(QStringLiteral("Create")), 0);
    }

    // A series serves only the document types it names: the list follows the type chosen.
    void theSeriesOfferedAreThoseOfTheTypeChosen()
    {
        Bench bench;
        bench.script(QStringLiteral("Lookup"), [&bench](const FakeBackend::Request &request) {
            const QString list = request.field(QStringLiteral("Lookup"));
            if (list == u"Tipo_Documento") {
                return OfficeBackendFixture::rowsReply(
                    {Row{{QStringLiteral("Codigo"), QStringLiteral("FT")}, {QStringLiteral("Descricao"), QStringLiteral("Fatura")}},
                     Row{{QStringLiteral("Codigo"), QStringLiteral("FS")},
                         {QStringLiteral("Descricao"), QStringLiteral("Fatura simplificada")}}});
            }
            if (list == u"Serie_Documento") {
                // Builds a row whose "Tipos_Documento" names the types as a comma-separated text.
                // The same short code serves as the description, since only codes are compared
                // here.
                const auto series = [](const char *code, const char *types) {
                    return Row{{QStringLiteral("Codigo"), QString::fromLatin1(code)},
                               {QStringLiteral("Descricao"), QString::fromLatin1(code)},
                               {QStringLiteral("Tipos_Documento"), QString::fromLatin1(types)}};
                };
                // A serves FS and FT, B only FS, E serves FR and FT. Type FT therefore leaves A
                // and E, type FS leaves A and B, and A is the one series both have.
                return OfficeBackendFixture::rowsReply({series("A", "FS,FT"), series("B", "FS"), series("E", "FR,FT")});
            }
            return bench.backend.useSampleBackend().handle(request);
        });
        KivoContractDialog *dialog = bench.open(Row{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                                                    {QStringLiteral("Serie_Documento"), QStringLiteral("A")}},
                                                documentContract);
        QVERIFY(dialog);
        auto *type = dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Tipo_Documento"));
        auto *series = dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Serie_Documento"));
        QTRY_VERIFY(series->count() > 0);
        // Reads the box anew on each call, because the entries change whenever another type is
        // chosen.
        const auto codes = [series] {
            QStringList out;
            for (int i = 0; i < series->count(); ++i) {
                out.append(series->itemData(i).toString());
            }
            return out;
        };
        // The filter already applies to the type the dialog was opened with, before anyone has
        // chosen one. The entries keep the order of the reply.
        QCOMPARE(codes(), (QStringList{"A", "E"}));
        QCOMPARE(series->currentData().toString(), QStringLiteral("A"));

        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand. Without it, anything in the dialog that waits for a
        // user's choice would not run. The QVERIFY inside only leaves the lambda, not the test.
        const auto choose = [](QComboBox *combo, const QString &code) {
            const int index = combo->findData(code);
            QVERIFY(index >= 0);
            combo->setCurrentIndex(index);
            Q_EMIT combo->activated(index);
        };
        choose(type, QStringLiteral("FS"));
        QCOMPARE(codes(), (QStringList{"A", "B"}));
        QCOMPARE(series->currentData().toString(), QStringLiteral("A")); // the type has it too: kept
        choose(series, QStringLiteral("B"));
        // Back to an invoice: B is not one of its series, so the type's first one is taken.
        choose(type, QStringLiteral("FT"));
        QCOMPARE(codes(), (QStringList{"A", "E"}));
        // What would be sent is checked as well as what the box shows. If only the box changed,
        // the form would still hold B, a series that does not serve FT.
        QCOMPARE(dialog->values().value(QStringLiteral("Serie_Documento")), QStringLiteral("A"));
        QCOMPARE(series->currentData().toString(), QStringLiteral("A"));
    }

    // The sentence under a 280-wide input is read whole, on the room it always keeps: the
    // buttons stay where the first click found them, and a mended value takes it away.
    void aFieldSentenceIsReadWholeAndMovesNoButton_data()
    {
        // "typed" must be refused and "mended" accepted for a field with this name and type. The
        // field is added to the contract for that one row.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("mended");
        QTest::addColumn<QString>("sentence"); // empty: any sentence, as long as it is said whole
        // The entry day in the form is 2026-05-10. The typed 2026-05-01 lies before it and the
        // mended 2026-05-12 after it, so the rule compares two fields and the date alone is valid.
        QTest::newRow("a delivery day before the entry day")
            << "Data_Fim" << "datetime" << "2026-05-01" << "2026-05-12"
            << "A previsão de entrega não pode ser antes da data de entrada.";
        QTest::newRow("a day with rubbish after it") << "Data_Fim" << "datetime" << "2026-12-24 lixo" << "2026-12-24"
                                                     << "";
        // 1e308 still fits into a double, so a check for overflow after reading the number would
        // not catch it.
        QTest::newRow("an amount too large") << "Preco" << "money" << "1e308" << "12,50" << "";
        QTest::newRow("a percentage past 100") << "Desconto" << "numeric" << "150" << "15" << "";
        QTest::newRow("no address") << "Email" << "nvarchar" << "ana@" << "ana@exemplo.pt" << "";
        QTest::newRow("a text past its limit") << "Texto" << "nvarchar" << QString(2001, u'x') << "Notas" << "";
    }

    void aFieldSentenceIsReadWholeAndMovesNoButton()
    {
        QFETCH(QString, field);
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(QString, mended);
        QFETCH(QString, sentence);
        Bench bench;
        // %1 takes the field name and %2 the type. The bytes are kept in a local because open()
        // gets a bare pointer into them, which has to stay valid for the whole call.
        const QByteArray contract = QStringLiteral(R"({"fields": [
            {"name": "Estado", "label": "Estado", "required": true},
            {"name": "Descricao", "label": "Equipamento", "required": true},
            {"name": "Data_Inicio", "label": "Entrada", "type": "datetime"},
            {"name": "%1", "label": "Campo", "type": "%2"}]})")
                                        .arg(field, type)
                                        .toUtf8();
        KivoContractDialog *dialog = bench.open(Row{{QStringLiteral("Estado"), QStringLiteral("ENT")},
                                                    {QStringLiteral("Descricao"), QStringLiteral("Portátil")},
                                                    {QStringLiteral("Data_Inicio"), QStringLiteral("2026-05-10")}},
                                                contract.constData());
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Estado"))->count() > 0);
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave"));
        QWidget *input = dialog->findChild<QWidget *>(QStringLiteral("kivoField_") + field);
        // The input may be a multi-line or a single-line field, depending on the contract. The
        // single-line one is cleared first, so the mended text replaces the wrong one and is not
        // added to its end.
        const auto enter = [input](const QString &text) {
            if (auto *plain = qobject_cast<QPlainTextEdit *>(input)) {
                plain->setPlainText(text);
            } else {
                auto *line = qobject_cast<QLineEdit *>(input);
                line->clear();
                QTest::keyClicks(line, text);
            }
        };
        enter(typed);
        // Both positions are taken before the click, while no sentence is showing. They are what
        // the layout is compared with once the sentence has appeared.
        const QPoint at = save->mapTo(dialog, save->rect().center());
        const QRect placed = input->geometry();
        QTest::mouseClick(save, Qt::LeftButton);

        auto *line = dialog->findChild<FieldSentenceLine *>(QStringLiteral("kivoMessage_") + field);
        QVERIFY(line);
        QVERIFY(line->isVisible());
        QVERIFY(!line->text().isEmpty());
        if (!sentence.isEmpty()) {
            QCOMPARE(line->text(), sentence);
        }
        // The sentence is given by name in one row only, so this check is the one that holds for
        // all of them: whatever is said must fit without being shortened.
        QVERIFY2(!line->isCut(), qPrintable(line->text()));
        QCOMPARE(bench.sent(QStringLiteral("Create")), 0);
        QCOMPARE(save->mapTo(dialog, save->rect().center()), at);
        // childAt() returns the widget that is actually on top at that point. The button must not
        // only keep its place but also stay uncovered, so that a second click at the same spot
        // reaches it.
        QCOMPARE(dialog->childAt(at), static_cast<QWidget *>(save));
        QCOMPARE(input->geometry(), placed);

        // Mending the value is enough to hide the sentence, with no new save, and the button must
        // not move back or forth when the line disappears.
        enter(mended);
        QVERIFY(!line->isVisible());
        QCOMPARE(save->mapTo(dialog, save->rect().center()), at);
    }

    // A save whose reply was lost is kept with the form's values and comes back with the form:
    // leaving loses nothing and is not asked about, unless something was typed after it.
    void aSaveKeptAfterALostReplyLeavesWithoutAQuestion_data()
    {
        QTest::addColumn<bool>("typedAfter");
        QTest::newRow("nothing typed after") << false;
        QTest::newRow("typed after") << true;
    }

    // Loses the reply to one save and then leaves with Esc, once directly and once after more
    // typing. Only the second case has something that is not kept elsewhere, so only there is the
    // question expected.
    void aSaveKeptAfterALostReplyLeavesWithoutAQuestion()
    {
        QFETCH(bool, typedAfter);
        // The guard runs on each way out of the function, also when a failed check returns early.
        // The outbox is cleared through a static call and not through the bench, so a kept save
        // would otherwise still be there for the next test. Declared before the bench, the guard
        // runs after the bench is gone.
        const auto cleanOutbox = qScopeGuard([] { WriteOutbox::clearForTesting(); });
        Bench bench;
        // The sample backend handles the request first and only its reply is dropped. From the
        // client's side it is then unknown whether the save took effect.
        bench.script(QStringLiteral("Create"), [&bench](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = bench.backend.useSampleBackend().handle(request);
            reply.drop = true;
            return reply;
        });
        const int closedBefore = Bench::closed();
        KivoContractDialog *dialog = bench.open(Row{{QStringLiteral("Estado"), QStringLiteral("ENT")}});
        QVERIFY(dialog);
        QTRY_COMPARE(bench.lookups().size(), 4);
        QTRY_VERIFY(dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Entidade"))->count() > 0);
        auto *equipment = dialog->findChild<QLineEdit *>(QStringLiteral("kivoField_Descricao"));
        QTest::keyClicks(equipment, QStringLiteral("Impressora"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        // Allows ten seconds where the plain QTRY macros allow five, because the dialog first has
        // to find out that no reply will come.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isSaving(), 10000);
        QVERIFY(dialog->errorText().has_value());
        // Exactly one request: up to this point the lost save has not been sent a second time,
        // which could create the same entry twice.
        QCOMPARE(bench.sent(QStringLiteral("Create")), 1);
        QVERIFY(dialog->isVisible());
        if (typedAfter) {
            QTest::keyClicks(equipment, QStringLiteral(" HP"));
        }
        // The values kept with the save are the new starting point. "Impressora" alone no longer
        // counts as an edit, while "Impressora HP" differs from it and does.
        QCOMPARE(dialog->hasEdits(), typedAfter);
        QTest::keyClick(dialog, Qt::Key_Escape);
        if (typedAfter) {
            QTRY_VERIFY(dialog->guard()->question());
            dialog->guard()->question()->findChild<QPushButton *>(QStringLiteral("unsavedEditsDiscard"))->click();
        } else {
            QCoreApplication::processEvents();
            QVERIFY(!dialog || !dialog->guard()->question());
        }
        // Both cases end with the dialog closed and open() returned: the first straight after Esc,
        // the second after discard.
        QTRY_COMPARE(Bench::closed(), closedBefore + 1);
    }

    // Builds the dialogs directly and never shows them, since only the widgets made from the
    // operation and the contract matter. The same arguments serve twice, with the operation and
    // contract replaced in between.
    void buttonReadsSendForEmailAndUnusableFormsOfferOnlyCancel()
    {
        Bench bench;
        KivoContractDialogArgs args;
        args.service = bench.service.get();
        args.session = bench.session;
        args.operation = QStringLiteral("Email.Send");
        args.title = QStringLiteral("Enviar email");
        args.contract = KivoContract::fromJson(
            QJsonDocument::fromJson(R"({"fields": [{"name": "Texto", "label": "Mensagem"}]})").object());
        KivoContractDialog email(args);
        // The caption follows the operation: "Email.Send" turns the save button into "Enviar",
        // while its object name stays the same, so other code can still find it.
        QCOMPARE(email.findChild<QPushButton *>(QStringLiteral("kivoContractSave"))->text(), QStringLiteral("Enviar"));

        args.operation = QStringLiteral("Move");
        // This field has a name but no label, and that makes the whole contract unusable. The
        // dialog then explains itself and leaves out the save button, so an incomplete form cannot
        // be sent.
        args.contract = KivoContract::fromJson(QJsonDocument::fromJson(R"({"fields": [{"name": "Estado"}]})").object());
        KivoContractDialog broken(args);
        QVERIFY(broken.findChild<QLabel *>(QStringLiteral("kivoContractUnavailable")));
        QVERIFY(!broken.findChild<QPushButton *>(QStringLiteral("kivoContractSave")));
        QVERIFY(broken.findChild<QPushButton *>(QStringLiteral("kivoContractCancel")));
        // Neither dialog has asked the backend for a list by this point, not even the second,
        // whose contract names "Estado".
        QCOMPARE(bench.lookups(), QStringList());
    }
};

// QTEST_MAIN supplies main() with a QApplication, which the widgets need. The moc output is
// included after it because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestKivoContractDialog)
#include "tst_kivo_contract_dialog.moc"
