/*
 * Lays out the workspace's top bar as one row and turns button clicks into signals, leaving the
 * action to whoever owns the bar. The constructor creates every widget once, reading the module
 * shortcuts and the registered pages at that moment, so both must be registered before a bar is
 * made. Everything that depends on width goes through applyWidth(), which runs at the end of
 * construction, on each new title and on each resize. It measures the title with widestTitle() and
 * switches the buttons between icon and text.
 */
#include "office/shell/workspace_top_bar.h"

#include "office/shell/office_module.h"
#include "office/shell/workspace_modules.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Compared with the window's width in pixels: 900 is already wide, 899 still gets icon-only
// buttons.
constexpr int kWideWidth = 900;
constexpr int kTitlePoints = 16;
constexpr int kTitleSmallestPoints = 11;
constexpr int kTitleMinimumRoom = 150;

// The text doubles as the tooltip, so a button reduced to its icon can still be identified.
QToolButton *barButton(const QString &name, const QString &icon, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon::fromTheme(icon));
    button->setText(text);
    button->setToolTip(text);
    button->setAutoRaise(true);
    return button;
}
} // namespace

// `companyHeader` must not be null: it is dereferenced when it moves into the company box.
WorkspaceTopBar::WorkspaceTopBar(QWidget *companyHeader, const QString &userName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspaceTopBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("workspaceTitle"));
    row->addWidget(m_title);

    m_pos = barButton(QStringLiteral("posButton"), QStringLiteral("point-of-sale"), QStringLiteral("TPV"), this);
    connect(m_pos, &QToolButton::clicked, this, &WorkspaceTopBar::posRequested);
    row->addWidget(m_pos);
    m_ai = barButton(QStringLiteral("aiButton"), QStringLiteral("help-contents"), QStringLiteral("IA"), this);
    connect(m_ai, &QToolButton::clicked, this, &WorkspaceTopBar::aiRequested);
    row->addWidget(m_ai);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    auto *shortcuts = new QWidget(scroll);
    auto *shortcutRow = new QHBoxLayout(shortcuts);
    shortcutRow->setContentsMargins(0, 0, 0, 0);
    // The module shortcuts, then the registered pages.
    QList<std::pair<QString, QString>> all;
    for (const TopShortcut &shortcut : WorkspaceModules::topShortcuts()) {
        all.append({shortcut.label, shortcut.icon});
    }
    for (const OfficePageEntry &page : officePages()) {
        all.append({page.label, page.icon});
    }
    // The position in `all` becomes the number that shortcutRequested() carries. With four module
    // shortcuts, 0 to 3 are modules and 4 is the first page, so the receiver has to count in the
    // same order.
    for (int i = 0; i < all.size(); ++i) {
        QToolButton *button =
            barButton(QStringLiteral("shortcut%1").arg(i), all[i].second, all[i].first, shortcuts);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // `i` is captured by value; a reference would dangle once the loop has ended.
        connect(button, &QToolButton::clicked, this, [this, i] { Q_EMIT shortcutRequested(i); });
        shortcutRow->addWidget(button);
    }
    shortcutRow->addStretch();
    scroll->setWidget(shortcuts);
    // The height comes from the size hint, so it can only be set once the buttons are in the row.
    scroll->setFixedHeight(shortcuts->sizeHint().height() + 4);
    // The stretch of 1 gives the shortcuts the width the other widgets leave over; when there are
    // too many they scroll instead of widening the bar.
    row->addWidget(scroll, 1);

    m_companyBox = new QFrame(this);
    m_companyBox->setObjectName(QStringLiteral("company-header"));
    auto *box = new QVBoxLayout(m_companyBox);
    box->setContentsMargins(4, 0, 4, 0);
    box->setSpacing(1);
    auto *caption = new QLabel(QStringLiteral("Empresa"), m_companyBox);
    caption->setStyleSheet(QStringLiteral("color: #5f7480; font-size: 8pt;"));
    box->addWidget(caption);
    // The new parent makes the box delete the header with itself.
    companyHeader->setParent(m_companyBox);
    box->addWidget(companyHeader);
    auto *user = new QLabel(userName, m_companyBox);
    user->setObjectName(QStringLiteral("companyUser"));
    user->setStyleSheet(QStringLiteral("color: #5f7480; font-size: 8pt;"));
    box->addWidget(user);
    row->addWidget(m_companyBox);

    m_refresh = barButton(QStringLiteral("refreshButton"), QStringLiteral("view-refresh"), QStringLiteral("Atualizar"),
                          this);
    m_refresh->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(m_refresh, &QToolButton::clicked, this, &WorkspaceTopBar::refreshRequested);
    row->addWidget(m_refresh);

    m_logout = barButton(QStringLiteral("topLogoutButton"), QStringLiteral("system-log-out"), QStringLiteral("Sair"),
                         this);
    connect(m_logout, &QToolButton::clicked, this, &WorkspaceTopBar::logoutRequested);
    row->addWidget(m_logout);
    m_logout->setVisible(false);
    // Has to come last, since applyWidth() touches the title, the buttons and the company box.
    applyWidth();
}

void WorkspaceTopBar::setTitle(const QString &title)
{
    m_titleText = title;
    // The new title may be wider than every module label, so the type size and the box are worked
    // out again.
    applyWidth();
}

void WorkspaceTopBar::setRefreshEnabled(bool enabled)
{
    m_refresh->setEnabled(enabled);
}

void WorkspaceTopBar::setLogoutVisible(bool visible)
{
    m_logoutVisible = visible;
    m_logout->setVisible(visible);
}

void WorkspaceTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void WorkspaceTopBar::applyWidth()
{
    // The window's width decides, not the bar's own, which can be smaller when the bar shares the
    // window with other widgets.
    const int screenWidth = window() ? window()->width() : width();
    const bool wide = screenWidth >= kWideWidth;
    const Qt::ToolButtonStyle style = wide ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    m_pos->setToolButtonStyle(style);
    m_ai->setToolButtonStyle(style);
    m_logout->setToolButtonStyle(style);
    m_companyBox->setFixedWidth(wide ? 240 : 170);
    // The title's box fits the longest module name, so the buttons beside it stay where they
    // are whatever module is shown; a narrow window gets a smaller type, never a cut name.
    const int room = qMax(kTitleMinimumRoom, screenWidth / 4);
    // The room is a quarter of the window but at least 150: a 1200 pixel window gives 300, a 500
    // pixel one gives 150 rather than 125. The search starts at 16 points and stops at the first
    // size whose widest title fits.
    int points = kTitlePoints;
    int widest = 0;
    for (; points >= kTitleSmallestPoints; --points) {
        widest = widestTitle(points);
        if (widest <= room) {
            break;
        }
    }
    // When no size fits, the loop ends at 10 and this brings it back to 11. `widest` then still
    // holds the width measured at 11, so the lines below stay consistent.
    points = qMax(points, kTitleSmallestPoints);
    // The style sheet is set only when the size changes, which spares restyling the label on each
    // resize event. The field starts at 0, so the first call does set it.
    if (points != m_titlePoints) {
        m_titlePoints = points;
        m_title->setStyleSheet(QStringLiteral("font-size: %1pt; font-weight: bold; color: #1f4e79;").arg(points));
    }
    // Wrapping is the last resort, for a title too wide even at the smallest size.
    m_title->setWordWrap(widest > room);
    m_title->setFixedWidth(qMin(widest, room) + 6);
    m_title->setText(m_titleText);
    m_title->setToolTip(m_titleText);
}

// Measures on a copy of the label's font, made bold because the title is drawn bold. The current
// title counts too, as it need not be a module's label.
int WorkspaceTopBar::widestTitle(int points) const
{
    QFont font = m_title->font();
    font.setPointSize(points);
    font.setBold(true);
    const QFontMetrics metrics(font);
    int widest = metrics.horizontalAdvance(m_titleText);
    for (const OfficeModuleDescription &module : WorkspaceModules::all()) {
        widest = qMax(widest, metrics.horizontalAdvance(module.label));
    }
    return widest;
}
