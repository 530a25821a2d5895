/*
 * Drives a sale workspace through its input handlers while a sample back end answers in the same
 * process, so tests can compare what was sent with what the screen shows. A test creates its sale
 * and its scripted pages, builds a workspace from them, waits for it to settle, and then issues
 * commands by their key text. Settling is asynchronous, so a command issued too early would meet a
 * workspace that is still loading. The plugin fakes are shared by the whole class and reset before
 * each test, together with the configured language.
 */
#pragma once

// The sale screen's commands against the sample back end in-process: the test class, its
// workspace and the pages it scripts, shared by its sections.
#include "controls/value_list_dialog.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/sale/cached_article_image.h"
#include "pos/sale/calculator/classic_multiplication_dialog.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_pos_screen_ticket_panel.h"
#include "pos/sale/classic_ticket_line_model.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/images/file_image_store.h"
#include "pos/sale/images/product_image_cache.h"

#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"
#include "sample_sale.h"
#include "scripted_command_pages.h"
#include "scripted_workspace_pages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using PosBackendFixture::requestFields;

namespace ClassicWorkspaceActionsTest {

// The code fills the first two fields, and the third is "CAF" whatever the code, so BEB001 gets it
// as well.
inline ClassicArticle tile(const QString &code)
{
    return {code, code, QStringLiteral("CAF"), std::nullopt};
}

// The pages both doubles script, the command pages over the position and review pages.
struct Pages
{
    ScriptedWorkspacePages base;
    ScriptedCommandPages commands;

    // Starts from the base pages and passes them through the command double. The tests declare
    // their Pages ahead of the workspace, so the doubles are destroyed after it.
    ClassicWorkspacePages pages() const { return commands.pages(base.pages()); }
};

// Returns null while no question is open, so the tests use it both to wait for the box and to wait
// for its disappearance.
inline QMessageBox *deleteQuestion(QWidget *workspace)
{
    return workspace->findChild<QMessageBox *>(QStringLiteral("delete-all-question"));
}

// List items are not widgets, so the click goes to the viewport at the centre of the item's
// rectangle, which Qt gives in viewport coordinates.
inline void clickOther(ValueListDialog *dialog, int row)
{
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("valueListItems"));
    // Row 4 needs at least five entries. A failure here leaves only this helper; the calling test
    // carries on to its next line.
    QVERIFY(list && list->count() > row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

} // namespace ClassicWorkspaceActionsTest

class TestClassicWorkspaceActions : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

    // Returns a workspace that is shown but may still be loading, so callers wait before they act.
    // The size is set before showing, so the first layout already uses it. Leaving out the
    // callbacks passes empty functions.
    std::unique_ptr<ClassicWorkspace> make(SampleSale &sale, PosTerminal terminal,
                                           const ClassicWorkspaceActionsTest::Pages &pages,
                                           std::function<void()> onExit = {},
                                           std::function<QCoro::Task<void>()> onConfigure = {})
    {
        auto workspace = std::make_unique<ClassicWorkspace>(
            ClassicWorkspaceInputs{sale.data(), terminal, std::move(onExit), std::move(onConfigure), pages.pages(), {}});
        workspace->resize(970, 600);
        workspace->show();
        return workspace;
    }

    // Waits for the categories and does not look at the ticket number, unlike the waits written
    // out in the tests. On a timeout the failure is recorded, but the caller continues.
    static void ready(ClassicWorkspace *workspace)
    {
        QTRY_VERIFY(!workspace->isBusy() && !workspace->terminal().categories().isEmpty());
    }

    // Calls the handler directly instead of clicking a key, and returns without waiting for the
    // command's outcome.
    static void act(ClassicWorkspace *workspace, const QString &key, const QString &typed = QString())
    {
        workspace->screen()->inputs().onAction(key, workspace->screen()->keypad(), typed);
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Qt Test runs this before every test function and again before each data row, so no row
    // inherits settings from the one before.
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        PosLocaleController::useConfiguredCode(std::nullopt);
    }

    // The keys, insert and delete by reference, the barcode and the copy (tst_classic_workspace_actions.cpp).
    void dispatch_data();
    void dispatch();
    void ownNoticeShowsTheTitle();
    void customerAndCloseAreReached_data();
    void customerAndCloseAreReached();
    void closeOnOrderCardAdoptsTheTypedNumber();
    void referenceCommands_data();
    void referenceCommands();
    void refusedReferenceIsShown();
    void barcode_data();
    void barcode();
    void failedBarcodeSearchIsShown();
    void copyWithoutPositionAsksForOne();
    void copyIntoANewTicketAfterTheQueue();
    void refusedCopyIsShown();

    // The deletion of every line and the menu of further functions (classic_workspace_actions_others.cpp).
    void deleteAllOnAnEmptyTicketAsksNothing();
    void deleteAllNotConfirmedSendsNothing_data();
    void deleteAllNotConfirmedSendsNothing();
    void deleteAllWaitsForQueuedTaps();
    void deleteAllOnAWaiterEntryTerminal();
    void othersMenuOffersItsOptions();
    void othersChoice_data();
    void othersChoice();
    void calculatorPressesItsResultIntoTheActiveField_data();
    void calculatorPressesItsResultIntoTheActiveField();
    void renewImagesEmptiesTheCacheAndKeepsTheTiles();
};
