#pragma once

#include "platform/app_export.h"
#include "platform/data/xml_tree.h"

#include <QList>
#include <QString>

// The entity records of a reply, as elements: every "Table" element, else every
// "Empresa" element that looks like an entity; searched in nested documents up to three
// levels deep. Throws XmlParseError when the reply itself is not XML.
APP_EXPORT QList<XmlTree::Node> entitySearchRows(const QString &reply);
