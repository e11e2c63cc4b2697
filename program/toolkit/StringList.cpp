#include "toolkit/StringList.h"

#include "toolkit/FileNames.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A data file is never larger than this; the program writes a hundredth of it at most.
constexpr off_t max_file_size = 1 << 20;

std::runtime_error file_error(const char *what, const std::string &file_name, const char *reason)
{
    return std::runtime_error(std::string(what) + " \"" + path_text(file_name) + "\". " + reason);
}

// Closes the descriptor it holds when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // Closes it now and returns what close() returned.
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Reads to the end of the file, but no more than limit + 1 bytes, so that a file that
// grew after its size was checked still shows as too large. False with errno on failure.
bool read_bounded(int fd, std::string &text, size_t limit)
{
    char block[4096];
    while (text.size() <= limit) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.append(block, static_cast<size_t>(got));
    }
    return true;
}

// The folder part of a file name, up to and with its last '/'; empty for a bare name.
std::string folder_of(const std::string &file_name)
{
    return file_name.substr(0, file_name.rfind('/') + 1); // npos + 1 is 0
}

bool write_all(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// As many links as the system itself follows in one name.
constexpr int max_links = 40;

// The file a save replaces: the end of the chain of links under the name, so that the
// links stay and the file they lead to gets the new text, whether it exists yet or not.
// A relative link is taken from the folder of the link that holds it. False with errno
// when a link cannot be read or the chain is longer than the system would follow.
bool save_target(const std::string &file_name, std::string &target)
{
    target = file_name;
    for (int links = 0;; ++links) {
        struct stat status {};
        // A name that cannot be looked at is the end: creating it says why.
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return true;
        if (links == max_links) {
            errno = ELOOP;
            return false;
        }
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link);
        if (length < 0)
            return false;
        if (static_cast<size_t>(length) == sizeof link) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string next(link, static_cast<size_t>(length));
        target = next.starts_with('/') ? next : folder_of(target) + next;
    }
}

// Creates a new file beside target, named as it with '.' and six random letters after
// it; the target's own name is cut short where that would pass the longest name a folder
// takes. -1 with errno when it cannot.
int create_beside(const std::string &target, mode_t mode, std::string &temporary)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string stem = target.substr(0, folder_of(target).size() + NAME_MAX - 7);
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + '.';
        for (int i = 0; i < 6; ++i)
            temporary += letters[pick(random)];
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the new file the owner and group of the file it replaces, where the system
// allows it (root may give a file away).
void carry_owner(int fd, const struct stat &replaced)
{
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
        // Neither the owner nor the group alone may be given: the new file stays the
        // caller's, as any file it creates.
    }
}

// Syncs the folder that holds the file, so that a rename in it outlives a power cut.
// 0 when done, else the system's error number; a file system that cannot sync a folder
// (EINVAL) counts as done.
int sync_folder(const std::string &file_name)
{
    const std::string name = folder_of(file_name);
    const Descriptor folder(::open(name.empty() ? "." : name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return errno;
    return ::fsync(folder.get()) == 0 || errno == EINVAL ? 0 : errno;
}

} // namespace

std::vector<std::string> split_text_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void TStringList::LoadFromFile(const std::string &file_name)
{
    // Opened without blocking, as a FIFO would otherwise wait for a writer; type and size
    // are those of the opened file itself, which no rename in between can change.
    const Descriptor file(::open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        throw file_error("Cannot open file", file_name, std::strerror(errno));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throw file_error("Cannot read file", file_name, std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        throw file_error("Cannot open file", file_name, "Not a regular file");
    std::string text;
    if (status.st_size <= max_file_size && !read_bounded(file.get(), text, max_file_size))
        throw file_error("Cannot read file", file_name, std::strerror(errno));
    if (status.st_size > max_file_size || text.size() > static_cast<size_t>(max_file_size))
        throw file_error("Cannot open file", file_name, "Larger than 1 MiB");
    lines_ = split_text_lines(text);
}

void TStringList::SaveToFile(const std::string &file_name) const
{
    std::string text;
    for (const std::string &line : lines_)
        text.append(line).append("\r\n");
    // The text goes to a new file beside the target, which then replaces it in one
    // rename: a save that fails (disk full, size limit, no permission) leaves the old
    // file whole. The replaced file's owner and permissions carry over; a new one gets
    // the default.
    std::string target;
    if (!save_target(file_name, target))
        throw file_error("Cannot create file", file_name, std::strerror(errno));
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // A device, FIFO or folder under the name is never replaced by a file.
    if (exists && !S_ISREG(existing.st_mode))
        throw file_error("Cannot create file", file_name, "Not a regular file");
    if (exists && ::access(target.c_str(), W_OK) != 0)
        throw file_error("Cannot create file", file_name, std::strerror(errno));
    std::string temporary;
    Descriptor file(create_beside(target, exists ? 0600 : 0666, temporary));
    if (file.get() < 0)
        throw file_error("Cannot create file", file_name, std::strerror(errno));
    // The owner first, as a change of owner may clear the set-id bits of the mode.
    if (exists)
        carry_owner(file.get(), existing);
    const bool written = (!exists || ::fchmod(file.get(), existing.st_mode & 07777) == 0) &&
                         write_all(file.get(), text) && ::fsync(file.get()) == 0 && file.close() == 0;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw file_error("Cannot write file", file_name, std::strerror(error));
    }
    if (const int error = sync_folder(target))
        throw file_error("Cannot write file", file_name, std::strerror(error));
}
