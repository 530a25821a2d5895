/*
 * Shows a list of labelled values, optionally narrowed by a typed filter, and reports the one
 * picked. Each change of the filter text goes through setFilter() to rebuildList(), which refills
 * the widget from filteredItems(); m_items keeps the full list throughout. A row carries its own
 * value in Qt::UserRole, so choose() needs no index back into m_items, which would be wrong once
 * the list is filtered.
 */
#include "controls/value_list_dialog.h"

#include "controls/search_pick_rows.h"
#include "platform/ui/kivo_style.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

ValueListDialog::ValueListDialog(const QString &title, QList<JqValueListItem> items, bool searchable,
                                 QWidget *parent, const Texts &texts)
    : QDialog(parent)
    , m_items(std::move(items))
{
    setObjectName(QStringLiteral("valueListDialog"));
    setWindowTitle(title);
    KivoStyle::setKind(this, KivoStyle::Kind::touchDialog);
    KivoStyle::apply(this);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("valueListTitle"));
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    auto *content = new QWidget(this);
    content->setFixedSize(520, 380);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    if (searchable) {
        m_filterInput = new QLineEdit(content);
        m_filterInput->setObjectName(QStringLiteral("valueListFilter"));
        m_filterInput->setPlaceholderText(texts.filter);
        m_filterInput->setAccessibleName(texts.filter);
        m_filterInput->addAction(QIcon::fromTheme(QStringLiteral("edit-find"),
                                                  style()->standardIcon(QStyle::SP_FileDialogContentsView)),
                                 QLineEdit::LeadingPosition);
        // setFilter() works on m_list and m_body, which are created further down, so no text may
        // be put in the box before then.
        connect(m_filterInput, &QLineEdit::textChanged, this, &ValueListDialog::setFilter);
        contentLayout->addWidget(m_filterInput);
        contentLayout->addSpacing(8);
    }
    m_body = new QStackedWidget(content);
    m_list = new QListWidget(m_body);
    m_list->setObjectName(QStringLiteral("valueListItems"));
    m_list->setUniformItemSizes(true);
    connect(m_list, &QListWidget::itemClicked, this, &ValueListDialog::choose);
    // Activation brings in the Enter key; with clicks alone the keyboard could not choose a row.
    connect(m_list, &QListWidget::itemActivated, this, &ValueListDialog::choose);
    m_noResults = new QLabel(texts.noResults, m_body);
    m_noResults->setObjectName(QStringLiteral("valueListNoResults"));
    m_noResults->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_list);
    m_body->addWidget(m_noResults);
    contentLayout->addWidget(m_body, 1);
    layout->addWidget(content);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(texts.close, QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("valueListClose"));
    // As an automatic default button it could be pressed by Enter in the filter box, which would
    // reject the dialog.
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The rows must be in place before the height is worked out below: sizeHintForRow(0) has
    // nothing to measure in an empty list and returns -1.
    rebuildList();
    if (!searchable) {
        // A short fixed list (the sale screen's further functions) is only as tall as its rows.
        m_list->ensurePolished();
        const int rows = int(m_items.size());
        // Five rows of 48 px with a 1 px frame give 5 × 48 + 2 + 4 = 246. Ten such rows give 486,
        // which is cut to 380 and gets a scroll bar. With no items the few pixels left are raised
        // to touchHeight, which must not exceed 380 for the clamp to be valid.
        const int height = rows * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth() + 4;
        content->setFixedHeight(std::clamp(height, KivoStyle::touchHeight, 380));
        m_list->setVerticalScrollBarPolicy(height > 380 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    if (m_filterInput) {
        m_filterInput->setFocus();
        // The dialog may not be shown yet; focus the box again once it is.
        QTimer::singleShot(0, m_filterInput, [input = m_filterInput] { input->setFocus(); });
    }
}

QString ValueListDialog::searchText(const QString &text)
{
    return SearchPickRows::fold(text);
}

QList<JqValueListItem> ValueListDialog::filteredItems() const
{
    if (m_filter.isEmpty()) {
        return m_items;
    }
    // Filter and labels are folded the same way, so typing "opcao" finds "Opção"; the text is
    // folded once here rather than for each item.
    const QString needle = searchText(m_filter);
    QList<JqValueListItem> out;
    for (const JqValueListItem &item : m_items) {
        if (searchText(item.label).contains(needle)) {
            out.append(item);
        }
    }
    return out;
}

void ValueListDialog::setFilter(const QString &text)
{
    m_filter = text;
    rebuildList();
}

void ValueListDialog::rebuildList()
{
    m_list->clear();
    const QList<JqValueListItem> shown = filteredItems();
    for (const JqValueListItem &item : shown) {
        auto *row = new QListWidgetItem(item.label, m_list);
        row->setData(Qt::UserRole, item.value);
    }
    // The notice also appears when the dialog was given no items at all. The cast gives both
    // branches one pointer type.
    m_body->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget *>(m_noResults) : m_list);
}

void ValueListDialog::choose(QListWidgetItem *row)
{
    // A click can be followed by an activation of the same row; only the first counts.
    if (m_closing || !row) {
        return;
    }
    // Set before the signal goes out, so an activation that arrives while a slot is still running
    // is ignored as well.
    m_closing = true;
    const QVariant value = row->data(Qt::UserRole);
    Q_EMIT chosen(value);
    accept();
}
