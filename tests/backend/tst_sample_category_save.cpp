// Category.Save of the sample back end: the whole category written, read back by the office
// list and the point of sale's layout and after a restart; refusals write nothing.
#include "sample_backend.h"
#include "soap_test_rows.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
using CategoryFieldList = QList<std::pair<QString, QString>>;

// The sample back end on a database file, spoken to with raw requests as company "x".
class CategoryOffice
{
public:
    explicit CategoryOffice(const QString &path)
    {
        m_backend.setLog([](const QString &) {});
        if (!m_backend.open(path, false)) {
            qFatal("sample back end: %s", qPrintable(m_backend.errorString()));
        }
        const SoapReply access = m_backend.handle(parsedRequest(SoapReply::envelope(
            "<Access><Username>demo</Username><Password>demo</Password><IP>Mobile</IP><Programa>POS</Programa></Access>")));
        for (const SoapNode &row : replyRows(access, QStringLiteral("Session"))) {
            if (row.field(QStringLiteral("Empresa")) == u"x") {
                m_session = row.field(QStringLiteral("Sessao"));
            }
        }
    }

    SoapReply send(const QString &operation, const QString &action, const QString &query, const CategoryFieldList &fields = {})
    {
        QString xml = QLatin1Char('<') + operation + QStringLiteral("><Session>") + m_session
            + QStringLiteral("</Session><job><xml xmlns=\"\" ComId=\"k-%1\"><Action>").arg(++m_comIds) + action
            + QStringLiteral("</Action><Version>1.0</Version><Query>") + QString::fromUtf8(SoapReply::escape(query))
            + QStringLiteral("</Query><Page>0</Page>");
        for (const auto &[name, value] : fields) {
            xml += QLatin1Char('<') + name + QLatin1Char('>') + QString::fromUtf8(SoapReply::escape(value)) + QStringLiteral("</")
                + name + QLatin1Char('>');
        }
        xml += QStringLiteral("</xml></job></") + operation + QLatin1Char('>');
        return m_backend.handle(parsedRequest(SoapReply::envelope(xml.toUtf8())));
    }

    QList<SoapNode> rows(const QString &action, const QString &query, const CategoryFieldList &fields = {})
    {
        return replyRows(send(QStringLiteral("JQ"), action, query, fields));
    }

    QString scalar(const QString &sql) const
    {
        QSqlQuery query(m_backend.database());
        return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }

private:
    SampleBackend m_backend;
    QString m_session;
    int m_comIds = 0;
};

const QString categoryState = QStringLiteral(
    "SELECT group_concat(code || description || parent || position || active || pos, '|') FROM categories");
} // namespace

class TestSampleCategorySave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QString path() const { return m_folder.filePath(QStringLiteral("categories.sqlite")); }
    QString seeded() const { return m_folder.filePath(QStringLiteral("seeded.sqlite")); }

private Q_SLOTS:
    void initTestCase() { CategoryOffice seeding(seeded()); }
    void init()
    {
        QFile::remove(path());
        QVERIFY(QFile::copy(seeded(), path()));
    }

    void aSavedCategoryIsListedShownAndKept()
    {
        {
            CategoryOffice office(path());
            const CategoryFieldList fields{{"Categoria", "CHA"}, {"Descricao", "Chás"}, {"Pai", "BEB"},
                                           {"Ordem", "12"},      {"Activo", "1"},       {"POS", "1"}};
            QCOMPARE(office.rows(QStringLiteral("Category.Save"), QStringLiteral("CHA"), fields).value(0).field(QStringLiteral("Erro")),
                     QStringLiteral("0"));
            const QString layout = QString::fromUtf8(office.send(QStringLiteral("Mob"), QStringLiteral("POS.XML"), {}).body);
            QVERIFY(layout.contains(QStringLiteral("Codigo=&quot;CHA&quot;")) || layout.contains(QStringLiteral("Codigo=\"CHA\"")));
        }
        CategoryOffice office(path()); // a new back end on the same file
        const QList<SoapNode> listed = office.rows(QStringLiteral("Category.Query"), QStringLiteral("CHA"));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().field(QStringLiteral("Descricao")), QStringLiteral("Chás"));
        QCOMPARE(listed.first().field(QStringLiteral("Pai")), QStringLiteral("BEB"));
        QCOMPARE(listed.first().field(QStringLiteral("Ordem")), QStringLiteral("12"));
        QCOMPARE(listed.first().field(QStringLiteral("POS")), QStringLiteral("1"));

        // The whole record: left out, the parent and the flags are stored empty.
        const CategoryFieldList again{{"Categoria", "CHA"}, {"Descricao", "Chás e infusões"}, {"Ordem", "3"}};
        QCOMPARE(office.rows(QStringLiteral("Category.Save"), QStringLiteral("CHA"), again).value(0).field(QStringLiteral("Erro")),
                 QStringLiteral("0"));
        const SoapNode changed = office.rows(QStringLiteral("Category.Query"), QStringLiteral("CHA")).value(0);
        QCOMPARE(changed.field(QStringLiteral("Pai")), QString());
        QCOMPARE(changed.field(QStringLiteral("Activo")), QStringLiteral("0"));
        const QString layout = QString::fromUtf8(office.send(QStringLiteral("Mob"), QStringLiteral("POS.XML"), {}).body);
        QVERIFY(!layout.contains(QStringLiteral("infus")));
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<CategoryFieldList>("fields");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank code") << CategoryFieldList{{"Categoria", " "}, {"Descricao", "X"}} << "Indique o código da categoria.";
        QTest::newRow("blank description") << CategoryFieldList{{"Categoria", "BEB"}, {"Descricao", ""}}
                                           << "Indique a descrição da categoria.";
        QTest::newRow("unknown parent") << CategoryFieldList{{"Categoria", "NEW"}, {"Descricao", "X"}, {"Pai", "ZZZ"}}
                                        << "A categoria-mãe ZZZ não existe.";
        QTest::newRow("its own parent") << CategoryFieldList{{"Categoria", "BEB"}, {"Descricao", "X"}, {"Pai", "BEB"}}
                                        << "Uma categoria não pode ser a sua própria categoria-mãe.";
    }
    void refusalsWriteNothing()
    {
        QFETCH(CategoryFieldList, fields);
        QFETCH(QString, message);
        CategoryOffice office(path());
        const QString before = office.scalar(categoryState);
        const QList<SoapNode> reply = office.rows(QStringLiteral("Category.Save"), QString(), fields);
        QCOMPARE(reply.size(), 1);
        QVERIFY(reply.first().field(QStringLiteral("Erro")) != u"0");
        QCOMPARE(reply.first().field(QStringLiteral("Erro_Texto")), message);
        QCOMPARE(office.scalar(categoryState), before);
    }
};

QTEST_MAIN(TestSampleCategorySave)
#include "tst_sample_category_save.moc"
