// Environment settings for the length of a scope, and a fresh folder for the out-of-core files
// of one test, pointed to by the solver layer's setting.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "pardiso/out_of_core.hpp"

namespace nsolverb::test {

// Sets an environment variable for the length of a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A fresh folder for the out-of-core files of one test (NSOLVERB_PARDISO_OOC_PATH).
class OocFolder {
public:
    OocFolder() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "nsolverb-ooc-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        env_.emplace(platform::kOocPathVariable, path_);
    }
    ~OocFolder() {
        env_.reset();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    OocFolder(const OocFolder&) = delete;
    OocFolder& operator=(const OocFolder&) = delete;

    const std::string& path() const { return path_; }
    bool empty() const { return std::filesystem::is_empty(path_); }

private:
    std::string path_;
    std::optional<ScopedEnv> env_;
};

}  // namespace nsolverb::test
