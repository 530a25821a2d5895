#pragma once

#include "platform/app_export.h"

#include <QWidget>

// Stands where a page of the office is not part of this build yet: says so plainly and
// leads back. Pages, views inside the workspace and editors all show it one way: a card in
// the middle of the area, the piece's name over the sentence.
class APP_EXPORT UnavailablePage : public QWidget
{
    Q_OBJECT
public:
    explicit UnavailablePage(const QString &title, QWidget *parent = nullptr);

    static QString message();
    // The card, centred across the width it is given.
    static QWidget *panel(const QString &title, QWidget *parent);
    // The card centred in an area of its own, for views shown inside the workspace.
    static QWidget *area(const QString &title, QWidget *parent);
};
