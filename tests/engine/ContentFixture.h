#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/Content.h"
#include "engine/Engine.h"

// A content folder written into a temporary directory from a map of relative path -> text.
class TempContent {
  public:
    explicit TempContent(const std::map<std::string, std::string>& files) {
        root_ =
            std::filesystem::temp_directory_path() /
            ("ironmane-content-" +
             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             std::to_string(counter_++) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)) +
             // ctest runs each case in a process of its own, in parallel, where the seed, the
             // counter and even the address repeat: the process id keeps the folders apart.
             "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_);
        for (auto& [rel, text] : files) {
            auto p = root_ / rel;
            std::filesystem::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary) << text;
        }
    }
    ~TempContent() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string Root() const { return root_.string(); }
    // Loads it into the engine; "" or the first error.
    std::string Install() {
        lib_ = std::make_shared<iron::ContentLibrary>(Root());
        if (auto e = lib_->Load(); !e.empty()) return e;
        if (auto e = lib_->ValidateAll(); !e.empty()) return e;
        iron::Engine::Get().SetContent(lib_);
        return "";
    }
    std::shared_ptr<iron::ContentLibrary> lib_;

  private:
    std::filesystem::path root_;
    static inline int counter_ = 0;
};
