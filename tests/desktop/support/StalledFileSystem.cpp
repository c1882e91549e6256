/*
 * Speaks the kernel's FUSE protocol over /dev/fuse to mount a folder with one file, glance.json,
 * which can be looked up and opened but whose reads get no answer. The constructor mounts the
 * folder and starts a thread in serve(), which handles one request at a time. The destructor wakes
 * that thread through an eventfd, joins it and only then closes the descriptors and detaches the
 * mount.
 */
#include "desktop/support/StalledFileSystem.hpp"

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kelda::testing {

namespace {

constexpr std::uint64_t rootNode = FUSE_ROOT_ID;
// Any number would do that is neither 0 nor the root's id.
constexpr std::uint64_t fileNode = 2;

// Header and payload go out in one write, because the kernel takes each write as a whole reply and
// checks its length against len. `error` is a positive errno, negated here; a bare error is just
// the 16-byte header.
void reply(int device, std::uint64_t unique, int error, const void* payload = nullptr, std::size_t size = 0) {
    std::vector<char> message(sizeof(fuse_out_header) + size);
    const fuse_out_header header{.len = static_cast<std::uint32_t>(message.size()), .error = -error, .unique = unique};
    std::memcpy(message.data(), &header, sizeof header);
    if (size > 0) std::memcpy(message.data() + sizeof header, payload, size);
    [[maybe_unused]] const ssize_t written = ::write(device, message.data(), message.size());
}

fuse_attr attributes(std::uint64_t node, std::size_t fileSize) {
    fuse_attr attr{};
    attr.ino = node;
    attr.mode = node == rootNode ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    attr.nlink = node == rootNode ? 2 : 1;
    attr.size = node == rootNode ? 0 : fileSize;
    attr.uid = ::geteuid();
    attr.gid = ::getegid();
    attr.blksize = 4096;
    return attr;
}

}  // namespace

StalledFileSystem::StalledFileSystem(const std::filesystem::path& folder, std::size_t fileSize)
    : folder_(folder), fileSize_(fileSize) {
    const int device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0) return;
    // The kernel reads rootmode as octal: 40000 is S_IFDIR, a directory.
    const std::string options = "fd=" + std::to_string(device) + ",rootmode=40000,user_id=" +
                                std::to_string(::geteuid()) + ",group_id=" + std::to_string(::getegid()) +
                                ",allow_other";
    if (::mount("kelda-stalled", folder.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        ::close(device);
        return;
    }
    // Set only once the mount stands, since the destructor takes a negative device_ to mean there
    // is nothing to undo. Both descriptors must be in place before the thread starts, as serve()
    // polls them.
    device_ = device;
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    server_ = std::thread([this] { serve(); });
}

StalledFileSystem::~StalledFileSystem() {
    if (device_ < 0) return;
    const std::uint64_t one = 1;
    // Makes stop_ readable, which ends a poll that has no timeout of its own.
    [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
    server_.join();
    // Closing the device ends the connection: whatever still waits on it fails at once.
    ::close(device_);
    ::close(stop_);
    ::umount2(folder_.c_str(), MNT_DETACH);
}

void StalledFileSystem::serve() {
    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 65536);
    for (;;) {
        std::array<pollfd, 2> waiting{pollfd{device_, POLLIN, 0}, pollfd{stop_, POLLIN, 0}};
        if (::poll(waiting.data(), waiting.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the device, so that stopping wins over requests still queued.
        if (waiting[1].revents != 0) return;
        const ssize_t length = ::read(device_, buffer.data(), buffer.size());
        if (length < static_cast<ssize_t>(sizeof(fuse_in_header))) {
            // ENOENT means the request was withdrawn before it could be read, so the next one is
            // awaited.
            if (length < 0 && (errno == EINTR || errno == ENOENT)) continue;
            return;
        }
        fuse_in_header in;
        std::memcpy(&in, buffer.data(), sizeof in);
        const char* body = buffer.data() + sizeof in;
        switch (in.opcode) {
            case FUSE_INIT: {
                fuse_init_in asked;
                std::memcpy(&asked, body, sizeof asked);
                fuse_init_out out{};
                out.major = FUSE_KERNEL_VERSION;
                // Both sides use the lower minor version: a kernel at 31 and headers at 38 settle
                // on 31.
                out.minor = std::min<std::uint32_t>(asked.minor, FUSE_KERNEL_MINOR_VERSION);
                out.max_readahead = asked.max_readahead;
                out.max_write = 4096;
                reply(device_, in.unique, 0, &out, sizeof out);
                break;
            }
            case FUSE_LOOKUP: {
                if (in.nodeid != rootNode || std::string_view(body) != "glance.json") {
                    reply(device_, in.unique, ENOENT);
                    break;
                }
                // The validity times stay zero, so the kernel does not rely on a cached entry but
                // asks again.
                fuse_entry_out out{};
                out.nodeid = fileNode;
                out.attr = attributes(fileNode, fileSize_);
                reply(device_, in.unique, 0, &out, sizeof out);
                break;
            }
            case FUSE_GETATTR: {
                fuse_attr_out out{};
                out.attr = attributes(in.nodeid, fileSize_);
                reply(device_, in.unique, 0, &out, sizeof out);
                break;
            }
            case FUSE_OPEN:
            case FUSE_OPENDIR: {
                // Straight to the server, past the page cache, so that every read asks.
                fuse_open_out out{};
                out.fh = in.nodeid;
                out.open_flags = FOPEN_DIRECT_IO;
                reply(device_, in.unique, 0, &out, sizeof out);
                break;
            }
            // The loop moves on, so other requests are still served while a reader waits.
            case FUSE_READ:
                break;  // the stall: no answer
            case FUSE_INTERRUPT: {
                fuse_interrupt_in interrupted;
                std::memcpy(&interrupted, body, sizeof interrupted);
                // The answer goes to the request named in the body, not to the interrupt itself:
                // if read 10 is stalled, the reply carries 10 and that read fails with EINTR.
                reply(device_, interrupted.unique, EINTR);
                break;
            }
            // A success without payload ends a directory listing, so the folder lists as empty
            // although glance.json can be looked up.
            case FUSE_READDIR:
            case FUSE_FLUSH:
            case FUSE_RELEASE:
            case FUSE_RELEASEDIR:
            case FUSE_DESTROY:
                reply(device_, in.unique, 0);
                break;
            case FUSE_FORGET:
            // The protocol expects no reply to these.
            case FUSE_BATCH_FORGET:
                break;
            default:
                reply(device_, in.unique, ENOSYS);
        }
    }
}

}  // namespace kelda::testing
