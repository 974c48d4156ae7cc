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

// What a failed open, write, sync, close or rename can report, as the user reads it after "Netlist non scritta"
// or "Uscita non scritta".
struct ErrorText {
    int error;
    const char* text;
};

const ErrorText kErrorTexts[] = {
    {EBADF, "l'uscita è chiusa"},
    {ENOSPC, "spazio esaurito sul disco"},
    {EDQUOT, "quota del disco superata"},
    {EFBIG, "file troppo grande"},
    {EACCES, "permesso negato"},
    {EPERM, "permesso negato"},
    {ENOENT, "la cartella non esiste"},
    {ENOTDIR, "un elemento del percorso non è una cartella"},
    {EISDIR, "è una cartella"},
    {EROFS, "disco in sola lettura"},
    {ENAMETOOLONG, "nome troppo lungo"},
    {ELOOP, "troppi collegamenti simbolici"},
    {EPIPE, "il lettore ha chiuso la pipe"},
    {ECONNRESET, "il lettore ha chiuso la connessione"},
    {EIO, "errore di ingresso/uscita del dispositivo"},
    {EINVAL, "il file non accetta questa scrittura"},
    {EOPNOTSUPP, "operazione non permessa da questo file system"},
    {EAGAIN, "l'uscita non accetta dati ora (è non bloccante)"},
    {EINTR, "scrittura interrotta da un segnale"},
    {ENXIO, "il dispositivo non c'è o nessuno legge dall'altra parte"},
    {ENODEV, "il dispositivo non c'è"},
    {ETXTBSY, "il file è un programma in esecuzione"},
    {EBUSY, "il file è in uso dal sistema"},
    {EMFILE, "troppi file aperti dal programma"},
    {ENFILE, "troppi file aperti nel sistema"},
    {ENOMEM, "memoria esaurita"},
    {EEXIST, "il file esiste già"},
    {EXDEV, "la destinazione è su un altro disco"},
    {EMLINK, "troppi collegamenti nella cartella"},
    {ESTALE, "il file non esiste più sul disco di rete"},
};

} // namespace

std::string systemErrorText(int error)
{
    for (const ErrorText& known : kErrorTexts)
        if (known.error == error)
            return known.text;
    return "errore di sistema numero " + std::to_string(error);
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
