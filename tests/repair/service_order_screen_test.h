/*
 * Opens the service-order sheet on a bench and gives its tests short ways to type, click and read
 * results. The bench owns the sheet, and the tests work on the plain pointer that open() returns.
 * A test that needs another print dialog puts one of the two variants here into the bench's
 * plug-ins, installs them again and then opens the sheet. One of them looks at the sheet at the
 * moment it is handed the PDF, the other fails with a plug-in error. The bodies of the test
 * class's slots stand in two source files that share these declarations.
 */
#pragma once

// The service-order sheet against the sample back end in-process: the test class, the sheet on
// its bench and the print dialogs it is handed, shared by its sections.
#include "outbox_test_support.h"
#include "core/client/quenzor_service.h"
#include "platform/plugins/plugin.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/unsaved_edits_guard.h"
#include "repair/order/service_order_html.h"
#include "repair/order/service_order_pattern.h"
#include "repair/order/service_order_screen.h"
#include "repair/order/service_order_sheet.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "office_backend_fixture.h"
#include "pdftotext_reader.h"
#include "sample_sign_in.h"
#include "service_order_bench.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace ServiceOrderScreenTest {
// Adds the sheet itself to the signed-in bench. Calling open() again replaces the sheet, so a
// pointer kept from an earlier call is no longer valid.
struct OrderBench : ServiceOrderBench
{
    ServiceOrderScreen *open(const QString &repair)
    {
        // The callback captures this bench, so the bench must stay where it is while the sheet
        // lives.
        screen = std::make_unique<ServiceOrderScreen>(service.get(), session, repair, false, [this] { ++backs; });
        screen->resize(1000, 900);
        screen->show();
        return screen.get();
    }

    // An unknown field name gives a null pointer, which the calling test would then dereference,
    // so the name must match the sheet's key exactly.
    QLineEdit *edit(const QString &field) const { return screen->sheet()->edits.value(field); }
    void click(const char *name) const
    {
        // Finds only a QPushButton by its object name. The calendar buttons are QToolButtons and
        // have to be clicked through the sheet's map instead.
        QTest::mouseClick(screen->findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    // Raised each time the sheet calls the callback given to it in open().
    int backs = 0;
};

// Notes which controls of the sheet are still shown when the PDF reaches the dialog.
class OrderWatchingPrinting : public FakePrinting
{
public:
    // Set by the test after the sheet is open. A QPointer turns null when the sheet is destroyed,
    // and the check is then skipped.
    QPointer<ServiceOrderScreen> screen;
    // Object names of the controls found showing; empty means that none was.
    QStringList shownWhilePrinting;
    QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override
    {
        // There is no co_await here, so this is a plain function: the look at the sheet happens at
        // the call itself, before the base class's task is made.
        if (screen) {
            ServiceOrderSheet *sheet = screen->sheet();
            const QList<QWidget *> controls{sheet->search, sheet->found, sheet->clearPattern,
                                            sheet->calendars.value(QStringLiteral("DataAbertura")),
                                            sheet->calendars.value(QStringLiteral("PrevisaoDiagnostico"))};
            for (QWidget *control : controls) {
                // Asks whether the control would show within the sheet, so the answer does not
                // depend on whether the window itself is on screen.
                if (control->isVisibleTo(screen)) {
                    shownWhilePrinting.append(control->objectName());
                }
            }
        }
        // Passed on to the base so that the job still counts in printed, which the test waits for.
        return FakePrinting::printPdf(std::move(pdf), std::move(jobName));
    }
};

// A print dialog that fails.
class OrderFailingPrinting : public FakePrinting
{
public:
    QCoro::Task<bool> printPdf(QByteArray, QString) override
    {
        throw PluginError(QStringLiteral("no printing service"));
        // Never reached, but it makes the function a coroutine. The error is therefore stored in
        // the task and comes out where the task is awaited, not at the call.
        co_return false;
    }
};

// Reads the keys from the screen's results and not from the list widget, in the order the screen
// holds them.
inline QStringList orderFoundKeys(const ServiceOrderScreen &screen)
{
    QStringList out;
    for (const Row &row : screen.results()) {
        out.append(row.value(QStringLiteral("Reparacao")));
    }
    return out;
}
} // namespace ServiceOrderScreenTest

class TestServiceOrderScreen : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, ahead of the first test.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Nothing one test left unanswered reaches the next.
    void cleanup() { clearOutboxForTest(); }

    // Loading, saving and reading back, kept saves and leaving the sheet (tst_service_order_screen.cpp).
    void aSampleOrderFillsTheSheet();
    void rowsOfAnotherCompanyOrRepairAreNotFound_data();
    void rowsOfAnotherCompanyOrRepairAreNotFound();
    void saveSendsTheFieldsAndTheyReadBack();
    void anEditedSaveAfterALostReplyHoldsTheEdit();
    void aKeptSaveIsDecidedOnTheSheetReadAgain_data();
    void aKeptSaveIsDecidedOnTheSheetReadAgain();
    void aLostSaveWithThePinIsNotKeptInClear();
    void whatTheSheetShowsIsKeptOrReadOnly();
    void leavingWithUnsavedEditsAsksFirst();
    void everyWayOutAsksTheEditorsQuestion_data();
    void everyWayOutAsksTheEditorsQuestion();
    void saveRefusesABadDateAndAMissingRepair();

    // The search, the date picker and the print (service_order_screen_search_print.cpp).
    void searchByTaxId();
    void aLongSearchListsTheTwentyHighest();
    void theCalendarButtonPicksADate();
    void printHandsOneA4PageToTheDialog_data();
    void printHandsOneA4PageToTheDialog();
    void theCaptureLeavesOutTheControls();
    void aFailedPrintGivesTheGenericError();
    void thePrintedSheetLabelsEveryFieldAndMasksSecrets();
};
