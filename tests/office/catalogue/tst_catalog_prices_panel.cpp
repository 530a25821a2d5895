// The prices panel against the sample back end in-process: what it reads and shows, its writes
// confirmed by reading the list again, and the replies it drops. Scripted replies only for
// faults the sample back end never makes.
#include "core/client/quenzor_service.h"
#include "office/catalogue/panels/catalog_panel_kit.h"
#include "office/catalogue/panels/catalog_price_editor.h"
#include "office/catalogue/panels/catalog_prices_panel.h"
#include "platform/ui/dialog_room.h"
#include "platform/ui/field_sentence_line.h"

#include "await_task.h"
#include "fake_backend.h"
#include "model_tester.h"
#include "office_backend_fixture.h"
#include "sample_sign_in.h"
#include "widget_fit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {
// The sample back end, signed in to company "x", and the editor's request over it.
struct PricesPanelBackend
{
    // Members are built from top to bottom and destroyed in reverse, and that order matters here:
    // the service and the session are both made from `client` and the address of `backend`, so
    // those two have to stand above them. `sample` is a reference into `backend`, not a second
    // back end.
    FakeBackend backend;
    SampleBackend &sample = backend.useSampleBackend();
    QNetworkAccessManager client;
    QuenzorService service{&client, backend.url()};
    QuenzorSession session = officeSampleSession(&client, backend.url());

    CatalogPanelInputs inputs(const QString &reference)
    {
        CatalogPanelInputs out;
        out.reference = reference;
        // The request captures `this`, so the fixture has to outlive every panel that holds these
        // inputs. The tests declare the fixture first for that reason: the panel, or the window
        // owning it, is destroyed before it.
        out.request = [this](QString action, QString query, Row fields) {
            return service.execute(session, std::move(action), std::move(query), 0, std::move(fields));
        };
        return out;
    }
};

// An editor that closes at once with `result`.
CatalogPricesPanel::EditPrice pricesEditorGiving(std::optional<Row> result)
{
    // The captured result is copied out at each call, so one editor can serve several edits in a
    // row. A lambda coroutine reads its captures from the closure and not from its own frame; with
    // no co_await before the co_return, the read is over before the call returns.
    return [result](QWidget *, std::optional<Row>, Rows) -> QCoro::Task<std::optional<Row>> { co_return result; };
}

CatalogPanelKit::Confirm pricesAnswering(bool yes)
{
    return [yes](QWidget *, QString, QString) -> QCoro::Task<bool> { co_return yes; };
}

// Reads the text the table displays, after filtering and formatting, so a price comes out as
// "10,00". Use kit->rows() for the values as the back end wrote them, where the same price is
// "10.00".
QStringList pricesColumn(const CatalogPanelKit *kit, int column)
{
    QStringList out;
    for (int row = 0; row < kit->model()->rowCount(); ++row) {
        out.append(kit->model()->index(row, column).data().toString());
    }
    return out;
}

// A quantity band from `start` up to 99999 without discount. The dates and the weekday are present
// but empty on purpose: the check of the sent keys relies on them being there to be left out.
Row pricesQuantity(const QString &start, const QString &price)
{
    return Row{{"Tipo", "Q"}, {"Inicio", start}, {"Fim", "99999"}, {"Preco_Venda", price}, {"Desconto", "0"},
               {"Data_Inicio", ""}, {"Data_Fim", ""}, {"Dia", ""}};
}

QStringList pricesSentKeys(const FakeBackend::Request &request)
{
    // Keeps the order in which the fields were sent, so the comparison covers order as well as
    // presence. What comes before Referencia is cut off; were Referencia missing, indexOf would
    // give -1 and mid would return the whole list.
    const QStringList keys = OfficeBackendFixture::requestFields(request).keys();
    return keys.mid(keys.indexOf(QStringLiteral("Referencia")));
}
} // namespace

// Each test that needs a back end builds its own PricesPanelBackend, so created or deleted prices
// and scripted replies in one test cannot reach the next.
class TestCatalogPricesPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void aBlankReferenceShowsOnlyItsTextAndSendsNothing()
    {
        PricesPanelBackend fixture;
        CatalogPricesPanel panel(2);
        panel.show();
        // Two spaces, not an empty string: a reference made only of blanks has to count as no
        // article. The checks follow without waiting, so the blank state must be in place when
        // setInputs returns.
        panel.setInputs(fixture.inputs(QStringLiteral("  ")));
        QVERIFY(panel.kit()->isBlank());
        QVERIFY(panel.kit()->blankLabel()->isVisible());
        QCOMPARE(panel.kit()->blankLabel()->text(), QStringLiteral("Grave primeiro a ficha do artigo para definir os preços."));
        QVERIFY(!panel.kit()->table()->isVisible());
        // Only the read of a real reference ever leaves.
        QSignalSpy ended(&panel, &CatalogPricesPanel::operationEnded);
        panel.setInputs(fixture.inputs(QStringLiteral("CAF001")));
        QVERIFY(ended.wait(5000));
        QVERIFY(!panel.kit()->isBlank());
        const QList<FakeBackend::Request> reads = fixture.backend.requestsFor(QStringLiteral("Catalog.Price.Query"));
        // The back end's record covers the whole test, so exactly one read after both inputs also
        // shows that the blank reference sent none. Waiting for the end of the second operation
        // first gives a wrongly sent read the time to turn up.
        QCOMPARE(reads.size(), 1);
        QCOMPARE(OfficeBackendFixture::requestFields(reads.first()).value(QStringLiteral("Referencia")), QStringLiteral("CAF001"));
    }

    void showsTheStoredPricesAndFiltersThem()
    {
        PricesPanelBackend fixture;
        CatalogPricesPanel panel(2);
        attachModelTester(panel.kit()->model());
        panel.show();
        QSignalSpy ended(&panel, &CatalogPricesPanel::operationEnded);
        panel.setInputs(fixture.inputs(QStringLiteral("CAF001")));
        // wait() counts only signals emitted while it runs. That works because the reply needs the
        // event loop, which does not turn between setInputs and this line.
        QVERIFY(ended.wait(5000));
        const FakeBackend::Request sent = fixture.backend.requestsFor(QStringLiteral("Catalog.Price.Query")).constLast();
        QCOMPARE(OfficeBackendFixture::requestFields(sent).value(QStringLiteral("Referencia")), QStringLiteral("CAF001"));
        CatalogPanelKit *kit = panel.kit();
        QCOMPARE(pricesColumn(kit, 0), (QStringList{"Quantidade", "Quantidade", "Quantidade"}));
        // The starts come in the order of their numbers; sorted as text they would read 10, 100,
        // 50.
        QCOMPARE(pricesColumn(kit, 2), (QStringList{"10", "50", "100"}));
        QCOMPARE(pricesColumn(kit, 4), (QStringList{"0,75", "0,70", "0,65"}));
        QCOMPARE(pricesColumn(kit, 5), (QStringList{"0,00", "0,00", "0,00"}));

        // Trimmed; the price is not searched.
        kit->filterField()->setText(QStringLiteral("  49 "));
        // No start, shown price or discount of the three rows contains 49, so the match has to
        // come from another field of the first band.
        QCOMPARE(pricesColumn(kit, 2), QStringList{"10"});
        // Written with a dot, as prices are stored: if the price were searched, 0.75 and 0.70
        // would both match and two rows would remain instead of none.
        kit->filterField()->setText(QStringLiteral("0.7"));
        QCOMPARE(kit->model()->rowCount(), 0);
        QVERIFY(kit->emptyLabel()->isVisible());
        QCOMPARE(kit->emptyLabel()->text(), QStringLiteral("Nenhum preço encontrado"));
        QCOMPARE(kit->pageLabel()->text(), QStringLiteral("1"));
        QVERIFY(!kit->previousButton()->isEnabled());
        QVERIFY(!kit->nextButton()->isEnabled());

        // The happy hour of the draught beer names its weekdays; the filter stays until cleared.
        kit->filterField()->clear();
        panel.setInputs(fixture.inputs(QStringLiteral("BEB007")));
        QVERIFY(ended.wait(5000));
        QCOMPARE(pricesColumn(kit, 8), QStringList{"Segunda, Terça, Quarta, Quinta, Sexta"});
    }

    void writesAreConfirmedByTheListReadBack()
    {
        PricesPanelBackend fixture;
        CatalogPricesPanel panel(2);
        panel.show();
        QSignalSpy ended(&panel, &CatalogPricesPanel::operationEnded);
        panel.setInputs(fixture.inputs(QStringLiteral("CAF001")));
        QVERIFY(ended.wait(5000));

        panel.setEditPrice(pricesEditorGiving(pricesQuantity(QStringLiteral("1000"), QStringLiteral("10"))));
        // Without a row, edit() creates; with one, it changes that row. ok() says only that the
        // task ended without an exception. A refused or unconfirmed write also ends that way and
        // is told through errorText(), so both have to be checked.
        QVERIFY(awaitTask(panel.edit(std::nullopt)).ok());
        QCOMPARE(panel.kit()->errorText(), QString());
        const FakeBackend::Request created = fixture.backend.requestsFor(QStringLiteral("Catalog.Price.Create")).constLast();
        // Empty fields are left out by the request itself.
        QCOMPARE(pricesSentKeys(created),
                 (QStringList{"Referencia", "Tipo", "Inicio", "Fim", "Preco_Venda", "Desconto"}));
        QCOMPARE(pricesColumn(panel.kit(), 4).constLast(), QStringLiteral("10,00"));

        // "10" sent, "10.00" stored: confirmed.
        const Row stored = panel.kit()->rows().constLast();
        QCOMPARE(stored.value("Preco_Venda"), QStringLiteral("10.00"));
        // The same values as stored, so only the way the price is written differs. Confirmation
        // must compare numbers: as text, "10" and "10.00" would differ and a good write would be
        // reported as unconfirmed.
        Row change = pricesQuantity(QStringLiteral("1000"), QStringLiteral("10"));
        // pricesQuantity() does not fill Data, so it is taken from the row just read back.
        change.insert(QStringLiteral("Data"), stored.value("Data"));
        panel.setEditPrice(pricesEditorGiving(change));
        QVERIFY(awaitTask(panel.edit(stored)).ok());
        QCOMPARE(panel.kit()->errorText(), QString());
        QCOMPARE(fixture.backend.requestsFor(QStringLiteral("Catalog.Price.Update")).size(), 1);

        // A re-read that shows 9 where 10 was sent.
        fixture.backend.on(QStringLiteral("JQ"), QStringLiteral("Catalog.Price.Query"), [](const FakeBackend::Request &) {
            return FakeBackend::rows({{{"Tipo", "Q"}, {"Inicio", "1000"}, {"Preco_Venda", "9.00"}, {"Desconto", "0.00"}}});
        });
        // The editor set above still gives 10 and the update still reaches the sample back end;
        // only the read is scripted. The row with start 1000 is found again, so it is its price of
        // 9.00 that fails the confirmation.
        QVERIFY(awaitTask(panel.edit(stored)).ok());
        QCOMPARE(panel.kit()->errorText(), QStringLiteral("A alteração não foi confirmada pelo servidor."));
        // The list shows what was read back even though the write was not confirmed; the value
        // typed is not kept in the table.
        QCOMPARE(pricesColumn(panel.kit(), 4), QStringList{"9,00"});
    }

    void unconfirmedAndRefusedWrites()
    {
        PricesPanelBackend fixture;
        CatalogPricesPanel panel(2);
        panel.show();
        QSignalSpy ended(&panel, &CatalogPricesPanel::operationEnded);
        panel.setInputs(fixture.inputs(QStringLiteral("CAF001")));
        QVERIFY(ended.wait(5000));

        // The back end refuses a second price of the same key: its words, no re-read.
        const qsizetype reads = fixture.backend.requestsFor(QStringLiteral("Catalog.Price.Query")).size();
        // CAF001 already has a quantity price starting at 10, so the sample back end itself turns
        // this one down and no scripted reply is needed.
        panel.setEditPrice(pricesEditorGiving(pricesQuantity(QStringLiteral("10"), QStringLiteral("1"))));
        QVERIFY(awaitTask(panel.edit(std::nullopt)).ok());
        QCOMPARE(panel.kit()->errorText(), QStringLiteral("Já existe um preço Q com o início 10."));
        // The count was taken after the first load, so an equal number means the refusal ended the
        // operation without another read. The three rows below are therefore still those of that
        // load.
        QCOMPARE(fixture.backend.requestsFor(QStringLiteral("Catalog.Price.Query")).size(), reads);
        QCOMPARE(panel.kit()->rows().size(), 3);

        // Answered but not stored.
        fixture.backend.on(QStringLiteral("JQ"), QStringLiteral("Catalog.Price.Create"),
                           [](const FakeBackend::Request &) { return FakeBackend::rows({{{"Erro", "0"}}}); });
        panel.setEditPrice(pricesEditorGiving(pricesQuantity(QStringLiteral("2000"), QStringLiteral("1"))));
        // The scripted create answers without an error but stores nothing, while the read still
        // goes to the sample back end. Start 2000 is missing from the list read back, and that
        // absence gives the sentence below.
        QVERIFY(awaitTask(panel.edit(std::nullopt)).ok());
        QCOMPARE(panel.kit()->errorText(), QStringLiteral("A gravação não foi confirmada pelo servidor."));

        // Deletion: "Cancelar" sends nothing; a deletion still listed is reported; a real one is not.
        panel.kit()->setConfirm(pricesAnswering(false));
        QVERIFY(awaitTask(panel.remove(panel.kit()->rows().first())).ok());
        QVERIFY(fixture.backend.requestsFor(QStringLiteral("Catalog.Price.Delete")).isEmpty());
        panel.kit()->setConfirm(pricesAnswering(true));
        QVERIFY(awaitTask(panel.remove(panel.kit()->rows().first())).ok());
        QCOMPARE(panel.kit()->errorText(), QString());
        QCOMPARE(pricesColumn(panel.kit(), 2), (QStringList{"50", "100"}));
        const Row deleteSent = OfficeBackendFixture::requestFields(
            fixture.backend.requestsFor(QStringLiteral("Catalog.Price.Delete")).constLast());
        // A deletion names its price by type and start. Data has to go along too, but only its
        // presence is checked, as the value comes from the stored row.
        QCOMPARE(deleteSent.value("Tipo") + u'|' + deleteSent.value("Inicio"), QStringLiteral("Q|10"));
        QVERIFY(!deleteSent.value("Data").isEmpty());
        fixture.backend.on(QStringLiteral("JQ"), QStringLiteral("Catalog.Price.Delete"),
                           [](const FakeBackend::Request &) { return FakeBackend::rows({{{"Erro", "0"}}}); });
        // The first row is now the band starting at 50, since 10 has really gone. The scripted
        // answer leaves it stored, so the read back still lists it and both rows remain.
        QVERIFY(awaitTask(panel.remove(panel.kit()->rows().first())).ok());
        QCOMPARE(panel.kit()->errorText(), QStringLiteral("A eliminação não foi confirmada pelo servidor."));
        QCOMPARE(panel.kit()->rows().size(), 2);
    }

    void aReplyForAnotherArticleIsDropped()
    {
        PricesPanelBackend fixture;
        fixture.backend.on(QStringLiteral("JQ"), QStringLiteral("Catalog.Price.Query"),
                           [&fixture](const FakeBackend::Request &request) {
                               // Only the reply for CAF001 is held back; other articles are
                               // answered at once. This lets the second article overtake the
                               // first.
                               if (request.field(QStringLiteral("Referencia")) == u"CAF001") {
                                   FakeBackend::Reply held = fixture.sample.handle(request);
                                   held.hold = true;
                                   return held;
                               }
                               return fixture.sample.handle(request);
                           });
        CatalogPricesPanel panel(2);
        panel.show();
        QSignalSpy ended(&panel, &CatalogPricesPanel::operationEnded);
        panel.setInputs(fixture.inputs(QStringLiteral("CAF001")));
        // The first read has to be waiting at the back end before the article changes, or there
        // would be no late reply to drop.
        QTRY_COMPARE(fixture.backend.heldCount(), 1);
        QVERIFY(panel.kit()->busyBar()->isVisible());
        QVERIFY(!panel.kit()->newButton()->isEnabled());
        panel.setInputs(fixture.inputs(QStringLiteral("BEB007")));
        QVERIFY(ended.wait(5000));
        QCOMPARE(pricesColumn(panel.kit(), 0), QStringList{"Happy hour"});
        // These rows would show as "Quantidade" if they were taken, so they cannot be mistaken for
        // the "Happy hour" already in the table.
        fixture.backend.releaseHeld(FakeBackend::rows({{{"Tipo", "Q"}, {"Inicio", "10"}}}));
        // Waiting for the second end matters: checked right after the release, the table would
        // still be right simply because the late reply had not arrived yet.
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(pricesColumn(panel.kit(), 0), QStringList{"Happy hour"});
        QCOMPARE(panel.kit()->errorText(), QString());
    }

    void theEditorOpensFromNovoAndSavesWhatWasTyped()
    {
        PricesPanelBackend fixture;
        QWidget window;
        // The window owns the panel and deletes it, which is why the panel is made with new and
        // never deleted here.
        auto *panel = new CatalogPricesPanel(2, &window);
        window.resize(900, 500);
        window.show();
        QSignalSpy ended(panel, &CatalogPricesPanel::operationEnded);
        panel->setInputs(fixture.inputs(QStringLiteral("CAF001")));
        QVERIFY(ended.wait(5000));
        panel->kit()->newButton()->click();
        CatalogPriceEditor *editor = nullptr;
        // The editor is looked for repeatedly because it need not exist yet when click() returns.
        QTRY_VERIFY((editor = window.findChild<CatalogPriceEditor *>()) != nullptr);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Novo preço"));
        QCOMPARE(editor->typeList()->currentText(), QStringLiteral("Quantidade"));
        QVERIFY(!editor->field(QStringLiteral("Data_Inicio"))->isEnabled());
        editor->field(QStringLiteral("Inicio"))->setText(QStringLiteral("10"));
        editor->findChild<QPushButton *>(QStringLiteral("priceSave"))->click();
        // The editor checks against the prices it was given, so the sentence is there as soon as
        // the click returns. Its words differ from those of the back end for the same clash.
        QCOMPARE(editor->errorText(), QStringLiteral("Já existe um preço deste tipo com o mesmo início."));
        editor->field(QStringLiteral("Inicio"))->setText(QStringLiteral("500"));
        // The proposed end (50) is below the new start: a band runs up to its end.
        editor->findChild<QPushButton *>(QStringLiteral("priceSave"))->click();
        QCOMPARE(editor->errorText(), QStringLiteral("O Início não pode ser maior do que o Fim."));
        // With its reason shown it still fits the smallest window, every text whole.
        QVERIFY(editor->width() <= DialogRoom::smallestWindow.width() && editor->height() <= DialogRoom::smallestWindow.height());
        // Polled, because the layout may need some turns of the event loop after the sentence
        // appears. On failure the message names the widgets that are cut.
        QTRY_VERIFY2(cutWidgets(editor).isEmpty(), qPrintable(cutWidgets(editor).join(QStringLiteral("; "))));
        editor->field(QStringLiteral("Fim"))->setText(QStringLiteral("1000"));
        // Typed with a comma and one decimal; after the save and the read back the list shows it
        // as "0,60".
        editor->field(QStringLiteral("Preco_Venda"))->setText(QStringLiteral("0,6"));
        editor->findChild<QPushButton *>(QStringLiteral("priceSave"))->click();
        QVERIFY(ended.wait(5000));
        QCOMPARE(panel->kit()->errorText(), QString());
        QCOMPARE(pricesColumn(panel->kit(), 2), (QStringList{"10", "50", "100", "500"}));
        QCOMPARE(pricesColumn(panel->kit(), 4).constLast(), QStringLiteral("0,60"));
    }

    // A stored price opens as the list writes it; "0,805" is refused for its third decimal,
    // said whole, and "Gravar" stays where it was clicked.
    void aPricePastTheCentIsSaidWholeAndNothingMoves()
    {
        CatalogPriceEditor editor(Row{{"Tipo", "Q"}, {"Inicio", "10"}, {"Fim", "50"}, {"Preco_Venda", "0.75"}, {"Desconto", "0.00"}},
                                  {});
        editor.show();
        // Positions are only meaningful once the window is laid out and shown, so this comes
        // before the button is measured.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QCOMPARE(editor.field(QStringLiteral("Preco_Venda"))->text(), QStringLiteral("0,75"));
        QCOMPARE(editor.field(QStringLiteral("Desconto"))->text(), QStringLiteral("0,00"));
        auto *save = editor.findChild<QPushButton *>(QStringLiteral("priceSave"));
        const QPoint before = save->mapTo(&editor, QPoint(0, 0));
        editor.field(QStringLiteral("Preco_Venda"))->setText(QStringLiteral("0,805"));
        save->click();
        QCOMPARE(editor.errorText(), QStringLiteral("O preço é cobrado ao cêntimo: use no máximo 2 casas decimais."));
        // Layout changes are carried out through posted events. Without this line the button would
        // be measured before it had a chance to move, and the comparison would prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(save->mapTo(&editor, QPoint(0, 0)), before);
        // The cast gives null if the error label is of another type; the check on `line` comes
        // first so that this fails the test instead of crashing it.
        auto *line = qobject_cast<FieldSentenceLine *>(editor.errorLabel());
        QVERIFY(line && line->isVisible());
        QCOMPARE(line->text(), editor.errorText());
        QVERIFY(!line->isCut());
    }
};

// The class with Q_OBJECT lives in this .cpp, so its moc output has to be included below it for
// the slots to be found and run.
QTEST_MAIN(TestCatalogPricesPanel)
#include "tst_catalog_prices_panel.moc"
