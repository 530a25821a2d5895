/*
 * Builds a form from an ordered row of fields, lets the user edit it and hands the result to save
 * or delete callbacks. The constructor makes one control per field and keeps it by field name;
 * values() later walks the same fields, so the order survives. Both writing buttons go through
 * write(), which locks the dialog, awaits the callback and then either shows the failure and stays
 * open or ends through finishDone(). run() is the way in for callers: it shows the dialog and
 * turns its end into true or false.
 */
#include "entities/pos/pos_jq_entity_tab_dialog.h"

#include "core/texts/pos_text.h"
#include "entities/pos/pos_entity_reply.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These fields get a read-only text box even when a lookup exists for them. values() still returns
// them, so they travel with the rest on a save.
bool entityReadOnlyField(const QString &name)
{
    return name == u"Entidade" || name == u"Sistema" || name == u"Data";
}

} // namespace

PosJqEntityTabDialog::PosJqEntityTabDialog(PosJqEntityTabDialogArgs args, QWidget *parent)
    : QDialog(parent)
    , m_args(std::move(args))
{
    setObjectName(QStringLiteral("pos-entity-tab-dialog"));
    setWindowTitle(m_args.title);
    setMinimumWidth(520);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(m_args.title, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    for (const auto &[name, text] : m_args.fields) {
        auto *caption = new QLabel(m_args.captions.value(name, name), this);
        caption->setObjectName(QStringLiteral("pos-entity-tab-label-") + name);
        layout->addWidget(caption);
        // withCurrent() puts an unlisted current code into the list, so findData() below has an
        // item to find. With codes PT and ES and the text " FR ", the drop-down holds FR, PT, ES
        // and opens on FR. An empty lookup with a blank text leaves no items and falls through to
        // the text box.
        const QList<LookupValue> items =
            entityReadOnlyField(name) ? QList<LookupValue>{} : withCurrent(m_args.lookups.value(name), text);
        if (m_args.lookups.contains(name) && !items.isEmpty()) {
            auto *combo = new QComboBox(this);
            combo->setObjectName(QStringLiteral("pos-entity-tab-field-") + name);
            for (const LookupValue &item : items) {
                combo->addItem(item.label, item.code);
            }
            // A combo box selects its first item by itself when filled. The -1 undoes that for a
            // blank field, which would otherwise be saved with a code nobody chose.
            combo->setCurrentIndex(text.trimmed().isEmpty() ? -1 : combo->findData(text.trimmed()));
            m_controls.insert(name, combo);
            layout->addWidget(combo);
            continue;
        }
        auto *line = new QLineEdit(text, this);
        line->setObjectName(QStringLiteral("pos-entity-tab-field-") + name);
        line->setReadOnly(entityReadOnlyField(name));
        m_controls.insert(name, line);
        layout->addWidget(line);
        auto *note = new QLabel(this);
        note->setObjectName(QStringLiteral("pos-entity-tab-note-") + name);
        note->setStyleSheet(QStringLiteral("color: #666;"));
        note->hide();
        m_notes.insert(name, note);
        layout->addWidget(note);
        // A copy: a structured binding cannot be captured everywhere yet (clang 14).
        connect(line, &QLineEdit::textChanged, this, [this, field = name] { refreshNote(field); });
    }
    auto *buttons = new QHBoxLayout;
    if (m_args.canDelete) {
        m_delete = new QPushButton(PosText::of(this).ui(QStringLiteral("delete")), this);
        m_delete->setObjectName(QStringLiteral("pos-entity-tab-delete"));
        // Buttons in a dialog are auto-default unless told otherwise, so Return in a text box
        // could press one. With delete asking nothing, that key must not reach it.
        m_delete->setAutoDefault(false);
        connect(m_delete, &QPushButton::clicked, this, [this] { TaskRunner::run(this, write(true)); });
        buttons->addWidget(m_delete);
    }
    buttons->addStretch(1);
    // "close" is the sale screen's close-the-ticket word ("Zahlen"); this one closes a window.
    m_close = new QPushButton(PosText::of(this).ui(QStringLiteral("closeWindow")), this);
    m_close->setObjectName(QStringLiteral("pos-entity-tab-close"));
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &PosJqEntityTabDialog::reject);
    m_save = new QPushButton(PosText::of(this).ui(QStringLiteral("save")), this);
    m_save->setObjectName(QStringLiteral("pos-entity-tab-save"));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] { TaskRunner::run(this, write(false)); });
    buttons->addWidget(m_close);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
}

// The comparison is exact on the trimmed text, so "pt" is not found in a list holding "PT" and is
// added in front with its code as label.
QList<LookupValue> PosJqEntityTabDialog::withCurrent(const QList<LookupValue> &list, const QString &current)
{
    const QString code = current.trimmed();
    if (code.isEmpty()) {
        return list;
    }
    for (const LookupValue &item : list) {
        if (item.code == code) {
            return list;
        }
    }
    QList<LookupValue> out{LookupValue{code, code}};
    out.append(list);
    return out;
}

// A drop-down gives the code of its item, not the label shown, and an empty text when nothing is
// selected.
Row PosJqEntityTabDialog::values() const
{
    Row out;
    for (const auto &[name, text] : m_args.fields) {
        QWidget *control = m_controls.value(name);
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            out.insert(name, combo->currentIndex() < 0 ? QString() : combo->currentData().toString());
        } else if (auto *line = qobject_cast<QLineEdit *>(control)) {
            out.insert(name, line->text());
        }
    }
    return out;
}

// Only text boxes have a note, so a drop-down's name ends at the null check. The note depends on
// the text at opening: a field opened with "Rua A" and then emptied shows it, one that was blank
// from the start does not.
void PosJqEntityTabDialog::refreshNote(const QString &field)
{
    QLabel *note = m_notes.value(field);
    const auto *line = qobject_cast<QLineEdit *>(m_controls.value(field));
    if (!note || !line) {
        return;
    }
    // Blanks are never sent: an emptied field keeps its value on the server.
    const bool kept = !m_args.fields.value(field).trimmed().isEmpty() && line->text().trimmed().isEmpty();
    note->setText(kept ? PosText::of(this).ui(QStringLiteral("keptOnServer")) : QString());
    note->setVisible(kept);
}

// Escape and the window's own close button arrive here too, not just the close button of the form.
void PosJqEntityTabDialog::reject()
{
    // A write under way decides the outcome; dismissing now would hide it.
    if (!m_busy) {
        QDialog::reject();
    }
}

void PosJqEntityTabDialog::setBusy(bool busy)
{
    m_busy = busy;
    // m_delete stays null when the row cannot be deleted.
    for (QPushButton *button : {m_delete, m_close, m_save}) {
        if (button) {
            button->setEnabled(!busy);
        }
    }
    m_save->setText(busy ? QStringLiteral("…") : PosText::of(this).ui(QStringLiteral("save")));
    for (QWidget *control : std::as_const(m_controls)) {
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            combo->setEnabled(!busy);
        }
    }
}

// Runs one save or delete at a time; a second click during the wait is dropped. A failure leaves
// the dialog open with the entered texts, ready for another try.
QCoro::Task<void> PosJqEntityTabDialog::write(bool remove)
{
    if (m_busy) {
        co_return;
    }
    // The dialog can be destroyed while the callback is awaited. From then on no member may be
    // touched until this pointer has been checked, in the failure branch as well as after it.
    QPointer<PosJqEntityTabDialog> self(this);
    setBusy(true);
    bool done = false;
    try {
        if (remove) {
            co_await m_args.onDelete();
        } else {
            // values() is read after the controls are locked and before the wait begins; a
            // disabled drop-down still gives its data.
            co_await m_args.onSave(values());
        }
        done = true;
    } catch (...) {
        if (self) {
            SnackBar::show(this, PosEntityReply::failureText(std::current_exception(), PosText::of(this)));
        }
    }
    if (!self) {
        co_return;
    }
    setBusy(false);
    if (done) {
        finishDone();
    }
}

// Each branch reports success in the form the matching branch of run() waits for: a true route
// result with a navigator, the Accepted code without one.
void PosJqEntityTabDialog::finishDone()
{
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant(true));
    } else {
        accept();
    }
}

QCoro::Task<bool> PosJqEntityTabDialog::run(QWidget *context, PosJqEntityTabDialogArgs args)
{
    Navigator *navigator = Navigator::of(context);
    auto *dialog = new PosJqEntityTabDialog(std::move(args), context ? context->window() : nullptr);
    if (navigator) {
        const RouteResult result = co_await navigator->showDialog(dialog);
        // A route that ends without a result, as opposed to one carrying true, counts as not done.
        co_return result && result->toBool();
    }
    // Without a navigator the dialog deletes itself on closing, so only the returned outcome is
    // used after the wait.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const int outcome = co_await awaitDialog(dialog);
    co_return outcome == QDialog::Accepted;
}
