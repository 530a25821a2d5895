/*
 * Checks the SQLite-backed outbox that holds writes until they are answered: a request is kept
 * under an id for one owner, read back through the lookups, and removed by settling it. Which file
 * is used and whether it is open is static state shared by the WriteOutbox objects, so a test can
 * close the file under one object and go on with another. Tests that need a file of their own
 * switch to it before the first access and switch away at the end. Several tests go round the
 * class, through a second connection or the raw bytes, to see what is really on disk.
 */
#include "core/client/write_outbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The owner is area, endpoint, company and user. The raw INSERT statements below spell out the
// same four values, so a change here must be made there too or those rows will belong to nobody
// the tests read.
WriteOutbox::Owner ownerOf(const QString &area, const QString &user = QStringLiteral("ana"))
{
    return {area, QStringLiteral("https://127.0.0.1:8443/service.asmx"), QStringLiteral("x"), user};
}

// The id is also the tail of the record, so each new line gets a record of its own: id 1-2 gives
// Document/FT A 1/new/1-2. Two lines created on the same document therefore never share a record.
OutboxWrite lineCreate(const QString &comId, const QString &article)
{
    return {QStringLiteral("Document/FT A 1/new/") + comId, QStringLiteral("Document.Line.Create"), comId,
            OutboxWrite::officeRequest(QStringLiteral("FT A 1"), Row{{QStringLiteral("Artigo"), article}}), QString(), 0};
}

} // namespace

// The first number of an id tells which test kept it, so a stray row seen in a failure can be
// traced to its test.
class TestWriteOutbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and data row. It empties both areas for the default user,
    // because the tests count rows and one left behind would break the next count; a test that
    // keeps rows for another user or area must settle them itself.
    void cleanup()
    {
        for (const QString &area : {QStringLiteral("office"), QStringLiteral("assistant")}) {
            const WriteOutbox box(ownerOf(area));
            for (const OutboxWrite &write : box.all()) {
                box.settle(write.comId);
            }
        }
    }

    // Kept past a restart, in order, each on its own record; settled one by one.
    void keepsEachWriteOnItsRecordPastARestart()
    {
        const WriteOutbox office(ownerOf(QStringLiteral("office")));
        QCOMPARE(office.keep(lineCreate(QStringLiteral("1-1"), QStringLiteral("CAF001"))), WriteOutbox::Kept::kept);
        QCOMPARE(office.keep(lineCreate(QStringLiteral("1-2"), QStringLiteral("BEB001"))), WriteOutbox::Kept::kept);
        // Stands in for the restart: the reads that follow have to come from the file. The older
        // object office is used again further down, so an outbox must reopen the file by itself
        // after a close.
        WriteOutbox::closeForTesting();

        const QList<OutboxWrite> kept = WriteOutbox(ownerOf(QStringLiteral("office"))).all();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).comId, QStringLiteral("1-1"));
        QCOMPARE(kept.at(1).record, QStringLiteral("Document/FT A 1/new/1-2"));
        const auto request = OutboxWrite::readOfficeRequest(kept.at(1).request);
        QVERIFY(request);
        QCOMPARE(request->query, QStringLiteral("FT A 1"));
        QCOMPARE(request->fields.value(QStringLiteral("Artigo")), QStringLiteral("BEB001"));
        // The fingerprint of a row read back equals that of the same write freshly built, so a
        // caller can tell an unchanged request from an edited one after a restart.
        QCOMPARE(kept.at(1).fingerprint(), lineCreate(QStringLiteral("1-2"), QStringLiteral("BEB001")).fingerprint());
        // lineCreate passes no time, only a zero, so a positive value shows that keeping the write
        // stamped it.
        QVERIFY(kept.at(0).keptAtMs > 0);

        office.settle(QStringLiteral("1-1"));
        QCOMPARE(office.all().size(), 1);
        // The lookup needs both action and record, and gives an empty result once the write is
        // settled; its neighbour on the same document is untouched.
        QVERIFY(!office.forRecord(QStringLiteral("Document.Line.Create"), QStringLiteral("Document/FT A 1/new/1-1")));
        QVERIFY(office.forRecord(QStringLiteral("Document.Line.Create"), QStringLiteral("Document/FT A 1/new/1-2")));
        // Kept again under the same id: the row is replaced, not doubled.
        QCOMPARE(office.keep(lineCreate(QStringLiteral("1-2"), QStringLiteral("BEB002"))), WriteOutbox::Kept::kept);
        QCOMPARE(office.all().size(), 1);
        QCOMPARE(office.byComId(QStringLiteral("1-2"))->fingerprint(),
                 lineCreate(QStringLiteral("1-2"), QStringLiteral("BEB002")).fingerprint());
    }

    // No reader sees another area's, company's or user's writes, nor settles them.
    void eachOwnerReadsOnlyItsOwn()
    {
        const WriteOutbox office(ownerOf(QStringLiteral("office")));
        const WriteOutbox assistant(ownerOf(QStringLiteral("assistant")));
        const WriteOutbox otherUser(ownerOf(QStringLiteral("office"), QStringLiteral("rui")));
        office.keep(lineCreate(QStringLiteral("2-1"), QStringLiteral("CAF001")));
        QVERIFY(assistant.all().isEmpty());
        QVERIFY(otherUser.all().isEmpty());
        // Settling an id that belongs to another owner must do nothing, not even fail: the owner
        // is part of the match, not the id alone.
        assistant.settle(QStringLiteral("2-1"));
        otherUser.settle(QStringLiteral("2-1"));
        QCOMPARE(office.all().size(), 1);
        // The filter compares the whole action name. The longer name contains the kept one and
        // must still find nothing.
        QVERIFY(office.all(QStringLiteral("Supplier.Document.Line.Create")).isEmpty());
        QCOMPARE(office.all(QStringLiteral("Document.Line.Create")).size(), 1);
    }

    // Another program on the same file (its own connection): both writes stay.
    void twoProgramsKeepBothWrites()
    {
        const WriteOutbox office(ownerOf(QStringLiteral("office")));
        office.keep(lineCreate(QStringLiteral("3-1"), QStringLiteral("CAF001")));
        {
            // The inner block destroys the database handle and the query before removeDatabase; Qt
            // warns that the connection is still in use if either is alive at that point.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
            other.setDatabaseName(WriteOutbox::filePath());
            QVERIFY(other.open());
            QSqlQuery insert(other);
            // This needs the table to exist, which the keep above has seen to. Columns it leaves
            // out must have a default or accept null, or the insert fails.
            QVERIFY(insert.exec(QStringLiteral(
                "INSERT INTO outbox (area, endpoint, company, user, record, action, com_id, request, fingerprint, "
                "kept_at) VALUES ('office', 'https://127.0.0.1:8443/service.asmx', 'x', 'ana', 'Entity/C0002', "
                "'Entity.Update', '3-2', '{}', '', 1)")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
        // Goes through the outbox that was in use before the other program wrote, so it must add
        // to what is in the file now and not write back an earlier view of it.
        office.keep(lineCreate(QStringLiteral("3-3"), QStringLiteral("BEB001")));
        QStringList ids;
        for (const OutboxWrite &write : office.all()) {
            ids.append(write.comId);
        }
        // 3-2 carries a kept_at of 1 and is still expected in the middle: the list follows the
        // order of insertion, not the time kept.
        QCOMPARE(ids, (QStringList{QStringLiteral("3-1"), QStringLiteral("3-2"), QStringLiteral("3-3")}));
    }

    void theFileIsTheUsersOnly()
    {
        // Reading opens the outbox first, so that there is a file whose permissions can be
        // checked.
        WriteOutbox(ownerOf(QStringLiteral("office"))).all();
        QCOMPARE(QFileInfo(WriteOutbox::filePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    // A request over the bound is never kept, and the caller has a sentence for it.
    void aRequestOverTheBoundIsNotKept()
    {
        const WriteOutbox office(ownerOf(QStringLiteral("office")));
        // One character past the bound, the smallest request that has to be refused.
        OutboxWrite file{QStringLiteral("Document/FT A 1/File/scan.pdf"), QStringLiteral("Document.File.Save"),
                         QStringLiteral("4-1"), QString(WriteOutbox::maxRequestChars + 1, QLatin1Char('A')), QString(), 0};
        QCOMPARE(office.keep(file), WriteOutbox::Kept::tooLarge);
        QVERIFY(office.all().isEmpty());
        QVERIFY(!WriteOutbox::notKeptText(WriteOutbox::Kept::tooLarge).isEmpty());
    }

    // A password or PIN never reaches the file or its log, answered or not; other fields do.
    void aSecretIsNeverWrittenToTheFile_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("secret");
        QTest::newRow("portal password") << QStringLiteral("Password") << true;
        QTest::newRow("its confirmation") << QStringLiteral("ConfirmPassword") << true;
        QTest::newRow("device password") << QStringLiteral("Senha") << true;
        QTest::newRow("SIM PIN") << QStringLiteral("PinSIM") << true;
        QTest::newRow("unlock pattern") << QStringLiteral("PadraoDesbloqueio") << true;
        QTest::newRow("a user name") << QStringLiteral("User") << false;
        // Begins with the same letters as PinSIM but is no secret, so a plain prefix test on the
        // field name would wrongly refuse it.
        QTest::newRow("a pinned note") << QStringLiteral("Pinned") << false;
    }
    void aSecretIsNeverWrittenToTheFile()
    {
        QFETCH(QString, field);
        QFETCH(bool, secret);
        // A fresh directory for each row, so the bytes searched below can only come from this one
        // write.
        QTemporaryDir dir;
        WriteOutbox::useFileForTesting(dir.filePath(QStringLiteral("outbox.sqlite")));
        const WriteOutbox office(ownerOf(QStringLiteral("office")));
        const QString value = QStringLiteral("Segredo-1-Portal");
        const OutboxWrite access{QStringLiteral("Entity/C0001/Access/new/5-1"), QStringLiteral("Entity.Access.Create"),
                                 QStringLiteral("5-1"),
                                 OutboxWrite::officeRequest(QStringLiteral("C0001"),
                                                            Row{{QStringLiteral("User"), QStringLiteral("portal1")},
                                                                {field, value}}),
                                 QString(), 0};
        // The value is the same in each row, so the field's name alone decides. A secret field
        // makes the whole request refused; it is not kept with that field left out.
        QCOMPARE(office.keep(access), secret ? WriteOutbox::Kept::holdsSecret : WriteOutbox::Kept::kept);
        QCOMPARE(office.all().isEmpty(), secret);
        if (secret) {
            QVERIFY(!WriteOutbox::notKeptText(WriteOutbox::Kept::holdsSecret).isEmpty());
        }
        // For a secret row there is nothing to settle, and the call must cope with an unknown id.
        office.settle(access.comId);
        WriteOutbox::closeForTesting();
        QByteArray bytes;
        // SQLite may hold recent pages in the -wal file beside the main one, so both are searched.
        // The -wal file is usually gone after a clean close, which is why a failed open is passed
        // over.
        for (const QString &end : {QString(), QStringLiteral("-wal")}) {
            QFile file(WriteOutbox::filePath() + end);
            if (file.open(QIODevice::ReadOnly)) {
                bytes += file.readAll();
            }
        }
        // Without this, a missing or unreadable file would pass the search below with nothing
        // searched.
        QVERIFY(!bytes.isEmpty());
        // Settled rows are overwritten: not even a non-secret value stays readable.
        QVERIFY(!bytes.contains(value.toUtf8()));
        // Moves the outbox off this directory before it is deleted at the end of the scope;
        // cleanup() runs afterwards and opens an outbox again.
        WriteOutbox::useFileForTesting(QString());
    }

    // A file that is not a database is moved aside (kept), a new one started, and the user told once.
    void aDamagedFileIsMovedAsideAndANewOneStarted()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outbox.sqlite"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // An SQLite file starts with a fixed header text, so a run of one letter cannot be
            // taken for a database. The block closes the file before the outbox opens it.
            file.write(QByteArray(8192, 'Z'));
        }
        WriteOutbox::useFileForTesting(path);
        const WriteOutbox office(ownerOf(QStringLiteral("office")));
        // The first access already succeeds: moving the bad file and starting a new one happen
        // inside this call, and the caller sees an ordinary kept.
        QCOMPARE(office.keep(lineCreate(QStringLiteral("6-1"), QStringLiteral("CAF001"))), WriteOutbox::Kept::kept);
        QCOMPARE(office.all().size(), 1);
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("outbox.sqlite.damaged-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.constFirst()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray(8192, 'Z'));
        QVERIFY(!WriteOutbox::takeDamagedNotice().isEmpty());
        // Taking the notice clears it, so the second call comes back empty.
        QVERIFY(WriteOutbox::takeDamagedNotice().isEmpty());
        WriteOutbox::useFileForTesting(QString());
    }

    // A file of the first version keeps its rows, gains the new column and says its version.
    void aFileOfTheFirstVersionIsBroughtUpToDate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outbox.sqlite"));
        {
            QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("first-version"));
            old.setDatabaseName(path);
            QVERIFY(old.open());
            QSqlQuery query(old);
            // Written out by hand so that it stays as it was when the current schema changes. It
            // sets no user_version, which SQLite then reports as 0.
            QVERIFY(query.exec(QStringLiteral(
                "CREATE TABLE outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, area TEXT NOT NULL, "
                "endpoint TEXT NOT NULL, company TEXT NOT NULL, user TEXT NOT NULL, record TEXT NOT NULL, "
                "action TEXT NOT NULL, com_id TEXT NOT NULL, request TEXT NOT NULL, fingerprint TEXT NOT NULL, "
                "stamp TEXT NOT NULL DEFAULT '', kept_at INTEGER NOT NULL, state TEXT NOT NULL DEFAULT 'unanswered', "
                "UNIQUE (area, endpoint, company, user, com_id))")));
            QVERIFY(query.exec(QStringLiteral(
                "INSERT INTO outbox (area, endpoint, company, user, record, action, com_id, request, fingerprint, "
                "kept_at) VALUES ('office', 'https://127.0.0.1:8443/service.asmx', 'x', 'ana', 'Entity/C0002', "
                "'Entity.Update', '7-1', '{}', '', 1)")));
            old.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("first-version"));
        WriteOutbox::useFileForTesting(path);
        const WriteOutbox office(ownerOf(QStringLiteral("office")));
        QCOMPARE(office.all().size(), 1);
        const OutboxWrite created = lineCreate(QStringLiteral("7-2"), QStringLiteral("CAF001"));
        // Keeping a new write shows that the upgraded table takes inserts of the current form, not
        // just that its old row can be read.
        QCOMPARE(office.keep(created), WriteOutbox::Kept::kept);
        WriteOutbox::closeForTesting();
        // Read after a second opening, which must accept the upgraded file and leave its rows
        // alone.
        QCOMPARE(WriteOutbox(ownerOf(QStringLiteral("office"))).byComId(QStringLiteral("7-2"))->request,
                 created.request);
        // An old file is not a damaged one: it must be upgraded in place and not set aside with a
        // new one started.
        QVERIFY(WriteOutbox::takeDamagedNotice().isEmpty());
        WriteOutbox::closeForTesting();
        {
            QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check-version"));
            check.setDatabaseName(path);
            QVERIFY(check.open());
            QSqlQuery query(check);
            QVERIFY(query.exec(QStringLiteral("PRAGMA user_version")) && query.next());
            // Compared with the constant, so raising schemaVersion without carrying old files up
            // to it fails here.
            QCOMPARE(query.value(0).toInt(), WriteOutbox::schemaVersion);
            check.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check-version"));
        WriteOutbox::useFileForTesting(QString());
    }

    // The form is an object with a query and a list of name and value pairs, both strings. Each
    // row breaks it one step deeper: syntax, outer type, missing list, pair of one, value that is
    // not a string.
    void readsOnlyTheOfficeRequestForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not json") << QStringLiteral("{");
        QTest::newRow("array") << QStringLiteral("[]");
        QTest::newRow("no fields") << QStringLiteral("{\"query\":\"\"}");
        QTest::newRow("short pair") << QStringLiteral("{\"query\":\"\",\"fields\":[[\"a\"]]}");
        QTest::newRow("number value") << QStringLiteral("{\"query\":\"\",\"fields\":[[\"a\",1]]}");
    }
    void readsOnlyTheOfficeRequestForm()
    {
        QFETCH(QString, text);
        // Bad text gives an empty result, never a partly filled request that could be sent.
        QVERIFY(!OutboxWrite::readOfficeRequest(text));
    }
};

// Needs no window system, but an application object must exist for Qt to load its SQL driver
// plugin.
QTEST_GUILESS_MAIN(TestWriteOutbox)
#include "tst_write_outbox.moc"
