/*
 * Presents the debts of a shared receipt state as a table and passes edits on without storing
 * them. reload copies the selection's rows and works out the running subtotals; cell and flags
 * read ticks, typed amounts, invalid rows and the loading flag from the state each time they are
 * asked. setData hands a tick or an amount to a callback, whose owner changes the state and then
 * calls touchAll so the views read it again. The state is held by plain pointer and must outlive
 * the model.
 */
#include "office/finance/debts/debt_grid_model.h"

#include "core/numbers/office_number.h"
#include "office/finance/debts/debt_receipt_state.h"
#include "platform/seams.h"
#include "platform/ui/kivo_style.h"

#include <QColor>
#include <QDateTime>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {
// The 12-pixel circle leaves a 2-pixel clear margin in the 16-pixel icon, room for its smoothed
// edge.
QIcon debtDot(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(2, 2, 12, 12));
    return QIcon(pixmap);
}

QIcon blockedMark()
{
    return QIcon(QStringLiteral(":/assets/classic/prohibition.png"));
}

// "D", an empty mark and an unknown one all come out black, in line with the class dialog, which
// proposes "D" for the same cases.
QColor classColour(const QString &mark)
{
    if (mark == u"A") {
        return QColor(0x2e, 0x7d, 0x32);
    }
    if (mark == u"B") {
        return QColor(0x15, 0x65, 0xc0);
    }
    if (mark == u"C") {
        return QColor(0xc6, 0x28, 0x28);
    }
    return Qt::black;
}

// An amount as money; one that does not read is shown as typed.
QString documentAmount(const QString &text)
{
    try {
        return OfficeNumber::debtMoney(OfficeNumber::debtCents(text));
    } catch (...) {
        return text;
    }
}

// A document value as money; a value that does not read is shown as received.
QString documentValue(const Row &row)
{
    // Presence decides, not content: a "Valor_Total" that is there but empty still wins over
    // "Valor_Divida".
    const QString text = row.contains(QStringLiteral("Valor_Total")) ? row.value(QStringLiteral("Valor_Total"))
                                                                     : row.value(QStringLiteral("Valor_Divida"));
    return documentAmount(text);
}
} // namespace

DebtGridModel::DebtGridModel(const DebtReceiptState *state, QObject *parent)
    : RecordTableModel<Row>(parent)
    , m_state(state)
{
}

bool DebtGridModel::overdue(const Row &row)
{
    const QString due = row.value(QStringLiteral("Data_Vencimento")).trimmed();
    QDate day;
    // Only the day of a date with a time is kept: "2024-03-10T15:00:00" becomes late on
    // 2024-03-11, not at 15:00.
    const QDateTime when = QDateTime::fromString(due, Qt::ISODate);
    if (when.isValid()) {
        day = when.date();
    } else if (due.size() == 10) {
        day = QDate::fromString(due, Qt::ISODate);
    }
    // Late only once its due day has passed: what falls due today is still on time.
    if (!day.isValid() || day >= Clock::now().date()) {
        return false;
    }
    // Only what is still owed can be late: a credit or a settled row is not.
    try {
        // An amount that cannot be read is treated as not late, so a bad value never stops the
        // painting.
        return OfficeNumber::debtCents(row.value(QStringLiteral("Valor_Divida"))) > 0;
    } catch (...) {
        return false;
    }
}

// Subtotals add up the limits in cents: limits of 1000 and 250 give the texts for 1000 and 1250.
// They are computed only here, so touchAll repaints them unchanged.
void DebtGridModel::reload()
{
    const DebtSelection &selection = m_state->selection;
    m_subtotals.clear();
    mpz_class running = 0;
    for (qsizetype i = 0; i < selection.size(); ++i) {
        running += selection.limit(i);
        m_subtotals.append(OfficeNumber::debtMoney(running));
    }
    // Comes last, so that views reading the new rows find their subtotals ready.
    replaceAll(selection.rows());
}

void DebtGridModel::touchAll()
{
    // With no rows the last index would be invalid, and there is nothing to repaint.
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

int DebtGridModel::rowOf(const Row &record) const
{
    // Works by address, so the record must be the element inside records() itself; a copy, even an
    // equal one, would give a meaningless row number.
    return int(&record - records().constData());
}

Qt::ItemFlags DebtGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    const int row = index.row();
    // Ticks and amounts share this one condition: not loading, not in sales, and a row the
    // selection allows.
    const bool open = !m_state->loading && !m_state->sales() && m_state->selection.selectable(row);
    switch (index.column()) {
    case checkColumn:
        // A closed cell loses ItemIsEnabled, which is also what setData tests before it accepts a
        // change.
        return open ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable;
    case amountColumn:
        return open ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::ItemIsSelectable;
    case printColumn:
        // Documents can be opened for sales and for rows that cannot be selected; only loading
        // closes this column.
        return m_state->loading ? Qt::NoItemFlags : Qt::ItemIsEnabled;
    case classColumn:
        // The mark can be used just where cell draws a class dot, not over the sales sign or the
        // system mark.
        return m_state->loading || m_state->sales() || m_state->systemRow(row) ? Qt::NoItemFlags : Qt::ItemIsEnabled;
    default:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
}

QVariant DebtGridModel::cell(const Row &record, int column, int role) const
{
    const int row = rowOf(record);
    const bool numeric = column == valueColumn || column == amountColumn || column == subtotalColumn;
    if (role == Qt::TextAlignmentRole) {
        return numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    const bool invalid = column == amountColumn && m_state->invalidRows.contains(row);
    // Answered ahead of the switch, so every column gives a plain true or false for this role.
    if (role == invalidRole) {
        return invalid;
    }
    switch (column) {
    case checkColumn:
        // The tick lives in the selection, and the row number is the key to it.
        return role == Qt::CheckStateRole ? QVariant(m_state->selection.isSelected(row) ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    case dueColumn:
        if (role == Qt::ForegroundRole && overdue(record)) {
            return KivoStyle::error();
        }
        return role == Qt::DisplayRole ? record.value(QStringLiteral("Data_Vencimento")) : QVariant();
    case dateColumn:
        if (role != Qt::DisplayRole) {
            return {};
        }
        // One column serves two dates: "duplicatas" shows the protest date, any other kind the
        // document date.
        return record.value(m_state->kind == u"duplicatas" ? QStringLiteral("Data_Protesto")
                                                           : QStringLiteral("Data_Documento"));
    case descriptionColumn:
        return role == Qt::DisplayRole ? record.value(QStringLiteral("Descricao")) : QVariant();
    case valueColumn:
        return role == Qt::DisplayRole ? documentValue(record) : QVariant();
    case amountColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            const QString text = m_state->amountTexts.value(row);
            if (role == Qt::EditRole) {
                return text; // typed over as it reads
            }
            // An invalid amount keeps the typed text in front of the warning, so "12x" can still
            // be recognised and corrected; a valid one is shown as money.
            return invalid ? text + QStringLiteral("  ⚠ Valor inválido") : documentAmount(text);
        }
        if (role == Qt::ForegroundRole && invalid) {
            return KivoStyle::error();
        }
        return role == Qt::ToolTipRole && invalid ? QVariant(QStringLiteral("Valor inválido")) : QVariant();
    case subtotalColumn:
        // A row beyond the subtotals gives an empty text rather than an error.
        return role == Qt::DisplayRole ? m_subtotals.value(row) : QVariant();
    case printColumn:
        if (role == Qt::DecorationRole) {
            return QIcon(QStringLiteral(":/assets/classic/document-pdf.png"));
        }
        return role == Qt::ToolTipRole ? QVariant(QStringLiteral("Ver Documento")) : QVariant();
    case classColumn:
        // Sales are tested before system rows, so a system row in sales shows "€" and not the
        // blocked mark.
        if (m_state->sales()) {
            if (role == Qt::DisplayRole) {
                return QStringLiteral("€");
            }
            return role == Qt::ToolTipRole ? QVariant(QStringLiteral("Pagamento de vendas: integração por validar."))
                                           : QVariant();
        }
        if (m_state->systemRow(row)) {
            if (role == Qt::DecorationRole) {
                return blockedMark();
            }
            return role == Qt::ToolTipRole ? QVariant(QStringLiteral("Documento de sistema")) : QVariant();
        }
        if (role == Qt::DecorationRole) {
            return debtDot(classColour(record.value(QStringLiteral("Classe"))));
        }
        return role == Qt::ToolTipRole ? QVariant(QStringLiteral("Classe ") + record.value(QStringLiteral("Classe")))
                                       : QVariant();
    default:
        return {};
    }
}

bool DebtGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Turns away edits made by code as well as by hand while a row is closed or loading.
    if (!index.isValid() || !(flags(index) & Qt::ItemIsEnabled)) {
        return false;
    }
    if (index.column() == checkColumn && role == Qt::CheckStateRole && onTicked) {
        // Only a full Qt::Checked counts as ticked; a partial state arrives as false.
        onTicked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (index.column() == amountColumn && role == Qt::EditRole && onAmountEdited) {
        onAmountEdited(index.row(), value.toString());
        // True means the text was handed over, not that it is a valid amount. No dataChanged is
        // sent from here.
        return true;
    }
    return false;
}

QVariant DebtGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return RecordTableModel<Row>::headerData(section, orientation, role);
    }
    switch (section) {
    case dueColumn:
        return QStringLiteral("Data Ven.");
    case dateColumn:
        return QStringLiteral("Data Mov./Prot.");
    case descriptionColumn:
        return QStringLiteral("Descrição");
    case valueColumn:
        return QStringLiteral("Valor Doc.");
    case amountColumn:
        return QStringLiteral("Em dívida");
    case subtotalColumn:
        return QStringLiteral("Sub total");
    // The check, print and class columns have no heading.
    default:
        return QString();
    }
}
