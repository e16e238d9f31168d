/*
 * Lays out a form that edits one group of type settings kept in the user defaults; the widgets
 * only mirror what is stored there. Each setting's control is wired both ways: a
 * SettingsBinding::follow closure reads the key into the widget, and a signal handler writes the
 * user's choice back. The four sliders share one table of specs, and a slider's whole-number
 * position stands for the minimum plus that many steps. A missing key counts as its default
 * throughout, which also decides whether the Reset button is enabled.
 */
#include "app/settings/TypeSettingsSection.h"

#include "app/settings/SettingsBinding.h"
#include "app/settings/SwitchRow.h"
#include "platform/UserDefaults.h"
#include "settings/TypeSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cmath>

namespace bw {

namespace {

// The width the readouts line up at.
constexpr int readoutColumn = 90;

// The label shown, then the font family, which is the item data and the text that is stored.
const std::array<std::pair<QString, QString>, 3> typefaces{{
    {QStringLiteral("Serif"), QStringLiteral("Gelasio")},
    {QStringLiteral("Sans-Serif"), QStringLiteral("Inter")},
    {QStringLiteral("Monospaced"), QStringLiteral("IBM Plex Mono")},
}};

// Rounds away the error that multiplying by a step leaves: 3 * 0.1 gives 0.30000000000000004, and
// with one decimal this returns 0.3, the same double as the literal.
double onGrid(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Adding zero turns a negative zero into zero, so -1 stepped up to 0 reads "0.0".
    return std::round(value * scale) / scale + 0.0;
}

// Cuts the fraction instead of rounding it, so a stored 18.9 reads "18".
QString wholeNumber(double value)
{
    return QString::number(std::trunc(value), 'f', 0);
}

// Booleans and text do not count as numbers here even when they could be converted, and neither do
// NaN and the infinities.
bool isNumber(const QVariant& value)
{
    const int type = value.typeId();
    return (type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::Int)
        && std::isfinite(value.toDouble());
}

} // namespace

// The table is a function-local static, so the signal handlers and refresh closures can hold
// references to its entries for as long as they live. The order of the entries is also the index
// into m_sliders and m_readouts.
const std::array<TypeSettingsSection::Slider, 4>& TypeSettingsSection::sliders()
{
    static const std::array<Slider, 4> list{{
        {QStringLiteral("Size:"), &TypeKeys::baseSize, TypeSettings::minimumBaseSize, TypeSettings::maximumBaseSize, 1,
            0, [](double v) { return wholeNumber(v) + QStringLiteral(" pt"); }},
        {QStringLiteral("Line height:"), &TypeKeys::lineHeight, TypeSettings::minimumLineHeight,
            TypeSettings::maximumLineHeight, 0.05, 2, [](double v) { return QString::asprintf("%.2f", v); }},
        {QStringLiteral("Paragraph spacing:"), &TypeKeys::paragraphSpacing, TypeSettings::minimumParagraphSpacing,
            TypeSettings::maximumParagraphSpacing, 0.1, 1, [](double v) { return QString::asprintf("%.1f", v); }},
        {QStringLiteral("Line length:"), &TypeKeys::measure, TypeSettings::minimumMeasure, TypeSettings::maximumMeasure,
            1, 0, [](double v) { return wholeNumber(v) + QStringLiteral(" characters"); }},
    }};
    return list;
}

// The keys and the defaults are held by reference, so both must outlive the section.
TypeSettingsSection::TypeSettingsSection(const TypeKeys& keys, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_keys(keys)
    , m_defaults(defaults)
    , m_typeface(new QComboBox(this))
    , m_sample(new QLabel(QStringLiteral("Pack my box with five dozen liquor jugs"), this))
    , m_book(new SwitchRow(QStringLiteral("Book formatting:"),
          QStringLiteral("Closes the gaps between paragraphs and indents the first line."), this))
    , m_reset(new QPushButton(QStringLiteral("Reset to Defaults"), this))
{
    auto* form = new QFormLayout(this);
    for (const auto& [name, family] : typefaces)
        m_typeface->addItem(name, family);
    m_typeface->setAccessibleName(QStringLiteral("Typeface"));
    form->addRow(QStringLiteral("Typeface:"), m_typeface);
    SettingsBinding::follow(m_typeface, defaults, {keys.fontFamily}, [this] {
        const QString family = m_defaults.stringForKey(m_keys.fontFamily).value_or(m_keys.defaults.fontFamily);
        // A family outside the list gives index -1, which leaves the picker without a selection;
        // the sample is still set from that family.
        m_typeface->setCurrentIndex(m_typeface->findData(family));
        QFont font = TypeSettings::font(family, 16).value_or(QFont());
        // Set again here so that the fallback font also shows at 16 pixels.
        font.setPixelSize(16);
        m_sample->setFont(font);
    });
    // This signal comes only from the user's choice, so showing an unlisted family does not
    // overwrite it.
    connect(m_typeface, &QComboBox::activated, this,
        [this](int index) { m_defaults.setString(m_typeface->itemData(index).toString(), m_keys.fontFamily); });
    // A wide typeface's sample is cut at the page's edge rather than widening the page past its values.
    m_sample->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    form->addRow(QString(), m_sample);

    for (int i = 0; i < int(sliders().size()); ++i)
        addSlider(i, form);

    form->addRow(m_book->title(), m_book);
    SettingsBinding::follow(m_book->toggle(), defaults, {keys.bookFormatting}, [this] {
        m_book->toggle()->setChecked(storedBook());
    });
    connect(m_book->toggle(), &QCheckBox::toggled, this, &TypeSettingsSection::setBookFormatting);

    form->addRow(QString(), m_reset);
    form->setContentsMargins(0, 0, 0, 8);
    // Any of the six settings can make the section differ from its defaults or match them again,
    // so the button watches every key.
    SettingsBinding::follow(m_reset, defaults,
        {keys.fontFamily, keys.baseSize, keys.lineHeight, keys.paragraphSpacing, keys.measure, keys.bookFormatting},
        [this] { m_reset->setEnabled(!isDefault()); });
    connect(m_reset, &QPushButton::clicked, this, &TypeSettingsSection::reset);
    // The sliders are made after the switch and the button, which would put them after both in
    // the Tab order; Tab goes down the page as the rows stand.
    setTabOrder(m_sliders.back(), m_book->toggle());
    setTabOrder(m_book->toggle(), m_reset);
}

// QSlider holds only integers, so the slider counts steps from the minimum. With a step of 0.05,
// position 3 means the minimum plus 0.15.
void TypeSettingsSection::addSlider(int index, QFormLayout* form)
{
    const Slider& spec = sliders()[index];
    auto* slider = new QSlider(Qt::Horizontal, this);
    // Rounded because the division can fall just short of a whole number: 0.3 / 0.1 gives
    // 2.9999999999999996, and a plain cast would lose the last position.
    const int steps = int(std::lround((spec.maximum - spec.minimum) / spec.step));
    slider->setRange(0, steps);
    slider->setAccessibleName(QString(spec.title).remove(u':'));
    auto* readout = new QLabel(this);
    readout->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    readout->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Room for the longest value in the font as the screen scales it, never less than the column.
    const QFontMetrics metrics(readout->font());
    int widest = readoutColumn;
    // Both ends are measured because the smaller number can be the longer text, for example when
    // it has a minus sign.
    for (const double value : {spec.minimum, spec.maximum})
        widest = std::max(widest, metrics.horizontalAdvance(spec.readout(value)) + 2 * readout->margin() + 2);
    readout->setFixedWidth(widest);
    readout->setForegroundRole(QPalette::PlaceholderText);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(slider, 1);
    row->addWidget(readout);
    form->addRow(spec.title, row);
    m_sliders[index] = slider;
    m_readouts[index] = readout;

    const QString key = m_keys.*spec.key;
    SettingsBinding::follow(slider, m_defaults, {key}, [this, &spec, slider, readout, steps] {
        const double value = storedNumber(spec);
        // Only the handle is held to the range. The readout below gets the unclamped value, so an
        // out-of-range number is shown as stored while the handle rests at the nearer end.
        const double clamped = std::clamp(value, spec.minimum, spec.maximum);
        slider->setValue(std::clamp(int(std::lround((clamped - spec.minimum) / spec.step)), 0, steps));
        readout->setText(spec.readout(value));
    });
    connect(slider, &QSlider::valueChanged, this, [this, &spec, key](int position) {
        m_defaults.setDouble(onGrid(spec.minimum + position * spec.step, spec.decimals), key);
    });
}

// The field is chosen by comparing key names, so the four keys must differ from one another;
// whatever is not one of the first three is taken as the line length.
double TypeSettingsSection::defaultNumber(const Slider& slider) const
{
    const TypeSettings& d = m_keys.defaults;
    const QString& key = m_keys.*slider.key;
    if (key == m_keys.baseSize)
        return d.baseSize;
    if (key == m_keys.lineHeight)
        return d.lineHeight;
    if (key == m_keys.paragraphSpacing)
        return d.paragraphSpacing;
    return d.measure;
}

// A stored number as it stands (a size of 40 reads "40 pt" though the styling uses 32); anything
// else as the styling reads it.
double TypeSettingsSection::storedNumber(const Slider& slider) const
{
    const QString& key = m_keys.*slider.key;
    const QVariant value = m_defaults.objectForKey(key);
    if (isNumber(value))
        return value.toDouble();
    // An invalid QVariant means that nothing is stored under the key.
    if (!value.isValid())
        return defaultNumber(slider);
    // A value of another type goes through the defaults' own conversion and is then held to the
    // slider's range.
    return std::clamp(m_defaults.doubleForKey(key), slider.minimum, slider.maximum);
}

// Missing settings compare as equal to their defaults, so a section that was never edited is at
// its defaults.
bool TypeSettingsSection::isDefault() const
{
    if (m_defaults.stringForKey(m_keys.fontFamily).value_or(m_keys.defaults.fontFamily) != m_keys.defaults.fontFamily)
        return false;
    for (const Slider& slider : sliders()) {
        // Rounding both sides the same way makes the exact comparison of doubles sound. It also
        // hides differences finer than the step's decimals: with 0 decimals, 18.4 and 18 count as
        // equal.
        if (onGrid(storedNumber(slider), slider.decimals) != onGrid(defaultNumber(slider), slider.decimals))
            return false;
    }
    return storedBook() == m_keys.defaults.bookFormatting;
}

bool TypeSettingsSection::storedBook() const
{
    return m_defaults.hasKey(m_keys.bookFormatting) ? m_defaults.boolForKey(m_keys.bookFormatting)
                                                    : m_keys.defaults.bookFormatting;
}

// Writes the default values out instead of removing the keys, so afterwards all six keys are
// present.
void TypeSettingsSection::reset()
{
    const TypeSettings& d = m_keys.defaults;
    m_defaults.setString(d.fontFamily, m_keys.fontFamily);
    m_defaults.setDouble(d.baseSize, m_keys.baseSize);
    m_defaults.setDouble(d.lineHeight, m_keys.lineHeight);
    m_defaults.setDouble(d.paragraphSpacing, m_keys.paragraphSpacing);
    m_defaults.setDouble(d.measure, m_keys.measure);
    m_defaults.setBool(d.bookFormatting, m_keys.bookFormatting);
}

// Also replaces the paragraph spacing, with -1 when switched on and 0 when switched off. The
// earlier spacing is not remembered: 0.5 becomes -1 and then 0 after switching on and off again.
void TypeSettingsSection::setBookFormatting(bool on)
{
    m_defaults.setBool(on, m_keys.bookFormatting);
    m_defaults.setDouble(on ? -1 : 0, m_keys.paragraphSpacing);
}

} // namespace bw
