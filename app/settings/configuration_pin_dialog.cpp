/*
 * Asks for a PIN in a dialog, either to check it or to set a new one, and gives the caller true
 * only on success. verify() and create() both go through openDialog(), which shows the dialog and
 * waits for it to close. Inside, confirm() checks the format and starts runCheck() or runSave().
 * These call the service, then close the dialog or show a message and let the user try again.
 * m_running is held during a request and blocks a second one.
 */
#include "settings/configuration_pin_dialog.h"

#include "core/errors/failure_text.h"
#include "platform/plugins/plugin.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "settings/pin_field.h"
#include "settings/pin_progress_ring.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

QCoro::Task<bool> ConfigurationPinDialog::verify(QWidget *screen, ConfigurationPinService service,
                                                 ConfigurationPinTexts texts)
{
    return openDialog(screen, Mode::verify, service, std::move(texts));
}

QCoro::Task<bool> ConfigurationPinDialog::create(QWidget *screen, ConfigurationPinService service,
                                                 ConfigurationPinTexts texts)
{
    return openDialog(screen, Mode::create, service, std::move(texts));
}

QCoro::Task<bool> ConfigurationPinDialog::openDialog(QWidget *screen, Mode mode, ConfigurationPinService service,
                                               ConfigurationPinTexts texts)
{
    Navigator *navigator = Navigator::of(screen);
    // Without a navigator the screen becomes the parent; otherwise the dialog is handed over
    // without one.
    auto *dialog = new ConfigurationPinDialog(mode, service, std::move(texts), navigator ? nullptr : screen);
    if (navigator) {
        const RouteResult result = co_await navigator->showDialog(dialog);
        // A route closed without a result counts as false, the same as a cancelled dialog.
        co_return result.has_value() && result->toBool();
    }
    // Outside any navigator (never in the application): a plain window-modal dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once; the wait happens in awaitDialog() below, so the event loop keeps
    // running.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    co_return (co_await awaitDialog(dialog)) == QDialog::Accepted;
}

ConfigurationPinDialog::ConfigurationPinDialog(Mode mode, ConfigurationPinService service,
                                               ConfigurationPinTexts texts, QWidget *parent)
    : QDialog(parent)
    , m_mode(mode)
    , m_service(service)
    , m_texts(std::move(texts))
{
    setObjectName(mode == Mode::verify ? QStringLiteral("configurationPinVerifyDialog")
                                       : QStringLiteral("configurationPinCreateDialog"));
    const QString title = m_texts.text(mode == Mode::verify ? QStringLiteral("enterPinTitle")
                                                            : QStringLiteral("createPinTitle"));
    setWindowTitle(title);
    setAutoFillBackground(true);
    KivoStyle::apply(this, QStringLiteral("QDialog[kivoKind=\"page\"] { background: white; }"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    layout->setSpacing(KivoStyle::spaceM);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("pinDialogTitle"));
    heading->setWordWrap(true);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    layout->addWidget(heading);

    if (mode == Mode::verify) {
        m_first = new PinField(m_texts.text(QStringLiteral("pin")), PinField::InputAction::done, this);
        m_first->lineEdit()->setObjectName(QStringLiteral("pinInput"));
        layout->addWidget(m_first);
        connect(m_first, &PinField::submitted, this, &ConfigurationPinDialog::confirm);
    } else {
        // The second field exists in this mode alone. Submitting it confirms, while submitting the
        // first is not connected to confirm().
        m_first = new PinField(m_texts.text(QStringLiteral("newPin")), PinField::InputAction::next, this);
        m_first->lineEdit()->setObjectName(QStringLiteral("newPinInput"));
        m_second = new PinField(m_texts.text(QStringLiteral("confirmPin")), PinField::InputAction::done, this);
        m_second->lineEdit()->setObjectName(QStringLiteral("confirmPinInput"));
        layout->addWidget(m_first);
        layout->addWidget(m_second);
        connect(m_second, &PinField::submitted, this, &ConfigurationPinDialog::confirm);
    }

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("pinError"));
    m_error->setWordWrap(true);
    KivoStyle::setKind(m_error, KivoStyle::Kind::errorText);
    m_error->hide();
    layout->addWidget(m_error);

    auto *buttons = new QDialogButtonBox(this);
    // Our own text: the toolkit has no translation for several of our languages.
    m_cancel = buttons->addButton(m_texts.cancel, QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("pinCancelButton"));
    m_confirm = new QPushButton(m_texts.text(QStringLiteral("confirm")), this);
    m_confirm->setObjectName(QStringLiteral("pinConfirmButton"));
    // With ActionRole the box does not emit accepted; confirm() decides when the dialog may close.
    buttons->addButton(m_confirm, QDialogButtonBox::ActionRole);
    // Enter belongs to the PIN field; no button may also take it.
    for (QPushButton *button : {m_cancel, m_confirm}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    KivoStyle::setKind(m_cancel, KivoStyle::Kind::textButton);
    KivoStyle::setKind(m_confirm, KivoStyle::Kind::filledButton);
    // Fixes the width measured with the label in place, since setRunning() empties the text and
    // the button would otherwise shrink around the ring.
    m_confirm->setMinimumWidth(m_confirm->sizeHint().width());
    auto *ringLayout = new QHBoxLayout(m_confirm);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    m_ring = new PinProgressRing(m_confirm);
    m_ring->setObjectName(QStringLiteral("pinProgressRing"));
    ringLayout->addWidget(m_ring, 0, Qt::AlignCenter);
    m_ring->hide();
    layout->addWidget(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &ConfigurationPinDialog::confirm);

    // The content keeps its width; a longer message adds lines below the fields instead of
    // squeezing them.
    setFixedWidth(contentWidth + layout->contentsMargins().left() + layout->contentsMargins().right());
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

// isHidden() tells whether the label itself was hidden, so the message is returned even while the
// dialog is not on screen.
QString ConfigurationPinDialog::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void ConfigurationPinDialog::confirm()
{
    // One request at a time, and only for a PIN of four digits.
    if (m_running) {
        return;
    }
    const QString pin = m_first->text();
    // Only the first field is checked here; runSave() compares the repeated PIN with it.
    if (!ConfigurationPinService::isValidPin(pin)) {
        setError(m_texts.text(QStringLiteral("pinFourDigits")));
        return;
    }
    TaskRunner::run(this, m_mode == Mode::verify ? runCheck(pin) : runSave(pin));
}

// Rethrows the stored exception so that the catch clauses can sort it by type. The pointer must
// not be null, which both callers test first.
QString ConfigurationPinDialog::failureText(const std::exception_ptr &error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const PluginMissingError &) {
        // Here the missing system service can only be the keyring, which the describer cannot know.
        return m_texts.text(QStringLiteral("pinKeyringUnavailable"));
    } catch (...) {
        return FailureText::describe(error, m_texts.language);
    }
}

// The PIN is taken by value because confirm() may return, and its local string end, while the
// request still waits.
QCoro::Task<void> ConfigurationPinDialog::runCheck(QString pin)
{
    setRunning(true);
    setError({});

    QPointer<ConfigurationPinDialog> self(this);
    // A copy in the coroutine's own frame, so the call does not depend on the dialog's member
    // during the wait.
    ConfigurationPinService service = m_service;
    ConfigurationPinResult result;
    std::exception_ptr error;
    try {
        result = co_await service.verify(pin);
    } catch (...) {
        error = std::current_exception();
    }
    // The dialog may have been destroyed or hidden during the wait; then there is nobody to show a
    // result to.
    if (!self || !self->isVisible()) {
        co_return;
    }
    // A failed request says nothing about the PIN, so the field keeps it for another try; the
    // refusals below clear it.
    if (error) {
        setError(failureText(error));
    } else if (result.status == ConfigurationPinStatus::valid) {
        closeWithSuccess();
        co_return;
    } else if (result.status == ConfigurationPinStatus::locked) {
        m_first->clear();
        // Whole seconds, kept between 1 and 30: 12345 gives 12, 400 gives 0 and is raised to 1,
        // 45000 gives 45 and is cut to 30.
        const qint64 seconds = std::clamp<qint64>(result.remaining.count() / 1000, 1, 30);
        setError(m_texts.text(QStringLiteral("pinLocked")).replace(QStringLiteral("{seconds}"), QString::number(seconds)));
    } else {
        // An absent or half-stored PIN looks like a wrong one.
        m_first->clear();
        setError(m_texts.text(QStringLiteral("pinInvalid")));
    }
    setRunning(false);
}

QCoro::Task<void> ConfigurationPinDialog::runSave(QString pin)
{
    // Compared before setRunning(true), so a mismatch can return without anything to undo.
    if (m_second->text() != pin) {
        setError(m_texts.text(QStringLiteral("pinMismatch")));
        co_return;
    }
    setRunning(true);
    setError({});

    QPointer<ConfigurationPinDialog> self(this);
    ConfigurationPinService service = m_service;
    std::exception_ptr error;
    try {
        co_await service.setPin(pin);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || !self->isVisible()) {
        co_return;
    }
    if (!error) {
        // The controls stay locked on this path, as the dialog is closing.
        closeWithSuccess();
        co_return;
    }
    setError(failureText(error));
    setRunning(false);
}

// Disabling the button is not enough, because Enter in a PIN field reaches confirm() without it;
// m_running stops that path. The label is emptied to make room for the ring in the same button.
void ConfigurationPinDialog::setRunning(bool running)
{
    m_running = running;
    m_cancel->setEnabled(!running);
    m_confirm->setEnabled(!running);
    m_confirm->setText(running ? QString() : m_texts.text(QStringLiteral("confirm")));
    m_ring->setVisible(running);
}

// An empty text hides the label, and the dialog shrinks back to its fields.
void ConfigurationPinDialog::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    // The dialog takes the height its message needs at its fixed width; a top-level window
    // does not follow a wrapping label by itself, which would squeeze the fields.
    layout()->activate();
    // A wrapping label makes the height depend on the width, so it is measured at the present
    // width; sizeHint() serves a layout without that dependence.
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    if (needed != height()) {
        resize(width(), needed);
    }
}

// Must match what openDialog() reads: true as the route's result under a navigator, the Accepted
// code otherwise.
void ConfigurationPinDialog::closeWithSuccess()
{
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant(true));
    } else {
        accept();
    }
}
