/*
 * Checks how a reply's XML becomes rows, first on the readers alone and then through a whole
 * service call. The streamed reader is held to the result of the parsed document for the same
 * bytes, so the document path acts as the reference for rows and faults. The later tests let a
 * fake back end answer with chosen rows and check which result sets an action returns and when a
 * row turns the call into an error. Those tests share one network client, and each builds its own
 * back end and service.
 */
#include "core/client/quenzor_reply_reader.h"
#include "core/client/quenzor_service.h"

#include "platform/data/xml_document.h"

#include "await_task.h"
#include "fake_backend.h"

#include <QNetworkAccessManager>
#include <QTest>

#include <optional>

// How a reply's rows are read: names, nesting, streamed against whole, further result sets and
// the errors rows carry.

namespace {
QuenzorSession replyRowsSession()
{
    QuenzorSession session;
    session.sessionId = QStringLiteral("5f2b8c1e-0d3a-4b7e-9a61-2c4d8e9f0a1b");
    session.company = QStringLiteral("EMP1");
    session.description = QStringLiteral("EMP1");
    session.user = QStringLiteral("ana");
    session.language = QStringLiteral("PT");
    return session;
}
} // namespace

class TestQuenzorReplyRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void rowsReadPrefixesChildrenAndNesting()
    {
        const auto good = XmlDocument::parse(QStringLiteral(
            "<r xmlns:d=\"urn:d\"><Empresa>só texto</Empresa>"
            "<d:Empresa>ignored<d:Codigo>1</d:Codigo><Nome>A &amp; <b>B</b><![CDATA[ <c> ]]></Nome>"
            "<Codigo> 2 </Codigo><Linhas><Empresa><X>9</X></Empresa></Linhas></d:Empresa><EmpresaX><Y>1</Y></EmpresaX></r>"));
        QVERIFY(good);
        const Rows rows = QuenzorService::rows(*good, QStringLiteral("Empresa"));
        // Two rows come from four candidates: the first Empresa holds text and no child elements,
        // so it gives none, and EmpresaX is a different name. The prefixed d:Empresa matches by
        // its local name, and the Empresa inside Linhas is a row of its own after the one that
        // contains it.
        QCOMPARE(rows.size(), 2);
        // A repeated key keeps its first position and takes the later value.
        QCOMPARE(rows[0].keys(), (QStringList{"Codigo", "Nome", "Linhas"}));
        QCOMPARE(rows[0].value(QStringLiteral("Codigo")), QStringLiteral(" 2 "));
        // The value joins the text at all depths: "A & " then "B" from the inner element then "
        // <c> " from the CDATA section. The outer spaces stay, because reading a row does not
        // trim.
        QCOMPARE(rows[0].value(QStringLiteral("Nome")), QStringLiteral("A & B <c> "));
        // A field that contains a record gives that record's text, here the 9 of X, while the
        // record is also read as rows[1].
        QCOMPARE(rows[0].value(QStringLiteral("Linhas")), QStringLiteral("9"));
        QCOMPARE(rows[1], (Row{{QStringLiteral("X"), QStringLiteral("9")}}));
    }

    // The streamed reader against the whole document, over the forms that tell them apart.
    void streamedRowsMatchTheDocument_data()
    {
        QTest::addColumn<QString>("reply");
        // Besides prefixes, this holds an Empresa directly inside another Empresa, where the inner
        // element is both a field of the outer row and a row itself.
        QTest::newRow("nesting and prefixes")
            << "<r xmlns:d=\"urn:d\"><Empresa>só texto</Empresa><d:Empresa>x<d:Codigo>1</d:Codigo><Nome>A &amp; <b>B</b>"
               "<![CDATA[ <c> ]]></Nome><Codigo> 2 </Codigo><Linhas><Empresa><X>9</X></Empresa></Linhas></d:Empresa>"
               "<Empresa3><Y>1</Y></Empresa3><Empresa><Empresa><Z>2</Z></Empresa></Empresa></r>";
        // Two faults, and two faultstrings in the first: the first of each must win, with the text
        // of the nested element included.
        QTest::newRow("fault") << "<s:Envelope xmlns:s=\"urn:s\"><s:Body><s:Fault><faultcode>c</faultcode>"
                                  "<faultstring> Erro_Teste <i>x</i></faultstring><faultstring>2</faultstring></s:Fault>"
                                  "<Fault><faultstring>later</faultstring></Fault></s:Body></s:Envelope>";
        QTest::newRow("fault without text") << "<a><Fault><detail>d</detail></Fault></a>";
        // From here on the rows probe documents that a strict parser may turn down. No outcome is
        // written in the table; what counts is that both readers decide alike.
        QTest::newRow("undeclared prefix") << "<d:r><Empresa><A>1</A></Empresa></d:r>";
        QTest::newRow("space before the document") << "  <r><Empresa><A>1</A></Empresa></r>";
        QTest::newRow("type declaration") << "<!DOCTYPE r><r><Empresa><A>1</A></Empresa></r>";
        QTest::newRow("cut short") << "<r><Empresa><A>1</A></Empresa>";
        QTest::newRow("no element") << "";
    }

    void streamedRowsMatchTheDocument()
    {
        QFETCH(QString, reply);
        const QByteArray bytes = reply.toUtf8();
        // The reader is told beforehand which element names to collect. The prefix test takes in
        // both Empresa and Empresa3, so a single pass serves the two lookups below.
        const auto wanted = [](QStringView name) { return name.startsWith(QLatin1String("Empresa")); };
        const std::optional<QuenzorReply> streamed = QuenzorReply::read(bytes, wanted);
        const std::optional<XmlDocument> document = XmlDocument::parseUtf8(bytes);
        QCOMPARE(streamed.has_value(), document.has_value());
        // Both readers have turned the bytes down at this point, so there are no rows or faults to
        // compare.
        if (!document) {
            return;
        }
        for (const QString &name : {QStringLiteral("Empresa"), QStringLiteral("Empresa3")}) {
            QCOMPARE(streamed->rows(name), QuenzorService::rows(*document, name));
        }
        const int fault = document->firstElement(QStringLiteral("Fault"));
        // An absent fault and a fault without text are different results: no value at all against
        // an empty string. Callers need the difference, since a fault with no reason is still a
        // failure.
        QCOMPARE(streamed->fault.has_value(), fault >= 0);
        if (fault >= 0) {
            const int text = document->firstDescendant(fault, QStringLiteral("faultstring"));
            QCOMPARE(*streamed->fault, text >= 0 ? document->innerText(text) : QString());
        }
    }

    // Each open field keeps the text below it: records nested field in record many levels deep
    // would multiply a reply's text by its depth. Such a reply is refused; a record inside a
    // field, as real replies have, still reads with its long text.
    void nestedFieldsDoNotMultiplyAReply_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("read");
        QTest::newRow("a record inside a field") << 2 << true;
        QTest::newRow("forty records deep") << 40 << false;
    }

    void nestedFieldsDoNotMultiplyAReply()
    {
        QFETCH(int, levels);
        QFETCH(bool, read);
        // The 512 KiB of text lies inside all the open F fields and would be kept once for each: 1
        // MiB at two levels, but 20 MiB at forty, from a reply of little more than 512 KiB.
        const QByteArray text(512 * 1024, 'x');
        const QByteArray bytes = "<r>" + QByteArray("<Empresa><F>").repeated(levels) + text
            + QByteArray("</F></Empresa>").repeated(levels) + "</r>";
        const auto wanted = [](QStringView name) { return name == QLatin1String("Empresa"); };
        const std::optional<QuenzorReply> reply = QuenzorReply::read(bytes, wanted);
        QCOMPARE(reply.has_value(), read);
        if (read) {
            const Rows rows = reply->rows(QStringLiteral("Empresa"));
            // Each level opens one Empresa, so there are as many rows as levels, with the
            // innermost last.
            QCOMPARE(rows.size(), levels);
            QCOMPARE(rows.constLast().value(QStringLiteral("F")).size(), text.size());
        }
    }

    void actionsAppendFurtherResultSets_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("codes");
        // The element name tells the result sets apart. An ordinary action returns the Empresa
        // rows and leaves out the numbered sets even when the reply has them.
        QTest::newRow("plain action") << "Document.Query" << QStringList{"a"};
        QTest::newRow("Catalog.Read") << "Catalog.Read" << QStringList{"a", "c1"};
        // The sets are appended in the fixed order Empresa, Empresa3, Empresa1, Empresa2, and not
        // as they stand in the reply, where b3 comes before a. Rows within one set keep their
        // reply order, so b3bis follows b3.
        QTest::newRow("Admin") << "Admin" << QStringList{"a", "b3", "b3bis", "c1", "d2"};
    }

    void actionsAppendFurtherResultSets()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, codes);
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            // EmpresaX is there to show that a name which merely starts with Empresa is not taken
            // for a result set.
            return FakeBackend::soap(
                "<R><Empresa3><C>b3</C></Empresa3><Empresa><C>a</C></Empresa><Empresa1><C>c1</C></Empresa1>"
                "<Empresa3><C>b3bis</C></Empresa3><Empresa2><C>d2</C></Empresa2><EmpresaX><C>x</C></EmpresaX></R>");
        });
        QuenzorService service(&m_client, backend.url());
        const auto outcome = awaitTask(service.execute(replyRowsSession(), action));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QStringList seen;
        for (const Row &row : *outcome.value) {
            seen.append(row.value(QStringLiteral("C")));
        }
        QCOMPARE(seen, codes);
    }

    void rowErrors_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("rowsXml");
        QTest::addColumn<QString>("code"); // empty: no error
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("fromServer");
        // An Erro of 0 means success, and the text beside it does not change that.
        QTest::newRow("zero with text") << "Document.Query"
                                        << QByteArray("<Empresa><Erro>0</Erro><Erro_Texto>ok</Erro_Texto></Empresa>")
                                        << "" << "" << false;
        // The flag is trimmed and compared without regard to case before it is judged.
        QTest::newRow("false in capitals") << "Document.Query" << QByteArray("<Empresa><Erro> FALSE </Erro></Empresa>")
                                           << "" << "" << false;
        // Error is looked at when Erro is missing, not when it is empty: the empty Erro settles
        // the row as no error and the x is not reported.
        QTest::newRow("empty Erro hides Error") << "Document.Query"
                                                << QByteArray("<Empresa><Erro/><Error>x</Error></Empresa>") << ""
                                                << "" << false;
        // With no message text the trimmed flag itself becomes the raw message. It is a code and
        // not words from the server, so fromServer stays false.
        QTest::newRow("code without text") << "Document.Query"
                                           << QByteArray("<Empresa><Erro> Erro_Stock </Erro></Empresa>")
                                           << "SERVICE_ERROR" << "Erro_Stock" << false;
        // Erro_Texto gives the message, trimmed, and Codigo_Erro takes the place of the general
        // SERVICE_ERROR. Having words of its own makes the error count as the server's.
        QTest::newRow("text and own code")
            << "Document.Query"
            << QByteArray("<Empresa><Erro>1</Erro><Erro_Texto> Sem stock </Erro_Texto><Codigo_Erro>STK</Codigo_Erro>"
                          "</Empresa>")
            << "STK" << "Sem stock" << true;
        // Error stands in for the missing Erro as the flag, and Mensagem supplies the text in
        // preference to the flag's own "falha".
        QTest::newRow("Error with Mensagem") << "Document.Query"
                                             << QByteArray("<Empresa><Error>falha</Error><Mensagem>Texto</Mensagem>"
                                                           "</Empresa>")
                                             << "SERVICE_ERROR" << "Texto" << true;
        // Rows are checked in order: the 0 passes, A ends the call, and B is not reported.
        QTest::newRow("first error row wins")
            << "Document.Query"
            << QByteArray("<Empresa><Erro>0</Erro></Empresa><Empresa><Erro>A</Erro></Empresa>"
                          "<Empresa><Erro>B</Erro></Empresa>")
            << "SERVICE_ERROR" << "A" << false;
        const QByteArray fiscal =
            "<Empresa><Nfe>1</Nfe><Documento>FT 1</Documento><Erro>1</Erro><Error></Error></Empresa>";
        // For a fiscal action a row with Nfe uses Erro as a status, so a 1 with an empty Error is
        // an ordinary row. The next entry sends the same bytes under another action, where that 1
        // is an error.
        QTest::newRow("fiscal status flag") << "Fiscal.Query" << fiscal << "" << "" << false;
        QTest::newRow("status flag outside fiscal mode") << "Document.Query" << fiscal << "SERVICE_ERROR" << "1"
                                                         << false;
        // In such a fiscal row the failure is told by Error being filled. Its text is the raw
        // message, not the "true" in Erro.
        QTest::newRow("fiscal error field")
            << "Fiscal.Query"
            << QByteArray("<Empresa><Nfe>1</Nfe><Documento>FT 1</Documento><Erro>true</Erro><Error>Rejeitada</Error>"
                          "</Empresa>")
            << "SERVICE_ERROR" << "Rejeitada" << false;
        // The exception hangs on the row as well as on the action: without Nfe the ordinary
        // reading of Erro applies again.
        QTest::newRow("fiscal row without Nfe") << "Fiscal.Query"
                                                << QByteArray("<Empresa><Documento>FT 1</Documento><Erro>1</Erro>"
                                                              "</Empresa>")
                                                << "SERVICE_ERROR" << "1" << false;
    }

    void rowErrors()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, rowsXml);
        QFETCH(QString, code);
        QFETCH(QString, raw);
        QFETCH(bool, fromServer);
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(),
                   [rowsXml](const FakeBackend::Request &) { return FakeBackend::soap("<R>" + rowsXml + "</R>"); });
        QuenzorService service(&m_client, backend.url());
        const auto outcome = awaitTask(service.execute(replyRowsSession(), action));
        if (code.isEmpty()) {
            QVERIFY2(outcome.ok(), outcome.what().c_str());
            // A row whose flag means no error must still be delivered, not dropped.
            QVERIFY(!outcome.value->isEmpty());
            return;
        }
        const auto error = outcome.errorAs<QuenzorException>();
        QVERIFY(error);
        QCOMPARE(error->code, code);
        QCOMPARE(error->rawMessage, raw);
        QCOMPARE(error->fromServer, fromServer);
    }

private:
    QNetworkAccessManager m_client; // lives for the whole run, like the application's
};

QTEST_MAIN(TestQuenzorReplyRows)
#include "tst_quenzor_reply_rows.moc"
