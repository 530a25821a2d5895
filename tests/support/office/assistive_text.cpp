/*
 * Replaces characters 0 to characterCount in a single edit; the count comes from the text
 * interface, so both interfaces must exist or the field stays untouched.
 */
#include "assistive_text.h"

#include <QAccessible>
#include <QWidget>

bool setTextAsAssistiveTechnology(QWidget *field, const QString &text)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    if (!accessible || !accessible->editableTextInterface() || !accessible->textInterface()) {
        return false;
    }
    accessible->editableTextInterface()->replaceText(0, accessible->textInterface()->characterCount(), text);
    return true;
}
