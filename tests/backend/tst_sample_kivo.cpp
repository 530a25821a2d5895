// The service module of the sample back end: repairs are stored state that the list, the
// dashboard and the value lists read, each operation of "KIVO" has its own handler, and a
// write is applied once per ComId and operation.
#include "sample_backend.h"

#include "soap_test_rows.h"

#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
using FieldList = QList<std::pair<QString, QString>>;

// The sample back end on a file of its own, signed in to company "x".
class Workshop
{
public:
    // Signing in belongs to construction, so a Workshop can send requests as soon as it exists.
    // The registry is a parameter because a test that needs its own operation has to add it before
    // the back end takes the registry over.
    explicit Workshop(const QString &path, HandlerRegistry registry = HandlerRegistry::sampleBackend())
        : m_backend(std::move(registry))
    {
        // An empty log function keeps the back end's messages out of the test output.
        m_backend.setLog([](const QString &) {});
        // A constructor has no result that could tell the test about a failed open, so qFatal ends
        // the run with the reason.
        if (!m_backend.open(path)) {
            qFatal("sample back end: %s", qPrintable(m_backend.errorString()));
        }
        const SoapReply access = m_backend.handle(parsedRequest(SoapReply::envelope(
            "<Access><Username>demo</Username><Password>demo</Password><IP>Mobile</IP><Programa>POS</Programa></Access>")));
        // The reply carries a session row per company, and the one of "x" supplies the session
        // that kivo() sends. Without such a row m_session stays empty and the requests go out with
        // an empty Session element.
        for (const SoapNode &row : replyRows(access, QStringLiteral("Session"))) {
            if (row.field(QStringLiteral("Empresa")) == u"x") {
                m_session = row.field(QStringLiteral("Sessao"));
            }
        }
    }

    // One service-module request as the office client sends it.
    SoapReply kivo(const QString &operation, const FieldList &fields = {}, const QString &comId = {},
                   const QString &action = QStringLiteral("KIVO"))
    {
        // Without a comId each call takes the next number, "k-1", "k-2" and so on, so two calls
        // are two separate requests; a test of repeats passes its own id. The count starts again
        // with each Workshop, so a second one on the same file sends "k-1" once more. Operation,
        // action and comId go in as they are and must be plain XML text.
        QString xml = QStringLiteral("<JQ><Session>") + m_session + QStringLiteral("</Session><job><xml xmlns=\"\" ComId=\"")
            + (comId.isEmpty() ? QStringLiteral("k-%1").arg(++m_comIds) : comId)
            + QStringLiteral("\"><Action>") + action + QStringLiteral("</Action><Version>1.0</Version><Operation>") + operation
            + QStringLiteral("</Operation>");
        // Fields become elements in list order, and a name that is listed twice is sent twice.
        // That is why tests that replace a value first remove the old entry. Values are escaped,
        // so text with quotes or angle brackets arrives as text.
        for (const auto &[name, value] : fields) {
            xml += QLatin1Char('<') + name + QLatin1Char('>') + QString::fromUtf8(SoapReply::escape(value))
                + QStringLiteral("</") + name + QLatin1Char('>');
        }
        xml += QStringLiteral("</xml></job></JQ>");
        return m_backend.handle(parsedRequest(SoapReply::envelope(xml.toUtf8())));
    }

    // Every repair row of a Query, both result sets.
    QList<SoapNode> repairs(const QString &filter = QStringLiteral("%"), const QString &entity = QStringLiteral("-1"))
    {
        // The defaults narrow nothing: "%" matches any text and "-1" stands for every customer,
        // which gives all 12 sample repairs. The three remaining fields are sent wide open as
        // well, so a test's filter and entity alone decide what is found.
        const SoapReply reply = kivo(QStringLiteral("Query"), {{QStringLiteral("Entidade"), entity},
                                                               {QStringLiteral("KIVO"), QStringLiteral("0")},
                                                               {QStringLiteral("Filtro"), filter},
                                                               {QStringLiteral("Estado"), QStringLiteral("%")},
                                                               {QStringLiteral("Fechado"), QStringLiteral("%")},
                                                               {QStringLiteral("Aberto"), QStringLiteral("%")}});
        // The rows of the second set follow those of the first, so tests that compare order or
        // take first() depend on this concatenation.
        return replyRows(reply) + replyRows(reply, QStringLiteral("Empresa1"));
    }

    // Changes the database past the handlers, to set up states that a test could not reach, or not
    // as directly, through requests. QVERIFY2 leaves this method and marks the test as failed, but
    // by default the calling test goes on with its next line.
    void exec(const QString &sql)
    {
        QSqlQuery query(m_backend.database());
        QVERIFY2(query.exec(sql), qPrintable(sql));
    }

    QString scalar(const QString &sql) const
    {
        QSqlQuery query(m_backend.database());
        return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }

private:
    // Takes over the registry passed to the constructor, so operations must be added to it before
    // that.
    SampleBackend m_backend;
    // Set once, by the sign-in in the constructor, and sent with every request of kivo().
    QString m_session;
    // The number of the last generated ComId; it is raised before use, so the first id is "k-1".
    int m_comIds = 0;
};

// A complete, accepted creation that tests send whole or with one field changed. Its values are
// also expected results elsewhere: C0003 reads back as "Carla Sousa", ENT as "Entrada", the model
// is the search text after reopening, and 80.50 must survive a later change. Entidade and
// Descricao are the two fields whose absence is tested as a refusal.
const FieldList newRepair{{QStringLiteral("Entidade"), QStringLiteral("C0003")},
                          {QStringLiteral("Descricao"), QStringLiteral("Tablet")},
                          {QStringLiteral("Marca"), QStringLiteral("Lenovo")},
                          {QStringLiteral("Modelo"), QStringLiteral("Tab M10")},
                          {QStringLiteral("Serie"), QStringLiteral("HA1B2C3D")},
                          {QStringLiteral("Estado"), QStringLiteral("ENT")},
                          {QStringLiteral("Orcamento"), QStringLiteral("80.50")},
                          {QStringLiteral("Urgente"), QStringLiteral("true")}};

// Collects one field of each row, keeping row order and duplicates, so callers can compare the
// order of a reply or count how often a name occurs.
QStringList values(const QList<SoapNode> &rows, const QString &key)
{
    QStringList out;
    for (const SoapNode &row : rows) {
        out.append(row.field(key));
    }
    return out;
}

// The message of the first row. Tests compare it with QString() to show that a write was accepted;
// a null and an empty string compare equal, so either passes. With no rows at all, value(0) gives
// a default-constructed node instead of reading out of range.
QString errorText(const SoapReply &reply)
{
    return replyRows(reply).value(0).field(QStringLiteral("Erro_Texto"));
}
} // namespace

// Qt Test runs the private slots in order, and a slot ending in _data supplies the rows for the
// slot of the same name, which then runs once per row. Each test works on a new database in its
// own temporary directory, declared before the Workshop so that it is removed after the back end
// is gone. A new database holds 12 repairs, the last numbered 1012, so the first one created is
// 1013.
class TestSampleKivo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sampleRepairsAreDatedFromCreationAndNameStoredCustomers()
    {
        QTemporaryDir dir;
        Workshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        const QList<SoapNode> all = workshop.repairs();
        // The total over both result sets of the Query; other tests rely on the same 12 as their
        // starting count.
        QCOMPARE(all.size(), 12);
        // Whole names are counted, not parts of them. The two repairs of Ana Martins are the 1011
        // and 1003 that the text filter finds in the next test.
        QCOMPARE(values(all, QStringLiteral("Nome")).count(QStringLiteral("Ana Martins")), 2);
        QCOMPARE(values(all, QStringLiteral("Nome")).count(QStringLiteral("Diogo Ferreira")), 1);
        const QStringList starts = values(all, QStringLiteral("Data_Inicio"));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
        // The sample dates follow the current day, so the test looks for at least one repair from
        // today and one from yesterday instead of fixed dates. Comparing only the start leaves
        // room for a time after the date.
        QVERIFY(std::any_of(starts.cbegin(), starts.cend(), [&](const QString &s) { return s.startsWith(today); }));
        QVERIFY(std::any_of(starts.cbegin(), starts.cend(), [&](const QString &s) { return s.startsWith(yesterday); }));
        // Checked on the first row only: these fields must be filled, whatever they hold. The key
        // is the failure message, so a failure says which field was empty.
        for (const QString &key : {QStringLiteral("Reparacao"), QStringLiteral("Entidade"), QStringLiteral("Descricao"),
                                   QStringLiteral("Marca"), QStringLiteral("Modelo"), QStringLiteral("Serie"),
                                   QStringLiteral("Descricao_Estado"), QStringLiteral("Data_Fim")}) {
            QVERIFY2(!all.first().field(key).isEmpty(), qPrintable(key));
        }
    }

    // Each row gives the text filter, the customer and the expected numbers in the order of the
    // reply. The rows with two hits expect the higher number first, as in 1011 before 1003.
    void queryFiltersByTextAndCustomer_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("customer name") << "%Ana%" << "-1" << QStringList{"1011", "1003"};
        QTest::newRow("number") << "%1002%" << "-1" << QStringList{"1002"};
        QTest::newRow("equipment model") << "%OfficeJet%" << "-1" << QStringList{"1008", "1002"};
        // The text matches everything here, so the customer code alone brings the result down to
        // one repair.
        QTest::newRow("one customer's") << "%" << "C0005" << QStringList{"1006"};
        // The names that "%Ana%" finds have no space before "Ana", so nothing may match. Were the
        // space dropped on the way, this filter would find 1011 and 1003 like the first row.
        QTest::newRow("spaces kept") << "% Ana%" << "-1" << QStringList{};
        // The text is a value, never part of the statement.
        QTest::newRow("quote") << "%' OR 1=1 --%" << "-1" << QStringList{};
    }

    void queryFiltersByTextAndCustomer()
    {
        QFETCH(QString, filter);
        QFETCH(QString, entity);
        QFETCH(QStringList, numbers);
        QTemporaryDir dir;
        Workshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        QStringList found = values(workshop.repairs(filter, entity), QStringLiteral("Reparacao"));
        // The lists are compared element by element, so a right set of repairs in a wrong order
        // fails too.
        QCOMPARE(found, numbers);
    }

    void createdRepairSurvivesReopeningAndCountsOnTheDashboard()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("k.sqlite"));
        {
            // The inner block ends the life of the first Workshop before the second opens the same
            // path. What the second one finds must therefore come from the file and not from
            // memory.
            Workshop workshop(path);
            const SoapReply created = workshop.kivo(QStringLiteral("Create"), newRepair);
            QCOMPARE(replyRows(created).value(0).field(QStringLiteral("Reparacao")), QStringLiteral("1013"));
            const QList<SoapNode> dashboard = replyRows(workshop.kivo(QStringLiteral("Dashboard")));
            // The 12 sample repairs and the new one, counted on the very next request.
            QCOMPARE(dashboard.value(0).field(QStringLiteral("Ordens")), QStringLiteral("13"));
            // The activities are the second result set of the Dashboard, and the repair just
            // created must head them.
            const QList<SoapNode> activities =
                replyRows(workshop.kivo(QStringLiteral("Dashboard")), QStringLiteral("Empresa1"));
            QCOMPARE(activities.value(0).field(QStringLiteral("Tipo")), QStringLiteral("ordem"));
            QCOMPARE(activities.value(0).field(QStringLiteral("Referencia")), QStringLiteral("1013"));
        }
        Workshop reopened(path);
        const QList<SoapNode> found = reopened.repairs(QStringLiteral("%Tab M10%"));
        QCOMPARE(found.size(), 1);
        // The creation sent only the codes C0003 and ENT; the customer's name and the wording of
        // the state are supplied when the repair is read.
        QCOMPARE(found.first().field(QStringLiteral("Nome")), QStringLiteral("Carla Sousa"));
        QCOMPARE(found.first().field(QStringLiteral("Descricao_Estado")), QStringLiteral("Entrada"));
        // No start date was sent with the creation, so the back end must have set today's itself.
        QVERIFY(found.first().field(QStringLiteral("Data_Inicio")).startsWith(QDate::currentDate().toString(Qt::ISODate)));
    }

    void createRefusesWithoutCustomerOrEquipment_data()
    {
        // The one field of newRepair that the request leaves out.
        QTest::addColumn<QString>("dropped");
        QTest::newRow("no customer") << "Entidade";
        QTest::newRow("no equipment") << "Descricao";
    }

    void createRefusesWithoutCustomerOrEquipment()
    {
        QFETCH(QString, dropped);
        QTemporaryDir dir;
        Workshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        FieldList fields;
        // All other fields stay as in the accepted creation, so the missing one is the only
        // possible reason for the refusal.
        for (const auto &field : newRepair) {
            if (field.first != dropped) {
                fields.append(field);
            }
        }
        const SoapReply reply = workshop.kivo(QStringLiteral("Create"), fields);
        QCOMPARE(replyRows(reply).value(0).field(QStringLiteral("Erro")), QStringLiteral("1"));
        QVERIFY(!errorText(reply).isEmpty());
        // Still the 12 sample repairs: the refusal must not leave a partly filled repair behind.
        QCOMPARE(workshop.scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_repairs")), QStringLiteral("12"));
    }

    // Six fields for Create and the same six for Update, plus one row for Move, make 13 runs. The
    // message names the field in the user's words, such as "Prazo de serviço" for SLA, and is
    // compared to the letter. Four fields share the ending kept in list; technician and urgent
    // have wordings of their own.
    void valuesOutsideTheirListsAreRefusedOnCreateUpdateAndMove_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString list = QStringLiteral("\"ZZZ-999\" não é um dos valores da lista: escolha um da lista.");
        for (const char *operation : {"Create", "Update"}) {
            // A QByteArray can be joined with the literals below, which two plain C strings
            // cannot, so each row gets a name like "Create state".
            const QByteArray name(operation);
            QTest::newRow(name + " state") << operation << "Estado" << "ZZZ-999" << "Estado: " + list;
            QTest::newRow(name + " service term") << operation << "SLA" << "ZZZ-999" << "Prazo de serviço: " + list;
            QTest::newRow(name + " condition")
                << operation << "Condicao" << "ZZZ-999" << "Condição do equipamento: " + list;
            QTest::newRow(name + " place") << operation << "Posicao" << "ZZZ-999" << "Posição: " + list;
            QTest::newRow(name + " technician")
                << operation << "Tecnico" << "ninguem" << "Técnico: \"ninguem\" não é um técnico desta empresa.";
            QTest::newRow(name + " urgent")
                << operation << "Urgente" << "talvez" << "Urgente: \"talvez\" não é aceite: é sim (true) ou não (false).";
        }
        QTest::newRow("Move place") << "Move" << "Posicao" << "ZZZ-999" << "Posição: " + list;
    }

    void valuesOutsideTheirListsAreRefusedOnCreateUpdateAndMove()
    {
        QFETCH(QString, operation);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QTemporaryDir dir;
        Workshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        // State and record of every repair in one string, so a refused write that touched some
        // other repair would show up as well.
        const QString before = workshop.scalar(QStringLiteral("SELECT group_concat(state || record, '|') FROM kivo_repairs"));
        FieldList fields;
        if (operation == u"Create") {
            fields = newRepair;
        } else {
            // Update and Move act on a stored repair, named in both fields; 1012 is the last of
            // the sample.
            fields = {{QStringLiteral("Reparacao"), QStringLiteral("1012")}, {QStringLiteral("KIVO"), QStringLiteral("1012")}};
            if (operation == u"Move") {
                // The Move row tests the place, so it needs a valid state beside it; otherwise a
                // refusal could be about the state.
                fields.append({QStringLiteral("Estado"), QStringLiteral("DIA")});
            }
        }
        // The field may already be there, as Estado is in newRepair. Removing it first means that
        // the bad value is sent once and not next to a good one. Appending it last is what lets
        // removeLast() take it out again further down.
        fields.removeIf([&field](const auto &sent) { return sent.first == field; });
        fields.append({field, value});
        const SoapReply reply = workshop.kivo(operation, fields);
        QCOMPARE(errorText(reply), message);
        // Nothing of the refused write is stored.
        QCOMPARE(workshop.scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_repairs")), QStringLiteral("12"));
        QCOMPARE(workshop.scalar(QStringLiteral("SELECT group_concat(state || record, '|') FROM kivo_repairs")), before);
        // A value of the list goes through the same write.
        if (field != u"Tecnico" && field != u"Urgente") {
            // Takes off the refused value, which is the last entry, and puts a listed one in its
            // place: DIA for a state, 24H for SLA, BOM for a condition, A1 for a place. With
            // everything else unchanged, acceptance now shows that the value alone caused the
            // refusal. kivo() gives this request a new ComId, so it is not a repeat of the refused
            // one.
            fields.removeLast();
            fields.append({field, field == u"Estado" ? QStringLiteral("DIA")
                                  : field == u"SLA"  ? QStringLiteral("24H")
                                  : field == u"Condicao" ? QStringLiteral("BOM")
                                                         : QStringLiteral("A1")});
            QCOMPARE(errorText(workshop.kivo(operation, fields)), QString());
        }
    }

    // Each row names two writes that both carry the stamp read at the start: the overtaking one is
    // sent first and accepted, the stale one second and refused. The wording follows the stale
    // operation, whatever overtook it: repairWords for Update, sheetWords for Order.Save.
    void aChangeReadBeforeAnotherIsRefusedAndAChangeOfNoRepairIsNoCreate_data()
    {
        QTest::addColumn<QString>("overtaking");
        QTest::addColumn<FieldList>("overtakingFields");
        QTest::addColumn<QString>("stale");
        QTest::addColumn<FieldList>("staleFields");
        QTest::addColumn<QString>("message");
        const FieldList repairChange{{QStringLiteral("Estado"), QStringLiteral("ENT")},
                                     {QStringLiteral("Marca"), QStringLiteral("MarcaOutra")},
                                     {QStringLiteral("Observacoes"), QStringLiteral("da outra")}};
        const FieldList sheetSave{{QStringLiteral("Marca"), QStringLiteral("MarcaDaFolha")},
                                  {QStringLiteral("DescricaoCliente"), QStringLiteral("da folha")}};
        const QString repairWords = QStringLiteral("A reparação 1012 foi alterada entretanto por outro utilizador: esta "
                                                   "alteração não foi gravada. Abra a reparação de novo para ver o que "
                                                   "ficou guardado.");
        const QString sheetWords = QStringLiteral("A Ordem de Serviço ou a reparação foi alterada entretanto por outro "
                                                  "utilizador: esta gravação não foi feita. Abra a folha de novo para ver "
                                                  "o que ficou guardado.");
        QTest::newRow("repair over a repair change") << "Update" << repairChange << "Update" << repairChange << repairWords;
        QTest::newRow("repair over a sheet save") << "Order.Save" << sheetSave << "Update" << repairChange << repairWords;
        // The move changes neither brand nor notes, and still makes the earlier stamp out of date.
        QTest::newRow("repair over a move")
            << "Move" << FieldList{{QStringLiteral("Estado"), QStringLiteral("DIA")}} << "Update" << repairChange
            << repairWords;
        QTest::newRow("sheet over a repair change") << "Update" << repairChange << "Order.Save" << sheetSave << sheetWords;
        QTest::newRow("sheet over a sheet save") << "Order.Save" << sheetSave << "Order.Save" << sheetSave << sheetWords;
    }

    // The repair and its order sheet share one stamp: whichever writes the repair's fields first,
    // a change read before it is refused in words, and nothing of it is laid over.
    void aChangeReadBeforeAnotherIsRefusedAndAChangeOfNoRepairIsNoCreate()
    {
        QFETCH(QString, overtaking);
        QFETCH(FieldList, overtakingFields);
        QFETCH(QString, stale);
        QFETCH(FieldList, staleFields);
        QFETCH(QString, message);
        QTemporaryDir dir;
        Workshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        // Sent with every request on the repair, so all of them name 1012 in both fields.
        const FieldList ids{{QStringLiteral("Reparacao"), QStringLiteral("1012")}, {QStringLiteral("KIVO"), QStringLiteral("1012")}};
        // The stamp both writes will send. The order sheet must report the same one, as a change
        // made through either view has to be noticed by the other.
        const QString readStamp = replyRows(workshop.kivo(QStringLiteral("Read"), ids)).value(0).field(QStringLiteral("Alterado"));
        QVERIFY(!readStamp.isEmpty());
        QCOMPARE(replyRows(workshop.kivo(QStringLiteral("Order.Read"), ids)).value(0).field(QStringLiteral("Alterado")),
                 readStamp);
        // The stamp is still current here, so this write goes through; from then on readStamp is
        // out of date.
        QCOMPARE(errorText(workshop.kivo(overtaking, ids + overtakingFields + FieldList{{QStringLiteral("Alterado"), readStamp}})),
                 QString());
        // Taken after the accepted write, because the refused one must leave exactly this behind.
        const QString stored = workshop.scalar(QStringLiteral("SELECT brand || record FROM kivo_repairs WHERE number = 1012"));
        // The stale write gets a brand of its own. In the rows where both writes send the same
        // fields, storing the second one would otherwise leave no trace in the brand.
        FieldList late = staleFields;
        late.removeIf([](const auto &f) { return f.first == u"Marca"; });
        late.append({QStringLiteral("Marca"), QStringLiteral("MarcaAtrasada")});
        const SoapReply refused = workshop.kivo(stale, ids + late + FieldList{{QStringLiteral("Alterado"), readStamp}});
        QCOMPARE(errorText(refused), message);
        QCOMPARE(workshop.scalar(QStringLiteral("SELECT brand || record FROM kivo_repairs WHERE number = 1012")), stored);
        // With the stamp read now, the same change is stored.
        const QString now = replyRows(workshop.kivo(QStringLiteral("Read"), ids)).value(0).field(QStringLiteral("Alterado"));
        // The two stamps are read within moments of each other, so the stamp must tell apart
        // changes that follow closely.
        QVERIFY(now != readStamp);
        // The same operation and fields as in the refused request; the newer stamp is the one
        // thing that makes it acceptable.
        QCOMPARE(errorText(workshop.kivo(stale, ids + late + FieldList{{QStringLiteral("Alterado"), now}})), QString());
        QCOMPARE(workshop.scalar(QStringLiteral("SELECT brand FROM kivo_repairs WHERE number = 1012")),
                 QStringLiteral("MarcaAtrasada"));
        // A change naming a repair that is not there is refused, never made into a new one.
        const FieldList gone{{QStringLiteral("Reparacao"), QStringLiteral("9999")}, {QStringLiteral("KIVO"), QStringLiteral("9999")}};
        // No stamp is sent, so the unknown number is what causes the refusal. Update and
        // Order.Save must answer with the same words.
        QCOMPARE(errorText(workshop.kivo(stale, gone + late)), QStringLiteral("A reparação 9999 não existe."));
        QCOMPARE(workshop.scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_repairs")), QStringLiteral("12"));
    }

    void comIdIsAppliedOncePerOperation()
    {
        QTemporaryDir dir;
        // A second write of "KIVO" that only counts its calls.
        HandlerRegistry registry = HandlerRegistry::sampleBackend();
        // The handler holds a reference to this counter, which is therefore declared before the
        // Workshop and outlives it.
        int probes = 0;
        // Kind::Write puts the probe under the ComId rule that this test checks. The operation
        // must be added before the registry is moved into the Workshop.
        registry.addOperation(QStringLiteral("JQ"), QStringLiteral("KIVO"), QStringLiteral("Probe"),
                              HandlerRegistry::Kind::Write, [&probes](HandlerContext &) {
                                  ++probes;
                                  return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")}}});
                              });
        Workshop workshop(dir.filePath(QStringLiteral("k.sqlite")), std::move(registry));
        const SoapReply first = workshop.kivo(QStringLiteral("Create"), newRepair, QStringLiteral("same-id"));
        const SoapReply repeat = workshop.kivo(QStringLiteral("Create"), newRepair, QStringLiteral("same-id"));
        // The whole reply is the same, the repair number included; a second creation would have
        // taken the next number.
        QCOMPARE(repeat.body, first.body);
        QCOMPARE(workshop.scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_repairs")), QStringLiteral("13"));
        // The same id on another operation of "KIVO" is no repeat of the creation.
        const SoapReply other = workshop.kivo(QStringLiteral("Lookup"), {{QStringLiteral("Lookup"), QStringLiteral("Estado")}},
                                              QStringLiteral("same-id"));
        QCOMPARE(replyRows(other).size(), 7); // reads are answered afresh
        // "same-id" already belongs to the creation, so this write is refused and the message
        // names the id. The count of 0 proves that the refusal came before the handler ran.
        const SoapReply reused = workshop.kivo(QStringLiteral("Probe"), {}, QStringLiteral("same-id"));
        QCOMPARE(replyRows(reused).value(0).field(QStringLiteral("Erro")), QStringLiteral("1"));
        QVERIFY2(errorText(reused).contains(QStringLiteral("same-id")), qPrintable(errorText(reused)));
        QCOMPARE(probes, 0);
        QCOMPARE(workshop.scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_repairs")), QStringLiteral("13"));
        // A fresh id runs the other write as usual.
        workshop.kivo(QStringLiteral("Probe"), {}, QStringLiteral("other-id"));
        QCOMPARE(probes, 1);
    }

    // A create whose reply was lost, retried exactly as it went (answered from the stored reply;
    // the retry with an edit is refused, never told "done"), then the edit saved as a change:
    // every read of the repair, the order sheet's included, and the stored details hold the
    // edit, and nothing else of the create is lost.
    void anEditAfterALostCreateReadsTheSameEverywhere()
    {
        QTemporaryDir dir;
        Workshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        // Copies newRepair in its order and replaces brand and model only. Two calls with the same
        // arguments give identical requests, and calls with other arguments differ in just those
        // two fields.
        const auto withBrand = [](const QString &brand, const QString &model) {
            FieldList fields;
            for (const auto &[name, value] : newRepair) {
                fields.append({name, name == u"Marca" ? brand : name == u"Modelo" ? model : value});
            }
            return fields;
        };
        const SoapReply first = workshop.kivo(QStringLiteral("Create"), withBrand("Marca Perdida", "M1"), "lost-1");
        const QString number = replyRows(first).value(0).field(QStringLiteral("Reparacao"));
        QCOMPARE(number, QStringLiteral("1013"));
        // The same ComId with other content is told apart from a true repeat: it gets an error
        // code and not the stored reply, which would make the edit look saved.
        const SoapReply edited = workshop.kivo(QStringLiteral("Create"), withBrand("Marca Editada", "M2"), "lost-1");
        QCOMPARE(replyRows(edited).value(0).field(QStringLiteral("Codigo_Erro")), QStringLiteral("Erro_ComId"));
        // Sent after the refused edit on purpose: the refusal must not have replaced the reply
        // kept for "lost-1".
        const SoapReply retry = workshop.kivo(QStringLiteral("Create"), withBrand("Marca Perdida", "M1"), "lost-1");
        QCOMPARE(retry.body, first.body);
        const FieldList ids{{QStringLiteral("Reparacao"), number}, {QStringLiteral("KIVO"), number}};
        // A change of its own needs an id of its own. Only the two edited fields are sent, so the
        // checks below also show that an Update leaves the other fields alone. It carries no stamp
        // and is still accepted.
        const SoapReply update = workshop.kivo(QStringLiteral("Update"),
                                               ids + FieldList{{QStringLiteral("Marca"), QStringLiteral("Marca Editada")},
                                                               {QStringLiteral("Modelo"), QStringLiteral("M2")}},
                                               "edit-2");
        QCOMPARE(replyRows(update).value(0).field(QStringLiteral("Erro")), QStringLiteral("0"));
        QCOMPARE(workshop.scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_repairs")), QStringLiteral("13"));

        // The same repair through three operations, with the operation as the failure message. The
        // Query filters by the bare number. Read must stay first, since the last check takes
        // reads[0].
        const QList<std::pair<QString, SoapNode>> reads{
            {QStringLiteral("Read"), replyRows(workshop.kivo(QStringLiteral("Read"), ids)).value(0)},
            {QStringLiteral("Query"), workshop.repairs(number).value(0)},
            {QStringLiteral("Order.Read"), replyRows(workshop.kivo(QStringLiteral("Order.Read"), ids)).value(0)}};
        for (const auto &[operation, row] : reads) {
            QVERIFY2(row.field(QStringLiteral("Reparacao")) == number, qPrintable(operation));
            QVERIFY2(row.field(QStringLiteral("Marca")) == u"Marca Editada", qPrintable(operation));
            QVERIFY2(row.field(QStringLiteral("Modelo")) == u"M2", qPrintable(operation));
        }
        const QString stored =
            workshop.scalar(QStringLiteral("SELECT record FROM kivo_repairs WHERE company = 'x' AND number = %1").arg(number));
        // The stored details may keep neither old value. M1 is searched for with its quotes, so a
        // longer text that happens to contain those letters does not count.
        QVERIFY2(!stored.contains(QStringLiteral("Marca Perdida")) && !stored.contains(QStringLiteral("\"M1\"")),
                 qPrintable(stored));
        // The budget came with the creation and was not part of the Update, so it must read back
        // unchanged.
        QCOMPARE(reads[0].second.field(QStringLiteral("Orcamento")), QStringLiteral("80.50"));
    }

    // A repair stored with its own copy of a column before loses the copy at its next change.
    void aChangeDropsAStaleCopyOfAColumn()
    {
        QTemporaryDir dir;
        Workshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        // Written directly to give the details a brand of their own beside the brand column.
        // Observacoes stands next to it as the entry that must survive.
        workshop.exec(QStringLiteral("UPDATE kivo_repairs SET record = '{\"Marca\":\"Velha\",\"Observacoes\":\"Ecra\"}' "
                                     "WHERE company = 'x' AND number = 1003"));
        const FieldList ids{{QStringLiteral("Reparacao"), QStringLiteral("1003")}, {QStringLiteral("KIVO"), QStringLiteral("1003")}};
        // The Update sends the model and no brand. If "Velha" is gone afterwards, it was dropped
        // by the change itself and not overwritten by a new brand.
        workshop.kivo(QStringLiteral("Update"), ids + FieldList{{QStringLiteral("Modelo"), QStringLiteral("X2")}});
        const QString stored =
            workshop.scalar(QStringLiteral("SELECT record FROM kivo_repairs WHERE company = 'x' AND number = 1003"));
        QVERIFY2(!stored.contains(QStringLiteral("Velha")), qPrintable(stored));
        QVERIFY2(stored.contains(QStringLiteral("Ecra")), qPrintable(stored));
        // Shows that the Update was really applied, as its reply is not looked at above.
        QCOMPARE(workshop.scalar(QStringLiteral("SELECT model FROM kivo_repairs WHERE company = 'x' AND number = 1003")),
                 QStringLiteral("X2"));
    }

    void unknownOperationIsNamed()
    {
        QTemporaryDir dir;
        Workshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        const SoapReply reply = workshop.kivo(QStringLiteral("Teleport"));
        QCOMPARE(replyRows(reply).value(0).field(QStringLiteral("Erro")), QStringLiteral("1"));
        // The message must contain the operation that was asked for, so the caller can see which
        // one has no handler.
        QVERIFY2(errorText(reply).contains(QStringLiteral("Teleport")), qPrintable(errorText(reply)));
    }

    void actionWithoutOperationsAnswersEveryOperation()
    {
        QTemporaryDir dir;
        HandlerRegistry registry = HandlerRegistry::sampleBackend();
        // Registered with add() and without operations, unlike addOperation(), which ties a
        // handler to one. The handler returns the Operation it received, which shows that the name
        // still reaches it.
        registry.add(QStringLiteral("JQ"), QStringLiteral("Plain.Action"), {}, HandlerRegistry::Kind::Read,
                     [](HandlerContext &context) {
                         return SoapReply::jqRows({{{QStringLiteral("Seen"), context.field(QStringLiteral("Operation"))}}});
                     });
        Workshop workshop(dir.filePath(QStringLiteral("k.sqlite")), std::move(registry));
        // Two unrelated operation names must reach the same handler, each reported as it was sent.
        for (const QString &operation : {QStringLiteral("DocumentType.Query"), QStringLiteral("User.Save")}) {
            const SoapReply reply = workshop.kivo(operation, {}, {}, QStringLiteral("Plain.Action"));
            QCOMPARE(replyRows(reply).value(0).field(QStringLiteral("Seen")), operation);
        }
    }

    void dashboardCountsStoredRecords()
    {
        QTemporaryDir dir;
        Workshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        // Read before anything is inserted. The checks at the end still use this row, so they
        // expect the 12 sample repairs and not the state after the insert.
        const SoapNode row = replyRows(workshop.kivo(QStringLiteral("Dashboard"))).value(0);
        // The expected figures are counted in the tables, so they follow the sample data. The
        // entity with code '0' is not counted as a customer, and the customer lookup leaves it out
        // too.
        QCOMPARE(row.field(QStringLiteral("Clientes")),
                 workshop.scalar(QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND code <> '0'")));
        QCOMPARE(row.field(QStringLiteral("Catalogo")),
                 workshop.scalar(QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = 'x' AND active = 1")));
        // The month lines count what was created this month.
        const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
        // arg() replaces %1 with the month, and the percent sign after it remains as the wildcard:
        // '%1%' becomes the year and month followed by any day.
        const QString articlesOfMonth = workshop.scalar(
            QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = 'x' AND active = 1 AND created_on LIKE '%1%'").arg(month));
        // The sample must hold articles from this month and from before it. Otherwise a dashboard
        // that gave zero or the full total would pass the comparison below.
        QVERIFY(articlesOfMonth.toInt() > 0);
        QVERIFY(articlesOfMonth.toInt() < row.field(QStringLiteral("Catalogo")).toInt());
        QCOMPARE(row.field(QStringLiteral("CatalogoMes")), articlesOfMonth);
        QCOMPARE(row.field(QStringLiteral("TarefasMes")),
                 workshop.scalar(QStringLiteral("SELECT COUNT(*) FROM kanban_cards WHERE company = 'x' AND start_date LIKE '%1%'")
                                     .arg(month)));
        // An article and a card made now count at once.
        workshop.exec(QStringLiteral("INSERT INTO articles (company, reference, description, category, price_cents, tax_rate, "
                                     "exemption, position, active, created_on) VALUES ('x', 'NOVO1', 'Novo', 'BEB', 100, 23, '', "
                                     "1, 1, '%1-01')").arg(month));
        const SoapNode after = replyRows(workshop.kivo(QStringLiteral("Dashboard"))).value(0);
        QCOMPARE(after.field(QStringLiteral("CatalogoMes")).toInt(), articlesOfMonth.toInt() + 1);
        QCOMPARE(row.field(QStringLiteral("Ordens")), QStringLiteral("12"));
        // Three delivered, two ready: five of twelve.
        QCOMPARE(row.field(QStringLiteral("Concluidas")), QStringLiteral("5"));
        // 5 of 12 is 41.666… percent, given with one decimal and a point.
        QCOMPARE(row.field(QStringLiteral("TaxaConclusao")), QStringLiteral("41.7"));
        // The remaining 7 of the 12 are in progress or waiting; only their sum is checked, not how
        // they are divided.
        QCOMPARE(row.field(QStringLiteral("Andamento")).toInt() + row.field(QStringLiteral("Pendentes")).toInt(), 7);
    }

    void customerLookupListsStoredCustomers()
    {
        QTemporaryDir dir;
        Workshop workshop(dir.filePath(QStringLiteral("k.sqlite")));
        // Added directly to the table, so finding it in the lookup shows that the list is read
        // from stored customers and is not a fixed one.
        workshop.exec(QStringLiteral("INSERT INTO entities (company, code, name, tax_id, address, postal_code, city, "
                                     "country, email, phone, record) VALUES ('x', 'C0999', 'Rita Lopes', '256789012', "
                                     "'', '', '', 'PT', '', '', '{}')"));
        const QList<SoapNode> before =
            replyRows(workshop.kivo(QStringLiteral("Lookup"), {{QStringLiteral("Lookup"), QStringLiteral("Entidade")}}));
        QVERIFY(values(before, QStringLiteral("Descricao")).contains(QStringLiteral("Ana Martins")));
        QVERIFY(values(before, QStringLiteral("Descricao")).contains(QStringLiteral("Rita Lopes")));
        // The entity with code '0' is stored but must not be offered as a customer.
        QVERIFY(!values(before, QStringLiteral("Codigo")).contains(QStringLiteral("0")));
        // A list name that does not exist must give an error row, not an empty list that looks
        // like a valid answer.
        const SoapReply unknown =
            workshop.kivo(QStringLiteral("Lookup"), {{QStringLiteral("Lookup"), QStringLiteral("Nada")}});
        QCOMPARE(replyRows(unknown).value(0).field(QStringLiteral("Erro")), QStringLiteral("1"));
    }
};

// Supplies main() for the test program. The class with Q_OBJECT is defined in this source file and
// not in a header, so the generated moc code has to be included after it.
QTEST_MAIN(TestSampleKivo)
#include "tst_sample_kivo.moc"
