// Every field of the service desk's forms that takes a number, a date, an e-mail address or a
// text of limited length, with each kind of wrong value: typed into the real form it is refused
// beside its field and nothing is sent; posted straight to the sample back end it is refused
// with the reason in words and nothing is stored.
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_contract_dialog.h"

#include "await_task.h"
#include "fake_backend.h"
#include "sample_office_window.h"
#include "typed_value.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {
// The contracts come from the bundled JSON, so the forms are built from the same descriptions the
// program carries. A resource that can't be opened and a parse that yields nothing both end as an
// empty set, without a message here.
KivoContracts formTableContracts()
{
    QFile file(QStringLiteral(":/assets/kivo-contracts.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return readKivoContracts(file.readAll()).value_or(KivoContracts());
}

// Valid values of each form's required fields, so the wrong one is the only thing refused.
Row formTableBase(const QString &operation)
{
    // Shared by the line and e-mail forms; a change works on repair 1010 instead. The number goes
    // in under both Reparacao and KIVO.
    const QString repair = QStringLiteral("1003");
    if (operation == u"Create") {
        return {{QStringLiteral("Entidade"), QStringLiteral("C0002")},
                {QStringLiteral("Descricao"), QStringLiteral("Portátil")},
                {QStringLiteral("CondicoesAceites"), QStringLiteral("true")}};
    }
    if (operation == u"Update") {
        return {{QStringLiteral("Reparacao"), QStringLiteral("1010")}, {QStringLiteral("KIVO"), QStringLiteral("1010")},
                {QStringLiteral("Entidade"), QStringLiteral("C0006")},
                {QStringLiteral("Descricao"), QStringLiteral("Portátil")},
                {QStringLiteral("Estado"), QStringLiteral("DIA")}};
    }
    if (operation == u"Line.Create") {
        return {{QStringLiteral("Reparacao"), repair}, {QStringLiteral("KIVO"), repair},
                {QStringLiteral("Artigo"), QStringLiteral("PECA-X")},
                {QStringLiteral("Descricao_Linha"), QStringLiteral("Peça")},
                {QStringLiteral("Quantidade"), QStringLiteral("1")}};
    }
    // Whatever operation was not matched above gets the e-mail values, so a new operation in the
    // table needs its own branch before this return.
    return {{QStringLiteral("Reparacao"), repair}, {QStringLiteral("KIVO"), repair},
            {QStringLiteral("Email"), QStringLiteral("ana@example.pt")},
            {QStringLiteral("Assunto"), QStringLiteral("Pronta")},
            {QStringLiteral("Texto"), QStringLiteral("A reparação está pronta.")}};
}

// Built afresh for each table row. It adds to the sample office a way to open one form and two
// measures, sent() and stored(), that show whether a refused value got through.
struct FormTableDesk : SampleOfficeWindow
{
    FormTableDesk()
    {
        // The dialog opens over an empty page. The window has to be shown, because isVisible() on
        // a message is true only when its ancestors are visible too.
        navigator->resetTo(new QWidget);
        window->show();
    }

    // Opens the form for one operation, filled with formTableBase(). The dialog is looked up by
    // object name as soon as run() returns, without waiting here, and the result is null if none
    // was created.
    KivoContractDialog *open(const QString &operation)
    {
        KivoContractDialogArgs args;
        args.service = service.get();
        args.session = session;
        args.operation = operation;
        args.title = operation;
        args.contract = formTableContracts().value(operation);
        args.values = formTableBase(operation);
        args.hidden = {QStringLiteral("Reparacao"), QStringLiteral("KIVO")};
        // The lambda captures nothing and takes its arguments by value: parameters live in the
        // coroutine's own frame, while captures would die with the temporary lambda once this
        // statement ends and the dialog is still open.
        TaskRunner::run(navigator, [](QWidget *context, KivoContractDialogArgs a) -> QCoro::Task<void> {
            co_await KivoContractDialog::open(context, std::move(a));
        }(navigator->currentPage(), std::move(args)));
        return window->findChild<KivoContractDialog *>(QStringLiteral("kivoContractDialog"));
    }

    // Counts only KIVO requests whose Operation matches, so other requests the open form makes
    // don't disturb the result.
    int sent(const QString &operation) const
    {
        int count = 0;
        for (const FakeBackend::Request &request : backend.requestsFor(QStringLiteral("KIVO"))) {
            count += request.field(QStringLiteral("Operation")) == operation ? 1 : 0;
        }
        return count;
    }

    // Everything the service desk's writes could have stored.
    QString stored()
    {
        QSqlQuery query(backend.useSampleBackend().database());
        // Builds a fingerprint of row counts and text lengths, to be compared before and after.
        // Two repairs with records of 10 and 15 characters, 50 characters in the listed columns
        // and no lines give "2/25.0/50.0 : 0/0.0". TOTAL gives 0.0 for an empty table where SUM
        // would give NULL and blank the whole string.
        const bool read = query.exec(QStringLiteral(
            "SELECT (SELECT COUNT(*) || '/' || TOTAL(LENGTH(record)) || '/' || TOTAL(LENGTH(brand || model || serial "
            "|| state || started_at || due_on)) FROM kivo_repairs) || ' : ' || (SELECT COUNT(*) || '/' || "
            "TOTAL(LENGTH(fields)) FROM kivo_repair_lines)"));
        return read && query.next() ? query.value(0).toString() : QStringLiteral("unread");
    }
};

} // namespace

class TstServiceFormFieldTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, before the first row and so before any desk is built.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // Qt Test pairs this table with the test of the same name without "_data". Each row spoils one
    // field of an otherwise valid form. The column names must match the QFETCH names, and sentence
    // is compared whole while reason need only occur in the refusal.
    void aWrongValueIsRefusedAtItsFieldAndByTheBackEnd_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sentence"); // beside the field
        QTest::addColumn<QString>("reason");   // a part of the back end's refusal
        const QString notANumber = QStringLiteral("Escreva um número, por exemplo 12,50.");
        const QString twoDecimals = QStringLiteral("Use no máximo 2 casas decimais.");
        const QString noDay = QStringLiteral("Esta data não existe.");
        const QString dayForm = QStringLiteral("Escreva a data como aaaa-mm-dd.");
        const QString negative = QStringLiteral("O valor não pode ser negativo.");
        const QString isNoNumber = QStringLiteral("não é um número");
        const QString isNoDay = QStringLiteral("não é uma data que exista");
        const QString create = QStringLiteral("Create");
        const QString line = QStringLiteral("Line.Create");

        // Digits are counted as written: 12,500 equals 12,5 but has three decimals, so it is
        // refused.
        QTest::newRow("budget three decimals") << create << "Orcamento" << "12,500" << twoDecimals
                                               << "2 casas decimais";
        QTest::newRow("budget exponent") << create << "Orcamento" << "1e3" << notANumber << isNoNumber;
        QTest::newRow("budget nan") << create << "Orcamento" << "nan" << notANumber << isNoNumber;
        QTest::newRow("budget inf") << create << "Orcamento" << "inf" << notANumber << isNoNumber;
        QTest::newRow("budget a sign alone") << create << "Orcamento" << "+" << notANumber << isNoNumber;
        QTest::newRow("budget a comma alone") << create << "Orcamento" << "," << notANumber << isNoNumber;
        // The largest amount has ten whole digits; 12345678901 has eleven.
        QTest::newRow("budget eleven whole digits")
            << create << "Orcamento" << "12345678901" << "O valor não pode ser superior a 9999999999,99."
            << "superior a 9999999999,99";
        QTest::newRow("budget negative") << create << "Orcamento" << "-5" << negative << "não pode ser negativo";
        QTest::newRow("accessories in halves")
            << create << "Acessorios" << "2,5" << "Escreva um número inteiro." << "Escreva um número inteiro.";
        // The shape is right but there is no month 13, so the form says the day doesn't exist
        // rather than asking for the date format.
        QTest::newRow("entry month 13") << create << "Data_Inicio" << "2026-13-45" << noDay << isNoDay;
        QTest::newRow("delivery 30 February") << create << "Data_Fim" << "2026-02-30" << noDay << isNoDay;
        // The first ten characters are a real date, so this row catches a parser that ignores what
        // follows. The form objects to the format, while the back end gives the same reason as for
        // an impossible day.
        QTest::newRow("delivery with words after it")
            << create << "Data_Fim" << "2026-12-24 lixo" << dayForm << isNoDay;
        // One character past the limit of 250; the sentence also reports the length found, 251.
        QTest::newRow("brand one over") << create << "Marca" << QString(251, u'm')
                                        << "Escreva no máximo 250 caracteres (tem 251)." << "250 caracteres";
        QTest::newRow("notes one over") << create << "Observacoes" << QString(2001, u'o')
                                        << "Escreva no máximo 2000 caracteres (tem 2001)." << "2000 caracteres";

        // Changing a repair uses a contract of its own, so some of the same wrong values are tried
        // there again.
        QTest::newRow("change: budget nan") << "Update" << "Orcamento" << "nan" << notANumber << isNoNumber;
        QTest::newRow("change: delivery with words after it")
            << "Update" << "Data_Fim" << "2026-12-24 lixo" << dayForm << isNoDay;
        QTest::newRow("change: model one over") << "Update" << "Modelo" << QString(251, u'x')
                                                << "Escreva no máximo 250 caracteres (tem 251)." << "250 caracteres";

        // Quantities may have four decimals where amounts have two; 1,23456 has five.
        QTest::newRow("line quantity five decimals")
            << line << "Quantidade" << "1,23456" << "Use no máximo 4 casas decimais." << "4 casas decimais";
        // Zero is refused here although it isn't negative: a quantity must be above zero.
        QTest::newRow("line quantity zero") << line << "Quantidade" << "0" << "A quantidade tem de ser maior que zero."
                                            << "A quantidade tem de ser maior que zero.";
        QTest::newRow("line price inf") << line << "Preco" << "inf" << notANumber << isNoNumber;
        QTest::newRow("line price negative") << line << "Preco" << "-1" << negative << "não pode ser negativo";
        QTest::newRow("line price three decimals") << line << "Preco" << "8,999" << twoDecimals << "2 casas decimais";
        // The form and the back end word the range differently, which is why a row carries both
        // texts.
        QTest::newRow("line discount 150") << line << "Desconto" << "150" << "A percentagem vai de 0 a 100."
                                           << "entre 0 e 100";
        QTest::newRow("line discount nan") << line << "Desconto" << "nan" << notANumber << isNoNumber;
        QTest::newRow("line description one over")
            << line << "Descricao_Linha" << QString(251, u'd') << "Escreva no máximo 250 caracteres (tem 251)."
            << "250 caracteres";

        QTest::newRow("e-mail not an address")
            << "Email.Send" << "Email" << "nao-e-email" << "Escreva um endereço de e-mail como nome@dominio.pt."
            << "não é um endereço de email";
        QTest::newRow("e-mail text one over") << "Email.Send" << "Texto" << QString(2001, u't')
                                              << "Escreva no máximo 2000 caracteres (tem 2001)." << "2000 caracteres";
    }

    void aWrongValueIsRefusedAtItsFieldAndByTheBackEnd()
    {
        QFETCH(QString, operation);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, sentence);
        QFETCH(QString, reason);
        FormTableDesk desk;
        // Taken before the form opens, as the baseline for both halves of the test.
        const QString before = desk.stored();

        KivoContractDialog *dialog = desk.open(operation);
        QVERIFY(dialog);
        // Wait until the customer and state choices have a selection. Saving earlier could add a
        // refusal for an empty required field to the one under test. Other choice boxes are not
        // waited for, since they may rightly have nothing selected.
        for (QComboBox *choice : dialog->findChildren<QComboBox *>()) {
            if (choice->objectName() == u"kivoField_Entidade" || choice->objectName() == u"kivoField_Estado") {
                QTRY_VERIFY(choice->currentIndex() >= 0);
            }
        }
        // Editors and messages are found by a prefix plus the field's name. The editor's widget
        // class varies by field, so typeValue() receives a plain QWidget.
        auto *editor = dialog->findChild<QWidget *>(QStringLiteral("kivoField_") + field);
        QVERIFY2(editor, qPrintable(field));
        typeValue(editor, value);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);

        auto *message = dialog->findChild<QLabel *>(QStringLiteral("kivoMessage_") + field);
        // Checked straight after the click without waiting, so the form must refuse on the spot,
        // before any reply could arrive.
        QCOMPARE(message->text(), sentence);
        QVERIFY(message->isVisible());
        QCOMPARE(message->parentWidget(), editor->parentWidget()); // beside its own field
        // No other field may complain, which also proves that the base values are valid.
        for (QLabel *other : dialog->findChildren<QLabel *>()) {
            if (other != message && other->objectName().startsWith(QLatin1String("kivoMessage_"))) {
                QVERIFY2(!other->isVisible(), qPrintable(other->objectName() + u' ' + other->text()));
            }
        }
        QVERIFY(!dialog->isSaving());
        // This must come before the direct post below, which sends the same operation itself.
        QCOMPARE(desk.sent(operation), 0);
        QCOMPARE(desk.stored(), before);

        // The wrong value replaces the valid one, as when Quantidade goes from 1 to 0, or joins
        // the row when the base lacks the field, as with Orcamento.
        Row fields = formTableBase(operation);
        fields.insert(field, value);
        // Posting through the service goes round the dialog's checks, so the refusal has to come
        // from the back end.
        const auto posted = awaitTask(desk.service->kivo(desk.session, operation, fields));
        QVERIFY2(!posted.ok(), qPrintable(field + u' ' + value));
        // Failing is not enough: the error must be a QuenzorException whose message holds the
        // expected reason, so an unrelated failure doesn't pass for a refusal.
        const std::optional<QuenzorException> refusal = posted.errorAs<QuenzorException>();
        QVERIFY2(refusal, posted.what().c_str());
        QVERIFY2(refusal->message().contains(reason), qPrintable(refusal->message()));
        QCOMPARE(desk.stored(), before);
    }
};

// QTEST_MAIN supplies the QApplication that widgets need. The .moc include is required because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstServiceFormFieldTable)
#include "tst_service_form_field_table.moc"
