#pragma once

#include "platform/app_export.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

// How the PDF engine fared with a PDF read away from this process.
enum class PdfReading {
    answered, // the engine read it, or refused it, within the deadline
    failed,   // the check program is missing or crashed: the engine would crash this process too
    tooSlow,  // still reading at the deadline: the check was killed
};

// Reads `pdf` in the check program (kivo_pdf_check, next to the plug-in modules) and kills it
// at `deadline`. PDFium cannot be interrupted and holds one lock for every PDF of a process,
// so a PDF that keeps it busy must never be read here first. Never blocks the caller's thread.
APP_EXPORT QCoro::Task<PdfReading> readPdfAway(QByteArray pdf, std::chrono::milliseconds deadline);

// 5 s; tests may shorten it. nullopt restores it.
APP_EXPORT std::chrono::milliseconds pdfReadDeadline();
APP_EXPORT void setPdfReadDeadlineForTesting(std::optional<std::chrono::milliseconds> deadline);

// The check program's path; tests and the fuzz build may point elsewhere. nullopt restores it.
APP_EXPORT QString pdfCheckProgram();
APP_EXPORT void setPdfCheckProgramForTesting(std::optional<QString> path);
