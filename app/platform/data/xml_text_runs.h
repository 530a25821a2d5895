#pragma once

#include "platform/app_export.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Qt 6.4's QXmlStreamReader slows down far more than linearly on one very long text
// (a payload escaped into a result leaf is ten megabytes of one text). The long runs of
// plain text between a tag and the next one are decoded here instead, and each stands in
// the reader's input as one marker character. Only runs whose decoding is beyond doubt
// are taken (the usual characters and the five predefined entities); the readers check
// that every marker came back as text and otherwise read the original document.
namespace XmlTextRuns {

// A private-use character: a document that holds it is read as it is.
inline constexpr char16_t marker = 0xE000;
// Runs shorter than this are left to the reader.
inline constexpr qsizetype longRun = 1024;

struct Reduced
{
    QString document;
    QStringList runs; // decoded, in document order
};

// The text content `text` stands for when it contains no markup: entities of the five
// predefined names resolved. Nothing when it holds anything else ("<", a character
// reference, "]]>", a carriage return, a control or non-character), which the XML reader
// must judge itself.
APP_EXPORT std::optional<QString> decodePlain(QStringView text);
// The same decoding where `text` stands (it only shrinks), so that a payload of megabytes
// needs no second buffer; false, and `text` unchanged, when decodePlain gives nothing.
APP_EXPORT bool decodePlainInPlace(QString &text);

// `text` with every run of at least `minRun` characters replaced; nothing when no run
// qualifies, or when the text holds the marker or a document type declaration.
APP_EXPORT std::optional<Reduced> reduce(QStringView text, qsizetype minRun = longRun);

} // namespace XmlTextRuns
