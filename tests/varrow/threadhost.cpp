// A plain host (no Qt of its own) that calls the library from two threads one
// after the other, never at the same time:
//   varrow_thread_host worker-main | main-worker | two-workers
// The first thread's call makes the library's application and runs the job; the
// second thread's call must come back at once with 1 and the first thread's calls
// keep working. Every wait is bounded: a call that never returns ends the program
// with a failure instead of holding up the test run.
#include "comm/varrow.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The test's own temporary folder goes (tests/common/privatetmp.cpp).
extern "C" void orvik_test_remove_private_tmp();

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A thread of the host that runs one call at a time when asked.
class Worker {
public:
    Worker()
        : thread_([this] {
              for (;;) {
                  std::function<void()> job;
                  {
                      std::unique_lock lock(mutex_);
                      ready_.wait(lock, [this] { return job_.has_value(); });
                      job = std::move(*job_);
                      job_.reset();
                  }
                  job();
              }
          })
    {
        thread_.detach();  // a call that hangs keeps its thread; the process ends anyway
    }
    void post(std::function<void()> job)
    {
        std::lock_guard lock(mutex_);
        job_ = std::move(job);
        ready_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::optional<std::function<void()>> job_;
    std::thread thread_;
};

int failures = 0;

void check(bool ok, const char *what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string order = argc > 1 ? argv[1] : "";
    if (order != "worker-main" && order != "main-worker" && order != "two-workers") {
        std::fprintf(stderr, "usage: %s worker-main|main-worker|two-workers\n", argv[0]);
        return 2;
    }
    alarm(120);  // the last bound: a call on the main thread that never returns

    std::string pattern = (fs::temp_directory_path() / "varrow-threads-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    fs::copy(fs::path(ORVIK_TEST_DATA) / "lib", folder, fs::copy_options::recursive);
    fs::copy_file(VARROW_LIBRARY, folder / "libvarrow.so");
    void *handle = dlopen((folder / "libvarrow.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto put = reinterpret_cast<decltype(&ecr_Put_Preset)>(dlsym(handle, "ecr_Put_Preset"));
    const std::string edf = (folder / "empty.edf").string();
    const std::string settings = (folder / "job.pnt").string();
    std::ofstream(edf, std::ios::binary).flush();

    // The job form runs and ends with the code of an empty job (41); a refused
    // call never gets that far.
    auto call = [&] { return put(1, 150, edf.c_str(), settings.c_str(), 0); };
    Worker first, second;
    // Runs the call on the main thread (nullptr) or a worker; -1 when it did not
    // return within the time.
    auto run = [&](Worker *on, int seconds) {
        if (!on)
            return call();
        auto done = std::make_shared<std::pair<std::atomic<bool>, std::atomic<int>>>();
        done->second = -1;
        on->post([done, &call] {
            done->second = call();
            done->first = true;
        });
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        while (!done->first && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done->first ? int(done->second) : -1;
    };
    Worker *owner = order == "main-worker" ? nullptr : &first;
    Worker *other = order == "worker-main" ? nullptr : (order == "main-worker" ? &first : &second);

    check(run(owner, 60) == VARROW_EDF_EMPTY, "the first thread's call runs the job");
    const auto start = Clock::now();
    const int refused = run(other, 10);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    check(refused != -1, "the other thread's call returns");
    check(refused == VARROW_PORT_OPEN, "the other thread's call is refused with 1");
    check(took < 2000, "the other thread's call comes back at once");
    check(run(owner, 60) == VARROW_EDF_EMPTY, "the first thread's next call runs the job");

    std::error_code ec;
    fs::remove_all(folder, ec);
    std::fflush(stdout);
    orvik_test_remove_private_tmp();
    _exit(failures == 0 ? 0 : 1);  // the library's application stays; so may a hung worker
}
