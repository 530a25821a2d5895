#pragma once

class QWidget;

// Answers the open "Descartar as alterações?" of a guard under `area` with its button named
// `buttonName` ("unsavedEditsDiscard" or "unsavedEditsKeep"). False when no such question is open.
bool answerUnsavedEdits(QWidget *area, const char *buttonName);
