#pragma once

#include "platform/app_export.h"

#include <QLabel>

// The line under a field where its sentence shows. It keeps its room in the layout whether
// a sentence shows or not, so the buttons below never move when one appears: a fixed number
// of lines, the last one ending in "…" when the sentence is longer (the whole sentence stays
// in text(), the tooltip and the field's accessible description).
class APP_EXPORT FieldSentenceLine : public QLabel
{
    Q_OBJECT

public:
    explicit FieldSentenceLine(QWidget *parent = nullptr, int lines = 1);

    int lines() const { return m_lines; }
    void setLines(int lines);
    // Whether the line keeps its room while no sentence shows (it does unless told).
    void setKeepsRoom(bool keeps);
    // Whether the sentence shown is longer than its room.
    bool isCut() const;
    // `text` laid out in `width`, no more than `lines` rows, the last one ending in "…" when
    // text is left over; its own line breaks start rows. For any label that shows whole rows only.
    static QStringList rowsOf(const QString &text, const QFont &font, int width, int lines);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitHeight();

    int m_lines = 1;
};
