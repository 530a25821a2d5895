// Every office and service dialog opens whole on a 1366×768 screen with a task bar at its
// foot: its frame, title bar and buttons inside what the screen leaves. The test program runs
// on an offscreen screen of that size (tests/support/screens/1366x768.json).
#include "controls/confirm_question_dialog.h"
#include "controls/value_list_dialog.h"
#include "office/admin/admin_rows.h"
#include "office/admin/tablet_admin_send_dialog.h"
#include "office/catalogue/panels/catalog_industry_editor.h"
#include "office/catalogue/panels/catalog_language_editor.h"
#include "office/catalogue/panels/catalog_link_editor.h"
#include "office/catalogue/catalog_palette_dialog.h"
#include "office/catalogue/panels/catalog_price_editor.h"
#include "office/documents/document_delete_dialog.h"
#include "office/documents/editor/document_cancel_dialog.h"
#include "office/documents/editor/lines/document_line_dialog.h"
#include "office/finance/account/account_status_dialog.h"
#include "office/finance/debts/debt_class_dialog.h"
#include "platform/data/ordered_json.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/agenda/agenda_editor.h"
#include "repair/board/kanban_column_color_dialog.h"
#include "repair/board/kanban_confirm_dialog.h"
#include "repair/records/kanban_board.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_contract_dialog.h"

#include "fake_backend.h"
#include "sample_office_window.h"

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {
// The screen less a task bar of 40 px at its foot.
const QRect smallScreenRoom(0, 0, 1366, 728);

// Gives the failure message of the fit checks, so a failing row says how far the dialog
// overshoots. frameGeometry() counts the title bar and borders that geometry() leaves out: a frame
// of 400 by 760 in the corner reads "400 × 760 at (0, 0)".
QString smallScreenFrame(const QWidget *dialog)
{
    const QRect frame = dialog->frameGeometry();
    return QStringLiteral("%1 × %2 at (%3, %4)").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y());
}

// An asset that cannot be opened and one that cannot be parsed both give an empty map, with no
// failure here. The caller has to check for that, as serviceFormsOpenInsideTheScreen_data() does
// before it builds its rows.
KivoContracts smallScreenContracts()
{
    QFile file(QStringLiteral(":/assets/kivo-contracts.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return readKivoContracts(file.readAll()).value_or(KivoContracts());
}

// Answers at once with no rows, for the dialogs that take a lookup or read callback. They can then
// be built and shown without a back end.
QCoro::Task<Rows> smallScreenNoRows()
{
    co_return Rows{};
}

// The delete dialog needs an action to run on confirmation. This one does nothing, since the test
// only shows the dialog and never confirms it.
QCoro::Task<void> smallScreenNothing()
{
    co_return;
}

// Fills every field the line dialog names, so that none is laid out empty.
Row smallScreenLine()
{
    Row line;
    for (const QString &field : DocumentLineDialog::fieldNames()) {
        line.insert(field, QStringLiteral("1"));
    }
    // Fourteen characters twelve times over make a description of 168 characters, against one
    // character in the other fields. It shows whether a long text pushes the dialog past the
    // screen's edge.
    line.insert(QStringLiteral("Descricao"), QString(QStringLiteral("Parafuso inox ")).repeated(12));
    return line;
}

// Builds the dialog for one row of opensInsideTheScreen_data(), matched by its exact name. A new
// dialog needs both a branch here and its name in that list: a branch alone is never run, and a
// name alone gets nullptr. The dialog comes back unshown, and the caller deletes it.
QDialog *smallScreenDialog(const QString &name, QWidget *window)
{
    if (name == u"line") {
        DocumentLineDialogArgs args;
        args.line = smallScreenLine();
        return new DocumentLineDialog(std::move(args), window);
    }
    if (name == u"cancel document") {
        return new DocumentCancelDialog(window);
    }
    if (name == u"delete document") {
        return new DocumentDeleteDialog(QStringLiteral("FT 2026/1"), QStringLiteral("PT"),
                                        [] { return smallScreenNothing(); }, window);
    }
    if (name == u"debt class") {
        return new DebtClassDialog(QString(), [](QString) { return smallScreenNoRows(); }, window);
    }
    if (name == u"account status") {
        return new AccountStatusDialog(Row{{QStringLiteral("Documento"), QStringLiteral("FT 2026/1")}},
                                       [](QString, QString) { return smallScreenNoRows(); }, window);
    }
    if (name == u"price") {
        return new CatalogPriceEditor(std::nullopt, Rows{}, window);
    }
    if (name == u"industry") {
        return new CatalogIndustryEditor(std::nullopt, [](QString) { return smallScreenNoRows(); }, window);
    }
    if (name == u"language") {
        return new CatalogLanguageEditor(Rows{}, window);
    }
    if (name == u"link") {
        return new CatalogLinkEditor(CatalogLinkKind::component, std::nullopt, QStringLiteral("REF1"),
                                     [](QString) { return smallScreenNoRows(); }, window);
    }
    if (name == u"palette") {
        return new CatalogPaletteDialog(window);
    }
    if (name == u"tablet send") {
        return new TabletAdminSendDialog(QStringLiteral("Enviar a configuração para o tablet?"),
                                         AdminRows::Language(QStringLiteral("PT")), window);
    }
    if (name == u"value list") {
        QList<JqValueListItem> items;
        // Three hundred entries, "Artigo 0" to "Artigo 299", are far more than 728 px can show at
        // once, so the dialog fits only if its list scrolls.
        for (int i = 0; i < 300; ++i) {
            items.append({QString::number(i), QStringLiteral("Artigo %1").arg(i)});
        }
        return new ValueListDialog(QStringLiteral("Artigo"), items, true, window);
    }
    if (name == u"confirm") {
        const ConfirmQuestion question{QStringLiteral("confirm"), QStringLiteral("Eliminar"),
                                       QStringLiteral("Eliminar o registo?"), QStringLiteral("Eliminar"),
                                       QStringLiteral("confirmDelete")};
        return new ConfirmQuestionDialog(question, window);
    }
    if (name == u"date") {
        // Read once, so that the chosen day and both ends of the range, five years either way,
        // rest on the same date even if midnight passes between the calls.
        const QDate today = QDate::currentDate();
        return new DatePickDialog(today, today.addYears(-5), today.addYears(5), window);
    }
    if (name == u"agenda") {
        AgendaEditorArgs args;
        args.slot = QDateTime(QDate::currentDate(), QTime(15, 0));
        return new AgendaEditor(std::move(args), window);
    }
    if (name == u"column colour") {
        return new KanbanColumnColorDialog(KanbanBoard(OrderedJson::object()), window);
    }
    if (name == u"card question") {
        return new KanbanConfirmDialog(QStringLiteral("Eliminar o cartão?"), window);
    }
    // An unknown name ends here, and the caller's QVERIFY(dialog) turns it into a failed row.
    return nullptr;
}
} // namespace

class TestDialogsOnASmallScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs no test function once initTestCase() has failed, so a run on a screen of another
    // size stops here and reports no fits measured on it.
    void initTestCase()
    {
        // Measured on the screen they must fit, not on the offscreen default.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
        FakeBackend::trustTestCertificateAuthority();
    }

    // The bench outlives the single rows of the service forms, so it is released only here. When
    // no service form was run the pointer is still empty, and the reset does nothing.
    void cleanupTestCase() { m_bench.reset(); }

    void opensInsideTheScreen_data()
    {
        QTest::addColumn<QString>("name");
        // Each name serves twice: as the row's tag, by which one dialog can be run alone, and as
        // the key that smallScreenDialog() looks for.
        for (const char *name : {"line", "cancel document", "delete document", "debt class", "account status", "price",
                                 "industry", "language", "link", "palette", "tablet send", "value list", "confirm",
                                 "date", "agenda", "column colour", "card question"}) {
            QTest::newRow(name) << QString::fromUtf8(name);
        }
    }

    // Opens one dialog over a window that fills the room, lets its layout settle and then compares
    // its whole frame with the room. The parent is shown first because a dialog takes its place
    // from its parent.
    void opensInsideTheScreen()
    {
        QFETCH(QString, name);
        QWidget window;
        window.setGeometry(smallScreenRoom);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QDialog *dialog = smallScreenDialog(name, &window);
        QVERIFY(dialog);
        // The test deletes the dialog itself at the end. With the attribute left on, a close could
        // destroy it earlier and leave that delete a dangling pointer.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Layout changes are posted, not applied at once. Delivering them to all receivers, and
        // then handling the resizes and moves they cause, makes the frame measured below the final
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        // The whole frame must lie inside, edges included: 728 px of height pass at y = 0 and fail
        // at y = 1, where the last row of pixels would be 728 and the room ends at 727.
        QVERIFY2(smallScreenRoom.contains(dialog->frameGeometry()), qPrintable(smallScreenFrame(dialog)));
        dialog->hide();
        delete dialog;
    }

    // The counter-check to the fit tests: 760 px of height would go on the bare screen of 768 but
    // not in the 728 left above the task bar, so the same comparison has to say no. If it said
    // yes, the passes of the other tests would prove nothing.
    void aDialogTallerThanTheRoomIsSeen()
    {
        QWidget window;
        window.setGeometry(smallScreenRoom);
        window.show();
        // Declared after its parent, so it is destroyed first. In the other order the window would
        // try to delete a child that lives on the stack.
        QDialog tall(&window);
        tall.setMinimumSize(400, 760);
        tall.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tall));
        QVERIFY(!smallScreenRoom.contains(tall.frameGeometry()));
    }

    // The service desk's forms, each built from its contract with every field shown.
    void serviceFormsOpenInsideTheScreen_data()
    {
        QTest::addColumn<QString>("operation");
        const KivoContracts contracts = smallScreenContracts();
        // Without this check an asset that could not be read would leave the table without a row,
        // and no form would be measured.
        QVERIFY(!contracts.isEmpty());
        for (auto it = contracts.cbegin(); it != contracts.cend(); ++it) {
            // One row for each contract in the asset, so a form added there is measured with no
            // change here.
            QTest::newRow(qPrintable(it.key())) << it.key();
        }
    }

    // The bench is shared, so each row has to leave it without an open form. That is why the fit
    // is measured first, the form closed next, and the verdict given last.
    void serviceFormsOpenInsideTheScreen()
    {
        QFETCH(QString, operation);
        if (!m_bench) {
            // One sample back end for every form: seeding one is slow.
            m_bench = std::make_unique<SampleOfficeWindow>();
            m_bench->window->setGeometry(smallScreenRoom);
            m_bench->navigator->resetTo(new QWidget);
            m_bench->window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_bench->window.get()));
        }
        SampleOfficeWindow &bench = *m_bench;
        KivoContractDialogArgs args;
        args.service = bench.service.get();
        args.session = bench.session;
        args.operation = operation;
        args.title = operation;
        args.contract = smallScreenContracts().value(operation);
        // The opening is started and not awaited. The test finds the dialog through the window
        // instead, and closes it itself.
        TaskRunner::run(bench.navigator, KivoContractDialog::open(bench.navigator->currentPage(), std::move(args)));
        KivoContractDialog *dialog = nullptr;
        // The search is repeated until the form exists and is visible. The assignment inside the
        // condition keeps the pointer of the last try for the lines below.
        QTRY_VERIFY((dialog = bench.window->findChild<KivoContractDialog *>()) && dialog->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        // Text and result are both taken while the form is still open, because the dialog is gone
        // by the time they are reported.
        const QString where = smallScreenFrame(dialog);
        const bool inside = smallScreenRoom.contains(dialog->frameGeometry());
        dialog->reject();
        // The next row looks for its form by type alone, so one that was still closing could be
        // found and measured in its place.
        QTRY_VERIFY(!bench.window->findChild<KivoContractDialog *>());
        QVERIFY2(inside, qPrintable(where));
    }

private:
    std::unique_ptr<SampleOfficeWindow> m_bench;
};

QTEST_MAIN(TestDialogsOnASmallScreen)
#include "tst_dialogs_on_a_small_screen.moc"
