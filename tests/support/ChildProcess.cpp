#include "support/ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kelda::testing {

namespace {

using Clock = std::chrono::steady_clock;

std::system_error systemError(const char* what) { return std::system_error(errno, std::generic_category(), what); }

struct Pipe {
    int reading = -1;
    int writing = -1;
};

Pipe openPipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw systemError("pipe2");
    return {ends[0], ends[1]};
}

/// In the child between fork and exec, where only async-signal-safe calls are allowed.
[[noreturn]] void becomeChild(pid_t parent, const Pipe& input, const Pipe& output, const Pipe& errors,
                              const Pipe& failure, char* const* arguments, char* const* environment,
                              std::optional<unsigned long> openFileLimit) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the parent died before the line above took effect
    ::setpgid(0, 0);
    ::dup2(input.reading, STDIN_FILENO);
    ::dup2(output.writing, STDOUT_FILENO);
    ::dup2(errors.writing, STDERR_FILENO);
    // Dispositions and the mask are inherited: the child gets the defaults whatever the test runner set.
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT}) ::signal(signal, SIG_DFL);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit limit{openFileLimit.value_or(0), openFileLimit.value_or(0)};
    if (!openFileLimit || ::setrlimit(RLIMIT_NOFILE, &limit) == 0) ::execve(arguments[0], arguments, environment);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(failure.writing, &error, sizeof error);
    ::_exit(127);
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const ExitStatus& status) {
    if (status.code) return stream << "exit code " << *status.code;
    if (status.signal) return stream << "killed by signal " << *status.signal;
    return stream << "no exit status";
}

OutputLines::OutputLines(int descriptor) : descriptor_(descriptor), stopSignal_(::eventfd(0, EFD_CLOEXEC)) {
    if (stopSignal_ < 0) throw systemError("eventfd");
    reader_ = std::thread([this] { read(); });
}

OutputLines::~OutputLines() {
    // A grandchild may still hold the other end open; the event ends the reader regardless.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopSignal_, &one, sizeof one);
    reader_.join();
    ::close(stopSignal_);
    ::close(descriptor_);
}

void OutputLines::read() {
    char buffer[4096];
    pollfd watched[2] = {{descriptor_, POLLIN, 0}, {stopSignal_, POLLIN, 0}};
    while (true) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched[1].revents != 0) break;
        const ssize_t size = ::read(descriptor_, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR) continue;
        if (size <= 0) break;
        const std::lock_guard lock(mutex_);
        partial_.append(buffer, static_cast<std::size_t>(size));
        for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
            lines_.push_back(partial_.substr(0, end));
            partial_.erase(0, end + 1);
        }
        arrived_.notify_all();
    }
    const std::lock_guard lock(mutex_);
    ended_ = true;
    arrived_.notify_all();
}

std::vector<std::string> OutputLines::lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

std::size_t OutputLines::count() const {
    const std::lock_guard lock(mutex_);
    return lines_.size();
}

std::string OutputLines::text() const {
    const std::lock_guard lock(mutex_);
    std::string all;
    for (const std::string& line : lines_) all += line + '\n';
    return all + partial_;
}

std::optional<std::string> OutputLines::waitFor(const std::function<bool(const std::string&)>& matches,
                                                std::size_t from, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    const auto deadline = Clock::now() + timeout;
    std::size_t next = from;
    while (true) {
        for (; next < lines_.size(); ++next) {
            if (matches(lines_[next])) return lines_[next];
        }
        if (ended_ || arrived_.wait_until(lock, deadline) == std::cv_status::timeout) {
            for (; next < lines_.size(); ++next) {
                if (matches(lines_[next])) return lines_[next];
            }
            return std::nullopt;
        }
    }
}

bool OutputLines::waitForEnd(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [this] { return ended_; });
}

ChildProcess::ChildProcess(const Command& command) {
    // A child that ends early must not take the test with it when we write to its input.
    ::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> environmentEntries;
    for (const auto& [name, value] : command.environment) environmentEntries.push_back(name + "=" + value);
    std::vector<char*> arguments, environment;
    for (const std::string& argument : command.arguments) arguments.push_back(const_cast<char*>(argument.c_str()));
    for (const std::string& entry : environmentEntries) environment.push_back(const_cast<char*>(entry.c_str()));
    arguments.push_back(nullptr);
    environment.push_back(nullptr);

    const Pipe input = openPipe(), output = openPipe(), errors = openPipe(), failure = openPipe();
    const pid_t parent = ::getpid();
    id_ = ::fork();
    if (id_ < 0) throw systemError("fork");
    if (id_ == 0) becomeChild(parent, input, output, errors, failure, arguments.data(), environment.data(),
                                 command.openFileLimit);

    ::close(input.reading);
    ::close(output.writing);
    ::close(errors.writing);
    ::close(failure.writing);
    input_ = input.writing;
    output_.emplace(output.reading);
    errors_.emplace(errors.reading);

    int error = 0;
    const ssize_t size = ::read(failure.reading, &error, sizeof error);
    ::close(failure.reading);
    if (size == sizeof error) {
        stop(SIGKILL);
        ::close(input_);
        throw std::system_error(error, std::generic_category(), "cannot run " + command.arguments.front());
    }
}

ChildProcess::~ChildProcess() {
    stop();
    if (input_ >= 0) ::close(input_);
}

void ChildProcess::write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(input_, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) throw systemError("write to a child");
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ChildProcess::reap(int status) {
    exit_ = WIFEXITED(status) ? ExitStatus::exited(WEXITSTATUS(status)) : ExitStatus{std::nullopt, WTERMSIG(status)};
    // Whatever it started and left behind goes with it.
    ::kill(-id_, SIGKILL);
}

bool ChildProcess::running() {
    if (exit_) return false;
    int status = 0;
    if (::waitpid(id_, &status, WNOHANG) == id_) reap(status);
    return !exit_;
}

std::optional<ExitStatus> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (running()) {
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return exit_;
}

ExitStatus ChildProcess::stop(int signal, std::chrono::milliseconds grace) {
    if (running()) {
        ::kill(id_, signal);
        if (!waitForExit(grace)) {
            ::kill(-id_, SIGKILL);
            ::kill(id_, SIGKILL);
            int status = 0;
            ::waitpid(id_, &status, 0);
            reap(status);
        }
    }
    return *exit_;
}

Completion runToCompletion(const Command& command, std::chrono::milliseconds timeout) {
    ChildProcess child(command);
    const auto status = child.waitForExit(timeout);
    Completion completion{status ? *status : child.stop(SIGKILL), {}, {}, {}};
    child.output().waitForEnd(std::chrono::seconds(5));
    child.errors().waitForEnd(std::chrono::seconds(5));
    completion.out = child.output().text();
    completion.err = child.errors().text();
    completion.errorLines = child.errors().lines();
    return completion;
}

}  // namespace kelda::testing
