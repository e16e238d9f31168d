// Reads the document named as the application's main does, and makes the application while the
// reading is under way (as when the window's thread is starved of the processor): the reading is
// held where it opens its file, after it has made its first Qt object. Prints whose thread Qt
// then takes for the main one: "own" when it is the application's, else "other".

#include "app/documents/DocumentReading.h"
#include "app/documents/EarlyReads.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::mutex gate;
std::condition_variable moved;
std::string heldName;
bool readingOpens = false;
bool released = false;

bool endsWith(const char* path, const std::string& name)
{
    const size_t length = std::strlen(path);
    return !name.empty() && length >= name.size() && std::strcmp(path + length - name.size(), name.c_str()) == 0;
}

} // namespace

// Every open in the process comes here; the reading's open of the held document waits for the
// application to be made.
extern "C" int openat(int folder, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = mode_t(va_arg(arguments, int));
        va_end(arguments);
    }
    if (endsWith(path, heldName)) {
        std::unique_lock lock(gate);
        readingOpens = true;
        moved.notify_all();
        moved.wait(lock, [] { return released; });
    }
    return int(syscall(SYS_openat, folder, path, flags, mode));
}

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const char* slash = std::strrchr(argv[1], '/');
    heldName = slash ? slash + 1 : argv[1];
    bw::EarlyReads reads({QString::fromLocal8Bit(argv[1])}, bw::DocumentReading::defaultSizeCap);
    {
        std::unique_lock lock(gate);
        moved.wait(lock, [] { return readingOpens; });
    }
    QCoreApplication application(argc, argv);
    // Events posted to the main thread wake its dispatcher: none when Qt's main thread is another.
    const bool own = QCoreApplication::eventDispatcher() == QAbstractEventDispatcher::instance();
    {
        const std::lock_guard lock(gate);
        released = true;
    }
    moved.notify_all();
    reads.finish();
    std::puts(own ? "own" : "other");
    return 0;
}
