/*
 * Shows the document types and the series of the selected one in two scroll areas, and turns
 * clicks into signals. Each call of show throws both contents away and builds them again from the
 * given View, so the marks, enabled states and texts follow that View and nothing is patched
 * afterwards. The click handlers carry copies of the rows they were built from, because the View
 * need not outlive the call. Separately, arrange puts the two areas side by side or one above the
 * other by the current width, without rebuilding their content.
 */
#include "office/admin/tablet_admin_documents.h"

#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>

namespace {
// The enabled state is fixed when the button is built; it changes with the next show, which makes
// a new button.
QToolButton *editButton(const QString &name, const QString &tip, bool enabled, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("✎"));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setEnabled(enabled);
    return button;
}

QScrollArea *scrollArea(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    // The content takes the width of the area, so entries and cards stretch with the window
    // instead of keeping their own size.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}
} // namespace

TabletAdminDocuments::TabletAdminDocuments(AdminRows::Language language, QWidget *parent)
    : QWidget(parent)
    , m_language(language)
{
    setObjectName(QStringLiteral("adminDocuments"));
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_typeArea = scrollArea(this);
    m_typeArea->setObjectName(QStringLiteral("adminTypeList"));
    m_divider = new QFrame(this);
    KivoStyle::setKind(m_divider, KivoStyle::Kind::divider);
    m_seriesArea = scrollArea(this);
    m_seriesArea->setObjectName(QStringLiteral("adminSeriesPane"));
    m_layout->addWidget(m_typeArea);
    m_layout->addWidget(m_divider);
    // The stretch gives the series pane the room left over, since arrange fixes the list and the
    // divider along the layout's direction.
    m_layout->addWidget(m_seriesArea, 1);
    // Called here as well as on resize, so that sizes and sideBySide() agree with the width before
    // the first resize event.
    arrange();
}

// This name hides QWidget::show() for callers holding this class: it replaces the content and does
// not make the widget visible.
void TabletAdminDocuments::show(const View &view)
{
    // The old content goes later: this may run inside a click of one of its buttons.
    if (QWidget *old = m_typeArea->takeWidget()) {
        // takeWidget passes ownership to the caller, so the old content must be deleted here.
        // Leaving it to setWidget would delete it at once, under a click handler that may still be
        // running. On the first call there is nothing to take.
        old->deleteLater();
    }
    if (QWidget *old = m_seriesArea->takeWidget()) {
        old->deleteLater();
    }
    // Both builders return a parentless widget with its layout already filled, as setWidget
    // expects, and the scroll area then owns it.
    m_typeArea->setWidget(buildTypes(view));
    m_seriesArea->setWidget(buildSeries(view));
}

QWidget *TabletAdminDocuments::buildTypes(const View &view)
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(KivoStyle::spaceS, KivoStyle::spaceS, KivoStyle::spaceS, KivoStyle::spaceS);
    column->setSpacing(KivoStyle::spaceXs);
    for (const Row &type : view.types) {
        const QString code = type.value(QStringLiteral("Tipo_Documento"));
        auto *entry = new QWidget(list);
        auto *line = new QHBoxLayout(entry);
        line->setContentsMargins(0, 0, 0, 0);
        auto *tap = new QPushButton(AdminRows::typeTitle(type) + QLatin1Char('\n') + AdminRows::typeSubtitle(type, m_language),
                                    entry);
        tap->setObjectName(QStringLiteral("adminType_") + code);
        tap->setCheckable(true);
        // With no type selected the comparison is false for each code, even an empty one, so no
        // entry is marked.
        tap->setChecked(view.selectedType == code);
        tap->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; border: none; "
                                          "border-radius: 8px; } QPushButton:checked { background: %1; }")
                               .arg(KivoStyle::primaryContainer().name()));
        // A tap while busy changes nothing, not even the mark.
        connect(tap, &QPushButton::clicked, this, [this, tap, code, busy = view.busy, selected = view.selectedType] {
            // Qt has already toggled the checkable button when clicked arrives, so the mark is put
            // back to what the view said. With "A" selected, a tap on "B" unmarks "B" again and
            // emits typeTapped("B"); the mark moves when the page calls show with the new
            // selection.
            tap->setChecked(selected == code);
            if (!busy) {
                Q_EMIT typeTapped(code);
            }
        });
        auto *edit = editButton(QStringLiteral("adminTypeEdit_") + code,
                                m_language.t(QStringLiteral("Alterar documento"), QStringLiteral("Edit document")),
                                !view.busy, entry);
        // The whole row is captured by value, so the edit starts from the values this entry was
        // built with.
        connect(edit, &QToolButton::clicked, this, [this, type] { Q_EMIT editType(type); });
        line->addWidget(tap, 1);
        line->addWidget(edit);
        column->addWidget(entry);
    }
    // Takes the spare height, so that a short list stays at the top instead of spreading out.
    column->addStretch();
    return list;
}

QWidget *TabletAdminDocuments::buildSeries(const View &view)
{
    auto *pane = new QWidget;
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
    column->setSpacing(KivoStyle::spaceM);
    // Without a selection the pane is just this prompt, and any series in the view are ignored.
    // The early return also guards the dereference of selectedType below.
    if (!view.selectedType) {
        auto *choose = new QLabel(m_language.t(QStringLiteral("Escolha um documento."), QStringLiteral("Select a document.")),
                                  pane);
        choose->setObjectName(QStringLiteral("adminChooseType"));
        choose->setAlignment(Qt::AlignCenter);
        column->addWidget(choose, 1);
        return pane;
    }
    const QString type = *view.selectedType;
    auto *head = new QHBoxLayout;
    auto *heading = new QLabel(m_language.t(QStringLiteral("Séries de ") + type, QStringLiteral("Series for ") + type), pane);
    heading->setObjectName(QStringLiteral("adminSeriesHeading"));
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    auto *create = new QPushButton(KivoIcons::add(KivoStyle::primary()),
                                   m_language.t(QStringLiteral("Nova série"), QStringLiteral("New series")), pane);
    create->setObjectName(QStringLiteral("adminNewSeries"));
    KivoStyle::setKind(create, KivoStyle::Kind::outlinedButton);
    create->setEnabled(!view.busy);
    // The signal carries no type: the receiver has to know which one is selected.
    connect(create, &QPushButton::clicked, this, &TabletAdminDocuments::newSeries);
    head->addWidget(heading, 1);
    head->addWidget(create);
    column->addLayout(head);
    // The heading and the create button are already in place, so the first series can be added
    // from the empty pane.
    if (view.series.isEmpty()) {
        auto *none = new QLabel(m_language.t(QStringLiteral("Sem séries."), QStringLiteral("No series.")), pane);
        none->setObjectName(QStringLiteral("adminNoSeries"));
        column->addWidget(none);
    }
    for (const Row &series : view.series) {
        column->addWidget(seriesCard(series, view.busy, pane));
    }
    column->addStretch();
    return pane;
}

QWidget *TabletAdminDocuments::seriesCard(const Row &series, bool busy, QWidget *parent)
{
    const QString code = series.value(QStringLiteral("Serie"));
    const AdminRows::SeriesCard lines = AdminRows::seriesCard(series, m_language);
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("adminSeries_") + code);
    KivoStyle::setKind(card, KivoStyle::Kind::card);
    auto *row = new QHBoxLayout(card);
    auto *text = new QVBoxLayout;
    // The position in this array sets the look and the object name: the title is adminSeriesLine1
    // and a heading, the other two follow as 2 and 3.
    const QString texts[] = {lines.title, lines.next, lines.at};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(texts[i], card);
        label->setObjectName(QStringLiteral("adminSeriesLine%1").arg(i + 1));
        if (i == 0) {
            KivoStyle::setKind(label, KivoStyle::Kind::heading);
        }
        text->addWidget(label);
    }
    row->addLayout(text, 1);
    auto *edit = editButton(QStringLiteral("adminSeriesEdit_") + code,
                            m_language.t(QStringLiteral("Alterar série"), QStringLiteral("Edit series")), !busy, card);
    connect(edit, &QToolButton::clicked, this, [this, series] { Q_EMIT editSeries(series); });
    auto *send = new QPushButton(m_language.t(QStringLiteral("Comunicar AT"), QStringLiteral("Send to AT")), card);
    send->setObjectName(QStringLiteral("adminSeriesSend_") + code);
    KivoStyle::setKind(send, KivoStyle::Kind::outlinedButton);
    // Sending needs more than editing: an inactive or non-fiscal series can still be edited while
    // its send button stays disabled.
    send->setEnabled(!busy && lines.canSend);
    connect(send, &QPushButton::clicked, this, [this, series] { Q_EMIT sendSeries(series); });
    row->addWidget(edit, 0, Qt::AlignTop);
    row->addWidget(send, 0, Qt::AlignVCenter);
    return card;
}

void TabletAdminDocuments::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void TabletAdminDocuments::arrange()
{
    // The limit belongs to the wide form: 800 px is side by side, 799 px is stacked.
    const bool wide = width() >= wideFrom;
    m_sideBySide = wide;
    // Turning the direction keeps the widgets and their order, so the divider stays between the
    // two areas.
    m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        // A fixed size sets both the minimum and the maximum, and it outlasts a change of
        // direction. The height must be released here, or a list that was stacked before would
        // stay 200 px high beside the series.
        m_typeArea->setMinimumHeight(0);
        m_typeArea->setMaximumHeight(QWIDGETSIZE_MAX);
        m_typeArea->setFixedWidth(typeListWidth);
        m_divider->setMinimumHeight(0);
        m_divider->setMaximumHeight(QWIDGETSIZE_MAX);
        m_divider->setFixedWidth(1);
    } else {
        // The reverse case: the 330 px width is released so that the list spans the page, and its
        // height is fixed instead.
        m_typeArea->setMinimumWidth(0);
        m_typeArea->setMaximumWidth(QWIDGETSIZE_MAX);
        m_typeArea->setFixedHeight(typeListHeight);
        m_divider->setMinimumWidth(0);
        m_divider->setMaximumWidth(QWIDGETSIZE_MAX);
        m_divider->setFixedHeight(1);
    }
}
