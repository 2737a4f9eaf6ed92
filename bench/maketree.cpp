// Makes a deterministic directory tree for the benchmarks: the same seed and
// counts give the same names, sizes and times on every machine.
//   maketree [-s SEED] [-d DIRECTORIES] [-f FILES] [-j THREADS] TARGET
// Shape: each new directory picks its parent with a weight that falls with
// depth (0.7 per level, at most 12 levels); files are spread with a skew and
// about a tenth of the directories stay empty; sizes are small and varied,
// set by truncation (no data is written); times spread over 25 years; some
// names hold blanks and UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Rng {  // splitmix64: portable, unlike the standard distributions
  uint64_t s;
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  uint64_t Below(uint64_t n) { return Next() % n; }
};

constexpr int kMaxDepth = 12;
constexpr int64_t kEpoch2000 = 946684800;
constexpr int64_t kSpan = 25LL * 365 * 86400;

const char* const kExts[] = {"txt", "dat", "c", "h", "jpg", "log", "md", "bin", "tar.gz", ""};
const char* const kWords[] = {"report ", "café-", "naïve_", "Ünïcode ", "box─", "日本-", "notes "};

std::string Name(Rng& r, char kind, uint64_t index, bool file) {
  std::string n;
  if (r.Below(8) == 0) n = kWords[r.Below(sizeof kWords / sizeof *kWords)];
  n.push_back(kind);
  n += std::to_string(index);
  if (file) {
    const char* ext = kExts[r.Below(sizeof kExts / sizeof *kExts)];
    if (*ext) n = n + "." + ext;
  }
  return n;
}

int64_t Time(Rng& r) { return kEpoch2000 + static_cast<int64_t>(r.Below(kSpan)); }

bool SetTime(const std::string& path, int64_t t) {
  timespec ts[2] = {{t, 0}, {t, 0}};
  return utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW) == 0;
}

[[noreturn]] void Fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1, dirs = 10000, files = 100000;
  unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  int opt;
  while ((opt = getopt(argc, argv, "s:d:f:j:")) != -1) {
    switch (opt) {
      case 's': seed = std::strtoull(optarg, nullptr, 10); break;
      case 'd': dirs = std::max<uint64_t>(1, std::strtoull(optarg, nullptr, 10)); break;
      case 'f': files = std::strtoull(optarg, nullptr, 10); break;
      case 'j': threads = std::max(1u, static_cast<unsigned>(std::atoi(optarg))); break;
      default:
        std::fprintf(stderr, "usage: %s [-s SEED] [-d DIRECTORIES] [-f FILES] [-j THREADS] TARGET\n", argv[0]);
        return 2;
    }
  }
  if (optind + 1 != argc) {
    std::fprintf(stderr, "usage: %s [-s SEED] [-d DIRECTORIES] [-f FILES] [-j THREADS] TARGET\n", argv[0]);
    return 2;
  }
  const std::string target = argv[optind];
  if (mkdir(target.c_str(), 0755) != 0) Fail("mkdir " + target);

  // Directories: the root is directory 0.
  Rng r{seed};
  std::vector<std::string> path(dirs);
  std::vector<int64_t> dir_time(dirs);
  std::vector<std::vector<uint32_t>> by_depth(kMaxDepth + 1);
  path[0] = target;
  dir_time[0] = Time(r);
  by_depth[0].push_back(0);
  for (uint64_t i = 1; i < dirs; ++i) {
    double weights[kMaxDepth], total = 0;
    for (int d = 0; d < kMaxDepth; ++d) total += weights[d] = by_depth[d].size() * std::pow(0.7, d);
    double pick = r.Unit() * total;
    int d = 0;
    while (d < kMaxDepth - 1 && pick >= weights[d]) pick -= weights[d++];
    uint32_t parent = by_depth[d][r.Below(by_depth[d].size())];
    path[i] = path[parent] + "/" + Name(r, 'd', i, false);
    dir_time[i] = Time(r);
    by_depth[d + 1].push_back(static_cast<uint32_t>(i));
    if (mkdir(path[i].c_str(), 0755) != 0) Fail("mkdir " + path[i]);
  }

  // Files: a skewed weight per directory, a tenth of them none at all.
  std::vector<double> cumulative(dirs);
  double sum = 0;
  for (uint64_t i = 0; i < dirs; ++i) {
    double u = r.Unit();
    sum += u < 0.1 ? 0 : std::pow(u, 4);
    cumulative[i] = sum;
  }
  struct File {
    uint32_t dir;
    uint32_t size;
    int64_t time;
    std::string name;
  };
  std::vector<File> all;
  all.reserve(files);
  for (uint64_t f = 0; f < files; ++f) {
    double at = r.Unit() * sum;
    uint32_t dir = static_cast<uint32_t>(std::upper_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin());
    dir = std::min<uint32_t>(dir, static_cast<uint32_t>(dirs - 1));
    uint32_t size = r.Below(20) == 0 ? 0 : static_cast<uint32_t>(std::exp(r.Unit() * std::log(1 << 16)));
    all.push_back({dir, size, Time(r), Name(r, 'f', f, true)});
  }

  std::atomic<uint64_t> next{0};
  std::atomic<bool> failed{false};
  auto make_files = [&] {
    for (uint64_t f; (f = next.fetch_add(1)) < all.size() && !failed;) {
      const File& x = all[f];
      std::string p = path[x.dir] + "/" + x.name;
      int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      timespec ts[2] = {{x.time, 0}, {x.time, 0}};
      if (fd < 0 || ftruncate(fd, x.size) != 0 || futimens(fd, ts) != 0) {
        std::perror(p.c_str());
        failed = true;
      }
      if (fd >= 0) close(fd);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(make_files);
  for (auto& t : pool) t.join();
  if (failed) return 1;

  // Directory times last, deepest first, since filling a directory moves them.
  for (uint64_t i = dirs; i-- > 0;)
    if (!SetTime(path[i], dir_time[i])) Fail("utimensat " + path[i]);
  std::printf("%s: %llu directories, %llu files (seed %llu)\n", target.c_str(),
              static_cast<unsigned long long>(dirs), static_cast<unsigned long long>(files),
              static_cast<unsigned long long>(seed));
  return 0;
}
