// Each write of the service desk, its reply lost after the sample back end applied it: the form
// says so and stays open, the second press sends the same request id, and the back end holds
// one record, not two.
#include "core/client/quenzor_service.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_contract_dialog.h"

#include "fake_backend.h"
#include "sample_office_window.h"
#include "sample_sign_in.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {
KivoContracts lostReplyContracts()
{
    QFile file(QStringLiteral(":/assets/kivo-contracts.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return readKivoContracts(file.readAll()).value_or(KivoContracts());
}

struct LostReplyDesk : SampleOfficeWindow
{
    LostReplyDesk()
    {
        navigator->resetTo(new QWidget);
        window->show();
    }

    KivoContractDialog *open(const QString &operation, const Row &values)
    {
        KivoContractDialogArgs args;
        args.service = service.get();
        args.session = session;
        args.operation = operation;
        args.title = operation;
        args.contract = lostReplyContracts().value(operation);
        args.values = values;
        args.hidden = {QStringLiteral("Reparacao"), QStringLiteral("KIVO")};
        TaskRunner::run(navigator, [](QWidget *context, KivoContractDialogArgs a) -> QCoro::Task<void> {
            co_await KivoContractDialog::open(context, std::move(a));
        }(navigator->currentPage(), std::move(args)));
        return window->findChild<KivoContractDialog *>(QStringLiteral("kivoContractDialog"));
    }

    int count(const QString &sql)
    {
        QSqlQuery query(backend.useSampleBackend().database());
        return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
    }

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

Row lostReplyRow(std::initializer_list<std::pair<QString, QString>> values)
{
    Row row;
    for (const auto &[name, value] : values) {
        row.insert(name, value);
    }
    return row;
}
} // namespace

class TstServiceLostReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void aRetryAfterALostReplyMakesOneRecord_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Row>("values");
        QTest::addColumn<QString>("count");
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
        QTest::newRow("repair line") << QStringLiteral("Line.Create")
                                     << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                      {QStringLiteral("Artigo"), QStringLiteral("PECA-PERDIDA")},
                                                      {QStringLiteral("Descricao_Linha"), QStringLiteral("Peça avulsa")},
                                                      {QStringLiteral("Preco"), QStringLiteral("12.50")}})
                                     << QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' "
                                                       "AND repair = 1003 AND fields LIKE '%PECA-PERDIDA%'");
        QTest::newRow("credential") << QStringLiteral("Credential.Create")
                                    << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                                                     {QStringLiteral("Servico"), QStringLiteral("Conta perdida")},
                                                     {QStringLiteral("Senha"), QStringLiteral("segredo")}})
                                    << QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' "
                                                      "AND repair = 1003 AND fields LIKE '%Conta perdida%'");
        QTest::newRow("e-mail to the customer")
            << QStringLiteral("Email.Send")
            << lostReplyRow({{QStringLiteral("Reparacao"), ids}, {QStringLiteral("KIVO"), ids},
                             {QStringLiteral("Email"), QStringLiteral("ana@example.pt")},
                             {QStringLiteral("Texto"), QStringLiteral("Está pronta.")}})
            << QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' AND repair = 1003 "
                              "AND fields LIKE '%ana@example.pt%'");
    }

    void aRetryAfterALostReplyMakesOneRecord()
    {
        QFETCH(QString, operation);
        QFETCH(Row, values);
        QFETCH(QString, count);
        LostReplyDesk desk;
        QCOMPARE(desk.count(count), 0);
        KivoContractDialog *dialog = desk.open(operation, values);
        QVERIFY(dialog);
        QPointer<KivoContractDialog> alive(dialog);
        if (auto *customer = dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Entidade"))) {
            QTRY_VERIFY(customer->currentIndex() >= 0);
        }
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave"));

        desk.backend.loseNextReplies(1);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(dialog->errorText().has_value());
        QVERIFY(!dialog->isSaving());
        QCOMPARE(desk.count(count), 1); // applied, though its reply never came

        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!alive);
        QCOMPARE(desk.count(count), 1);
        const QStringList sent = desk.comIds(operation);
        QCOMPARE(sent.size(), 2);
        QVERIFY(!sent.first().isEmpty());
        QCOMPARE(sent.last(), sent.first());
    }

    // The clerk changes a field after the lost reply and saves again: the retry goes under the
    // first id, the edit follows as a change of the repair made, and one repair holds it.
    void anEditedRetryAfterALostReplyMakesOneRecordHoldingTheEdit_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Row>("values");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("holding");
        QTest::newRow("new repair") << QStringLiteral("Create")
                                    << lostReplyRow({{QStringLiteral("Entidade"), QStringLiteral("C0002")},
                                                     {QStringLiteral("Descricao"), QStringLiteral("Portátil editado")},
                                                     {QStringLiteral("CondicoesAceites"), QStringLiteral("true")}})
                                    << QStringLiteral("kivoField_Marca") << QStringLiteral("Lenovo")
                                    << QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = 'x' "
                                                      "AND equipment = 'Portátil editado'")
                                    << QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = 'x' "
                                                      "AND equipment = 'Portátil editado' AND brand = 'Lenovo'");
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
                                                         "AND number = 1010 AND model = 'T14'");
    }

    void anEditedRetryAfterALostReplyMakesOneRecordHoldingTheEdit()
    {
        QFETCH(QString, operation);
        QFETCH(Row, values);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, count);
        QFETCH(QString, holding);
        LostReplyDesk desk;
        KivoContractDialog *dialog = desk.open(operation, values);
        QVERIFY(dialog);
        QPointer<KivoContractDialog> alive(dialog);
        if (auto *customer = dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Entidade"))) {
            QTRY_VERIFY(customer->currentIndex() >= 0);
        }
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave"));
        auto *edit = dialog->findChild<QLineEdit *>(field);
        QVERIFY(save && edit);

        desk.backend.loseNextReplies(1);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(dialog->errorText().has_value());
        QCOMPARE(desk.count(count), 1);
        QCOMPARE(desk.count(holding), 0);

        edit->clear();
        QTest::keyClicks(edit, typed);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!alive);
        qInfo("%s: %d record(s), %d holding the edit", QTest::currentDataTag(), desk.count(count), desk.count(holding));
        QCOMPARE(desk.count(count), 1);
        QCOMPARE(desk.count(holding), 1);
        const QStringList sent = desk.comIds(operation);
        QVERIFY(sent.size() >= 2);
        QCOMPARE(sent.at(1), sent.at(0));
        const QRegularExpression form(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$"));
        for (const QString &id : sent + desk.comIds(QStringLiteral("Update"))) {
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        }
    }

    // The create's reply is lost and the clerk closes the form: the next "Nova reparação" opens
    // with what was sent and says it may already be made; saving it, edited, leaves one repair
    // holding the edit.
    void aLostCreateOutlivesItsForm()
    {
        LostReplyDesk desk;
        const Row values = lostReplyRow({{QStringLiteral("Entidade"), QStringLiteral("C0002")},
                                         {QStringLiteral("Descricao"), QStringLiteral("Portátil esquecido")},
                                         {QStringLiteral("CondicoesAceites"), QStringLiteral("true")}});
        const QString count = QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = 'x' "
                                             "AND equipment = 'Portátil esquecido'");
        const QString holding = count + QStringLiteral(" AND brand = 'Asus'");
        QPointer<KivoContractDialog> dialog = desk.open(QStringLiteral("Create"), values);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Entidade"))->currentIndex() >= 0);
        desk.backend.loseNextReplies(1);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        QTRY_VERIFY(dialog->errorText().has_value());
        QCOMPARE(desk.count(count), 1);
        dialog->reject();
        QTRY_VERIFY(!dialog);

        dialog = desk.open(QStringLiteral("Create"), Row());
        QVERIFY(dialog);
        QVERIFY(dialog->errorText().has_value());
        auto *equipment = dialog->findChild<QLineEdit *>(QStringLiteral("kivoField_Descricao"));
        QVERIFY(equipment);
        QCOMPARE(equipment->text(), QStringLiteral("Portátil esquecido"));
        QTRY_VERIFY(dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Entidade"))->currentIndex() >= 0);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("kivoField_Marca")), QStringLiteral("Asus"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        qInfo("form closed: %d repair(s), %d holding the edit", desk.count(count), desk.count(holding));
        QCOMPARE(desk.count(count), 1);
        QCOMPARE(desk.count(holding), 1);
        const QStringList sent = desk.comIds(QStringLiteral("Create"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1), sent.at(0));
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

QTEST_MAIN(TstServiceLostReplies)
#include "tst_service_lost_replies.moc"
