/*
 * Writes a crash report file when the process receives a fatal signal. Installing first fills
 * static buffers with the directory and the start of the JSON header, while allocation is still
 * allowed, and then registers the handler. On a signal the handler takes a backtrace, matches the
 * frames to mapped files, builds the header line and the body in a fixed buffer, and writes them
 * out. It then restores the default action, which ends the process. These steps share static
 * arrays, so their order matters and one thread alone may run them.
 */
#include "analytics/CrashReporter.h"

#include "analytics/UsageIdentity.h"

#include <QDir>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <ucontext.h>
#include <unistd.h>

namespace bw::CrashReporter {

namespace {

// Everything the handler touches is static storage prepared before any crash.
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int maximumFrames = 64;
constexpr int maximumImages = 32;
constexpr std::size_t maximumImagePath = 512;

// Filled by prepare and only read in the handler. headerPrefix ends inside the open "timestamp"
// string, which writeReport completes.
char directoryPath[PATH_MAX];
char headerPrefix[1024];
// The handler runs here instead of on the thread's own stack, which may be the very thing that
// overflowed.
alignas(16) char alternateStack[64 * 1024];
std::atomic<bool> handling{false};

struct Image {
    char path[maximumImagePath];
};

// Until a mapping is found, image is -1 and offset holds the plain address. Afterwards image
// indexes images and offset is the position in that file.
struct Frame {
    uintptr_t address;
    uintptr_t offset;
    int image;
};

Image images[maximumImages];
int imageCount;
Frame frames[maximumFrames];
int frameCount;
char reportBuffer[32 * 1024];
char mapsChunk[4096];
char mapsLine[1024];

// A bounded text builder over static memory; it never allocates and silently stops when full.
struct Writer {
    // capacity counts the terminating zero and length does not, so length never passes capacity -
    // 1 and the buffer is a valid C string after each append.
    char* buffer;
    std::size_t capacity;
    std::size_t length = 0;

    void text(const char* piece)
    {
        while (*piece && length + 1 < capacity)
            buffer[length++] = *piece++;
        buffer[length] = '\0';
    }
    void character(char c)
    {
        const char piece[2] = {c, '\0'};
        text(piece);
    }
    void unsignedNumber(uintmax_t value, int minimumDigits = 1)
    {
        char digits[32];
        int count = 0;
        // Digits come out lowest first and are then written backwards. The loop also runs on until
        // minimumDigits is reached: 5 with a minimum of 2 gives "05", and 0 gives "0".
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0 || count < minimumDigits);
        while (count > 0)
            character(digits[--count]);
    }
    void signedNumber(intmax_t value)
    {
        if (value < 0) {
            character('-');
            // Negating the smallest intmax_t would overflow, so one is added before the negation
            // and again after it: -5 becomes 4, then 5.
            unsignedNumber(uintmax_t(-(value + 1)) + 1);
        } else {
            unsignedNumber(uintmax_t(value));
        }
    }
    void hex(uintmax_t value)
    {
        static const char digits[] = "0123456789abcdef";
        text("0x");
        // Starts at the topmost four bits and keeps leading zeros, so with a 64-bit uintmax_t the
        // value 0x1f is written as 0x000000000000001f.
        for (int shift = int(sizeof(value) * 8) - 4; shift >= 0; shift -= 4)
            character(digits[(value >> shift) & 0xf]);
    }
    void jsonString(const char* value)
    {
        static const char digits[] = "0123456789abcdef";
        character('"');
        for (const char* c = value; *c; ++c) {
            const unsigned char byte = static_cast<unsigned char>(*c);
            if (byte == '"' || byte == '\\') {
                character('\\');
                character(char(byte));
            } else if (byte < 0x20) {
                text("\\u00");
                character(digits[byte >> 4]);
                character(digits[byte & 0xf]);
            } else {
                character(char(byte));
            }
        }
        character('"');
    }
};

// The cases match fatalSignals; a signal added there without a case here is reported as "SIGNAL".
const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    }
    return "SIGNAL";
}

// The kernel's reason for the signal, named as in <signal.h>.
const char* codeName(int signal, int code)
{
    // These codes say that the signal was sent by a process or thread instead of raised by a
    // fault, so they are tested before the tables that belong to one signal. On Linux abort() ends
    // up as SI_TKILL.
    if (code == SI_USER)
        return "SI_USER";
    if (code == SI_TKILL)
        return "SI_TKILL";
    if (code == SI_QUEUE)
        return "SI_QUEUE";
    static const char* const segv[] = {"SEGV_MAPERR", "SEGV_ACCERR"};
    static const char* const bus[] = {"BUS_ADRALN", "BUS_ADRERR", "BUS_OBJERR"};
    static const char* const ill[] = {
        "ILL_ILLOPC", "ILL_ILLOPN", "ILL_ILLADR", "ILL_ILLTRP", "ILL_PRVOPC", "ILL_PRVREG", "ILL_COPROC", "ILL_BADSTK"};
    static const char* const fpe[] = {
        "FPE_INTDIV", "FPE_INTOVF", "FPE_FLTDIV", "FPE_FLTOVF", "FPE_FLTUND", "FPE_FLTRES", "FPE_FLTINV", "FPE_FLTSUB"};
    static const char* const trap[] = {"TRAP_BRKPT", "TRAP_TRACE"};
    // The kernel numbers these codes from 1, hence the shift: SIGSEGV with code 2 picks segv[1],
    // "SEGV_ACCERR". The counts passed below must match the table lengths.
    auto pick = [code](const char* const* names, int count) {
        return code >= 1 && code <= count ? names[code - 1] : nullptr;
    };
    const char* name = nullptr;
    switch (signal) {
    case SIGSEGV:
        name = pick(segv, 2);
        break;
    case SIGBUS:
        name = pick(bus, 3);
        break;
    case SIGILL:
        name = pick(ill, 8);
        break;
    case SIGFPE:
        name = pick(fpe, 8);
        break;
    case SIGTRAP:
        name = pick(trap, 2);
        break;
    }
    return name ? name : "UNKNOWN";
}

uintptr_t interruptedAddress(void* context)
{
    const auto* ucontext = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return uintptr_t(ucontext->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uintptr_t(ucontext->uc_mcontext.pc);
#else
    (void)ucontext;
    return 0;
#endif
}

// The crashed thread's frames, beginning at the interrupted instruction so the handler's own
// frames are left out.
void collectFrames(void* context)
{
    void* raw[maximumFrames];
    const int count = backtrace(raw, maximumFrames);
    const uintptr_t interrupted = interruptedAddress(context);
    // Stays 0 when the interrupted address is not in the backtrace. The handler's own frames are
    // then kept, which is better than an empty stack.
    int first = 0;
    for (int i = 0; i < count; ++i) {
        if (uintptr_t(raw[i]) == interrupted) {
            first = i;
            break;
        }
    }
    frameCount = 0;
    for (int i = first; i < count; ++i)
        frames[frameCount++] = Frame{uintptr_t(raw[i]), uintptr_t(raw[i]), -1};
}

// Leaves the cursor on the first character that is not a lowercase hex digit, which lets
// resolveAgainst check the separator itself.
uintptr_t parseHex(const char*& cursor)
{
    uintptr_t value = 0;
    for (;; ++cursor) {
        const char c = *cursor;
        if (c >= '0' && c <= '9')
            value = value * 16 + uintptr_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + uintptr_t(c - 'a' + 10);
        else
            return value;
    }
}

// Skips the rest of the current field and the blanks after it. On a blank it only moves to the
// next field, and at the end of the line it stays put.
void skipField(const char*& cursor)
{
    while (*cursor && *cursor != ' ')
        ++cursor;
    while (*cursor == ' ')
        ++cursor;
}

// Each file gets one entry however many frames or mappings refer to it. When the table is full the
// answer is -1, and the frame counts as unresolved.
int imageIndex(const char* path)
{
    for (int i = 0; i < imageCount; ++i) {
        if (std::strcmp(images[i].path, path) == 0)
            return i;
    }
    if (imageCount == maximumImages)
        return -1;
    Writer name{images[imageCount].path, maximumImagePath};
    name.text(path);
    return imageCount++;
}

// One line of /proc/self/maps: "start-end perms offset dev inode path".
void resolveAgainst(const char* line)
{
    const char* cursor = line;
    const uintptr_t start = parseHex(cursor);
    if (*cursor++ != '-')
        return;
    const uintptr_t end = parseHex(cursor);
    skipField(cursor);
    skipField(cursor);
    const uintptr_t fileOffset = parseHex(cursor);
    skipField(cursor);
    skipField(cursor);
    skipField(cursor);
    // Anonymous memory and entries such as [stack] or [vdso] have no file path, so their frames
    // stay unresolved.
    if (*cursor != '/')
        return;
    for (int i = 0; i < frameCount; ++i) {
        Frame& frame = frames[i];
        if (frame.image < 0 && frame.address >= start && frame.address < end) {
            frame.image = imageIndex(cursor);
            // Converts the address to a position in the file, which does not depend on where the
            // file was loaded. For a mapping that starts at 0x400000 with file offset 0x2000,
            // address 0x400123 gives 0x2123.
            frame.offset = frame.address - start + fileOffset;
        }
    }
}

// Needs the frames from collectFrames, since each line is matched against them as it is read and
// is then forgotten.
void resolveImages()
{
    imageCount = 0;
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    // Lives outside the read loop because a line may begin in one chunk and end in the next.
    // Characters that do not fit in mapsLine are dropped up to the newline.
    std::size_t lineLength = 0;
    for (;;) {
        const ssize_t got = read(maps, mapsChunk, sizeof mapsChunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            if (mapsChunk[i] == '\n') {
                mapsLine[lineLength] = '\0';
                resolveAgainst(mapsLine);
                lineLength = 0;
            } else if (lineLength + 1 < sizeof mapsLine) {
                mapsLine[lineLength++] = mapsChunk[i];
            }
        }
    }
    close(maps);
}

const char* baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

struct CivilTime {
    long long year;
    unsigned month, day, hour, minute, second;
};

// Days since 1970 to a Gregorian date (H. Hinnant's civil-from-days), as no time function of
// the C library may be called here.
CivilTime civilTime(time_t seconds)
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need a correction: -1 gives day 0 and rest
    // -1, which becomes day -1 and 86399, or 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Counts days from 1 March of year 0, so the leap day falls at the end of a year. Day 0
    // becomes 719468: era 4, year 369 of it, day of year 306, month index 10, which gives 1
    // January 1970.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long long year = (long long)yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day, unsigned(rest / 3600), unsigned(rest % 3600 / 60), unsigned(rest % 60)};
}

// The keys are those CrashReport reads back, so a change here needs the same change there. One
// thread is written, hence faultingThread 0.
void writeBody(Writer& out, int signal, const siginfo_t* info)
{
    out.text("{\"exception\":{\"type\":");
    out.jsonString(codeName(signal, info ? info->si_code : 0));
    out.text(",\"signal\":");
    out.jsonString(signalName(signal));
    if (info && (signal == SIGSEGV || signal == SIGBUS)) {
        out.text(",\"address\":\"");
        out.hex(uintptr_t(info->si_addr));
        out.character('"');
    }
    out.text("},\"faultingThread\":0,\"threads\":[{\"triggered\":true,\"frames\":[");
    for (int i = 0; i < frameCount; ++i) {
        out.text(i ? ",{" : "{");
        // An unresolved frame has no imageIndex, and its imageOffset is the plain address.
        if (frames[i].image >= 0) {
            out.text("\"imageIndex\":");
            out.signedNumber(frames[i].image);
            out.character(',');
        }
        out.text("\"imageOffset\":");
        out.unsignedNumber(frames[i].offset);
        out.character('}');
    }
    out.text("]}],\"usedImages\":[");
    for (int i = 0; i < imageCount; ++i) {
        out.text(i ? ",{\"name\":" : "{\"name\":");
        out.jsonString(baseName(images[i].path));
        out.text(",\"path\":");
        out.jsonString(images[i].path);
        out.character('}');
    }
    out.text("]}\n");
}

// write may take fewer bytes than asked or be interrupted by a signal, so it is repeated with what
// remains.
void writeAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= std::size_t(written);
    }
}

void writeReport(int signal, siginfo_t* info, void* context)
{
    // The frames must be collected before the images are resolved, and both before writeBody reads
    // the arrays.
    collectFrames(context);
    resolveImages();

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const CivilTime time = civilTime(now.tv_sec);

    Writer out{reportBuffer, sizeof reportBuffer};
    out.text(headerPrefix);
    out.signedNumber(time.year);
    out.character('-');
    out.unsignedNumber(time.month, 2);
    out.character('-');
    out.unsignedNumber(time.day, 2);
    out.character(' ');
    out.unsignedNumber(time.hour, 2);
    out.character(':');
    out.unsignedNumber(time.minute, 2);
    out.character(':');
    out.unsignedNumber(time.second, 2);
    out.text(" +0000\"}\n");
    writeBody(out, signal, info);

    // Written under a name the collector ignores, then renamed, so no half report is ever read.
    char name[PATH_MAX + 64];
    Writer finalPath{name, sizeof name};
    finalPath.text(directoryPath);
    finalPath.text("/Brellonwick-");
    finalPath.signedNumber(time.year);
    finalPath.character('-');
    finalPath.unsignedNumber(time.month, 2);
    finalPath.character('-');
    finalPath.unsignedNumber(time.day, 2);
    finalPath.character('-');
    finalPath.unsignedNumber(time.hour, 2);
    finalPath.unsignedNumber(time.minute, 2);
    finalPath.unsignedNumber(time.second, 2);
    finalPath.character('-');
    finalPath.unsignedNumber(uintmax_t(getpid()));
    finalPath.text(".ips");
    char temporary[PATH_MAX + 64];
    Writer temporaryPath{temporary, sizeof temporary};
    temporaryPath.text(name);
    temporaryPath.text(".part");

    const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeAll(fd, reportBuffer, out.length);
    close(fd);
    // Renaming within one directory replaces the name in a single step and leaves the modification
    // time, which the collector compares with its mark.
    rename(temporary, name);
}

void handleFatalSignal(int signal, siginfo_t* info, void* context)
{
    // A second thread crashing meanwhile waits for the first report to end the process.
    if (handling.exchange(true)) {
        for (;;)
            pause();
    }
    const int savedErrno = errno;
    writeReport(signal, info, context);
    errno = savedErrno;

    // With the default action back in place the process dies of the original signal, so its parent
    // sees the true cause.
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Delivered when the handler returns; a fault also recurs as the instruction runs again.
    raise(signal);
}

int findBuildId(dl_phdr_info* info, std::size_t, void* result)
{
    auto* out = static_cast<Writer*>(result);
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE)
            continue;
        const std::size_t align = segment.p_align == 8 ? 8 : 4;
        // Rounds up to the note alignment, a power of two: with 4, a size of 5 becomes 8.
        auto pad = [align](std::size_t size) { return (size + align - 1) & ~(align - 1); };
        const char* note = reinterpret_cast<const char*>(info->dlpi_addr + segment.p_vaddr);
        const char* end = note + segment.p_memsz;
        while (note + sizeof(ElfW(Nhdr)) <= end) {
            const auto* header = reinterpret_cast<const ElfW(Nhdr)*>(note);
            const char* name = note + sizeof(ElfW(Nhdr));
            const auto* description = reinterpret_cast<const unsigned char*>(name + pad(header->n_namesz));
            // The name size of 4 includes the terminating zero of "GNU".
            if (header->n_type == NT_GNU_BUILD_ID && header->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                for (ElfW(Word) b = 0; b < header->n_descsz; ++b) {
                    out->character(digits[description[b] >> 4]);
                    out->character(digits[description[b] & 0xf]);
                }
                return 1;
            }
            note = reinterpret_cast<const char*>(description) + pad(header->n_descsz);
        }
    }
    return 1; // the first object listed is the program itself
}

QByteArray jsonString(const QString& value)
{
    QByteArray buffer(value.toUtf8().size() * 6 + 3, '\0');
    Writer out{buffer.data(), std::size_t(buffer.size())};
    out.jsonString(value.toUtf8().constData());
    return QByteArray(buffer.constData(), qsizetype(out.length));
}

} // namespace

bool prepare(const QString& directory)
{
    const QByteArray path = QDir::cleanPath(QDir(directory).absolutePath()).toUtf8();
    // Leaves room for the file name: with a four-digit year and a ten-digit process id, the part
    // from the slash to ".ips.part" takes 50 bytes.
    if (std::size_t(path.size()) >= sizeof directoryPath - 64 || !QDir().mkpath(directory))
        return false;
    std::memcpy(directoryPath, path.constData(), std::size_t(path.size()) + 1);

    char buildId[128] = {};
    Writer buildIdWriter{buildId, sizeof buildId};
    dl_iterate_phdr(findBuildId, &buildIdWriter);

    QByteArray header = "{\"app_name\":" + jsonString(UsageIdentity::executableName) + ",\"app_version\":"
        + jsonString(UsageIdentity::appVersion()) + ",\"build_version\":" + jsonString(UsageIdentity::buildNumber())
        + ",\"bug_type\":\"309\",\"bundleID\":" + jsonString(UsageIdentity::bundleIdentifier);
    // A program without a build id gets no slice_uuid, and its summary then has no "crash.binary".
    if (buildIdWriter.length > 0)
        header += ",\"slice_uuid\":\"" + QByteArray(buildId) + '"';
    header += ",\"timestamp\":\"";
    if (std::size_t(header.size()) >= sizeof headerPrefix)
        return false;
    std::memcpy(headerPrefix, header.constData(), std::size_t(header.size()) + 1);

    // The unwinder loads its support library on first use, which must not happen in the handler.
    void* warmUp[2];
    backtrace(warmUp, 2);
    return true;
}

void installHandlers()
{
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    // An alternate stack belongs to the calling thread alone. SA_ONSTACK below makes the handler
    // use it.
    sigaltstack(&stack, nullptr);

    struct sigaction action { };
    action.sa_sigaction = handleFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : fatalSignals)
        sigaction(signal, &action, nullptr);
}

bool install(const QString& directory)
{
    // The handlers go in only after prepare succeeded, as they would otherwise work with an empty
    // directory or header.
    if (!prepare(directory))
        return false;
    installHandlers();
    return true;
}

} // namespace bw::CrashReporter
