// The fuzz targets' driver for builds without libFuzzer (g++, the test build
// with AddressSanitizer and UBSan): every file of the corpus folders first,
// then inputs mutated from them, at random, for a number of seconds. It has no
// coverage feedback, so it finds less than `./dev fuzz` does; what it keeps is
// that every regression input is replayed by each test run, and the targets'
// properties are exercised on inputs near the corpus.
//
//   fuzz_<target> [--seconds S] [--seed N] [--max-len BYTES] [--artifact-dir DIR] <file or folder>...
//
// An input that stops the program (a sanitizer report, a failed property) is
// written to DIR/crash-input before the program dies, for
// `fuzz_<target> DIR/crash-input` to replay.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

using Bytes = std::vector<uint8_t>;

// The input being run, for the death handlers; written with write(2) only.
const uint8_t* runningData = nullptr;
size_t runningSize = 0;
char artifactPath[4096] = {};

void keepRunningInput()
{
    static volatile sig_atomic_t kept = 0;
    if (kept != 0 || runningData == nullptr || artifactPath[0] == '\0')
        return;
    kept = 1;
    const int fd = ::open(artifactPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    size_t done = 0;
    while (done < runningSize) {
        const ssize_t n = ::write(fd, runningData + done, runningSize - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    static const char said[] = "marovia fuzz: the input that stopped the program is kept as ";
    [[maybe_unused]] ssize_t ignored = ::write(2, said, sizeof said - 1);
    ignored = ::write(2, artifactPath, std::strlen(artifactPath));
    ignored = ::write(2, "\n", 1);
}

void onAbort(int signal)
{
    keepRunningInput();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

bool readFile(const std::filesystem::path& path, Bytes& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Runs one input from a buffer of exactly its size, so that a read past its
// end is a sanitizer report as under libFuzzer.
void runOne(const Bytes& input)
{
    auto exact = std::make_unique<uint8_t[]>(std::max<size_t>(input.size(), 1));
    std::copy(input.begin(), input.end(), exact.get());
    runningData = exact.get();
    runningSize = input.size();
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : exact.get(), input.size());
    runningData = nullptr;
}

// Values that make readers take their edge paths: sizes, signs, limits.
constexpr uint32_t kInteresting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
                                     0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};

class Mutator {
public:
    Mutator(uint64_t seed, size_t maxLength) : random_(seed), maxLength_(maxLength) {}

    Bytes mutate(const std::vector<Bytes>& corpus)
    {
        Bytes input = corpus[below(corpus.size())];
        const size_t steps = 1 + below(4);
        for (size_t i = 0; i < steps; ++i)
            step(input, corpus);
        if (input.size() > maxLength_)
            input.resize(maxLength_);
        return input;
    }

private:
    size_t below(size_t n) { return n == 0 ? 0 : size_t(random_() % n); }

    void step(Bytes& input, const std::vector<Bytes>& corpus)
    {
        switch (below(input.empty() ? 2 : 8)) {
        case 0: {   // insert a few random bytes
            const size_t at = below(input.size() + 1), count = 1 + below(8);
            Bytes bytes(count);
            for (uint8_t& b : bytes)
                b = uint8_t(random_());
            input.insert(input.begin() + ptrdiff_t(at), bytes.begin(), bytes.end());
            break;
        }
        case 1: {   // splice in a piece of another input
            const Bytes& other = corpus[below(corpus.size())];
            if (other.empty())
                break;
            const size_t from = below(other.size()), count = 1 + below(std::min<size_t>(other.size() - from, 64));
            const size_t at = below(input.size() + 1);
            input.insert(input.begin() + ptrdiff_t(at), other.begin() + ptrdiff_t(from),
                         other.begin() + ptrdiff_t(from + count));
            break;
        }
        case 2:   // flip a bit
            input[below(input.size())] ^= uint8_t(1u << below(8));
            break;
        case 3:   // a random byte
            input[below(input.size())] = uint8_t(random_());
            break;
        case 4: {   // erase a run
            const size_t at = below(input.size()), count = 1 + below(std::min<size_t>(input.size() - at, 16));
            input.erase(input.begin() + ptrdiff_t(at), input.begin() + ptrdiff_t(at + count));
            break;
        }
        case 5: {   // repeat a run
            const size_t at = below(input.size()), count = 1 + below(std::min<size_t>(input.size() - at, 32));
            const Bytes run(input.begin() + ptrdiff_t(at), input.begin() + ptrdiff_t(at + count));
            input.insert(input.begin() + ptrdiff_t(at), run.begin(), run.end());
            break;
        }
        case 6: {   // an edge value, 1, 2 or 4 bytes wide, either byte order
            const uint32_t value = kInteresting[below(std::size(kInteresting))];
            const size_t width = size_t(1) << below(3);
            const size_t at = below(input.size());
            const bool bigEndian = below(2) == 1;
            for (size_t i = 0; i < width && at + i < input.size(); ++i) {
                const size_t shift = 8 * (bigEndian ? width - 1 - i : i);
                input[at + i] = uint8_t(value >> shift);
            }
            break;
        }
        default:   // a printable digit or sign, for the text readers
            input[below(input.size())] = uint8_t("0123456789-+.e \n\"{}"[below(19)]);
            break;
        }
    }

    std::mt19937_64 random_;
    size_t maxLength_;
};

int usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [--seconds S] [--seed N] [--max-len BYTES] [--artifact-dir DIR] <file or folder>...\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 0;
    uint64_t seed = 1;
    size_t maxLength = 65536;
    std::string artifactDir = ".";
    std::vector<std::filesystem::path> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue)
            seconds = std::atof(argv[++i]);
        else if (arg == "--seed" && hasValue)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--max-len" && hasValue)
            maxLength = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--artifact-dir" && hasValue)
            artifactDir = argv[++i];
        else if (arg.rfind("--", 0) == 0)
            return usage(argv[0]);
        else
            sources.emplace_back(arg);
    }
    if (sources.empty())
        return usage(argv[0]);

    std::vector<Bytes> corpus;
    for (const auto& source : sources) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(source, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(source, error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(source);
        }
        for (const auto& file : files) {
            Bytes bytes;
            if (!readFile(file, bytes)) {
                std::fprintf(stderr, "marovia fuzz: cannot read %s\n", file.c_str());
                return 2;
            }
            corpus.push_back(std::move(bytes));
        }
    }
    if (corpus.empty()) {
        std::fprintf(stderr, "marovia fuzz: no input in the corpus\n");
        return 2;
    }

    std::filesystem::create_directories(artifactDir);
    std::snprintf(artifactPath, sizeof artifactPath, "%s/crash-input", artifactDir.c_str());
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(keepRunningInput);
    // Sanitizer reports reach the death callback; a failed property aborts.
    ::signal(SIGABRT, onAbort);
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);

    for (const Bytes& input : corpus)
        runOne(input);
    size_t runs = corpus.size();

    Mutator mutator(seed, maxLength);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        runOne(mutator.mutate(corpus));
        ++runs;
    }
    std::printf("%zu inputs (%zu from the corpus) in %.0f s, no finding\n", runs, corpus.size(), seconds);
    return 0;
}
