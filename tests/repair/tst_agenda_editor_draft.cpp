// The appointment editor's values apart from its widgets: the initial values of a record or a
// slot, look-up codes, the hour list and the items of a look-up choice.
#include "repair/agenda/agenda_editor_draft.h"

#include <QTest>


namespace {
// Builds one look-up row with the three columns Kind, Code and Description. Without a description
// the column is still there but holds a null string, which is how the choices test gets its empty
// label "A=".
Row lookup(const QString &kind, const QString &code, const QString &description = QString())
{
    return Row{{QStringLiteral("Kind"), kind}, {QStringLiteral("Code"), code}, {QStringLiteral("Description"), description}};
}

// Makes one "Atendente" row per code, in the order given, since firstCode depends on that order.
// The description carries the code exactly as passed, so "007" is described as "Pessoa 007" and a
// test can tell the untouched label from the normalised code 7.
Rows attendants(const QStringList &codes)
{
    Rows rows;
    for (const QString &code : codes) {
        rows.append(lookup(QStringLiteral("Atendente"), code, QStringLiteral("Pessoa ") + code));
    }
    return rows;
}

// Joins each item's code and label as "code=label", so a single QCOMPARE checks codes, labels and
// order together and a mismatch prints as readable text.
QStringList itemTexts(const QList<LookupValue> &items)
{
    QStringList out;
    for (const LookupValue &item : items) {
        out.append(item.code + QLatin1Char('=') + item.label);
    }
    return out;
}
} // namespace

// Each slot ending in _data fills a table for the slot of the same name, which QTest then runs
// once per row. No widget or back end is involved: every case hands rows or text to the rules and
// looks at the value that comes back.
class TstAgendaEditorDraft : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A code that reads as a number is rewritten from its value, so leading zeros disappear
        // and "007" and "7" become the same code.
        QTest::newRow("leading zeros") << QStringLiteral("007") << QStringLiteral("7");
        QTest::newRow("blanks around a number") << QStringLiteral(" 12 ") << QStringLiteral("12");
        // Text that is not a number only loses the blanks around it.
        QTest::newRow("text") << QStringLiteral(" A1 ") << QStringLiteral("A1");
        // Blanks alone count as no code, just like the empty string in the next row, and both give
        // the caller's fallback.
        QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("fallback");
        QTest::newRow("empty") << QString() << QStringLiteral("fallback");
    }

    void codes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The fallback is a word that none of the inputs contains, so getting it back can only
        // mean that the text was taken as blank.
        QCOMPARE(AgendaEditorRules::code(text, QStringLiteral("fallback")), expected);
    }

    void firstCodes_data()
    {
        QTest::addColumn<Rows>("lookups");
        QTest::addColumn<QString>("expected");
        // The only row is a "Posicao" while the test asks for "Atendente". Rows of another kind
        // are passed over, and with none left the answer is "0".
        QTest::newRow("none of the kind") << Rows{lookup(QStringLiteral("Posicao"), QStringLiteral("4"))}
                                          << QStringLiteral("0");
        QTest::newRow("3 and 5") << attendants({QStringLiteral("3"), QStringLiteral("5")}) << QStringLiteral("3");
        // A listed 0 wins even though 3 stands before it; the first code is taken only when there
        // is no 0, as in the row above.
        QTest::newRow("0 and 3") << attendants({QStringLiteral("3"), QStringLiteral("0")}) << QStringLiteral("0");
        // The search for 0 looks at the normalised code, so "000" is found as well, and the answer
        // is the normalised "0" and not the text of the row.
        QTest::newRow("000 counts as 0") << attendants({QStringLiteral("3"), QStringLiteral("000")}) << QStringLiteral("0");
        QTest::newRow("read as a number") << attendants({QStringLiteral("007")}) << QStringLiteral("7");
        // The blank code at the head of the list is not skipped in favour of 5. It stands for the
        // first code and reads as "0".
        QTest::newRow("blank first") << attendants({QStringLiteral(" "), QStringLiteral("5")}) << QStringLiteral("0");
    }

    void firstCodes()
    {
        QFETCH(Rows, lookups);
        QFETCH(QString, expected);
        QCOMPARE(AgendaEditorRules::firstCode(lookups, QStringLiteral("Atendente")), expected);
    }

    void aNewAppointmentTakesTheSlot_data()
    {
        QTest::addColumn<QDateTime>("slot");
        QTest::addColumn<QString>("time");
        // A slot at midnight carries a day but no chosen hour, so the draft starts at 08:00
        // instead.
        QTest::newRow("Nova marcação, midnight") << QDateTime(QDate(2026, 3, 11), QTime(0, 0)) << QStringLiteral("08:00");
        QTest::newRow("14:00 row") << QDateTime(QDate(2026, 3, 11), QTime(14, 0)) << QStringLiteral("14:00");
        // The same goes for a later time within the hour 0: 00:30 also becomes 08:00, so the rule
        // is not limited to exact midnight.
        QTest::newRow("00:30") << QDateTime(QDate(2026, 3, 11), QTime(0, 30)) << QStringLiteral("08:00");
    }

    void aNewAppointmentTakesTheSlot()
    {
        QFETCH(QDateTime, slot);
        QFETCH(QString, time);
        // No 0 is among the attendants, so the first one, 3, is the one expected in the draft.
        Rows lookups = attendants({QStringLiteral("3"), QStringLiteral("5")});
        lookups.append(lookup(QStringLiteral("Posicao"), QStringLiteral("2"), QStringLiteral("Oficina")));
        // Without a record the draft takes its date and time from the slot and its attendant and
        // position from the look-ups. The look-ups here hold no "Estado" row, so the state "M"
        // checked below does not come from them.
        const AgendaEditorDraft draft = AgendaEditorDraft::initial(std::nullopt, slot, lookups);
        QCOMPARE(draft.date, QStringLiteral("2026-03-11"));
        QCOMPARE(draft.time, time);
        QCOMPARE(draft.state, QStringLiteral("M"));
        QCOMPARE(draft.attendant, QStringLiteral("3"));
        QCOMPARE(draft.position, QStringLiteral("2"));
        QVERIFY(draft.name.isEmpty() && draft.notes.isEmpty());
    }

    void aRecordKeepsItsValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("hours");
        // The stored hour has only four characters, so it is not read as 9:30 and the default
        // 08:00 takes its place. That hour is already in the list, which keeps its 48 entries, one
        // for each half hour of the day (24 × 2).
        QTest::newRow("9:30 is too short") << QStringLiteral("9:30") << QStringLiteral("08:00") << 48;
        QTest::newRow("seconds are cut") << QStringLiteral("09:30:00") << QStringLiteral("09:30") << 48;
        // 09:15 lies between two half hours, so the list grows by one, from 48 to 49, to be able
        // to show it.
        QTest::newRow("a quarter hour joins the list") << QStringLiteral("09:15") << QStringLiteral("09:15") << 49;
    }

    void aRecordKeepsItsValues()
    {
        QFETCH(QString, stored);
        QFETCH(QString, time);
        QFETCH(int, hours);
        // The record leaves out "Posicao" and stores the attendant with leading zeros, so both the
        // default and the normalising of a stored code are exercised.
        const Row record{{QStringLiteral("Agenda"), QStringLiteral("41")},
                         {QStringLiteral("Data_Agenda"), QStringLiteral("2026-04-02")},
                         {QStringLiteral("Hora_Agenda"), stored},
                         {QStringLiteral("Atendente"), QStringLiteral("007")},
                         {QStringLiteral("Estado"), QStringLiteral("C")},
                         {QStringLiteral("Nome"), QStringLiteral("Rita Alves")}};
        // The slot has another day and hour than the record, and the look-ups offer attendant 3
        // only. A value wrongly taken from either would therefore show: the date must stay 2 April
        // and the attendant must be 7, although no look-up lists it.
        const AgendaEditorDraft draft = AgendaEditorDraft::initial(
            record, QDateTime(QDate(2026, 3, 11), QTime(14, 0)), attendants({QStringLiteral("3")}));
        QCOMPARE(draft.date, QStringLiteral("2026-04-02"));
        QCOMPARE(draft.time, time);
        QCOMPARE(draft.attendant, QStringLiteral("7"));
        QCOMPARE(draft.position, QStringLiteral("0")); // no Posicao in the record nor in the look-ups
        QCOMPARE(draft.state, QStringLiteral("C"));
        QCOMPARE(draft.name, QStringLiteral("Rita Alves"));
        const QStringList list = AgendaEditorRules::hours(draft.time);
        QCOMPARE(list.size(), hours);
        // The draft's hour has to be in the list exactly once: missing, the editor could not
        // select it, and an hour that is already a half hour must not be added again.
        QCOMPARE(list.count(draft.time), 1);
        // The extra hour goes in at its place in time and not at an end of the list, so the three
        // entries from 09:00 on are 09:00, 09:15 and 09:30.
        if (time == QLatin1String("09:15")) {
            QCOMPARE(list.mid(list.indexOf(QStringLiteral("09:00")), 3),
                     (QStringList{QStringLiteral("09:00"), QStringLiteral("09:15"), QStringLiteral("09:30")}));
        }
    }

    void theFieldsGoInTheWritesOrder()
    {
        // Empty look-ups are allowed: the draft still has all its fields, and only the name is
        // filled in afterwards to make it complete.
        AgendaEditorDraft draft = AgendaEditorDraft::initial(std::nullopt, QDateTime(QDate(2026, 3, 11), QTime(15, 0)), {});
        draft.name = QStringLiteral("Rita");
        // The keys are compared as a list, so a field that moves fails the test just as a missing
        // one does. The booking test of the agenda page picks out sent fields by their position in
        // this same order.
        QCOMPARE(draft.fields().keys(),
                 (QStringList{QStringLiteral("Data_Agenda"), QStringLiteral("Hora_Agenda"), QStringLiteral("Atendente"),
                              QStringLiteral("Posicao"), QStringLiteral("Nome"), QStringLiteral("Telefone"),
                              QStringLiteral("Telemovel"), QStringLiteral("eMail"), QStringLiteral("Cartao_Cliente"),
                              QStringLiteral("Chave"), QStringLiteral("Estado"), QStringLiteral("Observacoes")}));
        QVERIFY(draft.isComplete());
        // A name of blanks counts as no name.
        draft.name = QStringLiteral("  ");
        QVERIFY(!draft.isComplete());
        // The name is put back first, so that only the date can make the draft incomplete. 30
        // February has the right form but is not a day of the calendar, so checking the pattern
        // alone would not be enough.
        draft.name = QStringLiteral("Rita");
        draft.date = QStringLiteral("2026-02-30");
        QVERIFY(!draft.isComplete());
    }

    void choicesPutAMissingCurrentCodeFirst()
    {
        // The rows hold three traps: a row of another kind, which must not appear; the code C
        // twice, where the first label, "Confirmada", must win; and A without a description, whose
        // label stays empty.
        const Rows lookups{lookup(QStringLiteral("Estado"), QStringLiteral("C"), QStringLiteral("Confirmada")),
                           lookup(QStringLiteral("Posicao"), QStringLiteral("1"), QStringLiteral("Balcão")),
                           lookup(QStringLiteral("Estado"), QStringLiteral("R"), QStringLiteral("Realizada")),
                           lookup(QStringLiteral("Estado"), QStringLiteral("C"), QStringLiteral("Outra vez")),
                           lookup(QStringLiteral("Estado"), QStringLiteral("A"))};
        // M is not among the states, so it is put in front with its own code as label. A record
        // with a code that is no longer listed can thus still be shown and saved unchanged.
        QCOMPARE(itemTexts(AgendaEditorRules::choices(lookups, QStringLiteral("Estado"), QStringLiteral("M"))),
                 (QStringList{QStringLiteral("M=M"), QStringLiteral("C=Confirmada"), QStringLiteral("R=Realizada"),
                              QStringLiteral("A=")}));
        // R is listed, so nothing is added and it keeps its place after C; the current code does
        // not move to the front.
        QCOMPARE(itemTexts(AgendaEditorRules::choices(lookups, QStringLiteral("Estado"), QStringLiteral("R"))),
                 (QStringList{QStringLiteral("C=Confirmada"), QStringLiteral("R=Realizada"), QStringLiteral("A=")}));
        // Codes compare as the editor reads them: "007" is the attendant 7.
        QCOMPARE(itemTexts(AgendaEditorRules::choices(attendants({QStringLiteral("007")}), QStringLiteral("Atendente"),
                                                  QStringLiteral("7"))),
                 QStringList{QStringLiteral("7=Pessoa 007")});
    }
};

// QTEST_MAIN supplies main() and runs the slots. The .moc include has to follow because the
// Q_OBJECT class is defined in a .cpp, so its meta-object code must be compiled in here.
QTEST_MAIN(TstAgendaEditorDraft)
#include "tst_agenda_editor_draft.moc"
