#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/data/xml_document.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One element found in a contract reply, with the document that holds it.
class APP_EXPORT PosContractElement
{
public:
    PosContractElement(std::shared_ptr<const XmlDocument> document, int index);

    // Trimmed text of the first direct child named `localName`; empty when there is none.
    QString childText(const QString &localName) const;
    // The first direct child named `localName`.
    std::optional<PosContractElement> child(const QString &localName) const;
    // Every direct child named `localName`, in order.
    QList<PosContractElement> children(const QString &localName) const;
    // Each direct child's local name to its trimmed text; a later child replaces an earlier one.
    Row childTexts() const;

private:
    std::shared_ptr<const XmlDocument> m_document;
    int m_index = 0;
};

// Finds the confirmation element of a strict point-of-sale contract in a reply, wherever
// the back end put it: as XML, as escaped text inside a result element, or split over
// "XML_" elements, to a depth of 6.
class APP_EXPORT PosContractInspector
{
public:
    struct Messages
    {
        QString tooDeep; // nesting beyond depth 6
        QString faultKey; // the ui text for an element named "Fault"
    };

    // Every element named `localName`. Throws FormatError with the messages above, or
    // with the XML reader's error when a text is not XML.
    static QList<PosContractElement> collect(const QString &reply, const QString &localName, const Messages &messages);

private:
    static void inspect(const QString &text, int depth, const QString &localName, const Messages &messages,
                        QList<PosContractElement> &found);
};
