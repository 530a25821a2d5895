#pragma once

#include "platform/app_export.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QMessageBox;
class QWidget;

// Asks "Descartar as alterações?" ("Descartar" / "Continuar a editar") before an editor with
// unsaved edits is left, however it is left. One per editor or dialog; it watches the editor
// for Esc and, on a window or dialog, for its close; the editor routes its own way out
// ("VOLTAR", a click outside) through leave(); a host that is about to replace or close an
// editor (switching module, company, signing out) asks leaveAll() on its area first.
// Usage:
//   m_guard = new UnsavedEditsGuard(this, [this] { return m_draft != m_saved; });
//   m_guard->setLeave([this] { m_callbacks.close(); }); // Esc and window close do this
//   connect(m_back, &QPushButton::clicked, this, [this] { m_guard->leave(); });
// The question never blocks: the way out runs later, when "Descartar" is chosen.
class APP_EXPORT UnsavedEditsGuard : public QObject
{
    Q_OBJECT
public:
    UnsavedEditsGuard(QWidget *editor, std::function<bool()> hasEdits);
    ~UnsavedEditsGuard() override;

    // What leaving does when no other way is given: Esc calls it; on a dialog its default is
    // reject(), on another window close(). Without one, Esc on a plain widget does nothing.
    void setLeave(std::function<void()> leave);
    bool hasEdits() const;

    // Leaves at once when nothing is edited; otherwise asks, and leaves on "Descartar".
    void leave();
    void leave(std::function<void()> then);
    // Every guard of `area` and below: runs `then` at once when none has edits, else asks
    // once and runs it on "Descartar". Returns whether it ran at once.
    static bool leaveAll(QWidget *area, std::function<void()> then);
    // The guard of the editor that holds `widget` (the nearest one up its parents); null
    // when none. A button deep inside an editor leaves through it.
    static UnsavedEditsGuard *around(const QWidget *widget);
    // Leaves through the guard around `widget`, or runs `otherwise` when there is none.
    static void leaveFrom(const QWidget *widget, const std::function<void()> &otherwise);
    // The guards under `area` with edits.
    static QList<UnsavedEditsGuard *> withEdits(QWidget *area);

    // The question while it is open (tests and hosts); null otherwise.
    QMessageBox *question() const;
    static const QString questionText;
    static const QString discardText;
    static const QString keepEditingText;

Q_SIGNALS:
    // The user chose to keep editing.
    void kept();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void ask(QWidget *over, QList<QPointer<UnsavedEditsGuard>> guards, std::function<void()> then);
    void leaveNow();

    QPointer<QWidget> m_editor;
    std::function<bool()> m_hasEdits;
    std::function<void()> m_leave;
    QPointer<QMessageBox> m_question;
    bool m_leaving = false; // the answer was "Descartar": the close that follows passes
};
