// The editor's frame as a user sees it: the company header block and the totals box.
#include "office/documents/editor/document_company_header.h"
#include "office/documents/editor/document_form_dialog.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_header_text.h"
#include "office/documents/editor/document_header_view.h"
#include "office/documents/editor/document_summary_box.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/dialog_room.h"

#include "document_editor_fixture.h"
#include "office_backend_fixture.h"
#include "widget_fit.h"

#include <QLabel>
#include <QTest>

#include <memory>

namespace {
// Literals here carry accents and the "·" and "—" signs as UTF-8, so they are decoded with
// fromUtf8; reading them as Latin-1 would garble "Cabeçalho" and the comparison would fail.
QString n(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

// Each test builds its own dialog on the fixture's callbacks and reads labels or state from it.
// The lookups arrive asynchronously, so tests wait for lookups().loaded() before checking what
// depends on them.
class TestDocumentFormDialog : public QObject
{
    Q_OBJECT

private:
    // Made anew by init() for each test and data row. The dialogs are locals of the test
    // functions, so they are destroyed before cleanup() drops the backend they talk to.
    std::unique_ptr<DocumentEditorFixture> m_fx;

    // Call this before building the dialog whose header it should answer. The handler runs later,
    // from the event loop, so it captures its own copy of the rows and not the reference.
    void answerHeader(const Rows &rows)
    {
        m_fx->backend.on(n("JQ"), n("Company.Header"),
                         [rows](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply(rows); });
    }

    // Finds a descendant at any depth by both type and object name, and gives null when there is
    // none. The tests use that null to prove a widget is absent, so the object names set by the
    // header must stay in step with these strings.
    template <typename T>
    static T *child(QWidget *parent, const char *name)
    {
        return parent->findChild<T *>(QLatin1String(name));
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { m_fx = std::make_unique<DocumentEditorFixture>(); }
    void cleanup() { m_fx.reset(); }

    // A header that has not been received and one holding just white space both come out as an
    // empty string, so callers cannot tell them apart from this result alone.
    void plainHeaderText_data()
    {
        QTest::addColumn<std::optional<QString>>("header");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not received") << std::optional<QString>() << QString();
        QTest::newRow("blank") << std::optional<QString>(n(" \n ")) << QString();
        // Upper-case tags count like lower-case ones and &amp; is decoded. The boundary between
        // the paragraphs leaves one space before the line break, which the expected text keeps;
        // the <BR /> leaves none.
        QTest::newRow("two paragraphs") << std::optional<QString>(n("<p><b>Sabores &amp; Cia</b></p>\n<P>Rua 1<BR />Lisboa</P>"))
                                        << n("Sabores & Cia \nRua 1\nLisboa");
        // Non-breaking spaces, tabs and blanks shrink to one space between words, inline tags
        // vanish without leaving a gap, and the two spaces after <br> are dropped, so the second
        // line is "D" and not "  D".
        QTest::newRow("spaces and tags") << std::optional<QString>(n("<div>A&nbsp;&nbsp;<i>B</i>\t C</div><br>  D"))
                                         << n("A B C\nD");
        QTest::newRow("rows of a table") << std::optional<QString>(n("<table><tr><td>X</td></tr><tr><td>Y</td></tr></table>"))
                                         << n("X \nY");
        // Line breaks already in the text are kept, and the spaces around each line are trimmed.
        QTest::newRow("plain text") << std::optional<QString>(n("  Empresa\n   Morada  ")) << n("Empresa\nMorada");
        // A "<" with no closing ">" is ordinary text; treating it as the start of a tag would
        // swallow the rest of the line.
        QTest::newRow("unclosed tag stays") << std::optional<QString>(n("A < B")) << n("A < B");
    }
    void plainHeaderText()
    {
        QFETCH(std::optional<QString>, header);
        QFETCH(QString, expected);
        QCOMPARE(DocumentForm::plainHeaderText(header), expected);
    }

    void companyHeaderShowsFirstLineCentredAndTheRestBelow()
    {
        // The hold has to be set before the dialog exists, or the header request could be answered
        // before the spinner is looked at.
        m_fx->hold(n("Company.Header"));
        DocumentFormDialog dialog(Row{{n("Tipo"), n("FT")}}, true, m_fx->callbacks());
        dialog.resize(1000, 700);
        dialog.show();
        // Until the lists arrive: a small spinner in the header's place.
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        BusySpinner *spinner = child<BusySpinner>(dialog.companyHeader(), "companyHeaderSpinner");
        QVERIFY(spinner && spinner->isVisible());
        QVERIFY(!child<QLabel>(dialog.companyHeader(), "companyHeaderTitle"));

        m_fx->stopHolding();
        // The released row is split at its first line: the first paragraph becomes the title with
        // &amp; decoded, and the second becomes the body, where <br/> turns into the single line
        // break expected below.
        m_fx->release({{{n("Cabecalho"), n("<p>Sabores &amp; Cia, Lda.</p><p>Rua das Flores 12<br/>NIF 509999990</p>")}}});
        QTRY_VERIFY(dialog.state()->lookups().loaded());
        QLabel *title = child<QLabel>(dialog.companyHeader(), "companyHeaderTitle");
        QLabel *body = child<QLabel>(dialog.companyHeader(), "companyHeaderBody");
        QVERIFY(title && body);
        QCOMPARE(title->text(), n("Sabores & Cia, Lda."));
        QVERIFY(title->font().bold());
        QVERIFY(title->alignment() & Qt::AlignHCenter);
        QCOMPARE(body->text(), n("Rua das Flores 12\nNIF 509999990"));
        QVERIFY(body->alignment() & Qt::AlignLeft);
        // findChild also finds hidden widgets, so this passes only if the spinner has been
        // removed, not merely hidden.
        QVERIFY(!child<BusySpinner>(dialog.companyHeader(), "companyHeaderSpinner"));
    }

    // Three replies that arrive but carry no usable header: no row, a row without Cabecalho, and a
    // Cabecalho that is not empty as a string but has nothing left once its tags are taken out.
    void companyHeaderReceivedEmpty_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::newRow("no row") << Rows{};
        QTest::newRow("no header field") << Rows{{{n("Outro"), n("x")}}};
        QTest::newRow("only tags") << Rows{{{n("Cabecalho"), n("<p> </p><br/>")}}};
    }
    void companyHeaderReceivedEmpty()
    {
        QFETCH(Rows, rows);
        answerHeader(rows);
        DocumentFormDialog dialog(Row{}, true, m_fx->callbacks());
        QTRY_VERIFY(dialog.state()->lookups().loaded());
        QLabel *missing = child<QLabel>(dialog.companyHeader(), "companyHeaderMissing");
        QVERIFY(missing);
        QCOMPARE(missing->text(), n("Cabeçalho da empresa não recebido."));
        QVERIFY(!child<BusySpinner>(dialog.companyHeader(), "companyHeaderSpinner"));
    }

    void sampleCompanyHeaderReadsAsPlainLines()
    {
        // No answerHeader() call here, so the fixture's own sample reply fills the header.
        DocumentFormDialog dialog(Row{}, true, m_fx->callbacks());
        QTRY_VERIFY(dialog.state()->lookups().loaded());
        QCOMPARE(child<QLabel>(dialog.companyHeader(), "companyHeaderTitle")->text(), n("Restaurante Demonstração, Lda."));
        QCOMPARE(child<QLabel>(dialog.companyHeader(), "companyHeaderBody")->text(),
                 n("Rua das Flores 12, 1200-192 Lisboa\nNIF 509999990\nTel. 213000111"));
    }

    // The party a document is made with is named as the workspace it was opened in names it,
    // on the new-document form and on an open document's header.
    void thePartyIsACustomerOrASupplier_data()
    {
        QTest::addColumn<bool>("supplierSide");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("named");
        QTest::newRow("new sale") << false << true << n("Cliente");
        QTest::newRow("new purchase") << true << true << n("Fornecedor");
        QTest::newRow("open sale") << false << false << n("Cliente");
        QTest::newRow("open purchase") << true << false << n("Fornecedor");
    }
    void thePartyIsACustomerOrASupplier()
    {
        QFETCH(bool, supplierSide);
        QFETCH(bool, isNew);
        QFETCH(QString, named);
        WorkspaceEditorCallbacks callbacks = m_fx->callbacks();
        callbacks.supplierSide = supplierSide;
        // Both sides open the same invoice, so between the sale and purchase rows only
        // callbacks.supplierSide differs and the wording can come from nothing else in the data.
        const Row row = isNew ? Row{} : m_fx->openedRow(m_fx->openInvoice());
        DocumentFormDialog dialog(row, isNew, callbacks);
        QTRY_VERIFY(dialog.state()->lookups().loaded());
        QStringList texts;
        // Gathers the text of every label in the dialog, hidden ones too. contains() compares
        // whole strings, so a label must read exactly "Cliente" or "Fornecedor" to count, and the
        // other word must label nothing.
        for (const QLabel *label : dialog.findChildren<QLabel *>()) {
            texts << label->text();
        }
        const QString other = named == u"Cliente" ? n("Fornecedor") : n("Cliente");
        QVERIFY2(texts.contains(named) && !texts.contains(other), qPrintable(texts.join(u'|')));
    }

    // Inside the smallest window the header shows every choice whole: the series with its
    // description ("E · Série do escritório"), not cut short.
    void theHeaderShowsItsChoicesWholeInTheSmallestWindow()
    {
        DocumentFormDialog dialog(m_fx->openedRow(m_fx->openInvoice()), false, m_fx->callbacks());
        // The workspace's rail and margins take about 120 px of the window's width.
        dialog.resize(DialogRoom::smallestWindow.width() - 120, DialogRoom::smallestWindow.height() - 80);
        dialog.show();
        QTRY_VERIFY(dialog.state()->lookups().loaded());
        auto *header = dialog.findChild<DocumentHeaderView *>();
        QVERIFY(header);
        // The layout settles over several passes of the event loop, so the cut widgets are
        // measured again on each try until none is left.
        QTRY_VERIFY2(cutWidgets(header).isEmpty(), qPrintable(cutWidgets(header).join(QStringLiteral("; "))));
    }

    void totalsBoxShowsTheFourFields()
    {
        DocumentFormDialog dialog(m_fx->openedRow(m_fx->openInvoice()), false, m_fx->callbacks());
        DocumentSummaryBox *box = dialog.summaryBox();
        // Read straight after construction with no wait, so the box must be filled from the opened
        // row without depending on the lookups. The sample adds up: 32,00 + 4,54 = 36,54.
        QCOMPARE(box->shown(n("Total")), n("36,54"));
        QCOMPARE(box->shown(n("Sub_Total")), n("32,00"));
        QCOMPARE(box->shown(n("Credito_Total")), n("0,00"));
        QCOMPARE(box->shown(n("IVA_Total")), n("4,54"));
        QVERIFY(dialog.actionBarSlot()->isVisibleTo(&dialog));

        // Every change of a total shows, whoever makes it; with its sign, thousands grouped.
        dialog.state()->setField(n("Total"), n("-1234.5"));
        // The box groups thousands with a non-breaking space so the amount cannot wrap, and pads
        // to two decimals. Duplicata_Valor follows Total but is stored without grouping: "-1234.5"
        // gives "-1234,50" there.
        QCOMPARE(box->shown(n("Total")), n("-1\u00A0234,50"));
        QCOMPARE(dialog.state()->field(n("Duplicata_Valor")), n("-1234,50"));
        // Text that is not a number shows as a dash, so it cannot be mistaken for a zero or for
        // the earlier amount.
        dialog.state()->setField(n("IVA_Total"), n("abc"));
        QCOMPARE(box->shown(n("IVA_Total")), n("—"));
        QTRY_VERIFY(dialog.state()->lookups().loaded());
    }

    void frameIsOneCardAtMost1240Wide()
    {
        DocumentFormDialog dialog(Row{}, true, m_fx->callbacks());
        // Wider than the 1240 limit, so a card that simply filled the dialog would fail the check
        // below.
        dialog.resize(1600, 900);
        dialog.show();
        QWidget *card = child<QWidget>(&dialog, "documentFormCard");
        QVERIFY(card);
        QTRY_VERIFY(card->width() > 0);
        QVERIFY(card->width() <= DocumentFormDialog::maximumWidth);
        // A new document has no visible action bar, unlike the opened invoice in the totals test.
        QVERIFY(!dialog.actionBarSlot()->isVisibleTo(&dialog));
        QTRY_VERIFY(dialog.state()->lookups().loaded());
    }
};

// Supplies main() with an application object, which widgets need. The moc file is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestDocumentFormDialog)
#include "tst_document_form_dialog.moc"
