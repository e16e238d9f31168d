/*
 * Shows which application xdg-mime names for Markdown files, and can change it. refresh runs the
 * query and hands the verdict to present, which sets the flag, the label and the button together.
 * makeDefault runs the change and then refreshes, so the row shows what xdg-mime reports
 * afterwards, not what was asked for.
 */
#include "app/settings/FilesSettingsSection.h"

#include "app/startup/AppLogging.h"
#include "sessions/ToolProcess.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace bw {

namespace {

void logFailure(const QString& what, const ToolOutput& output)
{
    // A tool that ran gives its error output and exit code, such as "(exit 3)"; one that did not
    // run gives the failure text. Both values go into one arg call, so a "%1" inside the tool's
    // output is not replaced.
    qCWarning(logApp).noquote() << QStringLiteral("xdg-mime could not %1: %2")
                                       .arg(what, output.ran() ? QString::fromLocal8Bit(output.standardError).trimmed()
                                                                   + QStringLiteral(" (exit %1)").arg(output.exitCode)
                                                               : output.failure);
}

} // namespace

FilesSettingsSection::FilesSettingsSection(Settings settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
    , m_state(new QLabel(this))
    , m_button(new QPushButton(QStringLiteral("Use Brellonwick"), this))
{
    m_state->setForegroundRole(QPalette::PlaceholderText);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(m_state);
    row->addWidget(m_button);
    row->addStretch();
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Markdown files:"), row);
    connect(m_button, &QPushButton::clicked, this, &FilesSettingsSection::makeDefault);
    // Until the first answer arrives the row says "another app" and the button can be used.
    present(false);
}

void FilesSettingsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void FilesSettingsSection::refresh()
{
    ToolProcess::run(m_settings.xdgMime, {QStringLiteral("query"), QStringLiteral("default"), markdownType},
        m_settings.timeout, &m_tools, [this](const ToolOutput& output) {
            if (!output.succeeded())
                logFailure(QStringLiteral("tell which application opens Markdown files"), output);
            // The output is trimmed because a trailing line feed would make the comparison fail. A
            // failed query counts as false, which leaves the button enabled.
            present(output.succeeded() && QString::fromUtf8(output.standardOutput).trimmed() == desktopEntry);
            // Comes after present, so a slot already sees the new isDefault().
            emit refreshed();
        });
}

void FilesSettingsSection::makeDefault()
{
    // Prevents a second click while the tool runs; present sets the button again after the
    // refresh.
    m_button->setEnabled(false);
    ToolProcess::run(m_settings.xdgMime, {QStringLiteral("default"), desktopEntry, markdownType}, m_settings.timeout,
        &m_tools, [this](const ToolOutput& output) {
            if (!output.succeeded())
                logFailure(QStringLiteral("make Brellonwick open Markdown files"), output);
            // Runs after a failure too, as otherwise the button would stay disabled.
            refresh();
        });
}

void FilesSettingsSection::present(bool isDefault)
{
    m_isDefault = isDefault;
    m_state->setText(isDefault ? QStringLiteral("open in Brellonwick") : QStringLiteral("open in another app"));
    m_button->setEnabled(!isDefault);
}

} // namespace bw
