#include "BundledFonts.h"

#include "Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QMultiHash>
#include <QMutex>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <functional>

namespace bw::BundledFonts {

QStringList searchPaths()
{
    QStringList paths;
    if (const QString env = qEnvironmentVariable("BRELLONWICK_FONT_DIR"); !env.isEmpty())
        paths << env;
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        paths << QDir(appDir).filePath(QStringLiteral("../share/brellonwick/fonts"))
              << QDir(appDir).filePath(QStringLiteral("fonts"));
    }
    paths << QStringLiteral(BW_BUILD_FONT_DIR) << QStringLiteral(BW_INSTALL_FONT_DIR);
    return paths;
}

static QString firstFontFolder()
{
    for (const QString& path : searchPaths()) {
        const QDir dir(path);
        if (dir.exists() && !dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}).isEmpty())
            return dir.absolutePath();
    }
    return {};
}

namespace {

// The names fontconfig gives a face: its family, and the subfamilies and aliases after it.
QStringList familyNames(FcPattern* face)
{
    QStringList names;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(face, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        names << QString::fromUtf8(reinterpret_cast<const char*>(name));
    return names;
}

QString styleOf(FcPattern* face)
{
    FcChar8* style = nullptr;
    if (FcPatternGetString(face, FC_STYLE, 0, &style) != FcResultMatch)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(style));
}

QString fileOf(FcPattern* face)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch)
        return {};
    return QFile::decodeName(reinterpret_cast<const char*>(file));
}

double numberOf(FcPattern* face, const char* object)
{
    double number = 0;
    FcPatternGetDouble(face, object, 0, &number);
    return number;
}

// What tells the faces of a family apart to Qt, and what tells two copies of a face apart.
struct Cut {
    double weight = 0;
    double slant = 0;
    double width = 0;
    int version = 0;
    QString foundry;

    static Cut of(FcPattern* face)
    {
        Cut cut;
        cut.weight = numberOf(face, FC_WEIGHT);
        cut.slant = numberOf(face, FC_SLANT);
        cut.width = numberOf(face, FC_WIDTH);
        FcPatternGetInteger(face, FC_FONTVERSION, 0, &cut.version);
        FcChar8* foundry = nullptr;
        if (FcPatternGetString(face, FC_FOUNDRY, 0, &foundry) == FcResultMatch)
            cut.foundry = QString::fromUtf8(reinterpret_cast<const char*>(foundry));
        return cut;
    }
    bool sameStyle(const Cut& other) const
    {
        return weight == other.weight && slant == other.slant && width == other.width;
    }
    bool sameFont(const Cut& other) const
    {
        return sameStyle(other) && version == other.version && foundry == other.foundry;
    }
};

// The cuts of the machine's installed fonts under every family name they answer to, in lower case.
QMultiHash<QString, Cut> installedCuts()
{
    QMultiHash<QString, Cut> cuts;
    const FcFontSet* installed = FcConfigGetFonts(nullptr, FcSetSystem);
    for (int i = 0; installed && i < installed->nfont; ++i)
        for (const QString& name : familyNames(installed->fonts[i]))
            cuts.insert(name.toLower(), Cut::of(installed->fonts[i]));
    return cuts;
}

struct Face {
    QString file;
    QStringList families;
    QString style;
    Cut cut;
};

// The faces fontconfig holds for the program from the folder, in the order of their files.
QList<Face> facesIn(const QString& folder)
{
    QList<Face> faces;
    const QString prefix = folder + QLatin1Char('/');
    const FcFontSet* added = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; added && i < added->nfont; ++i) {
        FcPattern* face = added->fonts[i];
        const QString file = fileOf(face);
        const QStringList families = familyNames(face);
        if (file.startsWith(prefix) && !families.isEmpty())
            faces.append({file, families, styleOf(face), Cut::of(face)});
    }
    std::stable_sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.file < b.file; });
    return faces;
}

// Where another font of the same family and style is installed, Qt draws with the copy it was
// given first: the bundled one, when registered with Qt before its database is filled from
// fontconfig. An installed copy of the very same font may be drawn with instead.
bool installedOtherwise(const Face& face, const QMultiHash<QString, Cut>& installed)
{
    for (const QString& name : face.families)
        for (const Cut& cut : installed.values(name.toLower()))
            if (cut.sameStyle(face.cut) && !cut.sameFont(face.cut))
                return true;
    return false;
}

// A face Qt's database lacks, having been filled before the folder was added.
bool missedByQt(const Face& face)
{
    return !QFontDatabase::styles(face.families.first()).contains(face.style, Qt::CaseInsensitive);
}

// Registers each face's file with Qt where the test holds, once a file.
void registerWithQt(const QList<Face>& faces, const std::function<bool(const Face&)>& test)
{
    QString lastFile;
    for (const Face& face : faces) {
        if (face.file != lastFile && test(face) && QFontDatabase::addApplicationFont(face.file) < 0)
            qCWarning(logRendering) << "cannot register font" << face.file;
        lastFile = face.file;
    }
}

} // namespace

QStringList registerAll()
{
    static QMutex mutex;
    static QStringList registered;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (done)
        return registered;
    done = true;

    const QString folder = firstFontFolder();
    if (folder.isEmpty()) {
        qCWarning(logRendering) << "no bundled font folder among" << searchPaths();
        return registered;
    }
    // Added as a folder, the faces come from fontconfig's cache of it, kept in the user's cache
    // folder and renewed when the folder changes, instead of each file being read at every start.
    if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(QFile::encodeName(folder).constData())))
        qCWarning(logRendering) << "cannot add the font folder" << folder;
    const QList<Face> faces = facesIn(folder);
    const QMultiHash<QString, Cut> installed = installedCuts();
    registerWithQt(faces, [&installed](const Face& face) { return installedOtherwise(face, installed); });
    registerWithQt(faces, missedByQt);
    for (const Face& face : faces)
        if (!registered.contains(face.families.first()))
            registered << face.families.first();
    return registered;
}

} // namespace bw::BundledFonts
