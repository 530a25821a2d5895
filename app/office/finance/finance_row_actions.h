#pragma once

#include "office/finance/finance_row_rules.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QIcon>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QToolButton;

struct FinanceRowActionsOptions
{
    Row row;
    // The account lists: a wide box with the state of the document; elsewhere a narrow one.
    bool wide = false;
    // This row's document is being printed.
    bool busy = false;
    // Empty while printing is not possible (another print runs).
    std::function<void()> onPrint;
    // Opens the row's state and cancellation; empty where the list has none.
    std::function<void()> onStatus;
};

// The buttons that end a row of the finance lists: the document's state and its print. Built
// once from the row; the list makes a new one when the row or the printing changes.
class APP_EXPORT FinanceRowActions : public QWidget
{
    Q_OBJECT
public:
    static constexpr int wideWidth = 136;
    static constexpr int narrowWidth = 48;
    static constexpr int buttonSide = 30;
    static constexpr int imageSide = 15;

    // The marks of the wide box's two buttons, shared with the grids that draw the box
    // without making one per row.
    static QIcon statusIcon(const Row &row);
    static QIcon pdfIcon(const Row &row);
    static QString pdfToolTip(const Row &row);

    explicit FinanceRowActions(FinanceRowActionsOptions options, QWidget *parent = nullptr);

private:
    void addStatusButtons(QHBoxLayout *box);
    void addStateIcons(QHBoxLayout *box);
    void addPrintButton(QHBoxLayout *box);
    QToolButton *button(const QString &name, const QString &toolTip, const std::function<void()> &action);
    void showBusy(QToolButton *button);

    FinanceRowActionsOptions m_options;
};
