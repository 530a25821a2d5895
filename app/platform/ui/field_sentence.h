#pragma once

#include "platform/app_export.h"

#include <QString>

class QLabel;
class QWidget;

// The sentence beside a field whose value is refused: the field is marked (a red border,
// its accessible description) and a line in the error colour appears right under it, in
// the field's own layout. The line keeps its room once made (FieldSentenceLine), so nothing
// below moves when a sentence comes or goes; reserve() makes it before the first sentence.
// Usage, with FieldRules:
//   const FieldRules::Checked checked = FieldRules::percentage(m_discount->text());
//   FieldSentence::show(m_discount, FieldRuleText::office(checked)); // an empty sentence clears it
//   if (!checked.ok()) { m_discount->setFocus(); return; } // nothing is sent
// Editors clear a field's sentence when its text changes (clearOnEdit does it once for all).
namespace FieldSentence {

APP_EXPORT void show(QWidget *field, const QString &sentence);
// Makes the (empty) line of `field` now, `lines` high, in the layout that holds the field; once
// the field is in a layout. Returns the line (the one already made, at least `lines` high).
APP_EXPORT QLabel *reserve(QWidget *field, int lines = 1);
APP_EXPORT void clear(QWidget *field);
// The sentence of `field` goes into `label` (and shows and hides with it): for an editor that
// lays out a line under each field itself (a FieldSentenceLine, to keep its room).
APP_EXPORT void useLabel(QWidget *field, QLabel *label);
// The sentence shown beside `field`; empty when none.
APP_EXPORT QString of(const QWidget *field);
// The label that shows it, once shown; null before.
APP_EXPORT QLabel *label(const QWidget *field);
// Clears the sentence as soon as the user edits `field` (a QLineEdit, QTextEdit, QPlainTextEdit,
// QComboBox, QAbstractSpinBox or QDateTimeEdit; other widgets keep it until clear()). A field
// already in a layout gets its line reserved too.
APP_EXPORT void clearOnEdit(QWidget *field);

} // namespace FieldSentence
