// What the radio altimeter's tests on the platform library share: a fresh current
// directory per test and a freshly reset platform library, beside the file builders.
#pragma once

#include "platform_control.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// Each test runs in its own empty temporary directory as its current directory, with the
// platform library reset; afterwards nothing the platform opened may stay open.
class FreshDirectory {
public:
    FreshDirectory() {
        platform::reset();
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "radio-altimeter-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
        directory_ = pattern;
        std::filesystem::current_path(directory_);
    }
    ~FreshDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
        platform::reset();
    }
    FreshDirectory(const FreshDirectory&) = delete;
    FreshDirectory& operator=(const FreshDirectory&) = delete;

private:
    std::filesystem::path previous_;
    std::filesystem::path directory_;
};

