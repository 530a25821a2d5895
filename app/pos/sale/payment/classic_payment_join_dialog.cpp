#include "pos/sale/payment/classic_payment_join_dialog.h"

#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/classic_pos_repository.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QVariant>

ClassicPaymentJoinDialog::ClassicPaymentJoinDialog(const Rows &candidates, const PosText &texts, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("payment-join-dialog"));
    setWindowTitle(texts.ui(QStringLiteral("joinTables")));
    KivoStyle::setKind(this, KivoStyle::Kind::touchDialog);
    KivoStyle::apply(this);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(texts.ui(QStringLiteral("joinTables")), this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    layout->addWidget(heading);
    if (candidates.isEmpty()) {
        auto *none = new QLabel(texts.ui(QStringLiteral("noTablesToJoin")), this);
        none->setObjectName(QStringLiteral("payment-join-none"));
        none->setAlignment(Qt::AlignCenter);
        none->setFixedSize(400, 300);
        layout->addWidget(none);
    } else {
        m_model = new QStandardItemModel(this);
        for (const Row &row : candidates) {
            const qint64 total = PosNumbers::moneyCents(
                row.firstNonBlank({QStringLiteral("Total"), QStringLiteral("Valor_Total"), QStringLiteral("Valor")}));
            auto *item = new QStandardItem(texts.ui(QStringLiteral("table")) + QLatin1Char(' ')
                                           + row.value(QStringLiteral("Mesa")) + QLatin1Char('\n')
                                           + PosNumbers::shownCents(total));
            item->setData(row.value(QStringLiteral("Talao")), Qt::UserRole);
            item->setCheckable(true);
            item->setEditable(false);
            m_model->appendRow(item);
        }
        auto *view = new QListView(this);
        view->setObjectName(QStringLiteral("payment-join-tables"));
        view->setModel(m_model);
        view->setFixedSize(400, 300);
        layout->addWidget(view);
        connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
            const QString ticket = item->data(Qt::UserRole).toString();
            m_selection.removeAll(ticket);
            if (item->checkState() == Qt::Checked) {
                m_selection.append(ticket);
            }
            m_join->setEnabled(!m_selection.isEmpty());
        });
    }
    auto *buttons = new QDialogButtonBox(this);
    auto *cancel = buttons->addButton(texts.ui(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("payment-join-cancel"));
    m_join = buttons->addButton(texts.ui(QStringLiteral("joinTables")), QDialogButtonBox::AcceptRole);
    m_join->setObjectName(QStringLiteral("payment-join-confirm"));
    m_join->setEnabled(false);
    connect(cancel, &QPushButton::clicked, this, [this] { close(false); });
    connect(m_join, &QPushButton::clicked, this, [this] { close(true); });
    layout->addWidget(buttons);
}

void ClassicPaymentJoinDialog::close(bool join)
{
    auto *navigator = Navigator::of(this);
    if (!navigator) {
        join ? accept() : reject();
        return;
    }
    if (join && !m_selection.isEmpty()) {
        navigator->popRoute(this, QVariant(m_selection));
    } else {
        navigator->popRoute(this);
    }
}
