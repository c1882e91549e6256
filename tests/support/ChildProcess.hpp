#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kelda::testing {

/// A program to start: its path and arguments, handed over as they are (never through a shell),
/// and the whole environment it gets.
struct Command {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    /// How many files it may hold open at once; the test's own limit when absent.
    std::optional<unsigned long> openFileLimit;
};

/// How a process ended: with an exit code, or killed by a signal.
struct ExitStatus {
    std::optional<int> code;
    std::optional<int> signal;

    static ExitStatus exited(int code) { return {code, std::nullopt}; }
    bool operator==(const ExitStatus&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const ExitStatus& status);

/// The lines a child writes to one of its outputs, collected as they come by a thread of their own.
class OutputLines {
public:
    /// Starts reading `descriptor`, which it then owns.
    explicit OutputLines(int descriptor);
    ~OutputLines();
    OutputLines(const OutputLines&) = delete;
    OutputLines& operator=(const OutputLines&) = delete;

    /// Every complete line so far, without its newline.
    std::vector<std::string> lines() const;
    std::size_t count() const;
    /// Everything so far, a last unterminated line included.
    std::string text() const;

    /// The first line at index `from` or later that `matches`, waiting up to `timeout` for it.
    std::optional<std::string> waitFor(const std::function<bool(const std::string&)>& matches, std::size_t from,
                                       std::chrono::milliseconds timeout) const;
    /// Waits up to `timeout` for the writer to close its end.
    bool waitForEnd(std::chrono::milliseconds timeout) const;

private:
    void read();

    int descriptor_;
    int stopSignal_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<std::string> lines_;
    std::string partial_;
    bool ended_ = false;
    std::thread reader_;
};

/// A child process that never outlives the test: it is signalled and reaped when this object goes,
/// killed with its process group if it does not end in time, and killed by the kernel should the
/// test process die first. Its standard output and error are collected line by line.
class ChildProcess {
public:
    /// Starts `command`; throws std::system_error when the program cannot be run.
    explicit ChildProcess(const Command& command);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t id() const { return id_; }
    const OutputLines& output() const { return *output_; }
    const OutputLines& errors() const { return *errors_; }

    /// Writes `text` to the child's standard input.
    void write(std::string_view text);

    /// Whether it has not ended yet.
    bool running();
    /// Waits up to `timeout` for it to end by itself.
    std::optional<ExitStatus> waitForExit(std::chrono::milliseconds timeout);
    /// Sends `signal`, waits up to `grace` and then kills it; returns how it ended.
    ExitStatus stop(int signal = SIGTERM, std::chrono::milliseconds grace = std::chrono::seconds(10));

private:
    void reap(int status);

    pid_t id_ = -1;
    int input_ = -1;
    std::optional<ExitStatus> exit_;
    std::optional<OutputLines> output_;
    std::optional<OutputLines> errors_;
};

/// What a program that ran to its end left behind.
struct Completion {
    ExitStatus status;
    std::string out;
    std::string err;
    std::vector<std::string> errorLines;
};

/// Runs `command` to its end, killing it after `timeout`.
Completion runToCompletion(const Command& command, std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace kelda::testing
