#pragma once

#include "platform/data/xml_name_table.h"
#include "pos/protocol/readers/pos_reply_text.h"

#include <QtGlobal>

#include <vector>

// The kinds of element names the point-of-sale readers tell apart, worked out once per name
// of a document rather than once per element: a reply of thousands of records repeats a
// dozen names.
class PosReplyNames
{
public:
    enum Kind : quint8 {
        Fault = 1,    // local name "Fault"
        Part = 2,     // local name starting with "XML_": a piece of a cut payload
        Result = 4,   // a SOAP result leaf (see PosReplyText::isResultLeaf)
        Record = 8,   // local name "Table" or "Empresa"
        Families = 16, // local name "Familias"
        Key = 32       // a field that makes a record a row: "Referencia", "Talao", "Tipo_Documento", "Numero_Documento"
    };

    quint8 kind(const XmlNameTable &names, int name)
    {
        if (size_t(name) >= m_kinds.size()) {
            m_kinds.resize(size_t(name) + 1, 0);
        }
        quint8 &out = m_kinds[size_t(name)];
        if (!(out & known)) {
            const QString &local = names.localName(name);
            out = known;
            if (local == QLatin1String("Fault")) {
                out |= Fault;
            }
            if (local.startsWith(QLatin1String("XML_"))) {
                out |= Part;
            }
            if (PosReplyText::isResultLeaf(local)) {
                out |= Result;
            }
            if (local == QLatin1String("Table") || local == QLatin1String("Empresa")) {
                out |= Record;
            }
            if (local == QLatin1String("Familias")) {
                out |= Families;
            }
            if (local == QLatin1String("Referencia") || local == QLatin1String("Talao")
                || local == QLatin1String("Tipo_Documento") || local == QLatin1String("Numero_Documento")) {
                out |= Key;
            }
        }
        return out & ~known;
    }

private:
    static constexpr quint8 known = 0x80;
    std::vector<quint8> m_kinds; // by name id
};
