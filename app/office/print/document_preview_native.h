#pragma once

#include "platform/app_export.h"

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QStackedWidget;

// The bytes of the PDF at `address`, fetched with a GET on an HTTP client of its own (the
// process's TLS settings, certificate checks on, no redirect to plain http). The whole reply
// must arrive within documentPdfDeadline(), and be no larger than documentPdfMaximumBytes():
// past it the download stops with DocumentPdfTooLarge (NativePdfPreview::tooLargeText()).
// Anything but status 200 with a body starting "%PDF" raises a FormatError.
APP_EXPORT QCoro::Task<QByteArray> loadDocumentPdf(QUrl address);
// 30 s; tests may shorten it. nullopt restores it.
APP_EXPORT std::chrono::milliseconds documentPdfDeadline();
APP_EXPORT void setDocumentPdfDeadlineForTesting(std::optional<std::chrono::milliseconds> deadline);
// 32 MiB; tests may lower it. nullopt restores it.
APP_EXPORT qint64 documentPdfMaximumBytes();
APP_EXPORT void setDocumentPdfMaximumBytesForTesting(std::optional<qint64> bytes);

// The PDF of a print address in the platform's viewer: every page, scrolled vertically, no
// tool bar. The download starts the first time the view is shown and its bytes are kept for
// the life of the view, so showing it again fetches nothing. The bytes are read first in the
// PDF check program (readPdfAway): past its deadline only tooSlowText() is shown. The pages
// come from the PDF pages module, loaded with the first preview.
class APP_EXPORT NativePdfPreview : public QWidget
{
    Q_OBJECT
public:
    enum class State {
        idle,    // not shown yet
        loading, // download running
        shown,   // the bytes went to the viewer
        failed,  // only the failure sentence is shown
    };
    Q_ENUM(State)

    explicit NativePdfPreview(QUrl address, QWidget *parent = nullptr);
    ~NativePdfPreview() override;

    State state() const { return m_state; }

    // Shown when the PDF cannot be fetched or read, in the screen's language.
    QString failureText() const;
    // Shown instead when the PDF is past documentPdfMaximumBytes().
    QString tooLargeText() const;
    // Shown instead when the PDF engine is still reading it at pdfReadDeadline().
    QString tooSlowText() const;

Q_SIGNALS:
    void stateChanged(NativePdfPreview::State state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> download();
    void showFailure(const QString &text);
    void setState(State state);

    QUrl m_address;
    State m_state = State::idle;
    QWidget *m_view = nullptr; // made from the bytes once they arrived
    QLabel *m_failure = nullptr;
    QStackedWidget *m_pages = nullptr;
};

// A PDF view of its own for `address`.
APP_EXPORT NativePdfPreview *documentPreview(QUrl address, QWidget *parent = nullptr);
