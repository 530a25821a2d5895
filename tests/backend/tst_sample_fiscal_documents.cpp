// The electronic fiscal documents of the sample back end: the point of sale's issued
// documents with their submission state, their customers, the e-mail mark and the summary
// descriptor of the print path.
#include "sample_backend.h"
#include "soap_test_rows.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
using FiscalFieldList = QList<std::pair<QString, QString>>;

class FiscalOffice
{
public:
    explicit FiscalOffice(const QString &path)
    {
        m_backend.setLog([](const QString &) {});
        if (!m_backend.open(path)) {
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

    QList<SoapNode> rows(const QString &action, const FiscalFieldList &fields = {})
    {
        QString xml = QStringLiteral("<JQ><Session>") + m_session + QStringLiteral("</Session><job><xml xmlns=\"\" ComId=\"f")
            + QString::number(++m_comIds) + QStringLiteral("\"><Action>") + action
            + QStringLiteral("</Action><Version>1.0</Version><Query></Query><Page>0</Page>");
        for (const auto &[name, value] : fields) {
            xml += QLatin1Char('<') + name + QLatin1Char('>') + SoapReply::escape(value) + QStringLiteral("</") + name
                + QLatin1Char('>');
        }
        xml += QStringLiteral("</xml></job></JQ>");
        return replyRows(m_backend.handle(parsedRequest(SoapReply::envelope(xml.toUtf8()))));
    }

private:
    SampleBackend m_backend;
    QString m_session;
    int m_comIds = 0;
};

// The sample's issued documents are three days older than the database.
FiscalFieldList fiscalPeriod(const QString &entity, int fromDaysAgo = 4, int toDaysAgo = 0)
{
    const QDate today = QDate::currentDate();
    return {{QStringLiteral("Entidade"), entity},
            {QStringLiteral("Inicio"), today.addDays(-fromDaysAgo).toString(Qt::ISODate)},
            {QStringLiteral("Fim"), today.addDays(-toDaysAgo).toString(Qt::ISODate)}};
}
} // namespace

class TestSampleFiscalDocuments : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FiscalOffice> m_office;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_office = std::make_unique<FiscalOffice>(m_dir.filePath(QStringLiteral("office.db")));
    }

    void theSixIssuedDocumentsCarryTheirSubmissionState()
    {
        const QList<SoapNode> rows = m_office->rows(QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("0")));
        QCOMPARE(rows.size(), 6);
        QStringList states;
        for (const SoapNode &row : rows) {
            QVERIFY(row.field(QStringLiteral("Documento")).toLongLong() > 0);
            QVERIFY(!row.field(QStringLiteral("Nfe")).isEmpty());
            QVERIFY(row.field(QStringLiteral("Numero_Documento")).contains(QStringLiteral(" 2025/")));
            QCOMPARE(row.field(QStringLiteral("Email")), QStringLiteral("0"));
            const QString state = row.field(QStringLiteral("Descricao"));
            states.append(state);
            const bool rejected = state == u"Rejeitado";
            QCOMPARE(row.field(QStringLiteral("Erro")), rejected ? QStringLiteral("1") : QStringLiteral("0"));
            QCOMPARE(row.field(QStringLiteral("Erro_")).isEmpty(), !rejected);
            QCOMPARE(row.field(QStringLiteral("Data_Envio")).isEmpty(), state == u"Pendente");
        }
        QCOMPARE(states.count(QStringLiteral("Comunicado")), 4);
        QCOMPARE(states.count(QStringLiteral("Rejeitado")), 1);
        QCOMPARE(states.count(QStringLiteral("Pendente")), 1);

        // Outside the period, or of a customer without fiscal documents, nothing is listed.
        QCOMPARE(m_office->rows(QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("0"), 2, 0)).size(), 0);
        QCOMPARE(m_office->rows(QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("C0004"))).size(), 0);
        const QList<SoapNode> refused = m_office->rows(
            QStringLiteral("Fiscal.Query"),
            {{QStringLiteral("Entidade"), QStringLiteral("0")}, {QStringLiteral("Inicio"), QStringLiteral("ontem")},
             {QStringLiteral("Fim"), QStringLiteral("2026-01-01")}});
        QCOMPARE(refused.value(0).field(QStringLiteral("Erro")), QStringLiteral("1"));
    }

    void everyIssuedDocumentNamesItsCustomerCodesRepeating()
    {
        const QList<SoapNode> rows = m_office->rows(QStringLiteral("Fiscal.Entity.Query"));
        QCOMPARE(rows.size(), 6);
        int finalConsumer = 0;
        for (const SoapNode &row : rows) {
            finalConsumer += row.field(QStringLiteral("Entidade")) == u"0" ? 1 : 0;
            QVERIFY(!row.field(QStringLiteral("Nome")).isEmpty());
        }
        QVERIFY(finalConsumer > 1);
    }

    void markedDocumentsShowTheMailAndThePrintDescriptorNamesTheServer()
    {
        const QList<SoapNode> listed = m_office->rows(QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("0")));
        QCOMPARE(listed.size(), 6);
        const QString second = listed.at(1).field(QStringLiteral("Documento"));
        const QString fifth = listed.at(4).field(QStringLiteral("Documento"));
        const FiscalFieldList chosen{{QStringLiteral("Documentos"), fifth + QLatin1Char(',') + second}};
        QCOMPARE(m_office->rows(QStringLiteral("Fiscal.Email.Select"), chosen).value(0).field(QStringLiteral("Success")),
                 QStringLiteral("1"));
        const QList<SoapNode> after = m_office->rows(QStringLiteral("Fiscal.Query"), fiscalPeriod(QStringLiteral("0")));
        QStringList marked;
        for (const SoapNode &row : after) {
            if (row.field(QStringLiteral("Email")) == u"1") {
                marked.append(row.field(QStringLiteral("Documento")));
            }
        }
        QCOMPARE(marked, (QStringList{second, fifth}));

        for (const QString &wrong : {QStringLiteral("999999"), QStringLiteral("1,x"), QString()}) {
            QCOMPARE(m_office->rows(QStringLiteral("Fiscal.Email.Select"), {{QStringLiteral("Documentos"), wrong}})
                         .value(0)
                         .field(QStringLiteral("Erro")),
                     QStringLiteral("1"));
        }

        const QList<SoapNode> descriptor = m_office->rows(QStringLiteral("Fiscal.Print.Prepare"), chosen);
        QCOMPARE(descriptor.size(), 1);
        QCOMPARE(descriptor.at(0).field(QStringLiteral("Empresa")), QStringLiteral("x"));
        QVERIFY(!descriptor.at(0).field(QStringLiteral("Sessao")).isEmpty());
        QVERIFY(!descriptor.at(0).field(QStringLiteral("Relatorio")).isEmpty());
        QVERIFY(descriptor.at(0).field(QStringLiteral("Documento")).isEmpty());
    }
};

QTEST_MAIN(TestSampleFiscalDocuments)
#include "tst_sample_fiscal_documents.moc"
