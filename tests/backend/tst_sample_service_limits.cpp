// The service desk's last values without a rule in the sample back end: the order sheet's
// texts, a card's notes, choices, links and files, an appointment's attendant, position, day
// and hour, and a repair handed to someone outside the team. Each bad value is refused with
// its reason in words and nothing is stored; the sound value beside it is kept.
#include "sample_office_client.h"

#include <QDate>
#include <QTest>

namespace {
// The signed-in sample user's own card of company "x".
const QString limitsCard = QStringLiteral("c7a1e0f2-0001-4000-8000-000000000001");

// One seeded file serves the whole run: the local statics are set up at the first call, and later
// calls get the same object back. Each test takes its own start from it through fresh(), so the
// cost of seeding is paid once.
const SeededSampleFile &serviceLimitsSeeded()
{
    static SeededSampleFile file;
    // The comma expression runs seed() as part of the static's initialization, which happens once,
    // and after file above it has been constructed. The value true is only there to have something
    // to store.
    static const bool seeded = (file.seed(), true);
    Q_UNUSED(seeded);
    return file;
}

// The error text of a reply, empty when it was accepted.
QString limitsRefusal(const SoapReply &reply)
{
    // Only an Erro of "1" counts as a refusal, and anything else gives an empty text. The table
    // tests therefore also look at what is stored and do not rely on the empty text alone.
    const SoapNode row = replyRows(reply).value(0);
    return row.field(QStringLiteral("Erro")) == u"1" ? row.field(QStringLiteral("Erro_Texto")) : QString();
}

// Gives a text of an exact length, so a test can expect that length in the refusal:
// limitsLong(300) must be answered with "tem 300".
QString limitsLong(int length)
{
    return QString(length, QLatin1Char('a'));
}

// The `<fields>` document of a card's save of `bind`, with the stamp stored now.
QString limitsCardValue(const SampleOfficeClient &office, const QString &bind, const QString &value)
{
    // The stamp is read just before the save, so a refusal comes from the value and not from an
    // outdated stamp. The value goes into the XML unescaped, so callers must pass text without
    // markup. The three texts are filled in by one arg call, so a percent sign in one of them is
    // not taken for a place marker.
    const QString stamp = office.scalar(
        QStringLiteral("SELECT stamp FROM kanban_fields WHERE card = '%1' AND bind = '%2'").arg(limitsCard, bind));
    return QStringLiteral("<fields><field id=\"%1\" stamp=\"%2\">%3</field></fields>").arg(bind, stamp, value);
}

// Starts from a sound appointment and overwrites the fields named in changed, so a bad row differs
// from the accepted one in a single value. A name that is not among the five is ignored: a test
// for another field must first add it to the base list.
SampleFieldList limitsAppointment(const SampleFieldList &changed)
{
    SampleFieldList fields{{QStringLiteral("Data_Agenda"), QDate::currentDate().toString(Qt::ISODate)},
                           {QStringLiteral("Hora_Agenda"), QStringLiteral("10:00")},
                           {QStringLiteral("Nome"), QStringLiteral("Rui Limite")},
                           {QStringLiteral("Atendente"), QStringLiteral("2")},
                           {QStringLiteral("Posicao"), QStringLiteral("1")}};
    for (const auto &[name, value] : changed) {
        // Both loops go by reference, so the text is replaced where it stands and the order of the
        // fields stays the same. With {"Posicao", "ZZZ"} only the 1 of the last field changes.
        for (auto &[key, text] : fields) {
            if (key == name) {
                text = value;
            }
        }
    }
    return fields;
}

// Adds the changed fields after the three that every save of repair 1003 carries. Nothing is
// replaced here, unlike in limitsAppointment, so passing Tipo again would send it twice.
SampleFieldList limitsOrder(const SampleFieldList &changed)
{
    return SampleFieldList{{QStringLiteral("Operation"), QStringLiteral("Order.Save")},
                           {QStringLiteral("Reparacao"), QStringLiteral("1003")},
                           {QStringLiteral("Tipo"), QStringLiteral("Portátil")}}
         + changed;
}

// Takes in the record document as well as the four columns, because fields such as the IMEI are
// kept inside the document. The accepted rows require this text to change, which shows that the
// query does see what an order save writes.
const QString orderStored = QStringLiteral("SELECT equipment || brand || model || serial || record FROM kivo_repairs "
                                           "WHERE company = 'x' AND number = 1003");
// Finds appointments by the name that limitsAppointment sends. With none stored, GROUP_CONCAT is
// NULL and so is the whole text; after one is accepted the text begins with 1, followed by its
// day, hour, attendant and position.
const QString appointmentsStored =
    QStringLiteral("SELECT COUNT(*) || GROUP_CONCAT(day || hour || attendant || position) FROM agenda_appointments "
                   "WHERE name = 'Rui Limite'");
} // namespace

// The two table tests judge each value twice, by the reply and by a query on the database before
// and after, since a refusal that had still written something would pass on the reply alone. The
// other tests each follow one case through.
class TstSampleServiceLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row brings a request and the query that watches the table it could write to. An empty
    // reason marks a sound value, and such rows stand beside the bad ones so that a back end
    // refusing everything would fail too.
    void aValueNoRuleAllowsIsRefusedAndNothingStored_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("query");
        QTest::addColumn<SampleFieldList>("fields");
        QTest::addColumn<QString>("reason"); // empty: accepted
        QTest::addColumn<QString>("stored"); // unchanged when refused, changed when accepted
        const QString kivo = QStringLiteral("KIVO");
        const QString note = QStringLiteral("SELECT COUNT(*) FROM kanban_notes WHERE card = '%1'").arg(limitsCard);
        const QString links = QStringLiteral("SELECT COUNT(*) FROM kanban_links WHERE card = '%1'").arg(limitsCard);
        const QString files = QStringLiteral("SELECT COUNT(*) FROM kanban_files WHERE card = '%1'").arg(limitsCard);
        // A very short document is enough: the text begins with the PDF marker, in line with the
        // application/pdf type sent beside it, and travels as Base64, which is plain ASCII and
        // passes through fromLatin1 unchanged.
        const QString pdf = QString::fromLatin1(QByteArray("%PDF-1.4 x").toBase64());
        // Reads the repair's whole record and not one field, so a refused hand-over must leave all
        // of it as it was.
        const QString technician =
            QStringLiteral("SELECT record FROM kivo_repairs WHERE company = 'x' AND number = 1003");
        // The hand-over rows send the repair's number under both names, Reparacao and KIVO.
        const SampleFieldList repair{{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                                     {QStringLiteral("KIVO"), QStringLiteral("1003")}};

        QTest::newRow("order: a 300-character model")
            << kivo << QString() << limitsOrder({{QStringLiteral("Modelo"), limitsLong(300)}})
            << QStringLiteral("Modelo: Escreva no máximo 250 caracteres (tem 300).") << orderStored;
        // The reason is looked for as a part of the refusal, so a row may stop at the words that
        // matter, here the field's name and its limit of 50.
        QTest::newRow("order: a 5,000-character IMEI")
            << kivo << QString() << limitsOrder({{QStringLiteral("IMEI"), limitsLong(5000)}})
            << QStringLiteral("IMEI: Escreva no máximo 50") << orderStored;
        QTest::newRow("order: a 2,500-character description")
            << kivo << QString() << limitsOrder({{QStringLiteral("DescricaoCliente"), limitsLong(2500)}})
            << QStringLiteral("Descrição do Cliente: Escreva no máximo 2000") << orderStored;
        QTest::newRow("order: an entry tick of text")
            << kivo << QString() << limitsOrder({{QStringLiteral("EntradaBalcao"), QStringLiteral("sim")}})
            << QStringLiteral("Escolha um dos valores da lista.") << orderStored;
        QTest::newRow("order: unlock pattern ZZZ-999")
            << kivo << QString() << limitsOrder({{QStringLiteral("PadraoDesbloqueio"), QStringLiteral("ZZZ-999")}})
            << QStringLiteral("Padrão de Desbloqueio: O padrão liga pontos de 1 a 9") << orderStored;
        // Each dot may be used once: 1-2-1 has only digits from 1 to 9 but comes back to dot 1,
        // and is refused with the same reason as letters are.
        QTest::newRow("order: unlock pattern through a dot twice")
            << kivo << QString() << limitsOrder({{QStringLiteral("PadraoDesbloqueio"), QStringLiteral("1-2-1")}})
            << QStringLiteral("Padrão de Desbloqueio: O padrão liga pontos de 1 a 9") << orderStored;
        // With nine dots to choose from, a tenth step must repeat one; here the pattern returns to
        // 1 after 9.
        QTest::newRow("order: unlock pattern 10 dots")
            << kivo << QString()
            << limitsOrder({{QStringLiteral("PadraoDesbloqueio"), QStringLiteral("1-2-3-4-5-6-7-8-9-1")}})
            << QStringLiteral("Padrão de Desbloqueio: O padrão liga pontos de 1 a 9") << orderStored;
        // Four different dots between 1 and 9, the accepted counterpart of the three bad patterns.
        // The stored record must change, so the pattern is kept and not just let through.
        QTest::newRow("order: an unlock pattern drawn")
            << kivo << QString() << limitsOrder({{QStringLiteral("PadraoDesbloqueio"), QStringLiteral("1-5-9-6")}})
            << QString() << orderStored;
        // Exactly at the limit: 250 characters are accepted, while the row with 300 is refused, so
        // the limit itself is still allowed.
        QTest::newRow("order: a 250-character model")
            << kivo << QString() << limitsOrder({{QStringLiteral("Modelo"), limitsLong(250)}}) << QString()
            << orderStored;

        QTest::newRow("card: a 5,000-character note")
            << QStringLiteral("Kanban.Note.Add") << limitsCard
            << SampleFieldList{{QStringLiteral("Message"), limitsLong(5000)}}
            << QStringLiteral("Escreva no máximo 2000") << note;
        QTest::newRow("card: a note") << QStringLiteral("Kanban.Note.Add") << limitsCard
                                      << SampleFieldList{{QStringLiteral("Message"), QStringLiteral("Peça pedida")}}
                                      << QString() << note;
        // The address before the filler is 19 characters long, so 5,000 more make 5,019. It has
        // the form of a proper link, which leaves the length as the reason for the refusal.
        QTest::newRow("card: a 5,019-character link")
            << QStringLiteral("Kanban.Link.Add") << limitsCard
            << SampleFieldList{{QStringLiteral("URL"), QStringLiteral("https://example.pt/") + limitsLong(5000)}}
            << QStringLiteral("Escreva no máximo 2000") << links;
        // The 5,000 characters and the four of ".pdf" make 5,004. Type and content are those of
        // the accepted file below, so only the name can be what is refused.
        QTest::newRow("card: a 5,004-character file name")
            << QStringLiteral("Kanban.File.Add") << limitsCard
            << SampleFieldList{{QStringLiteral("Nome_Ficheiro"), limitsLong(5000) + QStringLiteral(".pdf")},
                               {QStringLiteral("Tipo"), QStringLiteral("application/pdf")},
                               {QStringLiteral("Conteudo"), pdf}}
            << QStringLiteral("Escreva no máximo 250") << files;
        QTest::newRow("card: a 5,000-character file description")
            << QStringLiteral("Kanban.File.Add") << limitsCard
            << SampleFieldList{{QStringLiteral("Nome_Ficheiro"), QStringLiteral("fatura.pdf")},
                               {QStringLiteral("Descricao"), limitsLong(5000)},
                               {QStringLiteral("Tipo"), QStringLiteral("application/pdf")},
                               {QStringLiteral("Conteudo"), pdf}}
            << QStringLiteral("Escreva no máximo 250") << files;
        // Sent without a Descricao and accepted, so a file's description may be left out; the row
        // above limits it only when it is given.
        QTest::newRow("card: a file") << QStringLiteral("Kanban.File.Add") << limitsCard
                                      << SampleFieldList{{QStringLiteral("Nome_Ficheiro"), QStringLiteral("fatura.pdf")},
                                                         {QStringLiteral("Tipo"), QStringLiteral("application/pdf")},
                                                         {QStringLiteral("Conteudo"), pdf}}
                                      << QString() << files;

        // This text is no attendant of the list either, but the expected reason is the limit of
        // 50: the length must be judged before the list is.
        QTest::newRow("appointment: a 5,000-character attendant")
            << QStringLiteral("Agenda.Create") << QString()
            << limitsAppointment({{QStringLiteral("Atendente"), limitsLong(5000)}})
            << QStringLiteral("Escreva no máximo 50") << appointmentsStored;
        QTest::newRow("appointment: position ZZZ")
            << QStringLiteral("Agenda.Create") << QString()
            << limitsAppointment({{QStringLiteral("Posicao"), QStringLiteral("ZZZ")}})
            << QStringLiteral("A posição \"ZZZ\" não existe") << appointmentsStored;
        // The first ten characters alone are a proper date. The refusal fixes that the whole text
        // must be a date, and the next row asks the same of the hour.
        QTest::newRow("appointment: a day with text after it")
            << QStringLiteral("Agenda.Create") << QString()
            << limitsAppointment({{QStringLiteral("Data_Agenda"), QStringLiteral("2026-12-24 lixo")}})
            << QStringLiteral("\"2026-12-24 lixo\" não é uma data que exista") << appointmentsStored;
        QTest::newRow("appointment: an hour with text after it")
            << QStringLiteral("Agenda.Create") << QString()
            << limitsAppointment({{QStringLiteral("Hora_Agenda"), QStringLiteral("10:00 lixo")}})
            << QStringLiteral("\"10:00 lixo\" não é uma hora") << appointmentsStored;
        QTest::newRow("appointment: attendant ninguem, no seller of the company")
            << QStringLiteral("Agenda.Create") << QString()
            << limitsAppointment({{QStringLiteral("Atendente"), QStringLiteral("ninguem")}})
            << QStringLiteral("\"ninguem\" não é um atendente desta empresa: escolha um da lista.")
            << appointmentsStored;
        // Being able to sign in is not enough: demo is a user, but an appointment takes only
        // attendants from the company's own list.
        QTest::newRow("appointment: attendant demo, a user but no seller")
            << QStringLiteral("Agenda.Create") << QString()
            << limitsAppointment({{QStringLiteral("Atendente"), QStringLiteral("demo")}})
            << QStringLiteral("\"demo\" não é um atendente desta empresa") << appointmentsStored;
        // With nothing changed the base appointment goes out as it is. If it were not accepted,
        // the refusals above could come from one of its other fields and would say little about
        // the value they test.
        QTest::newRow("appointment: as chosen from the lists")
            << QStringLiteral("Agenda.Create") << QString() << limitsAppointment({}) << QString() << appointmentsStored;

        QTest::newRow("hand-over to no one of the team")
            << kivo << QString()
            << SampleFieldList{{QStringLiteral("Operation"), QStringLiteral("Transfer")}} + repair
                   + SampleFieldList{{QStringLiteral("Tecnico"), QStringLiteral("ninguem")}}
            << QStringLiteral("\"ninguem\" não é um técnico desta empresa") << technician;
        // The same request as the row above except for the name, so the refusal there is down to
        // who was named and not to the way a hand-over is sent.
        QTest::newRow("hand-over to a technician")
            << kivo << QString()
            << SampleFieldList{{QStringLiteral("Operation"), QStringLiteral("Transfer")}} + repair
                   + SampleFieldList{{QStringLiteral("Tecnico"), QStringLiteral("marta")}}
            << QString() << technician;
    }

    void aValueNoRuleAllowsIsRefusedAndNothingStored()
    {
        QFETCH(QString, action);
        QFETCH(QString, query);
        QFETCH(SampleFieldList, fields);
        QFETCH(QString, reason);
        QFETCH(QString, stored);
        SampleOfficeClient office(serviceLimitsSeeded().fresh());
        // Read before the request goes out, since afterwards there is nothing left to compare the
        // stored value with.
        const QString before = office.scalar(stored);
        const QString refusal =
            limitsRefusal(office.send(QStringLiteral("JQ"), action, query, SampleOfficeClient::fieldsXml(fields)));
        if (reason.isEmpty()) {
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
            // Acceptance must show in the database as well: a reply without an error is not enough
            // if the value was dropped on the way.
            QVERIFY(office.scalar(stored) != before);
        } else {
            QVERIFY2(refusal.contains(reason), qPrintable(refusal));
            QCOMPARE(office.scalar(stored), before);
        }
    }

    void aCardKeepsOnlyTheChoicesItsListsOffer_data()
    {
        QTest::addColumn<QString>("bind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason"); // empty: accepted
        const QString notListed = QStringLiteral("Escolha um dos valores da lista.");
        QTest::newRow("priority ZZZ") << QStringLiteral("priority") << QStringLiteral("ZZZ") << notListed;
        // The text is not in the list either, yet the length is the reason expected, so a very
        // long value is answered by its limit of 250 and not by the list.
        QTest::newRow("priority of 5,000 characters")
            << QStringLiteral("priority") << limitsLong(5000) << QStringLiteral("Escreva no máximo 250 caracteres");
        QTest::newRow("a priority of the list") << QStringLiteral("priority") << QStringLiteral("Low") << QString();
        QTest::newRow("colour ZZZ") << QStringLiteral("color") << QStringLiteral("ZZZ") << notListed;
        // The value starts like a colour code and goes on with other text. It must be refused as a
        // whole, never cut down to a part that might fit.
        QTest::newRow("colour with a style after it")
            << QStringLiteral("color") << QStringLiteral("#GGG; background:url(x)") << notListed;
        QTest::newRow("a colour of the list") << QStringLiteral("color") << QStringLiteral("Teal") << QString();
        // A colour can be given by name or by code. The test compares the stored text with the one
        // sent, so "Teal" stays "Teal" and the code stays a code: neither is turned into the
        // other.
        QTest::newRow("a colour by its code") << QStringLiteral("color") << QStringLiteral("#1B7485") << QString();
    }

    void aCardKeepsOnlyTheChoicesItsListsOffer()
    {
        QFETCH(QString, bind);
        QFETCH(QString, value);
        QFETCH(QString, reason);
        const bool accepted = reason.isEmpty();
        SampleOfficeClient office(serviceLimitsSeeded().fresh());
        const QString stored =
            QStringLiteral("SELECT value FROM kanban_fields WHERE card = '%1' AND bind = '%2'").arg(limitsCard, bind);
        const QString before = office.scalar(stored);
        // limitsCardValue asks the same office for the field's stamp while the request is being
        // built, so the save carries the stamp in force at that moment.
        const QString refusal = limitsRefusal(
            office.send(QStringLiteral("JQ"), QStringLiteral("Kanban.Save"), limitsCard,
                        SampleOfficeClient::fieldsXml({{QStringLiteral("Values"), limitsCardValue(office, bind, value)}})));
        QCOMPARE(refusal.isEmpty(), accepted);
        if (!accepted) {
            // The message shown on failure is cut to 200 characters, because a refusal that quoted
            // the 5,000-character value in full would fill the log.
            QVERIFY2(refusal.contains(reason), qPrintable(refusal.left(200)));
        }
        // An accepted value is stored exactly as sent, and a refused one leaves what the card held
        // before.
        QCOMPARE(office.scalar(stored), accepted ? value : before);
    }

    // A refusal names the field and quotes a long text by its start only: it stays a sentence.
    void aLongRefusedTextIsQuotedByItsStart()
    {
        SampleOfficeClient office(serviceLimitsSeeded().fresh());
        const QString refusal = limitsRefusal(office.send(
            QStringLiteral("JQ"), QStringLiteral("Kanban.Save"), limitsCard,
            SampleOfficeClient::fieldsXml(
                {{QStringLiteral("Values"), limitsCardValue(office, QStringLiteral("description"), limitsLong(5000))}})));
        // Of the 5,000 characters only the first 40 are quoted, followed by an ellipsis. The field
        // sent as "description" appears under the name Avaria, so the refusal uses a label and not
        // the bind.
        QVERIFY2(refusal.startsWith(QStringLiteral("Avaria: \"") + limitsLong(40) + QStringLiteral("…\" não é aceite.")),
                 qPrintable(refusal.left(200)));
        QVERIFY2(refusal.contains(QStringLiteral("Escreva no máximo 2000 caracteres (tem 5000).")),
                 qPrintable(refusal.left(200)));
        // The label, the 40 quoted characters and the reason fit well within 200. A refusal that
        // repeated the text sent would have more than 5,000.
        QVERIFY(refusal.size() < 200);
    }

    void anOrderSavedInPartKeepsWhatItDidNotSend()
    {
        SampleOfficeClient office(serviceLimitsSeeded().fresh());
        // Reads both fields out of the record's JSON, with a slash between them. If either were
        // gone, json_extract would give NULL and the whole text with it, so losing the IMEI cannot
        // go unnoticed.
        const QString order = QStringLiteral("SELECT json_extract(record, '$.Ordem.IMEI') || '/' || "
                                             "json_extract(record, '$.Ordem.PinSIM') FROM kivo_repairs "
                                             "WHERE company = 'x' AND number = 1003");
        const auto save = [&office](const SampleFieldList &fields) {
            return limitsRefusal(office.send(QStringLiteral("JQ"), QStringLiteral("KIVO"), QString(),
                                             SampleOfficeClient::fieldsXml(limitsOrder(fields))));
        };
        QCOMPARE(save({{QStringLiteral("IMEI"), QStringLiteral("356938035643809")},
                       {QStringLiteral("PinSIM"), QStringLiteral("1234")}}),
                 QString());
        // The second save leaves the IMEI out and does not send it empty. A field that is not sent
        // must keep its value, while the PIN sent again is replaced.
        QCOMPARE(save({{QStringLiteral("PinSIM"), QStringLiteral("9999")}}), QString());
        // The IMEI comes from the first save and 9999 from the second, which took the place of
        // 1234.
        QCOMPARE(office.scalar(order), QStringLiteral("356938035643809/9999"));
    }

    void aQueuedEmailKeepsItsMessage()
    {
        SampleOfficeClient office(serviceLimitsSeeded().fresh());
        const QString refusal = limitsRefusal(office.send(
            QStringLiteral("JQ"), QStringLiteral("KIVO"), QString(),
            SampleOfficeClient::fieldsXml({{QStringLiteral("Operation"), QStringLiteral("Email.Send")},
                                           {QStringLiteral("Reparacao"), QStringLiteral("1003")},
                                           {QStringLiteral("KIVO"), QStringLiteral("1003")},
                                           {QStringLiteral("Email"), QStringLiteral("ana@example.pt")},
                                           {QStringLiteral("Assunto"), QStringLiteral("A sua reparação")},
                                           {QStringLiteral("Texto"), QStringLiteral("O portátil está pronto.")}})));
        QCOMPARE(refusal, QString());
        // The message is looked for among the lines of repair 1003, and exactly one must hold it:
        // 0 would mean that the text was lost, 2 that the mail was recorded twice.
        QCOMPARE(office.scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = 'x' AND "
                                              "repair = 1003 AND fields LIKE '%O portátil está pronto.%'")),
                 QStringLiteral("1"));
    }
};

QTEST_MAIN(TstSampleServiceLimits)
#include "tst_sample_service_limits.moc"
