/*
 * Builds a side menu that covers its parent: a panel of module tiles on the left and a translucent
 * shade over the rest. The constructor makes the tiles from the menu sections and leaves the
 * drawer hidden; opening fits it to the parent, and an event filter on the parent keeps it fitted
 * afterwards. A tap on a tile only reports the module's index, and the checked mark moves when
 * setSelected() is called. A press on the shade hides the drawer, but choosing a tile or the
 * sign-out does not hide it here.
 */
#include "office/shell/workspace_drawer.h"

#include "controls/unavailable_page.h"
#include "office/shell/workspace_modules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kPanelWidth = 290;

QPushButton *tile(const QString &icon, const QString &label, QWidget *parent)
{
    auto *button = new QPushButton(QIcon::fromTheme(icon), label, parent);
    button->setFlat(true);
    button->setCheckable(true);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; padding: 8px 14px; border: none; border-radius: 18px; }"
        "QPushButton:checked { background: #d7ecea; font-weight: bold; }"
        "QPushButton:hover { background: #eef5f4; }"));
    return button;
}

// A module not in this build: greyed, with a "Em breve" tag on the right of its tile. It can
// still be chosen, and says so in the same words as everywhere else.
void markUnavailable(QPushButton *button, int index)
{
    button->setProperty("unavailable", true);
    button->setToolTip(UnavailablePage::message());
    // Appended to the tile's own sheet, because setting a new one alone would lose its padding,
    // checked and hover rules.
    button->setStyleSheet(button->styleSheet() + QStringLiteral("QPushButton { color: #8a9aa6; }"));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 10, 0);
    row->addStretch();
    auto *tag = new QLabel(QStringLiteral("Em breve"), button);
    tag->setObjectName(QStringLiteral("drawerSoon%1").arg(index));
    // The tag lies on top of the button, so without this a tap on it would not reach the tile.
    tag->setAttribute(Qt::WA_TransparentForMouseEvents);
    tag->setStyleSheet(QStringLiteral(
        "background: #eef1f3; color: #5f7480; border-radius: 8px; padding: 1px 8px; font-size: 8pt;"));
    row->addWidget(tag, 0, Qt::AlignVCenter);
}
} // namespace

WorkspaceDrawer::WorkspaceDrawer(std::function<bool(int module)> available, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspaceDrawer"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("drawerPanel"));
    m_panel->setAutoFillBackground(true);
    // The id selector keeps the white on the panel; a bare rule would pass down to the widgets
    // inside it.
    m_panel->setStyleSheet(QStringLiteral("#drawerPanel { background: white; }"));

    auto *outer = new QVBoxLayout(m_panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(m_panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(12, 16, 12, 16);
    layout->setSpacing(2);

    auto *header = new QHBoxLayout;
    auto *logo = new QLabel(content);
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/logo-jq.png"))
                        .scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    header->addWidget(logo);
    auto *title = new QLabel(QStringLiteral("Quenzor Kivo"), content);
    title->setStyleSheet(QStringLiteral("font-size: 17pt; font-weight: bold; color: #1f4e79;"));
    header->addWidget(title, 1);
    layout->addLayout(header);
    layout->addSpacing(10);

    for (const MenuSection &section : WorkspaceModules::menuSections()) {
        auto *label = new QLabel(section.label, content);
        label->setObjectName(QStringLiteral("drawerSection"));
        label->setStyleSheet(QStringLiteral("color: #5f7480; font-weight: bold; padding: 10px 14px 4px 14px;"));
        layout->addWidget(label);
        // Section titles and tile labels are recorded in the order shown, for entries().
        m_entries.append(section.label);
        for (int index : section.modules) {
            const OfficeModuleDescription &module = WorkspaceModules::at(index);
            QPushButton *button = tile(module.icon, module.label, content);
            button->setObjectName(QStringLiteral("drawerModule%1").arg(index));
            // Asked once per tile while the drawer is built; a later change of the answer does not
            // reach the tile.
            if (!available(index)) {
                markUnavailable(button, index);
            }
            connect(button, &QPushButton::clicked, this, [this, index] {
                // The screen marks the tile; "TPV" never becomes the current module.
                m_tiles.value(index)->setChecked(!m_tiles.value(index)->isChecked());
                Q_EMIT moduleChosen(index);
            });
            layout->addWidget(button);
            m_tiles.insert(index, button);
            m_entries.append(module.label);
        }
    }
    layout->addSpacing(10);
    QPushButton *logout = tile(QStringLiteral("system-log-out"), QStringLiteral("Sair"), content);
    // The sign-out is an action, not a place: it takes no mark and stays out of m_tiles, which
    // setSelected() walks.
    logout->setCheckable(false);
    logout->setObjectName(QStringLiteral("drawerLogout"));
    connect(logout, &QPushButton::clicked, this, &WorkspaceDrawer::logoutChosen);
    layout->addWidget(logout);
    m_entries.append(QStringLiteral("Sair"));
    layout->addStretch();
    scroll->setWidget(content);

    // `parent` must not be null: the drawer takes its size from it and watches it for resizes.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    hide();
}

void WorkspaceDrawer::open()
{
    setGeometry(parentWidget()->rect());
    // No layout places the panel, so its geometry is set by hand, after the drawer's own because
    // height() must already be the new one.
    m_panel->setGeometry(0, 0, kPanelWidth, height());
    // Siblings made after the drawer would otherwise be drawn over it.
    raise();
    show();
}

void WorkspaceDrawer::close()
{
    hide();
}

void WorkspaceDrawer::setSelected(int module)
{
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        // An index without a tile, such as -1, leaves every tile unchecked.
        it.value()->setChecked(it.key() == module);
    }
}

QStringList WorkspaceDrawer::entries() const
{
    return m_entries;
}

bool WorkspaceDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        m_panel->setGeometry(0, 0, kPanelWidth, height());
    }
    // The resize is only observed; returning false lets the parent handle it as usual.
    return false;
}

void WorkspaceDrawer::mousePressEvent(QMouseEvent *event)
{
    // Presses on the panel's gaps and titles can arrive here too and must not close it. With a
    // panel 290 wide, x = 289 is still inside and x = 290 closes.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        close();
    }
}

void WorkspaceDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at an alpha of 80 out of 255 dims the workspace to about two thirds of its brightness.
    // The panel is a child, painted afterwards, so it stays undimmed.
    painter.fillRect(rect(), QColor(0, 0, 0, 80));
}
