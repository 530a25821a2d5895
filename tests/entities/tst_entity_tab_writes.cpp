// The customer editor's sub-record writes against the sample back end in-process: the field
// map of each tab's row dialog, the write actions and their confirmation, and the tab read
// again after a write. Replies are scripted only for faults.
#include "core/errors/quenzor_exception.h"
#include "entities/office/entity_form_dialog.h"
#include "entities/office/entity_kept_writes.h"
#include "entities/office/entity_tab_dialog_fields.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "office_backend_fixture.h"

#include <QTest>

#include <memory>

// Tests the writes on a customer's sub-records at two levels. The field maps, the kept-write
// changes and the kept-write sentences are called directly and compared with tables. The other
// tests open a customer in an EntityFormDialog and run its tab actions: openCustomer reads the
// record, write turns the outcome of one action into text, and reread queries the tab's rows
// through the fixture's callbacks, so a write is judged by what the back end holds afterwards.
// init builds the fixture anew before a test row and cleanup drops it.
class TestEntityTabWrites : public QObject
{
    Q_OBJECT

private:
    // Null outside init and cleanup. Qt Test runs a _data function before init, so the tables must
    // not use it.
    std::unique_ptr<DocumentEditorFixture> m_fx;

    // Gives null when the read fails or finds no row, or when the lists take longer than ten
    // seconds, so callers check the dialog before using it.
    std::unique_ptr<EntityFormDialog> openCustomer(const QString &code)
    {
        const auto read = awaitTask(m_fx->service.query(m_fx->session, QStringLiteral("Entity.Read"), code));
        if (!read.ok() || read.value->isEmpty()) {
            return nullptr;
        }
        auto dialog = std::make_unique<EntityFormDialog>(read.value->constFirst(), false, m_fx->callbacks());
        // The lists have to be in before the requests are cleared below; one still loading could
        // be recorded afterwards, among the requests a test counts.
        if (!KivoTest::waitFor([&dialog] { return !dialog->lookupsLoading(); }, 10000)) {
            return nullptr;
        }
        // Reading the customer sent requests of its own. Dropping them lets a test take the
        // recorded requests as those of its write.
        m_fx->backend.clearRequests();
        return dialog;
    }
    // Runs a write to its end: empty when it succeeded, else the operator's text.
    QString write(EntityFormDialog *dialog, int tab, const QString &operation, const Row &fields)
    {
        const auto done = awaitTask(dialog->executeTab(tab, operation, fields));
        if (done.ok()) {
            return QString();
        }
        // A refusal carries the operator's text in rawMessage. An exception of another type falls
        // through to what(), so it still shows in the failed comparison.
        if (const auto refused = done.errorAs<QuenzorException>()) {
            return refused->rawMessage;
        }
        return QString::fromStdString(done.what());
    }
    // A failed query gives no rows, just like an empty tab, so callers look for a certain row or
    // an exact count.
    Rows reread(EntityFormDialog *dialog, int tab)
    {
        // The tab number picks the middle of the action name: 5 gives Entity.Variable.Query. Tabs
        // count from 1, so index 0 is only a filler, and a number above 8 is out of range for
        // at().
        const auto rows = awaitTask(m_fx->callbacks().lookup(
            QStringLiteral("Entity.") + QStringList{"", "Contact", "Address", "BrandModel", "Related", "Variable", "File",
                                                    "Access", "Price"}.at(tab)
                + QStringLiteral(".Query"),
            dialog->entityCode()));
        return rows.value.value_or(Rows());
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { m_fx = std::make_unique<DocumentEditorFixture>(); }
    void cleanup() { m_fx.reset(); }

    // The expected text fixes the order of the fields as well as their values, and it tells a
    // field that is absent from one that is blank.
    void fieldMaps_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new contact has no Contacto") << 1 << Row{} << "Entidade=C0001|Nome=|Observacoes=|Sistema=|Data=";
        // Numero_Contacto and Nome_Contacto fill Contacto and Nome. The row's own Entidade, X,
        // loses to the code passed in, C0001.
        QTest::newRow("contact from older names")
            << 1 << Row{{"Numero_Contacto", "4"}, {"Nome_Contacto", "Rui"}, {"Entidade", "X"}}
            << "Entidade=C0001|Contacto=4|Nome=Rui|Observacoes=|Sistema=|Data=";
        QTest::newRow("new address") << 2 << Row{}
                                     << "Entidade=C0001|Morada=|Numero=|Morada2=|Localidade=|Pais=|Estado=|Municipio="
                                        "|Codigo_Postal=|Descricao_Postal=|Vendedor=|Sistema=";
        // The text before the colon is kept without its space, so "LUSA : Lusa Pro 2" gives LUSA.
        // The model is doubled into Original_Codigo_MM, which still holds the stored key once
        // Codigo_MM is edited.
        QTest::newRow("brand split at its colon")
            << 3 << Row{{"Marca", "LUSA : Lusa Pro 2"}, {"Codigo_MM", "LP2"}, {"Data", "2024-11-05"}}
            << "Entidade=C0001|Marca=LUSA|Codigo_MM=LP2|Original_Codigo_MM=LP2|Observacoes=|Data=2024-11-05";
        QTest::newRow("related keeps its key") << 4 << Row{{"Entidade_Relacionado", "C0004"}, {"Nome", "Hotel"}}
                                               << "Entidade=C0001|Relacionado=C0004|Original_Relacionado=C0004"
                                                  "|Descricao=Hotel|Observacoes=|Data=";
        QTest::newRow("new access starts at 8") << 7 << Row{}
                                                << "Entidade=C0001|User=|Nivel=8|Password=|ConfirmPassword=|Data=";
        // Unlike a new access, a stored one has no password fields, and it gains Activo, where 1
        // is turned into Sim.
        QTest::newRow("existing access says Sim")
            << 7 << Row{{"User", "ana"}, {"Nivel", "7"}, {"Activo", "1"}}
            << "Entidade=C0001|User=ana|Nivel=7|Activo=Sim|Data=";
        QTest::newRow("new price defaults") << 8 << Row{}
                                            << "Entidade=C0001|Referencia=|Descricao=|Inicio=1|Fim=99|Valor=|Desconto=0|Data=";
    }
    void fieldMaps()
    {
        QFETCH(int, tab);
        QFETCH(Row, row);
        QFETCH(QString, expected);
        QStringList got;
        for (const auto &[field, value] : EntityTabDialogFields::fields(tab, row, QStringLiteral("C0001"))) {
            got << field + QLatin1Char('=') + value;
        }
        QCOMPARE(got.join(QLatin1Char('|')), expected);
    }

    // Create and delete a variable through the editor; each shows on reading the tab again.
    void writesReachTheTab()
    {
        auto dialog = openCustomer(QStringLiteral("C0001"));
        QVERIFY(dialog);
        // The map of a new row supplies the fields besides the two filled in here, so blank ones
        // reach the write and the check on the sent body has something to catch.
        Row fields = EntityTabDialogFields::fields(5, Row(), dialog->entityCode());
        fields.insert(QStringLiteral("Variavel"), QStringLiteral("VISITA"));
        fields.insert(QStringLiteral("Valor"), QStringLiteral("Quarta"));
        QCOMPARE(write(dialog.get(), 5, QStringLiteral("Criar"), fields), QString());
        // value(0) gives a default request when none was sent, so a missing write fails in the
        // comparison below instead of reading past the end of the list.
        const FakeBackend::Request sent = m_fx->backend.requestsFor(QStringLiteral("Entity.Variable.Create")).value(0);
        QCOMPARE(sent.field(QStringLiteral("Query")), QStringLiteral("C0001"));
        QVERIFY(!sent.bodyText().contains(QStringLiteral("<Data>"))); // blank fields stay out
        Rows rows = reread(dialog.get(), 5);
        QVERIFY(std::any_of(rows.cbegin(), rows.cend(), [](const Row &row) {
            return row.value(QStringLiteral("Variavel")) == u"VISITA" && row.value(QStringLiteral("Valor")) == u"Quarta";
        }));
        // Relies on the back end listing the new variable last; the search above accepts it at any
        // position.
        const Row opened = EntityTabDialogFields::fields(5, rows.constLast(), dialog->entityCode());
        QCOMPARE(write(dialog.get(), 5, QStringLiteral("Eliminar"), opened), QString());
        // Two is the number of variables the sample customer has without the new one, so this
        // count changes with the sample data.
        QCOMPARE(reread(dialog.get(), 5).size(), 2);
    }

    // The scripted answers all report Erro 0, so Confirmado alone decides. On tabs 3, 7 and 8 it
    // must be exactly 1: "true" and a 1 between spaces are refused. Tabs 1 and 2 accept an answer
    // without the field.
    void confirmationOnTabsThreeToEight_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("confirmado");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("tab 3 wants exactly 1") << 3 << "Entity.BrandModel.Update" << "true" << false;
        QTest::newRow("tab 8 with spaces") << 8 << "Entity.Price.Update" << " 1 " << false;
        QTest::newRow("tab 7 confirmed") << 7 << "Entity.Access.Create" << "1" << true;
        QTest::newRow("tab 1 needs nothing") << 1 << "Entity.Contact.Update" << "" << true;
        QTest::newRow("tab 2 needs nothing") << 2 << "Entity.Address.Update" << "" << true;
    }
    void confirmationOnTabsThreeToEight()
    {
        QFETCH(int, tab);
        QFETCH(QString, action);
        QFETCH(QString, confirmado);
        QFETCH(bool, accepted);
        // Only the action under test is scripted; the reads that open the customer are still
        // answered by the sample back end.
        m_fx->backend.on(QStringLiteral("JQ"), action, [confirmado](const FakeBackend::Request &) {
            Row row{{QStringLiteral("Erro"), QStringLiteral("0")}};
            // A blank entry in the table leaves the field out of the answer instead of sending it
            // empty.
            if (!confirmado.isEmpty()) {
                row.insert(QStringLiteral("Confirmado"), confirmado);
            }
            return OfficeBackendFixture::rowsReply({row});
        });
        auto dialog = openCustomer(QStringLiteral("C0001"));
        QVERIFY(dialog);
        // The verb follows the end of the action name: Entity.Access.Create gives Criar,
        // Entity.Price.Update gives Alterar.
        const QString operation = action.endsWith(QStringLiteral("Create")) ? QStringLiteral("Criar") : QStringLiteral("Alterar");
        const QString failure = write(dialog.get(), tab, operation, Row{{QStringLiteral("Nome"), QStringLiteral("x")}});
        QCOMPARE(failure.isEmpty(), accepted);
        if (!accepted) {
            QVERIFY2(failure.contains(QStringLiteral("Não foi possível confirmar a operação")), qPrintable(failure));
        }
        // Holds for refused rows too: a write whose confirmation is missing must not be sent a
        // second time.
        QCOMPARE(m_fx->backend.requestsFor(action).size(), 1);
    }

    // A correction of a kept create becomes a change of the row its answer named, never of a row
    // guessed: not where the answer named none, the tab has no changes, or the correction names
    // another row (another article, another variable).
    void aCorrectionBecomesAChangeOfTheNamedRow_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Row>("corrected");
        // The key given by the answer to the create, blank when it named no row.
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("change"); // "Field=Value" the change carries; empty: no change
        QTest::newRow("address by its code") << 2 << Row{{"Numero", "30"}} << "4" << "Codigo_Morada=4";
        QTest::newRow("contact by its number") << 1 << Row{{"Nome", "Rui"}} << "7" << "Contacto=7";
        // The model itself is corrected, from LP2 to LP3. The change must look for LP2, the row
        // that was made, although the correction arrives with a blank original.
        QTest::newRow("model by the one made") << 3 << Row{{"Codigo_MM", "LP3"}, {"Original_Codigo_MM", ""}} << "LP2"
                                               << "Original_Codigo_MM=LP2";
        QTest::newRow("related by the one made") << 4 << Row{{"Relacionado", "C0004"}} << "C0004"
                                                 << "Original_Relacionado=C0004";
        QTest::newRow("price of the same article") << 8 << Row{{"Referencia", "BEB002"}, {"Valor", "1.35"}} << "BEB002"
                                                   << "Referencia=BEB002";
        // The field map of a price has no original key beside Referencia, so a change is possible
        // only while both agree: BEB002 against BEB002 gives one, BEB003 against BEB002 gives
        // none.
        QTest::newRow("price moved to another article") << 8 << Row{{"Referencia", "BEB003"}} << "BEB002" << "";
        QTest::newRow("variable moved to another one") << 5 << Row{{"Variavel", "CANAL"}} << "VISITA" << "";
        QTest::newRow("an answer naming no row") << 2 << Row{{"Numero", "30"}} << "" << "";
        QTest::newRow("a portal user is not changed") << 7 << Row{{"Nivel", "7"}} << "portal" << "";
        QTest::newRow("a file is not changed") << 6 << Row{{"Descricao", "Nota"}} << "3" << "";
    }
    void aCorrectionBecomesAChangeOfTheNamedRow()
    {
        QFETCH(int, tab);
        QFETCH(Row, corrected);
        QFETCH(QString, named);
        QFETCH(QString, change);
        const std::optional<Row> made = EntityKeptWrites::changeOf(tab, corrected, named);
        QCOMPARE(made.has_value(), !change.isEmpty());
        if (made) {
            // The text is split at the equals sign: "Codigo_Morada=4" means the field
            // Codigo_Morada must hold 4. The other fields of the change are not compared.
            QCOMPARE(made->value(change.section(QLatin1Char('='), 0, 0)), change.section(QLatin1Char('='), 1));
        }
    }

    // What the clerk is told names the record's side: a supplier's rows are the supplier's.
    void keptWriteSentencesNameTheSide_data()
    {
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("other");
        QTest::newRow("customer") << false << "cliente" << "fornecedor";
        QTest::newRow("supplier") << true << "fornecedor" << "cliente";
    }
    void keptWriteSentencesNameTheSide()
    {
        QFETCH(bool, supplier);
        QFETCH(QString, named);
        QFETCH(QString, other);
        // The sentences are sampled with different tab numbers. A new sentence that names the side
        // has to be added to this list to be checked.
        const QStringList said{EntityKeptWrites::rowKeptText(2, supplier),    EntityKeptWrites::rowAppliedText(8, supplier),
                               EntityKeptWrites::rowCorrectedText(3, supplier), EntityKeptWrites::rowWaitsText(5, supplier),
                               EntityKeptWrites::rowNotNamedText(1, supplier),
                               EntityKeptWrites::recordSentence(QStringLiteral("Entity.Create"), KeptWriteAnswer::applied,
                                                                QString(), supplier),
                               EntityKeptWrites::takenOverText(QStringLiteral("F0001"), supplier),
                               EntityKeptWrites::keptOnFormText(true, supplier)};
        for (const QString &sentence : said) {
            QVERIFY2(sentence.contains(named, Qt::CaseInsensitive), qPrintable(sentence));
            // The opposite word must be absent as well, since a sentence naming both sides would
            // pass the check above.
            QVERIFY2(!sentence.contains(other, Qt::CaseInsensitive), qPrintable(sentence));
        }
    }
};

QTEST_MAIN(TestEntityTabWrites)
#include "test_wait.h"
#include "tst_entity_tab_writes.moc"
