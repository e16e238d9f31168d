/*
 * Shows the helper's state with a button for the action that suits it. Control runs in a loop:
 * refresh() reads the registration status, asks the helper for a report where that applies, and
 * passes both to contentFor(), whose Content present() puts on screen; a click runs act() on that
 * Content, and the finished action calls refresh() again. The controller answers through callbacks
 * that may outlive the row or be overtaken, so they carry a QPointer and a refresh number.
 */
#include "app/settings/OfflineHelperRow.h"

#include "sessions/HelperRegistration.h"
#include "sessions/OfflineController.h"
#include "sessions/OfflineDialogs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw {

namespace {

const QString setUpCaption = QStringLiteral("Offline needs this. Setting it up asks for an administrator's password once.");

} // namespace

// The order of the checks decides: which copy the helper serves comes first, then its status, and
// for an enabled helper the user before the answer. So an enabled helper of another user reads
// "not set up for this user" even when `reachable` is false.
OfflineHelperRow::Content OfflineHelperRow::contentFor(HelperStatus status, std::optional<bool> reachable,
    bool servesThisCopy, bool servesThisUser, const QString& servedExecutable)
{
    // None of the actions is offered for another copy's helper, whatever the status.
    if (!servesThisCopy)
        return {QStringLiteral("serves another copy"), {}, Action::none,
            OfflineController::anotherCopyText(servedExecutable)};
    switch (status) {
    case HelperStatus::enabled:
        if (!servesThisUser)
            return {QStringLiteral("not set up for this user"), QStringLiteral("Set Up\u2026"), Action::setUp,
                setUpCaption};
        // An empty optional does not equal false, so "not asked" and "no answer yet" fall through
        // to "installed"; it takes a report that came back empty to offer a restart.
        if (reachable == false)
            return {QStringLiteral("installed but not answering"), QStringLiteral("Restart\u2026"), Action::restart,
                QStringLiteral("`journalctl -u com.osterlaine.brellonwick.offline.service` shows why it is silent.")};
        return {QStringLiteral("installed"), QStringLiteral("Remove"), Action::remove,
            QStringLiteral("The helper is what takes the device offline and back online. Only the user who set it "
                           "up may use it.")};
    // Starting shares Action::setUp with "Set Up"; the wording alone differs.
    case HelperStatus::requiresApproval:
        return {QStringLiteral("switched on but not running"), QStringLiteral("Start\u2026"), Action::setUp,
            QStringLiteral("Starting it asks for an administrator's password.")};
    case HelperStatus::notRegistered:
        return {QStringLiteral("not set up"), QStringLiteral("Set Up\u2026"), Action::setUp, setUpCaption};
    case HelperStatus::notFound:
        return {QStringLiteral("not installed with this copy"), QStringLiteral("Set Up\u2026"), Action::setUp,
            OfflineController::notFoundText};
    case HelperStatus::other:
        break;
    }
    return {QStringLiteral("unknown"), QStringLiteral("Set Up\u2026"), Action::setUp, setUpCaption};
}

OfflineHelperRow::OfflineHelperRow(
    OfflineController& controller, OfflineDialogs& dialogs, std::chrono::milliseconds reportTimeout, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_dialogs(dialogs)
    , m_reportTimeout(reportTimeout)
    , m_label(new QLabel(this))
    , m_button(new QPushButton(this))
    , m_caption(new QLabel(this))
{
    m_caption->setWordWrap(true);
    m_caption->setTextFormat(Qt::PlainText);
    m_label->setTextFormat(Qt::PlainText);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(3);
    stack->addWidget(m_button, 0, Qt::AlignLeading);
    stack->addWidget(m_caption);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins({});
    row->addWidget(m_label, 0, Qt::AlignTop);
    row->addLayout(stack, 1);
    connect(m_button, &QPushButton::clicked, this, &OfflineHelperRow::act);
    // The state may have changed while another application was in front, for instance through a
    // command in a terminal. A hidden row skips this because showEvent() refreshes it.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            refresh();
    });
    // Fills the row from the members' starting values, notRegistered and no answer, before
    // showEvent() starts the first real read.
    present(contentFor(m_status, m_reachable, m_controller.servesThisCopy(), m_controller.servesThisUser(),
        m_controller.servedExecutable()));
}

void OfflineHelperRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void OfflineHelperRow::refresh()
{
    // Each call takes a new number, which makes earlier answers stale: if refresh 2 starts while 1
    // still waits, 1's answer finds m_latestRefresh at 2 and is dropped.
    const quint64 number = ++m_latestRefresh;
    const QPointer<OfflineHelperRow> row(this);
    const auto presentLatest = [row, number] {
        if (row && number == row->m_latestRefresh)
            row->present(contentFor(row->m_status, row->m_reachable, row->m_controller.servesThisCopy(),
                row->m_controller.servesThisUser(), row->m_controller.servedExecutable()));
    };
    m_controller.registration().readStatus([row, number, presentLatest](HelperStatus status) {
        if (!row || number != row->m_latestRefresh)
            return;
        row->m_status = status;
        // The old answer belonged to an earlier read. Clearing it lets an enabled helper show as
        // "installed" at once while the new report is still out.
        row->m_reachable.reset();
        presentLatest();
        // Another copy or user gets no answer from the helper, so it is not asked.
        if (status != HelperStatus::enabled || !row->m_controller.servesThisCopy()
            || !row->m_controller.servesThisUser())
            return;
        row->m_controller.report(row->m_reportTimeout, [row, number, presentLatest](std::optional<OfflineController::Report> report) {
            if (!row || number != row->m_latestRefresh)
                return;
            row->m_reachable = report.has_value();
            presentLatest();
        });
    });
}

void OfflineHelperRow::present(const Content& content)
{
    m_content = content;
    m_label->setText(QStringLiteral("Helper %1:").arg(content.wording));
    m_button->setText(content.button);
    m_button->setVisible(content.action != Action::none);
    m_button->setEnabled(true);
    m_caption->setText(content.caption);
}

void OfflineHelperRow::act()
{
    // One action at a time; the refresh that follows it enables the button again.
    m_button->setEnabled(false);
    const QPointer<OfflineHelperRow> row(this);
    // The row may be destroyed while an action is running, so the callbacks go through this guard.
    // Those that use the dialogs capture them by pointer rather than through the row, so an
    // outcome can still be told after the row is gone.
    const auto refreshRow = [row] {
        if (row)
            row->refresh();
    };
    switch (m_content.action) {
    case Action::setUp:
        m_controller.setUp([dialogs = &m_dialogs, refreshRow](const OfflineController::SetUpOutcome& outcome) {
            dialogs->reportSetUp(outcome, [refreshRow](bool) { refreshRow(); });
        });
        return;
    case Action::restart:
        m_controller.restartHelper([refreshRow](std::optional<QString>) { refreshRow(); });
        return;
    case Action::remove:
        // A failed removal is not reported: the refresh shows what is really there.
        m_controller.uninstall([dialogs = &m_dialogs, refreshRow](const OfflineController::Removal& removal) {
            if (removal.kind == OfflineController::Removal::Kind::stillOffline)
                dialogs->tell(QStringLiteral("Brellonwick could not remove the helper."), removal.message);
            refreshRow();
        });
        return;
    case Action::none:
        return;
    }
}

} // namespace bw
