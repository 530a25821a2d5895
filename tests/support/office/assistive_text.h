#pragma once

#include <QString>

class QWidget;

// Replaces a text field's whole text the way a screen reader or a voice-input tool does:
// through the accessibility interface, with no key press and so no textEdited. False when the
// widget offers no editable text.
bool setTextAsAssistiveTechnology(QWidget *field, const QString &text);
