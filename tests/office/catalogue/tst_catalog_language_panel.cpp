// The translations panel against the sample back end in-process: the language code's field
// name in both writes, the options read only with the list, a half-failed read that applies
// nothing, one translation per language, and deletion per language and entity.
#include "controls/jq_value_list.h"
#include "core/client/quenzor_service.h"
#include "office/catalogue/panels/catalog_language_editor.h"
#include "office/catalogue/panels/catalog_language_panel.h"
#include "office/catalogue/panels/catalog_panel_kit.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "sample_sign_in.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// The members are built from top to bottom, and the order matters: sample, service and session all
// use backend, and the last two also use client. Moving backend or client down would hand them an
// object that does not exist yet.
struct LanguagePanelBackend
{
    FakeBackend backend;
    SampleBackend &sample = backend.useSampleBackend();
    QNetworkAccessManager client;
    QuenzorService service{&client, backend.url()};
    QuenzorSession session = officeSampleSession(&client, backend.url());

    // The request function captures this, so the fixture must outlive the panel that receives it.
    // The tests declare the fixture first, which makes the panel go first at the end of the scope.
    CatalogPanelInputs inputs(const QString &reference)
    {
        CatalogPanelInputs out;
        out.reference = reference;
        out.request = [this](QString action, QString query, Row fields) {
            return service.execute(session, std::move(action), std::move(query), 0, std::move(fields));
        };
        return out;
    }
    qsizetype count(const char *action) const { return backend.requestsFor(QString::fromLatin1(action)).size(); }
};

// Replaces the dialog in create(): it ignores the parent and the option rows and gives back the
// fixed result. The body has no co_await, so it finishes without suspending.
CatalogLanguagePanel::EditLanguage languageEditorGiving(std::optional<Row> result)
{
    return [result](QWidget *, Rows) -> QCoro::Task<std::optional<Row>> { co_return result; };
}

// Agrees to the question and leaves its text in *asked, so a test can check the wording. The
// string must still exist when a deletion is confirmed.
CatalogPanelKit::Confirm languageConfirming(QString *asked)
{
    return [asked](QWidget *, QString, QString text) -> QCoro::Task<bool> {
        *asked = text;
        co_return true;
    };
}

// Reads the display texts from the model, so after a filter it returns just the rows that are
// left.
QStringList languageColumn(const CatalogPanelKit *kit, int column)
{
    QStringList out;
    for (int row = 0; row < kit->model()->rowCount(); ++row) {
        out.append(kit->model()->index(row, column).data().toString());
    }
    return out;
}

// The spy is connected before setInputs starts the read, so the end of the operation cannot be
// missed. A read that does not end within 5 seconds aborts through qFatal, since QVERIFY needs a
// function that returns void.
std::unique_ptr<CatalogLanguagePanel> languagePanelShowing(LanguagePanelBackend &fixture, const QString &reference)
{
    auto panel = std::make_unique<CatalogLanguagePanel>(7);
    panel->show();
    QSignalSpy ended(panel.get(), &CatalogLanguagePanel::operationEnded);
    panel->setInputs(fixture.inputs(reference));
    if (!ended.wait(5000)) {
        qFatal("no read of %s", qPrintable(reference));
    }
    return panel;
}

// The fields of `wanted` among those a request carried, in the order they were sent.
QStringList languageSent(const Row &fields, const QStringList &wanted)
{
    QStringList out = fields.keys();
    // Removing the other keys leaves the order as sent, so the comparison covers presence, absence
    // and order of the wanted names, whatever else the request carries.
    out.removeIf([&wanted](const QString &key) { return !wanted.contains(key); });
    return out;
}

// Looks for language and entity together because a language can be listed more than once: CAF001
// has FR for % and for C0004.
std::optional<Row> languageRow(const CatalogPanelKit *kit, const QString &code, const QString &entity)
{
    for (const Row &row : kit->rows()) {
        if (row.value(QStringLiteral("Codigo_Lingua")) == code && row.value(QStringLiteral("Entidade")) == entity) {
            return row;
        }
    }
    return std::nullopt;
}
} // namespace

// Each test makes its own fixture and panel, so request counts start from nothing and writes do
// not reach the next test. The editor and the confirmation are replaced by functions, and the
// checks look at both the requests received and what the kit then shows.
class TestCatalogLanguagePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this once before the first test, so the certificate set-up is done before a
    // fixture connects.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void addsAndDeletesWithTheLanguageCodeInItsOwnField()
    {
        LanguagePanelBackend fixture;
        auto panel = languagePanelShowing(fixture, QStringLiteral("CAF001"));
        CatalogPanelKit *kit = panel->kit();
        QCOMPARE(fixture.count("Catalog.Language.Options"), 1);
        QCOMPARE(languageColumn(kit, 1), (QStringList{"Español", "Français", "Français"}));
        QCOMPARE(languageColumn(kit, 2), (QStringList{"Todas", "Todas", "Entidade específica"}));
        QCOMPARE(languageColumn(kit, 3), (QStringList{"Sim", "Sim", "Sim"}));
        QVERIFY(kit->newButton()->isEnabled());

        panel->setEditLanguage(languageEditorGiving(Row{{"Codigo_Lingua_", "GB"}, {"Descricao", "Espresso"}}));
        QVERIFY(awaitTask(panel->create()).ok());
        // ok() tells that the task finished, not that the write succeeded: a refused create also
        // ends with ok(). The error text shows the difference.
        QCOMPARE(kit->errorText(), QString());
        const Row created = OfficeBackendFixture::requestFields(
            fixture.backend.requestsFor(QStringLiteral("Catalog.Language.Create")).constLast());
        const QStringList names{"Referencia", "Codigo_Lingua_", "Codigo_Lingua", "Descricao", "Entidade", "Data"};
        // The write names the language Codigo_Lingua_, with a trailing underscore, while the
        // listed rows use Codigo_Lingua. Both are among the wanted names, so sending the wrong
        // one, or both, fails here. A create carries no Entidade or Data.
        QCOMPARE(languageSent(created, names), (QStringList{"Referencia", "Codigo_Lingua_", "Descricao"}));
        QCOMPARE(created.value(QStringLiteral("Codigo_Lingua_")), QStringLiteral("GB"));
        QCOMPARE(languageColumn(kit, 0).constLast(), QStringLiteral("Espresso"));
        QCOMPARE(languageColumn(kit, 1).constLast(), QStringLiteral("English"));

        QString asked;
        kit->setConfirm(languageConfirming(&asked));
        // The create sent no Entidade, yet the new row is listed under %.
        const Row english = *languageRow(kit, QStringLiteral("GB"), QStringLiteral("%"));
        QVERIFY(awaitTask(panel->remove(english)).ok());
        QCOMPARE(asked, QStringLiteral("Eliminar a tradução em English?"));
        const Row deleted = OfficeBackendFixture::requestFields(
            fixture.backend.requestsFor(QStringLiteral("Catalog.Language.Delete")).constLast());
        QCOMPARE(languageSent(deleted, names), (QStringList{"Referencia", "Codigo_Lingua_", "Entidade", "Data"}));
        QCOMPARE(deleted.value(QStringLiteral("Codigo_Lingua_")), QStringLiteral("GB"));
        // The date sent is the one from the listed row, not a new one.
        QCOMPARE(deleted.value(QStringLiteral("Data")), english.value(QStringLiteral("Data")));
        QVERIFY(!languageRow(kit, QStringLiteral("GB"), QStringLiteral("%")));
        QCOMPARE(kit->errorText(), QString());
        // The writes re-read the list alone.
        QCOMPARE(fixture.count("Catalog.Language.Options"), 1);
        // One read when the panel opens, one after the create and one after the delete.
        QCOMPARE(fixture.count("Catalog.Language.Query"), 3);
    }

    void deletingOneEntitysRowIsConfirmedWhileAnotherKeepsTheLanguage()
    {
        LanguagePanelBackend fixture;
        auto panel = languagePanelShowing(fixture, QStringLiteral("CAF001"));
        CatalogPanelKit *kit = panel->kit();
        QString asked;
        kit->setConfirm(languageConfirming(&asked));
        QVERIFY(awaitTask(panel->remove(*languageRow(kit, QStringLiteral("FR"), QStringLiteral("C0004")))).ok());
        QCOMPARE(kit->errorText(), QString());
        // The row for % still lists FR after the deletion. The empty error text above shows that
        // the panel does not take this as a failed delete.
        QVERIFY(languageRow(kit, QStringLiteral("FR"), QStringLiteral("%")));
        QVERIFY(!languageRow(kit, QStringLiteral("FR"), QStringLiteral("C0004")));
    }

    // DE is listed for C0004 alone, and a new translation for DE is still refused: the check goes
    // by language, whatever the entity. The count of 0 shows that it happens before anything is
    // sent.
    void aLanguageListedForOneEntityIsRefusedUnsent()
    {
        LanguagePanelBackend fixture;
        auto panel = languagePanelShowing(fixture, QStringLiteral("CAF011"));
        QVERIFY(languageRow(panel->kit(), QStringLiteral("DE"), QStringLiteral("C0004")));
        panel->setEditLanguage(languageEditorGiving(Row{{"Codigo_Lingua_", "DE"}, {"Descricao", "Puddingtörtchen"}}));
        QVERIFY(awaitTask(panel->create()).ok());
        QCOMPARE(panel->kit()->errorText(), QStringLiteral("Já existe uma tradução nesta língua."));
        QCOMPARE(fixture.count("Catalog.Language.Create"), 0);
    }

    void aLanguageNoLongerOfferedAndTheFilterByName()
    {
        LanguagePanelBackend fixture;
        auto panel = languagePanelShowing(fixture, QStringLiteral("CAF011"));
        CatalogPanelKit *kit = panel->kit();
        QCOMPARE(languageColumn(kit, 1), (QStringList{"English", "Deutsch", "Língua indisponível"}));
        QString asked;
        // Answers no, after noting the question, so the count of 0 below proves that a declined
        // deletion sends nothing.
        kit->setConfirm([&asked](QWidget *, QString, QString text) -> QCoro::Task<bool> {
            asked = text;
            co_return false;
        });
        QVERIFY(awaitTask(panel->remove(kit->rows().constLast())).ok());
        QCOMPARE(asked, QStringLiteral("Eliminar a tradução em Língua indisponível?"));
        QCOMPARE(fixture.count("Catalog.Language.Delete"), 0);

        // The filter ignores case and looks at the language name: "ENGL" finds the English row,
        // whose description is "Custard tart".
        kit->filterField()->setText(QStringLiteral("ENGL"));
        QCOMPARE(languageColumn(kit, 0), QStringList{"Custard tart"});
        kit->filterField()->setText(QStringLiteral("GB")); // the code is not searched
        QCOMPARE(kit->model()->rowCount(), 0);
        QVERIFY(kit->emptyLabel()->isVisibleTo(kit));
        QCOMPARE(kit->emptyLabel()->text(), QStringLiteral("Nenhuma tradução encontrada"));
    }

    void aFailedOptionsRequestAppliesNothingOfTheRead()
    {
        LanguagePanelBackend fixture;
        auto panel = languagePanelShowing(fixture, QStringLiteral("CAF001"));
        CatalogPanelKit *kit = panel->kit();
        // Copies taken before the failed read, to compare with afterwards.
        const Rows before = kit->rows();
        const Rows options = panel->options();
        // Stored behind the panel's back: a read applied would list it.
        QVERIFY(awaitTask(fixture.inputs(QStringLiteral("CAF001"))
                              .request(QStringLiteral("Catalog.Language.Create"), QStringLiteral("CAF001"),
                                       Row{{"Referencia", "CAF001"}, {"Codigo_Lingua_", "IT"}, {"Descricao", "Caffè"}}))
                    .ok());
        // Only the options request is made to fail; the list query could still deliver the new IT
        // row, and the comparison of rows shows that it was not applied.
        fixture.backend.on(QStringLiteral("JQ"), QStringLiteral("Catalog.Language.Options"),
                           [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("Sem línguas")); });
        QVERIFY(!*awaitTask(panel->load(true)).value);
        QCOMPARE(kit->rows(), before);
        QCOMPARE(panel->options(), options);
        QVERIFY(!kit->errorText().isEmpty());
        QVERIFY(!kit->isBusy());
    }

    void noOptionsLeaveNovoOffAndEveryLanguageUnavailable()
    {
        LanguagePanelBackend fixture;
        // Set before the panel exists, because opening the panel already reads the options.
        fixture.backend.on(QStringLiteral("JQ"), QStringLiteral("Catalog.Language.Options"),
                           [](const FakeBackend::Request &) { return FakeBackend::rows({}); });
        auto panel = languagePanelShowing(fixture, QStringLiteral("CAF001"));
        CatalogPanelKit *kit = panel->kit();
        QVERIFY(!kit->newButton()->isEnabled());
        QCOMPARE(languageColumn(kit, 1), (QStringList{"Língua indisponível", "Língua indisponível", "Língua indisponível"}));
        // Calls create() directly, past the disabled button, to reach the check inside it.
        QVERIFY(awaitTask(panel->create()).ok());
        QCOMPARE(kit->errorText(), QStringLiteral("A lista de línguas do servidor está vazia."));
    }

    // save() writes to the shared result only when both fields pass. The first call has no
    // language and a description of blanks, so both errors appear at once and the result stays
    // empty. The second gives the trimmed description under the key names of the write.
    void theEditorChecksItsTwoFields()
    {
        auto result = std::make_shared<std::optional<Row>>();
        CatalogLanguageEditor editor(Rows{Row{{"Codigo_Lingua", "GB"}, {"Descricao", "English"}}});
        editor.shareResult(result);
        QCOMPARE(editor.descriptionField()->maxLength(), 100);
        editor.descriptionField()->setText(QStringLiteral("   "));
        editor.save();
        QVERIFY(!result->has_value());
        QVERIFY(editor.descriptionError()->isVisibleTo(&editor));
        QCOMPARE(editor.languageList()->errorText(), std::optional<QString>(QStringLiteral("Escolha a língua.")));
        editor.chooseLanguage(QStringLiteral("GB"));
        editor.descriptionField()->setText(QStringLiteral("  Espresso "));
        editor.save();
        QCOMPARE(result->value_or(Row()), (Row{{"Codigo_Lingua_", "GB"}, {"Descricao", "Espresso"}}));
    }
};

QTEST_MAIN(TestCatalogLanguagePanel)
#include "tst_catalog_language_panel.moc"
