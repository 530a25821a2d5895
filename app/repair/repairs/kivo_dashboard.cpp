/*
 * Builds the KIVO home page once, then refreshes it in place. The constructor runs the build
 * functions, which record the labels to refill in member lists, and then passes an empty data set
 * through setData so the page starts in its loading state. Later calls to setData refill those
 * labels in table order and rebuild the activity rows from scratch. Placement is separate: arrange
 * puts the cards into the grids and does so again when the width changes. Both setData and arrange
 * use the built widgets without null checks, so they must come after the building.
 */
#include "repair/repairs/kivo_dashboard.h"

#include "platform/seams.h"
#include "platform/ui/kivo_style.h"
#include "repair/repairs/kivo_dashboard_layout.h"
#include "repair/repairs/kivo_dashboard_parts.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>

namespace KivoDashboardPage {
using Glyph = KivoDashboardParts::Glyph;

// The key is the indicator's name, the stem of its monthly indicator and the suffix of two object
// names, so it must not follow changes to the displayed label.
struct Kpi
{
    const char *label;
    const char *key;
    Glyph glyph;
    QRgb colour;
};

// The order here is the order on screen and the index into m_kpiValues and m_kpiMonths. The
// constructor and setData loop to a literal 4, so adding or removing an entry means changing those
// loops as well.
const Kpi kpis[] = {
    {"Clientes", "Clientes", Glyph::people, 0xFF087D8D},
    {"Catálogo", "Catalogo", Glyph::inventory, 0xFF5C9ED6},
    {"Ordens", "Ordens", Glyph::assignment, 0xFFF1AD4B},
    {"Tarefas KanBan", "Tarefas", Glyph::board, 0xFF217185},
};

struct SummaryRow
{
    const char *label;
    const char *key;
    QRgb colour;
    // Marks an indicator that arrives as a bare number: "75" is shown as "75%".
    bool percent;
};

// buildSummary walks the whole table, but setData refills a fixed count of 4, so a fifth row would
// stay blank until that loop is raised.
const SummaryRow summaryRows[] = {
    {"Ordens concluídas", "Concluidas", 0xFF087D8D, false},
    {"Ordens em andamento", "Andamento", 0xFF5C9ED6, false},
    {"Ordens pendentes/inativas", "Pendentes", 0xFFF1AD4B, false},
    {"Taxa de conclusão", "TaxaConclusao", 0xFFA9CBD2, true},
};

// arrange subtracts this twice from the summary card's width to find the room inside, so the
// card's margins and that sum must use the same value.
constexpr int cardPadding = 20;

// QColor built from a QRgb ignores the alpha byte and name() gives "#rrggbb", so 0xFF087D8D
// reaches the style sheet as "#087d8d". The text format stays on QLabel's automatic detection; a
// caller that needs literal text must set PlainText afterwards.
QLabel *label(const QString &text, qreal points, bool bold, QRgb colour, QWidget *parent)
{
    auto *out = new QLabel(text, parent);
    QFont font = out->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    out->setFont(font);
    out->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QColor(colour).name()));
    return out;
}

QLabel *cardTitle(const QString &text, QWidget *parent)
{
    return label(text, 12, true, 0xFF1B2B33, parent);
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace KivoDashboardPage


KivoDashboard::KivoDashboard(QuenzorSession session, QWidget *parent)
    : QWidget(parent)
    , m_session(std::move(session))
{
    using namespace KivoDashboardPage;
    setObjectName(QStringLiteral("kivoDashboard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Without a horizontal scroll bar, content that is too wide cannot be scrolled to, so arrange
    // has to fit the cards to the width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    m_page = new QVBoxLayout(content);
    m_page->setSpacing(KivoDashboardLayout::cardGap);
    m_page->addWidget(buildHeading());

    m_busy = new QProgressBar(content);
    m_busy->setObjectName(QStringLiteral("kivoDashboardBusy"));
    // An equal minimum and maximum makes Qt show a moving busy bar instead of a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(4);
    m_page->addWidget(m_busy);
    m_error = label(QString(), 10, false, 0xFF725713, content);
    m_error->setObjectName(QStringLiteral("kivoDashboardError"));
    m_error->setWordWrap(true);
    m_page->addWidget(m_error);

    m_cardGrid = new QGridLayout;
    m_cardGrid->setSpacing(KivoDashboardLayout::cardGap);
    // The cards are created in table order but not placed yet; arrange adds them to the grid,
    // which also moves them under the content widget.
    for (int i = 0; i < 4; ++i) {
        m_kpis.append(buildKpi(i));
    }
    m_page->addLayout(m_cardGrid);
    m_lowerGrid = new QGridLayout;
    m_lowerGrid->setSpacing(KivoDashboardLayout::cardGap);
    m_summary = buildSummary();
    m_activities = buildActivities();
    m_information = buildInformation();
    m_page->addLayout(m_lowerGrid);
    m_page->addStretch(1);
    // Default data has loading set and no error, so the busy bar shows and the "no activities"
    // message does not. This indexes the label lists, so it must follow the build calls.
    setData(KivoDashboardData{});
    // m_arrangedWidth starts at -1, so this first call does the placement without waiting for a
    // resize event.
    arrange(width());
}

QWidget *KivoDashboard::buildHeading()
{
    using namespace KivoDashboardPage;
    auto *heading = new QWidget(this);
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(QStringLiteral("Bem-vindo ao KIVO"), 20, true, 0xFF1B2B33, heading));
    titles->addWidget(label(QStringLiteral("Área inicial do sistema"), 10, false, 0xFF5F7480, heading));
    row->addLayout(titles);
    row->addStretch(1);
    // The greeting has a widget of its own so that arrange can hide it with one call while the
    // titles and the person glyph stay.
    m_greeting = new QWidget(heading);
    m_greeting->setObjectName(QStringLiteral("kivoGreeting"));
    auto *greeting = new QVBoxLayout(m_greeting);
    greeting->setContentsMargins(0, 0, 0, 0);
    // The name is inserted into rich text, so it is escaped first; a "<" in it would otherwise be
    // read as markup.
    QLabel *hello = label(QStringLiteral("Olá, <b>%1</b>").arg(m_session.user.toHtmlEscaped()), 10, false, 0xFF1B2B33,
                          m_greeting);
    hello->setTextFormat(Qt::RichText);
    hello->setAlignment(Qt::AlignRight);
    QLabel *company =
        label(QStringLiteral("Empresa: ") + m_session.company, 9, false, 0xFF5F7480, m_greeting);
    // The company name is not escaped, so plain text is what keeps its characters literal.
    company->setTextFormat(Qt::PlainText);
    company->setAlignment(Qt::AlignRight);
    greeting->addWidget(hello);
    greeting->addWidget(company);
    row->addWidget(m_greeting);
    row->addWidget(new KivoGlyph(Glyph::person, KivoStyle::primary(), true, 44, heading));
    return heading;
}

// The index must be 0 to 3 and is not checked. Each call appends to m_kpiValues and m_kpiMonths,
// so the calls must run once per index in ascending order, or setData would write into the wrong
// card.
KivoDashboardCard *KivoDashboard::buildKpi(int index)
{
    using namespace KivoDashboardPage;
    const Kpi &kpi = kpis[index];
    auto *card = new KivoDashboardCard(QColor(kpi.colour), this);
    auto *box = new QVBoxLayout(card);
    // The card paints its accent bar from x = 1 to 6; the left margin of 24 instead of 20 leaves
    // room for it.
    box->setContentsMargins(cardPadding + 4, 16, cardPadding, 16);
    auto *top = new QHBoxLayout;
    top->addWidget(label(text(kpi.label), 10, true, 0xFF5F7480, card));
    top->addStretch(1);
    top->addWidget(new KivoGlyph(kpi.glyph, QColor(kpi.colour), false, 22, card));
    box->addLayout(top);
    QLabel *value = label(QString(), 22, true, 0xFF1B2B33, card);
    value->setObjectName(QStringLiteral("kivoKpi_") + text(kpi.key));
    value->setTextFormat(Qt::PlainText);
    box->addWidget(value);
    QLabel *month = label(QString(), 9, false, 0xFF087D8D, card);
    month->setObjectName(QStringLiteral("kivoKpiMonth_") + text(kpi.key));
    month->setTextFormat(Qt::PlainText);
    box->addWidget(month);
    m_kpiValues.append(value);
    m_kpiMonths.append(month);
    return card;
}

KivoDashboardCard *KivoDashboard::buildSummary()
{
    using namespace KivoDashboardPage;
    // An invalid colour makes the card leave out the accent bar.
    auto *card = new KivoDashboardCard(QColor(), this);
    auto *box = new QVBoxLayout(card);
    box->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    box->addWidget(cardTitle(QStringLiteral("Resumo das ordens"), card));
    // This direction is provisional: arrange switches it between side by side and stacked.
    m_summaryBody = new QBoxLayout(QBoxLayout::LeftToRight);
    m_summaryBody->setSpacing(24);
    m_ring = new KivoCompletionRing(card);
    m_ring->setObjectName(QStringLiteral("kivoRing"));
    m_summaryBody->addWidget(m_ring, 0, Qt::AlignCenter);
    auto *rows = new QVBoxLayout;
    for (const SummaryRow &summary : summaryRows) {
        auto *line = new QHBoxLayout;
        auto *dot = new QLabel(card);
        dot->setFixedSize(10, 10);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(QColor(summary.colour).name()));
        line->addWidget(dot);
        // The stretch gives spare width to the caption, which pushes the values to the right edge.
        line->addWidget(label(text(summary.label), 10, false, 0xFF1B2B33, card), 1);
        QLabel *value = label(QString(), 10, true, 0xFF1B2B33, card);
        value->setObjectName(QStringLiteral("kivoSummary_") + text(summary.key));
        value->setTextFormat(Qt::PlainText);
        line->addWidget(value);
        rows->addLayout(line);
        m_summaryValues.append(value);
    }
    m_summaryBody->addLayout(rows, 1);
    box->addLayout(m_summaryBody);
    return card;
}

// Leaves the list empty. showActivities deletes whatever the list holds on each refresh, so
// nothing permanent may be added to m_activityList.
KivoDashboardCard *KivoDashboard::buildActivities()
{
    using namespace KivoDashboardPage;
    auto *card = new KivoDashboardCard(QColor(), this);
    auto *box = new QVBoxLayout(card);
    box->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    box->addWidget(cardTitle(QStringLiteral("Últimas atividades"), card));
    m_activityList = new QVBoxLayout;
    m_activityList->setSpacing(10);
    box->addLayout(m_activityList);
    return card;
}

KivoDashboardCard *KivoDashboard::buildInformation()
{
    using namespace KivoDashboardPage;
    auto *card = new KivoDashboardCard(QColor(), this);
    auto *box = new QVBoxLayout(card);
    box->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    box->addWidget(cardTitle(QStringLiteral("Informação"), card));
    QLabel *sentence = label(QStringLiteral("Os indicadores desta página são obtidos diretamente dos registos da "
                                            "empresa da sessão atual."),
                             10, false, 0xFF5F7480, card);
    sentence->setWordWrap(true);
    box->addWidget(sentence);
    return card;
}

// Replaces the previous data as a whole; nothing is merged, so an indicator missing from the new
// set falls back to a dash.
void KivoDashboard::setData(KivoDashboardData data)
{
    using namespace KivoDashboardPage;
    m_data = std::move(data);
    const Row &indicators = m_data.indicators;
    m_busy->setVisible(m_data.loading);
    m_error->setVisible(m_data.error.has_value());
    m_error->setText(m_data.error.value_or(QString()));
    for (int i = 0; i < 4; ++i) {
        const QString key = text(kpis[i].key);
        m_kpiValues[i]->setText(KivoDashboardLayout::value(indicators, key));
        // For "Clientes" this reads "ClientesMes"; a value of "3" gives "↑ 3 este mês".
        m_kpiMonths[i]->setText(QStringLiteral("↑ ") + KivoDashboardLayout::value(indicators, key + QStringLiteral("Mes"))
                                + QStringLiteral(" este mês"));
    }
    for (int i = 0; i < 4; ++i) {
        const QString value = KivoDashboardLayout::value(indicators, text(summaryRows[i].key));
        m_summaryValues[i]->setText(summaryRows[i].percent ? value + QLatin1Char('%') : value);
    }
    // The arc and the text are derived separately from one indicator: "120" fills the circle but
    // is still written "120%", and "66,7" keeps its text while the comma leaves the arc at 0.
    m_ring->setValue(KivoDashboardLayout::ringFill(indicators),
                     KivoDashboardLayout::value(indicators, QStringLiteral("TaxaConclusao")) + QLatin1Char('%'));
    showActivities();
}

void KivoDashboard::showActivities()
{
    using namespace KivoDashboardPage;
    // takeAt removes the item but leaves its widget alive on the card, so both are deleted. It
    // returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = m_activityList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The message waits for loading to end, so it does not flash up before the rows arrive. A
    // failed load without rows shows it together with the error.
    if (m_data.activities.isEmpty() && !m_data.loading) {
        QLabel *empty = label(QStringLiteral("Ainda não existem atividades para apresentar."), 10, false, 0xFF5F7480,
                              m_activities);
        empty->setObjectName(QStringLiteral("kivoNoActivities"));
        m_activityList->addWidget(empty);
    }
    // Read once so that every row is judged against the same day, even if midnight passes during
    // the loop.
    const QDateTime now = Clock::now();
    for (const Row &activity : std::as_const(m_data.activities)) {
        const QString type = activity.value(QStringLiteral("Tipo"));
        // An unknown type gets the inventory glyph, in step with activityKind, which names it
        // "Artigo"; a new type needs a case in both.
        const Glyph glyph = type == u"ordem" ? Glyph::assignment : type == u"cliente" ? Glyph::person : Glyph::inventory;
        auto *line = new QWidget(m_activities);
        line->setObjectName(QStringLiteral("kivoActivity"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new KivoGlyph(glyph, KivoStyle::primary(), true, 30, line), 0, Qt::AlignTop);
        const QString description = KivoDashboardLayout::activityKind(type) + QStringLiteral(" #")
            + activity.value(QStringLiteral("Referencia")) + QStringLiteral(" — ")
            + activity.value(QStringLiteral("Descricao"));
        QLabel *what = label(description, 10, false, 0xFF1B2B33, line);
        what->setTextFormat(Qt::PlainText);
        what->setWordWrap(true);
        // Two lines at most.
        what->setMaximumHeight(what->fontMetrics().lineSpacing() * 2 + 2);
        what->setToolTip(description);
        row->addWidget(what, 1);
        QLabel *when = label(KivoDashboardLayout::dateText(activity.value(QStringLiteral("DataEvento")), now), 9, false,
                             0xFF5F7480, line);
        when->setObjectName(QStringLiteral("kivoActivityDate"));
        when->setTextFormat(Qt::PlainText);
        row->addWidget(when, 0, Qt::AlignTop);
        m_activityList->addWidget(line);
    }
}

void KivoDashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width());
}

// Picks the layout for a page width and moves the existing cards into it; no card is created or
// deleted here.
void KivoDashboard::arrange(int width)
{
    using namespace KivoDashboardPage;
    // Height-only resizes end here, as do repeated calls with an unchanged width.
    if (width == m_arrangedWidth) {
        return;
    }
    m_arrangedWidth = width;
    using namespace KivoDashboardLayout;
    const int margin = sideMargin(width);
    m_page->setContentsMargins(margin, 22, margin, 22);
    m_greeting->setVisible(showsGreeting(width));
    const int columns = cardColumns(width);
    for (int i = 0; i < m_kpis.size(); ++i) {
        m_cardGrid->removeWidget(m_kpis[i]);
        // Fills row by row: with 2 columns, card 3 goes to row 1, column 1.
        m_cardGrid->addWidget(m_kpis[i], i / columns, i % columns);
        m_kpis[i]->setFixedWidth(cardWidth(width));
    }
    // All three leave the grid first because their cells and spans differ between the two
    // arrangements. removeWidget does not delete them.
    for (QWidget *card : {static_cast<QWidget *>(m_summary), static_cast<QWidget *>(m_activities),
                          static_cast<QWidget *>(m_information)}) {
        m_lowerGrid->removeWidget(card);
    }
    // At width 1200 this is 1200 - 68 = 1132, and with two columns (1132 - 22) / 2 = 555. Taking
    // off 40 of padding leaves 515, enough for ring and rows side by side. In one column they
    // stack below a page width of 522.
    int summaryWidth = width - 2 * margin;
    if (twoColumns(width)) {
        // Spans both rows so the other two cards can stack beside it; AlignTop keeps it at its own
        // height instead of stretching over them.
        m_lowerGrid->addWidget(m_summary, 0, 0, 2, 1, Qt::AlignTop);
        m_lowerGrid->addWidget(m_activities, 0, 1);
        m_lowerGrid->addWidget(m_information, 1, 1);
        m_lowerGrid->setColumnStretch(0, 1);
        m_lowerGrid->setColumnStretch(1, 1);
        summaryWidth = (summaryWidth - cardGap) / 2;
    } else {
        m_lowerGrid->addWidget(m_summary, 0, 0);
        m_lowerGrid->addWidget(m_activities, 1, 0);
        m_lowerGrid->addWidget(m_information, 2, 0);
        m_lowerGrid->setColumnStretch(0, 1);
        // A grid keeps a column's stretch after its widgets leave, so without this reset the empty
        // second column would still take half the width.
        m_lowerGrid->setColumnStretch(1, 0);
    }
    m_summaryBody->setDirection(summarySideBySide(summaryWidth - 2 * cardPadding) ? QBoxLayout::LeftToRight
                                                                                   : QBoxLayout::TopToBottom);
}
