// Each write of the service desk, its reply lost after the sample back end applied it: the form
// says so and stays open, the second press sends the same request id, and the back end holds
// one record, not two.
#include "outbox_test_support.h"
#include "core/client/quenzor_service.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_contract_dialog.h"

#include "fake_backend.h"
#include "fake_plugins.h"
#include "sample_backend.h"
#include "sample_office_window.h"
#include "sample_sign_in.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {
// Reads the contracts afresh from the Qt resources each time a form is opened. A file that cannot
// be opened and one that cannot be parsed both come back as an empty set, so either failure shows
// only later, when the form for an operation lacks what its test looks for.
KivoContracts lostReplyContracts()
{
    // The ":/" prefix is a Qt resource path: the JSON has to be linked into the test program, and
    // the working directory plays no part.
    QFile file(QStringLiteral(":/assets/kivo-contracts.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return readKivoContracts(file.readAll()).value_or(KivoContracts());
}

// The desk a test works at: the sample office window it inherits from supplies the window,
// navigator, session, service and fake back end, and the helpers here open forms, lose replies and
// look into the back end's database. Each test builds its own, so a handler put on the back end by
// one test goes no further than that test's desk.
struct LostReplyDesk : SampleOfficeWindow
{
    LostReplyDesk()
    {
        // The navigator needs a current page before the first form: open() hands that page to the
        // dialog as its context. A blank widget is enough, since the tests look only at the
        // dialog.
        navigator->resetTo(new QWidget);
        window->show();
    }

    // Starts the form as the program would, in a task of the navigator, and returns as soon as the
    // dialog can be found, while the task itself still waits for the dialog to end. Gives null
    // when no dialog appears in time, which is why callers check the pointer first. An earlier
    // dialog must be gone before the next call, or the search by name could return the old one.
    KivoContractDialog *open(const QString &operation, const Row &values)
    {
        KivoContractDialogArgs args;
        args.service = service.get();
        args.session = session;
        args.operation = operation;
        args.title = operation;
        args.contract = lostReplyContracts().value(operation);
        args.values = values;
        // The repair's two ids travel with the values but are not shown to the clerk, who can
        // therefore neither see nor change which record a write belongs to.
        args.hidden = {QStringLiteral("Reparacao"), QStringLiteral("KIVO")};
        // The lambda captures nothing on purpose of lifetime: it is a temporary that dies at the
        // end of this statement, while the coroutine goes on. The context and the arguments come
        // in as parameters, which are kept in the coroutine's own frame. Captures would dangle
        // after the first suspension.
        TaskRunner::run(navigator, [](QWidget *context, KivoContractDialogArgs a) -> QCoro::Task<void> {
            co_await KivoContractDialog::open(context, std::move(a));
        }(navigator->currentPage(), std::move(args)));
        // The form opens once what an earlier run kept has been read.
        KivoContractDialog *dialog = nullptr;
        const QString name = QStringLiteral("kivoContractDialog");
        // QTRY_VERIFY leaves its function with a bare return on failure, which does not compile in
        // a function returning a pointer, hence the void lambda around it. The inner parentheses
        // make the assignment itself the condition: each poll stores what it found, and after a
        // timeout the pointer is null.
        [&] { QTRY_VERIFY((dialog = window->findChild<KivoContractDialog *>(name))); }();
        return dialog;
    }

    // Runs a counting statement directly on the sample back end's database, past the form and the
    // service, so it tells what was applied and not what the form believes. A statement that fails
    // or gives no row yields -1, so a mistyped query cannot pass for "no record" where a test
    // expects 0.
    int count(const QString &sql)
    {
        QSqlQuery query(backend.useSampleBackend().database());
        return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
    }

    // The reply of the next `operation` is lost once the back end applied it (a form's look-ups
    // may still be on their way).
    void loseNextReplyOf(const QString &operation)
    {
        // The handler is a const lambda that has to remember whether it has fired, so the flag
        // lives behind a shared pointer: it can be changed from inside, and copies of the handler
        // share the same one.
        SampleBackend *sample = &backend.useSampleBackend();
        auto armed = std::make_shared<bool>(true);
        const auto loseOnce = [sample, armed, operation](const FakeBackend::Request &request) {
            // The sample back end handles the request before anything is dropped. This order is
            // the whole point: the write is in the database, and only the news of it fails to
            // arrive. Dropping first would test a request that was never applied.
            FakeBackend::Reply reply = sample->handle(request);
            // Only the first request of the named operation loses its reply. Look-ups, reads and
            // follow-up operations that pass here are answered, and so is the second press of the
            // same operation, because the flag is down by then.
            if (*armed && request.field(QStringLiteral("Operation")) == operation) {
                reply.drop = true;
                *armed = false;
            }
            return reply;
        };
        // The handler stays in place after it has fired and from then on merely passes requests to
        // the sample back end.
        backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), loseOnce);
    }

    // Until every look-up list the form holds has come.
    static void waitForLookups(KivoContractDialog *dialog)
    {
        // Forms differ in the lists they hold, so a name the form does not have is skipped instead
        // of failing. A look-up list under another name has to be added here to be waited for. A
        // timeout leaves only this helper: the failure is recorded, but the calling test runs on
        // to its next check.
        for (const char *name : {"kivoField_Entidade", "kivoField_Variavel", "kivoField_Estado",
                                 "kivoField_Tipo_Documento", "kivoField_Serie_Documento"}) {
            if (auto *list = dialog->findChild<QComboBox *>(QLatin1String(name))) {
                QTRY_VERIFY(list->count() > 0);
            }
        }
    }

    // Gathers the request ids of one operation in the order the back end's record gives them. The
    // tests read positions from it: at(0) is the send whose reply was lost, at(1) the retry, and
    // at(2), where there is one, a new action. Sends whose reply was dropped are in the list too,
    // as they did reach the back end.
    QStringList comIds(const QString &operation) const
    {
        QStringList out;
        for (const FakeBackend::Request &request : backend.requestsFor(QStringLiteral("KIVO"))) {
            if (request.field(QStringLiteral("Operation")) == operation) {
                out.append(request.comId);
            }
        }
        return out;
    }
};

// Replaces what an input of the form holds with `text`, typed.
void lostReplyType(QWidget *input, const QString &text)
{
    // A combo box that cannot be edited takes no free text, so it is handled first and left early;
    // an editable one falls through to the typing below.
    if (auto *list = qobject_cast<QComboBox *>(input); list && !list->isEditable()) {
        // A list is chosen from, by the code its entry stands for.
        const int index = list->findData(text);
        // On a code the list does not hold, this returns from the helper only, with the failure
        // recorded. The list must have been filled before, so tests that choose from one wait for
        // the look-ups first.
        QVERIFY2(index >= 0, qPrintable(text));
        list->setCurrentIndex(index);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user. It is emitted by hand so that a form listening for it takes this as the
        // clerk's own choice.
        Q_EMIT list->activated(index);
        return;
    }
    // The input is emptied first because typed keys are added to what is there: a quantity holding
    // "1" would otherwise become "13" or "31" instead of "3".
    if (auto *line = qobject_cast<QLineEdit *>(input)) {
        line->clear();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(input)) {
        plain->clear();
    }
    // Key by key, the input reports edits as it does for a person typing. Text set from code would
    // not emit a line edit's textEdited(), and a form that follows that signal would see no edit.
    QTest::keyClicks(input, text);
}

// Builds the values of a form from pairs of field name and text, in a shape that can be streamed
// straight into a test column of type Row. Everything is text, numbers and ticks included, such as
// "12.50" and "true".
Row lostReplyRow(std::initializer_list<std::pair<QString, QString>> values)
{
    Row row;
    for (const auto &[name, value] : values) {
        row.insert(name, value);
    }
    return row;
}
} // namespace

// Every test follows one pattern: open a form, lose a reply after the write was applied, act as
// the clerk might, then compare two independent witnesses, the rows in the back end's database and
// the ids of the requests it received. Rows alone would not show a repeated send, and ids alone
// would not show what was stored. What outlives a desk, the outbox and the installed plug-ins, is
// put back in cleanup().
class TstServiceLostReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once, ahead of all the tests, so the test certificate authority is in
    // place before the first desk is built.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // Nothing one test left unanswered reaches the next.
    void cleanup()
    {
        // The outbox outlives form and desk, which is what several tests rely on. Left as it is, a
        // write kept by one row would be offered in the next row's form and change its first
        // message. Qt Test calls cleanup() after a failed test as well, so one failure does not
        // spread.
        clearOutboxForTest();
        // aLostSaveOutlivesItsForm installs plug-ins from an object local to the test; a newly
        // built set takes their place here for whatever runs next.
        FakePlugins().install();
    }

    // Each row pairs a write with the statement that counts its result. The text searched for has
    // to be found nowhere in the sample data, because the test first demands a count of 0 and
    // later exactly 1.
    void aRetryAfterALostReplyMakesOneRecord_data()
    {
        // Rows stream their values in the order the columns are added here, and the types must
        // match; the test then fetches them by column name.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Row>("values");
        QTest::addColumn<QString>("count");
        // The writes that hang from a repair all use repair 1003. The statements repeat the number
        // as plain text, so changing it here means changing it there too.
        const QString ids = QStringLiteral("1003");
        // A new repair has no number yet, so no ids are passed and the record is found by its
        // equipment text, where the back end puts Descricao.
        QTest::newRow("new repair") << QStringLiteral("Create")
                                    << lostReplyRow({{QStringLiteral("Entidade"), QStringLiteral("C0002")},
                                                     {QStringLiteral("Descricao"), QStringLiteral("Portátil perdido")},
                                                     {QStringLiteral("CondicoesAceites"), QStringLiteral("true")}})
                                    << QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = 'x' "
                                                      "AND equipment = 'Portátil perdido'");
        // A change leaves no new row; what the back end applied is in its register of writes.
        QTest::newRow("repair change") << QStringLiteral("Update")
                                       << lostReplyRow({{QStringLiteral("Reparacao"), QStringLiteral("1010")},
                                                        {QStringLiteral("KIVO"), QStringLiteral("1010")},
                                                        {QStringLiteral("Entidade"), QStringLiteral("C0006")},
                                                        {QStringLiteral("Descricao"), QStringLiteral("Portátil com ventoinha")},
                                                        {QStringLiteral("Estado"), QStringLiteral("DIA")}})
                                       << QStringLiteral("SELECT COUNT(*) FROM applied_requests WHERE job_operation = 'Update' "
                                                         "AND EXISTS (SELECT 1 FROM kivo_repairs WHERE company = 'x' "
                                                         "AND number = 1010 AND equipment = 'Portátil com ventoinha')");
        // The article code is the mark that tells this line from the others of the repair; the
        // description would do less well, being ordinary words.
        QTest::newRow("repair line") << QStringLiteral("Line.Create")
                                     << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                      {QStringLiteral("Artigo"), QStringLiteral("PECA-PERDIDA")},
                                                      {QStringLiteral("Descricao_Linha"), QStringLiteral("Peça avulsa")},
                                                      {QStringLiteral("Preco"), QStringLiteral("12.50")}})
                                     << QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' "
                                                       "AND repair = 1003 AND fields LIKE '%PECA-PERDIDA%'");
        // Counted by the name of the service and not by the password, so the check does not depend
        // on how the password is stored.
        QTest::newRow("credential") << QStringLiteral("Credential.Create")
                                    << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                     {QStringLiteral("Servico"), QStringLiteral("Conta perdida")},
                                                     {QStringLiteral("Senha"), QStringLiteral("segredo")}})
                                    << QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' "
                                                      "AND repair = 1003 AND fields LIKE '%Conta perdida%'");
        // A sent message is counted by the repair line that holds its address, so "one record"
        // here stands for one message noted on the repair.
        QTest::newRow("e-mail to the customer")
            << QStringLiteral("Email.Send")
            << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                             {QStringLiteral("Email"), QStringLiteral("ana@example.pt")},
                             {QStringLiteral("Texto"), QStringLiteral("Está pronta.")}})
            << QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' AND repair = 1003 "
                              "AND fields LIKE '%ana@example.pt%'");
    }

    // The plain retry, with nothing changed between the presses. The count goes 0, then 1 after
    // the lost reply, and stays 1 after the second press, while the back end has seen two requests
    // under one id. A form that took a new id for each press would end with 2.
    void aRetryAfterALostReplyMakesOneRecord()
    {
        QFETCH(QString, operation);
        QFETCH(Row, values);
        QFETCH(QString, count);
        LostReplyDesk desk;
        // Without this the later count of 1 could come from a record that was already there.
        QCOMPARE(desk.count(count), 0);
        KivoContractDialog *dialog = desk.open(operation, values);
        QVERIFY(dialog);
        // The form is deleted once it has closed, which leaves the plain pointer dangling. The
        // guarded one turns null instead and serves as the sign that the save went through.
        QPointer<KivoContractDialog> alive(dialog);
        // The customer is chosen from a list that arrives by a request of its own. Waiting for a
        // chosen entry makes the save complete, and also keeps that look-up from being the next
        // reply, which is the one dropped below.
        if (auto *customer = dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Entidade"))) {
            QTRY_VERIFY(customer->currentIndex() >= 0);
        }
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave"));

        // This loss is told by number and not by operation, so nothing else may be on its way when
        // it is set; loseNextReplyOf() is the choice when something might be.
        desk.backend.loseNextReplies(1);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(dialog->errorText().has_value());
        // The save must be over, not merely reported as failed, for the second press to count as a
        // new attempt.
        QVERIFY(!dialog->isSaving());
        QCOMPARE(desk.count(count), 1); // applied, though its reply never came

        QTest::mouseClick(save, Qt::LeftButton);
        // Closing by itself is how the form shows success, so the second reply has arrived and
        // been accepted by now.
        QTRY_VERIFY(!alive);
        QCOMPARE(desk.count(count), 1);
        const QStringList sent = desk.comIds(operation);
        QCOMPARE(sent.size(), 2);
        // Two empty ids would be equal as well and would pass the comparison that follows.
        QVERIFY(!sent.first().isEmpty());
        QCOMPARE(sent.last(), sent.first());
    }

    // The clerk changes a field after the lost reply and saves again: the retry goes under the
    // first id, the edit follows as a change of the record made (or changed), and one record holds it.
    void anEditedRetryAfterALostReplyMakesOneRecordHoldingTheEdit_data()
    {
        // Two statements go with each row: "count" finds the record whether or not it was edited,
        // and "holding" finds it only with the edit in it. "followUp" is the operation expected to
        // carry the edit, which for a create is the matching update.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Row>("values");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("holding");
        QTest::addColumn<QString>("followUp");
        const QString ids = QStringLiteral("1003");
        // Ends right after LIKE, so each row has only to add its pattern, quotes included.
        const QString lines = QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' "
                                             "AND repair = 1003 AND fields LIKE ");
        // The brand typed after the lost reply must reach the repair already made, so it is
        // expected as an Update; a second Create would leave two repairs with this equipment.
        QTest::newRow("new repair") << QStringLiteral("Create")
                                    << lostReplyRow({{QStringLiteral("Entidade"), QStringLiteral("C0002")},
                                                     {QStringLiteral("Descricao"), QStringLiteral("Portátil editado")},
                                                     {QStringLiteral("CondicoesAceites"), QStringLiteral("true")}})
                                    << QStringLiteral("kivoField_Marca") << QStringLiteral("Lenovo")
                                    << QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = 'x' "
                                                      "AND equipment = 'Portátil editado'")
                                    << QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = 'x' "
                                                      "AND equipment = 'Portátil editado' AND brand = 'Lenovo'")
                                    << QStringLiteral("Update");
        // Here the edit travels by the same operation as the save, so the back end sees three
        // Updates: the lost one, its retry under the same id, and the edit under a new one.
        QTest::newRow("repair change") << QStringLiteral("Update")
                                       << lostReplyRow({{QStringLiteral("Reparacao"), QStringLiteral("1010")},
                                                        {QStringLiteral("KIVO"), QStringLiteral("1010")},
                                                        {QStringLiteral("Entidade"), QStringLiteral("C0006")},
                                                        {QStringLiteral("Descricao"), QStringLiteral("Portátil com ecrã")},
                                                        {QStringLiteral("Estado"), QStringLiteral("DIA")}})
                                       << QStringLiteral("kivoField_Modelo") << QStringLiteral("T14")
                                       << QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = 'x' "
                                                         "AND equipment = 'Portátil com ecrã'")
                                       << QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = 'x' "
                                                         "AND number = 1010 AND model = 'T14'")
                                       << QStringLiteral("Update");
        // The fields are stored as JSON pairs, so the pattern includes the name and the closing
        // quote: it matches a quantity of "3" but not "30", nor a 3 in some other field.
        QTest::newRow("repair line") << QStringLiteral("Line.Create")
                                     << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                      {QStringLiteral("Artigo"), QStringLiteral("PECA-EDITADA")},
                                                      {QStringLiteral("Descricao_Linha"), QStringLiteral("Peça editada")},
                                                      {QStringLiteral("Preco"), QStringLiteral("12.50")}})
                                     << QStringLiteral("kivoField_Quantidade") << QStringLiteral("3")
                                     << lines + QStringLiteral("'%PECA-EDITADA%'")
                                     << lines + QStringLiteral("'%PECA-EDITADA%' AND fields LIKE '%[\"Quantidade\",\"3\"]%'")
                                     << QStringLiteral("Line.Update");
        // The form is still open, so the password needed for the retry is still in it. The case
        // where the form is closed is aLostSaveWithAPasswordIsNotKept.
        QTest::newRow("credential") << QStringLiteral("Credential.Create")
                                    << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                     {QStringLiteral("Servico"), QStringLiteral("Conta editada")},
                                                     {QStringLiteral("Senha"), QStringLiteral("segredo")}})
                                    << QStringLiteral("kivoField_Comentarios") << QStringLiteral("PIN no envelope")
                                    << lines + QStringLiteral("'%Conta editada%'")
                                    << lines + QStringLiteral("'%Conta editada%' AND fields LIKE '%PIN no envelope%'")
                                    << QStringLiteral("Credential.Update");
        // The new value begins with the old one, so '%Turquesa%' goes on matching after the change
        // to "Turquesa escuro". The count stays comparable before and after, and a second variable
        // would still raise it to 2.
        QTest::newRow("variable") << QStringLiteral("Variable.Create")
                                  << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                   {QStringLiteral("Variavel"), QStringLiteral("COR")},
                                                   {QStringLiteral("Valor"), QStringLiteral("Turquesa")}})
                                  << QStringLiteral("kivoField_Valor") << QStringLiteral("Turquesa escuro")
                                  << lines + QStringLiteral("'%Turquesa%'")
                                  << lines + QStringLiteral("'%Turquesa escuro%'") << QStringLiteral("Variable.Update");
        // Action.Save both writes a note and changes it, so the follow-up has the operation's own
        // name and is told apart by its place among the ids.
        QTest::newRow("action note") << QStringLiteral("Action.Save")
                                     << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                      {QStringLiteral("Accao"), QStringLiteral("1")},
                                                      {QStringLiteral("Descricao"), QStringLiteral("Receção anotada")}})
                                     << QStringLiteral("kivoField_Texto") << QStringLiteral("Cliente avisado")
                                     << lines + QStringLiteral("'%Receção anotada%'")
                                     << lines + QStringLiteral("'%Receção anotada%' AND fields LIKE '%Cliente avisado%'")
                                     << QStringLiteral("Action.Save");
        // The changed subject is expected as an Email.Update of the noted message, because another
        // Email.Send would be another message to the customer.
        QTest::newRow("e-mail to the customer")
            << QStringLiteral("Email.Send")
            << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                             {QStringLiteral("Email"), QStringLiteral("rui.editado@example.pt")},
                             {QStringLiteral("Texto"), QStringLiteral("Está pronta.")}})
            << QStringLiteral("kivoField_Assunto") << QStringLiteral("Pode levantar")
            << lines + QStringLiteral("'%rui.editado@example.pt%'")
            << lines + QStringLiteral("'%rui.editado@example.pt%' AND fields LIKE '%Pode levantar%'")
            << QStringLiteral("Email.Update");
        // Commands: the clerk picks another state or technician; the repair ends where chosen last,
        // each command applied once under its own id.
        QTest::newRow("move") << QStringLiteral("Move")
                              << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                               {QStringLiteral("Estado"), QStringLiteral("DIA")},
                                               {QStringLiteral("Comentarios"), QStringLiteral("Movida e corrigida")}})
                              << QStringLiteral("kivoField_Estado") << QStringLiteral("REP")
                              << lines + QStringLiteral("'%Movida para Em diagn%' AND fields LIKE '%Movida e corrigida%'")
                              << QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = 'x' AND number = 1003 "
                                                "AND state = 'REP'")
                              << QStringLiteral("Move");
        // The first command leaves its line naming marta, which stays as the count; where the
        // repair ends is read from the technician in its stored record. A line written for the
        // second transfer names another technician and does not match the first pattern.
        QTest::newRow("transfer") << QStringLiteral("Transfer")
                                  << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                   {QStringLiteral("Tecnico"), QStringLiteral("marta")},
                                                   {QStringLiteral("Comentarios"), QStringLiteral("Passada e corrigida")}})
                                  << QStringLiteral("kivoField_Tecnico") << QStringLiteral("demo") // of the team
                                  << lines + QStringLiteral("'%Passada para marta%' AND fields LIKE '%Passada e corrigida%'")
                                  << QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = 'x' AND number = 1003 "
                                                    "AND record LIKE '%\"Tecnico\":\"demo\"%'")
                                  << QStringLiteral("Transfer");
    }

    // The second press does two things in turn: it repeats the unanswered write exactly as first
    // sent, then sends what was typed since. The test checks both halves, the record by its two
    // statements and the sends by their ids.
    void anEditedRetryAfterALostReplyMakesOneRecordHoldingTheEdit()
    {
        QFETCH(QString, operation);
        QFETCH(Row, values);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, count);
        QFETCH(QString, holding);
        QFETCH(QString, followUp);
        LostReplyDesk desk;
        KivoContractDialog *dialog = desk.open(operation, values);
        QVERIFY(dialog);
        QPointer<KivoContractDialog> alive(dialog);
        // Some rows choose their edit from a list, and lostReplyType() can only pick a code the
        // list already holds.
        desk.waitForLookups(dialog);
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave"));
        auto *edit = dialog->findChild<QWidget *>(field);
        QVERIFY(save && edit);

        // Tied to the operation and good for one reply: the retry and the follow-up are both
        // answered, even in rows where the follow-up has the same name.
        desk.loseNextReplyOf(operation);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(dialog->errorText().has_value());
        QCOMPARE(desk.count(count), 1); // applied, though its reply never came
        // The edit must be absent at this point, or finding it at the end would prove nothing.
        QCOMPARE(desk.count(holding), 0);

        lostReplyType(edit, typed);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!alive);
        qInfo("%s: %d record(s), %d holding the edit", QTest::currentDataTag(), desk.count(count), desk.count(holding));
        QCOMPARE(desk.count(count), 1);
        QCOMPARE(desk.count(holding), 1);
        const QStringList sent = desk.comIds(operation);
        QVERIFY(sent.size() >= 2);
        // The content of the form has changed in between, yet the retry keeps the first id: it
        // stands for the earlier action, whose outcome is still unknown.
        QCOMPARE(sent.at(1), sent.at(0));
        // The edit went once, as a change of its own under an id of its own.
        const QStringList after = followUp == operation ? sent.mid(2) : desk.comIds(followUp);
        // For "move" the three ids of Move less the first two leave one. For "repair line" the two
        // Line.Create ids are set aside and Line.Update is asked for instead, again leaving one.
        // Two would mean the edit was sent twice.
        QCOMPARE(after.size(), 1);
        // An edit under the first id could not be told from a repeat of the write already applied.
        QVERIFY(after.first() != sent.first());
        // The accepted shape is thirteen or more digits, a hyphen, and a number that does not
        // begin with zero: "1234567890123-1" matches, while "1234567890123-0" and "123-1" do not.
        const QRegularExpression form(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$"));
        for (const QString &id : sent + after) {
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        }
    }

    // A document issued from a repair does not change afterwards: after its lost reply the clerk
    // ticks "Fechar a reparação" and saves. The retry goes under the first id, the form says the
    // edit did not go in instead of closing as if saved, and the repair has one document.
    void anEditedIssueAfterALostReplySaysTheDocumentStandsAsIssued()
    {
        LostReplyDesk desk;
        const QString ids = QStringLiteral("1003");
        const Row values = lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                         {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                                         {QStringLiteral("Serie_Documento"), QStringLiteral("A")}});
        // Counts the documents of the whole company, so the tests compare it with the number taken
        // before the first press. The other statement looks for the note on the repair, which is
        // expected once in absolute terms.
        const QString documents = QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x'");
        const QString issued = QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' "
                                              "AND repair = 1003 AND fields LIKE '%Documento FT%emitido%'");
        const int before = desk.count(documents);
        QPointer<KivoContractDialog> dialog = desk.open(QStringLiteral("Document.Create"), values);
        QVERIFY(dialog);
        desk.waitForLookups(dialog);
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave"));
        auto *closes = dialog->findChild<QCheckBox *>(QStringLiteral("kivoField_Fecha"));
        // The box has to start unticked, or the click below would untick it and test a different
        // edit.
        QVERIFY(save && closes && !closes->isChecked());

        desk.loseNextReplyOf(QStringLiteral("Document.Create"));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(dialog->errorText().has_value());
        QCOMPARE(desk.count(documents), before + 1);
        closes->click();
        QTest::mouseClick(save, Qt::LeftButton);
        // Either outcome ends the wait, the form closed or its save finished, so a wrong close is
        // reported at once by the next check and not by a timeout. The null test comes first
        // because the form may be gone.
        QTRY_VERIFY(!dialog || !dialog->isSaving());
        QVERIFY2(dialog, "the form closed as if the edit had been saved");
        const QString told = dialog->errorText().value_or(QString());
        QVERIFY2(told.contains(QStringLiteral("não entraram")), qPrintable(told));
        QCOMPARE(desk.count(documents), before + 1);
        QCOMPARE(desk.count(issued), 1);
        const QStringList sent = desk.comIds(QStringLiteral("Document.Create"));
        // Two sends, the lost one and its retry: the tick made in between caused no request of its
        // own.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1), sent.at(0));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$")).match(sent.at(0)).hasMatch());

        // Nothing is sent again: the form closes.
        QTest::mouseClick(save, Qt::LeftButton);
        // After the form has said that the edit did not go in, nothing is left to send, and this
        // third press only closes it. The unchanged number of requests and documents shows that.
        QTRY_VERIFY(!dialog);
        QCOMPARE(desk.comIds(QStringLiteral("Document.Create")).size(), 2);
        QCOMPARE(desk.count(documents), before + 1);
    }

    // The change that follows an edited retry is lost too: the next press (in the same form, or
    // in the next one after it was closed) sends that change again under its own id, and the
    // line is not made twice.
    void aLostChangeAfterAnEditedRetryIsSentAgainNotMadeAgain_data()
    {
        // Both rows share everything up to the second loss; the flag chooses only how the clerk
        // goes on from there.
        QTest::addColumn<bool>("closed");
        QTest::newRow("same form") << false;
        QTest::newRow("form closed") << true;
    }

    // Two replies are lost in one story: that of the Line.Create, by loseNextReplies(1), and that
    // of the Line.Update which follows the edited retry, by the handler set here. At the end each
    // operation has been sent twice, each pair under its own id, and there is one line with
    // quantity 4.
    void aLostChangeAfterAnEditedRetryIsSentAgainNotMadeAgain()
    {
        QFETCH(bool, closed);
        LostReplyDesk desk;
        SampleBackend *sample = &desk.backend.useSampleBackend();
        auto changes = std::make_shared<int>(0);
        const auto loseFirstChange = [sample, changes](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            // The counter goes up only for a Line.Update, since && stops before it for anything
            // else. The first change makes it 1 and is dropped after being applied; the change
            // sent again makes it 2 and is answered.
            reply.drop = request.field(QStringLiteral("Operation")) == u"Line.Update" && ++*changes == 1;
            return reply;
        };
        desk.backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), loseFirstChange);
        const Row values = lostReplyRow({{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                                         {QStringLiteral("KIVO"), QStringLiteral("1003")},
                                         {QStringLiteral("Artigo"), QStringLiteral("PECA-DUAS-VEZES")},
                                         {QStringLiteral("Descricao_Linha"), QStringLiteral("Peça reenviada")}});
        const QString lines = QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' "
                                             "AND repair = 1003 AND fields LIKE '%PECA-DUAS-VEZES%'");
        // Narrows the first statement to the line that carries the edit, by the stored pair of
        // name and value, so 40 would not pass for 4.
        const QString holding = lines + QStringLiteral(" AND fields LIKE '%[\"Quantidade\",\"4\"]%'");
        QPointer<KivoContractDialog> dialog = desk.open(QStringLiteral("Line.Create"), values);
        QVERIFY(dialog);
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave"));
        desk.backend.loseNextReplies(1);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(dialog->errorText().has_value());
        lostReplyType(dialog->findChild<QWidget *>(QStringLiteral("kivoField_Quantidade")), QStringLiteral("4"));
        // This one press first repeats the Line.Create, now answered, and then sends the quantity
        // as a Line.Update, whose reply is the one that gets lost.
        QTest::mouseClick(save, Qt::LeftButton);
        // An error text is there from the first loss already, so it cannot serve as the sign of
        // the second. The test waits for the change to reach the back end and for the save to end,
        // and only then reads the text.
        QTRY_COMPARE(*changes, 1);
        QTRY_VERIFY(!dialog->isSaving());
        QVERIFY(dialog->errorText().has_value());
        QCOMPARE(desk.count(lines), 1);
        if (closed) {
            dialog->reject();
            QTRY_VERIFY(!dialog);
            // The next new line opens blank and offers the kept change of the line made: confirmed
            // alone, it goes as itself, under its id.
            dialog = desk.open(QStringLiteral("Line.Create"), Row{{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                                                                  {QStringLiteral("KIVO"), QStringLiteral("1003")}});
            QVERIFY(dialog);
            QVERIFY(dialog->errorText().value_or(QString()).startsWith(QStringLiteral("Uma gravação anterior")));
            // The kept change is offered beside the new form and not filled into it: the clerk's
            // next line must not start with the article of the last one.
            QCOMPARE(dialog->values().value(QStringLiteral("Artigo")), QString());
            // Confirms the earlier write without saving the form, which is still blank.
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractConfirmEarlier")),
                              Qt::LeftButton);
            // Confirming does not close the form, as it is free for a new line, so the test closes
            // it itself.
            QTRY_COMPARE(dialog->errorText(),
                         std::optional<QString>(QStringLiteral("A gravação anterior ficou confirmada, sem se repetir.")));
            dialog->reject();
        } else {
            // In the same form a plain press is enough: what is still unanswered now is the
            // change, not the creation of the line.
            QTest::mouseClick(save, Qt::LeftButton);
        }
        QTRY_VERIFY(!dialog);
        QCOMPARE(desk.count(lines), 1);
        QCOMPARE(desk.count(holding), 1);
        // The same in both rows: the lost send and its retry. A third would mean that the line had
        // been created again to carry the change.
        QCOMPARE(desk.comIds(QStringLiteral("Line.Create")).size(), 2);
        const QStringList changed = desk.comIds(QStringLiteral("Line.Update"));
        // The change too is repeated under its own id, and the last check makes sure that this is
        // not the id of the creation it follows.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1), changed.at(0));
        QVERIFY(changed.at(0) != desk.comIds(QStringLiteral("Line.Create")).at(0));
    }

    // A save's reply is lost and the clerk closes the form, or the program starts anew (the
    // run's memory gone, only the outbox file left); each row also names the other record a
    // create's next form is used for.
    void aLostSaveOutlivesItsForm_data()
    {
        // "sent" is what the named field must show when the form opens again, and "typed" is the
        // edit made then, empty where nothing is to be changed. A row that fills "other" takes the
        // path for creates, and one that leaves it empty takes the path for changes and commands.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Row>("values");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("holding");
        QTest::addColumn<Row>("other");
        QTest::addColumn<QString>("otherCount");
        QTest::addColumn<bool>("restart");
        const QString ids = QStringLiteral("1003");
        const QString lines = QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' "
                                             "AND repair = 1003 AND fields LIKE ");
        const QString repairs = QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = 'x' AND ");
        // A plain aggregate, so that a row without another record can simply stop after "holding"
        // and take the empty defaults of the last two members.
        struct Write
        {
            const char *name;
            QString operation;
            Row values;
            QString field;
            QString sent;
            QString typed;
            QString count;
            QString holding;
            // A create: another record typed into the next, blank form, and how it is counted.
            Row other = Row();
            QString otherCount = QString();
        };
        // Nine writes, each run twice, give eighteen rows. The document row is the odd one: its
        // other record is the same document again, so "count" and "otherCount" are the same
        // statement, and the test takes that equality as the sign that a refusal is expected.
        const QList<Write> writes{
            {"new repair", QStringLiteral("Create"),
             lostReplyRow({{QStringLiteral("Entidade"), QStringLiteral("C0002")},
                           {QStringLiteral("Descricao"), QStringLiteral("Portátil esquecido")},
                           {QStringLiteral("CondicoesAceites"), QStringLiteral("true")}}),
             QStringLiteral("kivoField_Marca"), QString(), QStringLiteral("Asus"),
             repairs + QStringLiteral("equipment = 'Portátil esquecido'"),
             repairs + QStringLiteral("equipment = 'Portátil esquecido' AND brand = 'Asus'"),
             lostReplyRow({{QStringLiteral("Entidade"), QStringLiteral("C0003")},
                           {QStringLiteral("Descricao"), QStringLiteral("Consola de outro cliente")},
                           {QStringLiteral("CondicoesAceites"), QStringLiteral("true")}}),
             repairs + QStringLiteral("equipment = 'Consola de outro cliente' AND entity = 'C0003'")},
            {"repair change", QStringLiteral("Update"),
             lostReplyRow({{QStringLiteral("Reparacao"), QStringLiteral("1010")},
                           {QStringLiteral("KIVO"), QStringLiteral("1010")},
                           {QStringLiteral("Entidade"), QStringLiteral("C0006")},
                           {QStringLiteral("Descricao"), QStringLiteral("Portátil fechado")},
                           {QStringLiteral("Estado"), QStringLiteral("DIA")}}),
             QStringLiteral("kivoField_Modelo"), QString(), QStringLiteral("X13"),
             repairs + QStringLiteral("equipment = 'Portátil fechado'"),
             repairs + QStringLiteral("number = 1010 AND equipment = 'Portátil fechado' AND model = 'X13'")},
            {"repair line", QStringLiteral("Line.Create"),
             lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                           {QStringLiteral("Artigo"), QStringLiteral("PECA-FECHADA")},
                           {QStringLiteral("Descricao_Linha"), QStringLiteral("Peça fechada")}}),
             QStringLiteral("kivoField_Quantidade"), QStringLiteral("1"), QStringLiteral("2"),
             lines + QStringLiteral("'%PECA-FECHADA%'"),
             lines + QStringLiteral("'%PECA-FECHADA%' AND fields LIKE '%[\"Quantidade\",\"2\"]%'"),
             lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                           {QStringLiteral("Artigo"), QStringLiteral("PECA-OUTRA")},
                           {QStringLiteral("Descricao_Linha"), QStringLiteral("Outra peça")}}),
             lines + QStringLiteral("'%PECA-OUTRA%'")},
            {"variable", QStringLiteral("Variable.Create"),
             lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                           {QStringLiteral("Variavel"), QStringLiteral("COR")},
                           {QStringLiteral("Valor"), QStringLiteral("Magenta")}}),
             QStringLiteral("kivoField_Valor"), QStringLiteral("Magenta"), QStringLiteral("Magenta claro"),
             lines + QStringLiteral("'%Magenta%'"), lines + QStringLiteral("'%Magenta claro%'"),
             lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                           {QStringLiteral("Variavel"), QStringLiteral("CAP")},
                           {QStringLiteral("Valor"), QStringLiteral("128 GB")}}),
             lines + QStringLiteral("'%128 GB%'")},
            {"action note", QStringLiteral("Action.Save"),
             lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                           {QStringLiteral("Accao"), QStringLiteral("1")},
                           {QStringLiteral("Descricao"), QStringLiteral("Receção fechada")}}),
             QStringLiteral("kivoField_Texto"), QString(), QStringLiteral("Cliente avisado"),
             lines + QStringLiteral("'%Receção fechada%'"),
             lines + QStringLiteral("'%Receção fechada%' AND fields LIKE '%Cliente avisado%'")},
            {"e-mail to the customer", QStringLiteral("Email.Send"),
             lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                           {QStringLiteral("Email"), QStringLiteral("rui.fechado@example.pt")},
                           {QStringLiteral("Texto"), QStringLiteral("Está pronta.")}}),
             QStringLiteral("kivoField_Assunto"), QStringLiteral("A sua reparação"), QStringLiteral("Pode levantar"),
             lines + QStringLiteral("'%rui.fechado@example.pt%'"),
             lines + QStringLiteral("'%rui.fechado@example.pt%' AND fields LIKE '%Pode levantar%'"),
             lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                           {QStringLiteral("Email"), QStringLiteral("outra@example.pt")},
                           {QStringLiteral("Texto"), QStringLiteral("Outra mensagem.")}}),
             lines + QStringLiteral("'%outra@example.pt%'")},
            // Commands: nothing of them is changed afterwards; the kept one goes once.
            {"move", QStringLiteral("Move"),
             lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                           {QStringLiteral("Estado"), QStringLiteral("DIA")},
                           {QStringLiteral("Comentarios"), QStringLiteral("Movida ao fechar")}}),
             QStringLiteral("kivoField_Comentarios"), QStringLiteral("Movida ao fechar"), QString(),
             lines + QStringLiteral("'%Movida ao fechar%'"), lines + QStringLiteral("'%Movida ao fechar%'")},
            {"transfer", QStringLiteral("Transfer"),
             lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                           {QStringLiteral("Tecnico"), QStringLiteral("marta")},
                           {QStringLiteral("Comentarios"), QStringLiteral("Passada ao fechar")}}),
             QStringLiteral("kivoField_Comentarios"), QStringLiteral("Passada ao fechar"), QString(),
             lines + QStringLiteral("'%Passada ao fechar%'"), lines + QStringLiteral("'%Passada ao fechar%'")},
            {"document", QStringLiteral("Document.Create"),
             lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                           {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                           {QStringLiteral("Serie_Documento"), QStringLiteral("A")}}),
             QStringLiteral("kivoField_Serie_Documento"), QStringLiteral("A"), QString(),
             lines + QStringLiteral("'%Documento FT%emitido%'"), lines + QStringLiteral("'%Documento FT%emitido%'"),
             lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                           {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                           {QStringLiteral("Serie_Documento"), QStringLiteral("A")}}),
             lines + QStringLiteral("'%Documento FT%emitido%'")},
        };
        for (const Write &write : writes) {
            // Closing the form leaves the outbox open within the run; the restart also closes it,
            // so what comes back can only have been read from the file. The tag names both, as in
            // "move, restart".
            for (const bool restart : {false, true}) {
                QTest::addRow("%s, %s", write.name, restart ? "restart" : "form closed")
                    << write.operation << write.values << write.field << write.sent << write.typed << write.count
                    << write.holding << write.other << write.otherCount << restart;
            }
        }
    }

    // A change left unanswered is offered on its own record: its form opens holding it, sends it
    // again as it went under its id, and the edit after it under an id of its own. A create is
    // its own record: the next new form opens blank, the kept create goes first as itself, and
    // the other record typed there is made as well.
    void aLostSaveOutlivesItsForm()
    {
        QFETCH(QString, operation);
        QFETCH(Row, values);
        QFETCH(QString, field);
        QFETCH(QString, sent);
        QFETCH(QString, typed);
        QFETCH(QString, count);
        QFETCH(QString, holding);
        QFETCH(Row, other);
        QFETCH(QString, otherCount);
        QFETCH(bool, restart);
        // Declared before the desk, so it is destroyed after it.
        FakePlugins plugins;
        plugins.install();
        LostReplyDesk desk;
        QPointer<KivoContractDialog> dialog = desk.open(operation, values);
        QVERIFY(dialog);
        desk.waitForLookups(dialog);
        desk.loseNextReplyOf(operation);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        QTRY_VERIFY(dialog->errorText().has_value());
        QCOMPARE(desk.count(count), 1);
        dialog->reject();
        // Waits for the deletion and not just for the closing, since open() looks the next form up
        // by the same object name.
        QTRY_VERIFY(!dialog);
        if (restart) {
            // Only the outbox is closed; the desk and its back end stay, as the server would when
            // the program is started again.
            WriteOutbox::closeForTesting();
        }

        // Opened afresh, as the repair screen opens it: its ids and nothing typed.
        Row fresh;
        // Copies only what says which record is meant. A move keeps Reparacao and KIVO, the action
        // note keeps Accao "1" as well, and a new repair has none of the three, so its form opens
        // with an empty row.
        for (const QString &name : {QStringLiteral("Reparacao"), QStringLiteral("KIVO"), QStringLiteral("Accao")}) {
            if (values.contains(name)) {
                fresh.insert(name, values.value(name));
            }
        }
        // The widget's object name without its prefix is the key in values(): "kivoField_Valor"
        // becomes "Valor".
        const QString name = field.mid(QStringLiteral("kivoField_").size());
        if (!other.isEmpty()) {
            // This form is opened only to be looked at and then rejected. Doing so must neither
            // send the kept write nor throw it away, which the three ids at the end of this branch
            // confirm.
            dialog = desk.open(operation, fresh);
            QVERIFY(dialog);
            QVERIFY2(dialog->errorText().value_or(QString()).startsWith(QStringLiteral("Uma gravação anterior")),
                     qPrintable(dialog->errorText().value_or(QString())));
            // Offering an earlier write does not count as the clerk having typed something.
            QCOMPARE(dialog->hasEdits(), false);
            QCOMPARE(dialog->values().value(QStringLiteral("Descricao_Linha")), QString());
            // Rows whose values have no Descricao pass by the first half; for the others the text
            // of the kept record must not show up in the new form.
            QVERIFY(values.value(QStringLiteral("Descricao")).isEmpty()
                    || dialog->values().value(QStringLiteral("Descricao")) != values.value(QStringLiteral("Descricao")));
            dialog->reject();
            QTRY_VERIFY(!dialog);

            // Another record typed into the new form.
            dialog = desk.open(operation, other);
            QVERIFY(dialog);
            desk.waitForLookups(dialog);
            // One press, two writes: the kept create goes first under its old id, then the record
            // now in the form under a new one.
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
            // Equal statements mark the document row. There the form stays open with the refusal,
            // while in the other rows it closes, so the two need different things to wait for.
            if (otherCount == count) {
                QTRY_VERIFY(dialog->errorText().value_or(QString()).startsWith(QStringLiteral("Esta reparação já tem")));
            } else {
                // The message is built only if the wait fails, and the form may or may not exist
                // by then, hence the null test inside it.
                QTRY_VERIFY2(!dialog, qPrintable(dialog ? dialog->errorText().value_or(QString()) : QString()));
            }
            if (otherCount == count) {
                // One document per repair: the kept one is confirmed once, the new one refused.
                QVERIFY(dialog);
                QCOMPARE(desk.count(count), 1);
            } else {
                // The kept record is still there once, so sending it again did not make a second.
                QCOMPARE(desk.count(count), 1);
                QCOMPARE(desk.count(otherCount), 1);
            }
            const QStringList ids = desk.comIds(operation);
            // The lost send, the same again, and the new record. In the document row the third one
            // was sent as well, though refused, so the number holds for every create.
            QCOMPARE(ids.size(), 3);
            QCOMPARE(ids.at(1), ids.at(0));
            QVERIFY(ids.at(2) != ids.at(0));
            // Creates end here; what follows is for writes that belong to a record which can be
            // opened again.
            return;
        }

        dialog = desk.open(operation, fresh);
        QVERIFY(dialog);
        const QString kept =
            QStringLiteral("Esta gravação ficou sem resposta e pode já estar feita. \"Guardar\" confirma-a sem a repetir.");
        // The whole text is compared, because it tells the clerk that pressing "Guardar" confirms
        // the write and does not repeat it.
        QCOMPARE(dialog->errorText(), std::optional<QString>(kept));
        auto *edit = dialog->findChild<QWidget *>(field);
        QVERIFY(edit);
        // The field shows what was in the request as sent, such as "Movida ao fechar" for the
        // move, although this form was opened with ids alone.
        QCOMPARE(dialog->values().value(name), sent);
        desk.waitForLookups(dialog);
        // Commands leave this empty: the press then only confirms the kept command.
        if (!typed.isEmpty()) {
            lostReplyType(edit, typed);
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        qInfo("%s: %d record(s), %d holding the edit", QTest::currentDataTag(), desk.count(count), desk.count(holding));
        QCOMPARE(desk.count(count), 1);
        // Where nothing was typed, "holding" is the same statement as "count", so this asks for an
        // edit only in rows that made one.
        QCOMPARE(desk.count(holding), 1);
        const QStringList ids = desk.comIds(operation);
        // At least two and not exactly two, because an edit sent by the same operation, as with
        // Action.Save, adds a third.
        QVERIFY(ids.size() >= 2);
        QCOMPARE(ids.at(1), ids.at(0));
        // The edit is not the kept request under its id: it goes after it under its own.
        if (!typed.isEmpty() && typed != sent && ids.size() > 2) {
            QVERIFY(ids.at(2) != ids.at(0));
        }
    }

    // A credential's password never lies on disk: its save left unanswered is not kept, the
    // clerk reads so, and the next new form opens blank with nothing to confirm.
    void aLostSaveWithAPasswordIsNotKept()
    {
        LostReplyDesk desk;
        // The password is a string found nowhere else in the data, so searching the files for it
        // gives no chance match.
        const Row values = lostReplyRow({{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                                         {QStringLiteral("KIVO"), QStringLiteral("1003")},
                                         {QStringLiteral("Servico"), QStringLiteral("Conta fechada")},
                                         {QStringLiteral("Senha"), QStringLiteral("segredo-4417")}});
        QPointer<KivoContractDialog> dialog = desk.open(QStringLiteral("Credential.Create"), values);
        QVERIFY(dialog);
        desk.waitForLookups(dialog);
        desk.loseNextReplyOf(QStringLiteral("Credential.Create"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        QTRY_VERIFY(dialog->errorText().has_value());
        // The message has to say that passwords are not kept on the computer: closing the form now
        // loses the only copy of this save, unlike the other writes.
        QVERIFY2(dialog->errorText()->contains(QStringLiteral("não ficam guardados no computador")),
                 qPrintable(*dialog->errorText()));
        dialog->reject();
        QTRY_VERIFY(!dialog);
        // The outbox is closed before its file is read, so the search looks at what a finished run
        // would leave behind.
        WriteOutbox::closeForTesting();
        QFile file(WriteOutbox::filePath());
        // A file that cannot be opened passes too, since an outbox that never wrote anything may
        // have no file. The text is plain ASCII, so its bytes are the same in UTF-8.
        QVERIFY(!file.open(QIODevice::ReadOnly) || !file.readAll().contains("segredo-4417"));
        // SQLite's write-ahead log holds recent changes that have not been moved into the main
        // file yet, so a password could lie there while the main file shows nothing.
        QFile wal(WriteOutbox::filePath() + QStringLiteral("-wal"));
        QVERIFY(!wal.open(QIODevice::ReadOnly) || !wal.readAll().contains("segredo-4417"));

        dialog = desk.open(QStringLiteral("Credential.Create"),
                           Row{{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                               {QStringLiteral("KIVO"), QStringLiteral("1003")}});
        QVERIFY(dialog);
        // An empty optional, not an empty text: the new form has no message at all, where a kept
        // write would have been announced.
        QCOMPARE(dialog->errorText(), std::optional<QString>());
        // This is the button by which aLostChangeAfterAnEditedRetryIsSentAgainNotMadeAgain
        // confirms a kept write; with nothing kept it must not exist.
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("kivoContractConfirmEarlier")));
    }

    void anotherFormGetsAnotherRequestId()
    {
        LostReplyDesk desk;
        const Row values = lostReplyRow({{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                                         {QStringLiteral("KIVO"), QStringLiteral("1003")},
                                         {QStringLiteral("Servico"), QStringLiteral("Conta repetida")},
                                         {QStringLiteral("Senha"), QStringLiteral("1")}});
        // Both rounds type exactly the same values and no reply is lost, so nothing but the new
        // form sets the second action apart. An id made from the content would turn the second
        // credential into a repeat of the first.
        for (int i = 0; i < 2; ++i) {
            QPointer<KivoContractDialog> dialog = desk.open(QStringLiteral("Credential.Create"), values);
            QVERIFY(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
            QTRY_VERIFY(!dialog);
        }
        // Two actions of the user, two records: the id is the action's, not the content's.
        QCOMPARE(desk.count(QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE fields LIKE '%Conta repetida%'")),
                 2);
        const QStringList sent = desk.comIds(QStringLiteral("Credential.Create"));
        // One request per form, neither of them repeated, so the two ids compared next belong to
        // two separate actions.
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.first() != sent.last());
    }
};

// Supplies main() with the application object that widgets need, then runs the private slots, each
// with the rows of its _data twin where it has one. The .moc include below is required because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstServiceLostReplies)
#include "tst_service_lost_replies.moc"
