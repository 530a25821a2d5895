// One amount in four places of the office and the service desk (the documents list, the
// document editor's "Débito", the line dialog's price and the card dialog's budget), with the
// session and the till in other languages: each writes it the office's Portuguese way.
#include "core/texts/office_language.h"
#include "core/texts/pos_locale_controller.h"
#include "office/documents/document_module_rules.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/lines/document_line_dialog.h"
#include "office/documents/editor/document_summary_box.h"
#include "repair/board/card/kanban_card_dialog.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/repairs/kivo_repair_sections.h"

#include "kanban_card_test_base.h"

#include <QLineEdit>
#include <QTest>

namespace {
TableColumn listDebit()
{
    for (const TableColumn &column : DocumentModuleRules::listColumns(false)) {
        if (column.label == u"Débito") {
            return column;
        }
    }
    return TableColumn();
}
} // namespace

class TstAmountsInTheOfficeLanguage : public KanbanCardTestBase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { setUpBackEnd(); }
    void cleanup()
    {
        tearDownBackEnd();
        OfficeLanguage::reset();
        PosLocaleController::followDevice();
    }

    void oneAmountIsWrittenOneWayWhateverTheTillChose_data()
    {
        QTest::addColumn<QString>("session"); // the office's language, as the session names it
        QTest::addColumn<QString>("till");    // chosen at the point of sale
        QTest::addColumn<QString>("mark");    // the office's decimal mark
        QTest::addColumn<QString>("grouped"); // 1234.5 in the lists and totals
        // The office's screens are Portuguese whatever the session's language: so are its amounts.
        QTest::newRow("pt, the till in Irish") << "PT" << "ga-IE" << "," << "1\u00A0234,50";
        QTest::newRow("en, the till in German") << "GB" << "de-DE" << "," << "1\u00A0234,50";
        QTest::newRow("de, the till in English") << "DE" << "en-GB" << "," << "1\u00A0234,50";
        QTest::newRow("ga, the till in Portuguese") << "GA" << "pt-PT" << "," << "1\u00A0234,50";
    }

    void oneAmountIsWrittenOneWayWhateverTheTillChose()
    {
        QFETCH(QString, session);
        QFETCH(QString, till);
        QFETCH(QString, mark);
        QFETCH(QString, grouped);
        OfficeLanguage::useSessionLanguage(session);
        PosLocaleController::useConfiguredCode(till);

        KanbanCardDialog *card = openOn(KanbanCardDialogState::data);
        QVERIFY(card);
        QString budget;
        for (const KanbanField &field : card->state()->fields()) {
            budget = field.id() == u"budget" ? field.value() : budget;
        }
        QVERIFY2(budget.contains(u'.'), qPrintable(budget));
        const QString written = QString(budget).replace(u'.', mark);
        QCOMPARE(card->findChild<QLineEdit *>(QStringLiteral("kanban-field-budget"))->text(), written);

        QCOMPARE(DocumentModuleRules::listCell(Row{{QStringLiteral("Debito"), budget}}, listDebit()), written);

        DocumentFormDialogState document(Row{{QStringLiteral("Valor_Debito"), budget}}, false, {});
        DocumentSummaryBox summary(&document);
        QCOMPARE(summary.shown(QStringLiteral("Sub_Total")), written);

        DocumentLineDialogArgs line;
        line.line = Row{{QStringLiteral("Referencia"), QStringLiteral("PRA001")}, {QStringLiteral("Preco"), budget}};
        DocumentLineDialog lineDialog(line);
        QCOMPARE(lineDialog.lineEdit(QStringLiteral("Preco"))->text(), written);

        // Thousands: the list and the totals group them one way too.
        QCOMPARE(DocumentModuleRules::listCell(Row{{QStringLiteral("Debito"), QStringLiteral("1234.5")}}, listDebit()),
                 grouped);
        document.setField(QStringLiteral("Sub_Total"), QStringLiteral("1234.50"));
        QCOMPARE(summary.shown(QStringLiteral("Sub_Total")), grouped);
    }

    // A repair's lines as its sections list them: amounts and quantities the office's way, the
    // texts as they came.
    void repairCellsWriteNumbersTheOfficeWay_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a price") << "PT" << "Preco" << "14.50" << "14,50";
        QTest::newRow("a price without decimals") << "PT" << "Preco" << "10" << "10,00";
        QTest::newRow("a price in the thousands") << "PT" << "Preco" << "1234.5" << "1\u00A0234,50";
        QTest::newRow("a budget") << "PT" << "Orcamento" << "9.9" << "9,90";
        QTest::newRow("a quantity") << "PT" << "Quantidade" << "2.000" << "2";
        QTest::newRow("a discount rate") << "PT" << "Desconto" << "12.50" << "12,5";
        QTest::newRow("a price, the session in English") << "GB" << "Preco" << "14.50" << "14,50";
        QTest::newRow("a description that reads as a number") << "PT" << "Descricao_Linha" << "14.50" << "14.50";
        QTest::newRow("a price that is no number") << "PT" << "Preco" << "a combinar" << "a combinar";
    }

    void repairCellsWriteNumbersTheOfficeWay()
    {
        QFETCH(QString, session);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        OfficeLanguage::useSessionLanguage(session);
        QCOMPARE(KivoRepairSections::valueText(key, value), shown);
    }
};

QTEST_MAIN(TstAmountsInTheOfficeLanguage)
#include "tst_amounts_in_the_office_language.moc"
