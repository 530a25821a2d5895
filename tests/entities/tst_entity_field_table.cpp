// Every field of the office customer editor that takes a number, a percentage, an e-mail
// address, a tax id or a text of limited length, with each kind of wrong value: typed into the
// real editor it is refused beside its field and nothing is sent; posted straight to the sample
// back end it is refused with the reason in words and nothing is stored.
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "entities/office/entity_form_dialog.h"
#include "platform/ui/field_sentence.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "sample_backend.h"
#include "typed_value.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {
const QString entityTableCode = QStringLiteral("C0001");

QCoro::Task<void> entityTableSave(QuenzorService *client, QuenzorSession session, Row values)
{
    co_await client->saveEntity(std::move(session), std::move(values), false);
}
} // namespace

class TestEntityFieldTable : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DocumentEditorFixture> m_fx;

    // Everything a write could have stored for the company's customers.
    QString stored() const
    {
        QSqlQuery query(m_fx->sample->database());
        const bool read = query.exec(QStringLiteral(
            "SELECT COUNT(*) || '/' || TOTAL(LENGTH(record)) || '/' || COALESCE((SELECT record FROM entities WHERE "
            "company = 'x' AND code = 'C0001'), '') FROM entities WHERE company = 'x'"));
        return read && query.next() ? query.value(0).toString() : QStringLiteral("unread");
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { m_fx = std::make_unique<DocumentEditorFixture>(); }
    void cleanup() { m_fx.reset(); }

    void aWrongValueIsRefusedAtItsFieldAndByTheBackEnd_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sentence"); // beside the field
        QTest::addColumn<QString>("reason");   // a part of the back end's refusal
        const QString notANumber = QStringLiteral("Escreva um número, por exemplo 12,50.");
        const QString percent = QStringLiteral("A percentagem vai de 0 a 100.");
        const QString twoDecimals = QStringLiteral("Use no máximo 2 casas decimais.");
        const QString isNoNumber = QStringLiteral("não é um número");
        QTest::newRow("discount three decimals") << "Desconto1" << "12,500" << twoDecimals << twoDecimals;
        QTest::newRow("discount exponent") << "Desconto1" << "1e3" << notANumber << isNoNumber;
        QTest::newRow("discount nan") << "Desconto1" << "nan" << notANumber << isNoNumber;
        QTest::newRow("discount inf") << "Desconto2" << "inf" << notANumber << isNoNumber;
        QTest::newRow("discount a sign alone") << "Desconto2" << "+" << notANumber << isNoNumber;
        QTest::newRow("discount a comma alone") << "Desconto2" << "," << notANumber << isNoNumber;
        QTest::newRow("discount 150") << "Desconto1" << "150" << percent << "vai de 0 a 100";
        QTest::newRow("discount negative") << "Desconto1" << "-5" << percent << "vai de 0 a 100";
        QTest::newRow("credit limit three decimals") << "Limite_Credito" << "10,005" << twoDecimals << twoDecimals;
        QTest::newRow("credit limit negative") << "Limite_Credito" << "-5" << "O valor não pode ser negativo."
                                               << "não pode ser negativo";
        QTest::newRow("credit limit eleven whole digits")
            << "Limite_Credito" << "12345678901" << "O valor não pode ser superior a 9999999999,99."
            << "superior a 9999999999.99";
        QTest::newRow("e-mail not an address")
            << "E_Mail" << "nao-e-email" << "Escreva um endereço de e-mail como nome@dominio.pt."
            << "Escreva um endereço de e-mail como nome@dominio.pt.";
        QTest::newRow("tax id check digit") << "Contribuinte" << "123456780"
                                            << "Número de contribuinte inválido: o dígito de controlo não confere."
                                            << "dígito de controlo";
        QTest::newRow("name one over") << "Nome" << QString(101, u'n') << "Escreva no máximo 100 caracteres (tem 101)."
                                       << "Escreva no máximo 100 caracteres (tem 101).";
        QTest::newRow("notes one over") << "Observacoes" << QString(2001, u'o')
                                        << "Escreva no máximo 2000 caracteres (tem 2001)."
                                        << "Escreva no máximo 2000 caracteres (tem 2001).";
    }

    void aWrongValueIsRefusedAtItsFieldAndByTheBackEnd()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, sentence);
        QFETCH(QString, reason);
        const QString before = stored();
        const auto read = awaitTask(m_fx->service.query(m_fx->session, QStringLiteral("Entity.Read"), entityTableCode));
        QVERIFY(read.ok() && !read.value->isEmpty());
        const Row row = read.value->constFirst();

        WorkspaceEditorCallbacks callbacks = m_fx->callbacks();
        QuenzorService *client = &m_fx->service;
        const QuenzorSession session = m_fx->session;
        callbacks.save = [client, session](Row values) { return entityTableSave(client, session, std::move(values)); };
        m_fx->backend.clearRequests();
        EntityFormDialog dialog(row, false, callbacks);
        dialog.resize(1280, 900);
        dialog.show();
        QTRY_VERIFY(!dialog.lookupsLoading());
        auto *editor = dialog.findChild<QWidget *>(QStringLiteral("entityField-") + field);
        QVERIFY2(editor, qPrintable(field));
        QTRY_VERIFY(editor->isVisible());
        typeValue(editor, value);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("entityFormSave")), Qt::LeftButton);

        QCOMPARE(FieldSentence::of(editor), sentence);
        QVERIFY(FieldSentence::label(editor)->isVisible());
        QCOMPARE(FieldSentence::label(editor)->parentWidget(), editor->parentWidget()); // beside its own field
        QTest::qWait(20);
        QCOMPARE(m_fx->backend.requestsFor(QStringLiteral("Entity.Update")).size(), 0);
        QCOMPARE(stored(), before);

        Row values = row;
        values.insert(field, value);
        const auto posted = awaitTask(m_fx->service.saveEntity(m_fx->session, values, false));
        QVERIFY2(!posted.ok(), qPrintable(field + u' ' + value));
        const std::optional<QuenzorException> refusal = posted.errorAs<QuenzorException>();
        QVERIFY2(refusal, posted.what().c_str());
        QVERIFY2(refusal->message().contains(reason), qPrintable(refusal->message()));
        QCOMPARE(stored(), before);
    }
};

QTEST_MAIN(TestEntityFieldTable)
#include "tst_entity_field_table.moc"
