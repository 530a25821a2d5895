// Print addresses byte for byte, and what refuses a descriptor before anything is sent.
#include "await_task.h"
#include "controls/open_print_uri.h"
#include "core/errors/failure_text.h"
#include "core/texts/pos_text.h"
#include "fake_plugins.h"
#include "office/print/document_preview_dialog.h"
#include "office/print/document_print.h"
#include "office/print/fiscal_print.h"
#include "office/print/print_address.h"
#include "platform/errors/format_error.h"
#include "platform/errors/state_error.h"

#include <QApplication>
#include <QTest>


namespace {

enum class Form { document, statement, fiscalReport, fiscalDocument, fiscalSummary };

// One descriptor that every form can be built from; values with blanks, "&" and "+".
Row printDescriptor(const QString &server)
{
    return Row{{QStringLiteral("Servidor"), server},
               {QStringLiteral("Sessao"), QStringLiteral("S&1+2")},
               {QStringLiteral("Empresa"), QStringLiteral("x y")},
               {QStringLiteral("Pais"), QStringLiteral("PT")},
               {QStringLiteral("Codigo_Lingua"), QStringLiteral(" pt ")},
               {QStringLiteral("Relatorio"), QStringLiteral("Fatura A4")},
               {QStringLiteral("Documento"), QStringLiteral("123")},
               {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
               {QStringLiteral("Utilizador"), QStringLiteral(" demo ")},
               {QStringLiteral("Entidade"), QStringLiteral("C0001")},
               {QStringLiteral("Data_Inicio"), QStringLiteral("2026-01-01")},
               {QStringLiteral("Data_Fim"), QStringLiteral("2026-12-31")},
               {QStringLiteral("Moeda"), QStringLiteral("EUR")},
               {QStringLiteral("Morada"), QStringLiteral("1")}};
}

Row with(Row row, const QString &key, const QString &value)
{
    row.insert(key, value);
    return row;
}

QUrl build(Form form, const Row &descriptor)
{
    switch (form) {
    case Form::document:
        return documentPrintUri(descriptor);
    case Form::statement:
        return debtPrintUri(descriptor);
    default:
        return fiscalPrintUri(descriptor);
    }
}

} // namespace

class TestDocumentPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_plugins.install();
    }

    void addresses_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<Row>("descriptor");
        QTest::addColumn<QByteArray>("address");
        const Row withPath = printDescriptor(QStringLiteral(" print.example.pt:8443/jq/print "));
        const Row bare = printDescriptor(QStringLiteral("https://print.example.pt"));
        QTest::newRow("document keeps port and path, language trimmed")
            << int(Form::document) << withPath
            << QByteArray("https://print.example.pt:8443/jq/print?s=S%261%2B2&e=x+y&t=FT&d=123&p=PT&c=pt&r=Fatura+A4");
        QTest::newRow("statement sends the language as held, the rest trimmed")
            << int(Form::statement) << withPath
            << QByteArray("https://print.example.pt:8443/jq/print?m=debt&c=+pt+&s=S%261%2B2&e=x+y&p=PT&u=demo"
                          "&ent=C0001&i=2026-01-01&f=2026-12-31&moeda=EUR&morada=1");
        QTest::newRow("fiscal with its own report keeps a path and has no m or u")
            << int(Form::fiscalReport) << with(withPath, QStringLiteral("Relatorio_Documento"), QStringLiteral("NFe & 2"))
            << QByteArray("https://print.example.pt:8443/jq/print?s=S%261%2B2&e=x+y&t=FT&d=123&p=PT&c=pt&r=NFe+%26+2");
        QTest::newRow("fiscal one document on a server without path")
            << int(Form::fiscalDocument) << with(bare, QStringLiteral("Documento"), QStringLiteral(" 123 "))
            << QByteArray("https://print.example.pt/login.aspx?m=fiscal-document&d=123&s=S%261%2B2&e=x+y&u=demo&p=PT"
                          "&c=pt&r=Fatura+A4");
        QTest::newRow("fiscal summary, path / and a blank document")
            << int(Form::fiscalSummary)
            << with(printDescriptor(QStringLiteral("print.example.pt/")), QStringLiteral("Documento"), QStringLiteral("  "))
            << QByteArray("https://print.example.pt/login.aspx?m=fiscal&s=S%261%2B2&e=x+y&u=demo&p=PT&c=pt&r=Fatura+A4");
        QTest::newRow("document language blank: EN")
            << int(Form::document) << with(bare, QStringLiteral("Codigo_Lingua"), QStringLiteral(" "))
            << QByteArray("https://print.example.pt?s=S%261%2B2&e=x+y&t=FT&d=123&p=PT&c=EN&r=Fatura+A4");
        QTest::newRow("statement language missing: EN")
            << int(Form::statement) << with(bare, QStringLiteral("Codigo_Lingua"), QString())
            << QByteArray("https://print.example.pt?m=debt&c=EN&s=S%261%2B2&e=x+y&p=PT&u=demo&ent=C0001"
                          "&i=2026-01-01&f=2026-12-31&moeda=EUR&morada=1");
        QTest::newRow("values outside ASCII as UTF-8")
            << int(Form::document) << with(bare, QStringLiteral("Relatorio"), QStringLiteral("Fatura/Recibo ção"))
            << QByteArray("https://print.example.pt?s=S%261%2B2&e=x+y&t=FT&d=123&p=PT&c=pt&r=Fatura%2FRecibo+%C3%A7%C3%A3o");
    }

    void addresses()
    {
        QFETCH(int, form);
        QFETCH(Row, descriptor);
        QFETCH(QByteArray, address);
        const QUrl url = build(Form(form), descriptor);
        QCOMPARE(url.toEncoded(), address);
        QVERIFY(url.isValid());
    }

    void documentParametersAreTheAddressQuery()
    {
        const Row parameters = documentPrintParameters(printDescriptor(QStringLiteral("print.example.pt")));
        QCOMPARE(parameters.keys(), (QStringList{"s", "e", "t", "d", "p", "c", "r"}));
        QCOMPARE(parameters.value(QStringLiteral("s")), QStringLiteral("S&1+2"));
        QCOMPARE(parameters.value(QStringLiteral("c")), QStringLiteral("pt"));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<Row>("descriptor");
        QTest::addColumn<QString>("message");
        const QString badServer = QStringLiteral("Servidor de impressão HTTPS inválido.");
        const Row good = printDescriptor(QStringLiteral("print.example.pt"));
        // A bad server is refused before any field is looked at.
        Row emptyOtherwise{{QStringLiteral("Servidor"), QStringLiteral("http://print.example.pt")}};
        QTest::newRow("http") << int(Form::document) << emptyOtherwise << badServer;
        QTest::newRow("query") << int(Form::statement) << with(good, "Servidor", "print.example.pt/p?x=1") << badServer;
        QTest::newRow("empty query") << int(Form::document) << with(good, "Servidor", "print.example.pt?") << badServer;
        QTest::newRow("fragment") << int(Form::fiscalSummary) << with(good, "Servidor", "print.example.pt#top") << badServer;
        QTest::newRow("user info") << int(Form::document) << with(good, "Servidor", "https://me:pw@print.example.pt") << badServer;
        QTest::newRow("empty user info") << int(Form::document) << with(good, "Servidor", "https://@print.example.pt") << badServer;
        QTest::newRow("blank server before fields") << int(Form::document) << Row{{"Servidor", "   "}} << badServer;
        QTest::newRow("missing server") << int(Form::fiscalDocument) << Row{} << badServer;
        QTest::newRow("other scheme") << int(Form::document) << with(good, "Servidor", "ftp://print.example.pt") << badServer;

        QTest::newRow("document: Relatorio blank")
            << int(Form::document) << with(good, "Relatorio", " ") << QStringLiteral("incomplete: Relatorio");
        QTest::newRow("document: first blank of Empresa and Pais")
            << int(Form::document) << with(with(good, "Pais", ""), "Empresa", " ")
            << QStringLiteral("incomplete: Empresa");
        QTest::newRow("document: Sessao last")
            << int(Form::document) << with(good, "Sessao", "") << QStringLiteral("incomplete: Sessao");
        QTest::newRow("statement: Morada")
            << int(Form::statement) << with(good, "Morada", " ") << QStringLiteral("incomplete: Morada");
        QTest::newRow("statement: Sessao before Utilizador")
            << int(Form::statement) << with(with(good, "Utilizador", ""), "Sessao", "")
            << QStringLiteral("incomplete: Sessao");
        QTest::newRow("fiscal: no EN default")
            << int(Form::fiscalDocument) << with(good, "Codigo_Lingua", " ")
            << QStringLiteral("incomplete: Codigo_Lingua");
        QTest::newRow("fiscal summary: Utilizador")
            << int(Form::fiscalSummary) << with(with(good, "Documento", ""), "Utilizador", "")
            << QStringLiteral("incomplete: Utilizador");
        QTest::newRow("fiscal report: Tipo_Documento required")
            << int(Form::fiscalReport)
            << with(with(with(good, "Relatorio_Documento", "NFe"), "Utilizador", ""), "Tipo_Documento", "")
            << QStringLiteral("incomplete: Tipo_Documento");
    }

    void refusals()
    {
        QFETCH(int, form);
        QFETCH(Row, descriptor);
        QFETCH(QString, message);
        try {
            const QUrl url = build(Form(form), descriptor);
            QFAIL(qPrintable(QStringLiteral("built %1").arg(QString::fromUtf8(url.toEncoded()))));
        } catch (const FormatError &e) {
            // An incomplete reply says so without the back end's field name, which is kept apart.
            if (const auto *incomplete = dynamic_cast<const PrintAddress::IncompleteReplyError *>(&e)) {
                QCOMPARE(QStringLiteral("incomplete: ") + incomplete->field(), message);
                QCOMPARE(e.message(), QStringLiteral("O servidor não devolveu todos os dados da impressão. Tente novamente."));
                QVERIFY(!FailureText::describe(std::make_exception_ptr(*incomplete), PosText::fromCode(QStringLiteral("de")))
                             .contains(incomplete->field()));
            } else {
                QCOMPARE(e.message(), message);
            }
        }
    }

    void fiscalReportDoesNotNeedTheUser()
    {
        Row descriptor = with(printDescriptor(QStringLiteral("print.example.pt")), "Relatorio_Documento", "NFe");
        descriptor.insert(QStringLiteral("Utilizador"), QString());
        const QByteArray address = fiscalPrintUri(descriptor).toEncoded();
        QVERIFY(!address.contains("m="));
        QVERIFY(!address.contains("u="));
        QVERIFY(address.endsWith("&r=NFe"));
    }

    void badDescriptorOpensNothing()
    {
        const auto opened = awaitTask(openDocumentPrint(nullptr, Row{{"Servidor", "http://x"}}, [](QString, QString) -> QCoro::Task<Rows> {
            QTest::qFail("a refused descriptor read something", __FILE__, __LINE__);
            co_return Rows{};
        }));
        QVERIFY(opened.errorAs<FormatError>().has_value());
        for (QWidget *window : QApplication::topLevelWidgets()) {
            QVERIFY(!qobject_cast<DocumentPreviewDialog *>(window));
        }
    }

    void openPrintUri_data()
    {
        QTest::addColumn<bool>("launches");
        QTest::newRow("browser opened") << true;
        QTest::newRow("nothing could open it") << false;
    }

    void openPrintUri()
    {
        QFETCH(bool, launches);
        m_plugins.urlLauncher->launched.clear();
        m_plugins.urlLauncher->succeed = launches;
        const QUrl address(QStringLiteral("https://print.example.pt/p?s=1"));
        const auto outcome = awaitTask(::openPrintUri(address));
        QCOMPARE(m_plugins.urlLauncher->launched, QList<QUrl>{address});
        if (launches) {
            QVERIFY(outcome.ok());
        } else {
            const auto error = outcome.errorAs<StateError>();
            QVERIFY(error);
            QCOMPARE(error->message(), QStringLiteral("Não foi possível abrir o navegador para a impressão."));
            // The preview is in the reader's language: so is its failure.
            QCOMPARE(FailureText::describe(outcome.error, PosText::fromCode(QStringLiteral("de"))),
                     QStringLiteral("Der Browser konnte zum Drucken nicht geöffnet werden."));
        }
    }

private:
    FakePlugins m_plugins;
};

QTEST_MAIN(TestDocumentPrint)
#include "tst_document_print.moc"
