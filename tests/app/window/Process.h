#pragma once
// A program the window tests start and watch: its output goes to a file the test reads
// while it runs; it and everything it starts are ended with it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace xtest {

class Process {
public:
    // Runs `argv` with the extra environment entries ("NAME=value"), output to `logPath`.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment, std::string logPath)
        : log_(std::move(logPath)) {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            FILE* out = std::fopen(log_.c_str(), "w");
            if (out) {
                dup2(fileno(out), 1);
                dup2(fileno(out), 2);
            }
            for (const auto& entry : environment) putenv(const_cast<char*>(entry.c_str()));
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    ~Process() {
        if (pid_ > 0 && !exited_) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (pid_ > 0) kill(-pid_, SIGKILL);  // what it left running
    }

    std::string output() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool printed(const std::string& text) const { return output().find(text) != std::string::npos; }

    // Polls `condition` until it holds, the program ends or the time is up.
    bool waitFor(const std::function<bool()>& condition, double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (condition()) return true;
            if (finished() || std::chrono::steady_clock::now() > deadline) return condition();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    bool waitForOutput(const std::string& text, double seconds) {
        return waitFor([&] { return printed(text); }, seconds);
    }
    // The exit status once the program ended (-1 after the timeout, or killed by a signal).
    int wait(double seconds) {
        waitFor([] { return false; }, seconds);
        if (!finished()) return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    bool finished() {
        if (exited_) return true;
        if (pid_ <= 0) return true;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        return exited_;
    }

private:
    std::string log_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
};

}  // namespace xtest
