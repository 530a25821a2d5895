#pragma once

#include "platform/app_export.h"
#include "pos/sale/classic_ticket_panel_data.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class ClassicCanvas;
class ClassicLabel;
class ClassicTicketLineModel;
class ClassicTicketPanelNotifier;
class PosText;
class QListView;

// The ticket panel of the sale screen: total, headings, the lines (model/view, only visible
// rows are painted) and the totals block. Follows its notifier on its own.
class APP_EXPORT ClassicPosScreenTicketPanel : public QObject
{
    Q_OBJECT
public:
    static constexpr double totalsTopWithLines = 516;
    static constexpr double totalsTopWithoutLines = 299;

    explicit ClassicPosScreenTicketPanel(ClassicCanvas *canvas);

    void setTexts(const PosText &text);
    // Follows `notifier` (shows its value now and on every change).
    void follow(ClassicTicketPanelNotifier *notifier);
    void setSelectedLine(std::optional<QString> reference);
    void show(const ClassicTicketPanelData &data);
    // Another ticket is coming: its lines start at the top, none highlighted.
    void startOver();

    QListView *linesView() const { return m_view; }
    ClassicTicketLineModel *model() const { return m_model; }

Q_SIGNALS:
    void lineTapped(QString reference);

private:
    ClassicLabel *label(ClassicCanvas *canvas, const QString &name, QRectF rect, double size, bool bold,
                        Qt::Alignment alignment);
    void placeTotals(double top);
    // The last row that is new or changed since `before`, or -1.
    static int latestChange(const QSet<ClassicTicketLine> &before, const QList<ClassicTicketLine> &after);

    ClassicCanvas *m_canvas;
    QPointer<ClassicTicketPanelNotifier> m_notifier;
    QMetaObject::Connection m_connection;
    ClassicTicketLineModel *m_model;
    QListView *m_view;
    ClassicLabel *m_totalCaption;
    ClassicLabel *m_totalAmount;
    ClassicLabel *m_headDescription;
    ClassicLabel *m_headQuantity;
    ClassicLabel *m_headValue;
    ClassicLabel *m_subtotalCaption;
    ClassicLabel *m_subtotalAmount;
    ClassicLabel *m_taxCaption;
    ClassicLabel *m_taxAmount;
    ClassicLabel *m_grandCaption;
    ClassicLabel *m_grandAmount;
    ClassicLabel *m_separatorHeadings;
    QList<ClassicTicketLine> m_shown;
    bool m_startOver = true;
};
