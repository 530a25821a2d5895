// The customer editor's contact methods, files tab and map against the sample back end
// in-process (real HTTPS), with fake file chooser and browser launcher. Replies are scripted
// only for faults.
#include "controls/delete_confirm_dialog.h"
#include "controls/entity_google_map.h"
#include "core/client/quenzor_service.h"
#include "entities/office/entity_contact_methods_section.h"
#include "entities/office/entity_file_actions.h"
#include "entities/office/entity_file_header.h"
#include "entities/office/entity_form_dialog.h"
#include "entities/office/entity_form_ficha.h"
#include "entities/office/entity_form_tab_panel.h"
#include "entities/office/entity_map_panel.h"
#include "entities/office/entity_tab_table_model.h"
#include "entities/office/jq_entity_tab_dialog.h"
#include "platform/plugins/file_chooser.h"
#include "platform/ui/unsaved_edits_guard.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "fake_plugins.h"
#include "office_backend_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The rows of `rows` whose `key` is `value`.
qsizetype contactFilesCount(const Rows &rows, const QString &key, const QString &value)
{
    // The match is exact on the text, so a number must be written with the same spacing as in the
    // row, such as "936 000 111".
    return std::count_if(rows.cbegin(), rows.cend(), [&](const Row &row) { return row.value(key) == value; });
}

// The tests compare this text and the next one for equality with tabError(), so changing the
// wording in the editor means changing it here too.
const QString contactFilesLinkRefused = QStringLiteral("O servidor não devolveu uma ligação HTTPS válida para o ficheiro.");
// The 25 MB are counted as 25 x 1024 x 1024 = 26214400 bytes: a file of exactly that size uploads
// in largestFileUploadsAndIsServedBack, and one byte more is refused with this text.
const QString contactFilesSizeRefused = QStringLiteral("Escolha um ficheiro não vazio até 25 MB.");

} // namespace

// Each slot opens its own editor on customer C0001. Where a row dialog is involved, the editor's
// method is started and its task kept, the dialog is driven while the task is pending, and the
// task is awaited once the dialog has been saved, deleted from or closed. Awaiting it earlier
// would wait for a dialog nobody is operating.
class TestEntityContactFiles : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init() for each test and data row. The editors are locals of the test functions,
    // so they are destroyed before cleanup() releases the fixture whose service and callbacks they
    // use.
    std::unique_ptr<DocumentEditorFixture> m_fx;
    FakePlugins m_fakes;

    // Reads the record through the service, builds the editor from the first row and returns it
    // only when its lookups have settled. Any failure on the way gives nullptr, so callers check
    // the result before using it. Replies scripted with on() for a lookup must be in place before
    // this call, because the lookups are requested while it runs.
    std::unique_ptr<EntityFormDialog> openCustomer(const QString &code)
    {
        const auto read = awaitTask(m_fx->service.query(m_fx->session, QStringLiteral("Entity.Read"), code));
        if (!read.ok() || read.value->isEmpty()) {
            return nullptr;
        }
        auto editor = std::make_unique<EntityFormDialog>(read.value->constFirst(), false, m_fx->callbacks());
        editor->resize(1280, 900);
        editor->show();
        FakeBackend *backend = &m_fx->backend;
        // Both conditions are needed: an editor that is merely idle does not end the wait until
        // the city lookup has also reached the back end.
        if (!KivoTest::waitFor([&editor, backend] {
                return !editor->lookupsLoading() && !backend->requestsFor(QStringLiteral("Lookup.City")).isEmpty();
            }, 10000)) {
            return nullptr;
        }
        return editor;
    }
    // Selects a tab whose rows come from the back end and waits for them. A tab that loaded an
    // empty list counts as ready, since only the presence of a list is checked. The tests use 1
    // for contacts and 6 for files; the map, 9, is chosen with selectTab() directly.
    static bool showTab(EntityFormDialog *editor, int tab)
    {
        editor->selectTab(tab);
        return KivoTest::waitFor(
            [editor, tab] { return editor->tabRows(tab).has_value() && !editor->tabLoading(); }, 10000);
    }
    // Waits for the dialog that a pending openContactMethod() shows. The editor's object tree
    // keeps ownership, so the pointer must not be deleted or used after the dialog has closed.
    // findChild() gives the first match, so the task of an earlier dialog has to be awaited before
    // asking for the next one.
    static JqEntityTabDialog *rowDialog(EntityFormDialog *editor)
    {
        JqEntityTabDialog *dialog = nullptr;
        // The lambda assigns the found dialog to the outer variable on each poll, so the search is
        // not repeated after the wait.
        const bool shown =
            KivoTest::waitFor([&] { return (dialog = editor->findChild<JqEntityTabDialog *>()) != nullptr; }, 10000);
        return shown ? dialog : nullptr;
    }
    // Looks a contact up by its code in Contacto, not by its name. An unloaded tab and an unknown
    // code both give an empty Row, which callers can test with isEmpty().
    static Row contactNamed(EntityFormDialog *editor, const QString &code)
    {
        for (const Row &row : editor->tabRows(1).value_or(Rows())) {
            if (row.value(QStringLiteral("Contacto")) == code) {
                return row;
            }
        }
        return Row();
    }
    // Reads `address` over HTTPS as a browser would.
    QByteArray download(const QUrl &address)
    {
        // The caller owns the reply that get() returns, so the unique_ptr frees it on each way
        // out, including the timeout.
        std::unique_ptr<QNetworkReply> reply(m_fx->client.get(QNetworkRequest(address)));
        const bool finished = KivoTest::waitFor([&reply] { return reply->isFinished(); }, 60000);
        // A timeout or network error becomes an empty array, which fails both the byte comparison
        // and the "%PDF" check of the callers.
        if (!finished || reply->error() != QNetworkReply::NoError) {
            return QByteArray();
        }
        return reply->readAll();
    }

private Q_SLOTS:
    // Runs once before the first init(), so the certificate authority is trusted before any HTTPS
    // request is made.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // QTest calls this before each test function and again before each data row.
    void init()
    {
        // Tests compare openLimits and launched as whole lists or by size, so nothing recorded in
        // an earlier test may remain.
        m_fakes = FakePlugins();
        m_fakes.install();
        m_fx = std::make_unique<DocumentEditorFixture>();
    }
    // Runs after a failed test as well, when a QVERIFY has returned early from the middle of the
    // function.
    void cleanup()
    {
        m_fx.reset();
        // The deadline is set through a static call and would outlive the fixture, so the three
        // minutes of the large upload are withdrawn here.
        QuenzorService::setDeadlineForTesting(std::nullopt);
    }

    // A slow reply for a contact that is no longer chosen must not replace the list of the current
    // one. The replies are made to arrive in the reverse order of the requests: contact 1 is asked
    // first and answered last.
    void methodsOfTheLastChosenContactOnly()
    {
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), 1));
        EntityContactMethodsSection *section = editor->tabPanel()->contactMethods();
        QVERIFY(section->isVisible());
        // No contact is chosen yet, so there is nothing a new method could belong to.
        QVERIFY(!section->newButton()->isEnabled());
        const Row first = contactNamed(editor.get(), QStringLiteral("1"));
        const Row second = contactNamed(editor.get(), QStringLiteral("2"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());

        // The first contact's reply is held while the second is chosen.
        m_fx->backend.clearRequests();
        // The requests were just cleared, so the list checked at the end holds only the two reads
        // made from here on.
        m_fx->hold(QStringLiteral("Entity.ContactMethod.Query"));
        // The task is kept rather than awaited, because its reply cannot arrive before release()
        // below.
        QCoro::Task<void> firstRead = editor->selectContact(first);
        // The first request must be in the back end's hands before holding stops; otherwise it
        // could be answered normally and the late reply would not be tested.
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        QVERIFY(editor->contactMethodsLoading());
        QVERIFY(!section->newButton()->isEnabled());
        QVERIFY(section->busyBar()->isVisible());
        // Later requests are answered again while the one already held stays unanswered, so the
        // second contact's read overtakes the first.
        m_fx->stopHolding();
        QVERIFY(awaitTask(editor->selectContact(second)).ok());
        const Rows secondMethods = editor->contactMethods();
        QCOMPARE(secondMethods.size(), 3);
        QVERIFY(section->newButton()->isEnabled());
        QCOMPARE(section->headingLabel()->text(), QStringLiteral("Formas de contacto — ") + second.value(QStringLiteral("Nome")));

        // The late reply carries a single row with a number of its own. Had it been applied, the
        // list would shrink from three rows to one.
        m_fx->release({Row{{QStringLiteral("Numero"), QStringLiteral("999 999 999")}}});
        // The overtaken read still ends without an error; only its rows are dropped.
        QVERIFY(awaitTask(std::move(firstRead)).ok());
        QCOMPARE(editor->contactMethods(), secondMethods);
        QCOMPARE(*editor->selectedContact(), second);
        QCOMPARE(section->model()->rowCount(), 3);

        QStringList queries;
        for (const FakeBackend::Request &request : m_fx->backend.requestsFor(QStringLiteral("Entity.ContactMethod.Query"))) {
            queries << request.field(QStringLiteral("Query"));
        }
        // Both reads were really sent, in the order of the choices, each with the customer and
        // contact codes joined by a bar.
        QCOMPARE(queries, QStringList({"C0001|1", "C0001|2"}));
        // The telephone row shows its type by name.
        QCOMPARE(contactFilesCount(secondMethods, QStringLiteral("Descricao"), QStringLiteral("Telefone")), 1);
    }

    // The list of types is cut down to Telefone, while contact 1 still has a method of type Email.
    // The dialog has to offer that type anyway, or opening the method would lose its value.
    void aMethodOfAnUnlistedTypeKeepsItsName()
    {
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.EntityContactType"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Tipo_Contacto"), QStringLiteral("Telefone")},
                                                        {QStringLiteral("Descricao"), QStringLiteral("Telefone")}}});
        });
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), 1));
        QVERIFY(awaitTask(editor->selectContact(contactNamed(editor.get(), QStringLiteral("1")))).ok());
        Row email;
        for (const Row &method : editor->contactMethods()) {
            if (method.value(QStringLiteral("Tipo_Contacto")) == u"Email") {
                email = method;
            }
        }
        QVERIFY(!email.isEmpty());
        QCoro::Task<void> opening = editor->openContactMethod(email);
        JqEntityTabDialog *dialog = rowDialog(editor.get());
        QVERIFY(dialog);
        const QList<LookupValue> types = dialog->list(QStringLiteral("Tipo_Contacto"));
        // The missing entry pairs the stored code "Email" with the name "E-mail", although the
        // scripted list supplied neither.
        QVERIFY(types.contains(LookupValue{QStringLiteral("Email"), QStringLiteral("E-mail")}));
        QCOMPARE(dialog->text(QStringLiteral("Tipo_Contacto")), QStringLiteral("Email"));
        QVERIFY(!dialog->control(QStringLiteral("Data"))); // locked: kept, not shown
        // Nothing was edited, so the dialog closes without a question and the pending task can
        // end.
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QVERIFY(awaitTask(std::move(opening)).ok());
    }

    // Follows one method through creation, change and deletion, with the list size going from
    // before to before + 1, staying there, and returning to before. Each step finds the row by the
    // number the previous step saved.
    void methodCreatedChangedAndDeleted()
    {
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), 1));
        const Row contact = contactNamed(editor.get(), QStringLiteral("1"));
        QVERIFY(awaitTask(editor->selectContact(contact)).ok());
        const qsizetype before = editor->contactMethods().size();

        // An empty Row asks for a new method, which is why the dialog has no delete button.
        QCoro::Task<void> creating = editor->openContactMethod(Row());
        JqEntityTabDialog *dialog = rowDialog(editor.get());
        QVERIFY(dialog);
        QVERIFY(!dialog->deleteButton());
        dialog->choose(QStringLiteral("Tipo_Contacto"), QStringLiteral("Telemovel"));
        qobject_cast<QLineEdit *>(dialog->control(QStringLiteral("Numero")))->setText(QStringLiteral("936 000 111"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(awaitTask(std::move(creating)).ok());
        // The list is checked with no further wait: when the task ends, the editor already holds
        // the updated methods.
        QCOMPARE(editor->contactMethods().size(), before + 1);
        QCOMPARE(contactFilesCount(editor->contactMethods(), QStringLiteral("Numero"), QStringLiteral("936 000 111")), 1);
        // Query carries the customer's code and Contacto the contact's code; together they say
        // whose method is being created.
        const FakeBackend::Request sent = m_fx->backend.requestsFor(QStringLiteral("Entity.ContactMethod.Create")).constLast();
        QCOMPARE(sent.field(QStringLiteral("Contacto")), QStringLiteral("1"));
        QCOMPARE(sent.field(QStringLiteral("Query")), QStringLiteral("C0001"));

        // Another method of the same type and contact stays as it was.
        Row created;
        // The row to change is taken from the editor's list, not built from the typed values, so
        // it is opened as the list holds it.
        for (const Row &method : editor->contactMethods()) {
            if (method.value(QStringLiteral("Numero")) == u"936 000 111") {
                created = method;
            }
        }
        QCoro::Task<void> changing = editor->openContactMethod(created);
        dialog = rowDialog(editor.get());
        QVERIFY(dialog);
        qobject_cast<QLineEdit *>(dialog->control(QStringLiteral("Numero")))->setText(QStringLiteral("936 000 222"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(awaitTask(std::move(changing)).ok());
        QCOMPARE(contactFilesCount(editor->contactMethods(), QStringLiteral("Numero"), QStringLiteral("936 000 222")), 1);
        QCOMPARE(contactFilesCount(editor->contactMethods(), QStringLiteral("Numero"), QStringLiteral("912 345 678")), 1);
        QCOMPARE(editor->contactMethods().size(), before + 1);

        Row changed;
        // The row is looked up again after the change, because the earlier copy still has the old
        // number.
        for (const Row &method : editor->contactMethods()) {
            if (method.value(QStringLiteral("Numero")) == u"936 000 222") {
                changed = method;
            }
        }
        QCoro::Task<void> deleting = editor->openContactMethod(changed);
        dialog = rowDialog(editor.get());
        QVERIFY(dialog && dialog->deleteButton());
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        // The first click only brings up the confirmation, a child of the row dialog. The deletion
        // goes ahead with the click on the confirmation's own button.
        DeleteConfirmDialog *confirm = nullptr;
        QVERIFY(KivoTest::waitFor(
            [&] { return (confirm = dialog->findChild<DeleteConfirmDialog *>()) != nullptr; }, 10000));
        QTest::mouseClick(confirm->deleteButton(), Qt::LeftButton);
        QVERIFY(awaitTask(std::move(deleting)).ok());
        QCOMPARE(editor->contactMethods().size(), before);
        QCOMPARE(contactFilesCount(editor->contactMethods(), QStringLiteral("Numero"), QStringLiteral("936 000 222")), 0);
    }

    // A reply that arrives without a fault is not enough for a write to count as saved. Here a row
    // with Confirmado set to "true" is not taken as confirmation, so the dialog stays open with
    // its message and the typed number.
    void anUnconfirmedMethodWriteFailsInTheDialog()
    {
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.ContactMethod.Create"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Confirmado"), QStringLiteral("true")}}});
        });
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), 1));
        QVERIFY(awaitTask(editor->selectContact(contactNamed(editor.get(), QStringLiteral("1")))).ok());
        QCoro::Task<void> creating = editor->openContactMethod(Row());
        JqEntityTabDialog *dialog = rowDialog(editor.get());
        QVERIFY(dialog);
        dialog->choose(QStringLiteral("Tipo_Contacto"), QStringLiteral("Fax"));
        qobject_cast<QLineEdit *>(dialog->control(QStringLiteral("Numero")))->setText(QStringLiteral("220 000 000"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // The task cannot be awaited at this point, as it stays pending while the dialog is open;
        // the message is polled for instead.
        QTRY_COMPARE(dialog->error().value_or(QString()), QStringLiteral("O servidor não confirmou a forma de contacto."));
        QCOMPARE(dialog->text(QStringLiteral("Numero")), QStringLiteral("220 000 000"));
        // Nothing was saved, so closing asks before the typed method is dropped.
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        UnsavedEditsGuard *guard = dialog->findChild<UnsavedEditsGuard *>();
        QVERIFY(guard && guard->question());
        // The button is found by its object name, so the test does not depend on the caption shown
        // to the user.
        auto *discard = guard->question()->findChild<QPushButton *>(QStringLiteral("unsavedEditsDiscard"));
        QVERIFY(discard);
        discard->click();
        QVERIFY(awaitTask(std::move(creating)).ok());
    }

    // Sends a file of exactly the accepted maximum and reads it back through the address the
    // editor opens. Base64 turns every 3 bytes into 4 characters, so 26214400 bytes travel as
    // 34952536 characters, about 33.3 MiB.
    void largestFileUploadsAndIsServedBack()
    {
        // A loaded machine may need longer than the usual bounds for 34 MiB each way.
        QuenzorService::setDeadlineForTesting(std::chrono::minutes(3));
        // This limit belongs to the fixture's back end and goes away with it, unlike the service
        // deadline set just above.
        m_fx->backend.setReadDeadline(std::chrono::minutes(3));
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), 6));
        QByteArray bytes(26214400, 'k');
        // The first and last bytes differ from the filling, so a shifted or cut file cannot
        // compare equal. The last one, 0xff, is not valid UTF-8 and would not survive being
        // handled as such text.
        bytes[0] = '%';
        bytes[26214399] = '\xff';
        m_fakes.fileChooser->nextOpen = PickedFile{QStringLiteral("Inventario.PDF"), bytes};
        QVERIFY(awaitTask(editor->chooseEntityFile()).ok());
        // The chooser was asked once and was told the size limit, which lets it refuse a larger
        // file before reading it.
        QCOMPARE(m_fakes.fileChooser->openLimits, QList<qint64>{26214400});
        EntityFileHeader *header = editor->tabPanel()->fileHeader();
        QCOMPARE(header->fileLabel()->text(), QStringLiteral("Inventario.PDF"));
        QVERIFY(header->addButton()->isEnabled());
        header->descriptionField()->setText(QStringLiteral("Inventário 2025"));
        QVERIFY(awaitTask(editor->uploadEntityFile()).ok());
        QVERIFY2(!editor->tabError(), qPrintable(editor->tabError().value_or(QString())));

        const FakeBackend::Request sent = m_fx->backend.requestsFor(QStringLiteral("Entity.File.Upload")).constLast();
        // The type follows from the name, and the upper-case extension .PDF is recognised too.
        QCOMPARE(sent.field(QStringLiteral("Tipo_Ficheiro")), QStringLiteral("application/pdf"));
        QCOMPARE(sent.field(QStringLiteral("Tamanho_Ficheiro")), QStringLiteral("26214400"));
        // After a confirmed upload the header returns to its starting state, with no picked file
        // and no description.
        QVERIFY(!editor->fileActions()->picked());
        QCOMPARE(header->description(), QString());
        QCOMPARE(header->fileLabel()->text(), QStringLiteral("Nenhum ficheiro selecionado"));

        Row listed;
        for (const Row &row : editor->tabRows(6).value_or(Rows())) {
            if (row.value(QStringLiteral("Nome_Ficheiro")) == u"Inventario.PDF") {
                listed = row;
            }
        }
        QVERIFY(!listed.isEmpty());
        // The description typed in the header is listed under Nome; the file's own name is under
        // Nome_Ficheiro.
        QCOMPARE(listed.value(QStringLiteral("Nome")), QStringLiteral("Inventário 2025"));
        // Opening it hands the browser the address that serves the very bytes sent.
        QVERIFY(awaitTask(editor->openEntityFile(listed)).ok());
        QCOMPARE(m_fakes.urlLauncher->launched.size(), 1);
        const QUrl address = m_fakes.urlLauncher->launched.constFirst();
        QCOMPARE(address.scheme(), QStringLiteral("https"));
        // A failed download gives an empty array, which cannot equal these bytes, so this also
        // proves that the address works.
        QVERIFY(download(address) == bytes);
    }

    void emptyOrTooLargeFileRefused_data()
    {
        // The two sizes lie just outside what is accepted, one above the maximum of 26214400 and
        // one at zero.
        QTest::addColumn<qint64>("size");
        QTest::newRow("one byte over 25 MiB") << qint64(26214401);
        QTest::newRow("empty") << qint64(0);
    }
    void emptyOrTooLargeFileRefused()
    {
        QFETCH(qint64, size);
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), 6));
        // A small file is picked first, so the test can show that a refused choice leaves the
        // earlier one in place.
        m_fakes.fileChooser->nextOpen = PickedFile{QStringLiteral("notas.txt"), QByteArray("antes")};
        QVERIFY(awaitTask(editor->chooseEntityFile()).ok());
        // The chooser reports the size; over the limit it never reads the bytes.
        PickedFile next{QStringLiteral("grande.bin"), QByteArray(), size};
        // The bytes are empty in both rows and only the reported size differs, so the larger row
        // must be refused on the size alone.
        m_fakes.fileChooser->nextOpen = next;
        QVERIFY(awaitTask(editor->chooseEntityFile()).ok());
        QCOMPARE(editor->tabError().value_or(QString()), contactFilesSizeRefused);
        // The refusal changes neither the stored file nor the name in the header, and nothing is
        // sent.
        QCOMPARE(editor->fileActions()->picked()->name, QStringLiteral("notas.txt"));
        QCOMPARE(editor->tabPanel()->fileHeader()->fileLabel()->text(), QStringLiteral("notas.txt"));
        QVERIFY(m_fx->backend.requestsFor(QStringLiteral("Entity.File.Upload")).isEmpty());
    }

    // Two rules are checked with one upload: a description of blanks is left out of the request,
    // and a reply that does not confirm the file keeps everything the user entered.
    void blankDescriptionNotSentAndUnconfirmedUploadKeepsTheFile()
    {
        // The reply is a normal row with Erro "0", which the editor does not accept as proof that
        // the file was stored.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.File.Upload"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Erro"), QStringLiteral("0")}}});
        });
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), 6));
        m_fakes.fileChooser->nextOpen = PickedFile{QStringLiteral("README"), QByteArray("linha\n")};
        QVERIFY(awaitTask(editor->chooseEntityFile()).ok());
        EntityFileHeader *header = editor->tabPanel()->fileHeader();
        header->descriptionField()->setText(QStringLiteral("   "));
        QVERIFY(awaitTask(editor->uploadEntityFile()).ok());
        const FakeBackend::Request sent = m_fx->backend.requestsFor(QStringLiteral("Entity.File.Upload")).constLast();
        QVERIFY(!sent.job.has(QStringLiteral("Descricao")));
        // README has no extension to derive a type from, so the general binary type is sent.
        QCOMPARE(sent.field(QStringLiteral("Tipo_Ficheiro")), QStringLiteral("application/octet-stream"));
        // This is Base64 of the six bytes of "linha" and a line feed: two groups of three give
        // eight characters, with no padding.
        QCOMPARE(sent.field(QStringLiteral("Conteudo")), QStringLiteral("bGluaGEK"));
        QCOMPARE(editor->tabError().value_or(QString()),
                 QStringLiteral("O servidor não confirmou o ficheiro. Atualize antes de repetir."));
        QCOMPARE(editor->fileActions()->picked()->name, QStringLiteral("README"));
        // The blanks are dropped only from the request; the field itself still shows what was
        // typed.
        QCOMPARE(header->description(), QStringLiteral("   "));
        // With the file still picked, the button must be usable again, as the message speaks of
        // repeating the upload.
        QVERIFY(header->addButton()->isEnabled());
        QCOMPARE(header->addButton()->text(), QStringLiteral("Adicionar"));
    }

    void fileLinksOpenOnlyAsHttps_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened"); // empty: refused with the message
        // A link without a scheme is completed with https and opened.
        QTest::newRow("no scheme") << "files.example.pt/c0001/contrato.pdf" << "https://files.example.pt/c0001/contrato.pdf";
        // Plain http is refused, not rewritten to https.
        QTest::newRow("plain http") << "http://files.example.pt/a.pdf" << "";
        // The scheme is right here; the name before the @ is what makes the link refused.
        QTest::newRow("user information") << "https://ana@files.example.pt/a.pdf" << "";
        QTest::newRow("empty") << "" << "";
    }
    void fileLinksOpenOnlyAsHttps()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), 6));
        // The row holds nothing but HL, so the link alone decides whether the browser is launched.
        QVERIFY(awaitTask(editor->openEntityFile(Row{{QStringLiteral("HL"), link}})).ok());
        if (opened.isEmpty()) {
            QVERIFY(m_fakes.urlLauncher->launched.isEmpty());
            QCOMPARE(editor->tabError().value_or(QString()), contactFilesLinkRefused);
        } else {
            // Comparing the whole list also shows that the browser was launched exactly once.
            QCOMPARE(m_fakes.urlLauncher->launched, QList<QUrl>{QUrl(opened)});
            QVERIFY(!editor->tabError());
        }
    }

    void seededFileOpensItsPdf()
    {
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), 6));
        // The optional can be read directly, because showTab() returned true only after the rows
        // were present.
        const Rows files = *editor->tabRows(6);
        QVERIFY(!files.isEmpty());
        const QUrl address(files.constFirst().value(QStringLiteral("HL")));
        QCOMPARE(address.scheme(), QStringLiteral("https"));
        // PDF files begin with this signature, so an error page served at the address would fail
        // the check.
        QVERIFY(download(address).startsWith("%PDF"));
    }

    // The map address is built from the texts now in the form, saved or not. The street and number
    // are typed here and never saved, yet they appear in the panel.
    void mapFollowsTheRecordTexts()
    {
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        EntityFormFicha *ficha = editor->ficha();
        ficha->setText(QStringLiteral("Morada1"), QStringLiteral("Rua Nova"));
        ficha->setText(QStringLiteral("Numero"), QStringLiteral("12"));
        editor->selectTab(9);
        const QString address = editor->mapPanel()->addressText();
        // Morada1 and Numero are joined by a space and closed with a comma: "Rua Nova" and "12"
        // give "Rua Nova 12, ".
        QVERIFY2(address.startsWith(QStringLiteral("Rua Nova 12, ")), qPrintable(address));
        QVERIFY2(address.endsWith(QStringLiteral(", Portugal")), qPrintable(address));
        // The map itself must receive the same address as the panel displays.
        QCOMPARE(editor->mapPanel()->map()->address(), address);

        // Nothing at all: the panel says so.
        editor->selectTab(0);
        // Every field that could still contribute to the address is emptied; one left filled would
        // keep the panel from showing its message.
        for (const char *field : {"Morada1", "Numero", "Morada2", "Localidade", "Codigo_Postal", "Descricao_Postal",
                                  "Municipio", "Estado", "Pais"}) {
            ficha->setText(QString::fromLatin1(field), QString());
        }
        // The editor was moved to tab 0 above, so this is a real change of tab and the address is
        // taken from the emptied fields.
        editor->selectTab(9);
        QCOMPARE(editor->mapPanel()->addressText(), QStringLiteral("Morada não preenchida"));
        // The message is only for display: the address itself stays empty, so the text is not
        // looked up as a place.
        QCOMPARE(editor->entityMapAddress(), QString());
    }

    // When the country list cannot be read there is no name for the code, and the address ends
    // with the code as the form holds it.
    void aFailedCountryListLeavesTheCode()
    {
        // openCustomer() still succeeds with this fault, since it waits for the lookups to finish
        // loading, not for each to succeed.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.Country"),
                         [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("indisponível")); });
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        const QString country = editor->ficha()->text(QStringLiteral("Pais")).trimmed();
        // With an empty code the check below would only look for a trailing comma and space, so
        // the test insists on a value first.
        QVERIFY(!country.isEmpty());
        editor->selectTab(9);
        const QString address = editor->mapPanel()->addressText();
        QVERIFY2(address.endsWith(QStringLiteral(", ") + country), qPrintable(address));
        // The placeholder for a missing description must not end up in an address given to the
        // map.
        QVERIFY(!address.contains(QStringLiteral("Sem descrição")));
    }
};

// Supplies main() with the application object the widgets need. The class with Q_OBJECT is defined
// in this source file, so its moc output has to be included here as well.
QTEST_MAIN(TestEntityContactFiles)
#include "test_wait.h"
#include "tst_entity_contact_files.moc"
