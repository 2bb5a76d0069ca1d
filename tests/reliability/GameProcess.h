#pragma once
// The game as a separate process driven through its console, as a bot or a QA script drives
// it: one line in, one answer line out, with a time limit on every answer so a hang fails the
// test instead of stalling it. What the game writes to standard error (sanitizer reports among
// it) is kept in a file for the test to look at.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

// Test sizes: the budget in ./test, and a multiple of it when IRONMANE_SOAK_SCALE is set
// (IRONMANE_SOAK_SCALE=50 for a long run by hand).
inline long Budget(long inTest) {
    const char* scale = std::getenv("IRONMANE_SOAK_SCALE");
    long factor = scale ? std::strtol(scale, nullptr, 10) : 1;
    return inTest * (factor > 0 ? factor : 1);
}

// A seed for the run: IRONMANE_SOAK_SEED to repeat one, else a fixed one so ./test is stable.
inline unsigned long Seed(unsigned long fixed) {
    const char* seed = std::getenv("IRONMANE_SOAK_SEED");
    return seed ? std::strtoul(seed, nullptr, 10) : fixed;
}

class GameProcess {
  public:
    // Starts BINARY with ARGS (the console reads standard input); extra environment as
    // "NAME=value".
    // FILESIZE (bytes, when not negative): the largest file the game may write, as a disk
    // that is full beyond it (the signal such a write raises is ignored, as a full disk raises
    // none).
    GameProcess(const std::string& binary, const std::vector<std::string>& args,
                const std::vector<std::string>& env, const std::string& stderrPath,
                long fileSize = -1)
        : stderrPath_(stderrPath) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) dup2(err, 2);
            for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            if (fileSize >= 0) {
                signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = static_cast<rlim_t>(fileSize);
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(binary.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toGame_ = in[1];
        fromGame_ = out[0];
        signal(SIGPIPE, SIG_IGN);
    }
    ~GameProcess() {
        if (toGame_ >= 0) close(toGame_);
        if (fromGame_ >= 0) close(fromGame_);
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0; }
    // Makes the disk full for the running game (0: every write fails) or gives it room again
    // (-1). The game must have been started with a file size (so that it ignores the signal).
    bool FileSize(long bytes) {
        rlimit limit{};
        if (prlimit(pid_, RLIMIT_FSIZE, nullptr, &limit) != 0) return false;
        limit.rlim_cur = bytes < 0 ? limit.rlim_max : static_cast<rlim_t>(bytes);
        return prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr) == 0;
    }

    // Sends one line; false when the game no longer reads.
    bool Send(const std::string& line) {
        std::string out = line + "\n";
        size_t sent = 0;
        while (sent < out.size()) {
            ssize_t n = write(toGame_, out.data() + sent, out.size() - sent);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }
    // Sends one line and waits up to SECONDS for one answer line; nullopt on a timeout or when
    // the game has gone.
    std::optional<std::string> Ask(const std::string& line, double seconds = 60) {
        if (!Send(line)) return std::nullopt;
        return ReadLine(seconds);
    }
    // Whether the process is still running.
    bool Alive() {
        if (exited_) return false;
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        }
        return !exited_;
    }

    // Closes the game's input and waits for it to end: its exit status, or -signal.
    int Finish(double seconds = 60) {
        if (toGame_ >= 0) close(toGame_);
        toGame_ = -1;
        if (exited_) return status_;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            }
            usleep(10000);
        }
        return -SIGKILL;  // still running: a hang
    }

    std::string Stderr() const {
        std::ifstream in(stderrPath_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::optional<std::string> ReadLine(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fromGame_, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0) continue;
            char chunk[65536];
            ssize_t n = read(fromGame_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, size_t(n));
        }
    }

    pid_t pid_ = -1;
    int toGame_ = -1, fromGame_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string buffer_;
    std::string stderrPath_;
};

// Whether standard error holds a sanitizer's report.
inline bool HasSanitizerReport(const std::string& err) {
    return err.find("ERROR: AddressSanitizer") != std::string::npos ||
           err.find("ERROR: LeakSanitizer") != std::string::npos ||
           err.find("runtime error:") != std::string::npos;
}

}  // namespace reliability
