/*
 * Keeps a line edit, a bound string and a calendar dialog in step. Typed text reaches the string
 * through textEdited, while a day picked in the calendar is written to both the string and the
 * editor. Either path updates the string before it emits edited(), so a listener can read the new
 * value at once.
 */
#include "controls/search_date_field.h"

#include "platform/seams.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/task_runner.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

SearchDateField::SearchDateField(QString *text, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_editor = new QLineEdit(*text, this);
    m_editor->setObjectName(QStringLiteral("searchDateField"));
    m_editor->setPlaceholderText(label);
    m_editor->setInputMethodHints(Qt::ImhDate);
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString &value) {
        *m_text = value;
        Q_EMIT edited();
    });
    row->addWidget(m_editor, 1);
    m_pick = new QToolButton(this);
    m_pick->setObjectName(QStringLiteral("searchDatePick"));
    m_pick->setIcon(QIcon::fromTheme(QStringLiteral("x-office-calendar")));
    m_pick->setText(QStringLiteral("…"));
    m_pick->setToolTip(QStringLiteral("Escolher ") + label);
    connect(m_pick, &QToolButton::clicked, this, [this] { TaskRunner::run(this, pick()); });
    row->addWidget(m_pick);
}

void SearchDateField::setBounds(QDate first, QDate last)
{
    m_first = first;
    m_last = last;
}

void SearchDateField::setPickToolTip(const QString &text)
{
    m_pick->setToolTip(text);
}

QCoro::Task<void> SearchDateField::pick()
{
    QPointer<SearchDateField> self(this);
    const QDate typed = QDate::fromString(m_editor->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    // Only a real date in the full pattern counts: "2024-02-30" or "2024-3" is invalid, so the
    // calendar opens on today.
    const QDate initial = typed.isValid() ? typed : Clock::now().date();
    const QDate first = m_first;
    const QDate last = m_last;
    const std::optional<QDate> chosen = co_await pickDate(this, initial, first, last);
    // The field may be destroyed while the calendar is open, so the guard is tested before any
    // member is touched.
    if (!self || !chosen) {
        co_return;
    }
    const QString text = chosen->toString(QStringLiteral("yyyy-MM-dd"));
    *m_text = text;
    // setText() does not fire textEdited, so the bound text and the signal are handled here by
    // hand.
    m_editor->setText(text);
    Q_EMIT edited();
}
