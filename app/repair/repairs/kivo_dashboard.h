#pragma once

#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class KivoCompletionRing;
class KivoDashboardCard;

// What the home page of the service module draws, as its screen loaded it.
struct APP_EXPORT KivoDashboardData
{
    Row indicators;
    Rows activities;
    bool loading = true;
    std::optional<QString> error;
};

// The service module's home page: counters, the summary of orders with its completion ring,
// the latest activities and a greeting. It holds no state of its own: the screen hands it
// its data on every change.
class APP_EXPORT KivoDashboard : public QWidget
{
    Q_OBJECT
public:
    explicit KivoDashboard(QuenzorSession session, QWidget *parent = nullptr);

    void setData(KivoDashboardData data);
    const KivoDashboardData &data() const { return m_data; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeading();
    KivoDashboardCard *buildKpi(int index);
    KivoDashboardCard *buildSummary();
    KivoDashboardCard *buildActivities();
    KivoDashboardCard *buildInformation();
    void arrange(int width);
    void showActivities();

    QuenzorSession m_session;
    KivoDashboardData m_data;
    int m_arrangedWidth = -1;

    QVBoxLayout *m_page = nullptr;
    QWidget *m_greeting = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_error = nullptr;
    QGridLayout *m_cardGrid = nullptr;
    QGridLayout *m_lowerGrid = nullptr;
    QList<KivoDashboardCard *> m_kpis;
    QList<QLabel *> m_kpiValues;
    QList<QLabel *> m_kpiMonths;
    KivoDashboardCard *m_summary = nullptr;
    QBoxLayout *m_summaryBody = nullptr;
    KivoCompletionRing *m_ring = nullptr;
    QList<QLabel *> m_summaryValues;
    KivoDashboardCard *m_activities = nullptr;
    QVBoxLayout *m_activityList = nullptr;
    KivoDashboardCard *m_information = nullptr;
};
