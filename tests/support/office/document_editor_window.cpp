/*
 * Shows one editor as a navigator page in a real window, so tests can click it and look up its
 * parts. open() builds the row through the fixture, waits for the editor's loading to settle and
 * then clears the request log. The finders return null while the part they look for does not
 * exist.
 */
#include "document_editor_window.h"

#include "test_wait.h"

#include "office/documents/editor/document_action_bar.h"
#include "office/documents/editor/document_cancel_dialog.h"
#include "office/documents/editor/sections/document_complement_tabs.h"
#include "office/documents/editor/sections/document_complement_view.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/sections/document_payments_section.h"
#include "office/documents/editor/document_top_tabs.h"
#include "office/print/document_preview_dialog.h"

#include <QPushButton>
#include <QTest>

DocumentEditorWindow::DocumentEditorWindow(Row row, WorkspaceEditorCallbacks callbacks)
{
    editor = new DocumentFormDialog(std::move(row), false, std::move(callbacks));
    navigator.resetTo(editor);
    window.resize(1400, 900);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
}

std::unique_ptr<DocumentEditorWindow> DocumentEditorWindow::open(DocumentEditorFixture &fixture, const QString &number,
                                                                 WorkspaceEditorCallbacks callbacks)
{
    // Callbacks without an execute count as not given and are replaced whole, including any other
    // member that was set.
    if (!callbacks.execute) {
        callbacks = fixture.callbacks();
    }
    // openedRow() runs before the editor exists and clears the log, so taxReads() counts the
    // editor's own requests from zero.
    auto shown = std::make_unique<DocumentEditorWindow>(fixture.openedRow(number), std::move(callbacks));
    DocumentFormDialogState *state = shown->state();
    const auto taxReads = [&fixture] {
        return fixture.backend.requestsFor(QStringLiteral("Document.Tax.Query")).size();
    };
    // QTRY_VERIFY leaves its function with a plain return, which a function returning a pointer
    // can't have; hence the void lambda. A failed wait ends the lambda alone, and the window is
    // still returned.
    [&] {
        QTRY_VERIFY(state->lookups().loaded());
        // The second list of taxes follows the first reread.
        QTRY_VERIFY(taxReads() >= 2);
    }();
    fixture.backend.clearRequests();
    return shown;
}

DocumentFormDialogState *DocumentEditorWindow::state() const
{
    return editor->state();
}

QPushButton *DocumentEditorWindow::button(const char *name) const
{
    return editor->findChild<QPushButton *>(QLatin1String(name));
}

DocumentPreviewDialog *DocumentEditorWindow::preview() const
{
    // Searched from the window, because the dialog need not be a child of the editor.
    return window.findChild<DocumentPreviewDialog *>();
}

DocumentCancelDialog *DocumentEditorWindow::cancelDialog() const
{
    return window.findChild<DocumentCancelDialog *>();
}

DocumentPaymentsSection *DocumentEditorWindow::showPayments()
{
    QTest::mouseClick(editor->actionBar()->tabs()->tab(DocumentTopTabs::complementKey), Qt::LeftButton);
    // The cast gives null when the click did not bring up the complementary view.
    auto *view = qobject_cast<DocumentComplementView *>(editor->view());
    if (!view) {
        return nullptr;
    }
    constexpr int paymentsTab = 13;
    QTest::mouseClick(view->tabs()->button(paymentsTab), Qt::LeftButton);
    auto *payments = editor->findChild<DocumentPaymentsSection *>();
    // isVisibleTo() asks whether the section would show inside the editor, whatever the state of
    // the window around it.
    return payments && KivoTest::waitFor([&] { return payments->isVisibleTo(editor); }) ? payments : nullptr;
}
