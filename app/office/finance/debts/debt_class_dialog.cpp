/*
 * Lets the user pick a class for one debt and sends it through a function given by the caller. ask
 * shows the dialog through the navigator and waits; "Gravar" starts sendSave, which locks the
 * dialog, awaits the reply and looks for the chosen class in it. Success closes with true, which
 * ask returns, while a failure is written in the dialog and unlocks it for another try.
 */
#include "office/finance/debts/debt_class_dialog.h"

#include "core/errors/office_failure_text.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

DebtClassDialog::DebtClassDialog(const QString &current, Save save, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_send(std::move(save))
{
    setObjectName(QStringLiteral("debtClassDialog"));
    setWindowTitle(QStringLiteral("Alterar classe"));
    setMinimumWidth(360);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    auto *title = new QLabel(QStringLiteral("Alterar classe"), this);
    KivoStyle::setKind(title, KivoStyle::Kind::heading);
    column->addWidget(title);
    auto *caption = new QLabel(QStringLiteral("Classe"), this);
    KivoStyle::setKind(caption, KivoStyle::Kind::help);
    column->addWidget(caption);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("debtClassList"));
    // Each label carries its code as item data, which is what sendSave reads and sends. The
    // colours agree with those the debt grid paints for the same codes.
    const std::pair<const char *, const char *> classes[] = {{"Verde", "A"}, {"Preto", "D"}, {"Vermelho", "C"}, {"Azul", "B"}};
    for (const auto &[label, code] : classes) {
        m_list->addItem(QString::fromUtf8(label), QString::fromLatin1(code));
    }
    // An empty or unknown class proposes "D", so findData has an entry to find and the list does
    // not open without a choice.
    const QString proposed = QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}
                                     .contains(current)
        ? current
        : QStringLiteral("D");
    m_list->setCurrentIndex(m_list->findData(proposed));
    column->addWidget(m_list);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("debtClassError"));
    m_error->setWordWrap(true);
    KivoStyle::setKind(m_error, KivoStyle::Kind::errorText);
    m_error->hide();
    column->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    KivoStyle::setKind(m_cancel, KivoStyle::Kind::textButton);
    connect(m_cancel, &QPushButton::clicked, this, &DebtClassDialog::reject);
    m_save = new QPushButton(QStringLiteral("Gravar"), this);
    KivoStyle::setKind(m_save, KivoStyle::Kind::filledButton);
    connect(m_save, &QPushButton::clicked, this, [this] { TaskRunner::run(this, sendSave()); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    KivoStyle::apply(this);
}

QString DebtClassDialog::shownError() const
{
    // isVisibleTo asks whether the label itself was hidden, so the text is reported even while the
    // dialog is not on screen.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void DebtClassDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_list->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_save->setEnabled(!busy);
}

void DebtClassDialog::reject()
{
    // Closing now would take away the place where the result of the save is shown.
    if (m_busy) {
        return; // the save runs to its end
    }
    QDialog::reject();
}

QCoro::Task<void> DebtClassDialog::sendSave()
{
    // A second call during a save ends here, as does one on a dialog built without a save
    // function.
    if (m_busy || !m_send) {
        co_return;
    }
    // The dialog can be destroyed while the reply is awaited; this pointer then turns null.
    QPointer<DebtClassDialog> self(this);
    const QString chosen = m_list->currentData().toString();
    setBusy(true);
    m_error->hide();
    QString failure;
    try {
        QCoro::Task<Rows> sent = m_send(chosen);
        const Rows reply = co_await std::move(sent);
        // One row with the chosen class is enough. An empty reply, or one holding only "D" after
        // "B" was sent, counts as a failure even though nothing was thrown.
        bool confirmed = false;
        for (const Row &row : reply) {
            confirmed |= row.value(QStringLiteral("Classe")) == chosen;
        }
        if (!confirmed) {
            failure = QStringLiteral("Não foi possível confirmar a alteração.");
        }
    } catch (...) {
        failure = OfficeFailureText::describe(std::current_exception());
    }
    // Reached after success and failure alike, and it must come before any member is touched.
    if (!self) {
        co_return;
    }
    setBusy(false);
    if (!failure.isEmpty()) {
        m_error->setText(failure);
        m_error->show();
        co_return;
    }
    // popRoute carries the true back to the showDialog awaited in ask; accept serves a dialog that
    // has no navigator.
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant(true));
    } else {
        accept();
    }
}

QCoro::Task<bool> DebtClassDialog::ask(QWidget *context, QString current, Save save)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator) {
        co_return false;
    }
    auto *dialog = new DebtClassDialog(current, std::move(save));
    const RouteResult result = co_await navigator->showDialog(dialog);
    // A dialog closed without a result reads as false, the same as not saved.
    co_return result && result->toBool();
}
