#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/store/SaveFolder.h"
#include "tests/store/TempDir.h"

namespace {

// Sets or clears an environment variable for one scope and puts the old value back after.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SaveFolder, CommandLineThenEnvironmentThenThePlatformFolder) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string cli;
        std::optional<std::string> env;
        std::string expected;  // "" for the platform's folder
    };
    const Case cases[] = {
        {"command line wins over the environment", dir / "cli/nested", dir / "env",
         dir / "cli/nested"},
        {"environment when no command line", "", dir / "env/deep/er", dir / "env/deep/er"},
        {"an empty environment value counts as unset", "", std::string(""), ""},
        {"neither: the platform folder", "", std::nullopt, ""},
    };
    // SDL puts the per-user folder under XDG_DATA_HOME; point it into the temp folder so the
    // test never touches the real home folder.
    ScopedEnv xdg("XDG_DATA_HOME", dir / "xdg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv env("IRONMANE_SAVE_DIR", c.env);
        std::string folder = iron::ResolveSaveFolder(c.cli);
        if (c.expected.empty()) {
            EXPECT_EQ(folder.rfind(dir / "xdg/", 0), 0u) << folder;
            EXPECT_NE(folder.find("ironmane"), std::string::npos) << folder;
        } else {
            EXPECT_EQ(folder, c.expected);
        }
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    }
}

}  // namespace
