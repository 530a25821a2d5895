// What the outbox file and what lies beside it hold while the program runs and after a kill, a
// file of a newer program, a file damaged while open, and a file that could not be opened.
#include "core/client/write_outbox.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

WriteOutbox::Owner owner()
{
    return {QStringLiteral("office"), QStringLiteral("https://127.0.0.1:8443/service.asmx"), QStringLiteral("x"),
            QStringLiteral("ana")};
}

OutboxWrite customerChange(const QString &comId, const QString &notes)
{
    return {QStringLiteral("Entity/C0001"), QStringLiteral("Entity.Update"), comId,
            OutboxWrite::officeRequest(QStringLiteral("C0001"), Row{{QStringLiteral("Entidade"), QStringLiteral("C0001")},
                                                                    {QStringLiteral("Observacoes"), notes}}),
            QString(), 0};
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file and everything SQLite may leave beside it.
QByteArray fileAndBeside(const QString &path)
{
    QByteArray all;
    for (const QString &end : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        all += bytesOf(path + end);
    }
    return all;
}

QStringList setAside(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList({QStringLiteral("outbox.sqlite.damaged-*")});
}

} // namespace

class TestWriteOutboxFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        WriteOutbox::takeDamagedNotice();
        WriteOutbox::useFileForTesting(QString());
    }

    // A settled write leaves no readable bytes in the file or beside it while the program runs,
    // nor in what a kill leaves on disk; a write still kept is there.
    void aSettledWriteLeavesNoBytesWhileTheProgramRuns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outbox.sqlite"));
        WriteOutbox::useFileForTesting(path);
        const WriteOutbox box(owner());
        const QByteArray settled = QByteArrayLiteral("NIF-501964843-rasto@exemplo.pt");
        const QByteArray kept = QByteArrayLiteral("AINDA-POR-CONFIRMAR-77");
        QCOMPARE(box.keep(customerChange(QStringLiteral("1-1"), QString::fromUtf8(settled))), WriteOutbox::Kept::kept);
        QCOMPARE(box.keep(customerChange(QStringLiteral("1-2"), QString::fromUtf8(kept))), WriteOutbox::Kept::kept);
        box.settle(QStringLiteral("1-1"));
        // A working day goes on.
        for (int i = 0; i < 20; ++i) {
            const QString id = QStringLiteral("1-more-%1").arg(i);
            QCOMPARE(box.keep(customerChange(id, QStringLiteral("outro %1").arg(i))), WriteOutbox::Kept::kept);
            box.settle(id);
        }
        QCOMPARE(box.all().size(), 1);
        const QByteArray running = fileAndBeside(path);
        QVERIFY(running.contains(kept));
        QVERIFY(!running.contains(settled));
        // As a kill or a power cut leaves them: copied while open, then opened by a new program.
        const QString killed = dir.filePath(QStringLiteral("after-kill/outbox.sqlite"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("after-kill"))));
        for (const QString &end : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
            if (QFile::exists(path + end)) {
                QVERIFY(QFile::copy(path + end, killed + end));
            }
        }
        WriteOutbox::useFileForTesting(killed);
        QCOMPARE(box.all().size(), 1);
        QCOMPARE(box.all().constFirst().comId, QStringLiteral("1-2"));
        QVERIFY(!fileAndBeside(killed).contains(settled));
    }

    // A file written by a newer program (a higher version, a column this one does not know) is
    // never written to: nothing kept there, its bytes as they were, and the user told in words.
    void aFileOfANewerProgramIsLeftUntouched()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outbox.sqlite"));
        {
            QSqlDatabase newer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer-program"));
            newer.setDatabaseName(path);
            QVERIFY(newer.open());
            QSqlQuery query(newer);
            QVERIFY(query.exec(QStringLiteral(
                "CREATE TABLE outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, area TEXT NOT NULL, "
                "endpoint TEXT NOT NULL, company TEXT NOT NULL, user TEXT NOT NULL, record TEXT NOT NULL, "
                "action TEXT NOT NULL, com_id TEXT NOT NULL, request TEXT NOT NULL, fingerprint TEXT NOT NULL, "
                "stamp TEXT NOT NULL DEFAULT '', kept_at INTEGER NOT NULL, state TEXT NOT NULL DEFAULT 'unanswered', "
                "baseline TEXT NOT NULL DEFAULT '', attempt INTEGER NOT NULL, "
                "UNIQUE (area, endpoint, company, user, com_id))")));
            QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = %1").arg(WriteOutbox::schemaVersion + 1)));
            query.finish();
            newer.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer-program"));
        const QByteArray before = bytesOf(path);
        WriteOutbox::useFileForTesting(path);
        const WriteOutbox box(owner());
        const WriteOutbox::Kept kept = box.keep(customerChange(QStringLiteral("2-1"), QStringLiteral("x")));
        QCOMPARE(kept, WriteOutbox::Kept::newerFile);
        QVERIFY(WriteOutbox::notKeptText(kept).contains(QStringLiteral("versão mais recente")));
        QVERIFY(box.all().isEmpty());
        QVERIFY(WriteOutbox::takeDamagedNotice().contains(QStringLiteral("versão mais recente")));
        QVERIFY(WriteOutbox::takeDamagedNotice().isEmpty());
        QCOMPARE(bytesOf(path), before);
        QVERIFY(setAside(dir).isEmpty());
    }

    // A file damaged while the program has it open is noticed at the next use, set aside as at
    // start, a new one started and the user told once; the write goes into the new file.
    void aFileDamagedWhileOpenIsSetAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outbox.sqlite"));
        WriteOutbox::useFileForTesting(path);
        const WriteOutbox box(owner());
        QCOMPARE(box.keep(customerChange(QStringLiteral("3-1"), QStringLiteral("mantido"))), WriteOutbox::Kept::kept);
        QCOMPARE(box.all().size(), 1);
        QVERIFY(WriteOutbox::takeDamagedNotice().isEmpty());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(4096, 'Z'));
        }
        QCOMPARE(box.keep(customerChange(QStringLiteral("3-2"), QStringLiteral("novo"))), WriteOutbox::Kept::kept);
        QCOMPARE(setAside(dir).size(), 1);
        QVERIFY(!WriteOutbox::takeDamagedNotice().isEmpty());
        QVERIFY(WriteOutbox::takeDamagedNotice().isEmpty());
        WriteOutbox::closeForTesting();
        const QList<OutboxWrite> after = box.all();
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.constFirst().comId, QStringLiteral("3-2"));
        QVERIFY(WriteOutbox::takeDamagedNotice().isEmpty());
    }

    // A file that could not be opened when the program started is tried again when the next
    // write must be kept.
    void aFileThatCouldNotBeOpenedIsTriedAgain()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("dados"));
        {
            // A file where the data folder should be: nothing can be made there.
            QFile blocking(folder);
            QVERIFY(blocking.open(QIODevice::WriteOnly));
        }
        WriteOutbox::useFileForTesting(folder + QStringLiteral("/outbox.sqlite"));
        const WriteOutbox box(owner());
        QCOMPARE(box.keep(customerChange(QStringLiteral("4-1"), QStringLiteral("a"))), WriteOutbox::Kept::storeUnavailable);
        QVERIFY(QFile::remove(folder));
        QCOMPARE(box.keep(customerChange(QStringLiteral("4-2"), QStringLiteral("b"))), WriteOutbox::Kept::kept);
        QCOMPARE(box.all().size(), 1);
    }

    // An area says a request carries a secret by what its field is, even when the field's name
    // and the request's form say nothing of it (a composite text): never written to the file.
    void aSecretNamedByItsKindIsNeverWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outbox.sqlite"));
        WriteOutbox::useFileForTesting(path);
        const WriteOutbox box(owner());
        OutboxWrite save{QStringLiteral("Card/7"), QStringLiteral("Save"), QStringLiteral("5-1"),
                         OutboxWrite::officeRequest(QStringLiteral("7"),
                                                    Row{{QStringLiteral("Values"),
                                                         QStringLiteral("<fields><field id=\"access\" stamp=\"1\">"
                                                                        "Acesso7788</field></fields>")}}),
                         QString(), 0};
        save.carriesSecret = true;
        QCOMPARE(box.keep(save), WriteOutbox::Kept::holdsSecret);
        QVERIFY(box.all().isEmpty());
        QVERIFY(!fileAndBeside(path).contains(QByteArrayLiteral("Acesso7788")));
    }
};

QTEST_GUILESS_MAIN(TestWriteOutboxFile)
#include "tst_write_outbox_file.moc"
