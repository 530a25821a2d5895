/*
 * Shows four amounts of the document in a column of fixed width, each row tied to a field name
 * through m_values. addRow builds a row, records its label and fills it once; later changes arrive
 * through fieldChanged, and refresh rewrites only the label whose name matches. The amounts come
 * from the state and are only formatted here, never added up.
 */
#include "office/documents/editor/document_summary_box.h"

#include "core/numbers/office_number.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "platform/ui/kivo_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kSummaryWidth = 250;

QFrame *summaryRule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    KivoStyle::setKind(line, KivoStyle::Kind::divider);
    line->setFrameShape(QFrame::HLine);
    return line;
}
} // namespace

DocumentSummaryBox::DocumentSummaryBox(DocumentFormDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("summaryBox"));
    setFixedWidth(kSummaryWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(KivoStyle::spaceXs);
    layout->addWidget(summaryRule(this));
    auto *title = new QLabel(QStringLiteral("Resumo"), this);
    KivoStyle::setKind(title, KivoStyle::Kind::heading);
    layout->addWidget(title);
    addRow(QStringLiteral("Débito"), QStringLiteral("Sub_Total"), false);
    addRow(QStringLiteral("Crédito"), QStringLiteral("Credito_Total"), false);
    addRow(QStringLiteral("Impostos"), QStringLiteral("IVA_Total"), false);
    layout->addWidget(summaryRule(this));
    addRow(QStringLiteral("Total"), QStringLiteral("Total"), true);
    // The signal's field name goes straight to refresh, where a field without a row changes
    // nothing.
    connect(state, &DocumentFormDialogState::fieldChanged, this, &DocumentSummaryBox::refresh);
}

QLabel *DocumentSummaryBox::addRow(const QString &label, const QString &field, bool bold)
{
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *name = new QLabel(label, row);
    auto *value = new QLabel(row);
    value->setObjectName(QStringLiteral("summary_") + field);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setTextFormat(Qt::PlainText);
    if (bold) {
        for (QLabel *text : {name, value}) {
            // font() gives a constant reference, so a copy is made bold and set back; family and
            // size stay as they were.
            QFont font = text->font();
            font.setBold(true);
            text->setFont(font);
        }
    }
    rowLayout->addWidget(name);
    rowLayout->addStretch();
    rowLayout->addWidget(value);
    // Needs the layout installed by the constructor before the first addRow call, and it must stay
    // a QVBoxLayout for this cast.
    static_cast<QVBoxLayout *>(layout())->addWidget(row);
    m_values.append({field, value});
    // Comes after the append, because refresh finds the label by searching m_values.
    refresh(field);
    return value;
}

void DocumentSummaryBox::refresh(const QString &field)
{
    for (const auto &[name, label] : m_values) {
        if (name == field && m_state) {
            label->setText(OfficeNumber::documentDisplaySigned(m_state->field(name)));
        }
    }
}

QString DocumentSummaryBox::shown(const QString &field) const
{
    for (const auto &[name, label] : m_values) {
        if (name == field) {
            return label->text();
        }
    }
    // A field without a row gives an empty string.
    return {};
}
