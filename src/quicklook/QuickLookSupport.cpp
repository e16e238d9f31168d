/*
 * Gives the helper programs decoded text, a theme and a PNG writer. A caller fills an in-memory
 * settings store with adoptedSettings(), reads the file with text() and passes that same store to
 * theme(). Nothing is kept between calls, and failures travel as one line of text, either in the
 * result or through an out parameter.
 */
#include "quicklook/QuickLookSupport.h"

#include "platform/RegularFile.h"
#include "platform/SaveFile.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "settings/AppTheme.h"
#include "settings/LookSettings.h"
#include "settings/TypeKeys.h"
#include "settings/TypeSettings.h"
#include "styling/theme/ColorTheme.h"
#include "text/Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace bw::QuickLookSupport {

namespace {

Text failure(const QString& message)
{
    return {QString(), false, message};
}

// A bundle's text member as the application picks it: a symbolic link is never one, so a bundle
// cannot show a file from elsewhere.
std::optional<QString> bundleTextMember(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Plain QString order compares code units, so capitals come first: of "Text.txt" and
    // "text.md", the former is taken.
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        const QFileInfo member(QDir(folder).filePath(name));
        if (name.toLower().startsWith(QLatin1String("text.")) && member.isFile() && !member.isSymLink())
            return member.filePath();
    }
    return std::nullopt;
}

// Drops a UTF-8 sequence that the head cut in two, so that a cut file still reads as UTF-8.
QByteArray withoutCutSequence(QByteArray bytes)
{
    // Walks back over continuation bytes to the last lead byte and compares the length it
    // announces with the bytes present. "€" is E2 82 AC: cut after 82, the lead is found at back 2
    // but announces 3, so both bytes go; uncut, it is found at back 3 and stays.
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(bytes.size() - back));
        if ((byte & 0xC0) == 0x80)
            continue;
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back)
            bytes.chop(back);
        break;
    }
    return bytes;
}

} // namespace

std::unique_ptr<UserDefaults> adoptedSettings()
{
    auto settings = std::make_unique<UserDefaults>(QString(), nullptr, UserDefaults::Access::readOnly);
    const UserDefaults suite(
        UserDefaults::suitePath(LookSettings::suiteName), nullptr, UserDefaults::Access::readOnly);
    LookSettings::adopt(suite, *settings);
    return settings;
}

Text text(const QString& path, std::optional<qint64> headBytes, qint64 maximumBytes)
{
    QString filePath = path;
    RegularFile::Links links = RegularFile::Links::follow;
    if (QFileInfo(path).isDir()) {
        const auto member = bundleTextMember(path);
        if (!member)
            return failure(QStringLiteral("The bundle %1 holds no text").arg(path));
        filePath = *member;
        // The member may have been swapped for a link since it was picked.
        links = RegularFile::Links::refuse;
    }
    QFile file(filePath);
    if (!RegularFile::open(file, links))
        return failure(QStringLiteral("Cannot read %1: not a readable regular file").arg(filePath));
    // Without a head limit, a file of exactly maximumBytes still passes; with one, the size does
    // not matter.
    if (!headBytes && file.size() > maximumBytes)
        return failure(QStringLiteral("%1 is too large to preview (more than %2 MB)")
                           .arg(filePath)
                           .arg(maximumBytes / (1024 * 1024)));
    // The read is bounded as well, so a file that grows after the size check cannot exceed the
    // limit.
    QByteArray bytes = file.read(headBytes.value_or(maximumBytes));
    // A failed read and an empty file both give no bytes; only the error state tells them apart.
    if (file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("Cannot read %1: %2").arg(filePath, file.errorString()));
    // A file that ends exactly at the limit is no head, so a broken sequence at its own end is
    // kept and decides the decoding below.
    const bool isHead = headBytes && !file.atEnd();
    if (isHead)
        bytes = withoutCutSequence(std::move(bytes));
    if (const auto decoded = Utf8::strictlyDecoded(bytes))
        return {*decoded, isHead, QString()};
    // Latin 1 has a character for each byte value, so this fallback cannot fail.
    return {QString::fromLatin1(bytes), isHead, QString()};
}

bool isScreenplay(const QString& path)
{
    // Only the part after the last dot counts: "play.v2.Fountain" is a screenplay,
    // "play.fountain.md" is not.
    return QFileInfo(path).suffix().toLower() == QLatin1String("fountain");
}

MarkdownTheme theme(bool dark, const UserDefaults& settings)
{
    const TypeSettings type = TypeSettings::stored(settings, TypeKeys::screen());
    return MarkdownTheme::make(type, ColorTheme::forScreen(AppThemes::stored(settings), dark));
}

bool writePng(const QImage& image, const QString& path, QString& error)
{
    QSaveFile file(path);
    // The commit comes last: if opening or encoding fails, it is skipped and QSaveFile discards
    // its temporary file, leaving an existing target as it was.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !SaveFile::commit(file)) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool systemIsDark()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    return SystemAppearance::isDark();
}

} // namespace bw::QuickLookSupport
