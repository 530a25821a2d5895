/*
 * Builds the input form for a card's fields and keeps it in step with KanbanCardDialogState, which
 * holds the draft texts, the errors and the write and hold flags. sync() compares the state's
 * field generation with the one last built, calls rebuild() when they differ, then copies flags,
 * texts and errors onto the widgets. rebuild() makes a row through addRow() for each field that is
 * not an object. Edits travel the other way, from widget signals to setText() on the state.
 * Nothing here listens to the state, so sync() has to be called after it changes.
 */
#include "repair/board/card/kanban_data_tab.h"

#include "controls/jq_value_list.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/wheel_guard.h"
#include "repair/board/card/kanban_card_data.h"
#include "repair/board/card/kanban_card_dialog_state.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// At a tab width of 480 captions stand left of their inputs; at 479 they stand above them.
constexpr int kanbanWideFrom = 480;
constexpr int kanbanCaptionWidth = 116;

QList<JqValueListItem> kanbanItems(const Rows &options)
{
    QList<JqValueListItem> items;
    for (const Row &option : options) {
        const QString label = option.value(QStringLiteral("Label"));
        items.append({option.value(QStringLiteral("Code")), label.isEmpty() ? QStringLiteral("Sem descrição") : label});
    }
    return items;
}

// The day a date text names: ISO 8601, a blank allowed for the "T"; today otherwise.
QDate kanbanPickerStart(const QString &text)
{
    // Trimming comes first, so that blanks at the ends do not turn into a "T": " 2024-03-05 14:30
    // " becomes "2024-03-05T14:30". An empty text fails both parses below and gives today.
    const QString iso = text.trimmed().replace(QLatin1Char(' '), QLatin1Char('T'));
    QDate day = QDate::fromString(iso, Qt::ISODate);
    if (!day.isValid()) {
        day = QDateTime::fromString(iso, Qt::ISODate).date();
    }
    return day.isValid() ? day : QDate::currentDate();
}

// Two white discs: a person and a contact page, in the theme's teal.
QPixmap kanbanBandMarks(qreal ratio)
{
    // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it holds
    // 168 x 72 pixels, while the drawing below still works in 84 x 36.
    QPixmap marks(QSize(84, 36) * ratio);
    marks.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so it is cleared before anything is painted.
    marks.fill(Qt::transparent);
    QPainter painter(&marks);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor teal(0x1B, 0x74, 0x85);
    // Each disc is 36 wide: the first spans 0 to 36 and the second 48 to 84, which leaves a gap of
    // 12 and fills the width exactly.
    for (const int left : {0, 48}) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(left, 0, 36, 36));
        painter.setPen(QPen(teal, 2));
        painter.setBrush(Qt::NoBrush);
        if (left == 0) {
            painter.drawEllipse(QPointF(18, 13), 5, 5);
            // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half circle. From 0
            // it runs counter-clockwise over the top and forms the shoulders.
            painter.drawArc(QRectF(8, 20, 20, 16), 0, 180 * 16);
        } else {
            painter.drawRoundedRect(QRectF(left + 10, 8, 16, 20), 2, 2);
            painter.drawLine(QPointF(left + 14, 15), QPointF(left + 22, 15));
            painter.drawLine(QPointF(left + 14, 20), QPointF(left + 22, 20));
        }
    }
    return marks;
}

QPushButton *kanbanDarkButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    KivoStyle::setKind(button, KivoStyle::Kind::filledButton);
    return button;
}
} // namespace

// The state is held by a plain pointer and read at once by sync(), so it must be ready here and
// outlive the tab. m_builtGeneration starts at -1, so any other generation makes this first sync()
// build the form.
KanbanDataTab::KanbanDataTab(KanbanCardDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_rows(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("kanbanDataTab"));
    m_rows->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
    m_rows->setSpacing(KivoStyle::spaceM);
    sync();
}

// Replaces the whole form. The old content is hidden and deleted later rather than at once,
// because the call may come from a signal of one of its own widgets, which must still exist when
// the handler returns.
void KanbanDataTab::rebuild()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // These pointers lead into the old content. They are cleared before building, since the
    // optional widgets may not be made again and sync() takes null to mean "not there".
    m_fieldRows.clear();
    m_wait = nullptr;
    m_save = nullptr;
    m_cancel = nullptr;
    m_empty = nullptr;
    m_content = new QWidget(this);
    m_rows->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceM);

    // A band with two round marks: the card's person and its contact page.
    auto *band = new QLabel(m_content);
    band->setObjectName(QStringLiteral("kanbanDataBand"));
    band->setAlignment(Qt::AlignCenter);
    band->setFixedHeight(48);
    band->setPixmap(kanbanBandMarks(devicePixelRatioF()));
    band->setStyleSheet(QStringLiteral("QLabel { background: #E3F1F3; border-radius: 12px; }"));
    column->addWidget(band);

    const QList<KanbanField> &fields = m_state->fields();
    if (!KanbanCardData::anyShown(fields)) {
        m_empty = new QLabel(QStringLiteral("Não há campos disponíveis para este cartão/estado."), m_content);
        m_empty->setObjectName(QStringLiteral("kanbanDataEmpty"));
        m_empty->setWordWrap(true);
        KivoStyle::setKind(m_empty, KivoStyle::Kind::help);
        column->addWidget(m_empty);
    }
    // The index counts positions in fields(), not in m_fieldRows. With an object field first and a
    // text field second, the text field has index 1 but is row 0; that is why sync() matches them
    // by id.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).object()) {
            continue;
        }
        FieldRow row = addRow(i);
        // addRow() returns a layout without a parent; adding it here hands it to the column. The
        // error label goes in separately, so it stands beneath the row whether the caption is
        // beside or above the input.
        column->addLayout(row.layout);
        if (row.error) {
            column->addWidget(row.error);
        }
        m_fieldRows.append(row);
    }
    // A progress row brings its own hold box from addRow(), so this one is made only when there is
    // no progress field.
    if (!fields.isEmpty() && !KanbanCardData::hasProgress(fields)) {
        auto *box = new QHBoxLayout;
        m_wait = addHoldBox(m_content, QStringLiteral("Aguardar"));
        m_wait->setObjectName(QStringLiteral("kanbanWaitBox"));
        auto *subtitle = new QLabel(QStringLiteral("Em espera"), m_content);
        KivoStyle::setKind(subtitle, KivoStyle::Kind::help);
        box->addWidget(m_wait);
        box->addWidget(subtitle);
        box->addStretch();
        column->addLayout(box);
    }
    // Without any fields both buttons are left out and their pointers stay null.
    if (!fields.isEmpty()) {
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        m_cancel = kanbanDarkButton(QStringLiteral("CANCELAR"), QStringLiteral("kanbanDataCancel"), m_content);
        m_save = kanbanDarkButton(QStringLiteral("GRAVAR"), QStringLiteral("kanbanDataSave"), m_content);
        connect(m_cancel, &QPushButton::clicked, this, &KanbanDataTab::cancelRequested);
        connect(m_save, &QPushButton::clicked, this, [this] { TaskRunner::run(this, m_state->saveFromButton()); });
        buttons->addWidget(m_cancel);
        buttons->addWidget(m_save);
        buttons->addStretch();
        column->addLayout(buttons);
    }
    column->addStretch(1);
    // Noted so that the next sync() keeps these widgets. Otherwise each sync would build the form
    // anew, and the user would lose focus and cursor while typing.
    m_builtGeneration = m_state->fieldsGeneration();
    // New rows start side by side with no fixed caption width, so the current m_wide has to be
    // applied to them.
    placeCaptions();
}

// Listens to clicked, which setChecked() does not emit, so sync() can set the box without starting
// a request. A click on an empty box arrives with wanted = true: the box goes back to empty,
// toggleHold(true) runs, and a later sync() ticks it once waiting() is true.
QCheckBox *KanbanDataTab::addHoldBox(QWidget *parent, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    connect(box, &QCheckBox::clicked, this, [this, box](bool wanted) {
        // The box shows the old state until the back end has confirmed the new one.
        const QSignalBlocker blocker(box);
        box->setChecked(!wanted);
        TaskRunner::run(this, m_state->toggleHold(wanted));
    });
    return box;
}

// Makes the widgets for one field, filled from the draft, and leaves placing them to rebuild().
// The handlers capture the state and a copy of the id, not the row, because the row is a local
// that is returned by value. Text inputs and the slider get their value before they are connected,
// so building them does not write to the draft.
KanbanDataTab::FieldRow KanbanDataTab::addRow(int index)
{
    const KanbanField &field = m_state->fields().at(index);
    FieldRow row;
    row.id = field.id();
    row.type = field.type();
    row.layout = new QBoxLayout(QBoxLayout::LeftToRight);
    row.layout->setSpacing(KivoStyle::spaceS);
    row.caption = new QLabel(field.label() + QLatin1Char(':'), m_content);
    QFont captionFont = row.caption->font();
    captionFont.setWeight(QFont::DemiBold);
    row.caption->setFont(captionFont);
    row.caption->setWordWrap(true);
    row.layout->addWidget(row.caption);
    const QString id = row.id;
    const QString text = m_state->draft().texts.value(id);
    KanbanCardDialogState *state = m_state;
    if (row.type == QLatin1String("lov") || row.type == QLatin1String("color")) {
        const bool colour = row.type == QLatin1String("color");
        // For a colour both the options and the selected entry are worked out from the draft text;
        // a "lov" selects the text as it stands.
        const Rows options = colour ? KanbanCardData::colorOptions(text) : KanbanCardData::lovOptions(field, text);
        const QString shown = colour ? KanbanCardData::colorChoice(text) : text;
        JqFieldDecoration decoration;
        decoration.dense = true;
        auto *list = new JqValueList(
            decoration, shown.isEmpty() ? QVariant() : QVariant(shown), kanbanItems(options),
            [state, id](const QVariant &value) {
                // An invalid value leaves the draft as it was.
                if (value.isValid()) {
                    state->setText(id, value.toString());
                }
            },
            JqValueList::Options{.searchable = false, .validator = {}}, m_content);
        list->setFixedWidth(200);
        WheelGuard::install(list);
        row.input = list;
    } else if (row.type == QLatin1String("date")) {
        auto *edit = new QLineEdit(text, m_content);
        edit->setFixedWidth(180);
        connect(edit, &QLineEdit::textChanged, this, [state, id](const QString &value) { state->setText(id, value); });
        auto *pick = new QToolButton(m_content);
        pick->setText(QStringLiteral("▦"));
        pick->setObjectName(QStringLiteral("kanban-date-") + id);
        // A rebuild can delete the line edit while its button or the date dialog is still in use;
        // QPointer then turns null.
        QPointer<QLineEdit> target(edit);
        connect(pick, &QToolButton::clicked, this, [this, state, id, target] {
            if (!target) {
                return;
            }
            const QDate start = kanbanPickerStart(target->text());
            // The coroutine takes everything as parameters and captures nothing. Parameters are
            // copied into its frame, while captures would live in this temporary lambda, which is
            // gone before the dialog answers.
            TaskRunner::run(this, [](QPointer<QWidget> host, KanbanCardDialogState *owner, QString field,
                                     QPointer<QLineEdit> input, QDate initial) -> QCoro::Task<void> {
                const QDate first(1900, 1, 1);
                const QDate last(2200, 1, 1);
                const std::optional<QDate> chosen = co_await pickDate(host, initial, first, last);
                // Checked again after the wait: the user may have cancelled, or the tab or the
                // input may have been deleted meanwhile.
                if (!chosen || !host || !input) {
                    co_return;
                }
                // 5 March 2024 is written as "2024-03-05", a form kanbanPickerStart() reads back.
                const QString day = chosen->toString(QStringLiteral("yyyy-MM-dd"));
                input->setText(day);
                owner->setText(field, day);
            }(this, state, id, target, start));
        });
        row.input = edit;
        row.button = pick;
    } else if (row.type == QLatin1String("progress")) {
        auto *slider = new QSlider(Qt::Horizontal, m_content);
        // The range has to be set before the value: a new slider ends at 99 and would cut 100 down
        // to that.
        slider->setRange(0, 100);
        slider->setSingleStep(2);
        slider->setPageStep(10);
        slider->setValue(KanbanCardData::progressValue(text));
        WheelGuard::install(slider);
        // Reads the slider rather than the draft text, so the label shows the value after it was
        // held within 0 to 100.
        row.percent = new QLabel(QString::number(slider->value()) + QLatin1Char('%'), m_content);
        row.percent->setMinimumWidth(40);
        QLabel *percent = row.percent;
        connect(slider, &QSlider::valueChanged, this, [state, id, percent](int value) {
            percent->setText(QString::number(value) + QLatin1Char('%'));
            state->setText(id, QString::number(value));
        });
        row.hold = addHoldBox(m_content, QStringLiteral("Aguardar"));
        row.hold->setObjectName(QStringLiteral("kanbanProgressWait"));
        row.input = slider;
    } else if (row.type == QLatin1String("textarea")) {
        auto *edit = new QPlainTextEdit(text, m_content);
        // Three to six lines of text plus 12 pixels: with a line spacing of 16 the area is between
        // 60 and 108 high.
        const int line = edit->fontMetrics().lineSpacing();
        edit->setMinimumHeight(3 * line + 12);
        edit->setMaximumHeight(6 * line + 12);
        connect(edit, &QPlainTextEdit::textChanged, this,
                [state, id, edit] { state->setText(id, edit->toPlainText()); });
        row.input = edit;
    } else {
        // Every type not named above ends up here as a plain line edit, also an unknown one.
        auto *edit = new QLineEdit(text, m_content);
        if (row.type == QLatin1String("password")) {
            edit->setEchoMode(QLineEdit::Password);
        }
        if (KanbanCardData::isNumeric(row.type)) {
            // Hints only steer an on-screen keyboard; they do not stop other characters from being
            // entered.
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhPreferNumbers);
        }
        connect(edit, &QLineEdit::textChanged, this, [state, id](const QString &value) { state->setText(id, value); });
        row.input = edit;
    }
    row.input->setObjectName(QStringLiteral("kanban-field-") + id);
    auto *inputs = new QHBoxLayout;
    inputs->setSpacing(KivoStyle::spaceS);
    // A slider takes the spare width. Other inputs keep their own, and the stretch added below
    // takes up the rest.
    inputs->addWidget(row.input, row.type == QLatin1String("progress") ? 1 : 0);
    if (row.button) {
        inputs->addWidget(row.button);
    }
    // percent and hold are both set in the progress branch and nowhere else, so one test covers
    // both.
    if (row.percent) {
        inputs->addWidget(row.percent);
        inputs->addWidget(row.hold);
    }
    if (row.type != QLatin1String("progress")) {
        inputs->addStretch(1);
    }
    row.layout->addLayout(inputs, 1);
    row.error = new QLabel(m_content);
    row.error->setObjectName(QStringLiteral("kanban-field-error-") + id);
    KivoStyle::setKind(row.error, KivoStyle::Kind::errorText);
    row.error->hide();
    return row;
}

// Writes only when the text differs, because setting the same text again would move the cursor of
// someone typing. A real change fires textChanged, which hands the state the text it already
// holds. Lists and sliders are not touched here; they get their value in addRow().
void KanbanDataTab::setInputText(FieldRow &row, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(row.input)) {
        if (edit->text() != text) {
            edit->setText(text);
        }
    } else if (auto *area = qobject_cast<QPlainTextEdit *>(row.input)) {
        if (area->toPlainText() != text) {
            area->setPlainText(text);
        }
    }
}

// Rebuilding comes first, so that the loop below works on rows made from the current fields. Can
// be called repeatedly: with an unchanged generation the widgets stay and only their contents and
// flags are set.
void KanbanDataTab::sync()
{
    if (m_builtGeneration != m_state->fieldsGeneration()) {
        rebuild();
    }
    const bool writing = m_state->writing();
    const bool waiting = m_state->waiting();
    const bool canceled = m_state->canceled();
    const QList<KanbanField> &fields = m_state->fields();
    for (FieldRow &row : m_fieldRows) {
        const auto field = std::find_if(fields.cbegin(), fields.cend(),
                                        [&row](const KanbanField &f) { return f.id() == row.id; });
        if (field == fields.cend()) {
            continue;
        }
        // A card its user may not change shows its values, and nothing to type into.
        const bool locked = KanbanCardData::locked(*field, waiting, canceled) || !m_state->mayChange();
        setInputText(row, m_state->draft().texts.value(row.id));
        if (auto *edit = qobject_cast<QLineEdit *>(row.input)) {
            // Read-only rather than disabled, so the text can still be selected and copied. The
            // grey background marks a lock only; during a write the input keeps its look.
            edit->setReadOnly(locked || writing);
            edit->setStyleSheet(locked ? QStringLiteral("QLineEdit { background: #EEEEEE; }") : QString());
        } else if (auto *area = qobject_cast<QPlainTextEdit *>(row.input)) {
            area->setReadOnly(locked || writing);
            area->setStyleSheet(locked ? QStringLiteral("QPlainTextEdit { background: #EEEEEE; }") : QString());
        } else {
            // Lists and sliders are disabled instead, as a slider has no read-only mode.
            row.input->setEnabled(!locked && !writing);
        }
        // The cast gives null for a row without a button, so this runs for dates only.
        if (auto *pick = qobject_cast<QToolButton *>(row.button)) {
            pick->setEnabled(!locked && !writing);
            pick->setToolTip(locked ? QStringLiteral("Data só de leitura") : QStringLiteral("Escolher data"));
        }
        if (row.hold) {
            const QSignalBlocker blocker(row.hold);
            row.hold->setChecked(waiting);
            row.hold->setEnabled(!writing && m_state->mayChange());
        }
        const QString error = m_state->inputErrors().value(row.id);
        row.error->setText(error);
        row.error->setVisible(!error.isEmpty());
    }
    if (m_wait) {
        const QSignalBlocker blocker(m_wait);
        m_wait->setChecked(waiting);
        // Only whoever may change the card may hold it; anyone else would only get refused.
        m_wait->setEnabled(!writing && m_state->mayChange());
    }
    if (m_save) {
        m_save->setEnabled(m_state->canSaveData());
    }
    // While a write runs the dialog cannot close: its "CANCELAR" says so by being off.
    if (m_cancel) {
        m_cancel->setEnabled(!writing);
    }
}

// Acts only when the width crosses the limit: going from 500 to 640 changes nothing, going from
// 500 to 400 moves the captions above.
void KanbanDataTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= kanbanWideFrom;
    if (wide != m_wide) {
        m_wide = wide;
        placeCaptions();
    }
}

void KanbanDataTab::placeCaptions()
{
    for (FieldRow &row : m_fieldRows) {
        // Turning the existing layout keeps the widgets, and with them the typed text and the
        // focus.
        row.layout->setDirection(m_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        if (m_wide) {
            row.caption->setFixedWidth(kanbanCaptionWidth);
        } else {
            // setFixedWidth() sets both the minimum and the maximum, so both must be released or
            // the caption would stay 116 wide.
            row.caption->setMinimumWidth(0);
            row.caption->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
}
