#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/crypto/CryptoCpu.h"

// Runs a test once with the processor's instructions (when it has them) and
// once with the portable code forced.
enum class CryptoPath { Accelerated, Portable };

class CryptoPathTest : public ::testing::TestWithParam<CryptoPath> {
protected:
    void SetUp() override { m_scope.emplace(GetParam() == CryptoPath::Portable); }
    void TearDown() override { m_scope.reset(); }

private:
    std::optional<ScopedPortableCrypto> m_scope;
};

inline std::string CryptoPathName(const ::testing::TestParamInfo<CryptoPath>& info)
{
    return info.param == CryptoPath::Portable ? "Portable" : "Accelerated";
}

#define INSTANTIATE_CRYPTO_PATHS(suite) \
    INSTANTIATE_TEST_SUITE_P(Paths, suite, ::testing::Values(CryptoPath::Accelerated, CryptoPath::Portable), CryptoPathName)

inline std::vector<std::uint8_t> FromHex(const std::string& hex)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string ToHex(const std::uint8_t* data, std::size_t size)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

inline std::string ToHex(const std::vector<std::uint8_t>& data) { return ToHex(data.data(), data.size()); }
inline std::string ToHex(const std::string& data)
{
    return ToHex(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}
