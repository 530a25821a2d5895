#include "core/client/write_outbox.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

WriteOutbox::Owner ownerOf(const QString &area, const QString &user = QStringLiteral("ana"))
{
    return {area, QStringLiteral("https://127.0.0.1:8443/service.asmx"), QStringLiteral("x"), user};
}

OutboxWrite lineCreate(const QString &comId, const QString &article)
{
    return {QStringLiteral("Document/FT A 1/new/") + comId, QStringLiteral("Document.Line.Create"), comId,
            OutboxWrite::officeRequest(QStringLiteral("FT A 1"), Row{{QStringLiteral("Artigo"), article}}), QString()};
}

} // namespace

class TestWriteOutbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        WriteOutbox::closeForTesting();

        const QList<OutboxWrite> kept = WriteOutbox(ownerOf(QStringLiteral("office"))).all();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).comId, QStringLiteral("1-1"));
        QCOMPARE(kept.at(1).record, QStringLiteral("Document/FT A 1/new/1-2"));
        const auto request = OutboxWrite::readOfficeRequest(kept.at(1).request);
        QVERIFY(request);
        QCOMPARE(request->query, QStringLiteral("FT A 1"));
        QCOMPARE(request->fields.value(QStringLiteral("Artigo")), QStringLiteral("BEB001"));
        QCOMPARE(kept.at(1).fingerprint(), lineCreate(QStringLiteral("1-2"), QStringLiteral("BEB001")).fingerprint());
        QVERIFY(kept.at(0).keptAtMs > 0);

        office.settle(QStringLiteral("1-1"));
        QCOMPARE(office.all().size(), 1);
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
        assistant.settle(QStringLiteral("2-1"));
        otherUser.settle(QStringLiteral("2-1"));
        QCOMPARE(office.all().size(), 1);
        QVERIFY(office.all(QStringLiteral("Supplier.Document.Line.Create")).isEmpty());
        QCOMPARE(office.all(QStringLiteral("Document.Line.Create")).size(), 1);
    }

    // Another program on the same file (its own connection): both writes stay.
    void twoProgramsKeepBothWrites()
    {
        const WriteOutbox office(ownerOf(QStringLiteral("office")));
        office.keep(lineCreate(QStringLiteral("3-1"), QStringLiteral("CAF001")));
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
            other.setDatabaseName(WriteOutbox::filePath());
            QVERIFY(other.open());
            QSqlQuery insert(other);
            QVERIFY(insert.exec(QStringLiteral(
                "INSERT INTO outbox (area, endpoint, company, user, record, action, com_id, request, fingerprint, "
                "kept_at) VALUES ('office', 'https://127.0.0.1:8443/service.asmx', 'x', 'ana', 'Entity/C0002', "
                "'Entity.Update', '3-2', '{}', '', 1)")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
        office.keep(lineCreate(QStringLiteral("3-3"), QStringLiteral("BEB001")));
        QStringList ids;
        for (const OutboxWrite &write : office.all()) {
            ids.append(write.comId);
        }
        QCOMPARE(ids, (QStringList{QStringLiteral("3-1"), QStringLiteral("3-2"), QStringLiteral("3-3")}));
    }

    void theFileIsTheUsersOnly()
    {
        WriteOutbox(ownerOf(QStringLiteral("office"))).all();
        QCOMPARE(QFileInfo(WriteOutbox::filePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    // A request over the bound is never kept, and the caller has a sentence for it.
    void aRequestOverTheBoundIsNotKept()
    {
        const WriteOutbox office(ownerOf(QStringLiteral("office")));
        OutboxWrite file{QStringLiteral("Document/FT A 1/File/scan.pdf"), QStringLiteral("Document.File.Save"),
                         QStringLiteral("4-1"), QString(WriteOutbox::maxRequestChars + 1, QLatin1Char('A')), QString()};
        QCOMPARE(office.keep(file), WriteOutbox::Kept::tooLarge);
        QVERIFY(office.all().isEmpty());
        QVERIFY(!WriteOutbox::notKeptText(WriteOutbox::Kept::tooLarge).isEmpty());
    }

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
        QVERIFY(!OutboxWrite::readOfficeRequest(text));
    }
};

QTEST_GUILESS_MAIN(TestWriteOutbox)
#include "tst_write_outbox.moc"
