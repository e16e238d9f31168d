/*
 * Builds a flat map of "setting." entries that describe the user's configuration, with all values
 * as text. snapshot() combines stored defaults, read through Reader with a fallback for each, and
 * callbacks for what is not read from them. While a sprint is running, Reader takes the overridden
 * settings from the sprint's saved copy, so the map shows the writer's own choices. The prompt is
 * reduced to changed or unchanged, and a font outside the bundled set to a general label.
 */
#include "analytics/UsageSettings.h"

#include "platform/UserDefaults.h"

#include <QVariant>

#include <algorithm>
#include <array>

namespace bw::UsageSettings {

namespace {

// A sprint replaces these settings while it runs and keeps the writer's own in its snapshot.
constexpr std::array<const char*, 7> sprintOverridden{"typewriterScrollingEnabled", "focusHighlightingEnabled",
    "statisticsEnabled", "writingToolsEnabled", "spellingEnabled", "grammarEnabled", "autocompleteEnabled"};

const QString defaultPrompt = QStringLiteral("Write like nobody's reading.");

// Reads settings with strict type checks. It keeps a reference, so the defaults must outlive it.
// The sprint state is read once, in the constructor, and every later lookup follows that one
// decision.
class Reader {
public:
    explicit Reader(const UserDefaults& defaults)
        : m_defaults(defaults)
    {
        const QVariant active = defaults.objectForKey(QStringLiteral("sprintActive"));
        const QVariant snapshot = defaults.objectForKey(QStringLiteral("sprintSnapshot"));
        // Both conditions must hold: with the flag set but no map saved, there are no writer's
        // values to read, and the live ones are used.
        m_inSprint
            = active.typeId() == QMetaType::Bool && active.toBool() && snapshot.typeId() == QMetaType::QVariantMap;
        if (m_inSprint)
            m_sprintSnapshot = snapshot.toMap();
    }

    QVariant stored(const QString& key) const
    {
        const auto isKey = [&key](const char* overridden) { return key == QLatin1String(overridden); };
        // A key absent from the saved copy yields an invalid QVariant, and so the caller's
        // fallback, rather than the live value that the sprint has put in place.
        if (m_inSprint && std::any_of(sprintOverridden.begin(), sprintOverridden.end(), isKey))
            return m_sprintSnapshot.value(key);
        return m_defaults.objectForKey(key);
    }

    QString boolean(const QString& key, bool fallback) const
    {
        // Only a real Boolean counts; a stored 1 or "true" gives the fallback.
        const QVariant value = stored(key);
        return text(value.typeId() == QMetaType::Bool ? value.toBool() : fallback);
    }

    QString number(const QString& key, double fallback) const
    {
        const QVariant value = stored(key);
        const bool isNumber = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double
            || value.typeId() == QMetaType::Int;
        return text(isNumber ? value.toDouble() : fallback);
    }

    QString promptChanged() const
    {
        const QVariant value = stored(QStringLiteral("writingPrompt"));
        const QString prompt = value.typeId() == QMetaType::QString ? value.toString() : defaultPrompt;
        return text(prompt != defaultPrompt);
    }

    static QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    // %g keeps up to six significant digits and drops trailing zeros: 25.0 gives "25", 1.50 gives
    // "1.5". An integer argument would be ambiguous between the two overloads, so it must be
    // converted to double first.
    static QString text(double value) { return QString::asprintf("%g", value); }

private:
    const UserDefaults& m_defaults;
    bool m_inSprint = false;
    QVariantMap m_sprintSnapshot;
};

// A family is named only when it is one of the bundled ones.
QString reportedFamily(const QString& family)
{
    if (family.isEmpty())
        return QStringLiteral("system");
    if (family == QLatin1String("Inter") || family == QLatin1String("Gelasio")
        || family == QLatin1String("IBM Plex Mono"))
        return family;
    return QStringLiteral("other");
}

void addType(QMap<QString, QString>& entries, const QString& prefix, const std::function<TypeChoice()>& source)
{
    if (!source)
        return;
    // Called once, so that the six entries describe the same TypeChoice. The empty prefix gives
    // "setting.font", while "print." gives "setting.print.font".
    const TypeChoice type = source();
    const QString key = QStringLiteral("setting.") + prefix;
    entries.insert(key + QStringLiteral("font"), reportedFamily(type.fontFamily));
    entries.insert(key + QStringLiteral("fontSize"), Reader::text(type.baseSize));
    entries.insert(key + QStringLiteral("lineHeight"), Reader::text(type.lineHeight));
    entries.insert(key + QStringLiteral("paragraphSpacing"), Reader::text(type.paragraphSpacing));
    entries.insert(key + QStringLiteral("measure"), Reader::text(double(type.measure)));
    entries.insert(key + QStringLiteral("bookFormatting"), Reader::text(type.bookFormatting));
}

// A missing callback reads as false, so the entries built from it are always present, whereas
// theme and type entries are left out without their callbacks.
bool ask(const std::function<bool()>& source)
{
    return source && source();
}

} // namespace

QMap<QString, QString> snapshot(const UserDefaults& defaults, const Sources& sources)
{
    const Reader read(defaults);
    QMap<QString, QString> entries;
    if (sources.theme)
        entries.insert(QStringLiteral("setting.theme"), sources.theme());
    addType(entries, QString(), sources.screenType);
    addType(entries, QStringLiteral("print."), sources.printType);

    // `name` is the entry's suffix and `key` the stored setting. They are easily confused: the
    // name "writingPrompt" reports writingPromptEnabled, while the prompt text itself is stored
    // under the key writingPrompt.
    struct BooleanSetting {
        const char* name;
        const char* key;
        bool fallback;
    };
    static constexpr BooleanSetting booleans[] = {
        {"writingTools", "writingToolsEnabled", false},
        {"spelling", "spellingEnabled", false},
        {"grammar", "grammarEnabled", false},
        {"autocomplete", "autocompleteEnabled", false},
        {"fadeToolbar", "uiFadeoutEnabled", true},
        {"typewriterScrolling", "typewriterScrollingEnabled", false},
        {"focusHighlighting", "focusHighlightingEnabled", false},
        {"statistics", "statisticsEnabled", true},
        {"writingPrompt", "writingPromptEnabled", true},
        {"sprint.typewriterScrolling", "sprintTypewriterScrolling", true},
        {"sprint.focusHighlighting", "sprintFocusHighlighting", true},
        {"sprint.offline", "sprintOffline", false},
        {"sprint.statistics", "sprintStatistics", false},
        {"sprint.writingAssistance", "sprintWritingAssistance", false},
        {"sprint.scrolling", "sprintScrolling", false},
        {"sprint.paste", "sprintPaste", false},
        {"sprint.earlierParagraphs", "sprintEarlierParagraphs", false},
        {"sprint.toolbar", "sprintToolbar", false},
        {"sprint.fullScreen", "sprintFullScreen", true},
        {"sprint.warn", "sprintWarn", true},
        {"offline.warn", "offlineWarn", true},
    };
    // If a sprint has turned typewriterScrollingEnabled on and the saved copy holds false,
    // "setting.typewriterScrolling" is "false". The sprint's own options, such as sprintOffline,
    // are not in the overridden list and are read live.
    for (const BooleanSetting& setting : booleans)
        entries.insert(QStringLiteral("setting.") + QLatin1String(setting.name),
            read.boolean(QLatin1String(setting.key), setting.fallback));
    entries.insert(QStringLiteral("setting.writingPromptChanged"), read.promptChanged());
    entries.insert(QStringLiteral("setting.sprint.minutes"), read.number(QStringLiteral("sprintMinutes"), 25));
    entries.insert(QStringLiteral("setting.offline.setUp"), Reader::text(ask(sources.offlineHelperEnabled)));
    entries.insert(QStringLiteral("setting.autoUpdate"), Reader::text(ask(sources.checksForUpdatesAutomatically)));
    return entries;
}

} // namespace bw::UsageSettings
