// Logins against a real strikefeed-accounts process on loopback: 64 clients log in over and over for a
// few seconds, on SQLite and (run under pg_virtualenv) on PostgreSQL. Side by side, in the same run, the
// raw Argon2id verification that every login pays, so the share of the server's CPU that is the hash
// (target: 90 % or more) is measured rather than guessed. Last line: logins per second on SQLite.
#include <httplib.h>
#include <sodium.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <semaphore>
#include <sstream>
#include <thread>
#include <vector>

#include "servers/accounts/Database.h"
#include "tests/accounts/AccountsServerProcess.h"

namespace {

constexpr int kClients = 64;
constexpr double kSeconds = 6;
const std::string kPassword = "bench password 1";

using Clock = std::chrono::steady_clock;

// CPU seconds (user + system) a process has used so far.
double ProcessCpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i)
        fields >> skip;  // state .. cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time of one interactive Argon2id verification, as the server does it.
double HashCpuSeconds() {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, kPassword.data(), kPassword.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        std::abort();
    double best = 1e9;
    for (int i = 0; i < 8; ++i) {
        double start = ThreadCpuSeconds();
        if (crypto_pwhash_str_verify(hash, kPassword.data(), kPassword.size()) != 0) std::abort();
        best = std::min(best, ThreadCpuSeconds() - start);
    }
    return best;
}

double ProcessCpuSecondsSelf() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The raw library call at the server's concurrency: 64 threads verifying, at most one per core at a
// time, in one process. Gives the verifications per second one process can do at best, and the CPU one
// verification costs when many run at once (page faults of the 64 MiB work area contend in one process).
struct RawHash {
    double perSecond = 0;
    double cpuSeconds = 0;
};
RawHash RawConcurrentVerify(unsigned cores) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, kPassword.data(), kPassword.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        std::abort();
    std::counting_semaphore<1024> slots(cores);
    std::atomic<long> done{0};
    double cpuBefore = ProcessCpuSecondsSelf();
    auto start = Clock::now();
    auto end = start + std::chrono::seconds(4);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&] {
            while (Clock::now() < end) {
                slots.acquire();
                if (crypto_pwhash_str_verify(hash, kPassword.data(), kPassword.size()) != 0) std::abort();
                slots.release();
                done.fetch_add(1);
            }
        });
    for (auto& t : threads)
        t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return RawHash{static_cast<double>(done.load()) / elapsed,
                   (ProcessCpuSecondsSelf() - cpuBefore) / static_cast<double>(done.load())};
}

struct Result {
    double loginsPerSecond = 0;
    double p99Ms = 0;
    double medianMs = 0;
    double serverCpuSeconds = 0;
    long logins = 0;
    long failures = 0;
};

Result Run(const std::string& label, std::vector<std::string> serverFlags, int servers,
           const std::string& dir) {
    std::vector<std::unique_ptr<testing_support::AccountsServerProcess>> processes;
    for (int i = 0; i < servers; ++i)
        processes.push_back(std::make_unique<testing_support::AccountsServerProcess>(
            serverFlags, dir + "/server" + std::to_string(i) + ".log"));
    std::vector<int> ports;
    for (auto& p : processes)
        ports.push_back(p->Port());

    // One account per client.
    std::vector<std::thread> setup;
    for (int c = 0; c < kClients; ++c)
        setup.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", ports[static_cast<size_t>(c) % ports.size()]);
            client.Post("/v1/accounts",
                        nlohmann::json{{"email", "bench" + std::to_string(c) + "@example.com"},
                                       {"password", kPassword}}
                            .dump(),
                        "application/json");
        });
    for (auto& t : setup)
        t.join();

    std::vector<double> cpuBefore;
    for (auto& p : processes)
        cpuBefore.push_back(ProcessCpuSeconds(p->Pid()));
    std::vector<std::vector<double>> latencies(kClients);
    std::atomic<long> failures{0};
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kSeconds));
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", ports[static_cast<size_t>(c) % ports.size()]);
            client.set_keep_alive(true);
            client.set_read_timeout(60, 0);
            std::string body = nlohmann::json{
                {"email", "bench" + std::to_string(c) + "@example.com"},
                {"password",
                 kPassword}}.dump();
            while (Clock::now() < end) {
                auto sent = Clock::now();
                auto answer = client.Post("/v1/sessions", body, "application/json");
                if (!answer || answer->status != 200) {
                    failures.fetch_add(1);
                    continue;
                }
                latencies[static_cast<size_t>(c)].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
        });
    for (auto& t : clients)
        t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    Result r;
    for (size_t i = 0; i < processes.size(); ++i)
        r.serverCpuSeconds += ProcessCpuSeconds(processes[i]->Pid()) - cpuBefore[i];
    std::vector<double> all;
    for (auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    r.logins = static_cast<long>(all.size());
    r.failures = failures.load();
    r.loginsPerSecond = static_cast<double>(all.size()) / elapsed;
    if (!all.empty()) {
        r.p99Ms = all[std::min(all.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(all.size())))];
        r.medianMs = all[all.size() / 2];
    }
    std::printf(
        "%s: %ld logins in %.1f s by %d clients (%ld refused): %.1f logins/s, median %.0f ms, p99 %.0f ms\n",
        label.c_str(), r.logins, elapsed, kClients, r.failures, r.loginsPerSecond, r.medianMs, r.p99Ms);
    return r;
}

}  // namespace

int main() {
    if (sodium_init() < 0) return 1;
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    double quietHashCpu = HashCpuSeconds();
    auto raw = RawConcurrentVerify(cores);
    double hashCpu = raw.cpuSeconds;
    std::printf(
        "Argon2id verify (interactive: 64 MiB, 2 passes): %.1f ms of CPU alone, %.1f ms each with %d "
        "threads on %u cores; raw verifies in one process: %.1f /s\n",
        quietHashCpu * 1e3, hashCpu * 1e3, kClients, cores, raw.perSecond);

    auto dir = std::filesystem::temp_directory_path() / ("sf-bench-accounts-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto sqlite = Run("SQLite", {"--data-dir", (dir / "sqlite").string()}, 1, dir.string());
    // The hash's share of the server's CPU, between two prices of one verification: its cost on a quiet
    // core (a floor: under load each hash costs more, never less) and its cost at the same concurrency in
    // a process of its own (which contends differently, so it can overshoot; shown capped at 100 %).
    auto shareAt = [&](double perHash) {
        return sqlite.serverCpuSeconds > 0
                   ? std::min(1.0, static_cast<double>(sqlite.logins) * perHash / sqlite.serverCpuSeconds)
                   : 0.0;
    };
    // A second view of the same question: the login rate set against the bare verification rate of one
    // process (1.0: nothing but the hash limits it).
    std::printf(
        "SQLite: server CPU %.2f s for %ld logins, of which Argon2id at least %.0f %% (up to %.0f %%; "
        "target >= 90 %%); logins/s over raw verifies/s %.2f\n",
        sqlite.serverCpuSeconds, sqlite.logins, shareAt(quietHashCpu) * 100, shareAt(hashCpu) * 100,
        sqlite.loginsPerSecond / raw.perSecond);

    if (std::getenv("PGHOST")) {
        auto admin = accounts::OpenConnection("postgresql://");
        std::string name = "sf_bench_" + std::to_string(getpid());
        admin->Exec("CREATE DATABASE " + name);
        std::string url = "postgresql:///" + name;
        auto pg = Run("PostgreSQL, 1 process", {"--database", url}, 1, dir.string());
        double pgShare =
            pg.serverCpuSeconds > 0
                ? std::min(1.0, static_cast<double>(pg.logins) * quietHashCpu / pg.serverCpuSeconds)
                : 0;
        std::printf("PostgreSQL: server CPU %.2f s for %ld logins, of which Argon2id at least %.0f %%\n",
                    pg.serverCpuSeconds, pg.logins, pgShare * 100);
        Run("PostgreSQL, 2 processes", {"--database", url}, 2, dir.string());
        admin->Exec("DROP DATABASE " + name + " WITH (FORCE)");
    } else {
        std::printf("PostgreSQL: not measured (run under pg_virtualenv to include it)\n");
    }
    std::filesystem::remove_all(dir);
    std::printf("logins per second on SQLite: %.1f logins/s\n", sqlite.loginsPerSecond);
    return 0;
}
