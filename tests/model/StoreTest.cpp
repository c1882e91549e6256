#include "model/Store.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <filesystem>
#include <thread>
#include <vector>

#include "kelda/BuildSettings.hpp"
#include "model/Container.hpp"
#include "support/ScopedEnvironment.hpp"
#include "support/TemporaryContainer.hpp"

namespace kelda {
namespace {

using testing::ScopedEnvironment;
using testing::TemporaryContainer;

TEST(SharedContainer, FollowsTheOverrideThenTheDataFolder) {
    const TemporaryContainer base;
    const auto groupFolder = base.directory() / std::string(appGroupIdentifier);
    std::filesystem::create_directories(base.directory() / ".local" / "share" / std::string(appGroupIdentifier));
    std::filesystem::create_directory(groupFolder);

    struct Case {
        const char* name;
        std::optional<std::string> container, xdgDataHome, home;
        std::optional<std::filesystem::path> expected;
    };
    const std::string root = base.directory().string();
    const Case cases[] = {
        {"override wins", root, root, root, base.directory()},
        {"empty override is unset", "", root, root, groupFolder},
        {"missing override folder means no container", root + "/missing", root, root, std::nullopt},
        {"xdg data home", std::nullopt, root, "/nonexistent", groupFolder},
        {"relative xdg is ignored", std::nullopt, "relative/path", root,
         base.directory() / ".local" / "share" / std::string(appGroupIdentifier)},
        {"home fallback", std::nullopt, std::nullopt, root,
         base.directory() / ".local" / "share" / std::string(appGroupIdentifier)},
        {"no home at all", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"group folder missing", std::nullopt, root + "/missing", "/nonexistent", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        environment.set("KELDA_CONTAINER", c.container);
        environment.set("XDG_DATA_HOME", c.xdgDataHome);
        environment.set("HOME", c.home);
        EXPECT_EQ(sharedContainer(), c.expected);
    }
}

TEST(StoreLoad, GivesNothingWithoutAContainer) {
    ScopedEnvironment environment;
    environment.set("KELDA_CONTAINER", "/nonexistent/kelda-container");
    EXPECT_EQ(Store::load(), std::nullopt);
}

TEST(StoreLoad, DecodesTheFileOrGivesNothing) {
    struct Case {
        const char* name;
        std::string content;
        std::optional<Snapshot> expected;
    };
    const Case cases[] = {
        {"empty object", "{}", Snapshot{}},
        {"signed in", R"({"signed_in": true, "written_at": 5})", Snapshot{.writtenAt = 5.0, .signedIn = true}},
        {"array", "[]", std::nullopt},
        {"null", "null", std::nullopt},
        {"string", "\"glance\"", std::nullopt},
        {"truncated", R"({"signed_in": true, "glance": {"todos": {)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryContainer container;
        container.writeSnapshot(c.content);
        EXPECT_EQ(Store::load(), c.expected);
    }
}

TEST(StoreLoad, ALargeFileIsDecodedAsItIsRead) {
    using Todo = Glance::Todo;
    struct Case {
        const char* name;
        std::string document;
        std::optional<Snapshot> expected;
    };
    const Case cases[] = {
        {"accepted, its list cut", R"({"version": 3, "glance": {"todos": {"items": [{"title": "a"}, {"title": "b"}]}}})",
         Snapshot{.version = 3, .glance = Glance{.todos = Glance::Todos{.items = std::vector{Todo{.title = "a"}}}}}},
        {"refused at its first member", R"({"version": "3"})", std::nullopt},
        {"refused at its end", R"({"version": 3} x)", std::nullopt},
    };
    // Blanks after the document carry it past the size from which files are not read whole.
    const std::string blanks((std::size_t{16} << 20) + 1, ' ');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryContainer container;
        container.writeSnapshot(c.document + blanks);
        std::optional<FileVersion> decoded;
        EXPECT_EQ(loadSnapshotFile(container.snapshotPath(), KeptItems{.todos = 1}, &decoded), c.expected);
        // Read as far as its decoding went, a refused file is still known for the version it is.
        EXPECT_TRUE(decoded.has_value());
    }
}

/// What a load gave where file permissions bind.
enum class Unprivileged { snapshot, nothing, unavailable };

/// Loads the snapshot where file permissions bind: in this process, or, since they do not bind root,
/// in a child process that has become the user `nobody` first.
Unprivileged loadUnprivileged() {
    if (::geteuid() != 0) return Store::load() ? Unprivileged::snapshot : Unprivileged::nothing;
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return Unprivileged::unavailable;
    const uid_t user = nobody->pw_uid;
    const gid_t group = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) ::_exit(2);
        ::_exit(Store::load() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return Unprivileged::unavailable;
    switch (WEXITSTATUS(status)) {
        case 0: return Unprivileged::snapshot;
        case 1: return Unprivileged::nothing;
        default: return Unprivileged::unavailable;
    }
}

TEST(StoreLoad, GivesNothingForAFileItMayNotRead) {
    using std::filesystem::perms;
    const TemporaryContainer container;
    container.writeSnapshot("{}");
    std::filesystem::permissions(container.directory(), perms::owner_all | perms::group_exec | perms::others_exec);
    std::filesystem::permissions(container.snapshotPath(),
                                 perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
    const Unprivileged readable = loadUnprivileged();
    if (readable == Unprivileged::unavailable) GTEST_SKIP() << "cannot give up root here";
    // The same file while it may be read proves that nothing else stands in the way.
    ASSERT_EQ(readable, Unprivileged::snapshot);

    std::filesystem::permissions(container.snapshotPath(), perms::none);
    EXPECT_EQ(loadUnprivileged(), Unprivileged::nothing);
}

TEST(StoreLoad, ReadsAnewEachTime) {
    const TemporaryContainer container;
    container.writeSnapshot(R"({"version": 1})");
    const auto first = Store::load();
    container.writeSnapshot(R"({"version": 2})");
    const auto second = Store::load();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->version, 1);
    EXPECT_EQ(second->version, 2);
}

/// A clock that counts how often it is read.
class CountingClock final : public Clock {
public:
    Date now() const override {
        ++reads;
        return Date{1'700'000'000};
    }
    mutable std::atomic<int> reads{0};
};

TEST(StoreSample, IsBuiltOnceEvenWhenManyThreadsAskFirst) {
    CountingClock clock;
    constexpr int threadCount = 8;
    std::barrier start(threadCount);
    std::vector<const Snapshot*> seen(threadCount);
    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index) {
        threads.emplace_back([&, index] {
            start.arrive_and_wait();
            seen[index] = &Store::sample(clock);
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (const Snapshot* snapshot : seen) EXPECT_EQ(snapshot, seen.front());
    // Another test in this process may have built it already; never more than once.
    EXPECT_LE(clock.reads.load(), 1);
    if (clock.reads.load() == 1) {
        EXPECT_EQ(seen.front()->writtenAt, 1'700'000'000);
    }

    const FixedClock later(Date{1'800'000'000});
    EXPECT_EQ(Store::sample(later).writtenAt, seen.front()->writtenAt);
}

TEST(StoreSample, HoldsTheBuiltInDay) {
    const Snapshot& sample = Store::sample();
    EXPECT_EQ(sample.version, 1);
    EXPECT_EQ(sample.signedIn, true);
    ASSERT_TRUE(sample.writtenAt && sample.glance);
    const Glance& glance = *sample.glance;
    EXPECT_EQ(glance.workspace, Glance::Workspace{"Your practice"});
    EXPECT_EQ(glance.role, "owner");
    EXPECT_EQ(glance.unread, 3);

    ASSERT_TRUE(glance.needsOk && glance.needsOk->items);
    EXPECT_EQ(glance.needsOk->count, 2);
    ASSERT_EQ(glance.needsOk->items->size(), 2u);
    EXPECT_EQ(glance.needsOk->items->at(0).detail, "Gmail \u00B7 Vela drafted this");
    EXPECT_EQ(glance.needsOk->items->at(1).agent, (Glance::Agent{"Castor", "#8B5CF6"}));

    ASSERT_TRUE(glance.numbers && glance.numbers->items);
    EXPECT_EQ(glance.numbers->period, "today");
    ASSERT_EQ(glance.numbers->items->size(), 3u);
    EXPECT_EQ(glance.numbers->items->at(2), (Glance::Number{"ad_spend", "Ad spend", "$310"}));

    ASSERT_TRUE(glance.todos && glance.todos->items);
    EXPECT_EQ(glance.todos->count, 3);
    EXPECT_EQ(glance.todos->overdue, 0);
    ASSERT_EQ(glance.todos->items->size(), 3u);
    EXPECT_EQ(glance.todos->items->at(1).time, std::nullopt);
    for (const Glance::Todo& todo : *glance.todos->items) EXPECT_EQ(todo.overdue, false);

    ASSERT_TRUE(glance.nextUp && glance.nextUp->event);
    EXPECT_EQ(glance.nextUp->connected, true);
    EXPECT_EQ(glance.nextUp->event->time, "2:30 PM");
    EXPECT_EQ(glance.nextUp->event->joinUrl, std::nullopt);
}

}  // namespace
}  // namespace kelda
