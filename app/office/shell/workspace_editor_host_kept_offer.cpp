// A change left unanswered is offered on its own record, when the clerk opens it: resent as it
// was first sent (OfficeKeptWrites::resendKeptChange), or put aside. It is never resent by itself
// over what changed since.
#include "office/shell/workspace_editor_host.h"

#include "office/shell/office_kept_writes.h"

#include "core/errors/office_failure_text.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QWidget *WorkspaceEditorHost::offerKeptChange(QWidget *editor, const OpenRecord &open, const OutboxWrite &kept)
{
    const QString root = open.editor;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("keptChangeEditor"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(box);
    panel->setObjectName(QStringLiteral("keptChangeOffer"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(panel);
    auto *text = new QLabel(panel);
    text->setObjectName(QStringLiteral("keptChangeText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    // The change is offered whatever the record's stamp now is: only the answer to its own id
    // tells whether it was applied (a stamp moved on by that very change included).
    text->setText(keptChangeText());
    auto *resend = new QPushButton(QStringLiteral("Enviar de novo"), panel);
    resend->setObjectName(QStringLiteral("keptChangeResend"));
    row->addWidget(resend);
    QPointer<QWidget> offer(panel);
    const Row record = open.row;
    connect(resend, &QPushButton::clicked, panel, [this, kept, root, record, offer] {
        if (offer) {
            offer->setEnabled(false);
        }
        TaskRunner::run(this, resendOffered(kept, root, record, offer));
    });
    auto *discard = new QPushButton(QStringLiteral("Descartar"), panel);
    discard->setObjectName(QStringLiteral("keptChangeDiscard"));
    row->addWidget(discard);
    const QString comId = kept.comId;
    connect(discard, &QPushButton::clicked, panel, [this, comId, panel] {
        m_writes->discard(comId);
        panel->hide();
        panel->deleteLater();
    });
    column->addWidget(panel);
    editor->setParent(box);
    column->addWidget(editor, 1);
    return box;
}

QCoro::Task<void> WorkspaceEditorHost::resendOffered(OutboxWrite write, QString root, Row row, QPointer<QWidget> panel)
{
    QPointer<WorkspaceEditorHost> self(this);
    QPointer<QWidget> workspace(qobject_cast<QWidget *>(parent()));
    const QString comId = write.comId;
    QString outcome = QStringLiteral("A alteração que tinha ficado sem resposta está gravada: não ficou gravada duas "
                                     "vezes.");
    bool sent = true;
    try {
        co_await m_writes->resendKeptChange(std::move(write));
    } catch (...) {
        sent = false;
        // A refusal says why in the back end's words ("alterado entretanto"); it is settled.
        outcome = OfficeFailureText::describe(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (workspace) {
        SnackBar::show(workspace, outcome);
    }
    if (!sent && m_writes->outbox().byComId(comId)) {
        if (panel) {
            panel->setEnabled(true);
        }
        co_return;
    }
    // The record as the back end now has it.
    close(root);
    co_await openRead(root, std::move(row));
    if (!self) {
        co_return;
    }
    Q_EMIT loadRequested();
}
