#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, writing a file past limit bytes fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &Old);
        Handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = Old;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, Handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit Old{};
    void (*Handler)(int) = nullptr;
};
