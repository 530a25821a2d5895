/*
 * Offers the articles a caller-supplied search returns and hands back the row picked. Each edit of
 * the field takes a fresh ticket and restarts a pause timer; when the timer fires, the coroutine
 * search() awaits the answer and applies it if its ticket is still the latest and the dialog is
 * open. m_rows and the list widget are filled together in the same order, so a list index is also
 * a row index. The choice travels through a shared optional, which the awaiting function reads
 * once the dialog has closed.
 */
#include "office/catalogue/panels/catalog_article_picker.h"

#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
// Milliseconds, shared by every picker in the process. It is read at each keystroke, so a new
// value applies from the next edit.
int gCatalogPickerPause = 300;

// A row without the column counts as active, but a column that is present and empty does not. "
// Sim " is trimmed and lowered to "sim" and passes; "0" fails.
bool catalogPickerActive(const Row &row)
{
    if (!row.contains(QStringLiteral("Activo"))) {
        return true;
    }
    const QString value = row.value(QStringLiteral("Activo")).trimmed().toLower();
    return value == u"1" || value == u"true" || value == u"sim" || value == u"yes";
}
} // namespace

int CatalogArticlePicker::pauseMs()
{
    return gCatalogPickerPause;
}

void CatalogArticlePicker::setPauseForTesting(int ms)
{
    gCatalogPickerPause = ms;
}

Rows CatalogArticlePicker::offered(const Rows &answer, const std::optional<QString> &excludeReference)
{
    Rows out;
    for (const Row &row : answer) {
        // "Codigo" stands in only when "Referencia" is absent. A "Referencia" that is present but
        // empty gets the row skipped below, whatever "Codigo" holds.
        const QString reference = row.contains(QStringLiteral("Referencia")) ? row.value(QStringLiteral("Referencia"))
                                                                              : row.value(QStringLiteral("Codigo"));
        if (reference.isEmpty() || (excludeReference && reference == *excludeReference) || !catalogPickerActive(row)) {
            continue;
        }
        out.append(row);
        // The limit counts accepted rows, not rows read: with 3 rows skipped early on, the loop
        // stops after the 53rd row of the answer.
        if (out.size() == maxRows) {
            break;
        }
    }
    return out;
}

QString CatalogArticlePicker::rowText(const Row &row)
{
    const QString text = row.contains(QStringLiteral("Descricao")) ? row.value(QStringLiteral("Descricao"))
                                                                    : row.value(QStringLiteral("Nome"));
    // Trimming only decides whether the text is blank; a text that is not blank is shown with its
    // own spaces. A blank "Descricao" gives the fallback and does not try "Nome".
    return text.trimmed().isEmpty() ? QStringLiteral("Artigo sem descrição") : text;
}

CatalogArticlePicker::CatalogArticlePicker(ArticleSearch articleSearch, std::optional<QString> excludeReference, QWidget *parent)
    : QDialog(parent)
    , m_search(std::move(articleSearch))
    , m_exclude(std::move(excludeReference))
{
    setObjectName(QStringLiteral("catalogArticlePicker"));
    setWindowTitle(QStringLiteral("Escolher artigo"));
    KivoStyle::apply(this);
    resize(480, 520);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Escolher artigo"), this);
    KivoStyle::setKind(title, KivoStyle::Kind::heading);
    column->addWidget(title);
    column->addWidget(new QLabel(QStringLiteral("Referência ou descrição"), this));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("pickerSearch"));
    m_field->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    column->addWidget(m_field);
    auto *hint = new QLabel(QStringLiteral("Escreva pelo menos 3 caracteres"), this);
    KivoStyle::setKind(hint, KivoStyle::Kind::help);
    column->addWidget(hint);
    m_busyBar = new QProgressBar(this);
    // An empty range makes Qt draw a moving busy bar, as the length of a search is not known.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setMaximumHeight(4);
    m_busyBar->hide();
    column->addWidget(m_busyBar);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("pickerError"));
    m_errorLabel->setWordWrap(true);
    KivoStyle::setKind(m_errorLabel, KivoStyle::Kind::errorText);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("pickerRows"));
    column->addWidget(m_list, 1);
    auto *close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setObjectName(QStringLiteral("pickerClose"));
    KivoStyle::setKind(close, KivoStyle::Kind::textButton);
    column->addWidget(close, 0, Qt::AlignRight);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // The pending text and ticket are read when the timer fires, so they are those of the last
    // edit that started it.
    connect(m_timer, &QTimer::timeout, this, [this] { TaskRunner::run(this, search(m_pendingText, m_pendingTicket)); });
    connect(m_field, &QLineEdit::textChanged, this, &CatalogArticlePicker::textChanged);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_field->setFocus();
}

void CatalogArticlePicker::textChanged(const QString &text)
{
    // The order matters: the waiting search is stopped, then a new ticket overtakes any search
    // already sent. This happens for short texts too, so going from "par" to "pa" drops the answer
    // to "par".
    m_timer->stop();
    const int ticket = m_latest.start();
    const QString trimmed = text.trimmed();
    // The trimmed length counts, so " ab " is two characters and sends nothing.
    if (trimmed.size() >= 3) {
        m_pendingText = trimmed;
        m_pendingTicket = ticket;
        m_timer->start(pauseMs());
        return;
    }
    // An overtaken search returns without touching the screen, so the busy bar has to be put out
    // here as well as the rows and the error.
    setRows(Rows());
    setLoading(false);
    setError(QString());
}

// The text is taken by value because m_pendingText may change while the search is suspended.
QCoro::Task<void> CatalogArticlePicker::search(QString text, int ticket)
{
    QPointer<CatalogArticlePicker> self(this);
    // The local copy lives in the coroutine frame, so the function outlasts a dialog deleted
    // during the wait.
    const ArticleSearch articleSearch = m_search;
    setLoading(true);
    setError(QString());
    // Stays empty on failure, which tells a failed search from one that answered with no rows.
    std::optional<Rows> answer;
    QString failure;
    try {
        // An unset function ends in the general handler below and shows the generic message.
        if (!articleSearch) {
            throw std::runtime_error("no article search");
        }
        QCoro::Task<Rows> request = articleSearch(text);
        answer = co_await std::move(request);
    } catch (const QuenzorException &) {
        failure = OfficeFailureText::describe(std::current_exception());
    } catch (...) {
        failure = QStringLiteral("Não foi possível pesquisar artigos.");
    }
    // The self check must come first, since the other two read members of a dialog that may be
    // gone.
    if (!self || m_closed || !m_latest.isLatest(ticket)) {
        co_return;
    }
    if (answer) {
        setRows(offered(*answer, m_exclude));
    } else {
        setError(failure);
    }
    setLoading(false);
    // Sent for applied failures as well as answers, but not for an overtaken search or a closed
    // dialog.
    Q_EMIT searchApplied();
}

void CatalogArticlePicker::setRows(Rows rows)
{
    m_rows = std::move(rows);
    m_list->clear();
    for (const Row &row : std::as_const(m_rows)) {
        m_list->addItem(rowText(row));
    }
}

void CatalogArticlePicker::setLoading(bool loading)
{
    m_loading = loading;
    m_busyBar->setVisible(loading);
}

void CatalogArticlePicker::setError(const QString &text)
{
    m_error = text;
    m_errorLabel->setText(text);
    m_errorLabel->setVisible(!text.isEmpty());
}

void CatalogArticlePicker::choose(int row)
{
    // Also covers the -1 that QListWidget::row() gives for an item it does not hold.
    if (row < 0 || row >= m_rows.size()) {
        return;
    }
    *m_chosen = m_rows.at(row);
    accept();
}

// accept() and reject() both end here, so either way of closing stops a waiting search and makes a
// running one drop its answer.
void CatalogArticlePicker::done(int result)
{
    m_closed = true;
    m_timer->stop();
    QDialog::done(result);
}

QCoro::Task<std::optional<Row>> showCatalogArticlePicker(QWidget *parent, CatalogArticlePicker::ArticleSearch articleSearch,
                                                         std::optional<QString> excludeReference)
{
    // This coroutine keeps its own share of the optional, so it can be read after the dialog is
    // deleted. It stays empty unless choose() writes a row.
    auto choice = std::make_shared<std::optional<Row>>();
    auto *dialog = new CatalogArticlePicker(std::move(articleSearch), std::move(excludeReference),
                                            parent ? parent->window() : nullptr);
    // Must precede showing the dialog; otherwise a choice would land in the optional the dialog
    // made for itself.
    dialog->shareChoice(choice);
    co_await showAndAwait(parent, dialog);
    co_return *choice;
}
