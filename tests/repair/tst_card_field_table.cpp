// Every typed field of a card (its data by type, its address and coordinates, a link and its
// note, a note of its own), with each kind of wrong value: typed into the real dialog it is refused beside its
// field and nothing is sent; posted straight to the sample back end it is refused with the
// reason in words and nothing is stored.
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "platform/ui/field_sentence.h"
#include "repair/board/card/kanban_card_dialog.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/records/kanban_service.h"

#include "await_task.h"
#include "fake_backend.h"
#include "kanban_card_test_base.h"
#include "sample_backend.h"
#include "typed_value.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {
// These four names drive the whole table: each row's action picks the tab opened, the button
// pressed, the shape of the direct post and the requests counted by sent(). An action added here
// needs a branch in each of those places, because their last alternative is the link form.
const QString cardTableSave = QStringLiteral("Kanban.Save");
const QString cardTableMaps = QStringLiteral("Kanban.Maps.Save");
const QString cardTableLink = QStringLiteral("Kanban.Link.Add");
const QString cardTableNote = QStringLiteral("Kanban.Note.Add");

} // namespace

// Each row takes one wrong value down two separate paths. It is first typed into the dialog, which
// must refuse it without a request, and then posted through the service with the dialog left out,
// so the back end has to refuse it by itself. A snapshot of the card's tables taken at the start
// is compared after each path.
class TstCardFieldTable : public KanbanCardTestBase
{
    Q_OBJECT

private:
    // Everything the card's writes could have stored.
    QString stored() const
    {
        // The five parts are joined into one string so that a single comparison covers them all.
        // In SQL, joining NULL to text gives NULL, and GROUP_CONCAT over no rows is NULL, so
        // without COALESCE a card with no map would blank the whole snapshot. Stamps are included,
        // so a field rewritten with the same value but a new stamp still shows as a change.
        QSqlQuery query(m_sample->database());
        query.prepare(QStringLiteral(
            "SELECT COALESCE((SELECT GROUP_CONCAT(bind || '=' || value || '@' || stamp, ';') FROM kanban_fields "
            "WHERE card = :card), '') || ' : ' || (SELECT COUNT(*) FROM kanban_history WHERE card = :card) || ' : ' "
            "|| COALESCE((SELECT GROUP_CONCAT(address || ' ' || x || ' ' || y) FROM kanban_maps "
            "WHERE card = :card), '') "
            "|| ' : ' || (SELECT COUNT(*) FROM kanban_links WHERE card = :card) "
            "|| ' : ' || (SELECT COUNT(*) FROM kanban_notes WHERE card = :card)"));
        query.bindValue(QStringLiteral(":card"), laptopId());
        return query.exec() && query.next() ? query.value(0).toString() : QStringLiteral("unread");
    }

    // The stamp the field's row holds at this moment, which posted() sends along with the value. A
    // field with no row yet gives an empty string.
    QString stampOf(const QString &bind) const
    {
        QSqlQuery query(m_sample->database());
        query.prepare(QStringLiteral("SELECT stamp FROM kanban_fields WHERE card = ? AND bind = ?"));
        query.addBindValue(laptopId());
        query.addBindValue(bind);
        return query.exec() && query.next() ? query.value(0).toString() : QString();
    }

    // The same value as the dialog would send it, with valid values beside it.
    Row posted(const QString &action, const QString &key, const QString &value) const
    {
        // A save travels as markup inside a single value, so the typed text is escaped to keep
        // characters such as < and & from being read as tags. The three-argument arg() fills all
        // places in one pass, so a "%1" inside the value would stay as it is.
        if (action == cardTableSave) {
            return {{QStringLiteral("Values"),
                     QStringLiteral("<fields><field id=\"%1\" stamp=\"%2\">%3</field></fields>")
                         .arg(key, stampOf(key), value.toHtmlEscaped())}};
        }
        // A note has a single input, so there is no valid neighbour to send with it.
        if (action == cardTableNote) {
            return {{key, value}};
        }
        // The wrong value takes the place of its valid one: for "latitude 91" the post carries
        // Morada "Rua A", X "91" and Y "-9.1". The refusal can then be put down to the one field
        // under test.
        Row fields = action == cardTableMaps
            ? Row{{QStringLiteral("Morada"), QStringLiteral("Rua A")}, {QStringLiteral("X"), QStringLiteral("38.7")},
                  {QStringLiteral("Y"), QStringLiteral("-9.1")}}
            : Row{{QStringLiteral("URL"), QStringLiteral("https://loja.pt/peca")},
                  {QStringLiteral("Observacao"), QStringLiteral("Peças")}};
        fields.insert(key, value);
        return fields;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { setUpBackEnd(true); }
    void cleanup() { tearDownBackEnd(); }

    void aWrongValueIsRefusedAtItsFieldAndByTheBackEnd_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("input"); // the widget's name
        QTest::addColumn<QString>("key");   // the field's bind, or its name in the request
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sentence"); // beside the field
        QTest::addColumn<QString>("reason");   // a part of the back end's refusal
        const QString notANumber = QStringLiteral("Escreva um número, por exemplo 12,50.");
        const QString noDay = QStringLiteral("Esta data não existe.");
        const QString latitude = QStringLiteral("A latitude vai de -90 a 90 graus.");
        // For the data tab both the widget's name and the expected refusal follow from the
        // arguments: "budget" gives the widget "kanban-field-budget", and the same sentence is
        // expected beside the field and inside the back end's message.
        const auto data = [&](const char *name, const QString &bind, const QString &value, const QString &sentence) {
            QTest::newRow(name) << cardTableSave << QStringLiteral("kanban-field-") + bind << bind << value << sentence
                                << sentence;
        };
        // The comma is the decimal mark here, so "12,500" is twelve and a half written with three
        // decimals, not twelve thousand five hundred.
        data("budget three decimals", "budget", "12,500", "Use no máximo 2 casas decimais.");
        data("budget exponent", "budget", "1e3", notANumber);
        data("budget nan", "budget", "nan", notANumber);
        data("budget inf", "budget", "inf", notANumber);
        data("budget a sign alone", "budget", "+", notANumber);
        data("budget a comma alone", "budget", ",", notANumber);
        // The largest amount has ten whole digits; this value has eleven and no decimals, so the
        // limit is the one rule it breaks.
        data("budget eleven whole digits", "budget", "12345678901", "O valor não pode ser superior a 9999999999,99.");
        data("budget negative", "budget", "-5", "O valor não pode ser negativo.");
        data("discount 150", "discount", "150", "A percentagem vai de 0 a 100.");
        data("discount nan", "discount", "nan", notANumber);
        // Month 13 and 30 February are shaped like dates but name no day, so they get a different
        // sentence from the row below, where a real date is followed by other text.
        data("delivery month 13", "end_date", "2026-13-45", noDay);
        data("delivery 30 February", "end_date", "2026-02-30", noDay);
        data("delivery with words after it", "end_date", "2026-12-24 lixo", "Escreva a data como aaaa-mm-dd.");
        // Length rows go exactly one past the limit, 251 against 250, so a check that is off by
        // one is caught. The sentence also has to report the length typed.
        data("customer one over", "title", QString(251, u'c'), "Escreva no máximo 250 caracteres (tem 251).");
        data("fault one over", "description", QString(2001, u'f'), "Escreva no máximo 2000 caracteres (tem 2001).");

        QTest::newRow("latitude 91") << cardTableMaps << "kanbanMapsLatitude" << "X" << "91" << latitude << latitude;
        // NaN compares false with both bounds, so a test of the form "below -90 or above 90" would
        // let it through.
        QTest::newRow("latitude nan") << cardTableMaps << "kanbanMapsLatitude" << "X" << "nan" << latitude << latitude;
        const QString longitude = QStringLiteral("A longitude vai de -180 a 180 graus.");
        // "1e2" is 100 and would lie within -180 to 180, so it has to be refused for how it is
        // written, although the sentence shown is the one about the range.
        QTest::newRow("longitude exponent") << cardTableMaps << "kanbanMapsLongitude" << "Y" << "1e2" << longitude
                                            << longitude;
        QTest::newRow("address one over") << cardTableMaps << "kanbanMapsAddress" << "Morada" << QString(101, u'r')
                                          << "Escreva no máximo 100 caracteres (tem 101)."
                                          << "Escreva no máximo 100 caracteres (tem 101).";
        // The two sides word this refusal differently, which is why sentence and reason are
        // separate columns: the back end's message need only name the two accepted schemes.
        QTest::newRow("a script for a link") << cardTableLink << "kanbanLinksUrl" << "URL" << "javascript:alert(1)"
                                             << "Escreva um endereço da web, como https://loja.pt/peca."
                                             << "http:// ou https://";
        QTest::newRow("link note one over") << cardTableLink << "kanbanLinksNote" << "Observacao" << QString(2001, u'n')
                                            << "Escreva no máximo 2000 caracteres (tem 2001)."
                                            << "Escreva no máximo 2000 caracteres (tem 2001).";
        // The prefix has 16 characters, so with 1990 more the link has 2006. It starts as a valid
        // web address, which leaves its length as the reason for refusal.
        const QString longLink = QStringLiteral("https://loja.pt/") + QString(1990, u'p');
        QTest::newRow("link of 2,006 characters") << cardTableLink << "kanbanLinksUrl" << "URL" << longLink
                                                  << "Escreva no máximo 2000 caracteres (tem 2006)."
                                                  << "Escreva no máximo 2000 caracteres (tem 2006).";
        QTest::newRow("note of 5,000 characters") << cardTableNote << "kanbanNotesText" << "Message"
                                                  << QString(5000, u'n')
                                                  << "Escreva no máximo 2000 caracteres (tem 5000)."
                                                  << "Escreva no máximo 2000 caracteres (tem 5000).";
    }

    void aWrongValueIsRefusedAtItsFieldAndByTheBackEnd()
    {
        QFETCH(QString, action);
        QFETCH(QString, input);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, sentence);
        QFETCH(QString, reason);
        // Taken before the dialog opens, so a write caused by opening it or by typing would show
        // up as well.
        const QString before = stored();

        const int tab = action == cardTableSave ? KanbanCardDialogState::data
            : action == cardTableMaps           ? KanbanCardDialogState::maps
            : action == cardTableNote           ? KanbanCardDialogState::notes
                                                : KanbanCardDialogState::links;
        KanbanCardDialog *dialog = openOn(tab);
        QVERIFY(dialog);
        auto *editor = dialog->findChild<QWidget *>(input);
        QVERIFY2(editor, qPrintable(input));
        QTRY_VERIFY(editor->isVisible()); // the inputs built from the read show once laid out
        if (action == cardTableLink) {
            // The other input of the form holds a valid value, so the wrong one is all that is refused.
            typeValue(dialog->findChild<QWidget *>(key == u"URL" ? QStringLiteral("kanbanLinksNote")
                                                                     : QStringLiteral("kanbanLinksUrl")),
                          key == u"URL" ? QStringLiteral("Pecas") : QStringLiteral("https://loja.pt/peca"));
        }
        typeValue(editor, value);
        const QString button = action == cardTableSave ? QStringLiteral("kanbanCardSave")
            : action == cardTableMaps                  ? QStringLiteral("kanbanMapsSave")
            : action == cardTableNote                  ? QStringLiteral("kanbanNotesAdd")
                                                       : QStringLiteral("kanbanLinksAdd");
        // mouseClick() delivers the press and release before it returns, and the checks below do
        // not wait. The refusal therefore has to be in place by the end of the click, without a
        // reply from the back end.
        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);

        // The data tab has an error label for each field, found by its bind, and keeps its errors
        // in the state. The other forms attach their sentence to the input itself, so it is looked
        // up from the editor.
        if (action == cardTableSave) {
            auto *error = dialog->findChild<QLabel *>(QStringLiteral("kanban-field-error-") + key);
            QCOMPARE(error->text(), sentence);
            QVERIFY(error->isVisible());
            QCOMPARE(dialog->state()->inputErrors().size(), 1); // only the wrong one
        } else {
            QCOMPARE(FieldSentence::of(editor), sentence);
            QVERIFY(FieldSentence::label(editor)->isVisible());
            // Sharing a parent with the input keeps the sentence in the same part of the form, not
            // somewhere else in the dialog.
            QCOMPARE(FieldSentence::label(editor)->parentWidget(), editor->parentWidget());
        }
        // With no write under way and no request of this action counted, the value was stopped in
        // the dialog and is not merely still waiting to be sent.
        QVERIFY(!dialog->state()->writing());
        QCOMPARE(sent(action), 0);
        QCOMPARE(stored(), before);

        const auto outcome =
            awaitTask(m_service->execute(m_api->session(), action, laptopId(), 0, posted(action, key, value)));
        QVERIFY2(!outcome.ok(), qPrintable(key + u' ' + value));
        // Failing is not enough: the error has to be a QuenzorException carrying the expected
        // words. A failure of another type leaves the optional empty, and the test then prints
        // what that error was.
        const std::optional<QuenzorException> refusal = outcome.errorAs<QuenzorException>();
        QVERIFY2(refusal, outcome.what().c_str());
        QVERIFY2(refusal->message().contains(reason), qPrintable(refusal->message()));
        // Compared with the same first snapshot, so a back end that stored the value or added a
        // history row before refusing would fail here.
        QCOMPARE(stored(), before);
    }
};

QTEST_MAIN(TstCardFieldTable)
#include "tst_card_field_table.moc"
