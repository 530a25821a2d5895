// Seeds the sample back end's database once for a whole test run: every test that opens a new
// database then copies this file (SampleBackend::setSeedTemplate) instead of seeding its own.
// A file already seeded today by this very program is kept.
#include "sample_backend.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: kivo_sample_seed DATABASE" << Qt::endl;
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QFileInfo seeded(path);
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // The sample data is dated from today, and a rebuilt back end may seed other data.
    if (seeded.exists() && seeded.lastModified().date() == QDate::currentDate()
        && seeded.lastModified() > program.lastModified()) {
        return 0;
    }
    const QString fresh = path + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    {
        SampleBackend backend;
        backend.setLog([](const QString &) {});
        if (!backend.open(fresh, true)) {
            err << "the sample database could not be seeded: " << backend.errorString() << Qt::endl;
            return 1;
        }
    }
    QFile::remove(path);
    if (!QFile::rename(fresh, path)) {
        err << "the seeded database could not be moved to " << path << Qt::endl;
        QFile::remove(fresh);
        return 1;
    }
    return 0;
}
