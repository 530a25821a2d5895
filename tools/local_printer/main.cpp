// kivo_local_printer [port] [folder]: a network receipt printer on 127.0.0.1 for trying
// the application without one. Port 9100 by default (0 picks a free one); tickets go to
// the folder, by default "printed-tickets" beside this program.

#include "local_printer.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = true;
    const uint port = args.size() > 1 ? args.at(1).toUInt(&ok) : 9100;
    if (!ok || port > 65535) {
        std::fprintf(stderr, "usage: kivo_local_printer [port] [folder]\n");
        return 2;
    }
    const QString folder =
        args.size() > 2 ? args.at(2) : QCoreApplication::applicationDirPath() + QStringLiteral("/printed-tickets");
    LocalPrinter printer{QDir(folder)};
    if (!printer.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u or write to %s\n", port, qPrintable(folder));
        return 1;
    }
    QTextStream(stdout) << "printer listening on 127.0.0.1:" << printer.port() << ", tickets in " << QDir(folder).absolutePath()
                        << Qt::endl;
    return app.exec();
}
