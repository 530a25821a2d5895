#pragma once

#include "platform/app_export.h"

#include <QComboBox>

// A choice whose texts may be longer than its box (a series with every document type it
// serves): the box shows what fits, ending in "…", and its tooltip the whole current text;
// each item of the list carries its whole text as its tooltip too.
class APP_EXPORT ElidedComboBox : public QComboBox
{
public:
    explicit ElidedComboBox(QWidget *parent = nullptr);

    // The current text as the box shows it.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;
};
