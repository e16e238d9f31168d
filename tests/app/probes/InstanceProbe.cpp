// Settles the single instance the way the application's main does, then, while serving, prints
// what it would open: "serving", then "open PATH", "new-document" or "reopen" per request.

#include "app/startup/HandOver.h"
#include "app/startup/LaunchArguments.h"
#include "app/startup/RuntimeFolder.h"
#include "app/startup/SingleInstance.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // Output to a pipe or file is buffered in blocks, so without the flush a reader would not see
    // a line while the probe keeps serving.
    std::fflush(stdout);
}

void report(const bw::HandOver& handOver)
{
    for (const QString& file : handOver.absoluteFiles())
        say(QStringLiteral("open ") + file);
    // Files take precedence: newDocument only counts when the list is empty, and then exactly one
    // of the two words is printed.
    if (handOver.files.isEmpty())
        say(handOver.newDocument ? QStringLiteral("new-document") : QStringLiteral("reopen"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // QCoreApplication::arguments() is empty until the application object exists, so the parsing
    // has to follow it.
    const bw::LaunchArguments arguments = bw::LaunchArguments::parse(QCoreApplication::arguments());
    const bw::RuntimeFolder::Prepared folder = bw::RuntimeFolder::prepare();
    if (folder.path.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(folder.error));
        return 1;
    }
    bw::SingleInstance instance(folder.path);
    const bw::HandOver launch
        = bw::HandOver::fromLaunch(arguments, QDir::currentPath(), QProcessEnvironment::systemEnvironment());
    // A launch that was handed over leaves with 0 before "serving" is printed, so its standard
    // output stays empty; a failure gives its reason on standard error and 1.
    switch (instance.settle(launch)) {
    case bw::SingleInstance::Role::handedOver:
        return 0;
    case bw::SingleInstance::Role::failed:
        std::fprintf(stderr, "%s\n", qPrintable(instance.failure()));
        return 1;
    case bw::SingleInstance::Role::serving:
        break;
    }
    say(QStringLiteral("serving"));
    // The launch that begins the serving is reported here directly, and later ones reach the same
    // function through the signal once the event loop runs.
    report(launch);
    QObject::connect(&instance, &bw::SingleInstance::handOverReceived, &report);
    return application.exec();
}
