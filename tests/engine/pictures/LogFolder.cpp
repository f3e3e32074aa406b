// Points the state folder (where the daily log goes) at a temporary folder
// for the whole test program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/engine/pictures/TestFiles.h"

namespace {

class LogFolder : public ::testing::Environment {
public:
    void SetUp() override { setenv("VARNEL_STATE_DIR", enginetest::LogDir().c_str(), 1); }
};

const ::testing::Environment* const g_logFolder = ::testing::AddGlobalTestEnvironment(new LogFolder);

}  // namespace
