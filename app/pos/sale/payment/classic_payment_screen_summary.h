#pragma once

#include "core/texts/pos_text.h"

#include <QObject>
#include <QStringList>

#include <optional>

class ClassicCanvas;
class ClassicLabel;
class QLabel;
class QVBoxLayout;
class QWidget;
class ClassicPaymentState;
class ClassicPaymentSummaryLinesView;

// The left column: what is still to pay, and the summary of recorded parts, totals and the
// lines being paid. A tap on a recorded part removes it.
class ClassicPaymentScreenSummary : public QObject
{
    Q_OBJECT
public:
    ClassicPaymentScreenSummary(ClassicCanvas *canvas, ClassicPaymentState *state, const PosText &texts);

    void refresh();

private:
    void build();
    // The column's texts at the canvas's new scale, its rows kept.
    void rescale();
    void rebuildParts();
    QLabel *text(const QString &text, double size, bool bold) const;

    ClassicPaymentState *m_state;
    PosText m_texts;
    ClassicCanvas *m_canvas;
    ClassicLabel *m_remaining = nullptr;
    QWidget *m_column = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_discount = nullptr;
    QWidget *m_parts = nullptr;
    QVBoxLayout *m_partsLayout = nullptr;
    ClassicPaymentSummaryLinesView *m_lineView = nullptr;
    std::optional<QStringList> m_shownParts; // what the payment rows show; none after a rebuild
};
