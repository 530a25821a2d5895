#pragma once

#include "platform/app_export.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class QGridLayout;
class QLabel;

// "Saída e entrega": where and when the goods leave and arrive, read-only, each box at most
// two lines.
class APP_EXPORT DocumentDeliverySummary : public QWidget
{
    Q_OBJECT
public:
    enum class Box { loadAddress, loadTime, deliveryAddress, deliveryTime };

    explicit DocumentDeliverySummary(DocumentFormDialogState *state, QWidget *parent = nullptr);

    // The whole text of a box ("—" when there is nothing to show).
    QString shown(Box box) const;

private:
    void addBox(QGridLayout *grid, int row, int column, Box box, const QString &caption, int width);
    QString text(Box box) const;
    void refresh();

    QPointer<DocumentFormDialogState> m_state;
    QMap<Box, QLabel *> m_boxes;
};
