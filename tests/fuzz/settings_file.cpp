// Settings files are read from the user's folder and from a suite other programs write.
#include "FuzzSupport.h"

#include "platform/UserDefaults.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bw::fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = bw::fuzz::writeScratchFile(QStringLiteral("settings.json"), bytes);
    {
        bw::UserDefaults defaults(path);
        for (const QString& key : defaults.keys()) {
            defaults.objectForKey(key);
            defaults.boolForKey(key);
            defaults.integerForKey(key);
            defaults.doubleForKey(key);
            defaults.stringForKey(key);
        }
    }
    // A corrupt file is moved aside; clear the folder for the next input.
    QDir dir(bw::fuzz::scratchDirectory());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    return 0;
}
