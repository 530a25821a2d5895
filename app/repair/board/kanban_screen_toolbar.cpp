/*
 * Chooses what the board reads: template, open-only and period. A new template, a toggled box or a
 * picked date is put into the query first and then load() is started, because load() takes its
 * fields from the query as it begins. Typed dates only update the query, and the read waits for
 * Enter. sync() copies the query back into the controls without starting another read. Both date
 * fields share dateField() and pick(), told apart by the `from` flag.
 */
#include "repair/board/kanban_screen_toolbar.h"

#include "controls/jq_value_list.h"
#include "platform/seams.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/wheel_guard.h"
#include "repair/board/kanban_screen_state.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

KanbanScreenToolbar::KanbanScreenToolbar(KanbanScreenState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("kanbanToolbar"));
    JqFieldDecoration decoration;
    decoration.labelText = QStringLiteral("Selecione uma opção");
    decoration.dense = true;
    m_template = new JqValueList(
        decoration, QVariant(), {},
        [this](const QVariant &value) {
            // No choice was made, so the template stays and nothing is read.
            if (!value.isValid()) {
                return;
            }
            m_state->query().setTemplate(value.toString());
            TaskRunner::run(this, m_state->load());
        },
        this);
    m_template->setObjectName(QStringLiteral("kanbanTemplateList"));
    m_template->setFixedWidth(220);
    WheelGuard::install(m_template);

    auto *openLabel = new QLabel(QStringLiteral("Abertos?"), this);
    m_openOnly = new QCheckBox(this);
    m_openOnly->setObjectName(QStringLiteral("kanbanOpenOnly"));
    connect(m_openOnly, &QCheckBox::toggled, this, [this](bool checked) {
        m_state->query().setOpenOnly(checked);
        TaskRunner::run(this, m_state->load());
    });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_template);
    layout->addWidget(openLabel);
    layout->addWidget(m_openOnly);
    // dateField() also fills m_from and m_to, so both calls must precede the button lookup below
    // and sync().
    layout->addWidget(dateField(QStringLiteral("De"), QStringLiteral("kanbanFromDate"), m_from, true));
    layout->addWidget(dateField(QStringLiteral("Até"), QStringLiteral("kanbanToDate"), m_to, false));
    layout->addStretch(1);
    // Each date box holds a single QToolButton, so searching by type finds the right one. A second
    // tool button in the box would need a search by name.
    m_pickFrom = m_from->parentWidget()->findChild<QToolButton *>();
    m_pickTo = m_to->parentWidget()->findChild<QToolButton *>();
    sync();
}

// firstDay() and lastDay() limit the date picker only; typed text goes to the query as it stands.
QDate KanbanScreenToolbar::firstDay()
{
    return QDate(1900, 1, 1);
}

QDate KanbanScreenToolbar::lastDay()
{
    return QDate(2200, 1, 1);
}

// `edit` is an output: the caller's pointer receives the new field. The handlers capture `from` by
// value and not `edit`, as that reference is only good during this call.
QWidget *KanbanScreenToolbar::dateField(const QString &label, const QString &name, QLineEdit *&edit, bool from)
{
    auto *box = new QWidget(this);
    box->setFixedWidth(175);
    auto *caption = new QLabel(label, box);
    edit = new QLineEdit(box);
    edit->setObjectName(name);
    edit->setPlaceholderText(QStringLiteral("aaaa-mm-dd"));
    auto *button = new QToolButton(box);
    button->setObjectName(name + QStringLiteral("Pick"));
    button->setIcon(QIcon::fromTheme(QStringLiteral("x-office-calendar")));
    // Shown by QToolButton when the icon theme supplies no calendar icon.
    button->setText(QStringLiteral("▦"));
    button->setToolTip(QStringLiteral("Escolher data"));
    button->setAutoRaise(true);
    // Partial text such as "2024-0" is stored at each keystroke. setText() does not raise
    // textEdited(), so sync() can write the field without coming back here.
    connect(edit, &QLineEdit::textEdited, this, [this, from](const QString &text) {
        from ? m_state->query().setFromDate(text) : m_state->query().setToDate(text);
    });
    connect(edit, &QLineEdit::returnPressed, this, [this] { TaskRunner::run(this, m_state->load()); });
    connect(button, &QToolButton::clicked, this, [this, from] { TaskRunner::run(this, pick(from)); });
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(caption);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return box;
}

QCoro::Task<void> KanbanScreenToolbar::pick(bool from)
{
    QPointer<KanbanScreenToolbar> self(this);
    // Blank or half-typed text parses to an invalid date, and the picker then opens on today.
    const QDate typed = QDate::fromString((from ? m_from : m_to)->text().trimmed(), Qt::ISODate);
    const QDate initial = typed.isValid() ? typed : Clock::now().date();
    // pickDate moves a start outside the range into it.
    const std::optional<QDate> chosen = co_await pickDate(this, initial, firstDay(), lastDay());
    // Without a chosen date the query keeps its value and no read starts. The toolbar may also
    // have been destroyed while the dialog was open.
    if (!self || !chosen) {
        co_return;
    }
    // The same form the ISO parse above accepts, so 5 March 2024 is stored as "2024-03-05" and
    // read back when the picker next opens.
    const QString text = chosen->toString(QStringLiteral("yyyy-MM-dd"));
    from ? m_state->query().setFromDate(text) : m_state->query().setToDate(text);
    // Puts the picked date in the field before the read begins. No member is used after the wait
    // that follows, so no further test of `self` is needed.
    sync();
    co_await m_state->load();
}

void KanbanScreenToolbar::sync()
{
    QList<JqValueListItem> items;
    for (const Row &row : m_state->templates()) {
        const QString label = row.value(QStringLiteral("Label"));
        items.append({row.value(QStringLiteral("Code")), label.isEmpty() ? QStringLiteral("Sem descrição") : label});
    }
    const QList<JqValueListItem> shown = m_template->items();
    // The four-iterator form compares lengths too, so an added or removed template counts as a
    // change. An unchanged list is not handed over again.
    const bool same = std::equal(shown.begin(), shown.end(), items.begin(), items.end(),
                                 [](const JqValueListItem &a, const JqValueListItem &b) {
                                     return a.value == b.value && a.label == b.label;
                                 });
    if (!same) {
        m_template->setItems(items);
    }
    const QString templateCode = m_state->query().templateCode();
    // An empty code is passed as an invalid value, the same "nothing selected" the constructor
    // starts with.
    m_template->setInitialValue(templateCode.isEmpty() ? QVariant() : QVariant(templateCode));
    const bool working = m_state->loading() || m_state->busy();
    m_template->setEnabled(!working);
    // Without the blocker, setChecked() on a differing value would raise toggled() and start a
    // read from inside sync().
    const QSignalBlocker blocker(m_openOnly);
    m_openOnly->setChecked(m_state->query().openOnly());
    m_openOnly->setEnabled(!m_state->loading());
    // While the user types, the query already holds the same text, so the field is left alone and
    // the cursor keeps its place.
    if (m_from->text() != m_state->query().fromDate()) {
        m_from->setText(m_state->query().fromDate());
    }
    if (m_to->text() != m_state->query().toDate()) {
        m_to->setText(m_state->query().toDate());
    }
}
