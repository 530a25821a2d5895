#pragma once

#include "platform/app_export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A parsed, read-only XML document: every element in document order with its names,
// children and inner text. Parsed with QXmlStreamReader; a document type declaration is
// refused, so no entity of the reply's own choosing is ever expanded.
class APP_EXPORT XmlDocument
{
public:
    struct Element
    {
        QString name;      // qualified name as written ("soap:Fault")
        QString localName; // without the prefix ("Fault")
        int parent = -1;
        int subtreeEnd = 0; // index one past the last descendant
        QList<int> children;
        qsizetype firstText = 0; // the document text [firstText, endText) lies inside this element
        qsizetype endText = 0;
    };

    // Strict UTF-8 only; nullopt when the bytes are not UTF-8, not well-formed XML, or beyond
    // the limits of XmlLimits.
    static std::optional<XmlDocument> parseUtf8(const QByteArray &bytes);
    static std::optional<XmlDocument> parse(const QString &text);
    // The same, with plain text runs of at least `longRun` characters decoded apart from the
    // XML reader (see XmlTextRuns); the result never depends on `longRun`.
    static std::optional<XmlDocument> parse(const QString &text, qsizetype longRun);

    const QList<Element> &elements() const { return m_elements; }
    // All text and CDATA below the element, at any depth, joined; entities resolved.
    QString innerText(int element) const;
    // First descendant of `element` (in document order) whose local name is `localName`; -1 if none.
    int firstDescendant(int element, const QString &localName) const;
    // First element of the document whose local name is `localName`; -1 if none.
    int firstElement(const QString &localName) const;

private:
    // Nothing when `runs` are given and their markers do not come back one for one.
    static std::optional<XmlDocument> read(QStringView text, const QStringList *runs);

    QList<Element> m_elements;
    QString m_text;
};
