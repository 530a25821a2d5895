#pragma once

#include <QString>

class QWidget;

// Types `value` into a line or text field as a clerk would, replacing what it held; a long text
// goes in at once, since key by key would only slow the test.
void typeValue(QWidget *field, const QString &value);
