// The sample back end's appointment agenda: look-ups, the range and filters of a query,
// bookings that survive a restart, and an update refused once the record changed.
#include "platform/data/row.h"

#include "sample_backend.h"

#include "soap_test_rows.h"

#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Fields = QList<std::pair<QString, QString>>;

// Drives a SampleBackend inside the test process, without a network: requests are built as XML
// text, parsed and handed straight to handle(). The constructor signs in, so a finished object
// always has a session for send().
class Agenda
{
public:
    // Pass reset as true to begin with a newly seeded database, or false to reopen what an earlier
    // object left at the same path. Failures end the program through qFatal, since a constructor
    // cannot report a failed check to the running test.
    Agenda(const QString &path, bool reset)
    {
        m_backend.setLog([](const QString &) {});
        if (!m_backend.open(path, reset)) {
            qFatal("sample back end: %s", qPrintable(m_backend.errorString()));
        }
        // The access request carries no session; its reply lists the sessions the user may use,
        // and the loop below takes the one of company "x".
        const SoapReply access = m_backend.handle(parsedRequest(
            SoapReply::envelope("<Access><Username>demo</Username><Password>demo</Password></Access>")));
        QList<SoapNode> sessions;
        // The reply is read with the same parser as a request, so its rows are found under `job`.
        collectRows(parsedRequest(access.body).job, QStringLiteral("Session"), sessions);
        for (const SoapNode &row : sessions) {
            if (row.field(QStringLiteral("Empresa")) == QLatin1String("x")) {
                m_session = row.field(QStringLiteral("Sessao"));
            }
        }
        if (m_session.isEmpty()) {
            qFatal("no session of x");
        }
    }

    // Sends one action and returns the reply's rows, with each child element as a column. Faults
    // are not checked here: a refusal comes back as a row with "Erro" set, and the caller has to
    // look for it.
    Rows send(const QString &action, const QString &query, const Fields &fields = {})
    {
        // The counter goes up before use, so the ids run a-1, a-2 and so on, and no two requests
        // of one object share a ComId. Otherwise a second request could be taken for a repeat of
        // the first.
        QString xml = QStringLiteral("<JQ><Session>") + m_session + QStringLiteral("</Session><job><xml ComId=\"a-")
            + QString::number(++m_comIds) + QStringLiteral("\"><Action>") + action
            + QStringLiteral("</Action><Version>1.0</Version><Query>") + query
            + QStringLiteral("</Query><Page>0</Page>");
        // Field values are escaped, so they may hold quotes or markup characters. Field names, the
        // action and the query go in as they are and must be plain text.
        for (const auto &[name, value] : fields) {
            xml += QLatin1Char('<') + name + QLatin1Char('>') + QString::fromUtf8(SoapReply::escape(value))
                + QStringLiteral("</") + name + QLatin1Char('>');
        }
        xml += QStringLiteral("</xml></job></JQ>");
        Rows rows;
        for (const SoapNode &node : replyRows(m_backend.handle(parsedRequest(SoapReply::envelope(xml.toUtf8()))))) {
            Row row;
            for (const SoapNode &child : node.children) {
                row.insert(child.name, child.text);
            }
            rows.append(row);
        }
        return rows;
    }

    // Both days belong to the range: the same day given twice returns that day's appointments.
    // Filters in `more` follow the two dates.
    Rows query(const QString &from, const QString &to, const Fields &more = {})
    {
        Fields fields{{QStringLiteral("Data_Inicio"), from}, {QStringLiteral("Data_Fim"), to}};
        fields.append(more);
        return send(QStringLiteral("Agenda.Query"), QString(), fields);
    }

private:
    SampleBackend m_backend;
    QString m_session;
    int m_comIds = 0;
};

// A complete set of booking fields with no end time, which the back end works out itself. The
// order matters: the update test replaces the name by its position, 4, so a field added before it
// would shift that index.
Fields booking(const QString &name, const QString &day, const QString &hour)
{
    return {{QStringLiteral("Data_Agenda"), day},         {QStringLiteral("Hora_Agenda"), hour},
            {QStringLiteral("Atendente"), QStringLiteral("2")}, {QStringLiteral("Posicao"), QStringLiteral("1")},
            {QStringLiteral("Nome"), name},               {QStringLiteral("Telefone"), QStringLiteral("211000111")},
            {QStringLiteral("Telemovel"), QString()},     {QStringLiteral("eMail"), QString()},
            {QStringLiteral("Cartao_Cliente"), QString()}, {QStringLiteral("Chave"), QString()},
            {QStringLiteral("Estado"), QStringLiteral("M")}, {QStringLiteral("Observacoes"), QStringLiteral("nota")}};
}

// Keeps the order of the reply, so comparing with a list also checks how the back end sorts.
QStringList names(const Rows &rows)
{
    QStringList out;
    for (const Row &row : rows) {
        out.append(row.value(QStringLiteral("Nome")));
    }
    return out;
}

QString iso(const QDate &day)
{
    return day.toString(Qt::ISODate);
}
} // namespace

// Each test opens a file of its own in the shared folder. The rows of a data-driven test use the
// same file, which is reset for each row.
class TstSampleAgenda : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private Q_SLOTS:
    // One reply mixes the three kinds of look-up, told apart by "Kind". The kinds are gathered in
    // the order they first appear and the states as "code=description", so both comparisons check
    // order as well as content.
    void lookupsListStatesPositionsAndSellers()
    {
        Agenda agenda(m_folder.filePath(QStringLiteral("lookups.sqlite")), true);
        QStringList kinds;
        QStringList states;
        for (const Row &row : agenda.send(QStringLiteral("Agenda.Lookup"), QString())) {
            if (!kinds.contains(row.value(QStringLiteral("Kind")))) {
                kinds.append(row.value(QStringLiteral("Kind")));
            }
            if (row.value(QStringLiteral("Kind")) == QLatin1String("Estado")) {
                states.append(row.value(QStringLiteral("Code")) + QLatin1Char('=') + row.value(QStringLiteral("Description")));
            }
        }
        QCOMPARE(kinds, (QStringList{QStringLiteral("Estado"), QStringLiteral("Posicao"), QStringLiteral("Atendente")}));
        QCOMPARE(states, (QStringList{QStringLiteral("M=Marcada"), QStringLiteral("C=Confirmada"),
                                      QStringLiteral("R=Realizada"), QStringLiteral("A=Anulada")}));
    }

    // The seed lies around the creation day (today for a new database), so a new user's day
    // holds today's two appointments and the next two weeks hold the rest.
    void theSeedIsPlacedFromTheCreationDay()
    {
        Agenda agenda(m_folder.filePath(QStringLiteral("seed.sqlite")), true);
        const QDate today = QDate::currentDate();
        const Rows day = agenda.query(iso(today), iso(today));
        // A range of one day has to return the two appointments in time order. The first lasts 45
        // minutes, so a seeded appointment is not bound to the half hour a new booking gets.
        QCOMPARE(day.size(), 2);
        QCOMPARE(day.at(0).value(QStringLiteral("Inicio")), iso(today) + QStringLiteral(" 09:30:00"));
        QCOMPARE(day.at(0).value(QStringLiteral("Fim")), iso(today) + QStringLiteral(" 10:15:00"));
        QCOMPARE(day.at(1).value(QStringLiteral("Inicio")), iso(today) + QStringLiteral(" 14:00:00"));
        // Adding 13 days makes a range of 14 with today included. The 12 found contain today's
        // two, which leaves ten for the days after.
        QCOMPARE(agenda.query(iso(today), iso(today.addDays(13))).size(), 12);
        // Nothing is seeded in the 30 days before the creation day.
        QVERIFY(agenda.query(iso(today.addDays(-30)), iso(today.addDays(-1))).isEmpty());
    }

    void filtersAndSearchNarrowTheRange_data()
    {
        QTest::addColumn<Fields>("filters");
        QTest::addColumn<QStringList>("expected");
        // The expected names are those of today's two seeded appointments, morning first. They
        // must match the seed's text exactly, including the part after the dash.
        const QString ana = QStringLiteral("Ana Martins — revisão do portátil");
        const QString bruno = QStringLiteral("Bruno Costa — entrega do telemóvel");
        // "%" as the state lets every state through, so both appointments come back.
        QTest::newRow("all") << Fields{{QStringLiteral("Estado"), QStringLiteral("%")}} << QStringList{ana, bruno};
        QTest::newRow("state") << Fields{{QStringLiteral("Estado"), QStringLiteral("C")}} << QStringList{ana};
        QTest::newRow("attendant") << Fields{{QStringLiteral("Atendente"), QStringLiteral("1")}} << QStringList{bruno};
        // Part of a number is enough: the search looks inside the field instead of comparing it
        // whole.
        QTest::newRow("search by phone") << Fields{{QStringLiteral("Pesquisa"), QStringLiteral("912345")}}
                                         << QStringList{bruno};
        QTest::newRow("search by e-mail") << Fields{{QStringLiteral("Pesquisa"), QStringLiteral("ana.martins")}}
                                          << QStringList{ana};
        // The search is a value, not part of the statement.
        QTest::newRow("quote in search") << Fields{{QStringLiteral("Pesquisa"), QStringLiteral("x' OR '1'='1")}}
                                         << QStringList{};
    }

    void filtersAndSearchNarrowTheRange()
    {
        QFETCH(Fields, filters);
        QFETCH(QStringList, expected);
        // Reset for each row, so a row never sees what another left behind.
        Agenda agenda(m_folder.filePath(QStringLiteral("filters.sqlite")), true);
        const QString today = iso(QDate::currentDate());
        QCOMPARE(names(agenda.query(today, today, filters)), expected);
    }

    // The first Agenda goes out of scope before the second opens the same path with reset false.
    // What the second one finds must therefore come from the file and not from memory.
    void aBookingIsStoredAndSurvivesARestart()
    {
        const QString path = m_folder.filePath(QStringLiteral("restart.sqlite"));
        const QString day = QStringLiteral("2026-03-11");
        QString id;
        {
            Agenda agenda(path, true);
            const Rows created = agenda.send(QStringLiteral("Agenda.Create"), QString(),
                                             booking(QStringLiteral("Rita Alves"), day, QStringLiteral("15:00")));
            QCOMPARE(created.size(), 1);
            // A stored booking is answered by one row with "Confirmado" set to 1 and the new
            // record's id in "Agenda", which later reads and updates pass as the query.
            QCOMPARE(created.first().value(QStringLiteral("Confirmado")), QStringLiteral("1"));
            id = created.first().value(QStringLiteral("Agenda"));
            QVERIFY(!id.isEmpty());
        }
        Agenda reopened(path, false);
        const Rows listed = reopened.query(day, day);
        QCOMPARE(names(listed), QStringList{QStringLiteral("Rita Alves")});
        QCOMPARE(listed.first().value(QStringLiteral("Inicio")), QStringLiteral("2026-03-11 15:00:00"));
        // No end was sent: the back end adds 30 minutes to the 15:00 start.
        QCOMPARE(listed.first().value(QStringLiteral("Fim")), QStringLiteral("2026-03-11 15:30:00"));
        // The booking sent no colour either, so the value has to come from the back end.
        QVERIFY(!listed.first().value(QStringLiteral("Cor")).isEmpty());
        const Rows read = reopened.send(QStringLiteral("Agenda.Read"), id);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().value(QStringLiteral("Observacoes")), QStringLiteral("nota"));
        QVERIFY(!read.first().value(QStringLiteral("Data")).isEmpty());
        // An id that does not exist gives an empty list and not a row with an error, so callers
        // must test for empty before they take first().
        QVERIFY(reopened.send(QStringLiteral("Agenda.Read"), QStringLiteral("999999")).isEmpty());
    }

    // "Data" holds the record's change stamp. An update has to send back the stamp it read, and
    // succeeds only while the record still carries it.
    void anUpdateNeedsTheStampItWasReadWith()
    {
        Agenda agenda(m_folder.filePath(QStringLiteral("update.sqlite")), true);
        const QString day = QStringLiteral("2026-03-12");
        const QString id = agenda
                               .send(QStringLiteral("Agenda.Create"), QString(),
                                     booking(QStringLiteral("Rita Alves"), day, QStringLiteral("10:00")))
                               .first()
                               .value(QStringLiteral("Agenda"));
        const QString stamp = agenda.send(QStringLiteral("Agenda.Read"), id).first().value(QStringLiteral("Data"));
        // The update sends the full set of fields, not just the changed ones, with the stamp added
        // at the end.
        Fields changed = booking(QStringLiteral("Rita Alves Lima"), day, QStringLiteral("11:30"));
        changed.append({QStringLiteral("Data"), stamp});
        const Rows updated = agenda.send(QStringLiteral("Agenda.Update"), id, changed);
        QCOMPARE(updated.first().value(QStringLiteral("Confirmado")), QStringLiteral("1"));
        const Row after = agenda.send(QStringLiteral("Agenda.Read"), id).first();
        QCOMPARE(after.value(QStringLiteral("Nome")), QStringLiteral("Rita Alves Lima"));
        QCOMPARE(after.value(QStringLiteral("Inicio")), QStringLiteral("2026-03-12 11:30:00"));
        // The stamp must change with a successful update; otherwise the second attempt below,
        // which still holds the old one, would be accepted.
        QVERIFY(after.value(QStringLiteral("Data")) != stamp);

        // The same old stamp again: someone else's change would be lost, so it is refused.
        changed.replace(4, {QStringLiteral("Nome"), QStringLiteral("Outro nome")});
        // Only the name at position 4 differs from the accepted update; the stamp is still the one
        // read before it. The refusal is a single row with "Erro" set and no "Confirmado".
        const Rows refused = agenda.send(QStringLiteral("Agenda.Update"), id, changed);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().value(QStringLiteral("Erro")), QStringLiteral("1"));
        QVERIFY(refused.first().value(QStringLiteral("Confirmado")).isEmpty());
        // Reading the record again proves that the refused update wrote nothing: the name is still
        // that of the first update.
        QCOMPARE(agenda.send(QStringLiteral("Agenda.Read"), id).first().value(QStringLiteral("Nome")),
                 QStringLiteral("Rita Alves Lima"));
    }

    // Spaces alone do not count as a name, and 30 February has the right form but is no real day,
    // so checking the pattern of the date would not be enough.
    void aBookingWithoutNameOrDateIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("day");
        QTest::newRow("blank name") << QStringLiteral("  ") << QStringLiteral("2026-03-11");
        QTest::newRow("bad date") << QStringLiteral("Rita") << QStringLiteral("2026-02-30");
    }

    void aBookingWithoutNameOrDateIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, day);
        Agenda agenda(m_folder.filePath(QStringLiteral("refused.sqlite")), true);
        const Rows reply = agenda.send(QStringLiteral("Agenda.Create"), QString(), booking(name, day, QStringLiteral("10:00")));
        QCOMPARE(reply.first().value(QStringLiteral("Erro")), QStringLiteral("1"));
        // The refusal must also leave nothing behind: the blank-name booking was meant for this
        // day and would be listed here had it been stored.
        QCOMPARE(agenda.query(QStringLiteral("2026-03-11"), QStringLiteral("2026-03-11")).size(), 0);
    }
};

QTEST_MAIN(TstSampleAgenda)
#include "tst_sample_agenda.moc"
