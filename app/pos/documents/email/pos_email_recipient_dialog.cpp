/*
 * Lets the operator pick or type one address and closes only with a valid one or by cancelling.
 * The text field is the single source of truth: clicking a suggestion just fills it, and each
 * change of its text recomputes the marks in the list. Send validates the field, stores the
 * selection and closes the dialog, through the navigator when there is one and as a plain QDialog
 * otherwise. Without suggestions there is no list and no model, and the marks are skipped.
 */
#include "pos/documents/email/pos_email_recipient_dialog.h"

#include "platform/ui/navigator.h"
#include "pos/documents/email/pos_email_addresses.h"
#include "pos/documents/email/pos_email_candidate_delegate.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

namespace {
// In pixels; longer lists scroll inside this height.
constexpr int maxListHeight = 190;
} // namespace

PosEmailRecipientDialog::PosEmailRecipientDialog(PosEmailSuggestionResult suggestions, const PosText &texts,
                                                 QWidget *parent)
    : QDialog(parent), m_suggestions(std::move(suggestions)), m_texts(texts)
{
    setObjectName(QStringLiteral("email-recipient-dialog"));
    setWindowTitle(texts.ui(QStringLiteral("sendDocumentEmail")));
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(texts.ui(QStringLiteral("sendDocumentEmail")), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    layout->addWidget(title);

    // Reads the member because the constructor parameter has already been moved from.
    const bool hasCandidates = !m_suggestions.candidates.isEmpty();
    if (hasCandidates) {
        m_model = new QStandardItemModel(this);
        for (const PosEmailCandidate &candidate : std::as_const(m_suggestions.candidates)) {
            auto *item = new QStandardItem;
            item->setEditable(false);
            item->setData(candidate.email, PosEmailCandidateDelegate::EmailRole);
            // Where the address was found, named by its key (an address stored before keys reads as stored).
            const QString source = texts.ui(candidate.source);
            item->setData(source, PosEmailCandidateDelegate::SourceRole);
            // The delegate paints the row itself from its own roles, so the item has no display
            // text. This gives assistive tools the address and its source.
            item->setData(candidate.email + u'\n' + source, Qt::AccessibleTextRole);
            m_model->appendRow(item);
        }
        auto *list = new QListView(this);
        list->setObjectName(QStringLiteral("email-recipient-candidates"));
        list->setModel(m_model);
        list->setItemDelegate(new PosEmailCandidateDelegate(list));
        list->setStyleSheet(QStringLiteral("QListView::item { border-bottom: 1px solid palette(midlight); }"));
        // Holds because the delegate's size hint does not depend on the row.
        list->setUniformItemSizes(true);
        const int rowHeight = list->sizeHintForRow(0);
        // Row 0 exists here because the list is built only when there are candidates. With rows of
        // 40 and a frame of 1, three rows give 122; five would need 202 and are cut to 190.
        list->setFixedHeight(std::min(maxListHeight, rowHeight * int(m_model->rowCount()) + 2 * list->frameWidth()));
        // The field is created further down, but a click can only arrive once the constructor has
        // finished. Setting the text also moves the mark, through textChanged.
        connect(list, &QListView::clicked, this, [this](const QModelIndex &index) {
            m_field->setText(index.data(PosEmailCandidateDelegate::EmailRole).toString());
        });
        layout->addWidget(list);
        layout->addSpacing(12);
    }

    auto *label = new QLabel(texts.ui(QStringLiteral("recipientEmail")), this);
    layout->addWidget(label);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("email-recipient-field"));
    m_field->setPlaceholderText(QStringLiteral("cliente@exemplo.pt"));
    m_field->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    label->setBuddy(m_field);
    layout->addWidget(m_field);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("email-recipient-error"));
    m_error->setStyleSheet(QStringLiteral("color: #c62828;"));
    m_error->hide();
    layout->addWidget(m_error);

    auto *buttons = new QDialogButtonBox(this);
    auto *cancel = buttons->addButton(texts.ui(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("email-recipient-cancel"));
    auto *sendButton = buttons->addButton(texts.ui(QStringLiteral("send")), QDialogButtonBox::AcceptRole);
    sendButton->setObjectName(QStringLiteral("email-recipient-send"));
    sendButton->setAutoDefault(false);
    cancel->setAutoDefault(false);
    layout->addWidget(buttons);

    // Pops the route without a value, which askEmailAddress takes as no answer.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (auto *navigator = Navigator::of(this)) {
            navigator->popRoute(this);
        } else {
            reject();
        }
    });
    connect(sendButton, &QPushButton::clicked, this, &PosEmailRecipientDialog::send);
    // Enter in the field goes through the same validation as the button.
    connect(m_field, &QLineEdit::returnPressed, this, &PosEmailRecipientDialog::send);
    connect(m_field, &QLineEdit::textChanged, this, &PosEmailRecipientDialog::updateMarks);

    if (hasCandidates) {
        // The first candidate is the default recipient, so the order in which the sources are
        // asked decides what is offered here.
        m_field->setText(m_suggestions.candidates.first().email);
    } else {
        // Delayed to the event loop because the dialog is not yet shown while it is being
        // constructed. With the field as context, the call is dropped if the field is destroyed
        // first.
        QTimer::singleShot(0, m_field, qOverload<>(&QWidget::setFocus));
    }
    updateMarks();
}

void PosEmailRecipientDialog::updateMarks()
{
    if (!m_model) {
        return;
    }
    const QString typed = m_field->text().trimmed();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *item = m_model->item(row);
        const bool selected =
            item->data(PosEmailCandidateDelegate::EmailRole).toString().compare(typed, Qt::CaseInsensitive) == 0;
        item->setData(selected, PosEmailCandidateDelegate::SelectedRole);
    }
}

void PosEmailRecipientDialog::send()
{
    // The same trimmed text is validated and returned, so blanks around a pasted address do no
    // harm.
    const QString email = m_field->text().trimmed();
    QString problem;
    if (email.isEmpty()) {
        problem = m_texts.ui(QStringLiteral("enterEmail"));
    } else if (!PosEmailAddresses::isValidEmailAddress(email)) {
        problem = m_texts.ui(QStringLiteral("invalidEmail"));
    }
    // The dialog stays open with the typed text untouched. The message remains until a later
    // attempt replaces it or passes.
    if (!problem.isEmpty()) {
        m_error->setText(problem);
        m_error->show();
        return;
    }
    m_error->hide();
    // Stored before closing, because accept() carries no value and a caller without a navigator
    // reads selection() afterwards. The suggestions go along for rememberManualEmail.
    m_selection = PosEmailSelection{email, m_suggestions};
    if (auto *navigator = Navigator::of(this)) {
        // The value must hold exactly this type, since askEmailAddress tests for it before reading
        // it.
        navigator->popRoute(this, QVariant::fromValue(*m_selection));
    } else {
        accept();
    }
}
