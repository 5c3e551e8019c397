// Becomes the running instance at the default location, prints each URL it receives and "ready" once
// it listens, and runs until killed: a stand-in for a running (or crashed) Corvelle.
#include "App/SingleInstance.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Corvelle::SingleInstance instance(Corvelle::SingleInstance::defaultLocation());
    if (instance.claim({}) != Corvelle::SingleInstance::Claim::primary || !instance.listen())
        return 2;
    QObject::connect(&instance, &Corvelle::SingleInstance::urlReceived, [](const QString& url) {
        std::printf("url %s\n", qPrintable(url));
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
