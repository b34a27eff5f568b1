// Throughput of the cipher, digest and HMAC on the instruction and portable
// paths (argument 0 and 1), of whole AES Crypt streams, and of zlib's CRC-32
// as the yardstick the other checksum paths are held to.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/crypto/Aes.h"
#include "core/crypto/CryptoCpu.h"
#include "core/crypto/HmacSha256.h"
#include "core/crypto/Sha256.h"

namespace {

constexpr std::size_t kBuffer = 1 << 20;

std::vector<std::uint8_t> Data(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    std::mt19937 gen(1);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(gen());
    return data;
}

const char* PathLabel(const benchmark::State& state)
{
    return state.range(0) ? "portable" : (CryptoCpu::HasAesInstructions() ? "instructions" : "portable (no instructions)");
}

void BM_AesCbcEncrypt(benchmark::State& state)
{
    ScopedPortableCrypto path(state.range(0) != 0);
    auto data = Data(kBuffer);
    AesContext ctx;
    const std::uint8_t key[32] = {1, 2, 3};
    AesSetKey(ctx, key);
    std::uint8_t iv[16] = {};
    for (auto _ : state) {
        AesCbcEncrypt(ctx, iv, data.data(), data.data(), kBuffer / 16);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBuffer));
    state.SetLabel(PathLabel(state));
}
BENCHMARK(BM_AesCbcEncrypt)->Arg(0)->Arg(1);

void BM_AesCbcDecrypt(benchmark::State& state)
{
    ScopedPortableCrypto path(state.range(0) != 0);
    auto data = Data(kBuffer);
    AesContext ctx;
    const std::uint8_t key[32] = {1, 2, 3};
    AesSetKey(ctx, key);
    std::uint8_t iv[16] = {};
    for (auto _ : state) {
        AesCbcDecrypt(ctx, iv, data.data(), data.data(), kBuffer / 16);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBuffer));
    state.SetLabel(PathLabel(state));
}
BENCHMARK(BM_AesCbcDecrypt)->Arg(0)->Arg(1);

void BM_Sha256(benchmark::State& state)
{
    ScopedPortableCrypto path(state.range(0) != 0);
    const auto data = Data(kBuffer);
    std::uint8_t out[32];
    for (auto _ : state) {
        Sha256(data.data(), data.size(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBuffer));
    state.SetLabel(state.range(0) ? "portable" : (CryptoCpu::HasShaInstructions() ? "instructions" : "portable (no instructions)"));
}
BENCHMARK(BM_Sha256)->Arg(0)->Arg(1);

void BM_HmacSha256(benchmark::State& state)
{
    ScopedPortableCrypto path(state.range(0) != 0);
    const auto data = Data(kBuffer);
    const std::uint8_t key[32] = {9};
    std::uint8_t out[32];
    for (auto _ : state) {
        HmacSha256(key, sizeof key, data.data(), data.size(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBuffer));
    state.SetLabel(state.range(0) ? "portable" : (CryptoCpu::HasShaInstructions() ? "instructions" : "portable (no instructions)"));
}
BENCHMARK(BM_HmacSha256)->Arg(0)->Arg(1);

// The key derivation's 8192 digests, paid once per file.
void BM_AesCryptKeyDerivation(benchmark::State& state)
{
    ScopedPortableCrypto path(state.range(0) != 0);
    const std::uint8_t password[16] = {'p', 0, 'w', 0};
    std::uint8_t key[32] = {};
    for (auto _ : state) {
        Sha256Context sha;
        for (int i = 0; i < 8192; ++i) {
            Sha256Starts(sha);
            Sha256Update(sha, key, 32);
            Sha256Update(sha, password, sizeof password);
            Sha256Finish(sha, key);
        }
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_AesCryptKeyDerivation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

class MemoryReader final : public AesCryptReader {
public:
    explicit MemoryReader(const std::vector<std::uint8_t>& data) : m_data(data) {}
    std::ptrdiff_t Read(void* out, std::size_t size) override
    {
        const std::size_t n = std::min(size, m_data.size() - m_pos);
        std::memcpy(out, m_data.data() + m_pos, n);
        m_pos += n;
        return static_cast<std::ptrdiff_t>(n);
    }

private:
    const std::vector<std::uint8_t>& m_data;
    std::size_t m_pos = 0;
};

// Keeps encrypted output for the decryption benchmark's setup.
class MemoryWriter final : public AesCryptWriter {
public:
    explicit MemoryWriter(std::vector<std::uint8_t>& out) : m_out(out) { m_out.clear(); }
    bool Write(const void* data, std::size_t size) override
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_out.insert(m_out.end(), p, p + size);
        return true;
    }

private:
    std::vector<std::uint8_t>& m_out;
};

// Drops what it is given, so the timings hold the routines' own work only.
class NullWriter final : public AesCryptWriter {
public:
    bool Write(const void* data, std::size_t size) override
    {
        benchmark::DoNotOptimize(data);
        m_bytes += size;
        return true;
    }

private:
    std::size_t m_bytes = 0;
};

constexpr std::size_t kStream = 16 << 20;
const std::uint8_t kPassword[] = {'p', 0, 'w', 0};

// Whole AES Crypt streams in memory: cipher, HMAC, buffering and key setup together.
void BM_AesCryptEncryptStream(benchmark::State& state)
{
    ScopedPortableCrypto path(state.range(0) != 0);
    const auto data = Data(kStream);
    for (auto _ : state) {
        MemoryReader reader(data);
        NullWriter writer;
        if (!AESCryptWorkerThreads::AESEncryptFile(reader, writer, kPassword, 2).Ok())
            state.SkipWithError("encryption failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStream));
    state.SetLabel(PathLabel(state));
}
BENCHMARK(BM_AesCryptEncryptStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AesCryptDecryptStream(benchmark::State& state)
{
    ScopedPortableCrypto path(state.range(0) != 0);
    const auto data = Data(kStream);
    std::vector<std::uint8_t> encrypted;
    {
        MemoryReader reader(data);
        MemoryWriter writer(encrypted);
        AESCryptWorkerThreads::AESEncryptFile(reader, writer, kPassword, 2);
    }
    for (auto _ : state) {
        MemoryReader reader(encrypted);
        NullWriter writer;
        if (!AESCryptWorkerThreads::AESDecryptFile(reader, writer, kPassword, 2).Ok())
            state.SkipWithError("decryption failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStream));
    state.SetLabel(PathLabel(state));
}
BENCHMARK(BM_AesCryptDecryptStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Crc32Zlib(benchmark::State& state)
{
    const auto data = Data(kBuffer);
    for (auto _ : state) {
        uLong crc = crc32(0L, Z_NULL, 0);
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBuffer));
}
BENCHMARK(BM_Crc32Zlib);

}  // namespace

BENCHMARK_MAIN();
