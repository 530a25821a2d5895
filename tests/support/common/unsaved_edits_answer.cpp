/*
 * Clicks the named button in the first open question under the area that has one.
 */
#include "unsaved_edits_answer.h"

#include "platform/ui/unsaved_edits_guard.h"

#include <QMessageBox>
#include <QPushButton>

bool answerUnsavedEdits(QWidget *area, const char *buttonName)
{
    if (!area) {
        return false;
    }
    for (UnsavedEditsGuard *guard : area->findChildren<UnsavedEditsGuard *>()) {
        if (QMessageBox *box = guard->question()) {
            // A question without that button does not end the search.
            if (auto *button = box->findChild<QPushButton *>(QLatin1String(buttonName))) {
                button->click();
                return true;
            }
        }
    }
    return false;
}
