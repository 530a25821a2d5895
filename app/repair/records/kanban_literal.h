#pragma once

#include "platform/app_export.h"
#include "platform/data/ordered_json_fwd.h"
#include "platform/errors/format_error.h"

#include <QString>

#include <string>

// Board data that is not readable: carries the whole text and the offset (UTF-16 units) of
// the first unit that could not be read, or the end of the text when it ended too early.
class APP_EXPORT KanbanFormatError : public FormatError
{
public:
    KanbanFormatError(QString source, qsizetype offset);
    ~KanbanFormatError() override;

    const QString &source() const { return m_source; }
    qsizetype offset() const { return m_offset; }

private:
    QString m_source;
    qsizetype m_offset;
};

// Reads the relaxed JSON of board replies: either quote for strings, bare keys, trailing
// commas, at most 40 levels. Integers that fit 64 bits stay integers; other numbers are
// decimals. Objects keep their keys' first places.
class APP_EXPORT KanbanLiteral
{
public:
    static constexpr int maxDepth = 40;

    // Throws KanbanFormatError ("Dados Kanban inválidos") when `text` is not one value.
    static OrderedJson parse(const QString &text);

private:
    explicit KanbanLiteral(const QString &text);

    OrderedJson value();
    OrderedJson object();
    OrderedJson array();
    std::string string();
    std::string bareKey();
    OrderedJson literal();
    void skipBlanks();
    bool atEnd() const { return m_position >= m_size; }
    char16_t at(qsizetype position) const { return m_units[position]; }
    [[noreturn]] void fail() const;

    const QString &m_source;
    const char16_t *m_units;
    qsizetype m_size;
    qsizetype m_position = 0;
    int m_depth = 0;
    QString m_unescaped; // reused by strings with escapes
};
