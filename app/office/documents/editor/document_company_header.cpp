/*
 * Shows the company header and redraws it whole whenever the value lists change. The constructor
 * ties rebuild() to that signal and also calls it once, so the widget has content from the start.
 * rebuild() empties the layout and then fills it with one of three views: the header's text, a
 * spinner while the header has no value, or an error line when the value holds no visible text.
 */
#include "office/documents/editor/document_company_header.h"

#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_header_text.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/kivo_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kHeaderBoxHeight = 72;
constexpr int kHeaderSpinnerSide = 18;
} // namespace

DocumentCompanyHeader::DocumentCompanyHeader(DocumentFormDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("companyHeader"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(KivoStyle::spaceXs);
    connect(state, &DocumentFormDialogState::lookupsChanged, this, &DocumentCompanyHeader::rebuild);
    rebuild();
}

void DocumentCompanyHeader::rebuild()
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        // takeAt() only detaches the item, and its widget is still a child of this one, so both
        // are deleted here. A stretch has no widget, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
    // The state may be destroyed before this widget; the block then stays empty.
    if (!m_state) {
        return;
    }
    QStringList lines = DocumentForm::plainHeaderText(m_state->lookups().companyHeader()).split(QLatin1Char('\n'));
    // Blank lines go first, so the title is the first line with text: "\n \nA\nB" gives the title
    // "A" and the body "B".
    lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    if (!lines.isEmpty()) {
        auto *title = new QLabel(lines.takeFirst().trimmed(), this);
        title->setObjectName(QStringLiteral("companyHeaderTitle"));
        title->setAlignment(Qt::AlignHCenter);
        title->setWordWrap(true);
        // Keeps Qt from reading markup in the header, so a "<" is shown as it was received.
        title->setTextFormat(Qt::PlainText);
        QFont font = title->font();
        font.setBold(true);
        // A 10 point font becomes 9 points.
        font.setPointSizeF(font.pointSizeF() * 0.9);
        title->setFont(font);
        m_layout->addWidget(title);
        const QString rest = lines.join(QLatin1Char('\n')).trimmed();
        if (!rest.isEmpty()) {
            auto *body = new QLabel(rest, this);
            body->setObjectName(QStringLiteral("companyHeaderBody"));
            body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            body->setWordWrap(true);
            body->setTextFormat(Qt::PlainText);
            m_layout->addWidget(body);
        }
        m_layout->addStretch();
        return;
    }
    auto *box = new QWidget(this);
    box->setFixedHeight(kHeaderBoxHeight);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    // No value means the header has not arrived yet; a value that left no lines means it came
    // empty.
    if (!m_state->lookups().companyHeader()) {
        auto *spinner = new BusySpinner(kHeaderSpinnerSide, KivoStyle::primary(), box);
        spinner->setObjectName(QStringLiteral("companyHeaderSpinner"));
        boxLayout->addWidget(spinner, 0, Qt::AlignCenter);
    } else {
        auto *missing = new QLabel(QStringLiteral("Cabeçalho da empresa não recebido."), box);
        missing->setObjectName(QStringLiteral("companyHeaderMissing"));
        missing->setAlignment(Qt::AlignCenter);
        KivoStyle::setKind(missing, KivoStyle::Kind::errorText);
        boxLayout->addWidget(missing, 0, Qt::AlignCenter);
    }
    m_layout->addWidget(box);
}
