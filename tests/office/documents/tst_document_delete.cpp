// Deleting an office document: what is sent for a row, what counts as confirmed, and the
// words of the eleven-language table.
#include "await_task.h"
#include "core/errors/quenzor_exception.h"
#include "office/documents/document_delete.h"
#include "office/documents/document_delete_text.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>


namespace {

struct SentDelete
{
    QString action;
    QString query;
    Row fields;
};

// As a coroutine it stores the exception in the task, and the caller meets it at co_await, as with
// a failed request. Both parameters are taken by value so that the coroutine frame owns them.
QCoro::Task<Rows> answer(Rows reply, std::optional<QuenzorException> failure)
{
    if (failure) {
        throw *failure;
    }
    co_return reply;
}

// Records each request and answers with `reply`, or fails with `failure`.
DocumentExecute recording(QList<SentDelete> *sent, Rows reply, std::optional<QuenzorException> failure = std::nullopt)
{
    // A plain lambda, not a coroutine: the request is recorded during the call itself, and the
    // returned task works on answer's own copies. `sent` is a bare pointer, so the test's list
    // must outlive the executor.
    return [sent, reply, failure](QString action, QString query, Row fields) -> QCoro::Task<Rows> {
        sent->append({action, query, fields});
        return answer(reply, failure);
    };
}

Rows confirmed(const QString &document)
{
    return {Row{{QStringLiteral("Documento"), document}, {QStringLiteral("Eliminado"), QStringLiteral("1")}}};
}

} // namespace

// Qt Test runs a slot once, or once per row of the slot with the same name plus _data. The tests
// drive the real functions with a recording executor in place of a server, and without fields no
// state passes between them.
class TestDocumentDelete : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix the order Documento, Numero, Codigo, where a value that is blank after trimming
    // counts as missing. The first row also has Numero 9, so 15 shows that Documento wins.
    void documentId_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("id");
        QTest::newRow("Documento trimmed") << Row{{"Documento", " 15 "}, {"Numero", "9"}} << "15";
        QTest::newRow("blank Documento falls to Numero") << Row{{"Documento", "  "}, {"Numero", "15"}} << "15";
        QTest::newRow("then Codigo") << Row{{"Codigo", "3"}} << "3";
        QTest::newRow("none") << Row{{"Descricao", "x"}} << "";
    }

    void documentId()
    {
        QFETCH(Row, row);
        QFETCH(QString, id);
        QCOMPARE(quenzorDocumentId(row), id);
    }

    void sentFields_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<Row>("fields"); // empty: nothing may be sent
        // A document number has to be a positive whole number in its plain form: 015 and +15 are
        // refused, not normalised to 15.
        QTest::newRow("leading zero sends nothing") << Row{{"Documento", "015"}} << Row{};
        QTest::newRow("a sign sends nothing") << Row{{"Documento", "+15"}} << Row{};
        QTest::newRow("zero sends nothing") << Row{{"Documento", "0"}} << Row{};
        QTest::newRow("not a number sends nothing") << Row{{"Documento", "FT A/15"}} << Row{};
        QTest::newRow("no number sends nothing") << Row{{"Data", "2026-01-02"}} << Row{};
        QTest::newRow("Numero 15 with a blank Documento")
            << Row{{"Documento", " "}, {"Numero", "15"}} << Row{{"Documento", "15"}};
        // Data_Alteracao wins over Data, and in this form it keeps its fraction: only the outer
        // spaces go, so .890 is sent.
        QTest::newRow("stamp as stored, trimmed")
            << Row{{"Documento", "15"}, {"Data_Alteracao", " 2026-03-04 05:06:07.890 "}, {"Data", "2026-01-01 00:00:00"}}
            << Row{{"Documento", "15"}, {"Data_Alteracao", "2026-03-04 05:06:07.890"}};
        // Data stands in when Data_Alteracao is absent. The T becomes a space and 19 characters
        // stay, which drops the fraction and +01:00 without converting the time: 05:06:07 remains
        // 05:06:07.
        QTest::newRow("T-stamp with fraction and zone cut to 19 characters")
            << Row{{"Documento", "15"}, {"Data", "2026-03-04T05:06:07.890+01:00"}}
            << Row{{"Documento", "15"}, {"Data_Alteracao", "2026-03-04 05:06:07"}};
        // A stamp without a full time doesn't stop the delete: it goes out with Documento alone.
        QTest::newRow("a date alone sends no stamp")
            << Row{{"Documento", "15"}, {"Data", "2026-03-04"}} << Row{{"Documento", "15"}};
        QTest::newRow("a time without seconds sends no stamp")
            << Row{{"Documento", "15"}, {"Data", "2026-03-04 05:06"}} << Row{{"Documento", "15"}};
    }

    void sentFields()
    {
        QFETCH(Row, row);
        QFETCH(Row, fields);
        QList<SentDelete> sent;
        const QString id = fields.value(QStringLiteral("Documento"));
        const auto outcome = awaitTask(deleteQuenzorDocument(row, recording(&sent, confirmed(id))));
        if (fields.isEmpty()) {
            // An empty list shows that the number is checked before the executor is called, not
            // after a refused request.
            QVERIFY(sent.isEmpty());
            const auto error = outcome.errorAs<QuenzorException>();
            QVERIFY(error);
            QCOMPARE(error->rawMessage, QStringLiteral("DOCUMENT_DELETE_INVALID"));
            QCOMPARE(error->code, QStringLiteral("SERVICE_ERROR"));
            QVERIFY(!error->fromServer);
            return;
        }
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].action, QStringLiteral("Document.Delete"));
        QCOMPARE(sent[0].query, id);
        // The number travels twice, as the query and as Documento. Comparing the whole row also
        // catches a field too many, such as a Data_Alteracao made from a date alone.
        QCOMPARE(sent[0].fields, fields);
    }

    void confirmation_data()
    {
        QTest::addColumn<Rows>("reply");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Eliminado 1 for the document") << confirmed("15") << true;
        // The reply is searched beyond its first row, so the row for 14 doesn't hide the
        // confirmation for 15.
        QTest::newRow("confirming row after another")
            << Rows{Row{{"Documento", "14"}, {"Eliminado", "0"}}, confirmed("15").first()} << true;
        // Confirmation needs the exact text 1 in Eliminado and the exact number sent: true, 16 and
        // " 15" with its space count as not confirmed, as does an empty reply.
        QTest::newRow("Eliminado true") << Rows{Row{{"Documento", "15"}, {"Eliminado", "true"}}} << false;
        QTest::newRow("another number") << confirmed("16") << false;
        QTest::newRow("number not exactly the same") << confirmed(" 15") << false;
        QTest::newRow("no rows") << Rows{} << false;
    }

    void confirmation()
    {
        QFETCH(Rows, reply);
        QFETCH(bool, deleted);
        QList<SentDelete> sent;
        const auto outcome = awaitTask(deleteQuenzorDocument(Row{{"Documento", "15"}}, recording(&sent, reply)));
        QCOMPARE(outcome.ok(), deleted);
        if (!deleted) {
            QCOMPARE(outcome.errorAs<QuenzorException>()->rawMessage, QStringLiteral("DOCUMENT_DELETE_NOT_CONFIRMED"));
        }
    }

    void refusalsPassUnchanged()
    {
        QList<SentDelete> sent;
        const QuenzorException refusal(QStringLiteral("Tem linhas."), QStringLiteral("DOCUMENT_DELETE_HAS_LINES"), true);
        // The executor throws before it would use the empty reply. Code, message and fromServer
        // have to arrive as they were, because the dialog picks its sentence from the code and the
        // message.
        const auto outcome = awaitTask(deleteQuenzorDocument(Row{{"Documento", "15"}}, recording(&sent, {}, refusal)));
        const auto error = outcome.errorAs<QuenzorException>();
        QVERIFY(error);
        QCOMPARE(error->code, refusal.code);
        QCOMPARE(error->rawMessage, refusal.rawMessage);
        QVERIFY(error->fromServer);
    }

    void errorKey_data()
    {
        // The marker is found anywhere in the text, but only in upper case, so a code and a
        // message can be joined into one string and searched together.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key"); // "" for none
        QTest::newRow("code and message") << "DOCUMENT_DELETE_HAS_PAYMENTS O documento 15 tem pagamentos registados." << "hasPayments";
        QTest::newRow("inside a text") << "SERVICE_ERROR Erro: DOCUMENT_DELETE_NOT_FOUND (15)" << "notFound";
        QTest::newRow("closed") << "DOCUMENT_DELETE_CLOSED" << "closed";
        QTest::newRow("changed") << "x DOCUMENT_DELETE_CHANGED" << "changed";
        QTest::newRow("ours") << "SERVICE_ERROR DOCUMENT_DELETE_NOT_CONFIRMED" << "notConfirmed";
        QTest::newRow("invalid") << "SERVICE_ERROR DOCUMENT_DELETE_INVALID" << "invalid";
        // CHANGED stands first in the text, yet hasPayments is returned: the table's order
        // decides, not the position.
        QTest::newRow("first in table order wins") << "DOCUMENT_DELETE_CHANGED DOCUMENT_DELETE_HAS_PAYMENTS" << "hasPayments";
        // Drafts go with their lines: a refusal for lines no longer has a text of its own.
        QTest::newRow("lines are no refusal") << "DOCUMENT_DELETE_HAS_LINES" << "";
        QTest::newRow("none") << "SERVICE_ERROR Ligação perdida" << "";
        QTest::newRow("lower case is no marker") << "document_delete_closed" << "";
    }

    void errorKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(documentDeleteErrorKey(text).value_or(QString()), key);
    }

    void texts_data()
    {
        // Language tags work in either case, with - or _ before a region, and as short forms:
        // pt_BR, br and PTM read the Portuguese text, us and GB the English one.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("pt_BR") << "hasPayments" << "pt_BR"
                               << "Não é possível eliminar: o documento tem pagamentos registados. Anule-os primeiro.";
        QTest::newRow("de payments") << "hasPayments" << "de-DE"
                                     << "Löschen nicht möglich: Auf dem Dokument sind Zahlungen erfasst. Stornieren Sie sie zuerst.";
        QTest::newRow("br") << "closed" << "br" << "Não é possível eliminar um documento fechado ou anulado.";
        QTest::newRow("ptm") << "success" << "PTM" << "Documento eliminado.";
        QTest::newRow("en-US") << "notFound" << "en-US" << "The document no longer exists. Refresh the list.";
        QTest::newRow("us") << "changed" << "us" << "The document has changed. Refresh the list before deleting.";
        QTest::newRow("gb") << "back" << "GB" << "Back";
        QTest::newRow("fr-CH") << "delete" << "fr-CH" << "Supprimer";
        QTest::newRow("es question with the document")
            << "question" << "es" << "¿Eliminar el documento 15? Sus líneas se eliminan con él.";
        // The two fallbacks differ: a language without a table reads English for the same key,
        // while an unknown key reads notConfirmed in the language asked for.
        QTest::newRow("sv has no table: English") << "invalid" << "sv" << "Select a valid document.";
        QTest::newRow("unknown key: notConfirmed") << "nope" << "pt" << "O servidor não confirmou a eliminação do documento.";
    }

    void texts()
    {
        QFETCH(QString, key);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QCOMPARE(documentDeleteText(key, language, QStringLiteral("15")), text);
    }

    // Every language has the same ten keys, and each text the placeholders of its English one.
    void tableIsComplete()
    {
        QFile file(documentDeleteTextsPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Invalid JSON gives an empty object here rather than an error, and the count of 11 below
        // then fails.
        const QJsonObject languages = QJsonDocument::fromJson(file.readAll()).object().value("texts").toObject();
        QCOMPARE(languages.keys().size(), 11);
        const QJsonObject english = languages.value("en").toObject();
        QCOMPARE(english.keys().size(), 10);
        static const QRegularExpression placeholder(QStringLiteral("\\{[a-z]+\\}"));
        // Keeps order and repeats, so a translation that drops a placeholder, doubles one or swaps
        // two different ones no longer equals the English list.
        const auto placeholders = [](const QString &text) {
            QStringList found;
            for (auto it = placeholder.globalMatch(text); it.hasNext();) {
                found.append(it.next().captured());
            }
            return found;
        };
        // With the count of 11 above, these codes are the exact set allowed: a language missing
        // from the file gives no keys and fails against the ten of English.
        for (const char *language : {"pt", "en", "es", "ca", "gl", "eu", "fr", "it", "de", "nl", "ga"}) {
            const QJsonObject texts = languages.value(QString::fromLatin1(language)).toObject();
            QVERIFY2(texts.keys() == english.keys(), language);
            for (const QString &key : english.keys()) {
                const QString text = texts.value(key).toString();
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(QString::fromLatin1(language) + "/" + key));
                QVERIFY2(placeholders(text) == placeholders(english.value(key).toString()), qPrintable(QString::fromLatin1(language) + "/" + key));
            }
        }
    }
};

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is defined in
// this .cpp and not in a header.
QTEST_MAIN(TestDocumentDelete)
#include "tst_document_delete.moc"
