// Every text of the appointment editor that has a length or a form, with a wrong value: typed
// into the real editor it is refused beside its field and nothing is sent; posted straight to
// the sample back end it is refused with the reason in words and nothing is stored.
#include "core/errors/quenzor_exception.h"

#include "agenda_screen_fixture.h"
#include "await_task.h"
#include "typed_value.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace AgendaScreenTest;

// Each row of the table goes down two roads in one test: through the editor, which must stop the
// value before a request leaves, and straight through the service, which must bring back the back
// end's refusal. A limit that is changed on one side only makes one of the halves fail.
class TstAgendaFieldTable : public AgendaScreenFixture
{
    Q_OBJECT

private:
    // Everything an appointment write could have stored.
    QString stored()
    {
        // Boils the table down to "rows/characters", for example "3/40.0", so an added row or a
        // text of another length changes the string. TOTAL gives 0.0 for an empty table where SUM
        // would give NULL, and NULL would swallow the whole concatenation.
        QSqlQuery query(sample().database());
        const bool read = query.exec(QStringLiteral(
            "SELECT COUNT(*) || '/' || TOTAL(LENGTH(name || phone || mobile || email || card || key_id || notes)) "
            "FROM agenda_appointments"));
        return read && query.next() ? query.value(0).toString() : QStringLiteral("unread");
    }

private Q_SLOTS:
    // Runs once before the first test, while init and cleanup run around each data row, so every
    // row starts with a fixture of its own.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { setUpFixture(); }
    void cleanup() { tearDownFixture(); }

    void aWrongValueIsRefusedAtItsFieldAndByTheBackEnd_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("field"); // as the back end names it
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sentence"); // beside the field
        QTest::addColumn<QString>("reason");   // a part of the back end's refusal
        // Lengths are tested one above the limit, 51 for 50, which catches a limit that is off by
        // one. In this row both sides are expected to use the same full sentence; the others ask
        // only for a part of the back end's reason.
        QTest::newRow("name one over") << "agendaEditorName" << "Nome" << QString(51, u'n')
                                       << "Escreva no máximo 50 caracteres (tem 51)."
                                       << "Escreva no máximo 50 caracteres (tem 51).";
        QTest::newRow("phone one over") << "agendaEditorPhone" << "Telefone" << QString(51, u'9')
                                        << "Escreva no máximo 50 caracteres (tem 51)." << "50 caracteres";
        QTest::newRow("card one over") << "agendaEditorCard" << "Cartao_Cliente" << QString(26, u'c')
                                       << "Escreva no máximo 25 caracteres (tem 26)." << "25 caracteres";
        // This value is short enough and fails by its form, so it covers the check that has
        // nothing to do with length.
        QTest::newRow("e-mail not an address")
            << "agendaEditorEmail" << "eMail" << "nao-e-email" << "Escreva um endereço de e-mail como nome@dominio.pt."
            << "não é um endereço de e-mail";
        QTest::newRow("notes one over") << "agendaEditorNotes" << "Observacoes" << QString(2001, u'o')
                                        << "Escreva no máximo 2000 caracteres (tem 2001)." << "2000 caracteres";
    }

    void aWrongValueIsRefusedAtItsFieldAndByTheBackEnd()
    {
        QFETCH(QString, input);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, sentence);
        QFETCH(QString, reason);
        AgendaScreen *page = open();
        // Taken before anything is typed; both refusals are measured against it.
        const QString before = stored();
        m_backend->clearRequests();
        QTest::mouseClick(part(page, QStringLiteral("agendaNew")), Qt::LeftButton);
        AgendaEditor *editor = waitForEditor();
        QVERIFY(editor);
        // A valid name goes in first, so the field under test is the only thing wrong. In the name
        // row the second typeValue has to replace it: appended, the text would have 10 + 51 = 61
        // characters and the sentence would not say 51.
        typeValue(part<QLineEdit>(editor, QStringLiteral("agendaEditorName")), QStringLiteral("Rita Alves"));
        auto *editorField = part<QWidget>(editor, input);
        typeValue(editorField, value);
        QTest::mouseClick(part(editor, QStringLiteral("agendaEditorSave")), Qt::LeftButton);

        // Read directly after the click without waiting, because the editor refuses by itself
        // before any request is made.
        QCOMPARE(FieldSentence::of(editorField), sentence);
        QVERIFY(FieldSentence::label(editorField)->isVisible());
        QCOMPARE(FieldSentence::label(editorField)->parentWidget(), editorField->parentWidget()); // beside its own field
        QVERIFY(!editor->isSaving());
        // Gives a request that was sent in spite of the refusal time to arrive, otherwise the
        // count of 0 below could be read too early.
        QTest::qWait(20);
        QCOMPARE(sent(QStringLiteral("Agenda.Create")), 0);
        QCOMPARE(stored(), before);

        // Starts from the editor's own draft, so the write has all the usual fields. The good name
        // must go in before the tested value: in the "Nome" row both use the same key, and the
        // wrong value has to be the one that remains.
        Row fields = editor->draft().fields();
        fields.insert(QStringLiteral("Nome"), QStringLiteral("Rita Alves"));
        fields.insert(field, value);
        const QuenzorSession session = officeSampleSession(m_client.get(), m_backend->url());
        // Calls the service directly, which leaves out the editor's checks and lets the wrong
        // value reach the back end.
        const auto posted = awaitTask(m_service->execute(session, QStringLiteral("Agenda.Create"), QString(), 0, fields));
        // The failure message is cut to 20 characters, as the notes value is 2001 long.
        QVERIFY2(!posted.ok(), qPrintable(field + u' ' + value.left(20)));
        const std::optional<QuenzorException> refusal = posted.errorAs<QuenzorException>();
        // An error of another kind, such as a failed connection, also makes the reply not ok. Only
        // a QuenzorException counts as the refusal that is wanted here; for anything else the
        // error's own text is printed.
        QVERIFY2(refusal, posted.what().c_str());
        QVERIFY2(refusal->message().contains(reason), qPrintable(refusal->message()));
        QCOMPARE(stored(), before);
    }
};

QTEST_MAIN(TstAgendaFieldTable)
#include "tst_agenda_field_table.moc"
