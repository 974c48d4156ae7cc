#include "core/files/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace velandra::files {

namespace {

bool writeAll(int fd, std::string_view contents)
{
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The mode a newly created file would get, or the existing file's own.
mode_t modeFor(const std::string& path)
{
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeInPlace(const std::string& path, std::string_view contents, std::string& why)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    int error = fd < 0 || !writeAll(fd, contents) ? errno : 0;
    if (fd >= 0 && ::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        why = systemErrorText(error);
    return error == 0;
}

} // namespace

std::string systemErrorText(int error)
{
    switch (error) {
    case ENOSPC: return "spazio esaurito sul disco";
    case EDQUOT: return "quota del disco superata";
    case EFBIG: return "file troppo grande";
    case EACCES:
    case EPERM: return "permesso negato";
    case ENOENT: return "la cartella non esiste";
    case ENOTDIR: return "un elemento del percorso non è una cartella";
    case EISDIR: return "è una cartella";
    case EROFS: return "disco in sola lettura";
    case ENAMETOOLONG: return "nome troppo lungo";
    case ELOOP: return "troppi collegamenti simbolici";
    case EPIPE: return "il lettore ha chiuso la pipe";
    case EIO: return "errore di ingresso/uscita";
    default: return "errore di sistema " + std::to_string(error);
    }
}

bool replaceFile(const std::string& requested, std::string_view contents, std::string& why)
{
    std::string path = requested;
    struct stat target {};
    if (::lstat(path.c_str(), &target) == 0 && S_ISLNK(target.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved) {
            path = resolved;
            std::free(resolved);
        }
    }
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode))
        return writeInPlace(path, contents, why);
    std::vector<char> name(path.begin(), path.end());
    const std::string suffix = ".XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        why = systemErrorText(errno);
        return false;
    }
    int error = 0;
    if (!writeAll(fd, contents) || ::fchmod(fd, modeFor(path)) != 0 || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(name.data(), path.c_str()) != 0)
        error = errno;
    if (error == 0)
        return true;
    why = systemErrorText(error);
    ::unlink(name.data());
    return false;
}

} // namespace velandra::files
