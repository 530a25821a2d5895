#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A compact date field of a filter panel: typed text goes into the bound text as is; the
// calendar button writes the chosen day as yyyy-MM-dd. Neither starts a load.
class APP_EXPORT SearchDateField : public QWidget
{
    Q_OBJECT
public:
    // `text` must outlive the field (a filter of the workspace state).
    SearchDateField(QString *text, const QString &label, QWidget *parent = nullptr);

    QLineEdit *editor() const { return m_editor; }
    QToolButton *pickButton() const { return m_pick; }
    // Opens the calendar on the field's date (today when it is not one), within the bounds
    // (1900-01-01 to 2099-12-31 unless set).
    QCoro::Task<void> pick();
    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }
    void setBounds(QDate first, QDate last);
    // The calendar button's tooltip ("Escolher " and the label unless set).
    void setPickToolTip(const QString &text);

Q_SIGNALS:
    void edited();

private:
    QString *m_text = nullptr;
    QLineEdit *m_editor = nullptr;
    QToolButton *m_pick = nullptr;
    QDate m_first{1900, 1, 1};
    QDate m_last{2099, 12, 31};
};
