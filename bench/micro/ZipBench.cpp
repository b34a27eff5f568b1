// Throughput of the zip writer (one large entry split into parallel deflate blocks,
// and many small entries batched onto the pool) and of the reader's parallel test
// pass, by thread count. Archives go to the system temp folder and are removed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "core/common/zip/ZipReader.h"
#include "core/common/zip/ZipWriter.h"

namespace {

// Half word-text, half random bytes: about what a backup of documents and media sees.
std::string MixedData(std::size_t size)
{
    static const char* kWords[] = {"backup ", "restore ", "archive ", "folder ", "schedule ", "the ", "of ", "data\n"};
    std::string data;
    data.reserve(size);
    std::mt19937 gen(7);
    while (data.size() < size / 2)
        data += kWords[gen() % 8];
    while (data.size() < size)
        data.push_back(static_cast<char>(gen()));
    data.resize(size);
    return data;
}

std::string TempArchive()
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/harbell-zipbench-" + std::to_string(getpid()) + ".zip";
}

void BM_ZipWriteLargeEntry(benchmark::State& state)
{
    const std::string data = MixedData(64 << 20);
    const std::string path = TempArchive();
    ZipWriterOptions options;
    options.threads = static_cast<unsigned>(state.range(0));
    options.syncOnClose = false;
    for (auto _ : state) {
        ZipWriter writer(options);
        writer.Open(wxString::FromUTF8(path));
        writer.AddBuffer("large.bin", data.data(), data.size(), 5, wxDateTime::Now());
        if (!writer.Close())
            state.SkipWithError("writing failed");
    }
    unlink(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ZipWriteLargeEntry)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZipWriteSmallEntries(benchmark::State& state)
{
    const std::string data = MixedData(32 << 10);
    const std::string path = TempArchive();
    constexpr int kEntries = 2000;
    ZipWriterOptions options;
    options.threads = static_cast<unsigned>(state.range(0));
    options.syncOnClose = false;
    for (auto _ : state) {
        ZipWriter writer(options);
        writer.Open(wxString::FromUTF8(path));
        const wxDateTime now = wxDateTime::Now();
        for (int i = 0; i < kEntries; ++i)
            writer.AddBuffer(wxString::Format("dir%d/file%d.txt", i % 20, i), data.data(), data.size(), 5, now);
        if (!writer.Close())
            state.SkipWithError("writing failed");
    }
    unlink(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntries * data.size()));
}
BENCHMARK(BM_ZipWriteSmallEntries)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZipTestAll(benchmark::State& state)
{
    const std::string data = MixedData(256 << 10);
    const std::string path = TempArchive();
    constexpr int kEntries = 256;
    {
        ZipWriter writer;
        writer.Open(wxString::FromUTF8(path));
        for (int i = 0; i < kEntries; ++i)
            writer.AddBuffer(wxString::Format("file%d.bin", i), data.data(), data.size(), 5, wxDateTime::Now());
        writer.Close();
    }
    ZipExtractOptions options;
    options.threads = static_cast<unsigned>(state.range(0));
    ZipReader reader;
    reader.Open(wxString::FromUTF8(path));
    for (auto _ : state) {
        if (!reader.TestAll(options).status)
            state.SkipWithError("test failed");
    }
    unlink(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntries * data.size()));
}
BENCHMARK(BM_ZipTestAll)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
