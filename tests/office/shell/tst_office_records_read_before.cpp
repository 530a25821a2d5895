// What the office says and sends about a record as it was read: an article deleted since its
// editor opened is not made again by its save, and an outbox file found damaged is said once
// when the workspace opens.
#include "office_write_retries_fixture.h"

#include <QWidget>

using namespace OfficeWriteRetriesTest;

class TestOfficeRecordsReadBefore : public OfficeWriteRetriesFixture
{
    Q_OBJECT

    QString articles(const QString &reference) const
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = 'x' AND reference = '%1'").arg(reference));
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { setUpFixture(); }
    void cleanup() { tearDownFixture(); }

    // Another clerk deletes the article while this clerk's editor shows it: "Gravar" is refused
    // in words and the article stays deleted; a save of an article still there goes through.
    void anArticleDeletedSinceItOpenedIsNotMadeAgain_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted since") << true;
        QTest::newRow("still there") << false;
    }
    void anArticleDeletedSinceItOpenedIsNotMadeAgain()
    {
        QFETCH(bool, deleted);
        FakePlugins plugins;
        plugins.install();
        ws()->select(WorkspaceModules::catalog);
        QTRY_VERIFY(!ws()->state()->loading);
        host()->details(Row{{QStringLiteral("Referencia"), QStringLiteral("CAF001")}});
        QTRY_VERIFY(m_editor->row.contains(QStringLiteral("Descricao")));
        QVERIFY(!m_editor->row.value(QStringLiteral("Data_Alteracao")).isEmpty());
        if (deleted) {
            scalar(QStringLiteral("DELETE FROM articles WHERE company = 'x' AND reference = 'CAF001'"));
            QCOMPARE(articles(QStringLiteral("CAF001")), QStringLiteral("0"));
        }
        Row values{{QStringLiteral("Referencia"), QStringLiteral("CAF001")},
                   {QStringLiteral("Descricao"), QStringLiteral("Café expresso")},
                   {QStringLiteral("Categoria"), m_editor->row.value(QStringLiteral("Categoria"))},
                   {QStringLiteral("Preco_Venda"), QStringLiteral("0.85")}};
        const auto saved = awaitTask(office(WorkspaceModules::catalog)->save(values, false));
        QCOMPARE(saved.ok(), !deleted);
        QCOMPARE(articles(QStringLiteral("CAF001")), deleted ? QStringLiteral("0") : QStringLiteral("1"));
        if (deleted) {
            QCOMPARE(QString::fromStdString(saved.what()), QStringLiteral("O artigo CAF001 não existe."));
        }
    }

    // The outbox file is not a database when the workspace opens: it is moved aside and the
    // clerk told so, once.
    void aDamagedOutboxIsSaidWhenTheWorkspaceOpens()
    {
        const QString path = WriteOutbox::filePath();
        WriteOutbox::closeForTesting();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(8192, 'Z'));
        file.close();
        QWidget window;
        window.resize(800, 600);
        window.show();
        QuenzorService service(&m_fx->client, m_fx->backend.url());
        WorkspaceScreenState screen(false);
        auto *opened = new WorkspaceEditorHost(&service, m_fx->sampleSession, &screen, &window);
        QTRY_VERIFY(SnackBar::currentText(&window).startsWith(
            QStringLiteral("O registo das gravações por confirmar deste computador estava danificado")));
        // Said once: nothing is left for the next workspace to say.
        QCOMPARE(WriteOutbox::takeDamagedNotice(), QString());
        delete opened;
    }
};

QTEST_MAIN(TestOfficeRecordsReadBefore)
#include "tst_office_records_read_before.moc"
