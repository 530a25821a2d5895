// kivo_local_backend [port]: serves the sample back end over HTTPS on 127.0.0.1 (default
// port 8443) with the test certificate authority, for trying the application locally.
// Sample sign-in: user "demo", password "demo".
#include "fake_backend.h"
#include "sample_data.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const quint16 port = argc > 1 ? quint16(QString::fromLocal8Bit(argv[1]).toUShort()) : quint16(8443);
    FakeBackend backend(nullptr, port);
    installLocalSampleData(backend);
    QObject::connect(&backend, &FakeBackend::requestReceived, &backend, [&backend] {
        const auto &last = backend.requests().constLast();
        QTextStream(stdout) << last.operation << ' ' << last.action << Qt::endl;
    });
    QTextStream(stdout) << "Local back end on " << backend.url().toString() << Qt::endl;
    return QCoreApplication::exec();
}
