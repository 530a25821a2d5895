#pragma once

// A document editor as the workspace shows it: a page of a navigator in a shown window, opened
// on a document of the fixture's sample and waited for until its first read and lists are in.

#include "document_editor_fixture.h"

#include "office/documents/editor/document_form_dialog.h"
#include "platform/ui/navigator.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class DocumentCancelDialog;
class DocumentFormDialogState;
class DocumentPaymentsSection;
class DocumentPreviewDialog;
class QPushButton;

struct DocumentEditorWindow
{
    DocumentEditorWindow(Row row, WorkspaceEditorCallbacks callbacks);

    // Document `number` of `fixture`, with the fixture's callbacks unless others are given; the
    // requests of the opening are cleared.
    static std::unique_ptr<DocumentEditorWindow> open(DocumentEditorFixture &fixture, const QString &number,
                                                      WorkspaceEditorCallbacks callbacks = {});

    DocumentFormDialogState *state() const;
    QPushButton *button(const char *name) const;
    DocumentPreviewDialog *preview() const;
    DocumentCancelDialog *cancelDialog() const;
    // The complementary view's payments tab, shown; null when it does not show.
    DocumentPaymentsSection *showPayments();

    QWidget window;
    Navigator navigator{&window};
    QPointer<DocumentFormDialog> editor;
};
