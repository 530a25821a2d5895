#pragma once

#include "platform/app_export.h"

#include <QWidget>

class DocumentFormInputs;

// "VOLUMES": net and gross weight and the number of packages (typed as numbers; the save
// sends them with a decimal point), the packages' numbering, kind and mark.
class APP_EXPORT DocumentVolumesSection : public QWidget
{
    Q_OBJECT
public:
    DocumentVolumesSection(DocumentFormInputs *inputs, QWidget *parent = nullptr);
};
