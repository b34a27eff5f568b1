#pragma once

// Which implementation the cipher and digest use. The processor's AES and SHA
// instructions are used when it has them; the portable table code otherwise.
// Both give identical bytes. Tests and benchmarks can force the portable code
// to cover it on any machine. Any thread may call these.
class CryptoCpu {
public:
    static bool HasAesInstructions();  // AES-NI with SSE4.1
    static bool HasShaInstructions();  // SHA-NI with SSSE3 and SSE4.1

    // What the routines use right now: the instructions unless portable is forced.
    static bool UseAesInstructions();
    static bool UseShaInstructions();

    static void ForcePortable(bool portable);
    static bool IsPortableForced();
};

// Forces the portable code for its scope and then restores the previous choice.
class ScopedPortableCrypto {
public:
    explicit ScopedPortableCrypto(bool portable = true);
    ~ScopedPortableCrypto();
    ScopedPortableCrypto(const ScopedPortableCrypto&) = delete;
    ScopedPortableCrypto& operator=(const ScopedPortableCrypto&) = delete;

private:
    bool m_previous;
};
