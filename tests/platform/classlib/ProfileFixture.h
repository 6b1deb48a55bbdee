#pragma once

#include <gtest/gtest.h>

#include "WindowTesting.h"
#include "platform/classlib/WinApp.h"

// A test that reads and writes the program's profile (key "Varnhold", application "quillory")
// through an application object of its own; the profile is empty when it starts and when it ends.
class ProfileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProfile();
        m_app.SetRegistryKey(u"Varnhold");
    }
    void TearDown() override { ClearProfile(); }

    CWinApp m_app{u"quillory"};
};
