/*
 * Builds the document editor as a scrolling page with one centred card, and keeps the red error
 * lines in step with the editor's state. The constructor makes the state as a child of the widget,
 * lays out action bar, errors and body from top to bottom, and then opens the state. From there
 * errorsChanged drives refreshErrors, which rewrites the lines, and errorLines reads them back
 * from the widgets.
 */
#include "screens/documents/editor/document_form_dialog.h"

#include "platform/ui/kivo_style.h"
#include "screens/documents/editor/document_company_header.h"
#include "screens/documents/editor/document_form_dialog_state.h"
#include "screens/documents/editor/document_summary_box.h"
#include "services/quenzor_error_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QLabel *documentRedLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text shows a message containing "<" or tags literally instead of rendering it as
    // markup.
    label->setTextFormat(Qt::PlainText);
    KivoStyle::setKind(label, KivoStyle::Kind::errorText);
    return label;
}
} // namespace

DocumentFormDialog::DocumentFormDialog(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_state(new DocumentFormDialogState(std::move(row), isNew, std::move(callbacks), this))
{
    setObjectName(QStringLiteral("documentForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto *page = new QWidget(scroll);
    auto *centring = new QHBoxLayout(page);
    centring->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("documentFormCard"));
    KivoStyle::setKind(card, KivoStyle::Kind::card);
    card->setMaximumWidth(maximumWidth);
    // The card alone has a stretch factor, so it grows first. Once it reaches its maximum, the two
    // outer stretches split what is left: with 1600 pixels inside the margins the card stops at
    // 1240 and stays centred.
    centring->addStretch();
    centring->addWidget(card, 1);
    centring->addStretch();
    // The page gets its layout before it is handed over, because a scroll area does not show a
    // widget whose layout is added afterwards.
    scroll->setWidget(page);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
    column->setSpacing(KivoStyle::spaceM);

    m_actionBar = new QWidget(card);
    m_actionBar->setObjectName(QStringLiteral("documentActionBar"));
    m_actionBar->setLayout(new QHBoxLayout);
    m_actionBar->layout()->setContentsMargins(0, 0, 0, 0);
    m_actionBar->setVisible(!m_state->isNew());
    column->addWidget(m_actionBar);

    m_error = documentRedLine(QString(), card);
    m_error->setObjectName(QStringLiteral("documentError"));
    column->addWidget(m_error);
    m_sectionErrors = new QWidget(card);
    m_sectionErrorsLayout = new QVBoxLayout(m_sectionErrors);
    m_sectionErrorsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_sectionErrors);

    m_body = new QWidget(card);
    m_body->setObjectName(QStringLiteral("documentBody"));
    auto *bodyLayout = new QHBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(20);
    m_companyHeader = new DocumentCompanyHeader(m_state, m_body);
    m_summaryBox = new DocumentSummaryBox(m_state, m_body);
    bodyLayout->addWidget(m_companyHeader, 1, Qt::AlignTop);
    bodyLayout->addWidget(m_summaryBox, 0, Qt::AlignTop | Qt::AlignRight);
    column->addWidget(m_body);
    column->addStretch();

    // Connected before open(), so an error reported while opening already reaches refreshErrors.
    // The direct call below hides the empty error line and section box at the start.
    connect(m_state, &DocumentFormDialogState::errorsChanged, this, &DocumentFormDialog::refreshErrors);
    refreshErrors();
    m_state->open();
}

void DocumentFormDialog::refreshErrors()
{
    const std::optional<QString> &error = m_state->error();
    m_error->setText(error ? QuenzorErrorText::localize(*error) : QString());
    m_error->setVisible(error.has_value());
    // takeAt hands over the layout item, and deleting the item does not delete its label, so both
    // go here. Deleting the label at once also keeps errorLines from finding old lines among the
    // children.
    while (QLayoutItem *item = m_sectionErrorsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &[action, message] : m_state->sectionErrors()) {
        auto *line = documentRedLine(action + QStringLiteral(": ") + message, m_sectionErrors);
        line->setObjectName(QStringLiteral("sectionError"));
        m_sectionErrorsLayout->addWidget(line);
    }
    m_sectionErrors->setVisible(!m_state->sectionErrors().isEmpty());
}

QStringList DocumentFormDialog::errorLines() const
{
    QStringList lines;
    // isHidden looks at the label's own flag, so the answer is right even while the editor itself
    // is not on screen; isVisible would be false then.
    if (!m_error->isHidden()) {
        lines << m_error->text();
    }
    for (const QLabel *line : m_sectionErrors->findChildren<QLabel *>(QStringLiteral("sectionError"))) {
        lines << line->text();
    }
    return lines;
}
