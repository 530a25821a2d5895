#pragma once

#include <QStringList>

// The literals of a source's `lines` that a user would read, as "line: text": sentences, a
// caption handed to a widget or drawn, a piece of a sentence joined to a value, and a single
// Portuguese word. A call's text may start on the line after the call; an exempt statement
// (a log, a contract breach) goes on until its semicolon. A source that declares an exception
// with its own user text (here or in its `companion`, the header) may give its standard base a
// sentence for the log.
QStringList screenTextsOf(const QStringList &lines, const QStringList &companion = {});
