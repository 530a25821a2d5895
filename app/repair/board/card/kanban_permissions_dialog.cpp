/*
 * Asks the service what one user may do on one card and shows the answer as a list of marks.
 * show() creates the dialog and waits for it, the first show event starts read(), and linesOf()
 * turns the reply into lines. A stack of pages holds the progress bar, a message and the list, and
 * read() ends by choosing one of the last two. Since the dialog may be gone before the reply
 * arrives, read() checks that it still exists before touching any member.
 */
#include "repair/board/card/kanban_permissions_dialog.h"

#include "core/errors/office_failure_text.h"
#include "platform/ui/dialog_room.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/records/kanban_service.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kanbanPermissionsWidth = 580;

// The reply spells the two permission fields "Permisson".
const char *const kanbanPermissionFields[][2] = {
    {"File.View", "Ficheiros — ver"},          {"File.Insert", "Ficheiros — adicionar"},
    {"File.Delete", "Ficheiros — eliminar"},   {"User.View", "Utilizadores — ver"},
    {"User.Insert", "Utilizadores — adicionar"}, {"User.Delete", "Utilizadores — eliminar"},
    {"Note.View", "Notas — ver"},              {"Note.Insert", "Notas — adicionar"},
    {"Note.Delete", "Notas — eliminar"},       {"Agenda.Insert", "Agenda — adicionar"},
    {"Agenda.Delete", "Agenda — eliminar"},    {"History.View", "Histórico — ver"},
    {"Permisson.View", "Permissões — ver"},    {"Permisson.Change", "Permissões — alterar"},
    {"Link.View", "Links — ver"},              {"Link.Insert", "Links — adicionar"},
    {"Link.Delete", "Links — eliminar"},       {"Maps.View", "Mapas — ver"},
    {"Maps.Change", "Mapas — alterar"},        {"Change", "Cartão — alterar"},
    {"State.Change", "Cartão — mover"},
};

} // namespace

// The members are built in the order the header declares them, and some depend on it: m_scroll
// needs m_body as its parent and m_lines needs m_list. Reordering the fields in the header would
// hand over uninitialised pointers.
KanbanPermissionsDialog::KanbanPermissionsDialog(std::shared_ptr<KanbanService> client, QString cardId, QString user,
                                                 QWidget *parent)
    : QDialog(parent)
    , m_client(std::move(client))
    , m_cardId(std::move(cardId))
    , m_user(std::move(user))
    , m_body(new QStackedWidget(this))
    , m_text(new QLabel(this))
    , m_scroll(new QScrollArea(m_body))
    , m_list(new QWidget)
    , m_lines(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("kanbanPermissionsDialog"));
    // Uses m_user because the parameter user has already been moved from.
    const QString title = QStringLiteral("Permissões · ") + m_user;
    setWindowTitle(title);
    setFixedWidth(kanbanPermissionsWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("kanbanPermissionsTitle"));
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);

    m_load = LoadPages::addTo(m_body, QStringLiteral("kanbanPermissions"), QStringLiteral("Tentar novamente"));
    // Read once per opening: no retry here.
    m_load.retry->hide();
    m_load.progress->setFixedHeight(80);
    m_text->setObjectName(QStringLiteral("kanbanPermissionsText"));
    m_text->setWordWrap(true);
    m_body->addWidget(m_text);
    m_lines->setSpacing(0);
    m_scroll->setObjectName(QStringLiteral("kanbanPermissionsList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // m_list was created without a parent; the scroll area takes ownership of it here.
    m_scroll->setWidget(m_list);
    m_body->addWidget(m_scroll);
    m_body->setCurrentWidget(m_load.progress);
    column->addWidget(m_body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setObjectName(QStringLiteral("kanbanPermissionsClose"));
    KivoStyle::setKind(close, KivoStyle::Kind::textButton);
    buttons->addWidget(close);
    column->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    KivoStyle::apply(this);
}

KanbanPermissionsDialog::~KanbanPermissionsDialog() = default;

// An empty reply or an empty first row gives nullopt. A first row with other content still gives
// all 21 lines, and a permission it does not mention counts as not allowed. Rows after the first
// are ignored.
std::optional<QList<KanbanPermissionsDialog::Line>> KanbanPermissionsDialog::linesOf(const Rows &rows)
{
    const Row first = rows.isEmpty() ? Row() : rows.first();
    if (first.isEmpty()) {
        return std::nullopt;
    }
    QList<Line> lines;
    for (const auto &[field, label] : kanbanPermissionFields) {
        // Lower-casing accepts any spelling of the word: "TRUE" becomes "true" and is allowed, "1"
        // is allowed, while "yes", "0" or a missing field is not.
        const QString value = first.value(QString::fromLatin1(field)).toLower();
        lines.append({QString::fromUtf8(label), value == QLatin1String("1") || value == QLatin1String("true")});
    }
    return lines;
}

void KanbanPermissionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive more than one show event. Without this flag a second one would read
    // again and append the same lines below the first set.
    if (!m_started) {
        m_started = true;
        TaskRunner::run(this, read());
    }
}

QCoro::Task<void> KanbanPermissionsDialog::read()
{
    // The dialog can be destroyed while the call is awaited, and the guarded pointer then turns
    // null. The service is copied to a local so that it outlives the dialog until the call is
    // finished.
    QPointer<KanbanPermissionsDialog> self(this);
    const std::shared_ptr<KanbanService> client = m_client;
    const QString operation = QStringLiteral("Permissions");
    const Row fields{{QStringLiteral("User"), m_user}};
    Rows rows;
    try {
        rows = co_await client->call(operation, m_cardId, fields);
    } catch (...) {
        // The guard is tested on the failure path too, because the call may fail after the dialog
        // has gone.
        if (self) {
            m_text->setText(OfficeFailureText::describe(std::current_exception()));
            m_body->setCurrentWidget(m_text);
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    const std::optional<QList<Line>> lines = linesOf(rows);
    if (!lines) {
        m_text->setText(QStringLiteral("O servidor não devolveu permissões para este utilizador."));
        m_body->setCurrentWidget(m_text);
        co_return;
    }
    const QColor green(0x2E, 0x7D, 0x32);
    const QColor red(0xC6, 0x28, 0x28);
    for (const Line &line : *lines) {
        auto *row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("kanbanPermission"));
        // The mark is only a picture, so the answer is also put into the accessible name, where a
        // screen reader can find it.
        row->setAccessibleName(line.label + (line.allowed ? QStringLiteral(": sim") : QStringLiteral(": não")));
        row->setProperty("allowed", line.allowed);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, KivoStyle::spaceXs, 0, KivoStyle::spaceXs);
        layout->addWidget(new QLabel(line.label, row), 1);
        auto *mark = new QLabel(row);
        const QIcon icon = line.allowed ? KivoIcons::checkCircle(green, true) : KivoIcons::cancel(red);
        mark->setPixmap(icon.pixmap(20, 20));
        layout->addWidget(mark);
        m_lines->addWidget(row);
    }
    // Takes up spare height below the last line, so a short list stays together at the top.
    m_lines->addStretch();
    m_body->setCurrentWidget(m_scroll);
    // It opened at the size of its progress bar: grow to show the lines, the whole dialog (its
    // "Fechar" included) within the window and the screen; the lines scroll when they do not fit.
    const QWidget *top = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect screen = DialogRoom::screenArea(top ? top : this);
    // Leaves 48 of the window's height free: a window 700 high allows 652, unless the screen
    // allows less. Without a window the starting figure is 600, and the result does not go below
    // 200.
    const int limit = qMax(200, qMin(top ? top->height() - 48 : 600, screen.height() - 2 * KivoStyle::spaceXl));
    // The height of everything except the list: title, button, margins and spacing.
    const int around = qMax(0, sizeHint().height() - m_scroll->sizeHint().height());
    // With a limit of 652 and 150 around the list, 502 remain: a list 300 high gets 300, and one
    // 700 high gets 502 and scrolls. The 96 keeps a usable strip when almost nothing remains.
    m_scroll->setMinimumHeight(qMin(m_list->sizeHint().height(), qMax(96, limit - around)));
    setMaximumHeight(limit);
    // Its new geometry in one step, from the size it asks for once the lines' layouts have
    // settled: the window system applies a resize later, so size() would still be the small one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Must come after the minimum and maximum heights are set and the layout requests delivered,
    // since the size hint and both bounds are read here.
    const QSize grown = sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize());
    QRect place(pos(), grown);
    // Placed while it was small: centred again on the window, then kept on the screen.
    if (top) {
        place.moveCenter(top->mapToGlobal(top->rect().center()));
    }
    setGeometry(DialogRoom::keptInside(place, screen));
}

// Without a host, or without a navigator for it, this returns at once and no dialog is created.
// Otherwise it stays suspended until the navigator's showDialog() completes.
QCoro::Task<void> KanbanPermissionsDialog::show(QWidget *host, std::shared_ptr<KanbanService> client, QString cardId,
                                                QString user)
{
    Navigator *navigator = host ? Navigator::of(host) : nullptr;
    if (!navigator) {
        co_return;
    }
    auto *dialog = new KanbanPermissionsDialog(std::move(client), std::move(cardId), std::move(user));
    // Over the card dialog, which is modal: as a pop-up of its window it still takes input,
    // and a click anywhere outside it closes it.
    dialog->setParent(host->window(), Qt::Popup);
    co_await navigator->showDialog(dialog);
}
