// Who a printed document could go to: the address rules, the reads and their order, and the
// sample back end's customer C0001.
#include "await_task.h"
#include "core/client/quenzor_service.h"
#include "fake_backend.h"
#include "office/print/document_email_recipients.h"
#include "office/print/fiscal_print.h"
#include "platform/errors/format_error.h"

#include <QCoroTimer>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTest>

#include <memory>


namespace {

// Answers reads from a table keyed "action|query", each after a real suspension, and logs when
// each read starts and ends, so a test sees which reads ran side by side.
struct ScriptedReads
{
    // A key with no entry here answers with empty Rows instead of failing, so a test lists only
    // the reads whose rows matter to it.
    QHash<QString, Rows> answers;
    // Keys whose read throws. The throw comes after the suspension and after the "end" entry, so a
    // failed read is still logged as finished.
    QSet<QString> failing;
    QStringList log;

    // The returned function holds a bare pointer to this struct, so the struct has to outlive each
    // read started through it. The tests keep it as a local beside the awaited load.
    DocumentQuery query()
    {
        return [this](QString action, QString text) { return read(std::move(action), std::move(text)); };
    }

    // Both strings are taken by value so that the coroutine frame owns them across the suspension;
    // references could dangle once the caller's expression ends.
    QCoro::Task<Rows> read(QString action, QString text)
    {
        const QString key = action + QLatin1Char('|') + text;
        log.append(QStringLiteral("start ") + key);
        // This pause is what makes side by side visible: a QCoro task runs at once up to its first
        // suspension, so without it each read would log its start and end before the next began,
        // and parallel and serial loads would leave the same log.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        log.append(QStringLiteral("end ") + key);
        if (failing.contains(key)) {
            throw QuenzorException(QStringLiteral("Falha de leitura"), QStringLiteral("SERVICE_ERROR"), true);
        }
        co_return answers.value(key);
    }

    // The keys alone, in the order the reads began: "start Entity.Read|C1" loses its first six
    // characters and becomes "Entity.Read|C1". The "end" entries are left out.
    QStringList started() const
    {
        QStringList out;
        for (const QString &entry : log) {
            if (entry.startsWith(QStringLiteral("start "))) {
                out.append(entry.mid(6));
            }
        }
        return out;
    }
};

// One entity row. The text goes in unsplit, so a test can put several addresses into the one
// field.
Rows entityRows(const QString &email)
{
    return {Row{{QStringLiteral("Entidade"), QStringLiteral("C1")}, {QStringLiteral("E_Mail"), email}}};
}

// One row per code, blank codes included, so a test can check that a blank contact is passed over.
Rows contactRows(const QStringList &codes)
{
    Rows out;
    for (const QString &code : codes) {
        out.append(Row{{QStringLiteral("Contacto"), code}, {QStringLiteral("Nome"), QStringLiteral("N")}});
    }
    return out;
}

Rows methodRows(const QString &kind, const QString &value)
{
    return {Row{{QStringLiteral("Tipo"), kind}, {QStringLiteral("Numero"), value}}};
}

// `log` is made of the phases in order; inside a phase any order (replies may overtake).
bool inPhases(const QStringList &log, const QList<QStringList> &phases)
{
    // Index of the first log entry not yet matched to a phase.
    qsizetype at = 0;
    for (const QStringList &phase : phases) {
        // QStringList::mid stops at the end of the list, so a log that is too short gives a
        // smaller slice, which fails the comparison below instead of reading past the end.
        const QStringList slice = log.mid(at, phase.size());
        // Sets ignore the order inside the phase. A repeated entry still fails as long as the
        // phase's own entries differ: the slice {a, a} becomes {a}, which is not {a, b}.
        if (QSet<QString>(slice.cbegin(), slice.cend()) != QSet<QString>(phase.cbegin(), phase.cend())) {
            qWarning() << "log" << log << "phase" << phase;
            return false;
        }
        at += phase.size();
    }
    // Entries left over after the last phase are reads nobody expected, so they fail too.
    return at == log.size();
}

} // namespace

class TestDocumentEmailRecipients : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this once before the first test. Only sampleBackendCustomer needs it, as the one
    // test here that goes through a real network client.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void singleAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("single");
        // 245 letters plus the nine characters of "@exam.ple" make 254, the longest accepted
        // length; one more letter makes 255 and is refused.
        const QString local = QString(245, QLatin1Char('a'));
        QTest::newRow("plain") << "ana@example.pt" << true;
        QTest::newRow("outside ASCII") << "joão@exemplo.pt" << true;
        QTest::newRow("254 characters") << local + "@exam.ple" << true;
        QTest::newRow("255 characters") << local + "a@exam.ple" << false;
        QTest::newRow("no dot in domain") << "ana@example" << false;
        QTest::newRow("nothing before @") << "@example.pt" << false;
        QTest::newRow("dot right after @") << "ana@.pt" << false;
        QTest::newRow("two @") << "ana@x@example.pt" << false;
        QTest::newRow("blank inside") << "ana m@example.pt" << false;
        QTest::newRow("comma") << "ana,rui@example.pt" << false;
        QTest::newRow("semicolon") << "ana@example.pt;" << false;
        QTest::newRow("angle brackets") << "<ana@example.pt>" << false;
        // The single-address check does not trim: white space around an address is refused here,
        // while the list cleaning below removes it first and then accepts the address.
        QTest::newRow("trailing line break") << "ana@example.pt\n" << false;
        QTest::newRow("two addresses") << "ana@example.pt rui@example.pt" << false;
        QTest::newRow("empty") << "" << false;
    }

    void singleAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, single);
        QCOMPARE(isSingleDocumentEmail(text), single);
    }

    void cleanList_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("expected");
        // Only the first text survives: the second has blanks and no @, the third is empty and the
        // last has no dot in its domain.
        QTest::newRow("trimmed, invalid dropped")
            << QStringList{" ana@example.pt ", "not an address", "", "rui@example"} << QStringList{"ana@example.pt"};
        // The third and fourth texts equal the first once case is ignored, the fourth only after
        // trimming, so trimming has to come before the comparison.
        QTest::newRow("case repeats keep the first spelling")
            << QStringList{"Ana@Example.pt", "rui@example.pt", "ana@example.PT", " ANA@EXAMPLE.PT"}
            << QStringList{"Ana@Example.pt", "rui@example.pt"};
        // Deliberately not alphabetical, so a result that was sorted on the way would fail.
        QTest::newRow("order kept") << QStringList{"z@x.pt", "a@x.pt", "m@x.pt"} << QStringList{"z@x.pt", "a@x.pt", "m@x.pt"};
    }

    void cleanList()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, expected);
        QCOMPARE(documentEmailRecipients(texts), expected);
    }

    void addressFields_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two in one field split at ; and blank")
            << Rows{Row{{"E_Mail", "ana@x.pt; rui@x.pt"}}} << QStringList{"ana@x.pt", "rui@x.pt"};
        // Separators side by side, at the start or at the end must not produce empty recipients.
        QTest::newRow("runs of separators and line breaks")
            << Rows{Row{{"Email", ",,ana@x.pt ,;\n\trui@x.pt;"}}} << QStringList{"ana@x.pt", "rui@x.pt"};
        QTest::newRow("names in any case")
            << Rows{Row{{"e_mail", "a@x.pt"}, {"EMAIL", "b@x.pt"}, {"E_Mail_Utilizador", "c@x.pt"}, {"MAIL", "d@x.pt"}}}
            << QStringList{"a@x.pt", "b@x.pt", "c@x.pt", "d@x.pt"};
        // Each value is a valid address, so only the field name can keep it out. "Mail_Secundario"
        // shows that beginning with "Mail" is not enough.
        QTest::newRow("not address fields")
            << Rows{Row{{"Telemovel", "e@x.pt"}, {"Mail_Secundario", "f@x.pt"}, {"Nome", "g@x.pt"}}} << QStringList{};
        // Contact method rows carry telephones and addresses alike in Numero, so here the value
        // decides and not the field name.
        QTest::newRow("Numero: a telephone adds nothing, an address is added")
            << Rows{Row{{"Numero", "912 345 678"}}, Row{{"Numero", "h@x.pt"}}} << QStringList{"h@x.pt"};
        // The first row gives b and then a, in field order and against the alphabet; the second
        // row repeats b in capitals and adds nothing.
        QTest::newRow("rows and fields in order, repeats once")
            << Rows{Row{{"Email", "b@x.pt"}, {"E_Mail", "a@x.pt"}}, Row{{"Email", "B@X.PT"}}}
            << QStringList{"b@x.pt", "a@x.pt"};
    }

    void addressFields()
    {
        QFETCH(Rows, rows);
        QFETCH(QStringList, expected);
        QCOMPARE(emailsInRows(rows), expected);
    }

    void documentReadsInOrder()
    {
        ScriptedReads reads;
        reads.answers.insert("Entity.Read|C1", entityRows("ana@x.pt; me@x.pt"));
        // Contact 2 comes before contact 1 and a blank code sits between them, so sorting the
        // contacts or reading the blank one would show in the log.
        reads.answers.insert("Entity.Contact.Query|C1", contactRows({"2", " ", "1"}));
        reads.answers.insert("Entity.ContactMethod.Query|C1|2", methodRows("Email", "rui@x.pt"));
        reads.answers.insert("Entity.ContactMethod.Query|C1|1", methodRows("Telemovel", "912345678"));
        // The entity is passed with blanks around it, yet the scripted keys say "C1", so the
        // loader has to trim it before it builds a query. The user's address differs from a listed
        // one only in case.
        const auto loaded = awaitTask(loadDocumentEmailRecipients("7", " C1 ", reads.query(), "ME@x.pt"));
        QVERIFY2(loaded.ok(), loaded.what().c_str());
        // The entity's, then the contacts' in contact order, then the user's own (already listed).
        QCOMPARE(*loaded.value, (QStringList{"ana@x.pt", "me@x.pt", "rui@x.pt"}));
        // The entity and its contacts together; then every contact method together; the blank
        // contact reads nothing.
        QVERIFY(inPhases(reads.log, {{"start Entity.Read|C1", "start Entity.Contact.Query|C1"},
                                     {"end Entity.Read|C1", "end Entity.Contact.Query|C1"},
                                     {"start Entity.ContactMethod.Query|C1|2", "start Entity.ContactMethod.Query|C1|1"},
                                     {"end Entity.ContactMethod.Query|C1|2", "end Entity.ContactMethod.Query|C1|1"}}));
        // Stricter than the phases above: after the first two reads, the contact methods must also
        // start in contact order, 2 and then 1.
        QCOMPARE(reads.started().mid(2), (QStringList{"Entity.ContactMethod.Query|C1|2", "Entity.ContactMethod.Query|C1|1"}));
    }

    void entityFromTheDocument_data()
    {
        QTest::addColumn<Rows>("document");
        QTest::addColumn<bool>("found");
        // The entity read from the document is trimmed as well, since the only scripted entity key
        // is "C1".
        QTest::newRow("read gives the entity") << Rows{Row{{"Documento", "7"}, {"Entidade", " C1 "}}} << true;
        QTest::newRow("read without Entidade") << Rows{Row{{"Documento", "7"}}} << false;
        QTest::newRow("no row") << Rows{} << false;
    }

    void entityFromTheDocument()
    {
        QFETCH(Rows, document);
        QFETCH(bool, found);
        ScriptedReads reads;
        reads.answers.insert("Document.Read|7", document);
        reads.answers.insert("Entity.Read|C1", entityRows("ana@x.pt"));
        // A blank entity is what makes the loader read the document first. The empty user address
        // adds no recipient.
        const auto loaded = awaitTask(loadDocumentEmailRecipients("7", "  ", reads.query(), QString()));
        if (found) {
            QCOMPARE(*loaded.value, QStringList{"ana@x.pt"});
            QCOMPARE(reads.started().first(), QStringLiteral("Document.Read|7"));
        } else {
            const auto error = loaded.errorAs<FormatError>();
            QVERIFY(error);
            QCOMPARE(error->message(), QStringLiteral("O servidor não devolveu a entidade do documento."));
            // The refusal comes straight after the document read; no entity or contact read may
            // start without an entity.
            QCOMPARE(reads.started(), QStringList{"Document.Read|7"});
        }
    }

    void oneFailedReadFailsTheLoad()
    {
        ScriptedReads reads;
        reads.answers.insert("Entity.Contact.Query|C1", contactRows({"1", "2"}));
        // The first of two parallel reads fails, so a loader that stopped at the first error would
        // leave the second one running, and that read would later write to a log that no longer
        // exists.
        reads.failing.insert("Entity.ContactMethod.Query|C1|1");
        const auto loaded = awaitTask(loadDocumentEmailRecipients("7", "C1", reads.query(), "me@x.pt"));
        const auto error = loaded.errorAs<QuenzorException>();
        QVERIFY(error);
        QCOMPARE(error->rawMessage, QStringLiteral("Falha de leitura"));
        // The read started beside the failed one was still waited for.
        QVERIFY(reads.log.contains("end Entity.ContactMethod.Query|C1|2"));
    }

    void fiscal_data()
    {
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("reads");
        // The list "7, ,7,," boils down to the single document 7, so its row and its entity are
        // read once. The user's address comes first here, unlike in loadDocumentEmailRecipients,
        // where it comes last.
        QTest::newRow("same number twice, blank parts")
            << "7, ,7,," << QStringList{"me@x.pt", "ana@x.pt"}
            << QStringList{"Fiscal.Document.Print.Query|7", "Entity.Read|C1", "Entity.Contact.Query|C1"};
        // An entity of "0" counts as no entity: it is no error, and neither the entity nor its
        // contacts are read.
        QTest::newRow("entity 0 adds only the user")
            << "9" << QStringList{"other@x.pt"} << QStringList{"Fiscal.Document.Print.Query|9"};
        // Document 8 is read only after the entity of document 7, so documents are handled one
        // after the other. C1 is not read again, and only the second user's address is new.
        QTest::newRow("two documents of one entity read it once")
            << "7,8" << QStringList{"me@x.pt", "ana@x.pt", "late@x.pt"}
            << QStringList{"Fiscal.Document.Print.Query|7", "Entity.Read|C1", "Entity.Contact.Query|C1",
                           "Fiscal.Document.Print.Query|8"};
    }

    void fiscal()
    {
        QFETCH(QString, documents);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, reads);
        ScriptedReads scripted;
        scripted.answers.insert("Fiscal.Document.Print.Query|7", {Row{{"Entidade", "C1"}, {"E_Mail_Utilizador", "me@x.pt"}}});
        scripted.answers.insert("Fiscal.Document.Print.Query|8", {Row{{"Entidade", "C1"}, {"E_Mail_Utilizador", "late@x.pt"}}});
        scripted.answers.insert("Fiscal.Document.Print.Query|9", {Row{{"Entidade", "0"}, {"E_Mail_Utilizador", "other@x.pt"}}});
        // The contact query has no scripted answer and so returns no rows, which is why no contact
        // method read appears in the expected lists.
        scripted.answers.insert("Entity.Read|C1", entityRows("ana@x.pt"));
        const auto loaded = awaitTask(loadFiscalEmailRecipients(Row{{"Documentos", documents}}, scripted.query()));
        QVERIFY2(loaded.ok(), loaded.what().c_str());
        QCOMPARE(*loaded.value, expected);
        // Compares the whole list of starts, so a read too many, a repeat or another order fails.
        QCOMPARE(scripted.started(), reads);
    }

    void fiscalRefusals_data()
    {
        QTest::addColumn<Row>("descriptor");
        QTest::addColumn<QString>("message");
        // Only separators and blanks, so no document number is left and the load ends before any
        // row could be looked up.
        QTest::newRow("no document") << Row{{"Documentos", " , "}} << "O servidor não devolveu o documento.";
        // The number comes from Documento, and the row scripted for document 5 has a blank entity.
        // Document 6 below has no row at all and must end in the same message.
        QTest::newRow("Documento when Documentos is missing, blank entity")
            << Row{{"Documento", "5"}} << "O servidor não devolveu a entidade do documento.";
        QTest::newRow("no row for the document") << Row{{"Documentos", "6"}} << "O servidor não devolveu a entidade do documento.";
    }

    void fiscalRefusals()
    {
        QFETCH(Row, descriptor);
        QFETCH(QString, message);
        ScriptedReads reads;
        reads.answers.insert("Fiscal.Document.Print.Query|5", {Row{{"Entidade", " "}}});
        const auto loaded = awaitTask(loadFiscalEmailRecipients(descriptor, reads.query()));
        const auto error = loaded.errorAs<FormatError>();
        QVERIFY(error);
        QCOMPARE(error->message(), message);
    }

    // Customer C0001 of the sample back end: its own address, its two contacts' methods (a
    // telephone adds nothing, a second spelling of its own address is dropped), then the user.
    void sampleBackendCustomer()
    {
        FakeBackend backend;
        backend.useSampleBackend();
        QuenzorSession session;
        session.sessionId = backend.sampleSession(QStringLiteral("x"));
        session.company = QStringLiteral("x");
        session.user = QStringLiteral("demo");
        session.language = QStringLiteral("PT");
        // Declared before the service that keeps a pointer to it, so it is destroyed after the
        // service.
        QNetworkAccessManager client;
        auto service = std::make_shared<QuenzorService>(&client, backend.url());
        auto log = std::make_shared<QStringList>();
        // A plain function, not a coroutine: it hands copies of its captures to logged(), whose
        // frame then owns them. A coroutine lambda would read them from the closure, which may be
        // gone when it resumes.
        DocumentQuery query = [service, session, log](QString action, QString text) -> QCoro::Task<Rows> {
            return logged(service, session, log, std::move(action), std::move(text));
        };
        const auto loaded = awaitTask(loadDocumentEmailRecipients("1", "C0001", query, "demo@kivo.example"));
        QVERIFY2(loaded.ok(), loaded.what().c_str());
        QCOMPARE(*loaded.value, (QStringList{"ana.martins@example.pt", "ana.gerencia@example.pt",
                                             "encomendas@example.pt", "demo@kivo.example"}));
        QVERIFY(inPhases(*log, {{"start Entity.Read|C0001", "start Entity.Contact.Query|C0001"},
                                {"end Entity.Read|C0001", "end Entity.Contact.Query|C0001"},
                                {"start Entity.ContactMethod.Query|C0001|1", "start Entity.ContactMethod.Query|C0001|2"},
                                {"end Entity.ContactMethod.Query|C0001|1", "end Entity.ContactMethod.Query|C0001|2"}}));
    }

private:
    // Everything is passed by value, so service, session and log live as long as the coroutine
    // frame does.
    static QCoro::Task<Rows> logged(std::shared_ptr<QuenzorService> service, QuenzorSession session,
                                    std::shared_ptr<QStringList> log, QString action, QString text)
    {
        const QString key = action + QLatin1Char('|') + text;
        log->append(QStringLiteral("start ") + key);
        // If the query throws, no "end" entry is written, unlike in ScriptedReads.
        Rows rows = co_await service->query(session, action, text);
        log->append(QStringLiteral("end ") + key);
        co_return rows;
    }
};

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// below the class.
QTEST_MAIN(TestDocumentEmailRecipients)
#include "tst_document_email_recipients.moc"
