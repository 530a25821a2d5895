// The widget-free rules of the customer editor's files, contact methods and map: the media
// type by extension, the upload's fields, the file-link rule and the place names of the map.
#include "entities/office/entity_contact_methods.h"
#include "entities/office/entity_contact_methods_section.h"
#include "entities/office/entity_file_rules.h"
#include "entities/office/entity_map_panel.h"

#include <QTest>

class TestEntityFileRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mediaTypeByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("capitals") << "RELATORIO.PDF" << "application/pdf";
        QTest::newRow("no full stop") << "README" << "application/octet-stream";
        QTest::newRow("gz after tar") << "a.tar.gz" << "application/octet-stream";
        QTest::newRow("text") << "notas.txt" << "text/plain";
        QTest::newRow("png") << "logo.png" << "image/png";
        QTest::newRow("jpeg long") << "foto.JPEG" << "image/jpeg";
        QTest::newRow("jpg") << "foto.jpg" << "image/jpeg";
        QTest::newRow("csv") << "lista.csv" << "text/csv";
        QTest::newRow("name is an extension") << "pdf" << "application/pdf";
        QTest::newRow("trailing full stop") << "contrato.pdf." << "application/octet-stream";
    }
    void mediaTypeByExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(EntityFileRules::mediaType(name), type);
    }

    void sizeLimitIsInclusive_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << qint64(0) << false;
        QTest::newRow("one byte") << qint64(1) << true;
        QTest::newRow("exactly 25 MiB") << qint64(26214400) << true;
        QTest::newRow("one byte more") << qint64(26214401) << false;
        QTest::newRow("unknown") << qint64(-1) << false;
    }
    void sizeLimitIsInclusive()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, accepted);
        QCOMPARE(EntityFileRules::acceptableSize(bytes), accepted);
    }

    void uploadFieldsInOrderWithOneLineBase64()
    {
        // Long enough that a wrapped Base64 would break it into lines.
        const QByteArray bytes = QByteArray(200, '\x01') + QByteArray("%PDF\n\xff", 6);
        const Row fields = EntityFileRules::uploadFields(QStringLiteral("C0001"), {QStringLiteral("Relatorio.Pdf"), bytes},
                                                         QStringLiteral("Relatório anual"));
        QCOMPARE(fields.keys(), QStringList({"Entidade", "Nome_Ficheiro", "Descricao", "Tipo_Ficheiro",
                                             "Tamanho_Ficheiro", "Conteudo"}));
        QCOMPARE(fields.value(QStringLiteral("Entidade")), QStringLiteral("C0001"));
        QCOMPARE(fields.value(QStringLiteral("Nome_Ficheiro")), QStringLiteral("Relatorio.Pdf"));
        QCOMPARE(fields.value(QStringLiteral("Tipo_Ficheiro")), QStringLiteral("application/pdf"));
        QCOMPARE(fields.value(QStringLiteral("Tamanho_Ficheiro")), QStringLiteral("206"));
        const QString content = fields.value(QStringLiteral("Conteudo"));
        QVERIFY(!content.contains(QLatin1Char('\n')));
        QCOMPARE(QByteArray::fromBase64(content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors), bytes);
    }

    void fileLinkOpensOnlyHttpsWithAHost_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened"); // empty: refused
        QTest::newRow("no scheme") << " files.example.pt/c/1.pdf " << "https://files.example.pt/c/1.pdf";
        QTest::newRow("https") << "https://files.example.pt:8463/x?y=1" << "https://files.example.pt:8463/x?y=1";
        QTest::newRow("scheme in capitals") << "HTTPS://files.example.pt/x" << "https://files.example.pt/x";
        QTest::newRow("plain http") << "http://files.example.pt/x" << "";
        QTest::newRow("user information") << "https://ana:segredo@files.example.pt/x" << "";
        QTest::newRow("empty user") << "https://@files.example.pt/x" << "";
        QTest::newRow("no scheme, a user") << "ana@files.example.pt/x" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("no host") << "https:///x" << "";
        QTest::newRow("other scheme") << "file:///etc/passwd" << "";
    }
    void fileLinkOpensOnlyHttpsWithAHost()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        const std::optional<QUrl> address = EntityFileRules::fileLink(link);
        QCOMPARE(address ? address->toString() : QString(), opened);
    }

    void lookupDescriptionGivesLabelOrCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("match ignoring case and blanks") << " pt " << "Portugal";
        QTest::newRow("no match gives the code") << "ES" << "ES";
        QTest::newRow("placeholder gives the code") << "XX" << "XX";
        QTest::newRow("blank code") << "  " << "";
    }
    void lookupDescriptionGivesLabelOrCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, label);
        const QList<LookupValue> countries{{QStringLiteral("PT"), QStringLiteral(" Portugal ")},
                                           {QStringLiteral("XX"), QStringLiteral("Sem descrição")}};
        QCOMPARE(EntityMapPanel::lookupDescription(countries, code), label);
    }

    void contactMethodFieldsAndHeading()
    {
        const Row method{{QStringLiteral("Tipo_Contacto"), QStringLiteral("Email")},
                         {QStringLiteral("Numero"), QStringLiteral("a@b.pt")},
                         {QStringLiteral("Data"), QStringLiteral("2025-01-12 09:01:00")},
                         {QStringLiteral("Descricao"), QStringLiteral("E-mail")}};
        const Row fields = EntityContactMethods::fields(QStringLiteral("C0001"), QStringLiteral("2"), method);
        QCOMPARE(fields.keys(), QStringList({"Entidade", "Contacto", "Tipo_Contacto", "Numero", "Extensao", "Data"}));
        QCOMPARE(fields.value(QStringLiteral("Extensao")), QString());
        QCOMPARE(fields.value(QStringLiteral("Data")), QStringLiteral("2025-01-12 09:01:00"));
        QCOMPARE(EntityContactMethods::fields(QStringLiteral("C0001"), QStringLiteral("2"), Row()).value(QStringLiteral("Numero")),
                 QString());

        QCOMPARE(EntityContactMethods::contactCode({{QStringLiteral("Contacto"), QStringLiteral(" ")},
                                                    {QStringLiteral("Numero_Contacto"), QStringLiteral("7")}}),
                 QStringLiteral("7"));
        QCOMPARE(EntityContactMethodsSection::heading(std::nullopt),
                 QStringLiteral("Formas de contacto — selecione um contacto"));
        QCOMPARE(EntityContactMethodsSection::heading(Row{{QStringLiteral("Nome_Contacto"), QStringLiteral("Rui")}}),
                 QStringLiteral("Formas de contacto — Rui"));
        QCOMPARE(EntityContactMethodsSection::heading(Row{{QStringLiteral("Nome"), QStringLiteral("Ana")},
                                                          {QStringLiteral("Nome_Contacto"), QStringLiteral("Rui")}}),
                 QStringLiteral("Formas de contacto — Ana"));
    }
};

QTEST_MAIN(TestEntityFileRules)
#include "tst_entity_file_rules.moc"
