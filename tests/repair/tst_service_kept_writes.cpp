// A write of the service desk left unanswered outlives its form: closed, or the program started
// anew with only the outbox file left, it comes back on its own record and goes again as first
// sent, under its id; a create's next form opens blank. A password is never kept on disk, and
// each new form is a new action with a request id of its own.
#include "service_lost_reply_desk.h"

class TstServiceKeptWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void cleanup() { lostReplyCleanup(); }

    // A save's reply is lost and the clerk closes the form, or the program starts anew (the
    // run's memory gone, only the outbox file left); each row also names the other record a
    // create's next form is used for.
    void aLostSaveOutlivesItsForm_data()
    {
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
        FakePlugins plugins;
        plugins.install();
        LostReplyDesk desk;
        QPointer<KivoContractDialog> dialog = desk.open(operation, values);
        QVERIFY(dialog);
        desk.waitForLookups(dialog);
        if (operation == u"Update") {
            // A change's form shows its record as read when it opens: the change is typed over it.
            QTRY_VERIFY(!dialog->isSaving());
            dialog->findChild<QLineEdit *>(QStringLiteral("kivoField_Descricao"))
                ->setText(values.value(QStringLiteral("Descricao")));
        }
        desk.loseNextReplyOf(operation);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        QTRY_VERIFY(dialog->errorText().has_value());
        QCOMPARE(desk.count(count), 1);
        dialog->reject();
        QTRY_VERIFY(!dialog);
        if (restart) {
            WriteOutbox::closeForTesting();
        }

        // Opened afresh, as the repair screen opens it: its ids and nothing typed.
        Row fresh;
        for (const QString &name : {QStringLiteral("Reparacao"), QStringLiteral("KIVO"), QStringLiteral("Accao")}) {
            if (values.contains(name)) {
                fresh.insert(name, values.value(name));
            }
        }
        const QString name = field.mid(QStringLiteral("kivoField_").size());
        if (!other.isEmpty()) {
            dialog = desk.open(operation, fresh);
            QVERIFY(dialog);
            QVERIFY2(dialog->errorText().value_or(QString()).startsWith(QStringLiteral("Uma gravação anterior")),
                     qPrintable(dialog->errorText().value_or(QString())));
            QCOMPARE(dialog->hasEdits(), false);
            QCOMPARE(dialog->values().value(QStringLiteral("Descricao_Linha")), QString());
            QVERIFY(values.value(QStringLiteral("Descricao")).isEmpty()
                    || dialog->values().value(QStringLiteral("Descricao")) != values.value(QStringLiteral("Descricao")));
            dialog->reject();
            QTRY_VERIFY(!dialog);

            // Another record typed into the new form.
            dialog = desk.open(operation, other);
            QVERIFY(dialog);
            desk.waitForLookups(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
            if (otherCount == count) {
                QTRY_VERIFY(dialog->errorText().value_or(QString()).startsWith(QStringLiteral("Esta reparação já tem")));
            } else {
                QTRY_VERIFY2(!dialog, qPrintable(dialog ? dialog->errorText().value_or(QString()) : QString()));
            }
            if (otherCount == count) {
                // One document per repair: the kept one is confirmed once, the new one refused.
                QVERIFY(dialog);
                QCOMPARE(desk.count(count), 1);
            } else {
                QCOMPARE(desk.count(count), 1);
                QCOMPARE(desk.count(otherCount), 1);
            }
            const QStringList ids = desk.comIds(operation);
            QCOMPARE(ids.size(), 3);
            QCOMPARE(ids.at(1), ids.at(0));
            QVERIFY(ids.at(2) != ids.at(0));
            return;
        }

        dialog = desk.open(operation, fresh);
        QVERIFY(dialog);
        auto *edit = dialog->findChild<QWidget *>(field);
        QVERIFY(edit);
        if (operation == u"Update") {
            // The repair can be read: the kept change goes first under its id, is settled by its
            // answer, and the form shows the repair as stored.
            QTRY_VERIFY2(dialog->noticeText().value_or(QString()).contains(QStringLiteral("ficou gravada, uma só vez")),
                         qPrintable(dialog->errorText().value_or(QString())));
            QCOMPARE(dialog->hasEdits(), false);
            QCOMPARE(desk.comIds(operation).size(), 2);
        } else {
            const QString kept = QStringLiteral(
                "Esta gravação ficou sem resposta e pode já estar feita. \"Guardar\" confirma-a sem a repetir.");
            QCOMPARE(dialog->errorText(), std::optional<QString>(kept));
            QCOMPARE(dialog->values().value(name), sent);
        }
        desk.waitForLookups(dialog);
        if (!typed.isEmpty()) {
            lostReplyType(edit, typed);
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        qInfo("%s: %d record(s), %d holding the edit", QTest::currentDataTag(), desk.count(count), desk.count(holding));
        QCOMPARE(desk.count(count), 1);
        QCOMPARE(desk.count(holding), 1);
        const QStringList ids = desk.comIds(operation);
        QVERIFY(ids.size() >= 2);
        QCOMPARE(ids.at(1), ids.at(0));
        // The edit is not the kept request under its id: it goes after it under its own.
        if (!typed.isEmpty() && typed != sent && ids.size() > 2) {
            QVERIFY(ids.at(2) != ids.at(0));
        }
    }

    // "Alterar reparação" is never laid over another user's later change of the repair: a change
    // carries the stamp the repair was read with and is refused once another came since, the form
    // then showing the repair as stored with what the clerk typed over it; a kept change is settled
    // by its own id when the form opens again, which then shows the stored repair.
    void aRepairChangeIsNeverLaidOverAnotherUsers_data()
    {
        QTest::addColumn<bool>("lostFirst");
        QTest::newRow("another user's change between reading and saving") << false;
        QTest::newRow("a kept change, another user's change, the form opened again") << true;
    }

    void aRepairChangeIsNeverLaidOverAnotherUsers()
    {
        QFETCH(bool, lostFirst);
        LostReplyDesk desk;
        const Row values = lostReplyRow({{QStringLiteral("Reparacao"), QStringLiteral("1010")},
                                         {QStringLiteral("KIVO"), QStringLiteral("1010")}});
        const auto stored = [&desk](const QString &what) {
            return desk.count(QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE number = 1010 AND ") + what);
        };
        const auto otherUser = [&desk] {
            QSqlQuery query(desk.backend.useSampleBackend().database());
            QVERIFY(query.exec(QStringLiteral(
                "UPDATE kivo_repairs SET brand = 'MarcaDaMarta', record = json_set(record, '$.Alterado', 'da-marta', "
                "'$.Observacoes', 'marta: cliente ligou') WHERE number = 1010")));
        };
        const auto save = [](KivoContractDialog *form) {
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        };
        QPointer<KivoContractDialog> dialog = desk.open(QStringLiteral("Update"), values);
        QVERIFY(dialog);
        desk.waitForLookups(dialog);
        QTRY_COMPARE(dialog->values().value(QStringLiteral("Modelo")), QStringLiteral("ThinkPad T14"));
        if (lostFirst) {
            lostReplyType(dialog->findChild<QWidget *>(QStringLiteral("kivoField_Modelo")), QStringLiteral("ModeloK2"));
            desk.loseNextReplyOf(QStringLiteral("Update"));
            save(dialog);
            QTRY_VERIFY(dialog->errorText().has_value());
            QTRY_VERIFY(!dialog->isSaving());
            dialog->reject();
            QTRY_VERIFY(!dialog);
            otherUser();
            dialog = desk.open(QStringLiteral("Update"), values);
            QVERIFY(dialog);
            desk.waitForLookups(dialog);
            // Settled by the answer to its own id; the form shows the repair as stored now.
            QTRY_VERIFY2(dialog->noticeText().value_or(QString()).contains(QStringLiteral("ficou gravada, uma só vez")),
                         qPrintable(dialog->errorText().value_or(QString())));
            QCOMPARE(dialog->values().value(QStringLiteral("Marca")), QStringLiteral("MarcaDaMarta"));
            QCOMPARE(dialog->values().value(QStringLiteral("Modelo")), QStringLiteral("ModeloK2"));
            const QStringList ids = desk.comIds(QStringLiteral("Update"));
            QCOMPARE(ids.size(), 2);
            QCOMPARE(ids.at(1), ids.at(0));
            lostReplyType(dialog->findChild<QWidget *>(QStringLiteral("kivoField_Orcamento")), QStringLiteral("80"));
            save(dialog);
            QTRY_VERIFY2(!dialog, qPrintable(dialog ? dialog->errorText().value_or(QString()) : QString()));
            QCOMPARE(stored(QStringLiteral("brand = 'MarcaDaMarta' AND model = 'ModeloK2' AND record LIKE "
                                           "'%marta: cliente ligou%'")),
                     1);
            return;
        }
        lostReplyType(dialog->findChild<QWidget *>(QStringLiteral("kivoField_Modelo")), QStringLiteral("ModeloA2"));
        otherUser();
        save(dialog);
        QTRY_VERIFY(!dialog || !dialog->isSaving());
        QVERIFY2(dialog, "laid over another user's change");
        const QString said = dialog->errorText().value_or(QString());
        QVERIFY2(said.contains(QStringLiteral("foi alterada entretanto por outro utilizador")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("Modelo: guardado \"ThinkPad T14\", escrito \"ModeloA2\"")), qPrintable(said));
        QCOMPARE(stored(QStringLiteral("brand = 'MarcaDaMarta' AND model = 'ThinkPad T14'")), 1);
        // The stored repair, with what was typed over it: nothing typed is lost.
        QCOMPARE(dialog->values().value(QStringLiteral("Marca")), QStringLiteral("MarcaDaMarta"));
        QCOMPARE(dialog->values().value(QStringLiteral("Modelo")), QStringLiteral("ModeloA2"));
        QVERIFY(dialog->hasEdits());
        save(dialog);
        QTRY_VERIFY2(!dialog, qPrintable(dialog ? dialog->errorText().value_or(QString()) : QString()));
        QCOMPARE(stored(QStringLiteral("brand = 'MarcaDaMarta' AND model = 'ModeloA2' AND record LIKE "
                                       "'%marta: cliente ligou%'")),
                 1);
    }

    // A credential's password never lies on disk: its save left unanswered is not kept, the
    // clerk reads so, and the next new form opens blank with nothing to confirm.
    void aLostSaveWithAPasswordIsNotKept()
    {
        LostReplyDesk desk;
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
        QVERIFY2(dialog->errorText()->contains(QStringLiteral("não ficam guardados no computador")),
                 qPrintable(*dialog->errorText()));
        dialog->reject();
        QTRY_VERIFY(!dialog);
        WriteOutbox::closeForTesting();
        QFile file(WriteOutbox::filePath());
        QVERIFY(!file.open(QIODevice::ReadOnly) || !file.readAll().contains("segredo-4417"));
        QFile wal(WriteOutbox::filePath() + QStringLiteral("-wal"));
        QVERIFY(!wal.open(QIODevice::ReadOnly) || !wal.readAll().contains("segredo-4417"));

        dialog = desk.open(QStringLiteral("Credential.Create"),
                           Row{{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                               {QStringLiteral("KIVO"), QStringLiteral("1003")}});
        QVERIFY(dialog);
        QCOMPARE(dialog->errorText(), std::optional<QString>());
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("kivoContractConfirmEarlier")));
    }

    void anotherFormGetsAnotherRequestId()
    {
        LostReplyDesk desk;
        const Row values = lostReplyRow({{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                                         {QStringLiteral("KIVO"), QStringLiteral("1003")},
                                         {QStringLiteral("Servico"), QStringLiteral("Conta repetida")},
                                         {QStringLiteral("Senha"), QStringLiteral("1")}});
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
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.first() != sent.last());
    }
};

QTEST_MAIN(TstServiceKeptWrites)
#include "tst_service_kept_writes.moc"
