/*
 * Lets the cashier pick the table or card code of a sale and returns it as text to whoever awaits
 * choose(). Keypad, keyboard, table buttons and scanner feed select(), which checks the value and
 * closes the screen through finish(). Loading the tables and reading or storing a registration are
 * coroutines that share m_loading; while it is set, the actions are refused. They change members
 * and then call refresh(), which brings the widgets in line. After a service call they test a
 * QPointer before touching a member, since the screen may have been closed meanwhile.
 */
#include "pos/sale/selector/classic_terminal_selector_screen.h"

#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/pos_page_chrome.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/pos_command_service.h"
#include "pos/protocol/pos_service.h"
#include "pos/sale/scanner/classic_command_scanner_screen.h"
#include "pos/sale/selector/classic_table_grid_delegate.h"
#include "pos/sale/selector/classic_table_grid_model.h"
#include "pos/sale/selector/classic_terminal_selector_registration.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVariant>

#include <algorithm>

namespace {
QPushButton *keyButton(const QString &text, QWidget *parent)
{
    auto *key = new QPushButton(text, parent);
    // The object name must stay plain text, so the erase key is called "back" there; the digit 7
    // becomes "selector-key-7".
    key->setObjectName(QStringLiteral("selector-key-") + (text == u"⌫" ? QStringLiteral("back") : text));
    key->setFixedHeight(52);
    // Without focus of their own the keys leave it in the number field, so physical typing and
    // Return go on working between taps.
    key->setFocusPolicy(Qt::NoFocus);
    key->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #c5ccd3; border-radius: 8px;"
                                      " font-size: 22px; color: #2f3b48; } QPushButton:disabled { color: #b9c0c6; }"));
    return key;
}

QPushButton *wideButton(const QString &text, const QString &name, const QString &colour, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumHeight(46);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                         " font-size: 16px; font-weight: bold; } QPushButton:disabled { background: #b9c0c6; }")
                              .arg(colour));
    return button;
}
} // namespace

// The order of the steps counts: column and side must exist before refresh() touches their
// widgets, and the table load comes last because it starts by calling refresh() itself.
ClassicTerminalSelectorScreen::ClassicTerminalSelectorScreen(ClassicPositionRequest request, QWidget *parent)
    : QWidget(parent)
    , m_request(std::move(request))
    , m_texts(PosText::of(this))
    , m_card(isCard(m_request.terminal))
    , m_lastSeen(m_request.current)
{
    PosPageChrome::setUp(this, QStringLiteral("terminal-selector-screen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 8, 16, 12);

    auto *bar = new QHBoxLayout;
    auto *back = PosPageChrome::backButton(this, QStringLiteral("selector-back"), m_texts.ui(QStringLiteral("back")));
    bar->addWidget(back);
    const QString label = m_texts.ui(m_card ? QStringLiteral("cardCommand") : QStringLiteral("table"));
    auto *title = new QLabel(terminalName(m_request.terminal) + QStringLiteral(" · ") + label, this);
    title->setObjectName(QStringLiteral("selector-title"));
    title->setStyleSheet(QStringLiteral("color: #2f3b48; font-size: 20px; font-weight: bold;"));
    bar->addWidget(title, 1);
    if (!m_card) {
        m_refresh = new QPushButton(QStringLiteral("⟳"), this);
        m_refresh->setObjectName(QStringLiteral("selector-refresh"));
        m_refresh->setToolTip(m_texts.ui(QStringLiteral("refreshTables")));
        m_refresh->setAccessibleName(m_refresh->toolTip());
        m_refresh->setFlat(true);
        m_refresh->setFixedSize(40, 40);
        connect(m_refresh, &QPushButton::clicked, this, [this] { TaskRunner::run(this, loadTables()); });
        bar->addWidget(m_refresh);
    }
    root->addLayout(bar);

    auto *centre = new QWidget(this);
    centre->setMaximumWidth(980);
    centre->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_body = new QBoxLayout(QBoxLayout::LeftToRight, centre);
    m_body->setContentsMargins(0, 8, 0, 0);
    m_body->setSpacing(24);
    m_body->addWidget(buildColumn(), 0, Qt::AlignTop | Qt::AlignHCenter);
    m_side = buildSide();
    m_body->addWidget(m_side, 1);
    // Centred, up to 980 wide: the stretches share what the body leaves.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(centre, 100);
    row->addStretch(1);
    root->addLayout(row, 1);

    // Set before textChanged is connected, so the position the screen opens with is not handled as
    // an edit.
    m_number->setText(m_request.current);
    connect(m_number, &QLineEdit::textChanged, this, &ClassicTerminalSelectorScreen::numberChanged);
    refresh();
    if (!m_card) {
        // Runs as a coroutine: the constructor does not wait for the replies, and the screen shows
        // its loading page until they are in.
        TaskRunner::run(this, loadTables());
    }
}

ClassicTerminalSelectorScreen::~ClassicTerminalSelectorScreen() = default;

QWidget *ClassicTerminalSelectorScreen::buildColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("selector-column"));
    column->setFixedWidth(280);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *caption = new QLabel(m_texts.ui(m_card ? QStringLiteral("cardCommand") : QStringLiteral("table")), column);
    caption->setStyleSheet(QStringLiteral("color: #5b6670; font-size: 14px;"));
    layout->addWidget(caption);
    m_number = new QLineEdit(column);
    m_number->setObjectName(QStringLiteral("selector-number"));
    m_number->setAccessibleName(caption->text());
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setMinimumHeight(56);
    m_number->setStyleSheet(QStringLiteral("QLineEdit { font-size: 30px; border: 1px solid #c5ccd3; border-radius: 8px;"
                                           " background: white; }"));
    // A physical keyboard types within the same limits as the keypad. A card code is digits; a
    // table number is read as typed, marks included, so "1.234,50" is refused, not read as 123450.
    const int limit = m_card ? 6 : 10;
    m_number->setMaxLength(m_card ? limit : limit + 6);
    if (m_card) {
        // The pattern accepts zero digits because returnPressed is not sent while a validator
        // finds the text incomplete; Return on an empty field thus reaches select() and gets its
        // message. A validator does not check setText, so select() tests the code again.
        m_number->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(limit)), m_number));
    }
    // No value means that select() takes the text of the field.
    connect(m_number, &QLineEdit::returnPressed, this, [this] { TaskRunner::run(this, select(std::nullopt)); });
    layout->addWidget(m_number);
    if (m_card) {
        auto *hint = new QLabel(m_texts.ui(QStringLiteral("maxSixDigits")), column);
        hint->setObjectName(QStringLiteral("selector-hint"));
        hint->setStyleSheet(QStringLiteral("color: #7a848d; font-size: 12px;"));
        layout->addWidget(hint);
    }

    auto *keypad = new QGridLayout;
    keypad->setSpacing(8);
    // List order is grid order, three to a row: "0" has index 10 and lands in row 3, column 1,
    // counted from 0, between "C" and "⌫".
    const QStringList keys{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                           QStringLiteral("9"), QStringLiteral("C"), QStringLiteral("0"), QStringLiteral("⌫")};
    for (int i = 0; i < keys.size(); ++i) {
        QPushButton *key = keyButton(keys.at(i), column);
        // Copied for the lambda, which outlives the local key list.
        const QString text = keys.at(i);
        connect(key, &QPushButton::clicked, this, [this, text] { press(text); });
        keypad->addWidget(key, i / 3, i % 3);
        m_keys.append(key);
    }
    layout->addLayout(keypad);

    m_open = wideButton(m_texts.ui(QStringLiteral("open")), QStringLiteral("selector-open"), QStringLiteral("#2e9e4f"), column);
    connect(m_open, &QPushButton::clicked, this, [this] { TaskRunner::run(this, select(std::nullopt)); });
    layout->addWidget(m_open);
    if (m_card) {
        m_scan = wideButton(m_texts.ui(QStringLiteral("scanBarcode")), QStringLiteral("selector-scan"),
                            QStringLiteral("#2e7dd1"), column);
        connect(m_scan, &QPushButton::clicked, this, [this] { TaskRunner::run(this, scan()); });
        layout->addWidget(m_scan);
    }
    // Only balcao gets this button, in step with registerCommand(), which refuses the other
    // terminals. The caption is empty here because refresh() writes it according to whether the
    // form is shown.
    if (m_request.terminal == PosTerminal::balcao) {
        m_toggleRegistration = wideButton(QString(), QStringLiteral("selector-toggle-registration"),
                                          QStringLiteral("#5b6670"), column);
        connect(m_toggleRegistration, &QPushButton::clicked, this, &ClassicTerminalSelectorScreen::toggleRegistration);
        layout->addWidget(m_toggleRegistration);
    }
    m_errorLabel = new QLabel(column);
    m_errorLabel->setObjectName(QStringLiteral("selector-error"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: #c62828; font-size: 14px;"));
    layout->addWidget(m_errorLabel);
    layout->addStretch(1);
    return column;
}

// Gives card terminals the registration form and the others a stack of pages for the tables. The
// members of the branch not taken are left alone, which is why refresh() tests them before use.
QWidget *ClassicTerminalSelectorScreen::buildSide()
{
    if (m_card) {
        m_registration = new ClassicTerminalSelectorRegistration(m_texts, this);
        m_registration->setFixedWidth(320);
        // registerCommand() returns a bool that only select() needs, so a small coroutine awaits
        // it and drops the result. The page is passed as a parameter and not captured: parameters
        // are copied into the coroutine's frame, while captures would die with the temporary
        // lambda at the first suspension.
        connect(m_registration, &ClassicTerminalSelectorRegistration::registerRequested, this,
                [this] { TaskRunner::run(this, [](ClassicTerminalSelectorScreen *page) -> QCoro::Task<void> {
                             co_await page->registerCommand();
                         }(this)); });
        connect(m_registration, &ClassicTerminalSelectorRegistration::readRequested, this,
                [this] { TaskRunner::run(this, readRegistration()); });
        return m_registration;
    }
    m_tableArea = new QStackedWidget(this);
    auto *progress = new QProgressBar(m_tableArea);
    progress->setObjectName(QStringLiteral("selector-loading"));
    // An empty range makes the bar a moving busy sign, as the replies give no progress to measure.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(6);
    auto *progressPage = new QWidget(m_tableArea);
    auto *progressLayout = new QVBoxLayout(progressPage);
    progressLayout->addWidget(progress);
    progressLayout->addStretch(1);
    // The order in which pages are added is fixed by refresh(), which picks them by index: 0
    // loading, 1 tables, 2 no tables.
    m_tableArea->addWidget(progressPage);

    m_tableModel = new ClassicTableGridModel(m_texts.ui(QStringLiteral("free")), m_texts.ui(QStringLiteral("table")), this);
    m_tableView = new QListView(m_tableArea);
    m_tableView->setObjectName(QStringLiteral("selector-tables"));
    m_tableView->setModel(m_tableModel);
    m_tableView->setItemDelegate(new ClassicTableGridDelegate(m_tableView));
    m_tableView->setViewMode(QListView::IconMode);
    m_tableView->setFlow(QListView::LeftToRight);
    m_tableView->setWrapping(true);
    m_tableView->setResizeMode(QListView::Adjust);
    m_tableView->setMovement(QListView::Static);
    m_tableView->setUniformItemSizes(true);
    m_tableView->setGridSize(ClassicTableGridDelegate::cellSize());
    // A tap is a choice that goes straight to select(), so the view keeps no selection.
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setMouseTracking(true);
    m_tableView->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Passes the table number of TableRole, not the text drawn on the button, and goes through the
    // same checks as a typed number.
    connect(m_tableView, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (!m_loading) {
            TaskRunner::run(this, select(index.data(ClassicTableGridModel::TableRole).toString()));
        }
    });
    m_tableArea->addWidget(m_tableView);

    auto *none = new QLabel(m_texts.ui(QStringLiteral("noTablesAvailable")), m_tableArea);
    none->setObjectName(QStringLiteral("selector-no-tables"));
    none->setAlignment(Qt::AlignCenter);
    m_tableArea->addWidget(none);
    return m_tableArea;
}

bool ClassicTerminalSelectorScreen::isCard(PosTerminal terminal)
{
    // Every other terminal, mesaZero included, chooses a table.
    return terminal == PosTerminal::balcao || terminal == PosTerminal::varejo;
}

QStringList ClassicTerminalSelectorScreen::defaultTables(int count)
{
    // The count is the highest table number, with table 0 added: 5 gives "0" to "5", six entries.
    // A count of 0 or less still gives "0" and "1", and 5000 stops at "999".
    const int last = std::clamp(count, 1, 999);
    QStringList out;
    for (int table = 0; table <= last; ++table) {
        out.append(QString::number(table));
    }
    return out;
}

QString ClassicTerminalSelectorScreen::terminalName(PosTerminal terminal)
{
    switch (terminal) {
    case PosTerminal::restaurante:
        return QStringLiteral("POS 1");
    case PosTerminal::restaurante2:
        return QStringLiteral("POS 2");
    case PosTerminal::balcao:
        return QStringLiteral("POS 3");
    case PosTerminal::varejo:
        return QStringLiteral("POS 4");
    case PosTerminal::mesaZero:
        return QStringLiteral("POS 0");
    }
    // Reached only by a value outside the listed terminals. Without a default label the compiler
    // can warn when a new one is not handled above.
    return QStringLiteral("POS 0");
}

void ClassicTerminalSelectorScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ClassicTerminalSelectorScreen::relayout()
{
    // 32 is the left and right margin of the root layout, 16 each. On a card terminal the column
    // (280), the gap (24) and the form (320) need 624, which fits above the limit of 660: a width
    // of 692 still stacks them, 693 puts them side by side.
    const int room = width() - 32;
    const bool beside = room > (m_card ? 660 : 600);
    m_body->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Copies the state in the members to the widgets and decides nothing itself, so it can be called
// after any change. Widgets that only some terminals have are tested for null.
void ClassicTerminalSelectorScreen::refresh()
{
    for (QPushButton *key : std::as_const(m_keys)) {
        key->setEnabled(!m_loading);
    }
    m_open->setEnabled(!m_loading);
    if (m_scan) {
        m_scan->setEnabled(!m_loading);
    }
    if (m_toggleRegistration) {
        m_toggleRegistration->setEnabled(!m_loading);
        m_toggleRegistration->setText(m_registrationShown ? m_texts.ui(QStringLiteral("hideOptionalRegistration"))
                                                          : m_texts.ui(QStringLiteral("name")) + QStringLiteral(" / ")
                                                                + m_texts.ui(QStringLiteral("phone")));
    }
    if (m_refresh) {
        m_refresh->setEnabled(!m_loading);
    }
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    if (m_registration) {
        m_registration->setBusy(m_loading);
        m_registration->setMessage(m_message);
        m_registration->setVisible(m_registrationShown);
    }
    if (m_tableArea) {
        m_tableView->setEnabled(!m_loading);
        // Loading wins over the table list, so a reload hides the old buttons until the new state
        // is complete.
        m_tableArea->setCurrentIndex(m_loading ? 0 : (m_tables.isEmpty() ? 2 : 1));
    }
}

void ClassicTerminalSelectorScreen::press(const QString &key)
{
    if (m_loading) {
        return;
    }
    QString text = m_number->text();
    if (key == u"C") {
        text.clear();
    } else if (key == u"⌫") {
        // Erasing in an empty field does nothing.
        text.chop(1);
    } else if (text.size() < (m_card ? 6 : 10)) {
        // A key beyond the limit is ignored: the seventh digit of a card code leaves the six as
        // they are. Table numbers stop at ten here, as the keypad types no marks.
        text += key;
    }
    // Setting a different text runs numberChanged(), which also clears the registration fields and
    // the message.
    m_number->setText(text);
    m_number->setCursorPosition(int(text.size()));
    // numberChanged() does not run when the text stays the same, as with "C" on an empty field, so
    // the error is cleared here as well.
    setError(std::nullopt);
}

void ClassicTerminalSelectorScreen::numberChanged(const QString &text)
{
    // A text already handled must not wipe the registration fields a second time.
    if (text == m_lastSeen) {
        return;
    }
    m_lastSeen = text;
    // Name and telephone belong to the code that was in the field. Left in place, they would be
    // stored under the new code by the next select().
    if (m_registration) {
        m_registration->setValues(QString(), QString());
    }
    m_message.reset();
    m_error.reset();
    refresh();
}

void ClassicTerminalSelectorScreen::setError(std::optional<QString> error)
{
    // Replaces the error shown before; nothing hides the label.
    m_error = std::move(error);
    refresh();
}

void ClassicTerminalSelectorScreen::setMessage(std::optional<QString> message)
{
    m_message = std::move(message);
    refresh();
}

void ClassicTerminalSelectorScreen::finish(const QString &position)
{
    // Pops the route once only. Two quick confirmations would otherwise ask the navigator to close
    // the same screen twice.
    if (m_finished) {
        return;
    }
    m_finished = true;
    if (auto *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant(position));
    }
}

void ClassicTerminalSelectorScreen::toggleRegistration()
{
    m_registrationShown = !m_registrationShown;
    refresh();
    // Showing the form with a valid code in the field reads its stored data at once. Without one
    // the form just opens, whereas calling readRegistration() would greet the cashier with an
    // error.
    if (m_registrationShown && classicCommandCode(m_number->text())) {
        TaskRunner::run(this, readRegistration());
    }
}

// Reads the table list, then the open tickets, then the closes kept on this till. The results stay
// in locals until both replies are in, so members and model never mix a new list with old
// statuses. A failed list falls back to the configured tables; failed tickets leave the tables
// usable but show a retry message.
QCoro::Task<void> ClassicTerminalSelectorScreen::loadTables()
{
    if (m_card) {
        co_return;
    }
    // Becomes null when the screen is deleted during a wait; it is tested before any member is
    // used again, in the catch blocks too.
    QPointer<ClassicTerminalSelectorScreen> self(this);
    m_loading = true;
    m_error.reset();
    refresh();
    // Copies held by the coroutine, so they stay valid for the pending calls even if the screen
    // goes away.
    const GlobalData data = m_request.data;
    const QString documentType = m_request.documentType;
    QStringList tables;
    try {
        const std::optional<QString> reply = co_await PosService::getPosTables(data);
        if (!self) {
            co_return;
        }
        // A missing or blank reply leaves the list empty and ends in the same fallback as a failed
        // call.
        if (reply && !reply->trimmed().isEmpty()) {
            tables = classicTableNumbers(*reply);
        }
    } catch (...) {
        // A missing table list is not worth a message: the configured tables stand in.
        if (!self) {
            co_return;
        }
    }
    // Also covers a reply whose rows name no usable table. With a configured count of 3 the list
    // is then "0", "1", "2", "3".
    if (tables.isEmpty()) {
        tables = defaultTables(m_request.tableCount);
    }
    // classicTableNumbers() leaves table 0 out, so it goes in front here. The fallback list
    // already has it, hence the test.
    if (!tables.contains(QStringLiteral("0"))) {
        tables.prepend(QStringLiteral("0"));
    }
    // Without the open tickets an occupied table must not look free, so none is called free.
    std::optional<QMap<QString, ClassicTableStatus>> statuses;
    try {
        const std::optional<QString> reply = co_await PosService::getMesasAbertas(data);
        if (!self) {
            co_return;
        }
        // A blank reply leaves the statuses unknown. That differs from a reply without open
        // tickets, which gives an empty but known map and lets the tables be shown as free.
        if (reply && !reply->trimmed().isEmpty()) {
            statuses = classicOpenTableStatuses(*reply, documentType);
        }
    } catch (...) {
        if (!self) {
            co_return;
        }
    }
    // Nothing is awaited from here on, so members, model and page change in one go.
    m_tables = tables;
    m_statuses = statuses.value_or(QMap<QString, ClassicTableStatus>());
    m_statusesKnown = statuses.has_value();
    m_tableModel->setTables(m_tables, m_statuses, m_statusesKnown);
    // Only read here: a close kept unanswered is offered again when its table opens.
    QStringList kept;
    // Whole and partial closes go into one list; classicKeptCloseTables() finds out which kind
    // each text is.
    for (const PosCloseAttemptStore::Pending &pending : PosCloseAttemptStore::unansweredWholeCloses(data)
                                                           + PosCloseAttemptStore::unansweredPartialCloses(data)) {
        kept.append(pending.request);
    }
    m_tableModel->setKeptCloses(classicKeptCloseTables(kept), m_texts.ui(QStringLiteral("unansweredCloseTitle")));
    // The tables stay selectable beside this error; the refresh button runs the load again.
    if (!m_statusesKnown) {
        m_error = m_texts.ui(QStringLiteral("loadTablesRetry"));
    }
    m_loading = false;
    refresh();
}

// Checks a position and closes the screen with it. A value comes from a table button or the
// scanner, none means the text of the field. Each refusal leaves the screen open with an error
// that says why.
QCoro::Task<void> ClassicTerminalSelectorScreen::select(std::optional<QString> value)
{
    // While loading, the table list or a registration is still on its way; once finished, the
    // route is already being closed.
    if (m_loading || m_finished) {
        co_return;
    }
    QPointer<ClassicTerminalSelectorScreen> self(this);
    const QString candidate = value.value_or(m_number->text()).trimmed();
    if (m_card) {
        const std::optional<QString> code = classicCommandCode(candidate);
        if (!code) {
            setError(m_texts.ui(QStringLiteral("numericDigits1To6")));
            m_number->setFocus();
            co_return;
        }
        // A name or telephone typed in the open form is stored before leaving, so it is not lost
        // when the cashier goes straight to opening. A hidden form or two blank fields skip this.
        if (m_registrationShown
            && (!m_registration->name().trimmed().isEmpty() || !m_registration->phone().trimmed().isEmpty())) {
            // registerCommand() takes the code from the field and not from the value given here,
            // which is why scan() fills the field before it calls select().
            const bool registered = co_await registerCommand();
            // A failed store keeps the screen open, with the error already set by
            // registerCommand(). The pointer is tested first, as finish() needs a living screen.
            if (!self || !registered) {
                co_return;
            }
        }
        finish(*code);
        co_return;
    }
    bool notWhole = false;
    const std::optional<QString> table = classicTypedTable(candidate, &notWhole);
    // Tells a text that is no whole number, such as "12,5", from a blank one, so that each gets
    // its own message.
    if (notWhole) {
        setError(m_texts.ui(QStringLiteral("tableWholeNumber")));
        co_return;
    }
    // Only listed tables pass: with tables 0 to 20, "77" is refused like a blank field. Both sides
    // are canonical, so a typed "05" finds "5".
    if (!table || !m_tables.contains(*table)) {
        setError(m_texts.ui(QStringLiteral("selectRegisteredTable")));
        co_return;
    }
    finish(*table);
}

QCoro::Task<void> ClassicTerminalSelectorScreen::scan()
{
    if (m_loading) {
        co_return;
    }
    QPointer<ClassicTerminalSelectorScreen> self(this);
    const std::optional<QString> code = co_await ClassicCommandScannerScreen::read(this);
    // Nothing is returned when no code was read; the field then keeps what it had.
    if (!self || !code) {
        co_return;
    }
    // Goes through numberChanged(), so a different code also clears the name and telephone of the
    // previous card.
    m_number->setText(*code);
    // With the form open a scan only fetches the stored registration, leaving the cashier to look
    // at it and press the open button. Otherwise the scanned code is chosen at once and the screen
    // closes.
    if (m_registrationShown) {
        co_await readRegistration();
    } else {
        co_await select(*code);
    }
}

// Fetches the stored name and telephone of the code in the field. It needs the registration form,
// which exists on card terminals only.
QCoro::Task<void> ClassicTerminalSelectorScreen::readRegistration()
{
    const std::optional<QString> code = classicCommandCode(m_number->text());
    if (!code) {
        setError(m_texts.ui(QStringLiteral("numericDigits1To6")));
        co_return;
    }
    if (m_loading) {
        co_return;
    }
    QPointer<ClassicTerminalSelectorScreen> self(this);
    m_loading = true;
    m_error.reset();
    m_message.reset();
    refresh();
    const GlobalData data = m_request.data;
    try {
        const PosCommandRegistration stored = co_await PosCommandService::read(data, *code);
        if (!self) {
            co_return;
        }
        // What the service returns replaces whatever was typed. When the read fails, the fields
        // keep their text and only the error changes.
        m_registration->setValues(stored.name, stored.phone);
    } catch (...) {
        if (!self) {
            co_return;
        }
        m_error = m_texts.ui(QStringLiteral("commandRegistrationReadFailed"));
    }
    m_loading = false;
    refresh();
}

// Stores name and telephone under the code in the field and gives true only when the service call
// has succeeded; select() relies on that to decide whether the screen may close.
QCoro::Task<bool> ClassicTerminalSelectorScreen::registerCommand()
{
    // Refused without a message: only balcao stores registrations, and a second press during a
    // running call must not send another.
    if (m_request.terminal != PosTerminal::balcao || m_loading) {
        co_return false;
    }
    const std::optional<QString> code = classicCommandCode(m_number->text());
    if (!code) {
        setError(m_texts.ui(QStringLiteral("numericDigits1To6")));
        co_return false;
    }
    const QString name = m_registration->name().trimmed();
    const QString phone = m_registration->phone().trimmed();
    // One of the two is enough; a name without a telephone is stored with an empty telephone.
    if (name.isEmpty() && phone.isEmpty()) {
        setError(m_texts.ui(QStringLiteral("commandNameOrPhoneRequired")));
        co_return false;
    }
    QPointer<ClassicTerminalSelectorScreen> self(this);
    m_loading = true;
    m_error.reset();
    m_message.reset();
    refresh();
    const GlobalData data = m_request.data;
    bool registered = false;
    try {
        const PosCommandRegistration stored = co_await PosCommandService::registerCard(data, *code, name, phone);
        if (!self) {
            co_return false;
        }
        // The fields take over what the service answered, so the cashier sees its version and not
        // the typed one.
        m_registration->setValues(stored.name, stored.phone);
        m_message = m_texts.ui(QStringLiteral("commandRegistered"));
        registered = true;
    } catch (...) {
        if (!self) {
            co_return false;
        }
        m_error = m_texts.ui(QStringLiteral("commandRegistrationSaveFailed"));
    }
    m_loading = false;
    refresh();
    co_return registered;
}

// Shows the screen and waits for it to close. Nothing means that no position was chosen or that
// the owner has no navigator; the caller cannot tell the two apart.
QCoro::Task<std::optional<QString>> ClassicTerminalSelectorScreen::choose(QWidget *owner, ClassicPositionRequest request)
{
    Navigator *navigator = Navigator::of(owner);
    if (!navigator) {
        co_return std::nullopt;
    }
    const RouteResult result = co_await navigator->push(new ClassicTerminalSelectorScreen(std::move(request)));
    if (!result) {
        co_return std::nullopt;
    }
    // The text that finish() packed into the route result. Table "0" is a valid choice, so a
    // caller should test whether there is a value, not its number.
    co_return result->toString();
}
