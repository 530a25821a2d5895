/*
 * Search bar, status lines and results table are built here, and the clerk's actions leave as
 * signals; the widget requests no data itself. Its owner answers the signals and returns the
 * outcome through showState(), which alone sets the rows, the messages and which buttons are
 * enabled. A clicked line travels back out of the model as a whole record, so the owner needs no
 * index into the table.
 */
#include "repair/repairs/kivo_native_screen_list.h"

#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "repair/repairs/kivo_repair_list_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

KivoNativeScreenList::KivoNativeScreenList(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kivoRepairList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceL, KivoStyle::spaceXl, KivoStyle::spaceL);
    auto *bar = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("kivoSearch"));
    m_search->setPlaceholderText(QStringLiteral("Pesquisar reparação"));
    m_search->setToolTip(QStringLiteral("Pesquisar reparação"));
    m_search->setFixedWidth(320);
    // Enter does the same as the search button, but the field is not disabled during a load, so a
    // new search can be started over a running one.
    connect(m_search, &QLineEdit::returnPressed, this, &KivoNativeScreenList::searchRequested);
    bar->addWidget(m_search);
    m_searchButton = new QPushButton(QStringLiteral("Pesquisar"), this);
    m_searchButton->setObjectName(QStringLiteral("kivoSearchButton"));
    KivoStyle::setKind(m_searchButton, KivoStyle::Kind::filledButton);
    connect(m_searchButton, &QPushButton::clicked, this, &KivoNativeScreenList::searchRequested);
    bar->addWidget(m_searchButton);
    m_create = new QPushButton(KivoIcons::add(KivoStyle::primary()), QStringLiteral("Nova reparação"), this);
    m_create->setObjectName(QStringLiteral("kivoCreateButton"));
    KivoStyle::setKind(m_create, KivoStyle::Kind::outlinedButton);
    connect(m_create, &QPushButton::clicked, this, &KivoNativeScreenList::createRequested);
    bar->addWidget(m_create);
    bar->addStretch(1);
    layout->addLayout(bar);

    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("kivoListBusy"));
    // An empty range makes Qt draw a moving busy bar instead of a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(4);
    layout->addWidget(m_busy);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("kivoListError"));
    // Plain text shows an error message character for character, even when it contains something
    // that looks like markup.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    KivoStyle::setKind(m_error, KivoStyle::Kind::errorText);
    layout->addWidget(m_error);
    m_empty = new QLabel(QStringLiteral("Sem resultados."), this);
    m_empty->setObjectName(QStringLiteral("kivoListEmpty"));
    layout->addWidget(m_empty);

    m_model = new KivoRepairListModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("kivoRepairTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setDefaultSectionSize(170);
    m_table->setAlternatingRowColors(true);
    // One click is enough to open a row. The record is passed by reference, so a receiver that
    // works on after the signal returns has to keep its own copy.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid()) {
            Q_EMIT rowActivated(m_model->recordAt(index.row()));
        }
    });
    layout->addWidget(m_table, 1);
    // Begins as busy with no rows, so neither the error nor the "no results" line shows before the
    // first outcome arrives.
    showState(true, std::nullopt, std::nullopt);
}

QString KivoNativeScreenList::searchText() const
{
    return m_search->text();
}

// Clearing the field in code does not emit returnPressed, so no search starts from here.
void KivoNativeScreenList::clearSearch()
{
    m_search->clear();
}

// An absent `rows` and an empty one differ: the first keeps the table as it is, the second empties
// it. The rows go in first because the "no results" line below depends on the model's new count.
void KivoNativeScreenList::showState(bool loading, const std::optional<QString> &error, const std::optional<Rows> &rows)
{
    if (rows) {
        m_model->replaceAll(*rows);
    }
    m_busy->setVisible(loading);
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    // Shown only for a finished load without error that left the table empty. A failed load over
    // an empty table shows just its error, since nothing is known about the results.
    m_empty->setVisible(!loading && !error && m_model->rowCount() == 0);
    m_searchButton->setEnabled(!loading);
    m_create->setEnabled(!loading);
}
