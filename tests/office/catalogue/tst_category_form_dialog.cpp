// The category editor: its initial values and parent list as widget-free rules, then on screen
// against the sample back end, through a host double for a refused save and through the
// workspace's real host for a new category.
#include "controls/jq_value_list.h"
#include "controls/value_list_dialog.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "office/catalogue/category_draft.h"
#include "office/catalogue/category_form_dialog.h"
#include "office/shell/module_row_model.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_extensions.h"
#include "office_registration.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"

#include "assistive_text.h"
#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "sample_sign_in.h"
#include "workspace_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Finds a widget of type T by its object name anywhere below `root`, since findChild searches the
// whole tree. A missing name ends the whole test program through qFatal, so callers can use the
// result without a null check.
template <typename T>
T *categoryPart(QWidget *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    if (!found) {
        qFatal("no %s", qPrintable(name));
    }
    return found;
}

// Keeps the list's own order, so comparing the result checks the sequence of the rows as well as
// their texts.
QStringList categoryLabels(const JqValueList *list)
{
    QStringList out;
    for (const JqValueListItem &item : list->items()) {
        out.append(item.label);
    }
    return out;
}

// Taps the field and the row labelled `label` in its list.
void categoryChoose(JqValueList *field, const QString &label)
{
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 20));
    // The check macros return from this helper when they fail, not from the test that called it.
    // The failure is recorded, but the caller's next lines still run.
    QTRY_VERIFY(field->openDialog());
    auto *rows = field->openDialog()->findChild<QListWidget *>(QStringLiteral("valueListItems"));
    QVERIFY(rows);
    for (int i = 0; i < rows->count(); ++i) {
        if (rows->item(i)->text() == label) {
            // The click goes to the viewport because an item view takes its mouse events there,
            // and visualItemRect answers in viewport coordinates.
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(i)).center());
            // Waiting for the list to close lets the caller open another field's list, or press
            // the save button, straight afterwards.
            QTRY_VERIFY(!field->openDialog());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row ") + label));
}

// Reduces a recorded request to the category's own values by dropping the four fields that belong
// to the call itself. Anything else stays in, so an exact comparison also catches a field that
// should not have been sent.
Row categorySentFields(const FakeBackend::Request &request)
{
    Row out;
    for (const auto &[key, value] : OfficeBackendFixture::requestFields(request)) {
        if (key != u"Action" && key != u"Version" && key != u"Query" && key != u"Page") {
            out.insert(key, value);
        }
    }
    return out;
}

// What a test and its dialog's callbacks share. The test fills `parents` and `failure` before the
// dialog needs them and reads `saved` afterwards.
struct CategoryHostDouble
{
    // One entry for each call of save, refused ones included, so its size counts attempts and not
    // successes.
    QList<Row> saved;
    Rows parents;
    // While this is unset every save succeeds; once set, each save throws a copy of it.
    std::optional<QuenzorException> failure;
};

// Builds callbacks that answer from memory. They hold the double by shared pointer, so it lives as
// long as any copy of them does.
WorkspaceEditorCallbacks categoryDoubleCallbacks(std::shared_ptr<CategoryHostDouble> host)
{
    WorkspaceEditorCallbacks callbacks;
    // The action and query are ignored: whatever the dialog asks for, it gets `parents`. Neither
    // this body nor the save below awaits anything, so `host` is read before the call returns.
    // Captures of a coroutine lambda live in the lambda and not in the coroutine frame, so a
    // co_await added here would first need `host` copied to a local.
    callbacks.lookup = [host](QString, QString) -> QCoro::Task<Rows> { co_return host->parents; };
    callbacks.save = [host](Row values) -> QCoro::Task<void> {
        // Recorded before the throw, so a refused attempt still leaves its values behind for the
        // test.
        host->saved.append(values);
        if (host->failure) {
            throw *host->failure;
        }
        co_return;
    };
    // Does nothing, so the dialog stays open after a successful save and a test can go on to save
    // a second time.
    callbacks.close = [] {};
    return callbacks;
}
} // namespace

// Qt Test runs the private slots as tests, in the order they are declared. A slot ending in
// `_data` supplies rows to the slot of the same name, which then runs once for each row.
class TestCategoryFormDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Runs before each test, and before each data row of one, because the expected texts are
    // Portuguese. cleanup runs after each of them, also when the test failed, so the setting does
    // not outlive it.
    void init() { DeviceLocale::setForTesting(QStringLiteral("pt-PT")); }
    void cleanup() { DeviceLocale::setForTesting(QString()); }

    // The values of an expected draft are, in order: code, description, parent code, order,
    // active, and shown at the point of sale. Each row gives only the keys it is about, so the
    // rest of its draft shows the defaults: blank texts, order 0, active, not at the point of
    // sale.
    void initialValues_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<CategoryDraft>("expected");
        QTest::newRow("order 150 is kept") << Row{{"Categoria", "A"}, {"Ordem", "150"}} << CategoryDraft{"A", "", "", 150, true, false};
        QTest::newRow("order -3 is 0") << Row{{"Categoria", "A"}, {"Ordem", "-3"}} << CategoryDraft{"A", "", "", 0, true, false};
        QTest::newRow("order x is 0") << Row{{"Categoria", "A"}, {"Ordem", "x"}} << CategoryDraft{"A", "", "", 0, true, false};
        // The spelling `Ativo` counts only when the row has no `Activo` key at all.
        QTest::newRow("Ativo 0 without Activo is off") << Row{{"Ativo", "0"}} << CategoryDraft{"", "", "", 0, false, false};
        // The presence of the key decides, not its content: an empty `Activo` hides the `Ativo` of
        // 0, and empty reads as active.
        QTest::newRow("Activo wins over Ativo") << Row{{"Activo", ""}, {"Ativo", "0"}} << CategoryDraft{"", "", "", 0, true, false};
        QTest::newRow("SIM for the point of sale") << Row{{"Pos", "SIM"}} << CategoryDraft{"", "", "", 0, true, true};
        // With none of the newer keys present, code, description and parent come from the older
        // ones. The spaces around the code are kept, as fromRow does not trim it.
        QTest::newRow("older keys") << Row{{"Codigo", " C1 "}, {"Nome", "Chás"}, {"Categoria_Pai", "BEB"}}
                                    << CategoryDraft{" C1 ", "Chás", "BEB", 0, true, false};
        QTest::newRow("an empty Categoria key still wins") << Row{{"Categoria", ""}, {"Codigo", "C1"}}
                                                           << CategoryDraft{"", "", "", 0, true, false};
    }
    void initialValues()
    {
        QFETCH(Row, row);
        QFETCH(CategoryDraft, expected);
        QCOMPARE(CategoryDraft::fromRow(row), expected);
    }

    void theParentList()
    {
        // Eight rows go in and four come out. VIN is the category being edited, NAT is inactive by
        // 0, OLD by " FALSE " despite its spaces and capitals, and one row has a blank code. ECO
        // stays through its older keys, and NOL stays although its description is blank.
        const Rows rows{Row{{"Categoria", "VIN"}, {"Descricao", "Vinhos"}},
                        Row{{"Categoria", "BEB"}, {"Descricao", "bebidas"}, {"Activo", "1"}},
                        Row{{"Categoria", "NAT"}, {"Descricao", "Natal"}, {"Activo", "0"}},
                        Row{{"Categoria", "OLD"}, {"Descricao", "Antiga"}, {"Ativo", " FALSE "}},
                        Row{{"Codigo", "ECO"}, {"Nome", "Ébano"}},
                        Row{{"Categoria", "CAF"}, {"Descricao", "Cafetaria"}, {"Activo", "sim"}},
                        Row{{"Categoria", " "}, {"Descricao", "Sem código"}},
                        Row{{"Categoria", "NOL"}, {"Descricao", " "}}};
        // The own code is given with spaces around it and must still match the row's "VIN";
        // otherwise the category could be chosen as its own parent.
        const QList<LookupValue> parents = CategoryDraft::parentsFrom(rows, QStringLiteral(" VIN "));
        // Code units: blank first, capitals before small letters, accented letters after both.
        QCOMPARE(parents, (QList<LookupValue>{{"NOL", ""}, {"CAF", "Cafetaria"}, {"BEB", "bebidas"}, {"ECO", "Ébano"}}));

        auto host = std::make_shared<CategoryHostDouble>();
        host->parents = rows;
        // The second argument says whether the category is new. Here it is false, which is why the
        // code field is expected to be read-only further down.
        CategoryFormDialog dialog(Row{{"Categoria", "VIN"}, {"Pai", "BEB"}}, false, categoryDoubleCallbacks(host));
        QTRY_COMPARE(dialog.parents().size(), 4);
        auto *parent = categoryPart<JqValueList>(&dialog, QStringLiteral("categoryParent"));
        // The field shows one row more than parents() holds: "Sem pai" comes first, and the blank
        // description of NOL is shown as "Sem descrição".
        QCOMPARE(categoryLabels(parent), (QStringList{"Sem pai", "Sem descrição", "Cafetaria", "bebidas", "Ébano"}));
        // The field's value is the parent's code; the description is only its label.
        QCOMPARE(parent->value(), QVariant(QStringLiteral("BEB")));
        QVERIFY(categoryPart<QLineEdit>(&dialog, QStringLiteral("categoryCode"))->isReadOnly());
    }

    void aMissingParentIsSentBackUnchanged()
    {
        auto host = std::make_shared<CategoryHostDouble>();
        host->parents = Rows{Row{{"Categoria", "BEB"}, {"Descricao", "Bebidas"}}};
        // The parent SOB is not among the rows the lookup returns, which hold BEB alone.
        CategoryFormDialog dialog(Row{{"Categoria", "GEL"}, {"Descricao", "Gelados"}, {"Pai", "SOB"}, {"Ordem", "150"}},
                                  false, categoryDoubleCallbacks(host));
        dialog.show();
        auto *parent = categoryPart<JqValueList>(&dialog, QStringLiteral("categoryParent"));
        QTRY_COMPARE(dialog.parents().size(), 1);
        // The field has no row for SOB, so it reads "Sem pai". What is shown and what will be sent
        // differ here, and the save below must still carry SOB.
        QCOMPARE(parent->displayedText(), QStringLiteral("Sem pai"));
        QTest::mouseClick(categoryPart<QPushButton>(&dialog, QStringLiteral("categorySaveButton")), Qt::LeftButton);
        QTRY_COMPARE(host->saved.size(), 1);
        // Activo and POS were not in the row the dialog was opened with; the save fills them from
        // the draft's defaults, 1 and 0.
        QCOMPARE(host->saved.constFirst(), (Row{{"Categoria", "GEL"}, {"Descricao", "Gelados"}, {"Pai", "SOB"}, {"Ordem", "150"},
                                                {"Activo", "1"}, {"POS", "0"}}));
    }

    void aRefusedSaveShowsItsMessageAndKeepsTheValues()
    {
        FakeBackend backend;
        backend.useSampleBackend();
        QNetworkAccessManager client;
        QuenzorService service(&client, backend.url());
        const QuenzorSession session = officeSampleSession(&client, backend.url());
        // Replaces the answer to this one action, while the parent lookup still gets the sample
        // data. The refusal arrives as an ordinary row with `Erro` set to 1, and the dialog is
        // expected to show its `Erro_Texto`.
        backend.on(QStringLiteral("JQ"), QStringLiteral("Category.Save"), [](const FakeBackend::Request &) {
            return FakeBackend::rows({{{QStringLiteral("Erro"), QStringLiteral("1")},
                                       {QStringLiteral("Erro_Texto"), QStringLiteral("Categoria bloqueada.")}}});
        });
        WorkspaceEditorCallbacks callbacks;
        callbacks.lookup = [&service, session](QString action, QString query) {
            return service.execute(session, std::move(action), std::move(query));
        };
        callbacks.save = [&service, session](Row values) -> QCoro::Task<void> {
            const QString action = QStringLiteral("Category.Save");
            // The code is read before `values` is moved into the request on the next line; the
            // other way round, the query could be empty.
            const QString query = values.value(QStringLiteral("Categoria"));
            QCoro::Task<Rows> saving = service.execute(session, action, query, 0, std::move(values));
            co_await std::move(saving);
        };
        CategoryFormDialog dialog(Row{{"Categoria", "VIN"}, {"Descricao", "Vinhos"}, {"Pai", "BEB"}}, false, callbacks);
        dialog.show();
        QSignalSpy loaded(&dialog, &CategoryFormDialog::parentsLoaded);
        // The answer comes over the network and so needs the event loop, which first runs here.
        // The spy is therefore in place before the signal can be sent.
        QVERIFY(loaded.wait(5000));
        // The sample list: neither the category itself nor the inactive "Natal".
        for (const LookupValue &item : dialog.parents()) {
            QVERIFY(item.code != u"VIN" && item.code != u"NAT");
        }
        QVERIFY(dialog.parents().contains(LookupValue{QStringLiteral("BEB"), QStringLiteral("Bebidas")}));
        categoryPart<QCheckBox>(&dialog, QStringLiteral("categoryActive"))->setChecked(false);
        // Taken after the active box is cleared, so the later comparison proves that an edit
        // survives the refusal, not merely the values the dialog opened with.
        const CategoryDraft before = dialog.draft();
        QTest::mouseClick(categoryPart<QPushButton>(&dialog, QStringLiteral("categorySaveButton")), Qt::LeftButton);
        auto *failure = categoryPart<QLabel>(&dialog, QStringLiteral("categorySaveFailure"));
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->text(), QStringLiteral("Categoria bloqueada."));
        QCOMPARE(dialog.draft(), before);
        // The dialog has to leave its saving state after a refusal too, or the user could not
        // correct the values and try again.
        QVERIFY(!dialog.isSaving());
        QVERIFY(categoryPart<QPushButton>(&dialog, QStringLiteral("categorySaveButton"))->isEnabled());
    }

    void blankCodeOrDescriptionStopsTheSave()
    {
        auto host = std::make_shared<CategoryHostDouble>();
        CategoryFormDialog dialog(Row{{"Activo", "1"}, {"POS", "0"}}, true, categoryDoubleCallbacks(host));
        dialog.show();
        QTest::mouseClick(categoryPart<QPushButton>(&dialog, QStringLiteral("categorySaveButton")), Qt::LeftButton);
        // Checked without waiting, as the dialog judges the fields during the click itself. Both
        // sentences must appear together, not one for each attempt.
        QVERIFY(categoryPart<QLabel>(&dialog, QStringLiteral("categoryCodeRequired"))->isVisible());
        QVERIFY(categoryPart<QLabel>(&dialog, QStringLiteral("categoryDescriptionRequired"))->isVisible());
        QVERIFY(host->saved.isEmpty());
        QCOMPARE(categoryPart<QLabel>(&dialog, QStringLiteral("categoryTitle"))->text(), QStringLiteral("Nova categoria"));
    }

    void aDescriptionPastItsLimitIsRefusedBesideIt_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("sentence"); // empty: saved
        QTest::newRow("600 characters") << 600 << QStringLiteral("Escreva no máximo 250 caracteres (tem 600).");
        QTest::newRow("251 characters") << 251 << QStringLiteral("Escreva no máximo 250 caracteres (tem 251).");
        // The limit itself is allowed: 250 characters are saved, and 251 is the first length
        // refused.
        QTest::newRow("250 characters") << 250 << QString();
    }

    void aDescriptionPastItsLimitIsRefusedBesideIt()
    {
        QFETCH(int, length);
        QFETCH(QString, sentence);
        auto host = std::make_shared<CategoryHostDouble>();
        CategoryFormDialog dialog(Row{{"Categoria", "VIN"}, {"Descricao", "Vinhos"}}, false, categoryDoubleCallbacks(host));
        dialog.show();
        // The field has to take the whole text. A maximum length set on it would cut the 600
        // characters, and the sentence could then not report "tem 600".
        categoryPart<QLineEdit>(&dialog, QStringLiteral("categoryDescription"))->setText(QString(length, u'v'));
        QTest::mouseClick(categoryPart<QPushButton>(&dialog, QStringLiteral("categorySaveButton")), Qt::LeftButton);
        auto *beside = categoryPart<QLabel>(&dialog, QStringLiteral("categoryDescriptionRequired"));
        if (sentence.isEmpty()) {
            QTRY_COMPARE(host->saved.size(), 1);
            QVERIFY(!beside->isVisible());
            return;
        }
        QVERIFY(beside->isVisible());
        QCOMPARE(beside->text(), sentence);
        QVERIFY(host->saved.isEmpty());
    }

    // A sentence has its room before it is said: a second click where GUARDAR was lands on it.
    void aSentenceNeverMovesGuardar_data()
    {
        QTest::addColumn<bool>("failure"); // the back end's refusal, else a blank description
        QTest::newRow("the save refused") << true;
        QTest::newRow("a description left blank") << false;
    }

    void aSentenceNeverMovesGuardar()
    {
        QFETCH(bool, failure);
        auto host = std::make_shared<CategoryHostDouble>();
        // With a failure set, the description is filled in so that the save reaches the host.
        // Without one, the blank description stops the save in the dialog, and the host is never
        // asked.
        if (failure) {
            host->failure = QuenzorException(QStringLiteral("Categoria bloqueada."), QStringLiteral("SERVICE_ERROR"));
        }
        CategoryFormDialog dialog(Row{{"Categoria", "VIN"}, {"Descricao", failure ? "Vinhos" : ""}}, false,
                                  categoryDoubleCallbacks(host));
        dialog.resize(900, 700);
        dialog.show();
        auto *save = categoryPart<QPushButton>(&dialog, QStringLiteral("categorySaveButton"));
        // The button's centre in the dialog's coordinates, taken before the click so that it can
        // be compared once the sentence is showing.
        const QPoint at = save->mapTo(&dialog, save->rect().center());
        QTest::mouseClick(save, Qt::LeftButton);
        auto *said = categoryPart<QLabel>(&dialog, failure ? QStringLiteral("categorySaveFailure")
                                                           : QStringLiteral("categoryDescriptionRequired"));
        QTRY_VERIFY(said->isVisible());
        QCOMPARE(save->mapTo(&dialog, save->rect().center()), at);
        // An unmoved button could still be covered by the label, so this also asks which widget
        // lies on top at that point.
        QCOMPARE(dialog.childAt(at), static_cast<QWidget *>(save));
    }

    // Text that a screen reader or a voice-input tool puts in the fields, with no key pressed,
    // is what the save sends; so is text a program sets.
    void textSetWithoutTypingIsSaved()
    {
        auto host = std::make_shared<CategoryHostDouble>();
        CategoryFormDialog dialog(Row{{"Activo", "1"}, {"POS", "0"}}, true, categoryDoubleCallbacks(host));
        dialog.show();
        auto *code = categoryPart<QLineEdit>(&dialog, QStringLiteral("categoryCode"));
        auto *description = categoryPart<QLineEdit>(&dialog, QStringLiteral("categoryDescription"));
        // The helper's own result is checked as well, so a text that could not be set fails here
        // and not later as a wrong save.
        QVERIFY(setTextAsAssistiveTechnology(code, QStringLiteral("CHA")));
        QVERIFY(setTextAsAssistiveTechnology(description, QStringLiteral("Chás e infusões")));
        QCOMPARE(code->text(), QStringLiteral("CHA"));
        QTest::mouseClick(categoryPart<QPushButton>(&dialog, QStringLiteral("categorySaveButton")), Qt::LeftButton);
        QVERIFY(!categoryPart<QLabel>(&dialog, QStringLiteral("categoryCodeRequired"))->isVisible());
        QTRY_COMPARE(host->saved.size(), 1);
        QCOMPARE(host->saved.constFirst().value(QStringLiteral("Categoria")), QStringLiteral("CHA"));
        QCOMPARE(host->saved.constFirst().value(QStringLiteral("Descricao")), QStringLiteral("Chás e infusões"));

        // setText sends textChanged but not textEdited, so a form that listened only for typing
        // would send the old description again.
        description->setText(QStringLiteral("Chás"));
        // A click on a disabled button is ignored, so the second save has to wait until the first
        // has finished and the button is enabled again.
        QTRY_VERIFY(categoryPart<QPushButton>(&dialog, QStringLiteral("categorySaveButton"))->isEnabled());
        QTest::mouseClick(categoryPart<QPushButton>(&dialog, QStringLiteral("categorySaveButton")), Qt::LeftButton);
        QTRY_COMPARE(host->saved.size(), 2);
        QCOMPARE(host->saved.constLast().value(QStringLiteral("Descricao")), QStringLiteral("Chás"));
    }

    // Follows a category from the list module to the editor, the back end and back to the list,
    // then edits the same category. Each step waits for the one before, because loading, opening
    // and closing all finish in the event loop.
    void aNewCategoryThroughTheWorkspace()
    {
        WorkspaceFixture fx;
        // The editor the application registers with its module.
        registerOfficeModules();
        fx.openSample(QStringLiteral("x"));
        WorkspaceScreen *ws = fx.workspace();
        QTRY_VERIFY(ws && !ws->state()->loading);
        ws->select(6);
        QTRY_VERIFY(!ws->state()->loading);
        ws->module(WorkspaceModules::categories)->create();
        CategoryFormDialog *editor = nullptr;
        // The assignment is part of the condition, so it is repeated on every try and `editor` is
        // set as soon as the workspace shows the dialog.
        QTRY_VERIFY((editor = qobject_cast<CategoryFormDialog *>(ws->listContent()->editor())));
        // Becomes null when the dialog is destroyed, which is how the test sees that the save
        // closed it. `editor` itself must not be used after that point.
        QPointer<CategoryFormDialog> guard(editor);
        // The parent list is filled by a lookup, so "Bebidas" cannot be chosen until the answer is
        // in.
        QTRY_VERIFY(!editor->parents().isEmpty());
        QTest::keyClicks(categoryPart<QLineEdit>(editor, QStringLiteral("categoryCode")), QStringLiteral("CHA"));
        QTest::keyClicks(categoryPart<QLineEdit>(editor, QStringLiteral("categoryDescription")), QStringLiteral("Chas"));
        categoryChoose(categoryPart<JqValueList>(editor, QStringLiteral("categoryParent")), QStringLiteral("Bebidas"));
        categoryChoose(categoryPart<JqValueList>(editor, QStringLiteral("categoryOrder")), QStringLiteral("12"));
        categoryChoose(categoryPart<JqValueList>(editor, QStringLiteral("categoryPos")), QStringLiteral("Sim"));
        // Counted just before the save, so that any higher number afterwards shows that the
        // workspace loaded the list again.
        const int loads = fx.sent(QStringLiteral("Category.Query"));
        QTest::mouseClick(categoryPart<QPushButton>(editor, QStringLiteral("categorySaveButton")), Qt::LeftButton);
        QTRY_VERIFY(!guard);
        QTRY_VERIFY(!ws->state()->loading);
        QVERIFY(fx.sent(QStringLiteral("Category.Query")) > loads);
        const QList<FakeBackend::Request> saves = fx.backend.requestsFor(QStringLiteral("Category.Save"));
        QCOMPARE(saves.size(), 1);
        // A new category names none in the query: the back end never takes it for a change of
        // another, nor a change for a new one (a taken code is refused first).
        QCOMPARE(saves.constFirst().field(QStringLiteral("Query")), QString());
        // The chosen labels go out as stored values: "Bebidas" as BEB and "Sim" as 1. Activo is 1
        // without being touched, as a new category starts active.
        QCOMPARE(categorySentFields(saves.constFirst()), (Row{{"Categoria", "CHA"}, {"Descricao", "Chas"}, {"Pai", "BEB"},
                                                              {"Ordem", "12"}, {"Activo", "1"}, {"POS", "1"}}));
        bool listed = false;
        for (const Row &row : ws->state()->rows) {
            // Code and parent must match in the same row; BEB as the parent of some other category
            // is not enough.
            listed = listed || (row.value(QStringLiteral("Categoria")) == u"CHA" && row.value(QStringLiteral("Pai")) == u"BEB");
        }
        QVERIFY(listed);

        // Opened again and saved with "Sem pai": no Pai is sent and none is stored.
        ws->module(WorkspaceModules::categories)
            ->activate(Row{{"Categoria", "CHA"}, {"Descricao", "Chas"}, {"Pai", "BEB"}, {"Ordem", "12"}, {"Activo", "1"}, {"POS", "1"}});
        QTRY_VERIFY((editor = qobject_cast<CategoryFormDialog *>(ws->listContent()->editor())));
        // The guard is null after the first dialog, so it is pointed at the second one before that
        // dialog's closing is awaited.
        guard = editor;
        QTRY_VERIFY(!editor->parents().isEmpty());
        // The row carries the order as the text "12", while the field holds the number 12.
        QCOMPARE(categoryPart<JqValueList>(editor, QStringLiteral("categoryOrder"))->value(), QVariant(12));
        categoryChoose(categoryPart<JqValueList>(editor, QStringLiteral("categoryParent")), QStringLiteral("Sem pai"));
        QTest::mouseClick(categoryPart<QPushButton>(editor, QStringLiteral("categorySaveButton")), Qt::LeftButton);
        QTRY_VERIFY(!guard);
        QTRY_VERIFY(!ws->state()->loading);
        // The last request is the second save; the first, which did send a parent, is still in the
        // list before it.
        const Row second = categorySentFields(fx.backend.requestsFor(QStringLiteral("Category.Save")).constLast());
        QVERIFY(!second.contains(QStringLiteral("Pai")));
        QuenzorService service(&fx.client, fx.backend.url());
        // Reads the category back from the back end directly, so the check does not depend on what
        // the workspace has loaded.
        const auto read = awaitTask(service.execute(fx.sampleSession, QStringLiteral("Category.Query"), QStringLiteral("CHA")));
        QVERIFY(read.ok() && !read.value->isEmpty());
        // The fallback "absent" tells a missing key from an empty one: the stored row must have
        // `Pai`, and it must be empty.
        QCOMPARE(read.value->constFirst().value(QStringLiteral("Pai"), QStringLiteral("absent")), QString());
    }
};

// Supplies main() with an application object and runs the class. The include after it brings in
// the meta-object code that Q_OBJECT needs, as the class is declared in a source file and not in a
// header.
QTEST_MAIN(TestCategoryFormDialog)
#include "tst_category_form_dialog.moc"
