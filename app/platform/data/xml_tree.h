#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

// A read-only element tree of one XML text, for the tolerant reply readers.
// Names are kept as written (prefix included); localName() drops the prefix. Text is
// the text and CDATA of everything below an element, in document order, with entities
// already resolved. Documents with a DTD are refused: replies never carry one, and
// entity declarations would let a reply expand itself.
class APP_EXPORT XmlTree
{
    struct Data;

public:
    class APP_EXPORT Node
    {
    public:
        Node() = default;

        bool isNull() const { return !m_data; }
        QString name() const;
        QString localName() const;
        // Untrimmed; trimmedText() is the "element text" the readers compare.
        QString text() const;
        QString trimmedText() const;
        bool isLeaf() const;
        // Attributes by name exactly as written; absent when the element has none of that name.
        std::optional<QString> attribute(const QString &name) const;
        QList<Node> children() const;

    private:
        friend class XmlTree;
        Node(std::shared_ptr<const Data> data, qsizetype index);

        std::shared_ptr<const Data> m_data;
        qsizetype m_index = -1;
    };

    // Throws XmlParseError when the text is not a well-formed document or goes beyond the
    // depth or size of XmlLimits.
    static XmlTree parse(const QString &text);
    // The same, with plain text runs of at least `longRun` characters decoded apart from the
    // XML reader (see XmlTextRuns); the result never depends on `longRun`.
    static XmlTree parse(const QString &text, qsizetype longRun);

    Node root() const;
    // Every element, root first, in document order.
    QList<Node> elements() const;
    // All text of the document, in document order.
    QString text() const;

    // The part after the first ":" unless that ":" is the first character.
    static QString localName(const QString &qualifiedName);

private:
    explicit XmlTree(std::shared_ptr<const Data> data);
    // Null when `runs` are given and their markers do not come back one for one as text.
    static std::shared_ptr<Data> read(QStringView text, const QStringList *runs);

    std::shared_ptr<const Data> m_data;
};
