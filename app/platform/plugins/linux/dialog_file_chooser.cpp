/*
 * Lets the user pick a file to read or a place to write, using Qt file dialogs awaited from
 * coroutines. Both operations set up a dialog, hand it to choosePath, which also disposes of it,
 * and touch the disk only once a path has come back. An empty path becomes an empty optional,
 * while a disk error is thrown as PluginError.
 */
#include "platform/plugins/linux/dialog_file_chooser.h"

#include "platform/ui/dialog_waiter.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace {
// Runs the dialog without a nested event loop and returns the chosen path, or empty.
QCoro::Task<QString> choosePath(QFileDialog *raw)
{
    // The dialog may have the active window as its parent and be destroyed with it during the
    // wait, so the guarded pointer is tested again after the co_await.
    QPointer<QFileDialog> dialog(raw);
    // The selection is read after the dialog has closed, so closing must not delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const int result = co_await awaitDialog(dialog.data());
    QString path;
    if (dialog && result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        path = dialog->selectedFiles().constFirst();
    }
    if (dialog) {
        dialog->deleteLater();
    }
    co_return path;
}
} // namespace

QCoro::Task<std::optional<PickedFile>> DialogFileChooser::openFile(QString title, QStringList filters, qint64 maxBytes)
{
    auto *dialog = new QFileDialog(QApplication::activeWindow(), title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(filters);
    // The user's documents, not the program's working folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists()) {
        dialog->setDirectory(documents);
    }
    const QString path = co_await choosePath(dialog);
    if (path.isEmpty()) {
        co_return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PluginError(QStringLiteral("file could not be read: %1").arg(file.errorString()));
    }
    const qint64 size = file.size();
    // A negative limit means none. A file that is too large comes back without bytes but with its
    // size: with a limit of 1000 and a file of 1500, the caller gets empty bytes and 1500, which
    // differs from a file that is really empty.
    if (maxBytes >= 0 && size > maxBytes) {
        co_return PickedFile{QFileInfo(path).fileName(), QByteArray(), size};
    }
    // At most one byte past the limit, should the file have grown since its size was read.
    QByteArray bytes = maxBytes >= 0 ? file.read(maxBytes + 1) : file.readAll();
    // Taken before the bytes are moved away below. A file that grew from 900 to 1200 under a limit
    // of 1000 is read up to 1001 bytes, so the result has no bytes and the size 1001.
    const qint64 read = bytes.size();
    co_return PickedFile{QFileInfo(path).fileName(), maxBytes >= 0 && read > maxBytes ? QByteArray() : std::move(bytes), read};
}

QCoro::Task<std::optional<QString>> DialogFileChooser::saveFile(QString title, QString suggestedName, QByteArray bytes)
{
    auto *dialog = new QFileDialog(QApplication::activeWindow(), title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The user's documents, not the program's working folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists()) {
        dialog->setDirectory(documents);
    }
    dialog->selectFile(suggestedName);
    const QString path = co_await choosePath(dialog);
    if (path.isEmpty()) {
        co_return std::nullopt;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw PluginError(QStringLiteral("file could not be written: %1").arg(file.errorString()));
    }
    co_return path;
}
