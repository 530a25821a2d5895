#pragma once

#include "platform/app_export.h"

#include <QListView>

class ClassicPaymentSummaryLineDelegate;
class ClassicPaymentSummaryLines;

// The payment page's lines in the summary column: as tall as all its rows, the column around
// it scrolls; only the rows in sight are painted.
class APP_EXPORT ClassicPaymentSummaryLinesView : public QListView
{
    Q_OBJECT
public:
    explicit ClassicPaymentSummaryLinesView(QWidget *parent = nullptr);

    ClassicPaymentSummaryLines *lines() const { return m_lines; }
    ClassicPaymentSummaryLineDelegate *lineDelegate() const { return m_delegate; }
    // Rows laid out again at the present width and scale, the view as tall as them.
    void refit();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ClassicPaymentSummaryLines *m_lines;
    ClassicPaymentSummaryLineDelegate *m_delegate;
};
