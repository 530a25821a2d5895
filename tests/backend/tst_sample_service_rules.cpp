// What the sample back end refuses on the service desk, with the reason in words and nothing
// stored: a card's writes by someone its permissions keep to looking, a move into a full
// column, and values no form should send (a negative budget, a 150 % discount, a day that
// does not exist, a latitude of "abc", an address that is not one).
#include "sample_office_client.h"

#include <QDate>
#include <QTest>

namespace {
// Seeded cards of company "x": one of the signed-in sample user's, one of the technician's.
const QString ownCard = QStringLiteral("c7a1e0f2-0001-4000-8000-000000000001");
// Both ids come from the seeding, so a test can name a card without looking it up. Sending the
// same write to each shows whether the card's owner decides the answer.
const QString othersCard = QStringLiteral("c7a1e0f2-0002-4000-8000-000000000002");

// Seeding is slow: each desk starts from a copy of one database seeded for the whole run.
const SeededSampleFile &serviceRulesSeeded()
{
    // Function-local statics are built on the first call and kept until the program ends, so a
    // desk opened later finds the file already there. It must be declared before the flag below,
    // whose initialiser uses it.
    static SeededSampleFile file;
    // The comma expression calls seed() and then yields true. As the initialiser of a static it
    // runs a single time, however many desks are opened; the flag's value has no other use.
    static const bool seeded = (file.seed(), true);
    // The flag is never read, so this keeps the compiler from warning about it.
    Q_UNUSED(seeded);
    return file;
}

// One sample office on its own copy of the seeded database, with helpers that send a request and
// boil the reply down to its refusal text. A test builds a new one for each data row, so what one
// row writes is not seen by the next.
struct ServiceRulesDesk
{
    ServiceRulesDesk()
        : office(serviceRulesSeeded().fresh())
    {
    }

    // The error text of a reply, empty when it was accepted.
    QString refusal(const SoapReply &reply) const
    {
        // QList::value() gives a default-constructed node when the reply has no rows, where at(0)
        // would be out of range.
        const QList<SoapNode> rows = replyRows(reply);
        const SoapNode row = rows.value(0);
        // Only an Erro of exactly "1" counts as a refusal; with anything else the text is dropped
        // and the caller gets an empty string. Tests compare that with QString(), which Qt treats
        // as equal to any empty string.
        return row.field(QStringLiteral("Erro")) == u"1" ? row.field(QStringLiteral("Erro_Texto")) : QString();
    }

    // Sends a write about one card. The card's id travels as an argument of its own and the values
    // as XML fields; a deletion needs no values, hence the default.
    QString card(const QString &action, const QString &id, const SampleFieldList &fields = {})
    {
        return refusal(office.send(QStringLiteral("JQ"), action, id, SampleOfficeClient::fieldsXml(fields)));
    }

    // Service desk requests share the action KIVO, so the real operation goes in as the first
    // field and the id stays empty. The repair is named among the fields instead: an Update of
    // 1003 sends Operation=Update, Reparacao=1003, KIVO=1003 and then the value under test.
    QString kivo(const QString &operation, const SampleFieldList &fields)
    {
        return refusal(office.send(QStringLiteral("JQ"), QStringLiteral("KIVO"), QString(),
                                   SampleOfficeClient::fieldsXml(SampleFieldList{{QStringLiteral("Operation"), operation}}
                                                                 + fields)));
    }

    // Open to the tests so that they can query and change the same database directly with
    // scalar(), both to arrange a case and to see what a request left behind.
    SampleOfficeClient office;
};

// Builds the document that Kanban.Save takes in its Values field, here with a single field: its
// bind, the stamp it was read with and the new value.
QString fieldsDocument(const QString &bind, const QString &stamp, const QString &value)
{
    // The three-argument arg() fills all the places in one pass, so a "%1" inside a value would
    // stay as text and not be replaced in a later round.
    return QStringLiteral("<fields><field id=\"%1\" stamp=\"%2\">%3</field></fields>").arg(bind, stamp, value);
}
} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once per row. The
// tests share a pattern: open a desk, read the stored state, send the request, check the words of
// the refusal, then read the state again, since a refusal in words alone would not show that
// nothing was written.
class TstSampleServiceRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a write with a query whose answer must change when that write is accepted.
    // The fields have to be valid in themselves, because the same ones are also sent to the user's
    // own card and must pass there.
    void aCardsPermissionsAreEnforced_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<SampleFieldList>("fields");
        QTest::addColumn<QString>("written"); // what an accepted write changes, for the card %1
        // The move is judged by the card's history and not by its column, so an accepted one has
        // to leave a history row.
        QTest::newRow("move") << QStringLiteral("Kanban.Move")
                              << SampleFieldList{{QStringLiteral("State"), QStringLiteral("DIAGNOSTICO")}}
                              << QStringLiteral("SELECT COUNT(*) FROM kanban_history WHERE card = '%1'");
        QTest::newRow("note") << QStringLiteral("Kanban.Note.Add")
                              << SampleFieldList{{QStringLiteral("Message"), QStringLiteral("Olá")}}
                              << QStringLiteral("SELECT COUNT(*) FROM kanban_notes WHERE card = '%1'");
        QTest::newRow("user") << QStringLiteral("Kanban.User.Add")
                              << SampleFieldList{{QStringLiteral("User"), QStringLiteral("tecnico")}}
                              << QStringLiteral("SELECT COUNT(*) FROM kanban_card_users WHERE card = '%1'");
        QTest::newRow("link") << QStringLiteral("Kanban.Link.Add")
                              << SampleFieldList{{QStringLiteral("URL"), QStringLiteral("https://example.pt")}}
                              << QStringLiteral("SELECT COUNT(*) FROM kanban_links WHERE card = '%1'");
        // The row count alone is not enough here: the user's card already has an address, so a
        // save may replace it and leave the count at 1. Adding the address text makes the change
        // to "Rua A" visible. For a card with no address GROUP_CONCAT is NULL, and so is the whole
        // expression.
        QTest::newRow("address") << QStringLiteral("Kanban.Maps.Save")
                                 << SampleFieldList{{QStringLiteral("Morada"), QStringLiteral("Rua A")},
                                                    {QStringLiteral("X"), QStringLiteral("38.7")},
                                                    {QStringLiteral("Y"), QStringLiteral("-9.1")}}
                                 << QStringLiteral("SELECT COUNT(*) || ' ' || GROUP_CONCAT(address) FROM kanban_maps "
                                                   "WHERE card = '%1'");
    }

    // Sends the same action and fields first to the technician's card, then to the user's own. The
    // second half is the control: since the write passes there, the first refusal must come from
    // the card and not from the values.
    void aCardsPermissionsAreEnforced()
    {
        QFETCH(QString, action);
        QFETCH(SampleFieldList, fields);
        QFETCH(QString, written);
        ServiceRulesDesk desk;
        // Read before the request, because the seeded cards may already have history, notes or
        // links; the check is that the answer stays the same, not that it is zero.
        const QString before = desk.office.scalar(written.arg(othersCard));
        const QString refused = desk.card(action, othersCard, fields);
        QVERIFY2(refused.startsWith(QStringLiteral("Não tem permissão para")), qPrintable(refused));
        QCOMPARE(desk.office.scalar(written.arg(othersCard)), before);

        const QString ownBefore = desk.office.scalar(written.arg(ownCard));
        QCOMPARE(desk.card(action, ownCard, fields), QString());
        // Asks for a different answer and not for one more, since the address query gives text and
        // not a number.
        QVERIFY(desk.office.scalar(written.arg(ownCard)) != ownBefore);
    }

    // Covers changing and deleting: both are refused on the technician's card, which must still be
    // there afterwards, and the deletion is accepted on the user's own.
    void onlyTheCreatorChangesOrDeletesACard()
    {
        ServiceRulesDesk desk;
        // The save carries the stamp the title has now, so its refusal cannot be put down to an
        // outdated stamp.
        const QString stamp = desk.office.scalar(
            QStringLiteral("SELECT stamp FROM kanban_fields WHERE card = '%1' AND bind = 'title'").arg(othersCard));
        QVERIFY(desk.card(QStringLiteral("Kanban.Save"), othersCard,
                          {{QStringLiteral("Values"), fieldsDocument(QStringLiteral("title"), stamp, QStringLiteral("X"))}})
                    .startsWith(QStringLiteral("Não tem permissão")));
        QVERIFY(desk.card(QStringLiteral("Kanban.Delete"), othersCard).startsWith(QStringLiteral("Não tem permissão")));
        QCOMPARE(desk.office.scalar(QStringLiteral("SELECT COUNT(*) FROM kanban_cards WHERE id = '%1'").arg(othersCard)),
                 QStringLiteral("1"));

        // The same request that was just refused, now for the user's own card, so only the card
        // differs.
        QCOMPARE(desk.card(QStringLiteral("Kanban.Delete"), ownCard), QString());
        QCOMPARE(desk.office.scalar(QStringLiteral("SELECT COUNT(*) FROM kanban_cards WHERE id = '%1'").arg(ownCard)),
                 QStringLiteral("0"));
        // Deleting a card must take its field values with it; otherwise rows would stay behind for
        // a card that no longer exists.
        QCOMPARE(desk.office.scalar(QStringLiteral("SELECT COUNT(*) FROM kanban_fields WHERE card = '%1'").arg(ownCard)),
                 QStringLiteral("0"));
    }

    void aFullColumnTakesNoMoreCards()
    {
        ServiceRulesDesk desk;
        // "Em reparação" holds 3; a capacity of 3 makes it full.
        desk.office.scalar(QStringLiteral("UPDATE kanban_boards SET capacity = '3' WHERE company = 'x' AND id = 'REPARACAO'"));
        // Counts what the column really holds, so that a change in the seeded cards fails here, at
        // the assumption, and not later in the wording of the refusal.
        const QString held = desk.office.scalar(
            QStringLiteral("SELECT COUNT(*) FROM kanban_cards WHERE company = 'x' AND board = 'REPARACAO'"));
        QCOMPARE(held, QStringLiteral("3"));
        // One of the user's own cards, so that permission does not stand in the way and the full
        // column is what refuses the move. It starts outside REPARACAO, or there would be no move
        // to refuse.
        const QString mine = QStringLiteral("c7a1e0f2-0004-4000-8000-000000000004"); // the sample user's, in diagnosis
        const QString refused =
            desk.card(QStringLiteral("Kanban.Move"), mine, {{QStringLiteral("State"), QStringLiteral("REPARACAO")}});
        // The message gives the cards held and the capacity, both 3 here. The test thus checks the
        // numbers shown to the user as well as the refusal.
        QVERIFY2(refused.contains(QStringLiteral("está cheia (3 de 3 cartões)")), qPrintable(refused));
        QCOMPARE(desk.office.scalar(QStringLiteral("SELECT board FROM kanban_cards WHERE id = '%1'").arg(mine)),
                 QStringLiteral("DIAGNOSTICO"));
    }

    // Each row starts from fields that name a repair or describe a new one and adds the value that
    // is wrong, with a piece of the message expected for it. Matching the reason matters: a
    // refusal over some other field would otherwise pass for the right one.
    void wrongValuesAreRefusedWithTheirReason_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<SampleFieldList>("fields");
        QTest::addColumn<QString>("reason");
        // Names the existing repair 1003, under both of the field names these operations are sent.
        const SampleFieldList repair{{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                                     {QStringLiteral("KIVO"), QStringLiteral("1003")}};
        // The customer and description of a new repair, to which the Create rows add their dates.
        const SampleFieldList created{{QStringLiteral("Entidade"), QStringLiteral("C0001")},
                                      {QStringLiteral("Descricao"), QStringLiteral("Portátil")}};
        QTest::newRow("a negative budget") << QStringLiteral("Update")
                                           << repair + SampleFieldList{{QStringLiteral("Orcamento"), QStringLiteral("-50")}}
                                           << QStringLiteral("não pode ser negativo");
        // Both the month and the day are out of range, though the text has the shape of a date.
        QTest::newRow("a month 13") << QStringLiteral("Update")
                                    << repair + SampleFieldList{{QStringLiteral("Data_Fim"), QStringLiteral("2026-13-45")}}
                                    << QStringLiteral("não é uma data que exista");
        // Month and day are each within the usual limits; only the calendar rules the date out, so
        // checking 1 to 12 and 1 to 31 would not be enough.
        QTest::newRow("30 February") << QStringLiteral("Create")
                                     << created + SampleFieldList{{QStringLiteral("Data_Inicio"), QStringLiteral("2026-02-30")}}
                                     << QStringLiteral("não é uma data que exista");
        // Both days exist, so only their order can be refused: delivery on the 1st of December
        // comes before entry on the 10th.
        QTest::newRow("delivery before entry")
            << QStringLiteral("Create")
            << created + SampleFieldList{{QStringLiteral("Data_Inicio"), QStringLiteral("2026-12-10")},
                                         {QStringLiteral("Data_Fim"), QStringLiteral("2026-12-01")}}
            << QStringLiteral("não pode ser antes da data de entrada");
        // Article, description and quantity are filled in so that the discount is the value left
        // to refuse: 150 lies past the upper end of 0 to 100.
        QTest::newRow("a 150 % discount") << QStringLiteral("Line.Create")
                                          << repair + SampleFieldList{{QStringLiteral("Artigo"), QStringLiteral("X1")},
                                                                      {QStringLiteral("Descricao_Linha"), QStringLiteral("Peça")},
                                                                      {QStringLiteral("Quantidade"), QStringLiteral("1")},
                                                                      {QStringLiteral("Desconto"), QStringLiteral("150")}}
                                          << QStringLiteral("entre 0 e 100");
        QTest::newRow("a negative price") << QStringLiteral("Line.Create")
                                          << repair + SampleFieldList{{QStringLiteral("Artigo"), QStringLiteral("X1")},
                                                                      {QStringLiteral("Descricao_Linha"), QStringLiteral("Peça")},
                                                                      {QStringLiteral("Quantidade"), QStringLiteral("1")},
                                                                      {QStringLiteral("Preco"), QStringLiteral("-10")}}
                                          << QStringLiteral("não pode ser negativo");
        // Subject and text are given so that the address is what gets refused.
        QTest::newRow("not an address") << QStringLiteral("Email.Send")
                                        << repair + SampleFieldList{{QStringLiteral("Email"), QStringLiteral("nao-e-um-email")},
                                                                    {QStringLiteral("Assunto"), QStringLiteral("A")},
                                                                    {QStringLiteral("Texto"), QStringLiteral("B")}}
                                        << QStringLiteral("não é um endereço de email");
    }

    void wrongValuesAreRefusedWithTheirReason()
    {
        QFETCH(QString, operation);
        QFETCH(SampleFieldList, fields);
        QFETCH(QString, reason);
        ServiceRulesDesk desk;
        // Joins the number of repairs to the total length of their records, as in "12/3400", so
        // one comparison notices a repair that was added as well as a record that grew or shrank.
        const QString repairs = QStringLiteral("SELECT COUNT(*) || '/' || SUM(LENGTH(record)) FROM kivo_repairs");
        // Lines are counted apart, since the rows for Line.Create would add to this table and not
        // necessarily to the repairs.
        const QString lines = QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines");
        const QString repairsBefore = desk.office.scalar(repairs);
        const QString linesBefore = desk.office.scalar(lines);
        const QString refused = desk.kivo(operation, fields);
        QVERIFY2(refused.contains(reason), qPrintable(refused));
        QCOMPARE(desk.office.scalar(repairs), repairsBefore);
        QCOMPARE(desk.office.scalar(lines), linesBefore);
    }

    // Pairs values out of bounds with acceptable ones for the same field, such as a discount of
    // 150 and of 15. The accepted rows show that the field can be written at all, so the refusals
    // are about the value.
    void aCardKeepsOnlyValuesItsFieldsCanHold_data()
    {
        QTest::addColumn<QString>("bind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("budget below zero") << QStringLiteral("budget") << QStringLiteral("-200") << false;
        QTest::newRow("budget") << QStringLiteral("budget") << QStringLiteral("200.50") << true;
        QTest::newRow("discount 150") << QStringLiteral("discount") << QStringLiteral("150") << false;
        QTest::newRow("discount 15") << QStringLiteral("discount") << QStringLiteral("15") << true;
        QTest::newRow("month 13") << QStringLiteral("end_date") << QStringLiteral("2026-13-45") << false;
        QTest::newRow("a real day") << QStringLiteral("end_date") << QStringLiteral("2026-12-31") << true;
        // Comparisons with nan are false, so a check that only asks whether a number is below 0 or
        // above 100 would let it through.
        QTest::newRow("discount nan") << QStringLiteral("discount") << QStringLiteral("nan") << false;
        // A finite number that fits a double and is not negative, so neither a sign check nor a
        // test for infinity stops it.
        QTest::newRow("budget 1e308") << QStringLiteral("budget") << QStringLiteral("1e308") << false;
        QTest::newRow("budget inf") << QStringLiteral("budget") << QStringLiteral("inf") << false;
        // Half a cent: a budget goes no finer than two decimals, as in the accepted 200.50.
        QTest::newRow("budget three decimals") << QStringLiteral("budget") << QStringLiteral("10.005") << false;
        // The first ten characters are a real day, so reading only the start of the text would
        // take it.
        QTest::newRow("a day with text after it") << QStringLiteral("end_date") << QStringLiteral("2026-12-24 lixo") << false;
    }

    void aCardKeepsOnlyValuesItsFieldsCanHold()
    {
        QFETCH(QString, bind);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        ServiceRulesDesk desk;
        // The value is looked up by card and bind, and the same query serves before and after the
        // save.
        const QString stored = QStringLiteral("SELECT value FROM kanban_fields WHERE card = '%1' AND bind = '%2'").arg(ownCard, bind);
        const QString before = desk.office.scalar(stored);
        // Kanban.Save is given the field's current stamp, so that an outdated one cannot be the
        // cause of a refusal.
        const QString stamp = desk.office.scalar(
            QStringLiteral("SELECT stamp FROM kanban_fields WHERE card = '%1' AND bind = '%2'").arg(ownCard, bind));
        const QString refused =
            desk.card(QStringLiteral("Kanban.Save"), ownCard, {{QStringLiteral("Values"), fieldsDocument(bind, stamp, value)}});
        QCOMPARE(refused.isEmpty(), accepted);
        // An accepted value is stored exactly as it was sent, so 200.50 keeps its last zero; a
        // refused one leaves the earlier value in place.
        QCOMPARE(desk.office.scalar(stored), accepted ? value : before);
    }

    // Each row has one bad coordinate beside a good one, so the refusal can be traced to a single
    // value. Latitude runs from -90 to 90 and longitude from -180 to 180, which puts 91 just
    // outside.
    void coordinatesOutOfRangeAreRefused_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("-9.1");
        QTest::newRow("latitude past the pole") << QStringLiteral("91") << QStringLiteral("-9.1");
        QTest::newRow("longitude 999") << QStringLiteral("38.7") << QStringLiteral("999");
        QTest::newRow("latitude nan") << QStringLiteral("nan") << QStringLiteral("-9.1");
        // As a number 3e1 is 30, well within range; it is refused for the way it is written.
        QTest::newRow("latitude with an exponent") << QStringLiteral("3e1") << QStringLiteral("-9.1");
    }

    void coordinatesOutOfRangeAreRefused()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        ServiceRulesDesk desk;
        // The card already has its address; a refused one leaves it as it was.
        const QString place = QStringLiteral("SELECT COUNT(*) || ':' || GROUP_CONCAT(address || ' ' || x || ' ' || y) "
                                             "FROM kanban_maps WHERE card = '%1'")
                                  .arg(ownCard);
        // Count, address and both coordinates in one text, so a second row, a new street or a
        // single changed coordinate would all show up.
        const QString before = desk.office.scalar(place);
        const QString refused = desk.card(QStringLiteral("Kanban.Maps.Save"), ownCard,
                                          {{QStringLiteral("Morada"), QStringLiteral("Rua A")},
                                           {QStringLiteral("X"), latitude},
                                           {QStringLiteral("Y"), longitude}});
        // The same word is expected in all the rows, so letters and nan are also answered with a
        // message that speaks of degrees.
        QVERIFY2(refused.contains(QLatin1String("graus")), qPrintable(refused));
        QCOMPARE(desk.office.scalar(place), before);
    }

    // Covers other schemes, a scheme with nothing after it, and addresses with and without http or
    // https.
    void onlyWebLinksAreKept_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("no address") << QStringLiteral("https://") << false;
        QTest::newRow("address without a scheme") << QStringLiteral("loja.exemplo.pt/peca") << true;
        QTest::newRow("web page") << QStringLiteral("https://example.pt/manual.pdf") << true;
        QTest::newRow("plain web page") << QStringLiteral("http://example.pt") << true;
    }

    void onlyWebLinksAreKept()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        ServiceRulesDesk desk;
        // Counts only links with this very address, so any others the card already has do not
        // matter.
        const QString links = QStringLiteral("SELECT COUNT(*) FROM kanban_links WHERE card = '%1' AND url = '%2'").arg(ownCard, url);
        const QString refused = desk.card(QStringLiteral("Kanban.Link.Add"), ownCard, {{QStringLiteral("URL"), url}});
        QCOMPARE(refused.isEmpty(), accepted);
        if (!accepted) {
            // The refusal must name the two schemes that are allowed, so the user can see what to
            // write.
            QVERIFY2(refused.contains(QLatin1String("http:// ou https://")), qPrintable(refused));
        }
        QCOMPARE(desk.office.scalar(links), accepted ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void anAppointmentKeepsOnlyAnAddressAndAKnownState_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("reason"); // empty: accepted
        QTest::newRow("not an address") << QStringLiteral("nao-e-email") << QStringLiteral("M") << QStringLiteral("não é um endereço");
        // The email is left empty so that only the state is at issue. The message quotes the code
        // it did not know.
        QTest::newRow("unknown state") << QString() << QStringLiteral("ZZZ") << QStringLiteral("O estado \"ZZZ\" não existe");
        QTest::newRow("address and state") << QStringLiteral("ana@example.pt") << QStringLiteral("C") << QString();
    }

    void anAppointmentKeepsOnlyAnAddressAndAKnownState()
    {
        QFETCH(QString, email);
        QFETCH(QString, state);
        QFETCH(QString, reason);
        ServiceRulesDesk desk;
        // The appointment is recognised by its name. The expected counts of 1 and 0 rely on no
        // seeded appointment having it.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM agenda_appointments WHERE name = 'Rui Prazo'");
        // An appointment is neither a card nor a KIVO operation, so the request is sent directly
        // and only the reading of the refusal is shared.
        const QString refused = desk.refusal(desk.office.send(
            QStringLiteral("JQ"), QStringLiteral("Agenda.Create"), QString(),
            SampleOfficeClient::fieldsXml({{QStringLiteral("Data_Agenda"), QDate::currentDate().toString(Qt::ISODate)},
                                           {QStringLiteral("Hora_Agenda"), QStringLiteral("10:00")},
                                           {QStringLiteral("Nome"), QStringLiteral("Rui Prazo")},
                                           {QStringLiteral("eMail"), email},
                                           {QStringLiteral("Estado"), state}})));
        // The empty reason needs its own branch: contains() is true for an empty string, so an
        // unexpected refusal would otherwise pass in the row that should be accepted.
        QVERIFY2(reason.isEmpty() ? refused.isEmpty() : refused.contains(reason), qPrintable(refused));
        QCOMPARE(desk.office.scalar(count), reason.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Follows one repair from intake to handover. The order of steps matters: handing over must be
    // tried before a document exists, the inactive series before the active one, and the second
    // invoice after the first has been issued.
    void aRepairIsInvoicedInAnActiveSeriesBeforeItIsHandedOver()
    {
        ServiceRulesDesk desk;
        // A repair taken in now, with one part and one service.
        QCOMPARE(desk.kivo(QStringLiteral("Create"), {{QStringLiteral("Entidade"), QStringLiteral("C0002")},
                                                      {QStringLiteral("Descricao"), QStringLiteral("Tablet")}}),
                 QString());
        // The helper returns only the refusal text, so the new repair's number is read from the
        // table as the highest one. That works because nothing else writes to this desk's copy.
        const QString number = desk.office.scalar(QStringLiteral("SELECT MAX(number) FROM kivo_repairs WHERE company = 'x'"));
        const SampleFieldList repair{{QStringLiteral("Reparacao"), number}, {QStringLiteral("KIVO"), number}};
        // The pairs decay to const char *, which gives both the same type although the texts
        // differ in length; the braced list needs that. The prices add up to 65.50, or 6550 cents.
        // At 23 % the tax is 1506.5 cents, rounded to 1507, which makes the total of 8057 checked
        // below.
        for (const auto &[reference, price] : {std::pair{"PECA-1", "40"}, std::pair{"MO-1", "25.50"}}) {
            QCOMPARE(desk.kivo(QStringLiteral("Line.Create"),
                               repair + SampleFieldList{{QStringLiteral("Artigo"), QString::fromLatin1(reference)},
                                                        {QStringLiteral("Descricao_Linha"), QStringLiteral("Linha")},
                                                        {QStringLiteral("Quantidade"), QStringLiteral("1")},
                                                        {QStringLiteral("Preco"), QString::fromLatin1(price)}}),
                     QString());
        }
        const QString documents = QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x'");
        const QString before = desk.office.scalar(documents);

        // Handing it over first is refused: it has no document.
        QVERIFY(desk.kivo(QStringLiteral("Move"), repair + SampleFieldList{{QStringLiteral("Estado"), QStringLiteral("ENG")}})
                    .contains(QLatin1String("emita primeiro o seu documento")));
        // An inactive series is refused.
        desk.office.scalar(QStringLiteral("UPDATE series SET active = 0 WHERE company = 'x' AND document_type = 'FT' "
                                          "AND series = 'A'"));
        // The same invoice fields are sent three times: to the inactive series, to the active one,
        // and again once the repair has its document.
        const SampleFieldList invoice{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                                      {QStringLiteral("Serie_Documento"), QStringLiteral("A")},
                                      {QStringLiteral("Fecha"), QStringLiteral("true")}};
        QVERIFY(desk.kivo(QStringLiteral("Document.Create"), repair + invoice).contains(QStringLiteral("não está ativa")));
        QCOMPARE(desk.office.scalar(documents), before);

        // Only the series' active flag changes between the refused request and the accepted one,
        // so the flag is what decides.
        desk.office.scalar(QStringLiteral("UPDATE series SET active = 1 WHERE company = 'x' AND document_type = 'FT' "
                                          "AND series = 'A'"));
        QCOMPARE(desk.kivo(QStringLiteral("Document.Create"), repair + invoice), QString());
        QCOMPARE(desk.office.scalar(documents), QString::number(before.toInt() + 1));
        // 40 + 25.50 before tax, 23 % on it.
        QCOMPARE(desk.office.scalar(QStringLiteral("SELECT entity || ' ' || series || ' ' || debit_cents || ' ' || "
                                                   "tax_cents || ' ' || total_cents || ' ' || line_count FROM "
                                                   "office_documents WHERE company = 'x' ORDER BY id DESC LIMIT 1")),
                 QStringLiteral("C0002 A 8057 1507 8057 2")); // an invoice carries its total as a debit
        // Issuing the document also brings the repair to ENG, the state that the Move above was
        // refused, with no further request.
        QCOMPARE(desk.office.scalar(QStringLiteral("SELECT state FROM kivo_repairs WHERE company = 'x' AND number = ")
                                    + number),
                 QStringLiteral("ENG"));
        // A second document for the same repair is refused.
        QVERIFY(desk.kivo(QStringLiteral("Document.Create"), repair + invoice).contains(QStringLiteral("já tem o documento")));
        // Still one more than at the start: the repeated request was refused without adding a
        // document.
        QCOMPARE(desk.office.scalar(documents), QString::number(before.toInt() + 1));
    }

    // Checks the number on the home page against a count taken straight from the tables, then
    // again after a new repair, so a fixed number that happened to match would not pass.
    void theHomePageCountsTheOpenRepairs()
    {
        ServiceRulesDesk desk;
        const auto shown = [&desk] {
            for (const SoapNode &row : desk.office.rows(QStringLiteral("Home.Read"), QString())) {
                if (row.field(QStringLiteral("Descricao")) == u"Ordens de serviço abertas") {
                    return row.field(QStringLiteral("Valor"));
                }
            }
            return QStringLiteral("<none>");
        };
        // Whether a repair is open depends on the phase its state has in the company's list of
        // states, not on the state code itself. The inner join leaves out repairs whose state is
        // not in that list.
        const QString counted = desk.office.scalar(
            QStringLiteral("SELECT COUNT(*) FROM kivo_repairs r JOIN kivo_lists s ON s.company = r.company "
                           "AND s.list = 'Estado' AND s.code = r.state WHERE r.company = 'x' AND s.phase <> 'concluida'"));
        QCOMPARE(shown(), counted);
        QCOMPARE(desk.kivo(QStringLiteral("Create"), {{QStringLiteral("Entidade"), QStringLiteral("C0001")},
                                                      {QStringLiteral("Descricao"), QStringLiteral("Rádio")}}),
                 QString());
        // A repair just taken in has to start in an open state, so the page must show exactly one
        // more.
        QCOMPARE(shown(), QString::number(counted.toInt() + 1));
    }
};

// Supplies the main() that runs the slots. The .moc file is included after it because a class with
// Q_OBJECT declared in a .cpp file needs its generated code in the same translation unit.
QTEST_MAIN(TstSampleServiceRules)
#include "tst_sample_service_rules.moc"
