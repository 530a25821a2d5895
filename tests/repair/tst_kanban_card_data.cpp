// The rules of a card's Data tab without widgets: the checks of a save in their order, the
// numeric rewrite, the change list, and the choices of value lists and sliders.
#include "platform/field_rules.h"
#include "repair/board/card/kanban_card_data.h"

#include "repair/records/kanban_service.h"

#include <QTest>

namespace {
// One field per line of `payloads`, stamped "s1", "s2", ...
QList<KanbanField> fieldsOf(const QStringList &payloads)
{
    Rows rows;
    int stamp = 0;
    for (const QString &payload : payloads) {
        // The counter rises before use, so the first payload gets "s1" and the second "s2". The
        // expected change lists below name these stamps, so a field moved within the list changes
        // them.
        rows.append(Row{{QStringLiteral("Payload"), payload}, {QStringLiteral("Stamp"), QStringLiteral("s%1").arg(++stamp)}});
    }
    return KanbanService::readFields(rows);
}

// Two required fields, a read-only one and an object one, with flags written both as the text
// "true" and as a JSON true. Budget stands second, which is why its changes carry stamp s2.
const QStringList cardFields = {
    QStringLiteral(R"({"bind":"name","label":"Cliente","type":"text","required":"true","value":"Ana"})"),
    QStringLiteral(R"({"bind":"budget","label":"Orçamento","type":"money","value":"10"})"),
    QStringLiteral(R"({"bind":"prio","label":"Prioridade","type":"lov","required":"true","value":"High"})"),
    QStringLiteral(R"({"bind":"serial","label":"Série","type":"text","ReadOnly":true,"value":"S1"})"),
    QStringLiteral(R"({"bind":"deal","label":"Contrato","type":"text","object":"true","value":"C1"})"),
};
} // namespace

// Calls the static functions of KanbanCardData on parsed fields, so a rule that breaks shows here
// without a dialog or a back end.
class TstKanbanCardData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Of the five fields the object one is dropped, which leaves four. The read-only one stays,
    // since it is shown although it can't be edited.
    void theDraftHoldsEveryShownField()
    {
        const KanbanDataDraft draft = KanbanDataDraft::fromFields(fieldsOf(cardFields));
        QCOMPARE(draft.texts.size(), 4);
        QCOMPARE(draft.texts.value(QStringLiteral("serial")), QStringLiteral("S1"));
        QVERIFY(!draft.texts.contains(QStringLiteral("deal")));
    }

    // Three typed texts, then the three results of a check. A stop at the inputs leaves the
    // message empty, and either stop leaves the changes empty.
    void saveChecksInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("budget");
        QTest::addColumn<QString>("prio");
        QTest::addColumn<QString>("inputErrors");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("changes");
        // A lone space counts as empty.
        QTest::newRow("required text empty") << " " << "10" << "High" << "name=Obrigatório" << "" << "";
        QTest::newRow("number with an exponent")
            << "Ana" << "1e3" << "High" << "budget=Escreva um número, por exemplo 12,50." << "" << "";
        QTest::newRow("both inputs at once")
            << "" << "x" << "High" << "budget=Escreva um número, por exemplo 12,50.;name=Obrigatório" << "" << "";
        // The dot groups thousands, the comma marks decimals and the trailing zero goes:
        // "1.234,50" becomes 1234.5.
        QTest::newRow("a grouped number is sent plain")
            << "Ana" << "1.234,50" << "High" << "" << ""
            << R"(<fields><field id="budget" stamp="s2">1234.5</field></fields>)";
        QTest::newRow("a single dot passes the input but not the save")
            << "." << "10" << "High" << "" << "Preencha o campo Cliente." << "";
        // An empty value list is reported by the message, not at the input as an empty text is.
        QTest::newRow("a required value list left empty")
            << "Ana" << "10" << "" << "" << "Preencha o campo Prioridade." << "";
        QTest::newRow("a comma decimal is rewritten and sent")
            << "Ana" << " 12,5 " << "High" << "" << ""
            << R"(<fields><field id="budget" stamp="s2">12.5</field></fields>)";
        // " 10 " becomes 10, which equals the stored value. A check that passes without changes
        // gives an empty <fields> element, unlike the empty string of a stopped one.
        QTest::newRow("the same value after the rewrite is no change")
            << "Ana" << " 10 " << "High" << "" << "" << "<fields></fields>";
        QTest::newRow("texts are escaped")
            << "Ana & <Rui>" << "10" << "High" << "" << ""
            << R"(<fields><field id="name" stamp="s1">Ana &amp; &lt;Rui&gt;</field></fields>)";
    }

    void saveChecksInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, budget);
        QFETCH(QString, prio);
        const QList<KanbanField> fields = fieldsOf(cardFields);
        KanbanDataDraft draft = KanbanDataDraft::fromFields(fields);
        draft.texts.insert(QStringLiteral("name"), name);
        draft.texts.insert(QStringLiteral("budget"), budget);
        draft.texts.insert(QStringLiteral("prio"), prio);
        // No expected change list names serial, so each passing row also shows that a read-only
        // field's draft text is not sent.
        draft.texts.insert(QStringLiteral("serial"), QStringLiteral("changed but read-only"));
        const KanbanSaveCheck check = KanbanCardData::checkSave(fields, draft);
        QStringList errors;
        for (auto it = check.inputErrors.cbegin(); it != check.inputErrors.cend(); ++it) {
            errors.append(it.key() + QLatin1Char('=') + it.value());
        }
        // Sorted so that the expected text, budget before name, doesn't depend on the order in
        // which the errors are kept.
        errors.sort();
        QTEST(errors.join(QLatin1Char(';')), "inputErrors");
        QTEST(check.message.value_or(QString()), "message");
        QTEST(check.changes, "changes");
        // The check hands back a rewritten draft: for " 12,5 " its budget text is the number as
        // sent, 12.5.
        if (check.passed()) {
            QCOMPARE(check.draft.texts.value(QStringLiteral("budget")), FieldRules::wireNumber(budget.trimmed()));
        }
    }

    void valueListChoices()
    {
        // The options hold a repeated code, one without a label and a bare 7 that is no object.
        // The type is in capitals to show that it is read in lower case.
        const QList<KanbanField> lov = fieldsOf({QStringLiteral(
            R"({"bind":"p","type":"LOV","options":[{"value":"A","Name":"Um"},{"value":"B"},{"value":"A","label":"Outro"},7]})")});
        QCOMPARE(lov.first().type(), QStringLiteral("lov"));
        const Rows known = KanbanCardData::lovOptions(lov.first(), QStringLiteral("A"));
        QCOMPARE(known.size(), 2);
        QCOMPARE(known.at(0).value(QStringLiteral("Label")), QStringLiteral("Outro"));
        QCOMPARE(known.at(1).value(QStringLiteral("Label")), QStringLiteral("Sem descrição"));
        // A current value outside the options is added at the end under its own code, so the list
        // can still show it. An empty value adds nothing.
        const Rows unknown = KanbanCardData::lovOptions(lov.first(), QStringLiteral("Z"));
        QCOMPARE(unknown.size(), 3);
        QCOMPARE(unknown.last(), (Row{{QStringLiteral("Code"), QStringLiteral("Z")}, {QStringLiteral("Label"), QStringLiteral("Sem descrição")}}));
        QCOMPARE(KanbanCardData::lovOptions(lov.first(), QString()).size(), 2);

        // "navy" matches the listed "Navy" regardless of case, so no fourteenth entry is added. A
        // colour outside the list is added and keeps its own code.
        QCOMPARE(KanbanCardData::colorOptions(QStringLiteral("navy")).size(), 13);
        QCOMPARE(KanbanCardData::colorChoice(QStringLiteral("navy")), QStringLiteral("Navy"));
        const Rows odd = KanbanCardData::colorOptions(QStringLiteral("#123456"));
        QCOMPARE(odd.size(), 14);
        QCOMPARE(odd.last().value(QStringLiteral("Label")), QStringLiteral("Cor atual"));
        QCOMPARE(KanbanCardData::colorChoice(QStringLiteral("#123456")), QStringLiteral("#123456"));
    }

    void progressPositions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("not a number") << "muito" << 0;
        QTest::newRow("above the range") << "150" << 100;
        QTest::newRow("below the range") << "-3" << 0;
        // Rounded to the nearest whole number; cutting the decimals off would give 49.
        QTest::newRow("a decimal") << "49.6" << 50;
        QTest::newRow("empty") << "" << 0;
    }

    void progressPositions()
    {
        QFETCH(QString, text);
        QTEST(KanbanCardData::progressValue(text), "value");
    }
};

QTEST_MAIN(TstKanbanCardData)
#include "tst_kanban_card_data.moc"
