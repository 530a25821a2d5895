#include "platform/plugins/pdf_check.h"

#include "platform/plugins/plugin_module.h"

#include <QCoroProcess>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <memory>

namespace {
constexpr std::chrono::milliseconds defaultPdfReadDeadline{5000};
std::chrono::milliseconds readDeadline = defaultPdfReadDeadline;
std::optional<QString> checkProgramOverride;

PdfReading verdict(QProcess &process)
{
    const QByteArray output = process.readAllStandardOutput();
    // The output, not the exit code: a sanitizer's leak report at exit changes only the latter.
    return output.startsWith("pages ") || output.startsWith("unreadable") ? PdfReading::answered : PdfReading::failed;
}
} // namespace

std::chrono::milliseconds pdfReadDeadline()
{
    return readDeadline;
}

void setPdfReadDeadlineForTesting(std::optional<std::chrono::milliseconds> deadline)
{
    readDeadline = deadline.value_or(defaultPdfReadDeadline);
}

QString pdfCheckProgram()
{
    return checkProgramOverride.value_or(QDir(PluginModule::directory()).filePath(QStringLiteral("kivo_pdf_check")));
}

void setPdfCheckProgramForTesting(std::optional<QString> path)
{
    checkProgramOverride = std::move(path);
}

QCoro::Task<PdfReading> readPdfAway(QByteArray pdf, std::chrono::milliseconds deadline)
{
    // Owned by this task whatever happens to the view that asked; gone only once the program
    // has ended, so a finished or killed check leaves nothing behind.
    auto process = std::make_unique<QProcess>();
    process->setProgram(pdfCheckProgram());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QIODevice::ReadWrite);
    using std::chrono::milliseconds;
    const auto started = std::chrono::steady_clock::now();
    if (!co_await qCoro(*process).waitForStarted(deadline)) {
        process->kill();
        co_return PdfReading::failed;
    }
    process->write(pdf);
    process->closeWriteChannel();
    const auto spent = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
    const auto left = std::max(milliseconds(1), deadline - spent);
    if (!co_await qCoro(*process).waitForFinished(left)) {
        process->kill();
        co_await qCoro(*process).waitForFinished(std::chrono::seconds(1)); // SIGKILL ends it at once
        co_return PdfReading::tooSlow;
    }
    co_return process->exitStatus() == QProcess::NormalExit ? verdict(*process) : PdfReading::failed;
}
