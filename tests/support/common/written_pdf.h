#pragma once

#include <QByteArray>

// A real A4 PDF of `pages` pages, each with one line of text ("Página n"), written here.
QByteArray writtenPdf(int pages);
