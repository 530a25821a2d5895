#pragma once

#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "pos/documents/printing/esc_pos_profile.h"
#include "pos/documents/printing/esc_pos_style.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Our ESC/POS command writer for 58 mm (384 dots) and 80 mm (576 dots) paper. It records
// the style last sent and sends only what changes. Text is written in CP1252, the table
// the tickets select.
class APP_EXPORT EscPosGenerator
{
public:
    static constexpr int columnGap = 5; // dots between row columns

    EscPosGenerator(PrinterPaperSize paper, EscPosProfile profile);

    int widthDots() const;
    int charsPerLine(EscPosFont font) const;

    QByteArray reset();
    QByteArray text(const QString &line, const EscPosStyle &style);
    QByteArray row(const QList<EscPosColumn> &columns, bool wrap = true);
    QByteArray rule();
    QByteArray feed(int lines);
    QByteArray cut();
    QByteArray qrCode(const QString &data, int moduleSize);
    QByteArray emptyLines(int count);

    // CP1252 bytes after the usual typographic replacements; throws EscPosEncodingError
    // for a character the table lacks.
    static QByteArray encode(const QString &text);

private:
    QByteArray styleChange(const EscPosStyle &style);
    EscPosFont effectiveFont(const EscPosStyle &style) const;
    QList<int> roomsBesideTheRight(const QList<EscPosColumn> &columns, const QList<QString> &texts) const;

    PrinterPaperSize m_paper;
    EscPosProfile m_profile;
    EscPosAlign m_align = EscPosAlign::left;
    bool m_bold = false;
    std::optional<EscPosFont> m_font;
    int m_height = 1;
};
