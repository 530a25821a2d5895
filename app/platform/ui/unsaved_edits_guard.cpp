/*
 * Holds back the closing of an editor with unsaved edits until the user agrees to discard them.
 * Each guard is a child of its editor, which is how withEdits() and around() find guards in the
 * widget tree. Requests come through leave(), leaveAll() or the event filter; when there are edits
 * they meet in ask(), which opens the question and returns, keeping the way out in a closure.
 * While that closure runs, m_leaving is set so that the close it causes is not questioned again.
 */
#include "platform/ui/unsaved_edits_guard.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

const QString UnsavedEditsGuard::questionText = QStringLiteral("Descartar as alterações?");
const QString UnsavedEditsGuard::discardText = QStringLiteral("Descartar");
const QString UnsavedEditsGuard::keepEditingText = QStringLiteral("Continuar a editar");

UnsavedEditsGuard::UnsavedEditsGuard(QWidget *editor, std::function<bool()> hasEdits)
    : QObject(editor)
    , m_editor(editor)
    , m_hasEdits(std::move(hasEdits))
{
    editor->installEventFilter(this);
    // An editor that is itself a window gets its close event through the filter just installed. If
    // it is placed in another window later, eventFilter() picks that up from ParentChange.
    if (editor->isWindow()) {
        return;
    }
    // The window is known once the editor is placed; its close is watched from then on.
    if (editor->window() != editor) {
        editor->window()->installEventFilter(this);
    }
}

UnsavedEditsGuard::~UnsavedEditsGuard()
{
    // The box is parented to the window, not to the guard, so it would otherwise stay open after
    // its editor is gone.
    if (m_question) {
        m_question->deleteLater();
    }
}

QMessageBox *UnsavedEditsGuard::question() const
{
    return m_question.data();
}

void UnsavedEditsGuard::setLeave(std::function<void()> leave)
{
    m_leave = std::move(leave);
}

bool UnsavedEditsGuard::hasEdits() const
{
    // A missing callback or a destroyed editor counts as no edits; the editor is tested before the
    // call because the callback may read from it.
    return m_hasEdits && m_editor && m_hasEdits();
}

void UnsavedEditsGuard::leave()
{
    leave([this] { leaveNow(); });
}

void UnsavedEditsGuard::leave(std::function<void()> then)
{
    if (!hasEdits()) {
        then();
        return;
    }
    // A second request only brings the open question forward: its `then` is dropped, and the first
    // one still decides what "Descartar" does.
    if (m_question) {
        m_question->raise();
        m_question->activateWindow();
        return;
    }
    ask(m_editor, {QPointer<UnsavedEditsGuard>(this)}, std::move(then));
}

void UnsavedEditsGuard::leaveNow()
{
    // A way out that was set wins over the defaults. An embedded editor that has none and is not a
    // dialog stays as it is.
    if (m_leave) {
        m_leave();
    } else if (auto *dialog = qobject_cast<QDialog *>(m_editor.data())) {
        dialog->reject();
    } else if (m_editor && m_editor->isWindow()) {
        m_editor->close();
    }
}

bool UnsavedEditsGuard::leaveAll(QWidget *area, std::function<void()> then)
{
    const QList<UnsavedEditsGuard *> edited = withEdits(area);
    if (edited.isEmpty()) {
        then();
        return true;
    }
    for (UnsavedEditsGuard *guard : edited) {
        // One open question among these guards is enough to stop here: it is raised, and `then` is
        // not kept for later.
        if (guard->m_question) {
            guard->m_question->raise();
            return false;
        }
    }
    // Weak pointers, because an editor and its guard may be deleted while the question is open.
    QList<QPointer<UnsavedEditsGuard>> guards;
    for (UnsavedEditsGuard *guard : edited) {
        guards.append(guard);
    }
    ask(area, std::move(guards), std::move(then));
    return false;
}

UnsavedEditsGuard *UnsavedEditsGuard::around(const QWidget *widget)
{
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        // Only direct children count at each step; a deeper search could return the guard of a
        // neighbouring editor that does not hold `widget`.
        if (auto *guard = at->findChild<UnsavedEditsGuard *>(QString(), Qt::FindDirectChildrenOnly)) {
            return guard;
        }
    }
    return nullptr;
}

void UnsavedEditsGuard::leaveFrom(const QWidget *widget, const std::function<void()> &otherwise)
{
    if (UnsavedEditsGuard *guard = around(widget)) {
        guard->leave();
    } else if (otherwise) {
        otherwise();
    }
}

QList<UnsavedEditsGuard *> UnsavedEditsGuard::withEdits(QWidget *area)
{
    QList<UnsavedEditsGuard *> out;
    if (!area) {
        return out;
    }
    const QList<UnsavedEditsGuard *> all = area->findChildren<UnsavedEditsGuard *>();
    for (UnsavedEditsGuard *guard : all) {
        // Guards whose edits are being discarded are passed over, so a close started by `then`
        // finds nothing left to ask about.
        if (!guard->m_leaving && guard->hasEdits()) {
            out.append(guard);
        }
    }
    return out;
}

void UnsavedEditsGuard::ask(QWidget *over, QList<QPointer<UnsavedEditsGuard>> guards, std::function<void()> then)
{
    QWidget *window = over ? over->window() : nullptr;
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Alterações por gravar"), questionText,
                                QMessageBox::NoButton, window);
    box->setObjectName(QStringLiteral("unsavedEditsQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton *keep = box->addButton(keepEditingText, QMessageBox::RejectRole);
    QPushButton *discard = box->addButton(discardText, QMessageBox::DestructiveRole);
    keep->setObjectName(QStringLiteral("unsavedEditsKeep"));
    discard->setObjectName(QStringLiteral("unsavedEditsDiscard"));
    // Enter and Esc both land on the button that keeps the edits.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    for (const QPointer<UnsavedEditsGuard> &guard : guards) {
        if (guard) {
            // All the guards share the one box, so a later leave() on any of them finds the
            // question already open.
            guard->m_question = box;
        }
    }
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [guards, discard, then = std::move(then)](QAbstractButton *clicked) {
                         const bool leaving = clicked == discard;
                         for (const QPointer<UnsavedEditsGuard> &guard : guards) {
                             if (guard) {
                                 // Cleared before kept() is emitted, so a slot that looks at
                                 // question() sees none.
                                 guard->m_question = nullptr;
                                 guard->m_leaving = leaving;
                                 if (!leaving) {
                                     Q_EMIT guard->kept();
                                 }
                             }
                         }
                         if (!leaving) {
                             return;
                         }
                         // The flags are set by now, which lets a close made in here through. The
                         // call may also delete editors, so the guards are tested again
                         // afterwards.
                         then();
                         // A guard whose editor stays (a dialog hidden, not deleted) asks again next time.
                         for (const QPointer<UnsavedEditsGuard> &guard : guards) {
                             if (guard) {
                                 guard->m_leaving = false;
                             }
                         }
                     });
    box->open();
}

bool UnsavedEditsGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ParentChange && watched == m_editor && !m_editor->isWindow()) {
        // Installing a filter that is already on the object does not add it twice, so repeated
        // moves within one window are harmless.
        m_editor->window()->installEventFilter(this);
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched == m_editor) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Taken before QDialog's own Esc handling could reject the dialog unasked. Esc with a
        // modifier is passed on.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier
            && (m_leave || qobject_cast<QDialog *>(m_editor.data()))) {
            leave();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::Close && m_editor && watched == m_editor->window() && !m_leaving) {
        QWidget *window = m_editor->window();
        const QList<UnsavedEditsGuard *> edited = withEdits(window);
        if (edited.isEmpty()) {
            return false;
        }
        // The close is refused now because the answer comes later; on "Descartar" the closure
        // closes the window again, if it still exists.
        event->ignore();
        const QPointer<QWidget> closing(window);
        leaveAll(window, [closing] {
            if (closing) {
                closing->close();
            }
        });
        // Stops the event here, so other guards filtering the same window do not handle this close
        // as well.
        return true;
    }
    return false;
}
