#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"

// Kills the game at every write of a sequence, one run per write: run n forks a child that
// attaches the store in FOLDER, counts the store's writes (each write, each group's BEGIN and
// COMMIT) and dies by SIGKILL at write n, before it reaches the file. The parent reopens the
// store after each death and hands it to check, which asserts that what a restart finds is
// whole (kill is the write that was cut, 0 for the run that finished). The runs stop at the first
// child that finishes the sequence alive.
//
// seed writes the state the sequence starts from, into a store the parent opens itself; the
// world the sequence acts on (scenes, screens) is set up before the call and inherited by the
// children. Returns how many kills were made.
inline int KillAtEveryWrite(const std::string& folder,
                            const std::function<void(iron::KeyValueStore&)>& seed,
                            const std::function<void()>& sequence,
                            const std::function<void(iron::KeyValueStore&, int kill)>& check) {
    int kills = 0;
    for (int n = 1; n < 1000; ++n) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        {
            std::string error;
            auto store = iron::KeyValueStore::Open(folder, &error);
            EXPECT_NE(store, nullptr) << error;
            if (!store) return kills;
            seed(*store);
        }
        fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            std::string error;
            auto store = iron::KeyValueStore::Open(folder, &error);
            if (!store) _exit(3);
            iron::Prefs::Use(std::move(store));
            int writes = 0;
            iron::KeyValueStore::SetWriteFault([&writes, n] {
                if (++writes == n) raise(SIGKILL);
                return SQLITE_OK;
            });
            sequence();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        bool finished = WIFEXITED(status);
        if (finished) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << "the child could not run the sequence";
            EXPECT_GT(kills, 0) << "the sequence wrote nothing";
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            ++kills;
        }
        std::string error;
        auto store = iron::KeyValueStore::Open(folder, &error);
        EXPECT_NE(store, nullptr) << error;
        if (!store) return kills;
        check(*store, finished ? 0 : n);
        if (finished) return kills;
    }
    ADD_FAILURE() << "the sequence never ended";
    return kills;
}
