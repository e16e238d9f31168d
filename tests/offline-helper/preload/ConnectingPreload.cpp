/*
 * Calls the helper's socket from a library constructor, before main() of the program it is loaded
 * into, and reports the outcome as one letter on a descriptor named in the environment.
 */
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// 'a' when the helper answered the call, 'r' when it hung up or could not be reached.
char callHelper(const char* path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return 'r';
    const char call[] = "{\"id\":7,\"call\":\"goOffline\",\"seconds\":14400}\n";
    if (::send(fd, call, sizeof call - 1, MSG_NOSIGNAL) < 0)
        return 'r';
    pollfd watched{fd, POLLIN, 0};
    char first = 0;
    // One byte is proof enough of an answer. A helper that hangs up also wakes poll(), but then
    // read() returns 0.
    return ::poll(&watched, 1, 20000) == 1 && ::read(fd, &first, 1) == 1 ? 'a' : 'r';
}

__attribute__((constructor)) void connectBeforeMain()
{
    const char* path = std::getenv("BW_PRELOAD_SOCKET");
    const char* result = std::getenv("BW_PRELOAD_RESULT_FD");
    // Without both variables the program goes on to its main() as usual.
    if (!path || !result)
        return;
    const char outcome = callHelper(path);
    [[maybe_unused]] const ssize_t written = ::write(std::atoi(result), &outcome, 1);
    ::_exit(0);
}

} // namespace
