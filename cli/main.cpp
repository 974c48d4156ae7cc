// velandra-calc: the calculators of the windows, for scripts and batch work.

#include "cli/run.h"
#include "core/files/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <iostream>
#include <streambuf>

namespace {

// Results use the decimal symbol of the user's numeric locale, as the windows do.
std::string localeDecimalSymbol()
{
    if (std::setlocale(LC_NUMERIC, "")) {
        const std::lconv* conventions = std::localeconv();
        if (conventions && conventions->decimal_point && *conventions->decimal_point)
            return conventions->decimal_point;
    }
    return ".";
}

// A standard stream the caller closed gets /dev/null in its place, so that the netlist's file never takes
// its number and receives what was meant for the terminal. True when the stream was closed.
bool holdIfClosed(int stream)
{
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
        return false;
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != stream) {
        ::dup2(null, stream);
        ::close(null);
    }
    return true;
}

// Stands in for a closed standard output: takes everything and remembers whether anything came.
class DiscardingBuffer : public std::streambuf {
public:
    bool received() const { return received_; }

protected:
    int_type overflow(int_type c) override
    {
        received_ = true;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        received_ = received_ || count > 0;
        return count;
    }

private:
    bool received_ = false;
};

int outputNotWritten(int error)
{
    std::cerr << "Uscita non scritta: " << velandra::files::systemErrorText(error) << ".\n";
    return velandra::cli::kOutputNotWritten;
}

} // namespace

int main(int argc, char** argv)
{
    // A reader that went away is a failed write to report, not a signal that ends the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN); // likewise a file-size limit: the write fails and says so
    holdIfClosed(STDIN_FILENO);
    const bool outputClosed = holdIfClosed(STDOUT_FILENO);
    holdIfClosed(STDERR_FILENO);

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    DiscardingBuffer discarded;
    std::ostream closedOutput(&discarded);
    const int code =
        velandra::cli::run(arguments, localeDecimalSymbol(), outputClosed ? closedOutput : std::cout, std::cerr);
    if (outputClosed)
        return discarded.received() ? outputNotWritten(EBADF) : code;
    errno = 0;
    if (std::cout.flush() && std::fflush(stdout) == 0)
        return code;
    if (errno == EPIPE) // a closed pipe ends quietly: whoever closed it wanted no more
        return velandra::cli::kOutputNotWritten;
    return outputNotWritten(errno != 0 ? errno : EIO);
}
