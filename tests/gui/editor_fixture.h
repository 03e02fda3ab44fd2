// Shared by the editor's GUI tests: the application started on a file in a
// folder of its own, with the editor opened as Ctrl+E opens it.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "desktop/application.h"
#include "desktop/editor_window.h"
#include "gui_test_support.h"

namespace tavrin::test {

class EditorFixture : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override {
        if (app) app->Shutdown();
    }

    QString Write(const QString& name, const QByteArray& bytes) {
        return WriteFile(dir, name, bytes);
    }
    // Starts the application on `path` and opens the editor with Ctrl+E's signal.
    EditorWindow& Start(const QString& path) {
        app = std::make_unique<Application>(dialogs, QStringList{"tavrin", path});
        app->Show();
        emit app->Window().editorRequested();
        WaitUntil([&] { return app->Editor() != nullptr; });
        return *app->Editor();
    }
    EditorWindow& Editor() { return *app->Editor(); }

    QTemporaryDir dir;
    FakeDialogs dialogs;
    std::unique_ptr<Application> app;
};

}  // namespace tavrin::test
