/*
 * Edits the board's view settings through a row of controls and paints the current settings back
 * onto them. A filter or font control copies the query's settings, changes one field and hands the
 * whole copy to setSettings(), so the other fields survive. sync() goes the opposite way and must
 * not set off those handlers, which it manages by blocking signals or by relying on signals that
 * only user input raises. The refresh interval bypasses the settings and goes to the state, while
 * create and reload start coroutines through TaskRunner.
 */
#include "repair/board/kanban_screen_filters.h"

#include "controls/jq_value_list.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/wheel_guard.h"
#include "repair/board/kanban_screen_state.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

KanbanScreenFilters::KanbanScreenFilters(KanbanScreenState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("kanbanFilters"));
    m_hideUnmatched = new QCheckBox(this);
    m_hideUnmatched->setObjectName(QStringLiteral("kanbanHideUnmatched"));
    m_hideUnmatched->setToolTip(QStringLiteral("Esconder itens que não cumprem o filtro"));
    // toggled() fires for setChecked() as well as for a click, which is why sync() blocks this
    // box.
    connect(m_hideUnmatched, &QCheckBox::toggled, this, [this](bool checked) {
        KanbanBoardSettings settings = m_state->query().settings();
        settings.hideUnmatched = checked;
        m_state->query().setSettings(settings);
    });

    JqFieldDecoration decoration;
    decoration.labelText = QStringLiteral("Prioridade");
    decoration.dense = true;
    // The first text of each pair is what settings.priority stores, the second is what the user
    // reads; only the second may be reworded freely.
    const QList<JqValueListItem> priorities = {{QString(), QStringLiteral("Todos")},
                                               {QStringLiteral("High"), QStringLiteral("Alta")},
                                               {QStringLiteral("Medium"), QStringLiteral("Média")},
                                               {QStringLiteral("Low"), QStringLiteral("Baixa")}};
    m_priority = new JqValueList(
        decoration, QString(), priorities,
        [this](const QVariant &value) {
            // An invalid value means nothing was picked. Without this return, toString() would
            // turn it into an empty text and overwrite the stored priority.
            if (!value.isValid()) {
                return;
            }
            KanbanBoardSettings settings = m_state->query().settings();
            settings.priority = value.toString();
            m_state->query().setSettings(settings);
        },
        this);
    m_priority->setObjectName(QStringLiteral("kanbanPriority"));
    m_priority->setFixedWidth(140);
    WheelGuard::install(m_priority);

    m_progress = slider(QStringLiteral("kanbanMinProgress"), 100, 150);
    m_progressText = new QLabel(this);
    // With a slider's default tracking this runs at each position passed during a drag, not just
    // on release.
    connect(m_progress, &QSlider::valueChanged, this, [this](int value) {
        KanbanBoardSettings settings = m_state->query().settings();
        settings.minProgress = value;
        m_state->query().setSettings(settings);
    });

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("kanbanFilterText"));
    m_filter->setPlaceholderText(QStringLiteral("Filtro"));
    m_filter->setFixedWidth(230);
    m_filter->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    // textEdited() is raised by typing but not by setText(), so sync() can fill the field without
    // blocking it.
    connect(m_filter, &QLineEdit::textEdited, this, [this](const QString &text) {
        KanbanBoardSettings settings = m_state->query().settings();
        settings.filter = text;
        m_state->query().setSettings(settings);
    });

    // The slider holds a step from 0 to 10, never the scale itself; fontScaleAt() and
    // fontScaleStep() convert between the two.
    m_fontScale = slider(QStringLiteral("kanban-font-scale"), 10, 130);
    m_fontScaleText = new QLabel(this);
    connect(m_fontScale, &QSlider::valueChanged, this, [this](int step) {
        KanbanBoardSettings settings = m_state->query().settings();
        settings.fontScale = fontScaleAt(step);
        m_state->query().setSettings(settings);
    });

    m_refresh = slider(QStringLiteral("kanbanRefreshMinutes"), 20, 130);
    m_refreshText = new QLabel(this);
    // The upper end of 20 matches the bound in setRefreshMinutes(); raise both together, or the
    // slider will jump back to 20 at the next sync(). Each new position replaces the timer, so the
    // countdown starts over.
    connect(m_refresh, &QSlider::valueChanged, this, [this](int minutes) { m_state->setRefreshMinutes(minutes); });

    m_create = new QPushButton(QStringLiteral("CRIAR"), this);
    m_create->setObjectName(QStringLiteral("kanbanCreateButton"));
    KivoStyle::setKind(m_create, KivoStyle::Kind::filledButton);
    connect(m_create, &QPushButton::clicked, this, [this] { TaskRunner::run(this, m_state->writes().create()); });

    m_reset = new QPushButton(QStringLiteral("RESET FILTROS"), this);
    m_reset->setObjectName(QStringLiteral("kanbanResetButton"));
    KivoStyle::setKind(m_reset, KivoStyle::Kind::outlinedButton);
    connect(m_reset, &QPushButton::clicked, this, [this] { m_state->resetFilters(); });

    m_reload = new QToolButton(this);
    m_reload->setObjectName(QStringLiteral("kanbanReloadButton"));
    m_reload->setIcon(KivoIcons::refresh(KivoStyle::primary()));
    m_reload->setToolTip(QStringLiteral("Atualizar"));
    m_reload->setAccessibleName(QStringLiteral("Atualizar"));
    KivoStyle::setKind(m_reload, KivoStyle::Kind::iconButton);
    // With no template selected, load() returns without reading, so the click then has no effect.
    connect(m_reload, &QToolButton::clicked, this, [this] { TaskRunner::run(this, m_state->load()); });

    auto *first = new QHBoxLayout;
    first->setSpacing(12);
    first->addWidget(m_hideUnmatched);
    first->addWidget(m_priority);
    first->addWidget(m_progress);
    first->addWidget(m_progressText);
    first->addWidget(m_filter);
    first->addStretch(1);
    auto *second = new QHBoxLayout;
    second->setSpacing(12);
    second->addWidget(new QLabel(QStringLiteral("Fonte"), this));
    second->addWidget(m_fontScale);
    second->addWidget(m_fontScaleText);
    second->addWidget(new QLabel(QStringLiteral("Atualizar"), this));
    second->addWidget(m_refresh);
    second->addWidget(m_refreshText);
    second->addWidget(m_create);
    second->addWidget(m_reset);
    second->addWidget(m_reload);
    second->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(first);
    layout->addLayout(second);
    sync();
}

// Callers connect to the slider after this returns, so setting the range reaches no handler. The
// value starts at 0 until sync() sets it.
QSlider *KanbanScreenFilters::slider(const QString &name, int maximum, int width)
{
    auto *out = new QSlider(Qt::Horizontal, this);
    out->setObjectName(name);
    out->setRange(0, maximum);
    out->setFixedWidth(width);
    WheelGuard::install(out);
    return out;
}

// Spreads the steps evenly over the allowed range. With bounds 0.65 and 1.15 a step is worth 0.05:
// step 7 gives 0.65 + 0.50 * 7 / 10 = 1.00. A step outside 0 to 10 is clamped, so 12 gives 1.15.
double KanbanScreenFilters::fontScaleAt(int step)
{
    return KanbanBoardRules::minFontScale
           + (KanbanBoardRules::maxFontScale - KanbanBoardRules::minFontScale) * qBound(0, step, 10) / 10.0;
}

// Inverse of fontScaleAt(): 1.00 gives 0.35 * 10 / 0.50 = 7. Rounding absorbs floating-point error
// and picks the nearest step for a scale between two, so 0.72 gives 1.4 and then 1. The result is
// not clamped here; QSlider::setValue() keeps it in range.
int KanbanScreenFilters::fontScaleStep(double scale)
{
    return qRound((scale - KanbanBoardRules::minFontScale) * 10.0
                  / (KanbanBoardRules::maxFontScale - KanbanBoardRules::minFontScale));
}

void KanbanScreenFilters::sync()
{
    const KanbanBoardSettings &settings = m_state->query().settings();
    {
        // These four emit on changes made in code too. Unblocked, a scale of 0.72 would move the
        // slider to step 1 and be written back as 0.70, and a new interval would rebuild the timer
        // a second time. The blockers end with this brace.
        const QSignalBlocker a(m_hideUnmatched), b(m_progress), c(m_fontScale), d(m_refresh);
        m_hideUnmatched->setChecked(settings.hideUnmatched);
        m_progress->setValue(qRound(settings.minProgress));
        m_fontScale->setValue(fontScaleStep(settings.fontScale));
        m_refresh->setValue(m_state->refreshMinutes());
    }
    // setText() sends the cursor to the end, so writing an equal text would disturb someone typing
    // in the middle of the filter.
    if (m_filter->text() != settings.filter) {
        m_filter->setText(settings.filter);
    }
    m_priority->setInitialValue(settings.priority);
    const bool working = m_state->loading() || m_state->busy();
    m_priority->setEnabled(!working);
    m_progressText->setText(QString::number(qRound(settings.minProgress)) + QLatin1Char('%'));
    // Taken from the stored scale, not from the slider's step, so a scale between two steps still
    // shows its own percentage.
    m_fontScaleText->setText(QString::number(qRound(settings.fontScale * 100)) + QLatin1Char('%'));
    m_refreshText->setText(QString::number(m_state->refreshMinutes()) + QStringLiteral(" min"));
    // Only the caption depends on the pending id; the click calls create() in both cases.
    m_create->setText(m_state->writes().pendingId() ? QStringLiteral("CONFIRMAR CRIAÇÃO") : QStringLiteral("CRIAR"));
    m_create->setEnabled(!working);
    // Unlike the priority list and the create button, reload stays enabled during a write; only a
    // running read disables it.
    m_reload->setEnabled(!m_state->loading());
}
