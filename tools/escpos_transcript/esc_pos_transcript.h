#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Turns the bytes sent to a thermal printer into a readable transcript: one line per
// printed line, each run of text led by a tag of where and how it prints
// ("<@0 center bold fontB x2>"), and commands that print no text as "[reset]",
// "[feed 3]", "[cut]", "[qr size=8 ec=L] data". Text in code table 16 reads as CP1252;
// other bytes above 0x7F and unknown commands show as "{xNN}". Never fails on any input.
class EscPosTranscript
{
public:
    static QStringList decode(const QByteArray &bytes);
};
