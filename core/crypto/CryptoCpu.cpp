#include "core/crypto/CryptoCpu.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define HARBELL_X86 1
#endif

namespace {

struct Features {
    bool aes = false;
    bool sha = false;
};

Features Detect()
{
    Features f;
#ifdef HARBELL_X86
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return f;
    const bool ssse3 = c & bit_SSSE3;
    const bool sse41 = c & bit_SSE4_1;
    f.aes = (c & bit_AES) && sse41;
    if (__get_cpuid_max(0, nullptr) >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        f.sha = (b & bit_SHA) && ssse3 && sse41;
    }
#endif
    return f;
}

const Features& Cpu()
{
    static const Features features = Detect();
    return features;
}

std::atomic<bool> g_portable{false};

}  // namespace

bool CryptoCpu::HasAesInstructions() { return Cpu().aes; }
bool CryptoCpu::HasShaInstructions() { return Cpu().sha; }

bool CryptoCpu::UseAesInstructions()
{
    return Cpu().aes && !g_portable.load(std::memory_order_relaxed);
}

bool CryptoCpu::UseShaInstructions()
{
    return Cpu().sha && !g_portable.load(std::memory_order_relaxed);
}

void CryptoCpu::ForcePortable(bool portable) { g_portable.store(portable); }
bool CryptoCpu::IsPortableForced() { return g_portable.load(); }

ScopedPortableCrypto::ScopedPortableCrypto(bool portable) : m_previous(CryptoCpu::IsPortableForced())
{
    CryptoCpu::ForcePortable(portable);
}

ScopedPortableCrypto::~ScopedPortableCrypto() { CryptoCpu::ForcePortable(m_previous); }
