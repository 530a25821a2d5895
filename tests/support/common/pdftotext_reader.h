#pragma once

#include <QByteArray>
#include <QString>

// The text pdftotext reads from `pdf`, laid out as on the page.
QString pdfToText(const QByteArray &pdf);
