#pragma once

#include "platform/app_export.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// The bar on top of a page: a back arrow and the page's title.
class APP_EXPORT PageBar : public QWidget
{
    Q_OBJECT
public:
    PageBar(const QString &title, const QString &backTooltip, std::function<void()> onBack,
               QWidget *parent = nullptr);

    QToolButton *backButton() const { return m_back; }
    QString title() const;
    // New texts, as when the language changes.
    void setTexts(const QString &title, const QString &backTooltip);

private:
    QToolButton *m_back;
    QLabel *m_title;
};
