// bench_floor [-t THREADS] PATH: the bare walk, the floor a listing of PATH
// can reach. Threads (by default one per processor it may run on) share a queue of directories; each reads its directory
// with getdents64 into a 64 KiB buffer and stats every entry once with
// fstatat(AT_SYMLINK_NOFOLLOW), staying on PATH's file system as du -x does.
// It writes nothing but one line of sums: directories, files, bytes.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kBuffer = 64 * 1024;

struct linux_dirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

// Directories waiting to be read; the walk ends when it is empty and no
// worker holds one, since only a worker adds to it.
class Queue {
 public:
  void Push(std::vector<std::string>& paths) {
    if (paths.empty()) return;
    {
      std::lock_guard lock(mutex_);
      for (std::string& p : paths) waiting_.push_back(std::move(p));
    }
    paths.clear();
    ready_.notify_all();
  }
  // False when the walk is over.
  bool Pop(std::string& path) {
    std::unique_lock lock(mutex_);
    --busy_;
    if (waiting_.empty() && busy_ == 0) ready_.notify_all();
    ready_.wait(lock, [&] { return !waiting_.empty() || busy_ == 0; });
    if (waiting_.empty()) return false;
    path = std::move(waiting_.back());
    waiting_.pop_back();
    ++busy_;
    return true;
  }
  void Start(std::string root, int workers) {
    waiting_.push_back(std::move(root));
    busy_ = workers;  // each worker's first Pop takes its share off
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::string> waiting_;
  int busy_ = 0;
};

struct Sums {
  std::atomic<uint64_t> directories{0}, files{0}, bytes{0};
};

void Walk(Queue& queue, Sums& sums, dev_t device) {
  std::vector<char> buffer(kBuffer);
  std::vector<std::string> found;
  std::string path;
  uint64_t directories = 0, files = 0, bytes = 0;
  while (queue.Pop(path)) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    ++directories;
    for (;;) {
      long n = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        auto* entry = reinterpret_cast<linux_dirent64*>(buffer.data() + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        struct stat st;
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
          if (st.st_dev == device) found.push_back(path + "/" + name);
        } else {
          ++files;
          bytes += static_cast<uint64_t>(st.st_size);
        }
      }
    }
    ::close(fd);
    queue.Push(found);
  }
  sums.directories += directories;
  sums.files += files;
  sums.bytes += bytes;
}

}  // namespace

int main(int argc, char** argv) {
  // As many threads as the processors this process may run on (taskset).
  cpu_set_t cpus;
  int threads = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus)
                                                                : static_cast<int>(std::thread::hardware_concurrency());
  int opt;
  while ((opt = ::getopt(argc, argv, "t:")) != -1) {
    if (opt != 't' || std::atoi(optarg) < 1) {
      std::fprintf(stderr, "usage: bench_floor [-t THREADS] PATH\n");
      return 2;
    }
    threads = std::atoi(optarg);
  }
  if (optind + 1 != argc) {
    std::fprintf(stderr, "usage: bench_floor [-t THREADS] PATH\n");
    return 2;
  }
  std::string root = argv[optind];
  struct stat st;
  if (::lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "bench_floor: %s: not a directory\n", root.c_str());
    return 1;
  }
  Queue queue;
  Sums sums;
  queue.Start(root, threads);
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) workers.emplace_back(Walk, std::ref(queue), std::ref(sums), st.st_dev);
  for (std::thread& w : workers) w.join();
  std::printf("%llu directories, %llu files, %llu bytes\n",
              static_cast<unsigned long long>(sums.directories.load()),
              static_cast<unsigned long long>(sums.files.load()),
              static_cast<unsigned long long>(sums.bytes.load()));
  return 0;
}
