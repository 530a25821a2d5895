// A customer's tab rows and files after a lost reply, through the customer editor, its row
// dialogs and the workspace host on the sample back end: a row whose create got no answer,
// corrected in the still-open dialog and saved again, is one row either way; two rows that
// could each be it leave the create kept and the clerk told; a portal user's password never
// reaches the outbox file.
#include "core/client/write_outbox.h"
#include "core/errors/quenzor_exception.h"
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
#include <QTest>

#include <memory>

namespace {

// One kind of customer row: where it is written, what the clerk typed first and as corrected,
// and how the back end's table shows it.
struct CustomerRowKind
{
    int tab = 0;
    QString action;
    QString readAction;
    Row first;
    Row corrected;
    QString countSql;
    QString valueSql;
};

CustomerRowKind customerRowKind(const QString &kind)
{
    const QString where = QStringLiteral(" WHERE company = 'x' AND entity = 'C0003'");
    if (kind == u"address") {
        const Row first{{QStringLiteral("Morada"), QStringLiteral("Rua C")},     {QStringLiteral("Numero"), QStringLiteral("3")},
                        {QStringLiteral("Localidade"), QStringLiteral("Faro")}, {QStringLiteral("Pais"), QStringLiteral("PT")},
                        {QStringLiteral("Codigo_Postal"), QStringLiteral("8000-001")}};
        Row corrected = first;
        corrected.insert(QStringLiteral("Numero"), QStringLiteral("30"));
        return {2, QStringLiteral("Entity.Address.Create"), QStringLiteral("Entity.Address.Query"), first, corrected,
                QStringLiteral("SELECT COUNT(*) FROM entity_addresses") + where,
                QStringLiteral("SELECT group_concat(number) FROM entity_addresses") + where + QStringLiteral(" AND street = 'Rua C'")};
    }
    if (kind == u"contact") {
        const Row first{{QStringLiteral("Nome"), QStringLiteral("Rui Lopes")}, {QStringLiteral("Observacoes"), QStringLiteral("Compras")}};
        Row corrected = first;
        corrected.insert(QStringLiteral("Observacoes"), QStringLiteral("Compras e faturas"));
        return {1, QStringLiteral("Entity.Contact.Create"), QStringLiteral("Entity.Contact.Query"), first, corrected,
                QStringLiteral("SELECT COUNT(*) FROM entity_contacts") + where,
                QStringLiteral("SELECT group_concat(notes) FROM entity_contacts") + where + QStringLiteral(" AND name = 'Rui Lopes'")};
    }
    const Row first{{QStringLiteral("User"), QStringLiteral("portal.c3")}, {QStringLiteral("Nivel"), QStringLiteral("8")},
                    {QStringLiteral("Password"), QStringLiteral("Segredo#1")},
                    {QStringLiteral("ConfirmPassword"), QStringLiteral("Segredo#1")}};
    Row corrected = first;
    corrected.insert(QStringLiteral("Nivel"), QStringLiteral("7"));
    corrected.insert(QStringLiteral("Password"), QStringLiteral("Segredo#2"));
    corrected.insert(QStringLiteral("ConfirmPassword"), QStringLiteral("Segredo#2"));
    return {7, QStringLiteral("Entity.Access.Create"), QStringLiteral("Entity.Access.Query"), first, corrected,
            QStringLiteral("SELECT COUNT(*) FROM entity_access") + where,
            QStringLiteral("SELECT group_concat(level) FROM entity_access") + where + QStringLiteral(" AND user = 'portal.c3'")};
}

} // namespace

class TestCustomerRowsAfterALostReply : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DocumentEditorFixture> m_fx;
    std::unique_ptr<WorkspaceScreenState> m_screen;
    std::unique_ptr<WorkspaceEditorHost> m_host;
    FakePlugins m_fakes;

    QString scalar(const QString &sql) const { return m_fx->scalar(sql); }
    // Customer C0003 in its editor, writing through the workspace's host as the office does.
    std::unique_ptr<EntityFormDialog> openCustomer()
    {
        m_screen = std::make_unique<WorkspaceScreenState>(false);
        m_host = std::make_unique<WorkspaceEditorHost>(&m_fx->service, m_fx->session, m_screen.get(), nullptr);
        const auto read = awaitTask(m_fx->service.query(m_fx->session, QStringLiteral("Entity.Read"), QStringLiteral("C0003")));
        if (!read.ok() || read.value->isEmpty()) {
            return nullptr;
        }
        auto editor = std::make_unique<EntityFormDialog>(read.value->constFirst(), false,
                                                         m_host->callbacks(QStringLiteral("Entity"), Row(), false));
        if (!KivoTest::waitFor([&editor] { return !editor->lookupsLoading(); }, 10000)) {
            return nullptr;
        }
        return editor;
    }
    // The reply of the first `action` is lost, after the back end applied it or before.
    void loseFirstReply(const QString &action, bool arrived, std::function<void(const FakeBackend::Request &)> between = {})
    {
        auto writes = std::make_shared<int>(0);
        SampleBackend *sample = m_fx->sample;
        m_fx->backend.on(QStringLiteral("JQ"), action, [sample, writes, arrived, between](const FakeBackend::Request &request) {
            if (++*writes > 1) {
                return sample->handle(request);
            }
            if (arrived) {
                sample->handle(request);
            }
            if (between) {
                between(request);
            }
            FakeBackend::Reply reply;
            reply.drop = true;
            return reply;
        });
    }
    // The `nth` read of `action` fails, as a server busy for a moment.
    void failRead(const QString &action, int nth)
    {
        auto reads = std::make_shared<int>(0);
        SampleBackend *sample = m_fx->sample;
        m_fx->backend.on(QStringLiteral("JQ"), action, [sample, reads, nth](const FakeBackend::Request &request) {
            if (++*reads == nth) {
                return FakeBackend::fault(QStringLiteral("Indisponível"));
            }
            return sample->handle(request);
        });
    }
    // What the clerk reads after pressing Gravar: empty when the dialog's write went through.
    static QString pressed(JqEntityTabDialogArgs &args, const Row &values)
    {
        const auto done = awaitTask(args.onSave(values));
        if (done.ok()) {
            return QString();
        }
        const auto refused = done.errorAs<QuenzorException>();
        return refused ? refused->rawMessage : QString::fromStdString(done.what());
    }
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

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        m_fakes = FakePlugins();
        m_fakes.install();
        m_fx = std::make_unique<DocumentEditorFixture>();
    }
    void cleanup()
    {
        m_host.reset();
        m_screen.reset();
        m_fx.reset();
        WriteOutbox::clearForTesting();
    }

    void aCorrectionAfterALostCreateIsOneRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<bool>("firstReadFails");
        QTest::addColumn<QString>("stored");
        // Told instead of sent: a portal user cannot be changed, only deleted and made again.
        QTest::addColumn<bool>("toldAsSent");
        QTest::newRow("address arrived, read at once") << "address" << true << false << "3" << false;
        QTest::newRow("address arrived, first read failed") << "address" << true << true << "30" << false;
        QTest::newRow("address never arrived") << "address" << false << false << "30" << false;
        QTest::newRow("contact arrived, first read failed") << "contact" << true << true << "Compras e faturas" << false;
        QTest::newRow("contact never arrived") << "contact" << false << false << "Compras e faturas" << false;
        QTest::newRow("portal user arrived, read at once") << "access" << true << false << "8" << false;
        QTest::newRow("portal user arrived, first read failed") << "access" << true << true << "8" << true;
        QTest::newRow("portal user never arrived") << "access" << false << false << "7" << false;
    }
    void aCorrectionAfterALostCreateIsOneRow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, arrived);
        QFETCH(bool, firstReadFails);
        QFETCH(QString, stored);
        QFETCH(bool, toldAsSent);
        const CustomerRowKind row = customerRowKind(kind);
        auto editor = openCustomer();
        QVERIFY(editor);
        const int before = scalar(row.countSql).toInt();
        loseFirstReply(row.action, arrived);
        if (firstReadFails) {
            // The read just before the create answers; the one right after the lost reply fails.
            failRead(row.readAction, 2);
        }
        const Row fields = EntityTabDialogFields::fields(row.tab, Row(), editor->entityCode());
        JqEntityTabDialogArgs args = EntityTabDialogArgs::build({editor.get(), row.tab, Row(), fields, {}});
        Row typed = fields;
        for (const auto &[field, value] : row.first) {
            typed.insert(field, value);
        }
        const QString first = pressed(args, typed);
        if (!first.isEmpty()) {
            // The dialog stays open with what it said; the clerk corrects and presses again.
            QVERIFY2(first.contains(QStringLiteral("não aparece")) || first.contains(QStringLiteral("Não é possível saber")),
                     qPrintable(first));
            for (const auto &[field, value] : row.corrected) {
                typed.insert(field, value);
            }
            const QString second = pressed(args, typed);
            QCOMPARE(second.contains(QStringLiteral("tal como foi enviado primeiro")), toldAsSent);
            QVERIFY2(toldAsSent || second.isEmpty(), qPrintable(second));
        }
        QCOMPARE(scalar(row.countSql).toInt(), before + 1);
        QCOMPARE(scalar(row.valueSql), stored);
        if (!toldAsSent) {
            QVERIFY(m_host->outbox().all().isEmpty());
        }
        // The portal user's password is in neither the outbox file nor its log.
        QVERIFY(!outboxBytes().contains("Segredo#"));
    }

    // Another clerk adds the same address between the lost create and its read: either row could
    // be this one, so the create stays kept, the clerk is told, and the correction sends nothing.
    void twoRowsThatCouldBeItKeepTheCreateAndTellTheClerk()
    {
        const CustomerRowKind row = customerRowKind(QStringLiteral("address"));
        auto editor = openCustomer();
        QVERIFY(editor);
        const int before = scalar(row.countSql).toInt();
        SampleBackend *sample = m_fx->sample;
        loseFirstReply(row.action, true, [sample](const FakeBackend::Request &request) {
            FakeBackend::Request other = request;
            other.body.replace(request.comId.toUtf8(), "another-clerk");
            other.parseBody();
            sample->handle(other);
        });
        const Row fields = EntityTabDialogFields::fields(row.tab, Row(), editor->entityCode());
        JqEntityTabDialogArgs args = EntityTabDialogArgs::build({editor.get(), row.tab, Row(), fields, {}});
        Row typed = fields;
        for (const auto &[field, value] : row.first) {
            typed.insert(field, value);
        }
        QVERIFY(pressed(args, typed).contains(QStringLiteral("Não é possível saber se a morada ficou gravada")));
        for (const auto &[field, value] : row.corrected) {
            typed.insert(field, value);
        }
        const int sent = m_fx->sent(row.action) + m_fx->sent(QStringLiteral("Entity.Address.Update"));
        QVERIFY(pressed(args, typed).contains(QStringLiteral("Não é possível saber se a morada ficou gravada")));
        QCOMPARE(m_fx->sent(row.action) + m_fx->sent(QStringLiteral("Entity.Address.Update")), sent);
        QCOMPARE(scalar(row.countSql).toInt(), before + 2);
        QCOMPARE(m_host->outbox().all(row.action).size(), 1);
    }

    // A second dialog's address is a row of its own: the first one's kept create goes first, as
    // itself, and both are stored once.
    void anotherDialogsRowIsARowOfItsOwn()
    {
        const CustomerRowKind row = customerRowKind(QStringLiteral("address"));
        auto editor = openCustomer();
        QVERIFY(editor);
        const int before = scalar(row.countSql).toInt();
        loseFirstReply(row.action, false);
        const Row fields = EntityTabDialogFields::fields(row.tab, Row(), editor->entityCode());
        JqEntityTabDialogArgs first = EntityTabDialogArgs::build({editor.get(), row.tab, Row(), fields, {}});
        Row typed = fields;
        for (const auto &[field, value] : row.first) {
            typed.insert(field, value);
        }
        QVERIFY(!pressed(first, typed).isEmpty());
        JqEntityTabDialogArgs second = EntityTabDialogArgs::build({editor.get(), row.tab, Row(), fields, {}});
        typed.insert(QStringLiteral("Morada"), QStringLiteral("Rua D"));
        QCOMPARE(pressed(second, typed), QString());
        QCOMPARE(scalar(row.countSql).toInt(), before + 2);
        QVERIFY(m_host->outbox().all().isEmpty());
    }

    void aFileAddedAgainAfterALostUploadIsOneFile_data()
    {
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<bool>("firstReadFails");
        QTest::addColumn<QString>("stored");
        QTest::newRow("arrived, read at once") << true << false << "Nota";
        QTest::newRow("arrived, first read failed") << true << true << "Nota";
        QTest::newRow("never arrived") << false << false << "Nota do cliente";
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
        loseFirstReply(QStringLiteral("Entity.File.Upload"), arrived);
        if (firstReadFails) {
            failRead(QStringLiteral("Entity.File.Query"), 2);
        }
        m_fakes.fileChooser->nextOpen = PickedFile{QStringLiteral("nota.txt"), QByteArray("Entregar de manhã.")};
        QVERIFY(awaitTask(editor->chooseEntityFile()).ok());
        EntityFileHeader *header = editor->tabPanel()->fileHeader();
        header->descriptionField()->setText(QStringLiteral("Nota"));
        QVERIFY(awaitTask(editor->uploadEntityFile()).ok());
        if (editor->fileActions()->picked()) {
            // Still chosen after the lost reply: the clerk corrects the description and adds it.
            header->descriptionField()->setText(QStringLiteral("Nota do cliente"));
            QVERIFY(awaitTask(editor->uploadEntityFile()).ok());
        }
        QCOMPARE(scalar(files).toInt(), before + 1);
        QCOMPARE(scalar(QStringLiteral("SELECT group_concat(name) FROM entity_files WHERE company = 'x' AND entity = 'C0003' "
                                       "AND file_name = 'nota.txt'")),
                 stored);
    }
};

QTEST_MAIN(TestCustomerRowsAfterALostReply)
#include "test_wait.h"
#include "tst_customer_rows_after_a_lost_reply.moc"
