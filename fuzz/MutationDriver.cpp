// A small mutation fuzzer for machines without libFuzzer: it mutates the seed corpus at random
// and hands each input to the same LLVMFuzzerTestOneInput the libFuzzer build uses. No coverage
// feedback; the mutations lean on JSON's structure (nesting, tokens) where bytes alone would not.
//
//   fuzz_x [-max_total_time=S] [-runs=N] [-seed=N] [-max_len=N] [-dict=FILE] [-artifact_prefix=P] DIR...
//
// An input that crashes (a sanitizer report, a signal, an uncaught exception) is written to
// "<artifact_prefix>crash-<run>" before the process dies, as libFuzzer does.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

struct Options {
  double Seconds = 60;
  std::uint64_t Runs = 0;  // 0: no limit
  std::uint64_t Seed = 0;  // 0: from the clock
  std::size_t MaxLen = 1 << 20;
  std::string Prefix;
  std::vector<std::string> Tokens;
  std::vector<fs::path> Corpus;
};

// The input being run and where to keep it if the run dies; fixed storage, so the death
// handlers need no allocation.
struct Crash {
  std::string Input;
  char File[4096] = {};
};
Crash& Current() {
  static Crash crash;
  return crash;
}

void KeepCrashingInput() {
  Crash& crash = Current();
  const int fd = ::open(crash.File, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < crash.Input.size()) {
    const ssize_t wrote = ::write(fd, crash.Input.data() + done, crash.Input.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  ::close(fd);
  static const char note[] = "\n==fuzz== crashing input written to ";
  [[maybe_unused]] ssize_t ignored = ::write(2, note, sizeof note - 1);
  ignored = ::write(2, crash.File, std::strlen(crash.File));
  ignored = ::write(2, "\n", 1);
}

void OnSignal(int signal) {
  KeepCrashingInput();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// libFuzzer dictionaries: one "token" per line, # comments.
std::vector<std::string> ReadDictionary(const fs::path& file) {
  std::vector<std::string> tokens;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto open = line.find('"');
    const auto close = line.rfind('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
    std::string token;
    for (std::size_t i = open + 1; i < close; ++i) {
      if (line[i] == '\\' && i + 1 < close) ++i;
      token.push_back(line[i]);
    }
    tokens.push_back(token);
  }
  return tokens;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&](const char* name) { return arg.substr(std::strlen(name)); };
    if (arg.rfind("-max_total_time=", 0) == 0) {
      options.Seconds = std::stod(value("-max_total_time="));
    } else if (arg.rfind("-runs=", 0) == 0) {
      options.Runs = std::stoull(value("-runs="));
    } else if (arg.rfind("-seed=", 0) == 0) {
      options.Seed = std::stoull(value("-seed="));
    } else if (arg.rfind("-max_len=", 0) == 0) {
      options.MaxLen = std::stoul(value("-max_len="));
    } else if (arg.rfind("-dict=", 0) == 0) {
      options.Tokens = ReadDictionary(value("-dict="));
    } else if (arg.rfind("-artifact_prefix=", 0) == 0) {
      options.Prefix = value("-artifact_prefix=");
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "fuzz: ignoring unknown option %s\n", arg.c_str());
    } else {
      options.Corpus.emplace_back(arg);
    }
  }
  return !options.Corpus.empty();
}

class Mutator {
 public:
  Mutator(std::uint64_t seed, const std::vector<std::string>& seeds, const std::vector<std::string>& tokens)
      : _Random(seed), _Seeds(seeds), _Tokens(tokens) {}

  std::string Next(std::size_t maxLen) {
    std::string input = _Seeds.empty() ? std::string("{}") : _Seeds[Below(_Seeds.size())];
    const std::size_t steps = 1 + Below(8);
    for (std::size_t i = 0; i < steps; ++i) Mutate(input);
    if (input.size() > maxLen) input.resize(maxLen);
    return input;
  }

 private:
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(_Random); }

  std::string Token() {
    static const char* const builtIn[] = {"[", "]", "{", "}", ",", ":", "\"", "0", "-1", "1e999", "null", "true",
                                          "\"\"", "\"/\"", "\\u0000", "\xEF\xBB\xBF", "/*", "*/", "//"};
    if (!_Tokens.empty() && Below(2) == 0) return _Tokens[Below(_Tokens.size())];
    return builtIn[Below(std::size(builtIn))];
  }

  void Mutate(std::string& s) {
    const std::size_t at = Below(s.size() + 1);
    switch (Below(9)) {
      case 0:  // flip a bit
        if (!s.empty()) s[Below(s.size())] ^= static_cast<char>(1 << Below(8));
        break;
      case 1:  // a random byte
        s.insert(at, 1, static_cast<char>(Below(256)));
        break;
      case 2:  // drop a run of bytes
        if (!s.empty()) s.erase(Below(s.size()), 1 + Below(16));
        break;
      case 3:  // a token, often a key or a structural character
      case 4:
        s.insert(at, Token());
        break;
      case 5: {  // copy a run of the input somewhere else
        if (s.empty()) break;
        const std::size_t from = Below(s.size());
        s.insert(at, s.substr(from, 1 + Below(64)));
        break;
      }
      case 6: {  // splice in a piece of another seed
        if (_Seeds.empty()) break;
        const std::string& other = _Seeds[Below(_Seeds.size())];
        if (!other.empty()) s.insert(at, other.substr(Below(other.size()), 1 + Below(256)));
        break;
      }
      case 7: {  // deep nesting, past any limit a reader might have
        const std::size_t depth = Below(4) == 0 ? 20000 : 1 + Below(300);
        const bool arrays = Below(2) == 0;
        s.insert(at, std::string(depth, arrays ? '[' : '{'));
        break;
      }
      default:  // a number at the edge of a type
        static const char* const numbers[] = {"2147483648", "-2147483649", "18446744073709551615", "4294967296",
                                              "1e308", "-0", "0.5", "nan", "\"inf\""};
        s.insert(at, numbers[Below(std::size(numbers))]);
        break;
    }
  }

  std::mt19937_64 _Random;
  const std::vector<std::string>& _Seeds;
  const std::vector<std::string>& _Tokens;
};

std::vector<std::string> ReadCorpus(const std::vector<fs::path>& folders) {
  std::vector<std::string> seeds;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec)) seeds.push_back(ReadAll(it->path()));
    }
  }
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [-max_total_time=S] [-runs=N] [-seed=N] [-max_len=N] [-dict=FILE] "
                 "[-artifact_prefix=P] CORPUS_DIR...\n", argv[0]);
    return 2;
  }
  if (options.Seed == 0) options.Seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::vector<std::string> seeds = ReadCorpus(options.Corpus);
  std::fprintf(stderr, "fuzz: %zu seeds, seed %llu, mutation driver (no coverage feedback)\n", seeds.size(),
               static_cast<unsigned long long>(options.Seed));

  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(KeepCrashingInput);
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, OnSignal);
  std::set_terminate([] {
    KeepCrashingInput();
    std::abort();
  });

  // Every seed as it stands first, then mutants until time or runs are up.
  Mutator mutator(options.Seed, seeds, options.Tokens);
  const auto start = std::chrono::steady_clock::now();
  auto lastReport = start;
  std::uint64_t runs = 0;
  for (;; ++runs) {
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - start).count();
    if ((options.Runs && runs >= options.Runs) || elapsed >= options.Seconds) break;
    if (now - lastReport > std::chrono::seconds(10)) {
      std::fprintf(stderr, "#%llu\texec/s: %.0f\n", static_cast<unsigned long long>(runs), runs / elapsed);
      lastReport = now;
    }
    Crash& crash = Current();
    crash.Input = runs < seeds.size() ? seeds[runs] : mutator.Next(options.MaxLen);
    std::snprintf(crash.File, sizeof crash.File, "%scrash-%llu", options.Prefix.c_str(),
                  static_cast<unsigned long long>(runs));
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(crash.Input.data()), crash.Input.size());
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "Done %llu runs in %.0f second(s)\n", static_cast<unsigned long long>(runs), elapsed);
  return 0;
}
