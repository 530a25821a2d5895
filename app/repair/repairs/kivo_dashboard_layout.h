#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QDateTime>
#include <QString>

// The arithmetic of the service module's home page, apart from its widgets.
namespace KivoDashboardLayout {

// Counter cards per row: 4 above 1100 px, 2 above 650, else 1.
APP_EXPORT int cardColumns(int width);
// Side margin: 34, 22 or 16 for the same three widths.
APP_EXPORT int sideMargin(int width);
// Width of one counter card: the room between the margins shared with 22 between cards.
APP_EXPORT int cardWidth(int width);
inline constexpr int cardGap = 22;
// The greeting with the user and company only above 650 px.
APP_EXPORT bool showsGreeting(int width);
// Summary beside the activities only above 1100 px.
APP_EXPORT bool twoColumns(int width);
// Ring and rows side by side when the summary card's inner width is at least 450.
APP_EXPORT bool summarySideBySide(int innerWidth);

// An indicator's text, or "—" when the key is absent (an empty text is shown as it is).
APP_EXPORT QString value(const Row &indicators, const QString &key);
// The completion ring's fill from 0 to 1: the text read with a decimal point; 0 otherwise.
APP_EXPORT double ringFill(const Row &indicators);
// "Ordem", "Cliente" or "Artigo" for an activity's Tipo (exact comparison).
APP_EXPORT QString activityKind(const QString &type);
// The activity's date: "Hoje, HH:mm", "Ontem, HH:mm", else "dd/MM/yyyy, HH:mm"; a text that
// is no ISO date is returned unchanged.
APP_EXPORT QString dateText(const QString &text, const QDateTime &now);

} // namespace KivoDashboardLayout
