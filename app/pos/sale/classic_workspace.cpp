#include "pos/sale/classic_workspace.h"

#include "core/settings/app_config.h"
#include "core/settings/config_service.h"
#include "core/texts/pos_locale_catalog.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/errors/format_error.h"
#include "platform/errors/state_error.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/classic/classic_brand.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/controls/pos_loading_gif.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/classic_workspace_failure_text.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/pos_temporary_service.h"
#include "pos/sale/classic_mutation_queue.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_pos_screen_inputs.h"
#include "pos/sale/classic_ticket_panel_notifier.h"
#include "pos/sale/classic_ticket_reader.h"

#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

std::optional<QDateTime> accessTimeOf(const Row &row)
{
    QString text = row.value(QStringLiteral("Data_Acesso")).trimmed();
    const int space = text.indexOf(u' ');
    if (space >= 0) {
        text[space] = u'T';
    }
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (text.isEmpty() || !date.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date.date(), date.time());
}

} // namespace

ClassicWorkspace::ClassicWorkspace(ClassicWorkspaceInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_screen(new ClassicPosScreen)
    , m_loading(new PosLoadingGif(430, this))
    , m_ticketPanel(new ClassicTicketPanelNotifier(this))
{
    setObjectName(QStringLiteral("classic-workspace"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    // Taps pass through the animation: the screen itself ignores commands while busy.
    m_loading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_loading->hide();
    m_queue = new ClassicMutationQueue([this](ClassicPendingMutation m) { return sendMutation(std::move(m)); },
                                       [this](std::exception_ptr error) { showFailure(error); }, this);
    connect(m_queue, &ClassicMutationQueue::idle, this, &ClassicWorkspace::scheduleTicketRefresh);
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(refreshDelayMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { TaskRunner::run(this, refreshTicket()); });

    // A language chosen in the settings while the sale is open applies on return, not at the next start.
    connect(&PosLocaleController::instance(), &PosLocaleController::changed, this, [this] {
        const std::optional<QString> code = PosLocaleController::configuredCode();
        if (code && !code->trimmed().isEmpty() && code != m_localeCode) {
            m_localeCode = code;
            redraw();
        }
    });
    redraw();
    TaskRunner::run(this, syncConfiguredLocale());
    run([this] { return start(); });
}

ClassicWorkspace::~ClassicWorkspace()
{
    m_refreshTimer.stop();
}

bool ClassicWorkspace::mesaZero() const
{
    return m_inputs.terminal == PosTerminal::mesaZero;
}

bool ClassicWorkspace::orderCard() const
{
    return m_inputs.terminal == PosTerminal::balcao || m_inputs.terminal == PosTerminal::varejo;
}

bool ClassicWorkspace::entryOnly() const
{
    return m_inputs.terminal == PosTerminal::restaurante2 || m_inputs.terminal == PosTerminal::varejo;
}

QString ClassicWorkspace::positionCode() const
{
    return orderCard() ? QStringLiteral("-1") : QStringLiteral("00");
}

QString ClassicWorkspace::activeMesa() const
{
    return mesaZero() ? QStringLiteral("0") : m_mesa.trimmed();
}

QString ClassicWorkspace::companyCountry() const
{
    const QString country = m_inputs.data.pais.trimmed().toUpper();
    return country.isEmpty() ? QStringLiteral("PT") : country;
}

int ClassicWorkspace::pendingRequests() const
{
    return m_queue->pending();
}

PosText ClassicWorkspace::text() const
{
    std::optional<QString> code = m_localeCode ? m_localeCode : PosLocaleController::configuredCode();
    if (!code || code->trimmed().isEmpty()) {
        code = QStringLiteral("pt");
    }
    return PosText::fromCode(*code);
}

int ClassicWorkspace::readNumeroMesas(const Row &row)
{
    for (const char *key : {"Numero_Mesas", "Número_Mesas", "Mesas", "POS_Mesas", "POS.Numero_Mesas", "POS.Mesas"}) {
        bool ok = false;
        const int value = row.value(QString::fromUtf8(key)).trimmed().toInt(&ok);
        if (ok && value > 0) {
            return std::min(value, maxTables);
        }
    }
    return defaultTables;
}

ClassicPosScreenInputs ClassicWorkspace::screenInputs()
{
    ClassicPosScreenInputs in;
    in.articles = m_articles;
    in.categories = m_categories;
    in.ticketPanel = m_ticketPanel;
    in.imageScope = m_inputs.data.caminho + u'|' + m_inputs.data.empresa;
    in.activeMesa = activeMesa();
    in.user = m_inputs.data.utilizador;
    in.entityLabel = m_customer.vat.trimmed();
    in.entityNameLabel = m_customer.customer ? m_customer.customer->name.trimmed() : QString();
    in.busy = m_busy;
    in.mesaZero = mesaZero();
    in.entryOnly = entryOnly();
    in.positionKind = orderCard() ? QStringLiteral("Comanda") : QStringLiteral("Posição");
    if (!mesaZero() && !orderCard()) {
        in.onChoosePosition = [this] { TaskRunner::run(this, choosePosition()); };
    }
    if (!entryOnly()) {
        in.onEditVat = [this] { TaskRunner::run(this, editVat()); };
    }
    in.command = m_command;
    in.positionText = activeMesa().rightJustified(2, u'0');
    in.statusMessage = m_message;
    in.ticketTime = m_ticketTime;
    in.accessTime = m_accessTime;
    in.brand = classicBrandForServer(m_inputs.data.apiUrl);
    in.onInsert = [this](ClassicArticle article, ClassicKeypad *keypad, QString typed) {
        try {
            insert(article, keypad, typed);
        } catch (...) {
            showFailure(std::current_exception());
        }
    };
    in.onAction = [this](QString key, ClassicKeypad *keypad, QString typed) { action(key, keypad, typed); };
    in.onCategory = [this](QString code) { chooseCategory(code); };
    if (!mesaZero()) {
        in.onPositionChanged = [this](QString position) {
            run([this, position] {
                m_mesa = position;
                return ticket();
            });
        };
    }
    return in;
}

void ClassicWorkspace::redraw()
{
    m_screen->setInputs(screenInputs(), text());
    const bool turning = m_busy && m_questionsOpen == 0;
    m_loading->setVisible(turning);
    if (turning) {
        m_loading->setGeometry(rect());
        m_loading->raise();
    }
    Q_EMIT redrawn();
}

void ClassicWorkspace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_loading->setGeometry(rect());
}

void ClassicWorkspace::showFailure(std::exception_ptr error)
{
    const QString shown = ClassicWorkspaceFailureText::describe(error, text());
    m_message = shown;
    redraw();
    SnackBar::show(this, shown);
}

void ClassicWorkspace::run(std::function<QCoro::Task<void>()> operation)
{
    if (m_busy) {
        return; // dropped, not deferred
    }
    m_busy = true;
    m_message.reset();
    redraw();
    TaskRunner::run(this, runOperation(std::move(operation)));
}

QCoro::Task<void> ClassicWorkspace::runOperation(std::function<QCoro::Task<void>()> operation)
{
    QPointer<ClassicWorkspace> self(this);
    std::exception_ptr error;
    try {
        co_await operation();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (error) {
        showFailure(error);
    }
    m_busy = false;
    redraw();
}

QCoro::Task<void> ClassicWorkspace::syncConfiguredLocale()
{
    QPointer<ClassicWorkspace> self(this);
    const std::optional<AppConfig> config = co_await ConfigService::load();
    if (!self || !config || config->speechLocale.trimmed().isEmpty()) {
        co_return;
    }
    const QString code = PosLocaleCatalog::normalizeConfiguredCode(config->speechLocale);
    PosLocaleController::useConfiguredCode(code);
    if (code != m_localeCode) {
        m_localeCode = code;
        redraw();
    }
}

QCoro::Task<void> ClassicWorkspace::start()
{
    QPointer<ClassicWorkspace> self(this);
    co_await syncConfiguredLocale();
    if (!self) {
        co_return;
    }
    const PosText texts = text();
    if (mesaZero() || (!orderCard() && m_mesa.isEmpty())) {
        m_mesa = QStringLiteral("0");
    }
    const GlobalData data = m_inputs.data;
    const std::optional<QString> config = co_await PosService::getPosConfig(data);
    if (!self) {
        co_return;
    }
    if (!config || config->trimmed().isEmpty()) {
        throw StateError(texts.ui(QStringLiteral("companyDocumentTypeReadFailed")));
    }
    const Rows rows = ClassicPosRepository::rows(*config);
    const Row row = rows.isEmpty() ? Row() : rows.first();
    m_documentType = row.value(QStringLiteral("Tipo_Documento")).trimmed().toUpper();
    m_tableCount = readNumeroMesas(row);
    m_accessTime = accessTimeOf(row);
    if (m_documentType.isEmpty()) {
        throw StateError(texts.ui(QStringLiteral("companyDocumentTypeNotConfigured")));
    }
    if (!m_repository) {
        m_repository = std::make_shared<ClassicPosRepository>(data);
    }
    // The load resumes after its replies even when the workspace is gone meanwhile: this
    // frame keeps the repository it runs on alive until then.
    const std::shared_ptr<ClassicPosRepository> repository = m_repository;
    co_await repository->loadLayout();
    if (!self) {
        co_return;
    }
    m_categories = m_repository->categories();
    m_articles = m_repository->articles(m_categories.isEmpty() ? QString() : m_categories.first().code);
    redraw();
    if (!activeMesa().isEmpty()) {
        co_await ticket();
    }
}

void ClassicWorkspace::chooseCategory(const QString &code)
{
    if (!m_repository) {
        m_repository = std::make_shared<ClassicPosRepository>(m_inputs.data);
    }
    // The layout is held in memory, so the articles of the latest tap are shown at once.
    m_articles = m_repository->articles(code);
    redraw();
}
