/*
 * Runs the administration page in one of two modes, fixed at construction: document types with
 * their series, or the settings of one user. The data, the busy mark and the error live in
 * m_state; its changed signal leads to showState, which redraws the page from it. User actions go
 * the other way: edit and send ask in a dialog first, the user form calls back directly, and all
 * three end in write, which passes the operation to the state. The page can be destroyed while a
 * dialog is open, so the coroutines check a QPointer before they touch it again.
 */
#include "office/admin/tablet_admin_screen.h"

#include "office/admin/admin_rows.h"
#include "office/admin/tablet_admin_documents.h"
#include "office/admin/tablet_admin_edit_dialog.h"
#include "office/admin/tablet_admin_screen_state.h"
#include "office/admin/tablet_admin_send_dialog.h"
#include "office/admin/user_config_form.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/wheel_guard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

TabletAdminScreen::TabletAdminScreen(QuenzorService *service, QuenzorSession session, bool documentsMode,
                                     QWidget *parent)
    : QWidget(parent)
    , m_state(new TabletAdminScreenState(service, std::move(session), documentsMode, this))
    , m_supportUser(UserConfigForm::defaultSupportUser())
{
    setObjectName(QStringLiteral("tabletAdminScreen"));
    // Lets the page itself hold the keyboard focus, so Esc reaches keyPressEvent even when no
    // child has it.
    setFocusPolicy(Qt::StrongFocus);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("adminAppBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(KivoStyle::spaceS, KivoStyle::spaceS, KivoStyle::spaceL, KivoStyle::spaceS);
    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("adminBack"));
    m_back->setIcon(KivoIcons::back(KivoStyle::primary()));
    m_back->setToolTip(m_state->t(QStringLiteral("Voltar"), QStringLiteral("Back")));
    m_back->setAutoRaise(true);
    KivoStyle::setKind(m_back, KivoStyle::Kind::iconButton);
    auto *title = new QLabel(documentsMode ? m_state->t(QStringLiteral("Tipos de documento e séries"),
                                                        QStringLiteral("Document types and series"))
                                           : m_state->t(QStringLiteral("Configuração do utilizador"),
                                                        QStringLiteral("User settings")),
                             bar);
    title->setObjectName(QStringLiteral("adminTitle"));
    KivoStyle::setKind(title, KivoStyle::Kind::title);
    m_refresh = new QToolButton(bar);
    m_refresh->setObjectName(QStringLiteral("adminRefresh"));
    m_refresh->setIcon(KivoIcons::refresh(KivoStyle::primary()));
    m_refresh->setToolTip(m_state->t(QStringLiteral("Atualizar"), QStringLiteral("Refresh")));
    m_refresh->setAutoRaise(true);
    KivoStyle::setKind(m_refresh, KivoStyle::Kind::iconButton);
    barRow->addWidget(m_back);
    barRow->addWidget(title, 1);
    barRow->addWidget(m_refresh);
    page->addWidget(bar);

    // Busy and error sit above the content, which stays shown.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("adminProgress"));
    // An empty range makes the bar run without a percentage, as the length of a request is
    // unknown.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    page->addWidget(m_progress);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("adminError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceS, KivoStyle::spaceL, KivoStyle::spaceS);
    KivoStyle::setKind(m_error, KivoStyle::Kind::errorText);
    page->addWidget(m_error);

    // Only the content of the chosen mode is created. showState tells the modes apart by whether
    // m_documents is set.
    if (documentsMode) {
        m_documents = new TabletAdminDocuments(m_state->language(), this);
        page->addWidget(m_documents, 1);
        connect(m_documents, &TabletAdminDocuments::typeTapped, this, &TabletAdminScreen::selectType);
        // The two marks after the row are isSeries and create. A type passes false and false, a
        // new series true and true, an existing series true and false.
        connect(m_documents, &TabletAdminDocuments::editType, this,
                [this](const Row &row) { TaskRunner::run(this, edit(row, false, false)); });
        // The empty row makes editForm fall back to its starting values, such as "1" for the first
        // number.
        connect(m_documents, &TabletAdminDocuments::newSeries, this,
                [this] { TaskRunner::run(this, edit(Row(), true, true)); });
        connect(m_documents, &TabletAdminDocuments::editSeries, this,
                [this](const Row &row) { TaskRunner::run(this, edit(row, true, false)); });
        connect(m_documents, &TabletAdminDocuments::sendSeries, this,
                [this](const Row &row) { TaskRunner::run(this, send(row)); });
    } else {
        m_userArea = new QScrollArea(this);
        m_userArea->setObjectName(QStringLiteral("adminUserArea"));
        m_userArea->setWidgetResizable(true);
        m_userArea->setFrameShape(QFrame::NoFrame);
        m_userArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        page->addWidget(m_userArea, 1);
    }

    connect(m_back, &QToolButton::clicked, this, &TabletAdminScreen::leave);
    connect(m_refresh, &QToolButton::clicked, this, &TabletAdminScreen::refresh);
    connect(m_state, &TabletAdminScreenState::changed, this, &TabletAdminScreen::showState);
    connect(m_state, &TabletAdminScreenState::writeConfirmed, this, [this] {
        SnackBar::show(this, m_state->t(QStringLiteral("Alteração confirmada."), QStringLiteral("Change confirmed.")));
    });
    KivoStyle::apply(this);
    // The first call brings the widgets into line with the state before anything is loaded, for
    // instance hiding an empty error line. The load comes after the connections above, so that
    // none of its changes are missed.
    showState();
    refresh();
}

void TabletAdminScreen::refresh()
{
    TaskRunner::run(this, m_state->load());
}

void TabletAdminScreen::leave()
{
    // The back button is disabled while busy, but Esc comes here without passing through it, so
    // the check is needed here too.
    if (m_state->busy()) {
        return;
    }
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this);
    }
}

void TabletAdminScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc leaves like the back button, and like it not while a request runs.
        leave();
        // Accepted even when leave did nothing, so that Esc does not travel on to a parent widget
        // and close something there.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TabletAdminScreen::selectType(const QString &type)
{
    // The state decides whether the tap calls for a reload; on false the page stays as it is.
    if (m_state->selectType(type)) {
        refresh();
    }
}

void TabletAdminScreen::showState()
{
    const bool busy = m_state->busy();
    m_back->setEnabled(!busy);
    m_refresh->setEnabled(!busy);
    m_progress->setVisible(busy);
    m_error->setText(m_state->errorText().value_or(QString()));
    m_error->setVisible(m_state->errorText().has_value());
    if (m_documents) {
        // The braces fill View in the order of its members: types, series, selection, busy.
        // Reordering that struct means changing this line too.
        m_documents->show({m_state->types(), m_state->series(), m_state->selectedType(), busy});
    } else {
        showUserForm();
    }
    // Repeated on every change, because the calls above may just have replaced the content with
    // new widgets.
    WheelGuard::installAll(this);
}

void TabletAdminScreen::showUserForm()
{
    const std::optional<Row> &config = m_state->config();
    // Before the first record arrives the area stays empty. A form that is already shown is left
    // alone if the record is missing later.
    if (!config) {
        return;
    }
    const QString stamp = config->value(QStringLiteral("Stamp"));
    // The same stamp means the same record, so the form is kept and only its busy mark changes.
    // Rebuilding it here would lose unsaved input each time a request starts or ends.
    if (m_form && stamp == m_formStamp) {
        m_form->setBusy(m_state->busy());
        return;
    }
    // A new stamp is a new record: the form starts again from the stored values.
    m_formStamp = stamp;
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->addStretch();
    QPointer<TabletAdminScreen> self(this);
    m_form = new UserConfigForm(
        *config, m_state->languages(), m_state->busy(), m_state->language(),
        [self](Row fields) {
            if (!self || !self->m_state->config()) {
                return;
            }
            // The stamp is read when the user saves, not when the form was built, so the write
            // carries the one the state holds at that moment.
            fields.insert(QStringLiteral("Stamp"), self->m_state->config()->value(QStringLiteral("Stamp")));
            TaskRunner::run(self, self->write(QStringLiteral("Config.Update"), fields));
        },
        m_supportUser, holder);
    centre->addWidget(m_form, 1);
    centre->addStretch();
    if (QWidget *old = m_userArea->takeWidget()) {
        // Deleted later, as setWidget would destroy the old form at once, possibly while its save
        // callback is still running.
        old->deleteLater();
    }
    m_userArea->setWidget(holder);
}

// Asks for the new values and writes them. The row is taken by value because the coroutine
// outlives the signal that passed it.
QCoro::Task<void> TabletAdminScreen::edit(Row row, bool isSeries, bool create)
{
    if (m_state->busy()) {
        co_return;
    }
    QPointer<TabletAdminScreen> self(this);
    const AdminRows::Language language = m_state->language();
    // Read before the dialog opens, so a new series goes to the type that was selected then, even
    // if the selection changes while the dialog is up.
    const std::optional<QString> selected = m_state->selectedType();
    const std::optional<Row> result =
        co_await TabletAdminEditDialog::ask(this, AdminRows::editForm(row, isSeries, create, language), language);
    // The first thing after the wait, as this may be gone by now. A missing result means the
    // dialog was closed without saving, and nothing is written.
    if (!self || !result) {
        co_return;
    }
    Row fields = *result;
    // The dialog returns only its own fields and Activo, so the type code and Data are added here.
    // A series takes its type from the selection, a document type from its own row.
    fields.insert(QStringLiteral("Tipo_Documento"),
                  isSeries ? selected.value_or(QString()) : row.value(QStringLiteral("Tipo_Documento")));
    fields.insert(QStringLiteral("Data"), row.value(QStringLiteral("Data")));
    // isSeries is tested first, so create matters for a series only: true gives "Series.Create",
    // false "Series.Update".
    const QString operation = !isSeries ? QStringLiteral("Type.Update")
        : create                        ? QStringLiteral("Series.Create")
                                        : QStringLiteral("Series.Update");
    co_await write(operation, fields);
}

QCoro::Task<void> TabletAdminScreen::send(Row series)
{
    const std::optional<QString> selected = m_state->selectedType();
    // The question and the write both dereference the selection, so without one the method ends
    // here.
    if (m_state->busy() || !selected) {
        co_return;
    }
    QPointer<TabletAdminScreen> self(this);
    const AdminRows::Language language = m_state->language();
    const bool yes =
        co_await TabletAdminSendDialog::ask(this, AdminRows::sendQuestion(series, *selected, language), language);
    // Checks the page before the answer is acted on; a refusal ends without a request.
    if (!self || !yes) {
        co_return;
    }
    // Built before the await: g++ 12 cannot keep an initializer list across one.
    Row fields;
    // Sending needs just the fields that identify the series, so the rest of its row is left out.
    fields.insert(QStringLiteral("Tipo_Documento"), *selected);
    fields.insert(QStringLiteral("Serie"), series.value(QStringLiteral("Serie")));
    fields.insert(QStringLiteral("Data"), series.value(QStringLiteral("Data")));
    const QString operation = QStringLiteral("Series.Send");
    co_await write(operation, fields);
}

// Shared last step of edit, send and the user form. It returns no outcome: the page hears of it
// through the state's signals, and a confirmed change shows the snack bar.
QCoro::Task<void> TabletAdminScreen::write(QString operation, Row fields)
{
    // The state owns the request and the reload; this page only outlives or not.
    TabletAdminScreenState *state = m_state;
    co_await state->write(std::move(operation), std::move(fields));
}
