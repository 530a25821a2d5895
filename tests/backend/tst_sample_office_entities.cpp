// The office customer editor against the sample back end: a saved customer reaches the
// lists and the point of sale's search, and the sub-record tabs read what is stored.
#include "pos/services/pos_service.h"

#include "sample_backend.h"
#include "soap_reply.h"
#include "soap_test_rows.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The sample back end on a file, spoken to with raw requests as the office and the point of
// sale send them.
class EntityOffice
{
public:
    explicit EntityOffice(const QString &path, bool reset)
    {
        m_backend.setLog([](const QString &) {});
        if (!m_backend.open(path, reset)) {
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

    QList<SoapNode> jq(const QString &action, const QString &query, const QString &record = {})
    {
        const QString xml = QStringLiteral("<JQ><Session>") + m_session
            + QStringLiteral("</Session><job><xml xmlns=\"\" ComId=\"e-%1\"><Action>").arg(++m_comIds) + action
            + QStringLiteral("</Action><Version>1.0</Version><Query>") + QString::fromUtf8(SoapReply::escape(query))
            + QStringLiteral("</Query><Page>0</Page>")
            + (record.isEmpty() ? QString() : QStringLiteral("<EntidadeFicha>") + record + QStringLiteral("</EntidadeFicha>"))
            + QStringLiteral("</xml></job></JQ>");
        return replyRows(m_backend.handle(parsedRequest(SoapReply::envelope(xml.toUtf8()))));
    }

    // The point of sale's customer search: the reply's text, rows escaped inside it.
    QString posSearch(const QString &text)
    {
        PosElements elements;
        elements.append({QStringLiteral("Action"), QStringLiteral("ReadEntity")});
        elements.append({QStringLiteral("Version"), QStringLiteral("2.0")});
        elements.append({QStringLiteral("Query"), text});
        const QString envelope =
            PosService::fullEnvelope(m_session, QStringLiteral("p-%1").arg(++m_comIds), elements);
        return QString::fromUtf8(m_backend.handle(parsedRequest(envelope.toUtf8())).body);
    }

private:
    SampleBackend m_backend;
    QString m_session;
    int m_comIds = 0;
};

QString officeEntityField(const QList<SoapNode> &rows, const QString &key, const QString &value, const QString &field)
{
    for (const SoapNode &row : rows) {
        if (row.field(key) == value) {
            return row.field(field);
        }
    }
    return QStringLiteral("<not listed>");
}

} // namespace

class TestSampleOfficeEntities : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString path() const { return m_folder.filePath(QStringLiteral("entities.sqlite")); }

private Q_SLOTS:
    // The record block as the office editor sends it: Morada1, not Morada.
    void savedCustomerIsListedAndFoundByThePointOfSale()
    {
        QString code;
        {
            EntityOffice office(path(), true);
            const QList<SoapNode> created = office.jq(
                QStringLiteral("Entity.Create"), QStringLiteral("0"),
                QStringLiteral("<Nome>Rita Lopes Jardins</Nome><Contribuinte>256789012</Contribuinte><Pais>PT</Pais>"
                               "<Morada1>Rua Nova 5</Morada1><Localidade>Braga</Localidade>"
                               "<Codigo_Postal>4700-001</Codigo_Postal><E_Mail>rita@example.pt</E_Mail>"
                               "<Telefone>253000111</Telefone><Type>C</Type><Tipo_Entidade>C</Tipo_Entidade>"));
            code = created.value(0).field(QStringLiteral("Entidade"));
            QVERIFY(!code.isEmpty());
            const QList<SoapNode> listed = office.jq(QStringLiteral("Entity.Query"), QStringLiteral("Rita"));
            QCOMPARE(officeEntityField(listed, QStringLiteral("Entidade"), code, QStringLiteral("Localidade")),
                     QStringLiteral("Braga"));
            const QString found = office.posSearch(QStringLiteral("Rita Lopes"));
            QVERIFY2(found.contains(code) && found.contains(QStringLiteral("Braga")), qPrintable(found));

            office.jq(QStringLiteral("Entity.Update"), code,
                      QStringLiteral("<Nome>Rita Lopes Jardins</Nome><Morada1>Avenida Central 9</Morada1>"
                                     "<Localidade>Guimarães</Localidade>"));
        }
        EntityOffice reopened(path(), false);
        const QList<SoapNode> listed = reopened.jq(QStringLiteral("Entity.Query"), QStringLiteral("Rita"));
        QCOMPARE(officeEntityField(listed, QStringLiteral("Entidade"), code, QStringLiteral("Localidade")),
                 QStringLiteral("Guimarães"));
        const QString found = reopened.posSearch(QStringLiteral("Rita Lopes"));
        QVERIFY2(found.contains(code) && found.contains(QStringLiteral("Guimarães")), qPrintable(found));
        const SoapNode read = reopened.jq(QStringLiteral("Entity.Read"), code).value(0);
        QCOMPARE(read.field(QStringLiteral("Morada1")), QStringLiteral("Avenida Central 9"));
        // What the update left out keeps its value.
        QCOMPARE(read.field(QStringLiteral("Codigo_Postal")), QStringLiteral("4700-001"));
        QCOMPARE(read.field(QStringLiteral("Telefone")), QStringLiteral("253000111"));
    }

    void tabReadsAnswerTheStoredRows_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("firstValues");
        QTest::newRow("brand and model") << "Entity.BrandModel.Query"
                                         << QStringList{"Marca_Modelo", "Marca", "Codigo_MM"}
                                         << "Máquina de café Lusa Pro 2|LUSA : Máquina de café Lusa Pro 2|LP2";
        QTest::newRow("related") << "Entity.Related.Query" << QStringList{"Entidade_Relacionado", "Nome", "Data"}
                                 << "C0004|Hotel Mar Azul S.A.|2025-04-08";
        QTest::newRow("variables") << "Entity.Variable.Query" << QStringList{"Variavel", "Descricao", "Valor"}
                                   << "CANAL|Canal de venda|Revenda";
        QTest::newRow("files") << "Entity.File.Query" << QStringList{"Ficheiro", "Nome", "Nome_Ficheiro", "Sistema"}
                               << "1|Contrato de manutenção|contrato_manutencao.pdf|0";
        QTest::newRow("access") << "Entity.Access.Query" << QStringList{"User", "Nivel", "Activo"}
                                << "ana.martins|8|1";
        QTest::newRow("prices") << "Entity.Price.Query"
                                << QStringList{"Referencia", "Inicio", "Fim", "Valor", "Desconto", "Tipo_Documento"}
                                << "BEB010|10|99|0.90|0|FT";
    }

    void tabReadsAnswerTheStoredRows()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, fields);
        QFETCH(QString, firstValues);
        EntityOffice office(path(), true);
        const QList<SoapNode> rows = office.jq(action, QStringLiteral("C0001"));
        QVERIFY(!rows.isEmpty());
        QStringList values;
        for (const QString &field : fields) {
            values.append(rows.first().field(field));
        }
        QCOMPARE(values.join(QLatin1Char('|')), firstValues);
        QVERIFY(office.jq(action, QStringLiteral("C0002")).isEmpty());
        // An access row never carries its password.
        for (const SoapNode &row : rows) {
            for (const SoapNode &child : row.children) {
                QVERIFY2(!child.name.contains(QStringLiteral("Pass"), Qt::CaseInsensitive)
                             && !child.name.contains(QStringLiteral("hash"), Qt::CaseInsensitive),
                         qPrintable(child.name));
            }
        }
    }
};

QTEST_MAIN(TestSampleOfficeEntities)
#include "tst_sample_office_entities.moc"
