#pragma once

#include <QStringList>

class QWidget;

// What a user of `window`, laid out at its present size, cannot read or reach whole: every
// shown label or button narrower than its one-line text or showing it cut with an ellipsis,
// every field sentence longer than its room, and every shown control cut by the
// window's edge or by the side of the scrolled area it sits in. Each entry names the widget
// and its text.
QStringList cutWidgets(QWidget *window);

// The shown children of `row` that lie over one another, as "a / b" pairs.
QStringList overlappingChildren(QWidget *row);
