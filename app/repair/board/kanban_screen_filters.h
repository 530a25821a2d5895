#pragma once

#include "platform/app_export.h"

#include <QWidget>

class JqValueList;
class KanbanScreenState;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;

// The filter panel of the card board: card filters, text scale, periodic re-read, "CRIAR",
// "RESET FILTROS" and "Atualizar".
class APP_EXPORT KanbanScreenFilters : public QWidget
{
    Q_OBJECT
public:
    explicit KanbanScreenFilters(KanbanScreenState *state, QWidget *parent = nullptr);

    // Shows the state's values without emitting anything back.
    void sync();

    // The font-scale slider's 10 steps between 0.65 and 1.15.
    static double fontScaleAt(int step);
    static int fontScaleStep(double scale);

private:
    QSlider *slider(const QString &name, int maximum, int width);

    KanbanScreenState *m_state;
    QCheckBox *m_hideUnmatched = nullptr;
    JqValueList *m_priority = nullptr;
    QSlider *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
    QLineEdit *m_filter = nullptr;
    QSlider *m_fontScale = nullptr;
    QLabel *m_fontScaleText = nullptr;
    QSlider *m_refresh = nullptr;
    QLabel *m_refreshText = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_reset = nullptr;
    QToolButton *m_reload = nullptr;
};
