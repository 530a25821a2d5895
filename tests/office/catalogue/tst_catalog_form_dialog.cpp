// The catalogue item editor on screen: its value lists read one request at a time from the
// sample back end, the tabs and buttons, the input rules, and its save through a host double
// and through the workspace's real host.
#include "controls/jq_value_list.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_locale_controller.h"
#include "office/catalogue/panels/catalog_current_account_panel.h"
#include "office/catalogue/catalog_form_dialog.h"
#include "office/catalogue/catalog_form_tab.h"
#include "office/catalogue/catalog_item_table.h"
#include "office/catalogue/catalog_module.h"
#include "office/catalogue/catalog_palette_dialog.h"
#include "office/catalogue/panels/catalog_panel.h"
#include "office/catalogue/panels/catalog_panel_kit.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_extensions.h"
#include "office_registration.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/unsaved_edits_guard.h"

#include "assistive_text.h"
#include "catalog_host_double.h"
#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "sample_sign_in.h"
#include "workspace_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QMap>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
// Drives the real editor with mouse and key events and compares what it shows with what it hands
// to its host. Most tests use CatalogHostDouble, which records saved rows and lookups and can be
// told to fail a save; the value-list tests connect the lookup callback to a service and a fake
// back end, and the last test opens the editor inside a whole workspace. The locale is pinned
// before each test because the sentences compared are Portuguese. Numbers are a recurring thread:
// they stay in the field with the comma as typed and leave with a decimal point.
QStringList catalogItemCodes(const JqValueList *list)
{
    // Each entry becomes "value=label", for example "UN=Unidade", in the list's own order, so a
    // caller can check the position of an entry as well as its presence.
    QStringList out;
    for (const JqValueListItem &item : list->items()) {
        out.append(item.value.toString() + QLatin1Char('=') + item.label);
    }
    return out;
}

// Strips the four fields that address the request, Action, Version, Query and Page, and keeps the
// rest as a row. What remains can then be compared whole with the editor's values, so a field too
// many fails the test just as a missing one does.
Row catalogSentFields(const FakeBackend::Request &request)
{
    Row out;
    for (const auto &[key, value] : OfficeBackendFixture::requestFields(request)) {
        if (key != u"Action" && key != u"Version" && key != u"Query" && key != u"Page") {
            out.insert(key, value);
        }
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// test of the same name, and init() and cleanup() run around each row of that table, not just
// around each test.
class TestCatalogFormDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { DeviceLocale::setForTesting(QStringLiteral("pt-PT")); }
    void cleanup()
    {
        // The pinned locale is cleared before the controller is told to follow the device, so that
        // it does not go on following the pinned one. Qt Test calls cleanup() after a failed test
        // too, so a failure does not leave the setting behind.
        DeviceLocale::setForTesting(QString());
        PosLocaleController::followDevice();
    }

    // Holds the replies back so that the order of loading can be seen from outside. Thirteen
    // requests are released by hand, one after the other; the fourteenth, for the tax groups, has
    // its own handler and fails at once. The lists must appear together at the end, with the
    // failed one empty.
    void valueListsLoadOneAtATimeAndApplyTogether()
    {
        FakeBackend backend;
        SampleBackend &sample = backend.useSampleBackend();
        QNetworkAccessManager client;
        QuenzorService service(&client, backend.url());
        const QuenzorSession session = officeSampleSession(&client, backend.url());
        // Counted after signing in, so that the sign-in's own requests stay out of the fourteen
        // expected below.
        const qsizetype signInRequests = backend.requests().size();
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            FakeBackend::Reply held;
            held.hold = true;
            return held;
        });
        // A failed list stays empty; the others fill.
        backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.TaxGroup"),
                   [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("indisponível")); });

        WorkspaceEditorCallbacks callbacks;
        // The service is captured by reference, which holds because the dialog is declared after
        // it and is therefore destroyed first. The session is copied into the callback.
        callbacks.lookup = [&service, session](QString action, QString query) {
            return service.query(session, std::move(action), std::move(query));
        };
        CatalogFormDialog dialog(Row{{"Referencia", "MER003"}, {"Descricao", "Azeite"}, {"Unidade", "ZZ"},
                                     {"Categoria", "MER"}, {"Grupo_Imposto", "G3"}},
                                 false, callbacks);
        QSignalSpy loaded(&dialog, &CatalogFormDialog::listsLoaded);
        const QList<CatalogLookupSpec> &specs = CatalogItemTable::get().lookups();
        // One held request at each turn shows that the editor waits for a reply before asking for
        // the next list; two at once would make the count 2. The held request is then answered
        // with what the sample back end really returns for it, and until the last list is in,
        // lists() must stay empty.
        for (int i = 0; i < 13; ++i) {
            QTRY_COMPARE(backend.heldCount(), 1);
            const FakeBackend::Request request = backend.requests().constLast();
            QCOMPARE(request.action, specs.at(i).action);
            QCOMPARE(request.field(QStringLiteral("Query")), specs.at(i).query);
            QVERIFY(dialog.lists().isEmpty());
            backend.releaseHeld(sample.handle(request));
        }
        // The fourteenth list needs no release because its handler answers with a fault. The
        // signal must still come: one failed list may not keep the other thirteen from being
        // applied.
        QVERIFY(loaded.wait(5000));
        QCOMPARE(backend.requests().size() - signInRequests, 14);
        QCOMPARE(backend.requests().constLast().action, QStringLiteral("Lookup.TaxGroup"));
        QCOMPARE(dialog.lists().size(), 14);
        QVERIFY(dialog.lists().at(13).isEmpty());
        QVERIFY(dialog.lists().at(1).contains(LookupValue{QStringLiteral("MER"), QStringLiteral("Mercearia")}));

        auto *units = catalogPart<JqValueList>(&dialog, QStringLiteral("field_Unidade"));
        QVERIFY(catalogItemCodes(units).contains(QStringLiteral("UN=Unidade")));
        QCOMPARE(catalogItemCodes(units).constLast(), QStringLiteral("ZZ=Sem descrição"));
        QCOMPARE(units->value(), QVariant(QStringLiteral("ZZ")));
        // The failed list still offers the item's own code.
        auto *group = catalogPart<JqValueList>(&dialog, QStringLiteral("field_Grupo_Imposto"));
        QCOMPARE(catalogItemCodes(group), QStringList{QStringLiteral("G3=Sem descrição")});
    }

    // Picking a category or a unit on a new item fills its field in the room it had: no field
    // of the editor moves.
    void choosingAValueMovesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::newRow("category") << "field_Categoria" << "Mercearia";
        QTest::newRow("unit") << "field_Unidade" << "Unidade";
    }

    // Records the place of the visible fields, picks a value through the list's own dialog and
    // compares the places again. The lists must have loaded first, since the label to click is
    // looked up among the loaded entries.
    void choosingAValueMovesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, label);
        FakeBackend backend;
        backend.useSampleBackend();
        QNetworkAccessManager client;
        QuenzorService service(&client, backend.url());
        const QuenzorSession session = officeSampleSession(&client, backend.url());
        WorkspaceEditorCallbacks callbacks = catalogDoubleCallbacks(std::make_shared<CatalogHostDouble>());
        callbacks.lookup = [&service, session](QString action, QString query) {
            return service.query(session, std::move(action), std::move(query));
        };
        CatalogFormDialog dialog(Row{{"Activo", "1"}}, true, callbacks);
        QSignalSpy loaded(&dialog, &CatalogFormDialog::listsLoaded);
        dialog.resize(1000, 700);
        dialog.show();
        QVERIFY(loaded.wait(5000));
        auto *list = catalogPart<JqValueList>(&dialog, field);
        QVERIFY(!list->value().isValid());
        // Pending layout work has to finish before the places are measured; otherwise a late
        // relayout would look like a move caused by the choice.
        QApplication::processEvents();
        // Positions are mapped to the dialog, not to the direct parent, so a field also counts as
        // moved when a container around it shifts. Hidden fields, such as those on another tab,
        // are left out.
        const auto places = [&dialog] {
            QMap<QString, QRect> out;
            for (QWidget *widget : dialog.findChildren<QWidget *>()) {
                if (widget->objectName().startsWith(u"field_") && widget->isVisible()) {
                    out.insert(widget->objectName(), QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size()));
                }
            }
            return out;
        };
        const QMap<QString, QRect> before = places();
        // Makes sure that something was measured. With an empty map the comparison loop at the end
        // would pass without checking a single field.
        QVERIFY(before.contains(QStringLiteral("field_Preco_Venda")));

        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(list->openDialog() && list->openDialog()->isVisible());
        auto *rows = list->openDialog()->findChild<QListWidget *>(QStringLiteral("valueListItems"));
        QVERIFY(rows);
        const QList<QListWidgetItem *> found = rows->findItems(label, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // visualItemRect() answers in viewport coordinates, so the click goes to the viewport and
        // not to the list widget, whose frame would offset it.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(found.first()).center());
        QTRY_VERIFY(!list->openDialog());
        QCOMPARE(list->displayedText(), label);
        QApplication::processEvents();
        const QMap<QString, QRect> after = places();
        // The loop follows the earlier map. A field that has since disappeared yields a null
        // rectangle from value() and fails here under its own name.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        }
    }

    void aBlankCodeIsRefusedFromAnyTab()
    {
        auto host = std::make_shared<CatalogHostDouble>();
        CatalogFormDialog dialog(Row{{"Activo", "1"}, {"Descricao", "Chá verde"}}, true, catalogDoubleCallbacks(host));
        dialog.show();
        // The save is pressed from another tab, so the jump to "Ficha" checked below must be the
        // editor's own doing. The description is filled in, which is why only the code's mark may
        // appear.
        dialog.selectTab(CatalogItemTabs::commissions);
        QVERIFY(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton"))->isVisible());
        QTest::mouseClick(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton")), Qt::LeftButton);
        QCOMPARE(dialog.selectedTab(), CatalogItemTabs::ficha);
        QVERIFY(catalogPart<QLabel>(&dialog, QStringLiteral("required_Referencia"))->isVisible());
        QVERIFY(!catalogPart<QLabel>(&dialog, QStringLiteral("required_Descricao"))->isVisible());
        QVERIFY(host->saved.isEmpty());

        // With a code typed, the same button saves.
        QTest::keyClicks(catalogPart<QLineEdit>(&dialog, QStringLiteral("field_Referencia")), QStringLiteral(" CHA01 "));
        QTest::mouseClick(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton")), Qt::LeftButton);
        QTRY_COMPARE(host->saved.size(), 1);
        // The code was typed as " CHA01 "; the blanks at both ends are gone by the time the row
        // reaches the host.
        QCOMPARE(host->saved.constFirst().value(QStringLiteral("Referencia")), QStringLiteral("CHA01"));
        QVERIFY(!catalogPart<QLabel>(&dialog, QStringLiteral("required_Referencia"))->isVisible());
    }

    // A refused save must leave the editor ready for another try: the message is shown, the button
    // is enabled again, and the draft and the fields stand as they were. The double records the
    // row even when it is set to fail, so what was sent can be checked as well.
    void aFailedSaveShowsItsMessageAndKeepsEverything()
    {
        auto host = std::make_shared<CatalogHostDouble>();
        host->failure = QuenzorException(QStringLiteral("A categoria XPTO não existe."), QStringLiteral("Erro_Artigo"), true);
        CatalogFormDialog dialog(Row{{"Referencia", "CAF001"}, {"Descricao", "Café expresso"}, {"Preco_Venda", "0.80"}},
                                 false, catalogDoubleCallbacks(host));
        dialog.show();
        auto *price = catalogPart<QLineEdit>(&dialog, QStringLiteral("field_Preco_Venda"));
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("1,25"));
        QTest::mouseClick(catalogPart<QCheckBox>(&dialog, QStringLiteral("flag_POS")), Qt::LeftButton);
        // Taken after both edits and before the click, so the comparison further down covers the
        // new price and the new flag, not the values the dialog was opened with.
        const CatalogItemDraft before = dialog.draft();
        QTest::mouseClick(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton")), Qt::LeftButton);
        auto *failure = catalogPart<QLabel>(&dialog, QStringLiteral("catalogSaveFailure"));
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->text(), QStringLiteral("A categoria XPTO não existe."));
        QCOMPARE(host->saved.size(), 1);
        // The field and the saved row differ on purpose: "1,25" stays on screen while "1.25" is
        // sent.
        QCOMPARE(host->saved.constFirst().value(QStringLiteral("Preco_Venda")), QStringLiteral("1.25"));
        QCOMPARE(host->saved.constFirst().value(QStringLiteral("POS")), QStringLiteral("1"));
        QVERIFY(!dialog.isSaving());
        QCOMPARE(dialog.draft(), before);
        QCOMPARE(price->text(), QStringLiteral("1,25"));
        QVERIFY(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton"))->isEnabled());
        QVERIFY(catalogPart<QCheckBox>(&dialog, QStringLiteral("flag_POS"))->isChecked());
    }

    // A price the till could not charge as typed stays in its field as typed, with the sentence
    // beside it, and nothing is saved.
    void aPriceThatIsNoPriceIsRefusedAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sentence"); // beside the field once typed; "" until saving
        QTest::addColumn<QString>("onSaving");
        // The sale price is charged to the cent: its sentence names the two decimals it keeps.
        const QString notANumber = QStringLiteral("Escreva um número com até 2 casas decimais, por exemplo 12,50.");
        QTest::newRow("an exponent") << "1e308" << notANumber << QString();
        QTest::newRow("nan") << "nan" << notANumber << QString();
        QTest::newRow("a letter after digits") << "1,2x" << notANumber << QString();
        // With both sentences empty, this row only requires that some sentence stands beside the
        // field after the click on save.
        QTest::newRow("blank") << "" << QString() << QString();
        // Three decimals still make a number, so nothing is said while typing; the limit of two is
        // applied on saving. "1,2x", by contrast, is marked as soon as it is typed.
        QTest::newRow("past the cent") << "10,005" << QString()
                                       << "O preço de venda é cobrado ao cêntimo: use no máximo 2 casas decimais.";
    }
    // The two sentence columns belong to two moments: the first is compared straight after typing,
    // the second after the click on save. At both moments the typed text must remain untouched,
    // and the host must receive nothing.
    void aPriceThatIsNoPriceIsRefusedAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sentence);
        QFETCH(QString, onSaving);
        auto host = std::make_shared<CatalogHostDouble>();
        CatalogFormDialog dialog(Row{{"Referencia", "CAF001"}, {"Descricao", "Café expresso"}, {"Preco_Venda", "0.80"}},
                                 false, catalogDoubleCallbacks(host));
        dialog.show();
        auto *price = catalogPart<QLineEdit>(&dialog, QStringLiteral("field_Preco_Venda"));
        price->selectAll();
        // The old price is deleted with a key of its own because keyClicks() sends nothing for an
        // empty text. Without this, the blank row would leave "0.80" selected but still in the
        // field.
        QTest::keyClick(price, Qt::Key_Delete);
        QTest::keyClicks(price, typed);
        QCOMPARE(price->text(), typed);
        QCOMPARE(FieldSentence::of(price), sentence);
        QTest::mouseClick(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton")), Qt::LeftButton);
        QVERIFY(!FieldSentence::of(price).isEmpty());
        if (!onSaving.isEmpty()) {
            QCOMPARE(FieldSentence::of(price), onSaving);
        }
        QVERIFY(FieldSentence::label(price) && FieldSentence::label(price)->isVisible());
        // Read whole, not cut short beside the field.
        if (auto *line = qobject_cast<FieldSentenceLine *>(FieldSentence::label(price))) {
            // Only a label of this type can report whether it was cut; for another kind of label
            // the check is passed over.
            QVERIFY2(!line->isCut(), qPrintable(line->text()));
        }
        QCOMPARE(price->text(), typed);
        // A save could reach the host after the click has returned, so the event loop gets some
        // time before the list is checked to be empty.
        QTest::qWait(50);
        QVERIFY(host->saved.isEmpty());
    }

    // VOLTAR leaves at once when nothing was typed, every tab seen; after a price typed and
    // refused it asks first, and "Continuar a editar" keeps the typed price.
    void backAsksOnlyWhenSomethingTypedWouldBeLost_data()
    {
        QTest::addColumn<QString>("typed"); // into the price; none: nothing typed
        QTest::addColumn<bool>("asks");
        QTest::newRow("nothing typed") << QString() << false;
        QTest::newRow("a refused price") << "1e308" << true;
        QTest::newRow("a price past the cent") << "10,005" << true;
        QTest::newRow("a good price not saved") << "1,25" << true;
    }
    void backAsksOnlyWhenSomethingTypedWouldBeLost()
    {
        QFETCH(QString, typed);
        QFETCH(bool, asks);
        auto host = std::make_shared<CatalogHostDouble>();
        WorkspaceEditorCallbacks callbacks = catalogDoubleCallbacks(host);
        int closed = 0;
        callbacks.close = [&closed] { ++closed; };
        CatalogFormDialog dialog(Row{{"Referencia", "CAF001"}, {"Descricao", "Café expresso"}, {"Preco_Venda", "0.80"}},
                                 false, callbacks);
        dialog.show();
        // Tabs are built when first shown, and building one fills its fields. Visiting each tab
        // first shows that this filling does not count as an edit: the row with nothing typed must
        // still close without a question.
        for (const int tab : dialog.tabsInBar()) {
            dialog.selectTab(tab);
        }
        dialog.selectTab(CatalogItemTabs::ficha);
        auto *price = catalogPart<QLineEdit>(&dialog, QStringLiteral("field_Preco_Venda"));
        if (!typed.isEmpty()) {
            price->selectAll();
            QTest::keyClick(price, Qt::Key_Delete);
            QTest::keyClicks(price, typed);
            QTest::mouseClick(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton")), Qt::LeftButton);
            if (typed != u"1,25") {
                QVERIFY(!FieldSentence::of(price).isEmpty());
            }
        }
        // The guard is looked up from a field inside the editor. Its question() is null while
        // nothing is being asked, which is how the test tells the two outcomes apart.
        auto *guard = UnsavedEditsGuard::around(price);
        QVERIFY(guard);
        QTest::mouseClick(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogBackButton")), Qt::LeftButton);
        // With nothing typed, the close callback must already have run when the click returns, so
        // no waiting is done here.
        if (!asks) {
            QCOMPARE(closed, 1);
            QVERIFY(!guard->question());
            return;
        }
        QTRY_VERIFY(guard->question());
        QCOMPARE(closed, 0);
        // Keeping the edits must only take the question away. The close count stays at 0 and the
        // price reads exactly as typed, even when it is a text such as "1e308" that cannot be
        // saved.
        guard->question()->findChild<QPushButton *>(QStringLiteral("unsavedEditsKeep"))->click();
        QTRY_VERIFY(!guard->question());
        QCOMPARE(closed, 0);
        QCOMPARE(price->text(), typed);
    }

    void textSetWithoutTypingIsSaved_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field"); // object name of the editable widget
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent"); // numbers go to the back end with a decimal point
        QTest::newRow("description") << CatalogItemTabs::ficha << "field_Descricao" << "Descricao" << "Café duplo"
                                     << "Café duplo";
        QTest::newRow("number field") << CatalogItemTabs::ficha << "field_Preco_Venda" << "Preco_Venda" << "1,25"
                                      << "1.25";
        QTest::newRow("notes") << CatalogItemTabs::ficha << "field_Observacoes" << "Observacoes" << "Sem açúcar"
                               << "Sem açúcar";
        // The colour's text box has a name of its own, "colourText", while its value is saved
        // under "Cor". That is why the table carries the widget's name and the saved key as
        // separate columns.
        QTest::newRow("colour text") << CatalogItemTabs::complement << "colourText" << "Cor" << "rgb(1, 2, 3)"
                                     << "rgb(1, 2, 3)";
        QTest::newRow("maker") << CatalogItemTabs::complement << "field_Fabricante" << "Fabricante" << "Delta"
                               << "Delta";
        QTest::newRow("commission") << CatalogItemTabs::commissions << "field_Comissao" << "Comissao" << "2,5"
                                    << "2.5";
    }

    // Sets the text without any key event, as a screen reader or dictation tool would, and expects
    // the save to carry it. An editor that listened only to the keyboard would send the old value.
    // The rows cover single-line, multi-line and number fields on three tabs.
    void textSetWithoutTypingIsSaved()
    {
        QFETCH(int, tab);
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, sent);
        auto host = std::make_shared<CatalogHostDouble>();
        CatalogFormDialog dialog(Row{{"Referencia", "CAF001"}, {"Descricao", "Café expresso"}, {"Preco_Venda", "0,80"}},
                                 false, catalogDoubleCallbacks(host));
        dialog.resize(1300, 900);
        dialog.show();
        dialog.selectTab(tab);
        // The search starts from the tab's own widget, which exists only once the tab has been
        // shown, so selectTab() must come first.
        QWidget *input = catalogPart<QWidget>(dialog.fieldTab(tab), field);
        QVERIFY(setTextAsAssistiveTechnology(input, text));
        auto *line = qobject_cast<QLineEdit *>(input);
        auto *lines = qobject_cast<QPlainTextEdit *>(input);
        // The input is either a single line or a plain text box; exactly one of the two casts is
        // expected to succeed, and the text is read from that one.
        QCOMPARE(line ? line->text() : lines->toPlainText(), text);

        QTest::mouseClick(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton")), Qt::LeftButton);
        QTRY_COMPARE(host->saved.size(), 1);
        QCOMPARE(host->saved.constFirst().value(key), sent);
    }

    // A program that fills the field directly (setText) is followed as well.
    void codeFilledInByAProgramIsSaved()
    {
        auto host = std::make_shared<CatalogHostDouble>();
        CatalogFormDialog dialog(Row{{"Activo", "1"}, {"Descricao", "Chá verde"}}, true, catalogDoubleCallbacks(host));
        dialog.show();
        // setText() emits textChanged but not textEdited, so an editor connected only to the
        // latter would save without this code and be refused for a blank one.
        catalogPart<QLineEdit>(&dialog, QStringLiteral("field_Referencia"))->setText(QStringLiteral("CHA02"));
        QTest::mouseClick(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton")), Qt::LeftButton);
        QTRY_COMPARE(host->saved.size(), 1);
        QCOMPARE(host->saved.constFirst().value(QStringLiteral("Referencia")), QStringLiteral("CHA02"));
    }

    // Follows the tabs through the service flag being turned on and off again. Tab numbers are
    // identities and not positions in the bar: hiding tab 1 leaves 0, 2, 3 and so on, and nothing
    // is renumbered. The second half looks at what the panel tabs are given.
    void serviceItemsLoseTheComplementTab()
    {
        auto host = std::make_shared<CatalogHostDouble>();
        CatalogFormDialog dialog(Row{{"Referencia", " CAF001 "}, {"Descricao", "Café"}}, false, catalogDoubleCallbacks(host));
        dialog.show();
        QCOMPARE(dialog.tabsInBar(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        dialog.selectTab(CatalogItemTabs::complement);
        dialog.selectTab(CatalogItemTabs::ficha);
        dialog.selectTab(CatalogItemTabs::complement);
        QCOMPARE(dialog.selectedTab(), CatalogItemTabs::complement);
        // The flag stands on "Ficha"; turning it on while "Complemento" is shown shows "Ficha".
        catalogPart<QCheckBox>(&dialog, QStringLiteral("flag_Servico"))->setChecked(true);
        QCOMPARE(dialog.selectedTab(), CatalogItemTabs::ficha);
        QCOMPARE(dialog.tabsInBar(), (QList<int>{0, 2, 3, 4, 5, 6, 7, 8}));
        // Turning the flag on changes the tabs on offer, not the draft: "Extenso" is still among
        // its values.
        QVERIFY(dialog.draft().values().contains(QStringLiteral("Extenso")));

        // Tabs keep their index: "Comissões" is still tab 6 and saves.
        dialog.selectTab(6);
        QCOMPARE(dialog.selectedTab(), 6);
        QVERIFY(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton"))->isVisible());
        catalogPart<QCheckBox>(&dialog, QStringLiteral("flag_Servico"))->setChecked(false);
        QCOMPARE(dialog.tabsInBar(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        // With tab 1 hidden, tab 6 stood sixth in the bar; with it back, it stands seventh. The
        // selection must follow the tab's number and not its place, otherwise the editor would end
        // up on a neighbour.
        QCOMPARE(dialog.selectedTab(), 6);

        // A panel tab offers only VOLTAR and gets the trimmed code, the request and its kind.
        dialog.selectTab(3);
        QVERIFY(!catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton"))->isVisible());
        QVERIFY(!catalogPart<QPushButton>(&dialog, QStringLiteral("catalogAiButton"))->isVisible());
        QVERIFY(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogBackButton"))->isVisible());
        const CatalogPanelInputs &inputs = dialog.panel(3)->inputs();
        QCOMPARE(inputs.reference, QStringLiteral("CAF001"));
        QCOMPARE(inputs.kind, QStringLiteral("component"));
        QVERIFY(inputs.articleSearch);
        // Running the search shows where it leads: it reaches the host's lookup as "Catalog.Query"
        // with the typed text, the same callback the value lists use.
        const auto searched = awaitTask(inputs.articleSearch(QStringLiteral("café")));
        QVERIFY(searched.ok());
        QCOMPARE(host->lookups.constLast(), (std::pair<QString, QString>{QStringLiteral("Catalog.Query"), QStringLiteral("café")}));
        dialog.selectTab(2);
        // The search is handed only to panels that need it. Panel 2 gets an empty function, so
        // code using these inputs has to test it before calling.
        QVERIFY(!dialog.panel(2)->inputs().articleSearch);
    }

    // Compares a new item with a stored one. The new one has no account tab and lets its code be
    // typed; the stored one keeps its code read-only.
    void aNewItemHasNoAccountTabAndTypesItsCode()
    {
        auto host = std::make_shared<CatalogHostDouble>();
        CatalogFormDialog dialog(Row{{"Activo", "1"}, {"Categoria", "CAF"}}, true, catalogDoubleCallbacks(host));
        dialog.show();
        QVERIFY(!dialog.tabsInBar().contains(CatalogItemTabs::currentAccount));
        auto *code = catalogPart<QLineEdit>(&dialog, QStringLiteral("field_Referencia"));
        QVERIFY(!code->isReadOnly());
        dialog.selectTab(7);
        QCOMPARE(dialog.panel(7)->inputs().reference, QString());
        dialog.selectTab(0);
        QTest::keyClicks(code, QStringLiteral("NEW1"));
        // The panel was already shown once with an empty code. Selecting it again must bring its
        // inputs up to date with the code typed in between, not leave those of the first visit.
        dialog.selectTab(7);
        QCOMPARE(dialog.panel(7)->inputs().reference, QStringLiteral("NEW1"));

        CatalogFormDialog stored(Row{{"Referencia", "CAF001"}}, false, catalogDoubleCallbacks(host));
        QVERIFY(catalogPart<QLineEdit>(&stored, QStringLiteral("field_Referencia"))->isReadOnly());
        QVERIFY(!stored.fieldTab(CatalogItemTabs::complement)); // built when first shown
        // The margin field can be looked up only after this tab has been shown, because the tab
        // does not exist before that.
        stored.selectTab(CatalogItemTabs::complement);
        QVERIFY(catalogPart<QLineEdit>(&stored, QStringLiteral("field_Margem"))->isReadOnly());
    }

    // Checks the filter that works while a number is being typed. It refuses the single key that
    // would spoil the text and leaves the text and the cursor where they were, while text that
    // came with the item is shown without being rewritten.
    void numberFieldsRefuseBadEditsAndShowLoadedText()
    {
        auto host = std::make_shared<CatalogHostDouble>();
        CatalogFormDialog dialog(Row{{"Referencia", "X"}, {"Pontos", "1.234,5"}, {"Ordem", "150"}}, false,
                                 catalogDoubleCallbacks(host));
        dialog.show();
        auto *points = catalogPart<QLineEdit>(&dialog, QStringLiteral("field_Pontos"));
        QCOMPARE(points->text(), QStringLiteral("1.234,5")); // as it came
        auto *price = catalogPart<QLineEdit>(&dialog, QStringLiteral("field_Preco_Venda"));
        QTest::keyClicks(price, QStringLiteral("12,3456"));
        QCOMPARE(price->text(), QStringLiteral("12,3456"));
        // Position 2 lies just before the comma of "12,3456", so the 7 lands among the whole
        // digits and gives "127,3456".
        price->setCursorPosition(2);
        QTest::keyClick(price, Qt::Key_7); // a third whole digit stands
        QCOMPARE(price->text(), QStringLiteral("127,3456"));
        // "127,3456" has eight characters, so position 8 is its end. A fifth decimal is refused
        // there, and so is a second comma; the cursor must not move either.
        price->setCursorPosition(8);
        QTest::keyClick(price, Qt::Key_1);
        QCOMPARE(price->text(), QStringLiteral("127,3456"));
        QCOMPARE(price->cursorPosition(), 8);
        QTest::keyClick(price, Qt::Key_Comma);
        QCOMPARE(price->text(), QStringLiteral("127,3456"));
        // The draft holds the text with its comma, as typed. The change to a decimal point belongs
        // to saving.
        QCOMPARE(dialog.draft().text(QStringLiteral("Preco_Venda")), QStringLiteral("127,3456"));
        // "Comissão" has no filter.
        dialog.selectTab(CatalogItemTabs::commissions);
        auto *commission = catalogPart<QLineEdit>(&dialog, QStringLiteral("field_Comissao"));
        QTest::keyClicks(commission, QStringLiteral("5%x"));
        QCOMPARE(commission->text(), QStringLiteral("5%x"));

        // A stored order of 150 shows 0 and is sent unchanged until another is chosen.
        auto *order = catalogPart<JqValueList>(&dialog, QStringLiteral("field_Ordem"));
        QCOMPARE(order->value(), QVariant(0));
        // The control can show only 0 for this order, but the draft must keep "150"; reading the
        // value back from the control would overwrite the stored one on the next save.
        QCOMPARE(dialog.draft().values().value(QStringLiteral("Ordem")), QStringLiteral("150"));
    }

    // A wrong number typed in the item's fields is marked at its field, with the reason beside
    // it, on the tab that shows it, and nothing is sent; a right one is sent.
    void wrongNumbersAreRefusedAtTheirField_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sentence"); // empty: saved
        QTest::newRow("negative price") << CatalogItemTabs::ficha << "Preco_Venda" << "-3" << "O valor não pode ser negativo.";
        QTest::newRow("maximum discount over 100") << CatalogItemTabs::complement << "Desconto_Maximo" << "150"
                                                   << "O valor não pode ser superior a 100.";
        QTest::newRow("commission in letters") << CatalogItemTabs::commissions << "Percentagem_Comissao" << "abc"
                                               << "Escreva um número, por exemplo 12,50.";
        QTest::newRow("negative weight") << CatalogItemTabs::complement << "Peso_Liquido" << "-1,5"
                                         << "O valor não pode ser negativo.";
        QTest::newRow("maximum stock under the minimum") << CatalogItemTabs::complement << "Stock_Maximo" << "2"
                                                         << "O máximo não pode ser inferior ao mínimo.";
        // Stock on hand is the one field in this table that may be negative, so "-4" is expected
        // to be saved.
        QTest::newRow("stock on hand below zero") << CatalogItemTabs::complement << "Existencias" << "-4" << QString();
    }
    // Types a number, leaves its tab and saves from another. A wrong number must bring its tab
    // back with the sentence at the field; once corrected, the same field must let the save
    // through.
    void wrongNumbersAreRefusedAtTheirField()
    {
        QFETCH(int, tab);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, sentence);
        auto host = std::make_shared<CatalogHostDouble>();
        // The minimum stock of "5,000" is five with three decimals. It makes a maximum of 2 too
        // low, while the later correction to 10 satisfies each rule in the table: not negative,
        // not over 100 and not under five.
        CatalogFormDialog dialog(Row{{"Referencia", "CAF001"}, {"Descricao", "Café expresso"}, {"Stock_Minimo", "5,000"}},
                                 false, catalogDoubleCallbacks(host));
        dialog.resize(1300, 900);
        dialog.show();
        dialog.selectTab(tab);
        auto *field = catalogPart<QLineEdit>(dialog.fieldTab(tab), QStringLiteral("field_") + key);
        field->selectAll();
        QTest::keyClicks(field, typed);
        // Moves off the tab that holds the field, to "Complemento" from "Ficha" and to "Ficha"
        // from the others, so that the return to it checked below can only come from the refused
        // save.
        dialog.selectTab(CatalogItemTabs::ficha == tab ? CatalogItemTabs::complement : CatalogItemTabs::ficha);
        QTest::mouseClick(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton")), Qt::LeftButton);
        if (sentence.isEmpty()) {
            QTRY_COMPARE(host->saved.size(), 1);
            QVERIFY(!field->property("kivoInvalid").toBool());
            return;
        }
        QTest::qWait(20);
        QVERIFY(host->saved.isEmpty());
        QCOMPARE(dialog.selectedTab(), tab);
        QCOMPARE(FieldSentence::of(field), sentence);
        QVERIFY(field->property("kivoInvalid").toBool());
        QCOMPARE(field->text(), typed);
        // Corrected, it goes.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("10"));
        // The sentence goes as soon as the new number is typed; it does not wait for the next
        // save.
        QVERIFY(FieldSentence::of(field).isEmpty());
        QTest::mouseClick(catalogPart<QPushButton>(&dialog, QStringLiteral("catalogSaveButton")), Qt::LeftButton);
        QTRY_COMPARE(host->saved.size(), 1);
        QCOMPARE(host->saved.constFirst().value(key), QStringLiteral("10"));
    }

    void thePaletteSetsTheColourText()
    {
        auto host = std::make_shared<CatalogHostDouble>();
        QWidget window;
        // The dialog is a child of the window, which deletes it, and the palette is later looked
        // for among the window's children. The stored colour "300, 0" is no complete colour, and
        // the palette must open all the same.
        auto *dialog = new CatalogFormDialog(Row{{"Referencia", "X"}, {"Cor", "300, 0"}}, false, catalogDoubleCallbacks(host), &window);
        window.resize(1300, 900);
        window.show();
        dialog->resize(1300, 900);
        dialog->selectTab(CatalogItemTabs::complement);
        // At a width of 1300 the panels stand in two columns. The layout settles through events,
        // hence the waiting comparison.
        QTRY_COMPARE(dialog->fieldTab(CatalogItemTabs::complement)->columns(), 2);
        auto *colour = dialog->fieldTab(CatalogItemTabs::complement)->fieldWidget(QStringLiteral("Cor"));
        QTest::mouseClick(catalogPart<QToolButton>(colour, QStringLiteral("colourSwatch")), Qt::LeftButton);
        CatalogPaletteDialog *palette = nullptr;
        // The lookup is repeated inside the condition because the palette may not exist yet when
        // the click returns; the pointer is set by the attempt that finds it.
        QTRY_VERIFY((palette = window.findChild<CatalogPaletteDialog *>()) && palette->isVisible());
        QCOMPARE(palette->windowTitle(), QStringLiteral("Paleta de cores"));
        QTest::mouseClick(catalogPart<QToolButton>(palette, QStringLiteral("paletteTile2")), Qt::LeftButton);
        // One tile must change two things: the draft that will be saved and the text shown beside
        // the swatch.
        QTRY_COMPARE(dialog->draft().text(QStringLiteral("Cor")), QStringLiteral("rgb(244, 67, 54)"));
        QCOMPARE(catalogPart<QLineEdit>(colour, QStringLiteral("colourText"))->text(), QStringLiteral("rgb(244, 67, 54)"));

        // Narrower than 980 pixels the panels stand one under the other.
        dialog->resize(900, 900);
        QTRY_COMPARE(dialog->fieldTab(CatalogItemTabs::complement)->columns(), 1);
    }

    // Takes one edit the whole way: from the list to the editor, through the workspace's save, and
    // into the sample database. The same price is met as "1,25" in the field, "1.25" in the row
    // read back and 125 cents in the table.
    void savedThroughTheWorkspaceIntoTheSampleBackEnd()
    {
        // The editor the application registers, put back as it was afterwards.
        WorkspaceFixture fx;
        // The editor the application registers with its module.
        registerOfficeModules();
        // The modules are registered before the workspace opens, so that it finds the catalogue
        // and its editor when it is built.
        fx.openSample(QStringLiteral("x"));
        WorkspaceScreen *ws = fx.workspace();
        QTRY_VERIFY(ws && !ws->state()->loading);
        ws->select(5);
        const CatalogFilters &catalog = dynamic_cast<CatalogModule *>(ws->module(WorkspaceModules::catalog))->filterValues();
        QTRY_VERIFY(!ws->state()->loading && !catalog.loadingCategories);
        ws->module(WorkspaceModules::catalog)->activate(Row{{"Referencia", "CAF001"}});
        CatalogFormDialog *editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<CatalogFormDialog *>(ws->listContent()->editor())));
        // Becomes null when the editor is destroyed, which is how the test learns that the save
        // has closed it. The plain pointer must not be used after that.
        QPointer<CatalogFormDialog> guard(editor);
        // The fourteen lists have to be in before anything is read or typed; a list applied later
        // could still touch the fields under test.
        QTRY_COMPARE(editor->lists().size(), 14);
        QCOMPARE(editor->draft().text(QStringLiteral("Codigo_Iva_Empresa")), QStringLiteral("INT"));
        QCOMPARE(editor->draft().text(QStringLiteral("Grupo_Imposto")), QStringLiteral("G2"));

        auto *price = catalogPart<QLineEdit>(editor, QStringLiteral("field_Preco_Venda"));
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("1,25"));
        auto *description = catalogPart<QLineEdit>(editor, QStringLiteral("field_Descricao"));
        description->selectAll();
        QTest::keyClicks(description, QStringLiteral("Expresso duplo"));
        // The change carries the stamp the article was read with.
        Row expected = editor->draft().values();
        // The stamp is taken from the row the workspace opened and added to the draft's values.
        // This happens before the click because both the editor and the open row are gone once the
        // save succeeds.
        expected.insert(QStringLiteral("Data_Alteracao"),
                        ws->state()->openOf(QStringLiteral("Catalog"))->row.value(QStringLiteral("Data_Alteracao")));
        QVERIFY(!expected.value(QStringLiteral("Data_Alteracao")).isEmpty());
        // Remembered so that the reload of the list after saving can be told from the loads that
        // came before it.
        const int listLoads = fx.sent(QStringLiteral("Catalog.Query"));
        QTest::mouseClick(catalogPart<QPushButton>(editor, QStringLiteral("catalogSaveButton")), Qt::LeftButton);
        // First the editor goes, then the list finishes loading. Only then are the open row and
        // the number of list requests checked, since before that the reload might still be under
        // way.
        QTRY_VERIFY(!guard);
        QTRY_VERIFY(!ws->state()->loading);
        QVERIFY(!ws->state()->openOf(QStringLiteral("Catalog")));
        QVERIFY(fx.sent(QStringLiteral("Catalog.Query")) > listLoads);

        const QList<FakeBackend::Request> saves = fx.backend.requestsFor(QStringLiteral("Catalog.Save"));
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves.constFirst().field(QStringLiteral("Query")), QStringLiteral("CAF001"));
        // Compares the whole row, so unedited fields are covered too: the save must send them as
        // they were read, not just the two that changed.
        QCOMPARE(catalogSentFields(saves.constFirst()), expected);
        // The default "absent" tells a field that was not sent from one that was sent empty.
        QCOMPARE(catalogSentFields(saves.constFirst()).value(QStringLiteral("Unidade"), QStringLiteral("absent")), QStringLiteral("UN"));
        QVERIFY(catalogSentFields(saves.constFirst()).contains(QStringLiteral("Pontos"))); // empty, still sent

        // Stored: the list row, the article's read and the point of sale's price.
        QuenzorService service(&fx.client, fx.backend.url());
        Row byReference{{QStringLiteral("Referencia"), QStringLiteral("CAF001")}};
        const auto read = awaitTask(service.execute(fx.sampleSession, QStringLiteral("Catalog.Query"), QString(), 0, byReference));
        QVERIFY(read.ok() && read.value->size() == 1);
        QCOMPARE(read.value->constFirst().value(QStringLiteral("Descricao")), QStringLiteral("Expresso duplo"));
        QCOMPARE(read.value->constFirst().value(QStringLiteral("Preco_Venda")), QStringLiteral("1.25"));
        QSqlQuery stored(fx.backend.useSampleBackend().database());
        // Reads the table directly, past the service, to see the price in whole cents: 1.25 is
        // stored as 125.
        QVERIFY(stored.exec(QStringLiteral("SELECT price_cents, description FROM articles WHERE company = 'x' AND reference = 'CAF001'")));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toInt(), 125);
    }
};

QTEST_MAIN(TestCatalogFormDialog)
#include "tst_catalog_form_dialog.moc"
