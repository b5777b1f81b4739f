// Preloaded into the program by a test: holds the program once its listening socket appears under its own name (Qt
// listens on it in a private folder, then moves it there), until the test has done what it wants to in that moment.
// In the folder named by TALLYVANE_TEST_SOCKET_GATE it makes "appeared", then goes on once "go" is there (or after
// 30 seconds, should the test never say so).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

std::atomic<bool> s_held { false };

void hold(const char *gate)
{
    char appeared[4096];
    char go[4096];
    std::snprintf(appeared, sizeof appeared, "%s/appeared", gate);
    std::snprintf(go, sizeof go, "%s/go", gate);
    const int fd = ::open(appeared, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    for (int waited = 0; waited < 3000 && ::access(go, F_OK) != 0; ++waited) {
        const timespec pause { 0, 10'000'000 };
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace

extern "C" int rename(const char *from, const char *to)
{
    using Rename = int (*)(const char *, const char *);
    static const auto next = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const int result = next(from, to);
    struct stat moved { };
    const char *gate = std::getenv("TALLYVANE_TEST_SOCKET_GATE");
    if (result == 0 && gate != nullptr && ::stat(to, &moved) == 0 && S_ISSOCK(moved.st_mode) && !s_held.exchange(true))
        hold(gate);
    return result;
}
