// The child process of the transport's flooding test: makes one call against a flooding peer and
// prints how much the process's peak resident size grew during it, so that the figure holds what the
// call cost and nothing of the test process around it (other tests' heap, the peer's own buffers).
//
// Usage: corvelle-transportflood <call> <peer address>   (calls: see VendorFlood::callNames)
// Prints two lines: the growth of the peak resident size in bytes, then the call's error or nothing.

#include "support/VendorFlood.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto call = VendorFlood::callNamed(args.value(1));
    const QUrl peer(args.value(2));
    if (!call || !peer.isValid())
        qFatal("usage: corvelle-transportflood <call> <peer address>");
    if (!VendorFlood::resetPeak())
        return 77; // no peak to read on this system
    const qint64 before = VendorFlood::statusBytes("VmRSS");
    const QString outcome = VendorFlood::run(*call, peer);
    const qint64 growth = VendorFlood::statusBytes("VmHWM") - before;
    QTextStream(stdout) << growth << '\n' << outcome << '\n';
    return 0;
}
