#pragma once

#include "FakeCommandHost.h"
#include "FakeScreenplayEditing.h"
#include "editor/coordinator/EditorController.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <memory>

namespace bw::test {

// A window's controller on its own defaults file, noting what it counts, over a fake editor and
// fake screenplay commands, refreshed once.
struct ControlledEditor {
    explicit ControlledEditor(const QString& marked = QStringLiteral("‸"), bool screenplay = false)
        : host(marked, screenplay)
    {
        controller.setHost(&host);
        host.afterApply = [this] { controller.refresh(); };
        controller.setScreenplay(screenplay);
        controller.setScreenplayEditing(editing);
        controller.refresh();
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    QStringList counted;
    EditorController controller{[this](UsageFeature feature) { counted << rawValue(feature); }, &defaults};
    std::shared_ptr<FakeScreenplayEditing> editing = std::make_shared<FakeScreenplayEditing>();
    FakeCommandHost host;
};

} // namespace bw::test
