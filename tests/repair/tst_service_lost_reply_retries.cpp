// A write of the service desk whose reply was lost after the sample back end applied it, saved
// again from the form still open: the form says so and stays open, the second press sends the
// same request id, an edit made in between follows as a change under an id of its own (a
// document issued stands as issued), a lost change is sent again rather than made again, and
// the back end holds one record, not two.
#include "service_lost_reply_desk.h"

// Presses the save button of the real form against a back end inside the test that applies a write
// and then drops the reply. Each outcome is judged from two sides: SQL counts show what was
// stored, and the request ids received show what was sent. The data rows give an operation, the
// values the form opens with and the counting statements, so one body serves many operations. The
// order matters: the loss is armed just before a press, the error text or the end of saving is
// waited for, the counts are read, and only then comes the next press. Each test builds its own
// LostReplyDesk.
class TstServiceLostReplyRetries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, so the certificate authority is settled before
    // any desk is built.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Runs after each data row, also when a failed check has left the test body early, so clean-up
    // put here is not skipped the way code at the end of a body would be.
    void cleanup() { lostReplyCleanup(); }

    // Each row's count statement must give 0 before the first press and 1 from then on. It finds
    // the record by a marker text that also stands in the row's values, such as 'Portátil
    // perdido', so the two have to be changed together.
    void aRetryAfterALostReplyMakesOneRecord_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Row>("values");
        QTest::addColumn<QString>("count");
        // The number of one repair, sent under both Reparacao and KIVO by the rows that add
        // something to it. The SQL repeats it as a plain number, so changing it here alone would
        // leave the counts looking at another repair.
        const QString ids = QStringLiteral("1003");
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
        // The line is found by its article code inside the fields column, as the table has lines
        // of several kinds: the credential and e-mail rows below count in it too.
        QTest::newRow("repair line") << QStringLiteral("Line.Create")
                                     << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                      {QStringLiteral("Artigo"), QStringLiteral("PECA-PERDIDA")},
                                                      {QStringLiteral("Descricao_Linha"), QStringLiteral("Peça avulsa")},
                                                      {QStringLiteral("Preco"), QStringLiteral("12.50")}})
                                     << QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' "
                                                       "AND repair = 1003 AND fields LIKE '%PECA-PERDIDA%'");
        // Counted by the name of the service the credential is for; the password plays no part in
        // the check.
        QTest::newRow("credential") << QStringLiteral("Credential.Create")
                                    << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                     {QStringLiteral("Servico"), QStringLiteral("Conta perdida")},
                                                     {QStringLiteral("Senha"), QStringLiteral("segredo")}})
                                    << QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' "
                                                      "AND repair = 1003 AND fields LIKE '%Conta perdida%'");
        // An e-mail leaves a row among the repair's lines, so sending twice would show as a count
        // of 2 for this recipient.
        QTest::newRow("e-mail to the customer")
            << QStringLiteral("Email.Send")
            << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                             {QStringLiteral("Email"), QStringLiteral("ana@example.pt")},
                             {QStringLiteral("Texto"), QStringLiteral("Está pronta.")}})
            << QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' AND repair = 1003 "
                              "AND fields LIKE '%ana@example.pt%'");
    }

    // Saves twice without touching the form in between. The first press must leave the record
    // stored and the form open with an error; the second must close the form and leave the count
    // as it was.
    void aRetryAfterALostReplyMakesOneRecord()
    {
        QFETCH(QString, operation);
        QFETCH(Row, values);
        QFETCH(QString, count);
        LostReplyDesk desk;
        // Starting from 0 is what gives the later 1 its meaning: a record already in the sample
        // data with the same marker would let the test pass without a write.
        QCOMPARE(desk.count(count), 0);
        KivoContractDialog *dialog = desk.open(operation, values);
        QVERIFY(dialog);
        // Becomes null when the form is destroyed. After the second press the raw pointer may
        // dangle, so only this one is asked whether the form has gone.
        QPointer<KivoContractDialog> alive(dialog);
        // Runs the event loop until the customer box has a selection, so the save does not go out
        // without its customer. Forms that have no such field skip the wait.
        if (auto *customer = dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Entidade"))) {
            QTRY_VERIFY(customer->currentIndex() >= 0);
        }
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave"));

        // This takes a number of replies and no operation, so it is armed after the customer wait
        // and right before the press; armed earlier, it could be used up by a lookup instead of
        // the save.
        desk.backend.loseNextReplies(1);
        QTest::mouseClick(save, Qt::LeftButton);
        // The error text is the sign that the lost reply was noticed. The form must also have left
        // its saving state, or the second press would not be a fresh attempt.
        QTRY_VERIFY(dialog->errorText().has_value());
        QVERIFY(!dialog->isSaving());
        QCOMPARE(desk.count(count), 1); // applied, though its reply never came

        QTest::mouseClick(save, Qt::LeftButton);
        // The closing of the form is how a successful save is recognised here; no other signal is
        // waited for.
        QTRY_VERIFY(!alive);
        QCOMPARE(desk.count(count), 1);
        const QStringList sent = desk.comIds(operation);
        QCOMPARE(sent.size(), 2);
        // Two empty ids would be equal as well, so the first is checked for content before the two
        // are compared.
        QVERIFY(!sent.first().isEmpty());
        QCOMPARE(sent.last(), sent.first());
    }

    // The clerk changes a field after the lost reply and saves again: the retry goes under the
    // first id, the edit follows as a change of the record made (or changed), and one record holds it.
    void anEditedRetryAfterALostReplyMakesOneRecordHoldingTheEdit_data()
    {
        // "field" is the object name of the input to edit and "typed" its new text. "count" finds
        // the record whether or not it has the edit, "holding" finds it only with the edit, and
        // "followUp" is the operation expected to bring that edit.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Row>("values");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("holding");
        QTest::addColumn<QString>("followUp");
        const QString ids = QStringLiteral("1003");
        // Stops right after LIKE, so each row has to append its own quoted pattern, and may add
        // further conditions behind it.
        const QString lines = QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' "
                                             "AND repair = 1003 AND fields LIKE ");
        // The edit goes into the brand while the count looks at the equipment text, so the count
        // stays at 1 when the edit arrives. A count that depended on the edited field would drop
        // to 0.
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
        // Applying the same change twice would still leave one repair with this text, so for this
        // row the count cannot show a repeat; the comparison of request ids in the test body does
        // that.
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
        // The pattern takes name and value as a pair, ["Quantidade","3"]. A bare 3 could match a
        // digit in some other part of the stored fields.
        QTest::newRow("repair line") << QStringLiteral("Line.Create")
                                     << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                      {QStringLiteral("Artigo"), QStringLiteral("PECA-EDITADA")},
                                                      {QStringLiteral("Descricao_Linha"), QStringLiteral("Peça editada")},
                                                      {QStringLiteral("Preco"), QStringLiteral("12.50")}})
                                     << QStringLiteral("kivoField_Quantidade") << QStringLiteral("3")
                                     << lines + QStringLiteral("'%PECA-EDITADA%'")
                                     << lines + QStringLiteral("'%PECA-EDITADA%' AND fields LIKE '%[\"Quantidade\",\"3\"]%'")
                                     << QStringLiteral("Line.Update");
        // The edited comment has a text of its own, so "holding" asks for the service name and the
        // comment in the same row; a comment stored in a second row would not satisfy it.
        QTest::newRow("credential") << QStringLiteral("Credential.Create")
                                    << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                     {QStringLiteral("Servico"), QStringLiteral("Conta editada")},
                                                     {QStringLiteral("Senha"), QStringLiteral("segredo")}})
                                    << QStringLiteral("kivoField_Comentarios") << QStringLiteral("PIN no envelope")
                                    << lines + QStringLiteral("'%Conta editada%'")
                                    << lines + QStringLiteral("'%Conta editada%' AND fields LIKE '%PIN no envelope%'")
                                    << QStringLiteral("Credential.Update");
        // The new value starts with the old one on purpose: '%Turquesa%' matches both "Turquesa"
        // and "Turquesa escuro", so the count holds at 1 across the edit, while '%Turquesa
        // escuro%' matches only afterwards.
        QTest::newRow("variable") << QStringLiteral("Variable.Create")
                                  << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                   {QStringLiteral("Variavel"), QStringLiteral("COR")},
                                                   {QStringLiteral("Valor"), QStringLiteral("Turquesa")}})
                                  << QStringLiteral("kivoField_Valor") << QStringLiteral("Turquesa escuro")
                                  << lines + QStringLiteral("'%Turquesa%'")
                                  << lines + QStringLiteral("'%Turquesa escuro%'") << QStringLiteral("Variable.Update");
        // Here the follow-up is the same operation as the first save, so the lost send, the retry
        // and the edit all land in one list of ids, which the test body has to take apart.
        QTest::newRow("action note") << QStringLiteral("Action.Save")
                                     << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                      {QStringLiteral("Accao"), QStringLiteral("1")},
                                                      {QStringLiteral("Descricao"), QStringLiteral("Receção anotada")}})
                                     << QStringLiteral("kivoField_Texto") << QStringLiteral("Cliente avisado")
                                     << lines + QStringLiteral("'%Receção anotada%'")
                                     << lines + QStringLiteral("'%Receção anotada%' AND fields LIKE '%Cliente avisado%'")
                                     << QStringLiteral("Action.Save");
        // The changed subject is expected as Email.Update, not as another Email.Send, so the
        // customer's message keeps a single row that now has both recipient and subject.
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
        // The count looks for the entry naming the first technician, marta, which stays in place
        // when the repair goes on to demo. Where the repair ended is read from its own record:
        // "Tecnico" is marta after the lost reply, so "holding" gives 0, and demo after the
        // correction, so it gives 1.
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

    // One press is lost, one field is edited, one more press is made. That second press has to
    // cause two requests: the first save again under its old id, then the edit under a new one.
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
        // The lookups have to be finished before the values are saved and edited, or one arriving
        // late could interfere with what the form holds.
        desk.waitForLookups(dialog);
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave"));
        auto *edit = dialog->findChild<QWidget *>(field);
        // findChild gives null for a wrong name or type. Checking both here makes a misspelt field
        // name in a data row a failed test and not a crash at the click.
        QVERIFY(save && edit);

        // Tied to the operation under test, so no other request can use up the loss.
        desk.loseNextReplyOf(operation);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(dialog->errorText().has_value());
        QCOMPARE(desk.count(count), 1); // applied, though its reply never came
        // Without this 0 the final 1 would prove nothing: the record might have matched "holding"
        // before anything was typed.
        QCOMPARE(desk.count(holding), 0);

        lostReplyType(edit, typed);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!alive);
        // Printed ahead of the comparisons, as a failing QCOMPARE leaves the function at once and
        // the second count would then be missing from the log.
        qInfo("%s: %d record(s), %d holding the edit", QTest::currentDataTag(), desk.count(count), desk.count(holding));
        QCOMPARE(desk.count(count), 1);
        QCOMPARE(desk.count(holding), 1);
        const QStringList sent = desk.comIds(operation);
        // At least two and not exactly two: where the edit goes under the same operation, as with
        // Move, the list has a third entry.
        QVERIFY(sent.size() >= 2);
        QCOMPARE(sent.at(1), sent.at(0));
        // The edit went once, as a change of its own under an id of its own.
        const QStringList after = followUp == operation ? sent.mid(2) : desk.comIds(followUp);
        // For Move the ids read lost, retry, edit, so mid(2) leaves the last one; for Line.Create
        // the edit is looked up under Line.Update. Exactly one is required, which also guards the
        // first() below against an empty list.
        QCOMPARE(after.size(), 1);
        QVERIFY(after.first() != sent.first());
        // The shape of an id: at least 13 digits, a hyphen, then a number that does not begin with
        // 0. "1234567890123-1" passes; "1234567890123-01" and an id with 12 leading digits do not.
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
        // Unlike the edited saves above, no follow-up is expected here. The second press repeats
        // the first request unchanged and must leave the form open with a message, and a third
        // press ends it.
        LostReplyDesk desk;
        const QString ids = QStringLiteral("1003");
        const Row values = lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                         {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                                         {QStringLiteral("Serie_Documento"), QStringLiteral("A")}});
        const QString documents = QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x'");
        const QString issued = QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' "
                                              "AND repair = 1003 AND fields LIKE '%Documento FT%emitido%'");
        // The statement counts all documents of the company, so the starting number is taken
        // before the form opens and the later checks are relative to it.
        const int before = desk.count(documents);
        // Held in a QPointer from the start, because the form closing too early is one of the
        // outcomes this test has to detect.
        QPointer<KivoContractDialog> dialog = desk.open(QStringLiteral("Document.Create"), values);
        QVERIFY(dialog);
        desk.waitForLookups(dialog);
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave"));
        auto *closes = dialog->findChild<QCheckBox *>(QStringLiteral("kivoField_Fecha"));
        // The box must start unticked: click() toggles, so on a ticked box it would take the tick
        // away and the test would make the opposite edit.
        QVERIFY(save && closes && !closes->isChecked());

        desk.loseNextReplyOf(QStringLiteral("Document.Create"));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(dialog->errorText().has_value());
        QCOMPARE(desk.count(documents), before + 1);
        closes->click();
        QTest::mouseClick(save, Qt::LeftButton);
        // Waits for either outcome, the form gone or its saving finished. The null test comes
        // first because isSaving() cannot be asked of a destroyed form; the next check then tells
        // the two apart.
        QTRY_VERIFY(!dialog || !dialog->isSaving());
        QVERIFY2(dialog, "the form closed as if the edit had been saved");
        // A missing error text becomes an empty string, so the check below fails with a readable
        // message instead of reading an empty optional.
        const QString told = dialog->errorText().value_or(QString());
        QVERIFY2(told.contains(QStringLiteral("não entraram")), qPrintable(told));
        QCOMPARE(desk.count(documents), before + 1);
        // The repair's own entry about the issued document is counted too, so a repeat that left
        // no second document but wrote a second entry would still be caught.
        QCOMPARE(desk.count(issued), 1);
        const QStringList sent = desk.comIds(QStringLiteral("Document.Create"));
        // Exactly two sends, the lost one and its retry: the tick caused no third request under an
        // id of its own.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1), sent.at(0));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$")).match(sent.at(0)).hasMatch());

        // Nothing is sent again: the form closes.
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(desk.comIds(QStringLiteral("Document.Create")).size(), 2);
        QCOMPARE(desk.count(documents), before + 1);
    }

    // The change that follows an edited retry is lost too: the next press (in the same form, or
    // in the next one after it was closed) sends that change again under its own id, and the
    // line is not made twice.
    void aLostChangeAfterAnEditedRetryIsSentAgainNotMadeAgain_data()
    {
        // The two rows share everything up to the lost change and differ only in how it is taken
        // up again.
        QTest::addColumn<bool>("closed");
        QTest::newRow("same form") << false;
        QTest::newRow("form closed") << true;
    }

    // Loses two replies in a row, that of the Line.Create and that of the Line.Update bringing the
    // edit. The outcome must be one line with quantity 4 and two sends of each operation, each
    // pair under one id.
    void aLostChangeAfterAnEditedRetryIsSentAgainNotMadeAgain()
    {
        QFETCH(bool, closed);
        LostReplyDesk desk;
        // Kept as a pointer so the handler below can pass requests on to it and alter only the
        // reply.
        SampleBackend *sample = &desk.backend.useSampleBackend();
        // Shared by the handler and the test, so the wait further down reads the same number the
        // handler raises.
        auto changes = std::make_shared<int>(0);
        // The request is handled first and its reply marked afterwards, so a dropped change has
        // already been applied. The counter rises only for a Line.Update because && stops earlier
        // for anything else: a Line.Create leaves it at 0, the first change makes it 1 and is
        // dropped, the second makes it 2 and is answered.
        const auto loseFirstChange = [sample, changes](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            reply.drop = request.field(QStringLiteral("Operation")) == u"Line.Update" && ++*changes == 1;
            return reply;
        };
        // Put in place before the form opens, so the first change cannot pass by uncounted.
        desk.backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), loseFirstChange);
        const Row values = lostReplyRow({{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                                         {QStringLiteral("KIVO"), QStringLiteral("1003")},
                                         {QStringLiteral("Artigo"), QStringLiteral("PECA-DUAS-VEZES")},
                                         {QStringLiteral("Descricao_Linha"), QStringLiteral("Peça reenviada")}});
        const QString lines = QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' "
                                             "AND repair = 1003 AND fields LIKE '%PECA-DUAS-VEZES%'");
        const QString holding = lines + QStringLiteral(" AND fields LIKE '%[\"Quantidade\",\"4\"]%'");
        QPointer<KivoContractDialog> dialog = desk.open(QStringLiteral("Line.Create"), values);
        QVERIFY(dialog);
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave"));
        // Takes the reply of the Line.Create; the change sent later loses its own through the
        // handler above.
        desk.backend.loseNextReplies(1);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(dialog->errorText().has_value());
        lostReplyType(dialog->findChild<QWidget *>(QStringLiteral("kivoField_Quantidade")), QStringLiteral("4"));
        QTest::mouseClick(save, Qt::LeftButton);
        // The error text of the first loss could still be showing, so it cannot mark the second
        // one. The counter shows that the change arrived, isSaving() that the form has given up on
        // it, and only then is the text read.
        QTRY_COMPARE(*changes, 1);
        QTRY_VERIFY(!dialog->isSaving());
        QVERIFY(dialog->errorText().has_value());
        QCOMPARE(desk.count(lines), 1);
        if (closed) {
            // Closes the form while the change is still unconfirmed, and waits for its destruction
            // so the next form is opened with the first one truly gone.
            dialog->reject();
            QTRY_VERIFY(!dialog);
            // The next new line opens blank and offers the kept change of the line made: confirmed
            // alone, it goes as itself, under its id.
            dialog = desk.open(QStringLiteral("Line.Create"), Row{{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                                                                  {QStringLiteral("KIVO"), QStringLiteral("1003")}});
            QVERIFY(dialog);
            QVERIFY(dialog->errorText().value_or(QString()).startsWith(QStringLiteral("Uma gravação anterior")));
            QCOMPARE(dialog->values().value(QStringLiteral("Artigo")), QString());
            // The button is looked up in the new form. "save" still points into the destroyed one
            // and must not be used in this branch.
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractConfirmEarlier")),
                              Qt::LeftButton);
            // Good news, not drawn as an error.
            QTRY_COMPARE(dialog->noticeText(),
                         std::optional<QString>(QStringLiteral("A gravação anterior ficou confirmada, sem se repetir.")));
            QCOMPARE(dialog->errorText(), std::nullopt);
            // The label named for errors also shows the good news, so its colour is what sets the
            // two apart: the text has to be this green.
            auto *line = dialog->findChild<QLabel *>(QStringLiteral("kivoContractError"));
            QVERIFY(line->isVisible());
            QCOMPARE(line->palette().color(QPalette::WindowText), QColor(0x1e, 0x7b, 0x34));
            dialog->reject();
        } else {
            // In the form still open an ordinary save takes the pending change up again; the
            // counts below show that it does not send the Line.Create a third time.
            QTest::mouseClick(save, Qt::LeftButton);
        }
        QTRY_VERIFY(!dialog);
        QCOMPARE(desk.count(lines), 1);
        QCOMPARE(desk.count(holding), 1);
        // Two in both rows, the lost send and its retry, so neither way of resuming the change
        // made the line anew.
        QCOMPARE(desk.comIds(QStringLiteral("Line.Create")).size(), 2);
        const QStringList changed = desk.comIds(QStringLiteral("Line.Update"));
        // The dropped change and its repeat, under one id that differs from the id of the line's
        // creation.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1), changed.at(0));
        QVERIFY(changed.at(0) != desk.comIds(QStringLiteral("Line.Create")).at(0));
    }
};

// Supplies main() with the application object that widgets need. The .moc include has to follow
// because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TstServiceLostReplyRetries)
#include "tst_service_lost_reply_retries.moc"
