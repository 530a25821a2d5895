#pragma once

#include <QString>

// A question with a cancel and a confirm button; `name` names the dialog ("<name>-question")
// and its buttons ("<name>-cancel", "<name>-confirm").
struct ClassicQuestion
{
    QString name;
    QString title;
    QString text;
    QString cancel;
    QString confirm;
};
