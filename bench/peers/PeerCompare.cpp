// The product against the Linux compressors that Debian ships as LV2
// plug-ins, in CPU time per stereo frame of one thread pinned to one core:
// 30 s of the demo signal (stereo drum bursts over a quiet chord, three
// times) at 48 kHz, in blocks of 32, 64 and 512 samples. Ours run through
// the VST3 adapter (the product) or the plug-in core's block road (the
// dynamics module alone); the peers through lilv, as black boxes. The
// instances of every block size are made first; each round then runs, for
// every block size in turn (starting one further on each round), all of
// them over the whole signal one after the other (starting one further on
// each round), and every figure is the median over the rounds of a value
// within one round, so that a machine that slows down or speeds up between
// rounds moves numerator and denominator alike.
//
//     ostrel-peer-bench [--core N] [--rounds N] [--blocks 32,64,512] [--ours-only]
//                       [--profile NAME] [--no-instances] [--no-many]
//
// --profile runs only the contestants whose name holds NAME and prints no
// comparison, but the host calls it timed: for a profiler, which can collect
// just TimedRounds. Instruction counts per host call are made so:
//
//     valgrind --tool=callgrind --toggle-collect='*TimedRounds*' ostrel-peer-bench
//         --profile NAME --blocks 64 --rounds 3
//
// and the run's Ir divided by the host calls printed. The count holds the
// whole host call (the input copied into the contestant's buffers, the VST3
// process data or lilv's run), not the warm-up pass, which runs outside
// TimedRounds; collecting only the adapter's process leaves the host's side
// out, and collecting the warm-up pass too doubles the count of one round.
//
// After the block sizes comes the fixed-cost fit of every contestant: a
// host call of N frames costs a + b x N, fitted by least squares over the
// block sizes of each round (all measured within that round) and printed
// as the median of the rounds' fits, with the range of a.
//
// The many-instance rows run K = 1, 16, 64 and 128 instances of the
// product (through the VST3 adapter) and of LSP Compressor Stereo (matched,
// through lilv) in this one process, at blocks of 64 and 512: each instance
// with its own buffers, every block of 1 s of the signal through each
// instance in turn, as a host runs a session's tracks. They print the CPU
// ns per frame and instance, its ratio to K = 1 (median of the rounds'
// ratios), how many instances at that cost fit one core at 48 kHz, and the
// memory one block of one instance touches: the pages of data whose
// referenced bit the block sets (cleared through /proc/self/clear_refs,
// summed from /proc/self/smaps, less the same reading without a block;
// lower quartiles of 16 blocks), outside the system's shared libraries. A
// page counts whole (4 KiB) however little of it is read, so the figure
// bounds the bytes from above; a hardware cache-miss count would be finer,
// but this machine's processor counters are not offered to programs. Code
// pages are left out: measured alike, they gave figures three times apart
// from one run to the next.
// --no-many leaves these rows out.
//
// Then the instance rows: a host's whole cycle of one instance (made, set up
// at 48 kHz for 512-sample blocks, one block, released) while another one
// lives, the first instance of a fresh process (ours through the instance
// probe on the built bundle, a peer through this program started again
// with --first-instance URI), and the resident memory each further
// instance adds. --no-instances leaves the instance rows out.
//
// bench/compare-peers installs the peers, builds this program and runs it.

#include <fcntl.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DemoSignal.h"
#include "DynamicsSettings.h"
#include "InstanceCycle.h"
#include "LV2Peer.h"
#include "ProbeProcess.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "modules/dynamics/YZestraComp.h"
#include "product/YProductIdentity.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YVST3TestHost.h"

extern char** environ;

namespace {

constexpr double kRate = 48000.0;
constexpr int32_t kRepeats = 3;
// The settings every compressor is compared at.
constexpr double kThresholdDb = -20, kRatio = 4, kAttackSeconds = 0.010, kReleaseSeconds = 0.100;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

class Contestant {
public:
    explicit Contestant(std::string name) : name(std::move(name)) {}
    virtual ~Contestant() = default;
    // One host block; the output stays in the contestant's buffers.
    virtual void Process(const float* left, const float* right, int32_t n) = 0;
    const std::string name;
};

// A plug-in of ours as a VST3 host runs it: initialised, the buses set up,
// processing set up for the block size, then process calls with a playing
// transport. prepare runs after initialisation (the parameters exist).
class ThroughVST3 : public Contestant {
public:
    ThroughVST3(std::string name, YAudioPlugin* plugin, int32_t block,
                const std::function<void(YAudioPlugin&)>& prepare)
        : Contestant(std::move(name)), adapter(new YAudioPluginVST3Adapter(plugin)), host(1, 1, 2, block) {
        adapter->initialize(nullptr);
        prepare(*plugin);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, block, kRate};
        adapter->setupProcessing(setup);
        adapter->setActive(true);
        adapter->setProcessing(true);
        host.context.state |= vst3::ProcessContext::kTimeSigValid;
        host.context.timeSigNumerator = 4;
        host.context.timeSigDenominator = 4;
    }
    ~ThroughVST3() override {
        adapter->setProcessing(false);
        adapter->setActive(false);
        adapter->terminate();
        adapter->release();
    }
    void Process(const float* left, const float* right, int32_t n) override {
        std::memcpy(host.In(0).data(), left, sizeof(float) * size_t(n));
        std::memcpy(host.In(1).data(), right, sizeof(float) * size_t(n));
        host.Run(*adapter, n);
    }

private:
    YAudioPluginVST3Adapter* adapter;
    YVST3TestHost::Block host;
};

// The dynamics module alone behind the plug-in core's block road.
class DynamicsModule : public Contestant {
public:
    DynamicsModule(int32_t block)
        : Contestant("dynamics module (matched)"),
          module(static_cast<YZestraComp*>(CreateYZestraComp(nullptr))) {
        host.Start(module, kRate, 2, 2, block);
        // The plain value is the square root of the linear gain.
        const double threshold = std::pow(10.0, kThresholdDb / 40.0);
        DynamicsSettings::PlainCompressor(*module, threshold, kRatio, kAttackSeconds, kReleaseSeconds);
        // The first block asks for the follower delays' room, which the UI
        // thread then gives, as it does once after a host loads the module.
        host.Process(1);
        module->ProcessUpdate();
    }
    void Process(const float* left, const float* right, int32_t n) override {
        std::memcpy(host.Input(0).data(), left, sizeof(float) * size_t(n));
        std::memcpy(host.Input(1).data(), right, sizeof(float) * size_t(n));
        host.Process(n);
    }

private:
    YTestHostAdapter host;
    YZestraComp* module;
};

class Peer : public Contestant {
public:
    Peer(std::string name, LV2World& world, const std::string& uri,
         const std::vector<std::pair<std::string, float>>& settings = {})
        : Contestant(std::move(name)), plugin(world, uri, settings) {}
    void Process(const float* left, const float* right, int32_t n) override {
        plugin.Process(left, right, n);
    }

private:
    LV2Peer plugin;
};

YAudioPlugin* Product() {
    return CreateProductPlugin(YProductIdentity::kProductName, YProductIdentity::kCategory).release();
}

// Every module of the product's chain bypassed but the one at keep (-1: all).
std::function<void(YAudioPlugin&)> KeepOnly(int32_t keep) {
    return [keep](YAudioPlugin& plugin) {
        auto& product = static_cast<CustomPlugin&>(plugin);
        for (int32_t i = 0; i < product.GetEntryCount(); ++i)
            product.GetEntry(i).plugin->SetBypass(i != keep);
    };
}

constexpr int32_t kSaturatorEntry = 3;

struct Contestants {
    std::vector<std::unique_ptr<Contestant>> list;
    int32_t Index(const std::string& name) const {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->name == name) return int32_t(i);
        return -1;
    }
};

const char* const kProduct = "product (defaults)";
const char* const kBypassed = "product, every module bypassed";
const char* const kSaturatorOnly = "product, only the multiband saturator";
const char* const kModule = "dynamics module (matched)";

struct PeerRow {
    const char* name;
    const char* uri;
    std::vector<std::pair<std::string, float>> matched;
};

// The matched settings by port symbol: threshold -20 dB, ratio 4, attack
// 10 ms, release 100 ms in each plug-in's own units. x42-darc's ratio port
// runs from 0 (none) to 1 ("Lim"), read here as the slope 1 - 1/ratio.
std::vector<PeerRow> PeerRows() {
    const float db = float(kThresholdDb), ratio = float(kRatio);
    const float attackMs = float(kAttackSeconds * 1000), releaseMs = float(kReleaseSeconds * 1000);
    return {
        {"x42-darc",
         "http://gareus.org/oss/lv2/darc#stereo",
         {{"threshold", db},
          {"Ratio", 1 - 1 / ratio},
          {"attack", float(kAttackSeconds)},
          {"release", float(kReleaseSeconds)}}},
        {"ZamCompX2",
         "urn:zamaudio:ZamCompX2",
         {{"thr", db}, {"rat", ratio}, {"att", attackMs}, {"rel", releaseMs}}},
        {"LSP Compressor Stereo",
         "http://lsp-plug.in/plugins/lv2/compressor_stereo",
         {{"al", float(std::pow(10.0, kThresholdDb / 20))},
          {"cr", ratio},
          {"at", attackMs},
          {"rt", releaseMs}}},
        {"LSP Multiband Compressor Stereo", "http://lsp-plug.in/plugins/lv2/mb_compressor_stereo", {}},
    };
}

Contestants Make(int32_t block, LV2World* world) {
    Contestants c;
    c.list.push_back(std::make_unique<ThroughVST3>(kProduct, Product(), block, [](YAudioPlugin&) {}));
    c.list.push_back(std::make_unique<ThroughVST3>(kBypassed, Product(), block, KeepOnly(-1)));
    c.list.push_back(
        std::make_unique<ThroughVST3>(kSaturatorOnly, Product(), block, KeepOnly(kSaturatorEntry)));
    c.list.push_back(std::make_unique<DynamicsModule>(block));
    if (!world) return c;
    for (const PeerRow& row : PeerRows()) {
        c.list.push_back(std::make_unique<Peer>(std::string(row.name) + " (defaults)", *world, row.uri));
        if (!row.matched.empty())
            c.list.push_back(
                std::make_unique<Peer>(std::string(row.name) + " (matched)", *world, row.uri, row.matched));
    }
    return c;
}

// CPU ns per frame of one pass over the signal in blocks of block samples.
double Pass(Contestant& c, const AudioBuffer& signal, int32_t block) {
    const size_t frames = signal.FrameCount();
    const float* left = signal.channels[0].data();
    const float* right = signal.channels[1].data();
    const double start = ThreadSeconds();
    for (size_t at = 0; at < frames; at += size_t(block))
        c.Process(left + at, right + at, int32_t(std::min(size_t(block), frames - at)));
    return (ThreadSeconds() - start) * 1e9 / double(frames);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

struct Options {
    int32_t core = -1;
    int32_t rounds = 7;
    std::vector<int32_t> blocks = {32, 64, 512};
    bool oursOnly = false;
    bool instances = true;
    bool many = true;
    std::string profile;
    // Set in the process started for a peer's first instance.
    std::string firstInstanceOf;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--core" && hasValue) {
            o.core = std::atoi(argv[++i]);
        } else if (arg == "--rounds" && hasValue) {
            o.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--blocks" && hasValue) {
            o.blocks.clear();
            for (char* p = argv[++i]; *p;) {
                const long b = std::strtol(p, &p, 10);
                if (b < 1 || b > 4096) throw std::runtime_error("a block size is 1 to 4096 samples");
                o.blocks.push_back(int32_t(b));
                if (*p == ',') ++p;
            }
        } else if (arg == "--ours-only") {
            o.oursOnly = true;
        } else if (arg == "--profile" && hasValue) {
            o.profile = argv[++i];
        } else if (arg == "--no-instances") {
            o.instances = false;
        } else if (arg == "--no-many") {
            o.many = false;
        } else if (arg == "--first-instance" && hasValue) {
            o.firstInstanceOf = argv[++i];
        } else {
            throw std::runtime_error("usage: ostrel-peer-bench [--core N] [--rounds N] [--blocks 32,64,512] "
                                     "[--ours-only] [--profile NAME] [--no-instances] [--no-many]");
        }
    }
    return o;
}

void Pin(int32_t core) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    if (sched_setaffinity(0, sizeof(set), &set) != 0)
        throw std::runtime_error("cannot pin to core " + std::to_string(core));
}

AudioBuffer Signal() {
    const AudioBuffer demo = MakeDemoSignal(int(kRate));
    AudioBuffer signal;
    signal.sampleRate = demo.sampleRate;
    signal.channels.resize(2);
    for (int32_t r = 0; r < kRepeats; ++r)
        for (size_t c = 0; c < 2; ++c)
            signal.channels[c].insert(signal.channels[c].end(), demo.channels[c].begin(),
                                      demo.channels[c].end());
    return signal;
}

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

// The timed passes of every round: times[i][round] of contestant i.
[[gnu::noinline]] std::vector<std::vector<double>> TimedRounds(Contestants& c, int32_t rounds,
                                                               const AudioBuffer& signal, int32_t block) {
    const size_t n = c.list.size();
    std::vector<std::vector<double>> times(n);
    for (int32_t round = 0; round < rounds; ++round)
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (k + size_t(round)) % n;
            times[i].push_back(Pass(*c.list[i], signal, block));
        }
    return times;
}

void Profile(int32_t block, const Options& o, const AudioBuffer& signal, LV2World* world) {
    Contestants c = Make(block, world);
    std::erase_if(c.list, [&](const auto& contestant) {
        return contestant->name.find(o.profile) == std::string::npos;
    });
    for (auto& contestant : c.list) Pass(*contestant, signal, block);
    const auto times = TimedRounds(c, o.rounds, signal, block);
    const size_t calls = size_t(o.rounds) * ((signal.FrameCount() + size_t(block) - 1) / size_t(block));
    std::printf("blocks of %d: CPU ns per stereo frame, median of %d rounds; %zu host calls timed each\n",
                block, o.rounds, calls);
    for (size_t i = 0; i < c.list.size(); ++i)
        std::printf("  %-44s %9.1f\n", c.list[i]->name.c_str(), Median(times[i]));
}

// The contestants of one block size and their times[i][round].
struct BlockRun {
    int32_t block;
    Contestants c;
    std::vector<std::vector<double>> times;
};

// Every block size's contestants, made first and warmed up; each round then
// runs every block size in turn, and each block size's contestants in turn.
std::vector<BlockRun> MeasureBlocks(const Options& o, const AudioBuffer& signal, LV2World* world) {
    std::vector<BlockRun> runs;
    for (int32_t block : o.blocks) {
        BlockRun run{block, Make(block, world), {}};
        run.times.resize(run.c.list.size());
        // One warm-up pass each: caches, lazily built tables, the first blocks' set-up.
        for (auto& contestant : run.c.list) Pass(*contestant, signal, block);
        runs.push_back(std::move(run));
    }
    for (int32_t round = 0; round < o.rounds; ++round)
        for (size_t j = 0; j < runs.size(); ++j) {
            BlockRun& run = runs[(j + size_t(round)) % runs.size()];
            const size_t n = run.c.list.size();
            for (size_t k = 0; k < n; ++k) {
                const size_t i = (k + size_t(round)) % n;
                run.times[i].push_back(Pass(*run.c.list[i], signal, run.block));
            }
        }
    return runs;
}

void PrintBlock(const BlockRun& run, const Options& o, LV2World* world) {
    const Contestants& c = run.c;
    const auto& times = run.times;
    const int32_t block = run.block;
    const size_t n = c.list.size();
    // Of two contestants: the median of the rounds' ratios, or of differences.
    auto ratio = [&](int32_t a, int32_t b) {
        std::vector<double> r;
        for (int32_t k = 0; k < o.rounds; ++k)
            r.push_back(times[size_t(a)][size_t(k)] / times[size_t(b)][size_t(k)]);
        return Median(r);
    };
    auto difference = [&](int32_t a, int32_t b) {
        std::vector<double> d;
        for (int32_t k = 0; k < o.rounds; ++k)
            d.push_back(times[size_t(a)][size_t(k)] - times[size_t(b)][size_t(k)]);
        return Median(d);
    };

    std::printf("\nblocks of %d samples: CPU ns per stereo frame, median of %d rounds\n", block, o.rounds);
    for (size_t i = 0; i < n; ++i) std::printf("  %-44s %9.1f\n", c.list[i]->name.c_str(), Median(times[i]));
    const int32_t product = c.Index(kProduct), bypassed = c.Index(kBypassed);
    const int32_t saturator = c.Index(kSaturatorOnly), module = c.Index(kModule);
    const double perCall = Median(times[size_t(bypassed)]) * block;
    const double saturatorCost = difference(saturator, bypassed);
    std::printf("  %-44s %9.1f ns per call\n", "fixed cost (every module bypassed)", perCall);
    std::printf("  %-44s %9.1f\n", "multiband saturator (only it on - bypassed)", saturatorCost);

    if (world) {
        std::printf("  ratios (ours / peer, median of the rounds' ratios)\n");
        for (const PeerRow& row : PeerRows()) {
            const int32_t defaults = c.Index(std::string(row.name) + " (defaults)");
            const int32_t matched = c.Index(std::string(row.name) + " (matched)");
            std::printf("    product / %-38s %7.2f\n", (std::string(row.name) + " (defaults)").c_str(),
                        ratio(product, defaults));
            if (matched >= 0) {
                std::printf("    product / %-38s %7.2f\n", (std::string(row.name) + " (matched)").c_str(),
                            ratio(product, matched));
                std::printf("    dynamics module / %-30s %7.2f\n",
                            (std::string(row.name) + " (matched)").c_str(), ratio(module, matched));
            }
        }
    }

    std::printf("  targets\n");
    const double productTarget = block <= 32 ? 90 : block >= 512 ? 45 : 60;
    const double productCost = Median(times[size_t(product)]);
    std::printf("    %-46s %7.1f < %5.1f  %s\n", "product at its defaults (ns/frame)", productCost,
                productTarget, Verdict(productCost < productTarget));
    std::printf("    %-46s %7.0f < %5.0f  %s\n", "fixed cost of one call (ns)", perCall, 500.0,
                Verdict(perCall < 500));
    if (block == 64)
        std::printf("    %-46s %7.1f < %5.1f  %s\n", "multiband saturator (ns/frame)", saturatorCost, 25.0,
                    Verdict(saturatorCost < 25));
    if (world && (block == 64 || block == 512)) {
        const double r = ratio(module, c.Index("x42-darc (matched)"));
        std::printf("    %-46s %7.2f <= %4.2f  %s\n", "dynamics module / x42-darc (matched)", r, 1.0,
                    Verdict(r <= 1));
    }
}

// a + b x N through the calls' costs by least squares: a in ns, b in ns per
// frame; false with fewer than two block sizes.
bool FitCallCost(const std::vector<std::pair<int32_t, double>>& points, double& a, double& b) {
    if (points.size() < 2) return false;
    double meanN = 0, meanT = 0;
    for (const auto& [n, t] : points) {
        meanN += n;
        meanT += t;
    }
    meanN /= double(points.size());
    meanT /= double(points.size());
    double covariance = 0, variance = 0;
    for (const auto& [n, t] : points) {
        covariance += (n - meanN) * (t - meanT);
        variance += (n - meanN) * (n - meanN);
    }
    if (variance <= 0) return false;
    b = covariance / variance;
    a = meanT - b * meanN;
    return true;
}

// Every contestant's fit in each round, through the block sizes measured in
// that round; the median of the rounds' a and b.
void PrintFit(const std::vector<BlockRun>& runs, const Options& o) {
    std::printf("\nfixed-cost fit: a host call of N frames costs a + b x N (least squares over blocks of");
    for (const BlockRun& run : runs) std::printf(" %d", run.block);
    std::printf(" in each round; median of %d rounds' fits)\n  %-44s %9s %9s %17s\n", o.rounds, "", "a (us)",
                "b (ns)", "a range (us)");
    std::map<std::string, double> fits;
    const size_t n = runs.front().c.list.size();
    for (size_t i = 0; i < n && runs.size() >= 2; ++i) {
        std::vector<double> as, bs;
        for (int32_t round = 0; round < o.rounds; ++round) {
            std::vector<std::pair<int32_t, double>> points;
            for (const BlockRun& run : runs)
                points.emplace_back(run.block, run.times[i][size_t(round)] * run.block);
            double a = 0, b = 0;
            if (!FitCallCost(points, a, b)) continue;
            as.push_back(a);
            bs.push_back(b);
        }
        if (as.empty()) continue;
        const std::string& name = runs.front().c.list[i]->name;
        fits[name] = Median(as);
        const auto [low, high] = std::minmax_element(as.begin(), as.end());
        std::printf("  %-44s %9.2f %9.1f %8.2f..%-8.2f\n", name.c_str(), Median(as) / 1000, Median(bs),
                    *low / 1000, *high / 1000);
    }
    if (fits.empty()) {
        std::printf("  (needs two block sizes or more)\n");
        return;
    }
    std::printf("  targets\n");
    auto target = [&](const char* name, const char* label, double limitUs) {
        const auto found = fits.find(name);
        if (found == fits.end()) return;
        const double us = found->second / 1000;
        std::printf("    %-46s %7.2f < %5.2f  %s\n", label, us, limitUs, Verdict(us < limitUs));
    };
    target(kProduct, "fixed cost a at the defaults (us)", 2.0);
    target(kBypassed, "fixed cost a, every module bypassed (us)", 0.5);
    target(kModule, "fixed cost a of the dynamics module (us)", 0.4);
}

// --- Many instances in one process ---

void ClearReferenced() {
    const int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0 || write(fd, "1", 1) != 1) throw std::runtime_error("cannot clear /proc/self/clear_refs");
    close(fd);
}

// KiB of the pages of data (every mapping that cannot be executed) whose
// referenced bit is set, outside the system's shared libraries (the C and
// C++ runtime, X11, ...): their page cache is shared with every process of
// the machine, and a linker or loader elsewhere that reads one of their
// files marks its pages referenced here too.
double ReferencedDataKiB() {
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) throw std::runtime_error("cannot read /proc/self/smaps");
    static const char* const kShared[] = {"/usr/lib/x86_64-linux-gnu/", "/lib/x86_64-linux-gnu/", "/lib64/"};
    double kibs = 0;
    bool counted = false;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        char first[256] = {}, perms[8] = {}, path[4096] = {};
        long kib = 0;
        if (std::sscanf(line, "Referenced: %ld kB", &kib) == 1) {
            if (counted) kibs += double(kib);
        } else if (std::sscanf(line, "%255s %7s %*s %*s %*s %4095s", first, perms, path) >= 2 &&
                   std::strchr(first, '-') && !std::strchr(first, ':')) {
            counted = perms[2] != 'x' &&
                      std::none_of(std::begin(kShared), std::end(kShared), [&](const char* folder) {
                          return std::strncmp(path, folder, std::strlen(folder)) == 0;
                      });
        }
    }
    std::fclose(f);
    return kibs;
}

// The lower quartile of values: a reading of referenced pages gains pages
// now and then (in about a third of the readings here, from work outside
// the measured one), and never loses any of the work's own.
double LowerQuartile(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 4];
}

// The KiB of data pages one block of c touches beyond those the reading
// itself does: the lower quartile of a few blocks, less that of a few
// readings alone.
double TouchedByBlock(Contestant& c, const float* left, const float* right, int32_t block) {
    constexpr int32_t kReadings = 16;
    std::vector<double> touched, base;
    for (int32_t i = 0; i < kReadings; ++i) {
        ClearReferenced();
        base.push_back(ReferencedDataKiB());
        ClearReferenced();
        c.Process(left + i * block, right + i * block, block);
        touched.push_back(ReferencedDataKiB());
    }
    return std::max(0.0, LowerQuartile(touched) - LowerQuartile(base));
}

// CPU ns per frame and instance of frames frames from the signal's frame
// from: every block through each of the first k instances in turn.
double ManyPass(const std::vector<std::unique_ptr<Contestant>>& instances, size_t k,
                const AudioBuffer& signal, size_t from, size_t frames, int32_t block) {
    const float* left = signal.channels[0].data() + from;
    const float* right = signal.channels[1].data() + from;
    const double start = ThreadSeconds();
    for (size_t at = 0; at < frames; at += size_t(block)) {
        const int32_t n = int32_t(std::min(size_t(block), frames - at));
        for (size_t i = 0; i < k; ++i) instances[i]->Process(left + at, right + at, n);
    }
    return (ThreadSeconds() - start) * 1e9 / double(frames * k);
}

void RunMany(const Options& o, const AudioBuffer& signal, LV2World* world) {
    constexpr size_t kCounts[] = {1, 16, 64, 128};
    constexpr size_t kMost = 128;
    const size_t frames = size_t(kRate);
    const char* const lsp = "LSP Compressor Stereo (matched)";
    for (const int32_t block : {64, 512}) {
        // kinds[0] the product, kinds[1] the peer: kMost instances each.
        std::vector<std::pair<std::string, std::vector<std::unique_ptr<Contestant>>>> kinds;
        kinds.emplace_back(kProduct, std::vector<std::unique_ptr<Contestant>>());
        for (size_t i = 0; i < kMost; ++i)
            kinds.back().second.push_back(
                std::make_unique<ThroughVST3>(kProduct, Product(), block, [](YAudioPlugin&) {}));
        if (world) {
            const PeerRow row = PeerRows()[2];
            kinds.emplace_back(lsp, std::vector<std::unique_ptr<Contestant>>());
            for (size_t i = 0; i < kMost; ++i)
                kinds.back().second.push_back(std::make_unique<Peer>(lsp, *world, row.uri, row.matched));
        }
        for (auto& kind : kinds) ManyPass(kind.second, kMost, signal, 0, frames, block);
        // times[kind][count][round]; every round takes 1 s from a further
        // place of the signal and runs each pair of kind and count in turn.
        const size_t pairs = kinds.size() * std::size(kCounts);
        std::vector<std::vector<std::vector<double>>> times(
            kinds.size(), std::vector<std::vector<double>>(std::size(kCounts)));
        const size_t places = signal.FrameCount() / frames - 1;
        for (int32_t round = 0; round < o.rounds; ++round) {
            const size_t from = (size_t(round) * 7 % places) * frames;
            for (size_t p = 0; p < pairs; ++p) {
                const size_t q = (p + size_t(round)) % pairs;
                const size_t kind = q / std::size(kCounts), count = q % std::size(kCounts);
                times[kind][count].push_back(
                    ManyPass(kinds[kind].second, kCounts[count], signal, from, frames, block));
            }
        }
        std::printf(
            "\nmany instances in one process, blocks of %d: every block through each instance in turn, "
            "1 s of the signal a round, median of %d rounds\n",
            block, o.rounds);
        std::printf("  %-34s %5s %14s %8s %14s\n", "", "K", "ns/frame/inst", "x K=1", "fit one core");
        for (size_t kind = 0; kind < kinds.size(); ++kind)
            for (size_t count = 0; count < std::size(kCounts); ++count) {
                std::vector<double> ratios;
                for (int32_t round = 0; round < o.rounds; ++round)
                    ratios.push_back(times[kind][count][size_t(round)] / times[kind][0][size_t(round)]);
                const double ns = Median(times[kind][count]);
                std::printf("  %-34s %5zu %14.1f %8.2f %14.0f\n", count ? "" : kinds[kind].first.c_str(),
                            kCounts[count], ns, Median(ratios), 1e9 / (kRate * ns));
            }
        std::printf("  KiB of data in the pages one block of one instance touches (whole 4 KiB pages)\n");
        for (auto& kind : kinds)
            std::printf("  %-34s %8.0f\n", kind.first.c_str(),
                        TouchedByBlock(*kind.second.front(), signal.channels[0].data(),
                                       signal.channels[1].data(), block));
        if (block == 64) {
            std::vector<double> ratios;
            for (int32_t round = 0; round < o.rounds; ++round)
                ratios.push_back(times[0][2][size_t(round)] / times[0][0][size_t(round)]);
            const double scaling = Median(ratios), fit = 1e9 / (kRate * Median(times[0][3]));
            std::printf("  targets\n");
            std::printf("    %-46s %7.2f <= %4.2f  %s\n", "product per instance, K=64 / K=1", scaling, 1.5,
                        Verdict(scaling <= 1.5));
            std::printf("    %-46s %7.0f >= %4.0f  %s\n", "product instances in one core at K=128's cost",
                        fit, 120.0, Verdict(fit >= 120));
        }
    }
}

// --- What an instance costs a session ---

// One contestant's instances: make gives one made, set up and with one
// block processed, released when the pointer goes; firstLine runs a fresh
// process's first instance and returns its line "load S first S second S".
struct InstanceKind {
    std::string name;
    std::function<std::shared_ptr<void>()> make;
    std::function<std::string()> firstLine;
};

struct InstanceRow {
    double firstMs = -1;
    double furtherMs = 0;
    double residentBytes = 0;
};

// The input of an instance's block: the instance cycle's own pattern.
const float* InstanceInput() {
    static const std::vector<float> input = [] {
        std::vector<float> v(size_t(InstanceCycle::kBlock));
        for (size_t i = 0; i < v.size(); ++i) v[i] = i % 96 < 48 ? 0.5f : -0.25f;
        return v;
    }();
    return input.data();
}

InstanceRow MeasureInstances(const InstanceKind& kind) {
    constexpr int32_t kCycles = 21, kKept = 16, kResidentRounds = 3, kFirstRuns = 5;
    InstanceRow row;
    const std::shared_ptr<void> living = kind.make();
    std::vector<double> cycles;
    for (int32_t i = 0; i < kCycles; ++i) {
        const double start = InstanceCycle::ProcessSeconds();
        kind.make().reset();
        cycles.push_back(InstanceCycle::ProcessSeconds() - start);
    }
    row.furtherMs = 1000 * Median(cycles);
    std::vector<double> resident;
    for (int32_t round = 0; round < kResidentRounds; ++round) {
        const int64_t before = InstanceCycle::ResidentBytes();
        std::vector<std::shared_ptr<void>> kept;
        for (int32_t i = 0; i < kKept; ++i) kept.push_back(kind.make());
        resident.push_back(double(InstanceCycle::ResidentBytes() - before) / kKept);
    }
    row.residentBytes = Median(resident);
    std::vector<double> firsts;
    for (int32_t run = 0; run < kFirstRuns && kind.firstLine; ++run) {
        double load = 0, first = 0, second = 0;
        const std::string line = kind.firstLine();
        if (std::sscanf(line.c_str(), "load %lf first %lf second %lf", &load, &first, &second) == 3)
            firsts.push_back(first);
    }
    if (!firsts.empty()) row.firstMs = 1000 * Median(firsts);
    return row;
}

std::string OwnProgram() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

// In a process of its own: the LV2 world's load, then the first and the
// second instance of uri; prints the probe's line.
int FirstPeerInstance(const std::string& uri) {
    using InstanceCycle::ProcessSeconds;
    const float* input = InstanceInput();
    const double start = ProcessSeconds();
    LV2World world(kRate, InstanceCycle::kBlock);
    const double loaded = ProcessSeconds();
    auto cycle = [&] {
        LV2Peer peer(world, uri);
        peer.Process(input, input, InstanceCycle::kBlock);
    };
    cycle();
    const double first = ProcessSeconds();
    cycle();
    const double second = ProcessSeconds();
    std::printf("load %.6f first %.6f second %.6f\n", loaded - start, first - loaded, second - first);
    return 0;
}

void RunInstances(LV2World* world, int32_t core) {
    vst3::IPluginFactory* factory = GetProductFactory();
    vst3::PClassInfo info{};
    if (!factory || factory->getClassInfo(0, &info) != vst3::kResultOk)
        throw std::runtime_error("the product's factory has no class");
    InstanceCycle::HostBlock hostBlock;
    std::vector<InstanceKind> kinds;
    kinds.push_back({"product",
                     [&]() -> std::shared_ptr<void> {
                         auto instance =
                             std::make_shared<InstanceCycle::Instance>(*factory, info.cid, hostBlock);
                         if (!instance->Ok()) throw std::runtime_error("an instance of the product failed");
                         return instance;
                     },
                     [] { return ProbeProcess::Run(YLIB_INSTANCE_PROBE, YLIB_VST3_BINARY, environ); }});
    const std::string self = OwnProgram();
    if (world)
        for (const PeerRow& peer : PeerRows()) {
            const std::string uri = peer.uri;
            kinds.push_back({peer.name,
                             [world, uri]() -> std::shared_ptr<void> {
                                 auto instance = std::make_shared<LV2Peer>(*world, uri);
                                 instance->Process(InstanceInput(), InstanceInput(), InstanceCycle::kBlock);
                                 return instance;
                             },
                             [self, uri, core]() {
                                 std::vector<std::string> arguments = {"--first-instance", uri};
                                 if (core >= 0)
                                     arguments.insert(arguments.begin(), {"--core", std::to_string(core)});
                                 return ProbeProcess::Run(self.c_str(), arguments, environ);
                             }});
        }

    std::printf("\ninstances at 48 kHz, blocks of %d: CPU ms of a host's cycle (made, set up, one block, "
                "released), resident MB per further instance\n",
                InstanceCycle::kBlock);
    std::printf("  %-44s %9s %9s %9s\n", "", "first", "further", "resident");
    InstanceRow product;
    for (const InstanceKind& kind : kinds) {
        const InstanceRow row = MeasureInstances(kind);
        if (&kind == &kinds.front()) product = row;
        std::printf("  %-44s %9.2f %9.2f %9.2f\n", kind.name.c_str(), row.firstMs, row.furtherMs,
                    row.residentBytes / (1024.0 * 1024.0));
    }
    factory->release();
    std::printf("  targets\n");
    const double residentMB = product.residentBytes / (1024.0 * 1024.0);
    std::printf("    %-46s %7.2f < %5.1f  %s\n", "further instance resident (MB)", residentMB, 1.5,
                Verdict(residentMB < 1.5));
    std::printf("    %-46s %7.2f < %5.1f  %s\n", "further instance cycle (ms)", product.furtherMs, 5.0,
                Verdict(product.furtherMs < 5));
    std::printf("    %-46s %7.2f < %5.1f  %s\n", "first instance of a process (ms)", product.firstMs, 50.0,
                Verdict(product.firstMs >= 0 && product.firstMs < 50));
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options o = Parse(argc, argv);
        if (o.core >= 0) Pin(o.core);
        if (!o.firstInstanceOf.empty()) return FirstPeerInstance(o.firstInstanceOf);
        const AudioBuffer signal = Signal();
        // The instance rows run blocks of the instance cycle's size.
        const int32_t largest =
            std::max(*std::max_element(o.blocks.begin(), o.blocks.end()), InstanceCycle::kBlock);
        std::unique_ptr<LV2World> world = o.oursOnly ? nullptr : std::make_unique<LV2World>(kRate, largest);
        std::printf("%.0f s of stereo at %.0f Hz; %s\n", double(signal.FrameCount()) / kRate, kRate,
                    o.core >= 0 ? ("pinned to core " + std::to_string(o.core)).c_str() : "not pinned");
        if (!o.profile.empty()) {
            for (int32_t block : o.blocks) Profile(block, o, signal, world.get());
            return 0;
        }
        {
            const std::vector<BlockRun> runs = MeasureBlocks(o, signal, world.get());
            for (const BlockRun& run : runs) PrintBlock(run, o, world.get());
            PrintFit(runs, o);
        }
        if (o.many) RunMany(o, signal, world.get());
        if (o.instances) RunInstances(world.get(), o.core);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrel-peer-bench: %s\n", e.what());
        return 1;
    }
}
