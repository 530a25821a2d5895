/*
 * Shows the label of the item that matches the current value and lets the user replace that value
 * through a dialog. The setters, validate(), reset() and a finished choice change the stored state
 * and then call refresh(), which brings the child labels in line with it. A click starts choose(),
 * a coroutine that waits for the dialog, stores the picked value and then informs listeners. The
 * border is painted by the widget itself around the inner box, while the error text sits below it.
 */
#include "controls/jq_value_list.h"

#include "platform/ui/dialog_waiter.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const int kValueListContentHeight = 20;
const int kValueListIconSize = 20;
} // namespace

// Default options mean a searchable dialog and no validator, so validate() then succeeds for any
// value.
JqValueList::JqValueList(JqFieldDecoration decoration, QVariant initialValue, QList<JqValueListItem> items,
                         OnChanged onChanged, QWidget *parent)
    : JqValueList(std::move(decoration), std::move(initialValue), std::move(items), std::move(onChanged), Options{},
                  parent)
{
}

JqValueList::JqValueList(JqFieldDecoration decoration, QVariant initialValue, QList<JqValueListItem> items,
                         OnChanged onChanged, Options options, QWidget *parent)
    : QAbstractButton(parent)
    , m_decoration(std::move(decoration))
    , m_initialValue(initialValue)
    , m_value(initialValue)
    , m_items(std::move(items))
    , m_onChanged(std::move(onChanged))
    , m_options(std::move(options))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(2);
    auto *box = new QWidget(this);
    // boxRect() finds the box by this name; the two must stay the same.
    box->setObjectName(QStringLiteral("valueListBox"));
    auto *row = new QHBoxLayout(box);
    const int vertical = m_decoration.dense ? 4 : 8;
    row->setContentsMargins(12, vertical, 8, vertical);
    row->setSpacing(8);

    m_prefix = new QLabel(box);
    row->addWidget(m_prefix);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_caption = new QLabel(box);
    m_caption->setObjectName(QStringLiteral("valueListCaption"));
    QFont small = m_caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_caption->setFont(small);
    m_content = new QLabel(box);
    m_content->setObjectName(QStringLiteral("valueListContent"));
    m_content->setMinimumHeight(kValueListContentHeight);
    // Ignored keeps a long label from widening the field: the text adapts to the width through
    // eliding, not the reverse.
    m_content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_content->setTextFormat(Qt::PlainText);
    // Elided on the label's own resize: a field laid out while hidden gets its width only when
    // shown, after this widget's own resize has passed.
    m_content->installEventFilter(this);
    texts->addWidget(m_caption);
    texts->addWidget(m_content);
    row->addLayout(texts, 1);
    m_suffix = new QLabel(box);
    row->addWidget(m_suffix);
    outer->addWidget(box);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("valueListError"));
    m_error->setFont(small);
    m_error->setWordWrap(true);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(0xB3, 0x26, 0x1E));
    m_error->setPalette(errorPalette);
    m_error->hide();
    outer->addWidget(m_error);
    outer->setContentsMargins(0, 0, 0, 0);

    // choose() is a coroutine, so the click handler hands it to TaskRunner instead of waiting for
    // the dialog.
    connect(this, &QAbstractButton::clicked, this, [this] { TaskRunner::run(this, choose()); });
    // Must come after the labels are created, because refresh() uses them without null checks.
    refresh();
}

// With repeated values the first item wins. No match is a normal result and makes the field look
// empty, even when m_value itself is valid.
std::optional<qsizetype> JqValueList::selectedIndex() const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).value == m_value) {
            return i;
        }
    }
    return std::nullopt;
}

QString JqValueList::displayedText() const
{
    const auto index = selectedIndex();
    return index ? m_items.at(*index).label : QString();
}

void JqValueList::setInitialValue(const QVariant &initialValue)
{
    // The comparison is with the previous initial value, not the current one. With initial 1 and a
    // later choice of 2, passing 1 again keeps 2, while passing 3 shows 3.
    if (initialValue == m_initialValue) {
        return;
    }
    m_initialValue = initialValue;
    m_value = initialValue;
    refresh();
}

void JqValueList::setItems(QList<JqValueListItem> items)
{
    // The value is kept even if the new items lack it: the field then shows its label or hint, but
    // value() still returns the old value, and a later list that contains it shows it again.
    m_items = std::move(items);
    refresh();
}

void JqValueList::setDecoration(JqFieldDecoration decoration)
{
    m_decoration = std::move(decoration);
    refresh();
}

void JqValueList::setOnChanged(OnChanged onChanged)
{
    m_onChanged = std::move(onChanged);
    refresh();
}

bool JqValueList::validate()
{
    // Without a validator the result is nullopt, which also clears an earlier error.
    m_errorText = m_options.validator ? m_options.validator(m_value) : std::nullopt;
    refresh();
    return !m_errorText.has_value();
}

void JqValueList::reset()
{
    // Neither fieldChanged nor the callback is triggered by a reset.
    m_value = m_initialValue;
    m_errorText.reset();
    refresh();
}

// Derives the visible state from the members, so it can be called at any time and repeatedly. A
// new setter has to end with it, or the labels keep showing the old state.
void JqValueList::refresh()
{
    setEnabled(static_cast<bool>(m_onChanged));
    setAccessibleName(m_decoration.labelText);

    m_prefix->setVisible(!m_decoration.prefixIcon.isNull());
    if (!m_decoration.prefixIcon.isNull()) {
        m_prefix->setPixmap(m_decoration.prefixIcon.pixmap(kValueListIconSize, kValueListIconSize));
    }
    const QIcon suffix = m_decoration.suffixIcon.isNull()
        ? QIcon::fromTheme(QStringLiteral("pan-down-symbolic"), style()->standardIcon(QStyle::SP_ArrowDown))
        : m_decoration.suffixIcon;
    m_suffix->setPixmap(suffix.pixmap(kValueListIconSize, kValueListIconSize));

    const bool empty = !selectedIndex().has_value();
    QPalette contentPalette = palette();
    if (empty) {
        // The label rests inside the empty field; without one, the hint takes its place.
        contentPalette.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    }
    m_content->setPalette(contentPalette);
    m_caption->setText(m_decoration.labelText);
    // The label's line above the value keeps its room while the label rests inside the empty
    // field: picking a value must not grow the field and move everything below it.
    QSizePolicy captionPolicy = m_caption->sizePolicy();
    captionPolicy.setRetainSizeWhenHidden(!m_decoration.labelText.isEmpty());
    m_caption->setSizePolicy(captionPolicy);
    m_caption->setVisible(!empty && !m_decoration.labelText.isEmpty());

    m_error->setText(m_errorText.value_or(QString()));
    m_error->setVisible(m_errorText.has_value());
    updateElidedText();
    // Showing or hiding the error changes the height that sizeHint() reports, so the parent layout
    // has to ask again.
    updateGeometry();
    update();
}

void JqValueList::updateElidedText()
{
    QString text = displayedText();
    if (!selectedIndex()) {
        text = m_decoration.labelText.isEmpty() ? m_decoration.hintText : m_decoration.labelText;
    }
    // Before the first layout this width may not be the final one; the label's resize event brings
    // the text here again. The tooltip keeps the unshortened text.
    const int width = qMax(0, m_content->width());
    m_content->setText(m_content->fontMetrics().elidedText(text, Qt::ElideRight, width));
    m_content->setToolTip(text);
}

QCoro::Task<void> JqValueList::choose()
{
    // m_dialog is a QPointer and becomes null once the dialog is deleted, so a second click is
    // ignored while the first dialog still exists.
    if (m_dialog || !m_onChanged) {
        co_return;
    }
    // The field can be destroyed while the coroutine is suspended; this pointer is how the code
    // after the wait finds out.
    QPointer<JqValueList> self(this);
    const QString title =
        m_decoration.labelText.isEmpty() ? QStringLiteral("Escolher valor") : m_decoration.labelText;
    auto *dialog = new ValueListDialog(title, m_items, m_options.searchable, window());
    // Shared between the coroutine and the signal handler. It stays invalid when the dialog closes
    // without a choice, which is what the check after the wait relies on.
    auto picked = std::make_shared<QVariant>();
    connect(dialog, &ValueListDialog::chosen, dialog, [picked](const QVariant &value) { *picked = value; });
    m_dialog = dialog;

    if (Navigator *navigator = Navigator::of(this)) {
        co_await navigator->showDialog(dialog);
    } else {
        QPointer<ValueListDialog> guard(dialog);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
        co_await awaitDialog(dialog);
        // The dialog may already have been deleted when the wait ends, for example together with
        // its parent window.
        if (guard) {
            guard->deleteLater();
        }
    }
    // self has to be tested before any member is touched. An item whose value is an invalid
    // QVariant counts as no choice here.
    if (!self || !picked->isValid()) {
        co_return;
    }
    const QVariant value = *picked;
    // The value is stored and shown before anyone is told, so a listener that calls value() gets
    // the new one. An existing error stays until validate() or reset() runs.
    m_value = value;
    refresh();
    Q_EMIT fieldChanged(value);
    if (m_onChanged) {
        m_onChanged(value);
    }
}

QRect JqValueList::boxRect() const
{
    const QWidget *box = findChild<QWidget *>(QStringLiteral("valueListBox"));
    return box ? box->geometry().adjusted(0, 0, -1, -1) : rect().adjusted(0, 0, -1, -1);
}

void JqValueList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = palette().color(QPalette::Mid);
    qreal width = 1.0;
    // An error takes precedence over focus, so a focused field with an error keeps the thin red
    // border.
    if (m_errorText) {
        border = QColor(0xB3, 0x26, 0x1E);
    } else if (hasFocus()) {
        border = palette().color(QPalette::Highlight);
        width = 2.0;
    }
    if (!isEnabled()) {
        border.setAlpha(90);
    }
    painter.setPen(QPen(border, width));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the rectangle is inset by half the pen width: 1 for the
    // focus border of 2, which keeps the stroke inside the box.
    painter.drawRoundedRect(QRectF(boxRect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 4, 4);
}

bool JqValueList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize) {
        updateElidedText();
    }
    // Passing the event on lets the label handle its own resize as usual.
    return QAbstractButton::eventFilter(watched, event);
}

bool JqValueList::hitButton(const QPoint &pos) const
{
    // The error line below the box belongs to the clickable area too.
    return rect().contains(pos);
}

QSize JqValueList::sizeHint() const
{
    // The height comes from the layout, so the field is taller while the error label is visible;
    // the width does not depend on the texts.
    return QSize(220, layout()->sizeHint().height());
}

QSize JqValueList::minimumSizeHint() const
{
    return QSize(80, layout()->minimumSize().height());
}
