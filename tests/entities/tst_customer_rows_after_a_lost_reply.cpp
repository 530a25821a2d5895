// A customer's tab rows and files after a lost reply, through the customer editor, its row
// dialogs and the workspace host on the sample back end: a create with no answer is kept and
// goes again as first sent, under its id; a correction made meanwhile goes after that answer as
// a change of the row it names, so every tab ends with one row holding the correction; while
// the create has no answer the correction waits; an answer that names no row is not guessed
// onto one; a portal user's password never reaches the outbox file.
#include "core/client/write_outbox.h"
#include "core/errors/quenzor_exception.h"
#include "entities/entity_form_tabs.h"
#include "entities/office/entity_file_actions.h"
#include "entities/office/entity_file_header.h"
#include "entities/office/entity_form_dialog.h"
#include "entities/office/entity_form_tab_panel.h"
#include "entities/office/entity_tab_dialog_args.h"
#include "entities/office/entity_tab_dialog_fields.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_screen_state.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "fake_plugins.h"

#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// One kind of customer row: where it is written, what the clerk typed first and as corrected,
// and how the back end's table shows it.
struct CustomerRowKind
{
    // The tab's number in the customer editor. It picks the dialog's fields and, through
    // EntityFormTabs, the name of the tab's read.
    int tab = 0;
    QString action;
    Row first;
    Row corrected;
    // Counts every row of this kind the customer has, including those there before the test, so
    // tests compare it with a count taken first.
    QString countSql;
    // Joins the watched column of all matching rows into one text, so a row stored twice shows as
    // two values instead of passing as one.
    QString valueSql;
};

// Builds a row from UTF-8 literals, so a table of test values can be written with plain quotes.
Row rowOf(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    Row out;
    for (const auto &[field, value] : pairs) {
        out.insert(QString::fromUtf8(field), QString::fromUtf8(value));
    }
    return out;
}

// Picks the row by its name in the test data. A name that matches none of the branches falls
// through to the portal user at the end, so a misspelt kind tests that row rather than failing.
CustomerRowKind customerRowKind(const QString &kind)
{
    const QString where = QStringLiteral(" WHERE company = 'x' AND entity = 'C0003'");
    // Shared by every kind. The column is put into the SQL as it stands, so it may be an
    // expression, such as street and number joined by a space.
    const auto made = [&where](int tab, const char *action, Row first, Row corrected, const char *table,
                               const char *column) {
        // One FROM and WHERE for both queries, so the count and the value look at the same rows of
        // customer C0003.
        const QString from = QStringLiteral(" FROM ") + QString::fromUtf8(table) + where;
        return CustomerRowKind{tab, QString::fromUtf8(action), std::move(first), std::move(corrected),
                               QStringLiteral("SELECT COUNT(*)") + from,
                               QStringLiteral("SELECT group_concat(") + QString::fromUtf8(column) + QLatin1Char(')') + from};
    };
    // The town is what tells this address from the customer's others: the value query filters on
    // Faro, and one test looks for it in the tab.
    const Row address = rowOf({{"Morada", "Rua C"}, {"Numero", "3"}, {"Localidade", "Faro"}, {"Pais", "PT"},
                               {"Codigo_Postal", "8000-001"}});
    if (kind == u"address") {
        Row corrected = address;
        // From number 3 to 30, so the stored text must go from "Rua C 3" to "Rua C 30".
        corrected.insert(QStringLiteral("Numero"), QStringLiteral("30"));
        CustomerRowKind out = made(2, "Entity.Address.Create", address, corrected, "entity_addresses", "street || ' ' || number");
        // Appended after the WHERE, and only to the value query: the customer's other addresses
        // stay out of the joined text but are still counted.
        out.valueSql += QStringLiteral(" AND locality = 'Faro'");
        return out;
    }
    // The street already ends in its number while the number field also holds 3. The correction
    // touches only the postal code, so the row has to be found again by something other than a
    // tidy street and number.
    if (kind == u"address with its number in the street") {
        Row first = address;
        first.insert(QStringLiteral("Morada"), QStringLiteral("Rua C 3"));
        Row corrected = first;
        corrected.insert(QStringLiteral("Codigo_Postal"), QStringLiteral("8000-002"));
        CustomerRowKind out = made(2, "Entity.Address.Create", first, corrected, "entity_addresses", "postal_code");
        out.valueSql += QStringLiteral(" AND locality = 'Faro'");
        return out;
    }
    if (kind == u"contact") {
        const Row first = rowOf({{"Nome", "Rui Lopes"}, {"Observacoes", "Compras"}});
        Row corrected = first;
        corrected.insert(QStringLiteral("Observacoes"), QStringLiteral("Compras e faturas"));
        return made(1, "Entity.Contact.Create", first, corrected, "entity_contacts", "notes");
    }
    if (kind == u"brand and model") {
        const Row first = rowOf({{"Marca", "LUSA"}, {"Codigo_MM", "LP2"}});
        Row corrected = first;
        corrected.insert(QStringLiteral("Codigo_MM"), QStringLiteral("LP3"));
        return made(3, "Entity.BrandModel.Create", first, corrected, "entity_brand_models", "model");
    }
    if (kind == u"related") {
        const Row first = rowOf({{"Relacionado", "C0004"}, {"Observacoes", "Hotel"}});
        Row corrected = first;
        corrected.insert(QStringLiteral("Observacoes"), QStringLiteral("Fatura mensal"));
        return made(4, "Entity.Related.Create", first, corrected, "entity_related", "notes");
    }
    if (kind == u"variable") {
        const Row first = rowOf({{"Variavel", "VISITA"}, {"Valor", "Terca"}});
        Row corrected = first;
        corrected.insert(QStringLiteral("Valor"), QStringLiteral("Quarta"));
        return made(5, "Entity.Variable.Create", first, corrected, "entity_variables", "value");
    }
    if (kind == u"special price") {
        const Row first = rowOf({{"Referencia", "BEB002"}, {"Valor", "1.40"}});
        Row corrected = first;
        corrected.insert(QStringLiteral("Valor"), QStringLiteral("1.35"));
        return made(8, "Entity.Price.Create", first, corrected, "entity_prices", "price");
    }
    // The portal user, whose correction changes both level and password. The two passwords start
    // alike, so one search of the outbox bytes finds either of them.
    const Row first = rowOf({{"User", "portal.c3"}, {"Nivel", "8"}, {"Password", "Segredo#1"}, {"ConfirmPassword", "Segredo#1"}});
    Row corrected = first;
    corrected.insert(QStringLiteral("Nivel"), QStringLiteral("7"));
    corrected.insert(QStringLiteral("Password"), QStringLiteral("Segredo#2"));
    corrected.insert(QStringLiteral("ConfirmPassword"), QStringLiteral("Segredo#2"));
    return made(7, "Entity.Access.Create", first, corrected, "entity_access", "level");
}

} // namespace

// Each test opens the editor, makes the back end lose replies, then presses Gravar through the
// dialog's own save callback and compares the stored rows, the requests sent and the outbox.
// Fixture, screen and host are new for each test; the outbox is emptied after it.
class TestCustomerRowsAfterALostReply : public QObject
{
    Q_OBJECT

private:
    // Declared in the order they depend on each other: the host holds raw pointers to the
    // fixture's service and to the screen, so it has to go first and the fixture last.
    std::unique_ptr<DocumentEditorFixture> m_fx;
    std::unique_ptr<WorkspaceScreenState> m_screen;
    std::unique_ptr<WorkspaceEditorHost> m_host;
    FakePlugins m_fakes;

    QString scalar(const QString &sql) const { return m_fx->scalar(sql); }
    // Customer C0003 in its editor, writing through the workspace's host as the office does.
    std::unique_ptr<EntityFormDialog> openCustomer()
    {
        // The screen comes before the host, which is given a plain pointer to it. Both stay in the
        // members because the editor writes through the host's callbacks after this returns.
        m_screen = std::make_unique<WorkspaceScreenState>(false);
        m_host = std::make_unique<WorkspaceEditorHost>(&m_fx->service, m_fx->session, m_screen.get(), nullptr);
        const auto read = awaitTask(m_fx->service.query(m_fx->session, QStringLiteral("Entity.Read"), QStringLiteral("C0003")));
        // Returns null instead of using QVERIFY, which can only leave a void function. The calling
        // test checks the pointer.
        if (!read.ok() || read.value->isEmpty()) {
            return nullptr;
        }
        auto editor = std::make_unique<EntityFormDialog>(read.value->constFirst(), false,
                                                         m_host->callbacks(QStringLiteral("Entity"), Row(), false));
        // The editor loads its lookups by itself after it is built; tests start only when that is
        // done, or give up after ten seconds.
        if (!KivoTest::waitFor([&editor] { return !editor->lookupsLoading(); }, 10000)) {
            return nullptr;
        }
        return editor;
    }
    // The replies of the first `lost` sends of `action` are lost, after the back end applied the
    // first one or before; later sends are answered (a repeated id from the back end's store).
    void loseReplies(const QString &action, bool arrived, int lost = 1)
    {
        // The count is shared with the handler, which lives on in the back end after this call
        // returns.
        auto writes = std::make_shared<int>(0);
        SampleBackend *sample = m_fx->sample;
        m_fx->backend.on(QStringLiteral("JQ"), action, [sample, writes, arrived, lost](const FakeBackend::Request &request) {
            // With two lost, sends 1 and 2 go unanswered and send 3 is the first to get a reply.
            if (++*writes > lost) {
                return sample->handle(request);
            }
            // Handled but its reply thrown away, the row is stored and the client cannot know.
            // When it did not arrive, the back end never sees the request; the client gets the
            // same silence in both cases.
            if (arrived) {
                sample->handle(request);
            }
            FakeBackend::Reply reply;
            reply.drop = true;
            return reply;
        });
    }
    // Every read of `action` fails, as a server busy for a while.
    void failReads(const QString &action)
    {
        // This is an answer carrying an error, unlike a dropped reply, and it stays in place for
        // the rest of the test.
        m_fx->backend.on(QStringLiteral("JQ"), action,
                         [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("Indisponível")); });
    }
    // What the clerk reads after pressing Gravar: empty when the dialog's write went through.
    static QString pressed(JqEntityTabDialogArgs &args, const Row &values)
    {
        // Runs the same callback the dialog runs on Gravar, without showing the dialog, and waits
        // for it to finish.
        const auto done = awaitTask(args.onSave(values));
        if (done.ok()) {
            return QString();
        }
        // The application's own error carries the words shown to the clerk, which the tests match;
        // another error gives its plain text.
        const auto refused = done.errorAs<QuenzorException>();
        return refused ? refused->rawMessage : QString::fromStdString(done.what());
    }
    // Typed values replace those of the same name, and fields the clerk did not touch keep what
    // the dialog filled in.
    static Row typedOver(Row fields, const Row &typed)
    {
        for (const auto &[field, value] : typed) {
            fields.insert(field, value);
        }
        return fields;
    }
    // Reads raw bytes rather than rows, so text left behind by a write already deleted can still
    // be found. SQLite may hold the latest commits in the -wal file beside the database, so both
    // are read; one that is not there adds nothing.
    QByteArray outboxBytes() const
    {
        QByteArray bytes;
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile file(WriteOutbox::filePath() + suffix);
            if (file.open(QIODevice::ReadOnly)) {
                bytes += file.readAll();
            }
        }
        return bytes;
    }
    // The distinct ids among all sends of an action. A size of 1 means that every repeat went
    // under the id of the first send, which is how the back end recognises it.
    QSet<QString> comIdsOf(const QString &action) const
    {
        QSet<QString> ids;
        for (const FakeBackend::Request &request : m_fx->backend.requestsFor(action)) {
            ids.insert(request.comId);
        }
        return ids;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // The fakes are made anew before being installed, so a file chosen in one test is not offered
    // in the next, and they are in place before the fixture starts.
    void init()
    {
        m_fakes = FakePlugins();
        m_fakes.install();
        m_fx = std::make_unique<DocumentEditorFixture>();
    }
    // Taken down from the user to the used: host, screen, then fixture. The outbox is reached by a
    // static path and not through the fixture, so it is cleared apart, last, or a write kept by a
    // failed test would meet the next one.
    void cleanup()
    {
        m_host.reset();
        m_screen.reset();
        m_fx.reset();
        WriteOutbox::clearForTesting();
    }

    // For one kind, the expected end is the same whether the create arrived or not and whether the
    // tab can be read or not: neither may change what the clerk ends up with.
    void aCorrectionAfterALostCreateIsOneRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<bool>("readsFail");
        // What the value query must give after the second press.
        QTest::addColumn<QString>("stored");
        // Told instead of sent: a portal user cannot be changed, only deleted and made again.
        QTest::addColumn<bool>("toldAsSent");
        // Traced: the first press stores "Rua C 3" and its reply is dropped; the second sends the
        // create again under its id, learns which row it made, and changes the number to 30.
        QTest::newRow("address arrived") << "address" << true << false << "Rua C 30" << false;
        QTest::newRow("address arrived, its tab unreadable") << "address" << true << true << "Rua C 30" << false;
        QTest::newRow("address never arrived") << "address" << false << false << "Rua C 30" << false;
        QTest::newRow("address typed with its number in the street")
            << "address with its number in the street" << true << false << "8000-002" << false;
        QTest::newRow("contact arrived") << "contact" << true << false << "Compras e faturas" << false;
        QTest::newRow("contact never arrived, its tab unreadable") << "contact" << false << true << "Compras e faturas" << false;
        QTest::newRow("brand and model arrived") << "brand and model" << true << false << "LP3" << false;
        QTest::newRow("brand and model never arrived") << "brand and model" << false << false << "LP3" << false;
        QTest::newRow("related arrived") << "related" << true << false << "Fatura mensal" << false;
        QTest::newRow("variable arrived") << "variable" << true << false << "Quarta" << false;
        QTest::newRow("variable never arrived") << "variable" << false << false << "Quarta" << false;
        QTest::newRow("special price arrived") << "special price" << true << false << "1.35" << false;
        QTest::newRow("special price never arrived") << "special price" << false << false << "1.35" << false;
        // The level stays 8 although the clerk corrected it to 7, because the create goes again as
        // first typed and no change follows it.
        QTest::newRow("portal user arrived") << "access" << true << false << "8" << true;
        QTest::newRow("portal user never arrived, its tab unreadable") << "access" << false << true << "8" << true;
    }
    void aCorrectionAfterALostCreateIsOneRow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, arrived);
        QFETCH(bool, readsFail);
        QFETCH(QString, stored);
        QFETCH(bool, toldAsSent);
        const CustomerRowKind row = customerRowKind(kind);
        auto editor = openCustomer();
        QVERIFY(editor);
        // Taken before anything is sent, since the customer may already have rows of this kind.
        const int before = scalar(row.countSql).toInt();
        // Set after the editor is open, so just the create under test is affected.
        loseReplies(row.action, arrived);
        if (readsFail) {
            // Reads decide nothing: a tab that cannot be read changes no outcome.
            failReads(QStringLiteral("Entity.") + EntityFormTabs::tab(row.tab).section + QStringLiteral(".Query"));
        }
        // An empty row asks for the fields of a new one, filled in for this customer.
        const Row fields = EntityTabDialogFields::fields(row.tab, Row(), editor->entityCode());
        // One set of arguments serves both presses, as one open dialog does. That is what ties the
        // correction to the kept create; a second set would count as another row.
        JqEntityTabDialogArgs args = EntityTabDialogArgs::build({editor.get(), row.tab, Row(), fields, {}});
        Row typed = typedOver(fields, row.first);
        const QString first = pressed(args, typed);
        // The dialog stays open with what it said; the clerk corrects and presses again.
        QVERIFY2(first.contains(QStringLiteral("pode já ter ficado gravado")), qPrintable(first));
        // The message may say the row could be stored already, but must not claim that it does not
        // appear in the tab.
        QVERIFY2(!first.contains(QStringLiteral("não aparece")), qPrintable(first));
        typed = typedOver(typed, row.corrected);
        const QString second = pressed(args, typed);
        // Checked both ways: the portal user must get this notice, and no other kind may.
        QCOMPARE(second.contains(QStringLiteral("tal como foi enviado primeiro")), toldAsSent);
        QVERIFY2(toldAsSent || second.isEmpty(), qPrintable(second));
        // Exactly one more: two would mean the repeated create made a second row, none that it was
        // lost.
        QCOMPARE(scalar(row.countSql).toInt(), before + 1);
        QCOMPARE(scalar(row.valueSql), stored);
        // The kept create went again under the one id it was first sent with.
        QCOMPARE(comIdsOf(row.action).size(), 1);
        // The create and its correction are both settled, so nothing is left to be sent later.
        QVERIFY(m_host->outbox().all().isEmpty());
        // The portal user's password is in neither the outbox file nor its log.
        QVERIFY(!outboxBytes().contains("Segredo#"));
    }

    // While the kept create has no answer the correction waits, and the next press is that same
    // create again, then the correction.
    void aCorrectionWaitsForTheKeptCreatesAnswer()
    {
        const CustomerRowKind row = customerRowKind(QStringLiteral("special price"));
        auto editor = openCustomer();
        QVERIFY(editor);
        const int before = scalar(row.countSql).toInt();
        // The first two creates never reach the back end, so the third press is the first that can
        // be answered.
        loseReplies(row.action, false, 2);
        const Row fields = EntityTabDialogFields::fields(row.tab, Row(), editor->entityCode());
        JqEntityTabDialogArgs args = EntityTabDialogArgs::build({editor.get(), row.tab, Row(), fields, {}});
        Row typed = typedOver(fields, row.first);
        QVERIFY(!pressed(args, typed).isEmpty());
        typed = typedOver(typed, row.corrected);
        const QString waiting = pressed(args, typed);
        QVERIFY2(waiting.contains(QStringLiteral("a correção espera por essa resposta")), qPrintable(waiting));
        // A change has to name its row, and no answer has named one yet.
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Price.Update")), 0);
        // The second press sent the kept create again rather than keeping another beside it.
        QCOMPARE(m_host->outbox().all(row.action).size(), 1);
        // Pressed with the same values: the create goes a third time and stores 1.40, then the
        // waiting correction makes it 1.35.
        QCOMPARE(pressed(args, typed), QString());
        QCOMPARE(scalar(row.countSql).toInt(), before + 1);
        QCOMPARE(scalar(row.valueSql), QStringLiteral("1.35"));
        // One create for each press, all under one id.
        QCOMPARE(m_fx->sent(row.action), 3);
        QCOMPARE(comIdsOf(row.action).size(), 1);
    }

    // An answer that names no row: the correction is not put on a row by guess; the clerk is
    // told and the tab shows the rows stored.
    void anAnswerNamingNoRowIsNotGuessed()
    {
        const CustomerRowKind row = customerRowKind(QStringLiteral("address"));
        auto editor = openCustomer();
        QVERIFY(editor);
        const int before = scalar(row.countSql).toInt();
        auto writes = std::make_shared<int>(0);
        SampleBackend *sample = m_fx->sample;
        // Each create is applied. The first reply is dropped and later ones come back without the
        // address code, so the client learns that the row exists but not which one it is.
        m_fx->backend.on(QStringLiteral("JQ"), row.action, [sample, writes](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            if (++*writes == 1) {
                reply.drop = true;
            } else {
                // Removes the whole element, not just its text, so the rest of the reply reads as
                // usual.
                static const QRegularExpression named(QStringLiteral("<Codigo_Morada>[^<]*</Codigo_Morada>"));
                reply.body = QString::fromUtf8(reply.body).remove(named).toUtf8();
            }
            return reply;
        });
        // The tab is read once before the address exists. Finding Faro in it at the end therefore
        // proves it was read again.
        editor->selectTab(row.tab);
        QTRY_VERIFY(editor->tabRows(row.tab).has_value());
        const Row fields = EntityTabDialogFields::fields(row.tab, Row(), editor->entityCode());
        JqEntityTabDialogArgs args = EntityTabDialogArgs::build({editor.get(), row.tab, Row(), fields, {}});
        Row typed = typedOver(fields, row.first);
        QVERIFY(!pressed(args, typed).isEmpty());
        typed = typedOver(typed, row.corrected);
        const QString told = pressed(args, typed);
        QVERIFY2(told.contains(QStringLiteral("o servidor não disse qual é: a correção não foi enviada")), qPrintable(told));
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Address.Update")), 0);
        QCOMPARE(scalar(row.countSql).toInt(), before + 1);
        // Still number 3, as first sent: the correction to 30 was told to the clerk, not applied.
        QCOMPARE(scalar(row.valueSql), QStringLiteral("Rua C 3"));
        // The tab is read again and shows the address as stored.
        QTRY_VERIFY(editor->tabRows(row.tab).has_value()
                    && std::any_of(editor->tabRows(row.tab)->cbegin(), editor->tabRows(row.tab)->cend(),
                                   [](const Row &shown) { return shown.value(QStringLiteral("Localidade")) == u"Faro"; }));
        // The create did get its answer, so it is settled even though the correction was not sent.
        QVERIFY(m_host->outbox().all().isEmpty());
    }

    // Editing an address's number leaves its street as stored, however many times.
    void anAddressNumberEditedLeavesItsStreet_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("once") << QStringList{QStringLiteral("301")};
        // Each round starts from what the last one stored, so a number slipping into the street
        // would pile up and show here.
        QTest::newRow("three times") << QStringList{QStringLiteral("301"), QStringLiteral("302"), QStringLiteral("303")};
    }
    void anAddressNumberEditedLeavesItsStreet()
    {
        QFETCH(QStringList, numbers);
        // Built here because openCustomer opens C0003, and this test needs an address customer
        // C0001 already has.
        m_screen = std::make_unique<WorkspaceScreenState>(false);
        m_host = std::make_unique<WorkspaceEditorHost>(&m_fx->service, m_fx->session, m_screen.get(), nullptr);
        const auto read = awaitTask(m_fx->service.query(m_fx->session, QStringLiteral("Entity.Read"), QStringLiteral("C0001")));
        QVERIFY(read.ok() && !read.value->isEmpty());
        EntityFormDialog editor(read.value->constFirst(), false, m_host->callbacks(QStringLiteral("Entity"), Row(), false));
        QTRY_VERIFY_WITH_TIMEOUT(!editor.lookupsLoading(), 10000);
        // The bar marks where the street ends, so a number moved into the street cannot look like
        // the right pair.
        const QString stored = QStringLiteral("SELECT street || ' | ' || number FROM entity_addresses WHERE company = 'x' "
                                              "AND entity = 'C0001' AND code = 2");
        QCOMPARE(scalar(stored), QStringLiteral("Rua de Cedofeita | 300"));
        for (const QString &number : numbers) {
            // Read afresh each round, so the dialog opens on the row as the last save left it, as
            // it does for the clerk.
            const auto rows = awaitTask(m_fx->service.query(m_fx->session, QStringLiteral("Entity.Address.Query"),
                                                            QStringLiteral("C0001")));
            QVERIFY(rows.ok());
            const auto opened = std::find_if(rows.value->cbegin(), rows.value->cend(), [](const Row &row) {
                return row.value(QStringLiteral("Codigo_Morada")) == u"2";
            });
            QVERIFY(opened != rows.value->cend());
            const Row fields = EntityTabDialogFields::fields(2, *opened, editor.entityCode());
            // The street must reach the dialog without the number, or saving it unchanged would
            // write the number into the street.
            QCOMPARE(fields.value(QStringLiteral("Morada")), QStringLiteral("Rua de Cedofeita"));
            JqEntityTabDialogArgs args = EntityTabDialogArgs::build({&editor, 2, *opened, fields, {}});
            Row typed = fields;
            typed.insert(QStringLiteral("Numero"), number);
            QCOMPARE(pressed(args, typed), QString());
            QCOMPARE(scalar(stored), QStringLiteral("Rua de Cedofeita | ") + number);
        }
    }

    // A second dialog's address is a row of its own: the first one's kept create goes first, as
    // itself, and both are stored once.
    void anotherDialogsRowIsARowOfItsOwn()
    {
        const CustomerRowKind row = customerRowKind(QStringLiteral("address"));
        auto editor = openCustomer();
        QVERIFY(editor);
        const int before = scalar(row.countSql).toInt();
        // The first address is not stored by its own press, so both rows can only come from the
        // second dialog's.
        loseReplies(row.action, false);
        const Row fields = EntityTabDialogFields::fields(row.tab, Row(), editor->entityCode());
        JqEntityTabDialogArgs first = EntityTabDialogArgs::build({editor.get(), row.tab, Row(), fields, {}});
        Row typed = fields;
        for (const auto &[field, value] : row.first) {
            typed.insert(field, value);
        }
        QVERIFY(!pressed(first, typed).isEmpty());
        // New arguments built from the same fields stand for a second dialog. Its values must not
        // be taken as a correction of the first one's kept create.
        JqEntityTabDialogArgs second = EntityTabDialogArgs::build({editor.get(), row.tab, Row(), fields, {}});
        typed.insert(QStringLiteral("Morada"), QStringLiteral("Rua D"));
        // This one press sends the kept "Rua C" again and then creates "Rua D"; an empty text
        // means both went through.
        QCOMPARE(pressed(second, typed), QString());
        QCOMPARE(scalar(row.countSql).toInt(), before + 2);
        QVERIFY(m_host->outbox().all().isEmpty());
    }

    void aFileAddedAgainAfterALostUploadIsOneFile_data()
    {
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<bool>("firstReadFails");
        QTest::addColumn<QString>("stored");
        // The kept upload goes again as first sent; a file is not changed in place.
        QTest::newRow("arrived") << true << false << "Nota";
        QTest::newRow("arrived, its tab unreadable") << true << true << "Nota";
        QTest::newRow("never arrived") << false << false << "Nota";
    }
    void aFileAddedAgainAfterALostUploadIsOneFile()
    {
        QFETCH(bool, arrived);
        QFETCH(bool, firstReadFails);
        QFETCH(QString, stored);
        auto editor = openCustomer();
        QVERIFY(editor);
        const QString files = QStringLiteral("SELECT COUNT(*) FROM entity_files WHERE company = 'x' AND entity = 'C0003'");
        const int before = scalar(files).toInt();
        loseReplies(QStringLiteral("Entity.File.Upload"), arrived);
        if (firstReadFails) {
            failReads(QStringLiteral("Entity.File.Query"));
        }
        // The fake chooser hands this file to the next open request, in place of the system's
        // dialog.
        m_fakes.fileChooser->nextOpen = PickedFile{QStringLiteral("nota.txt"), QByteArray("Entregar de manhã.")};
        QVERIFY(awaitTask(editor->chooseEntityFile()).ok());
        EntityFileHeader *header = editor->tabPanel()->fileHeader();
        header->descriptionField()->setText(QStringLiteral("Nota"));
        // The task ends well even though the reply was lost, unlike a row dialog's save, so the
        // outcome is read from whether the file is still picked.
        QVERIFY(awaitTask(editor->uploadEntityFile()).ok());
        // If the editor has already let go of the file there is nothing to add again, and the
        // checks below hold for both paths.
        if (editor->fileActions()->picked()) {
            // Still chosen after the lost reply: the clerk corrects the description and adds it.
            header->descriptionField()->setText(QStringLiteral("Nota do cliente"));
            QVERIFY(awaitTask(editor->uploadEntityFile()).ok());
        }
        QCOMPARE(scalar(files).toInt(), before + 1);
        // A second copy would put both descriptions in the joined text. "Nota" alone shows one
        // file, with the description it was first sent with.
        QCOMPARE(scalar(QStringLiteral("SELECT group_concat(name) FROM entity_files WHERE company = 'x' AND entity = 'C0003' "
                                       "AND file_name = 'nota.txt'")),
                 stored);
    }
};

QTEST_MAIN(TestCustomerRowsAfterALostReply)
#include "test_wait.h"
#include "tst_customer_rows_after_a_lost_reply.moc"
